"""The web application in a real browser: Debian's headless Chromium, driven by Selenium through
chromium-driver, loads the page from `structnum serve` and is given the RSN8883 pair of the
records beside the project. What the page shows and lets the user download must be the native
tool's output for the same command, byte for byte (the RotD50 shown, the JSON and CSV of the
spectra, RotD, measures and Fourier spectra, also by the module without SIMD with a scale factor,
the spectra and measures of a record of every format read; design targets of ASCE 7-22, EC8 and a
table given, the pair scaled to one and its code check, and a record matched to it); a malformed
file and a file of 100 MB give a message with the page still working; everything is reached with
the keyboard alone; no request leaves the page after its load (Chromium's performance log);
screenshots at 1280x800 and at a phone's width; and the speed case timed in the browser beside
the native tool's (printed, never asserted).

    browser_test.py --tool STRUCTNUM --app APP_DIR --data RECORDS_DIR --screenshots DIR
                    [--require-data] [--native-speed PROGRAM]

Exit code 77 (skipped) where the records are absent and not required.
"""
import argparse
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import threading
import time
import unittest

H1 = "RSN8883_14383980_13849090.AT2"
H2 = "RSN8883_14383980_13849360.AT2"

parser = argparse.ArgumentParser()
parser.add_argument("--tool", required=True)
parser.add_argument("--app", required=True)
parser.add_argument("--data", required=True)
parser.add_argument("--screenshots", required=True)
parser.add_argument("--require-data", action="store_true")
parser.add_argument("--native-speed")
ARGS, rest = parser.parse_known_args()
ARGS.tool = os.path.abspath(ARGS.tool)
# (an option the build leaves out arrives as an empty argument)
sys.argv[1:] = [a for a in rest if a]

if not all(os.path.isfile(os.path.join(ARGS.data, f)) for f in (H1, H2)):
    print(f"the RSN8883 pair is not in {ARGS.data}", file=sys.stderr)
    sys.exit(1 if ARGS.require_data else 77)

from selenium import webdriver  # noqa: E402 (after the skip: the module may be absent there only)
from selenium.webdriver.chrome.service import Service  # noqa: E402
from selenium.webdriver.common.action_chains import ActionChains  # noqa: E402
from selenium.webdriver.common.by import By  # noqa: E402
from selenium.webdriver.common.keys import Keys  # noqa: E402
from selenium.webdriver.support.ui import Select, WebDriverWait  # noqa: E402


def native(*args):
    """The native tool's standard output for args, run in the records' folder on bare names (as
    the page runs it on its in-memory folder)."""
    r = subprocess.run([ARGS.tool, *args], cwd=ARGS.data, capture_output=True, check=True)
    return r.stdout


class Page(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.server = subprocess.Popen([ARGS.tool, "serve", "--port", "0", "--root", ARGS.app],
                                      stderr=subprocess.PIPE, text=True)
        line = cls.server.stderr.readline()
        cls.url = re.search(r"(http://\S+/)", line).group(1)
        # Every request the server answers, from its log: the worker's too, which the page's
        # performance log does not see.
        cls.served = []
        threading.Thread(target=lambda: cls.served.extend(iter(cls.server.stderr.readline, "")),
                         daemon=True).start()
        cls.downloads = tempfile.mkdtemp(prefix="structnum-downloads-")
        options = webdriver.ChromeOptions()
        options.binary_location = shutil.which("chromium") or "/usr/bin/chromium"
        for flag in ("--headless=new", "--no-sandbox", "--disable-gpu", "--disable-dev-shm-usage",
                     "--window-size=1280,800", "--no-first-run", "--disable-extensions",
                     "--disable-background-networking", "--disable-component-update",
                     "--disable-sync", "--metrics-recording-only"):
            options.add_argument(flag)
        options.add_experimental_option("prefs", {"download.default_directory": cls.downloads,
                                                  "download.prompt_for_download": False})
        options.set_capability("goog:loggingPrefs", {"performance": "ALL", "browser": "ALL"})
        service = Service(shutil.which("chromedriver") or "/usr/bin/chromedriver")
        cls.driver = webdriver.Chrome(service=service, options=options)
        cls.driver.execute_cdp_cmd("Browser.setDownloadBehavior",
                                   {"behavior": "allow", "downloadPath": cls.downloads})
        cls.driver.set_window_size(1280, 800)
        cls.driver.get(cls.url)
        cls.wait(lambda d: d.execute_script("return document.body.dataset.ready === 'true'"))
        cls.origin = cls.url.rstrip("/")
        cls.wait(lambda d: any(".wasm" in line for line in cls.served))
        cls.served_at_load = len(cls.served)
        cls.loaded_requests = cls.requests()
        cls.driver.find_element(By.ID, "file-input").send_keys(
            "\n".join(os.path.join(ARGS.data, f) for f in (H1, H2)))
        cls.wait(lambda d: len(d.find_elements(By.CSS_SELECTOR, "#record-list .record")) == 2
                 and not d.execute_script("return document.body.dataset.busy === 'true'"))

    @classmethod
    def tearDownClass(cls):
        cls.driver.quit()
        cls.server.kill()
        cls.server.wait()
        cls.server.stderr.close()
        shutil.rmtree(cls.downloads, ignore_errors=True)

    @classmethod
    def wait(cls, condition, timeout=120):
        return WebDriverWait(cls.driver, timeout, poll_frequency=0.1).until(condition)

    @classmethod
    def requests(cls):
        """The URLs requested since the last call, from Chromium's performance log."""
        urls = []
        for entry in cls.driver.get_log("performance"):
            message = json.loads(entry["message"])["message"]
            if message["method"] == "Network.requestWillBeSent":
                urls.append(message["params"]["request"]["url"])
        return urls

    def idle(self):
        self.wait(lambda d: not d.execute_script("return document.body.dataset.busy === 'true'"))

    def click(self, element_id):
        self.driver.find_element(By.ID, element_id).click()

    def downloaded(self, button):
        """The file a download button of the page saves."""
        before = set(os.listdir(self.downloads))
        self.driver.find_element(By.CSS_SELECTOR, f'button[data-download="{button}"]').click()

        def done(_):
            new = set(os.listdir(self.downloads)) - before
            return [n for n in new if not n.endswith(".crdownload")] or False
        name = self.wait(done)[0]
        time.sleep(0.2)
        with open(os.path.join(self.downloads, name), "rb") as f:
            data = f.read()
        os.remove(os.path.join(self.downloads, name))
        return data

    def alerts(self):
        return [p.text for p in self.driver.find_elements(By.CSS_SELECTOR, "#alerts p")]

    def test_1_rotd_shown_and_downloaded_are_the_tools(self):
        self.assertIn(H1, self.driver.find_element(By.ID, "pair").text)
        self.click("run-rotd")
        self.wait(lambda d: d.find_elements(By.ID, "rotd50-at-1s"))
        self.idle()
        expected = native("rotd", H1, H2, "--gmroti", "--format", "json")
        j = json.loads(expected)
        rotd50 = j["spectra"][0]["rotd50"][j["periods"].index(1.0)]
        shown = self.driver.find_element(By.ID, "rotd50-at-1s")
        self.assertEqual(float(shown.get_attribute("data-value")), rotd50)
        self.assertIn(repr(rotd50), shown.text)
        print(f"RotD50 at 1 s shown: {shown.text}")
        self.assertEqual(self.downloaded("rotd-json"), expected)
        self.assertEqual(self.downloaded("rotd-csv"), native("rotd", H1, H2, "--gmroti", "--format", "csv"))
        # The table beside the figure holds the same numbers: every RotD50 of the JSON.
        cells = self.driver.execute_script(
            "return [...document.querySelectorAll('#rotd-table tbody tr')].map(r => r.cells[2].textContent)")
        self.assertEqual([float(c) for c in cells], j["spectra"][0]["rotd50"])

    def test_2_spectra_measures_and_fourier_downloads_are_the_tools(self):
        self.click("run-spectrum")
        self.wait(lambda d: d.find_elements(By.CSS_SELECTOR, "#spectrum-out figure"))
        self.idle()
        args = ["spectrum", H1, H2, "--damping", "0.02,0.05,0.1", "--substeps", "auto"]
        self.assertEqual(self.downloaded("spectrum-json"), native(*args, "--format", "json"))
        self.assertEqual(self.downloaded("spectrum-csv"), native(*args, "--format", "csv"))
        svg = self.downloaded("spectrum-svg")
        with tempfile.TemporaryDirectory() as tmp:
            subprocess.run([ARGS.tool, "spectrum", H1, "--damping", "0.02,0.05,0.1", "--substeps", "auto",
                            "--quantity", "psa", "--axes", "log-log", "--plot", os.path.join(tmp, "n.svg"),
                            "--out", os.path.join(tmp, "n.csv")], cwd=ARGS.data, check=True, capture_output=True)
            with open(os.path.join(tmp, "n.svg"), "rb") as f:
                self.assertEqual(svg, f.read())
        self.click("run-measures")
        self.wait(lambda d: d.find_elements(By.ID, "measures-table"))
        self.idle()
        self.assertEqual(self.downloaded("measures-json"), native("measures", H1, H2, "--format", "json"))
        self.click("run-fourier")
        self.wait(lambda d: d.find_elements(By.CSS_SELECTOR, "#fourier-out figure"))
        self.idle()
        self.assertEqual(self.downloaded("fourier-json"),
                         native("fourier", H1, "--bandwidth", "40", "--format", "json"))

    def test_2_histories_and_inelastic_spectra_are_the_tools(self):
        self.driver.find_element(By.CSS_SELECTOR, "#record-list .record button").click()
        self.wait(lambda d: len(d.find_elements(By.CSS_SELECTOR, "#history-figures figure")) == 3)
        self.idle()
        self.assertEqual(self.downloaded("history-csv"), native("history", H1))
        self.driver.find_element(By.ID, "ductility").clear()
        self.driver.find_element(By.ID, "ductility").send_keys("2")
        self.click("run-inelastic")
        self.wait(lambda d: d.find_elements(By.CSS_SELECTOR, "#inelastic-out figure"), timeout=300)
        self.idle()
        self.assertEqual(self.downloaded("inelastic-json"),
                         native("inelastic", H1, "--ductility", "2", "--format", "json"))

    def test_2_target_scale_check_and_match_are_the_tools(self):
        target = ["target", "asce7", "--sds", "1.0", "--sd1", "0.6", "--tl", "8", "--mcer"]
        Select(self.driver.find_element(By.ID, "target-kind")).select_by_value("asce7")
        self.click("run-target")
        self.wait(lambda d: d.find_elements(By.ID, "target-pga"))
        self.idle()
        csv = native(*target)
        self.assertEqual(self.downloaded("target-csv"), csv)
        expected = native(*target, "--format", "json")
        self.assertEqual(self.downloaded("target-json"), expected)
        shown = self.driver.find_element(By.ID, "target-pga")
        self.assertEqual(float(shown.get_attribute("data-value")), json.loads(expected)["pga_g"])
        # The table beside the figure: every PSA of the target, as the tool wrote it.
        cells = self.driver.execute_script(
            "return [...document.querySelectorAll('#target-table-values tbody tr')].map(r => r.cells[1].textContent)")
        self.assertEqual([float(c) for c in cells], json.loads(expected)["psa_g"])
        with tempfile.TemporaryDirectory() as tmp:
            for f in (H1, H2):
                os.symlink(os.path.join(ARGS.data, f), os.path.join(tmp, f))
            with open(os.path.join(tmp, ".target.csv"), "wb") as f:
                f.write(csv)

            def here(*args, stderr=False):
                r = subprocess.run([ARGS.tool, *args], cwd=tmp, capture_output=True, check=True)
                return r.stderr if stderr else r.stdout
            subprocess.run([ARGS.tool, *target, "--plot", os.path.join(tmp, "t.svg"), "--out",
                            os.path.join(tmp, "ignored.csv")], check=True, capture_output=True)
            with open(os.path.join(tmp, "t.svg"), "rb") as f:
                self.assertEqual(self.downloaded("target-svg"), f.read())
            # The pair, scaled on its RotD100 within limits.
            Select(self.driver.find_element(By.ID, "scale-what")).select_by_value("p0")
            Select(self.driver.find_element(By.ID, "scale-measure")).select_by_visible_text("rotd100")
            self.driver.find_element(By.ID, "scale-limits").send_keys("0.5,10")
            self.click("run-scale")
            self.wait(lambda d: d.find_elements(By.ID, "scale-factor"))
            self.idle()
            scale = ["scale", H1, "--pair", H2, "--target", ".target.csv", "--periods", "0.2,3",
                     "--measure", "rotd100", "--scale-limits", "0.5,10"]
            expected = here(*scale, "--format", "json")
            factor = json.loads(expected)["records"][0]["scale_factor"]
            shown = self.driver.find_element(By.ID, "scale-factor")
            self.assertEqual(float(shown.get_attribute("data-value")), factor)
            self.assertIn(repr(factor), shown.text)
            print(f"scale factor shown: {shown.text}")
            self.assertEqual(self.downloaded("scale-json"), expected)
            suite = here(*scale)
            self.assertEqual(self.downloaded("scale-csv"), suite)
            # The check of that one scaled pair, and its verdict as the tool tells it.
            with open(os.path.join(tmp, ".suite.csv"), "wb") as f:
                f.write(suite)
            self.driver.find_element(By.ID, "check-t1").send_keys("1.2,1.0")
            self.click("run-check")
            self.wait(lambda d: d.find_elements(By.ID, "check-verdict"))
            self.idle()
            check = ["check", ".suite.csv", "--code", "asce7", "--target", ".target.csv", "--t1", "1.2,1.0"]
            self.assertEqual(self.downloaded("check-json"), here(*check, "--format", "json"))
            self.assertEqual(self.downloaded("check-csv"), here(*check))
            verdict = here(*check, stderr=True).decode().strip().removeprefix("structnum: ")
            self.assertEqual(self.driver.find_element(By.ID, "check-verdict").text, verdict)
            # H1 matched to the target: the report and the record as the tool writes them.
            Select(self.driver.find_element(By.ID, "match-what")).select_by_visible_text(H1)
            self.click("run-match")
            self.wait(lambda d: d.find_elements(By.ID, "match-misfit"), timeout=300)
            self.idle()
            here("match", H1, "--target", ".target.csv", "--periods", "0.05,5", "--out", "m.AT2",
                 "--report", "m.json")
            with open(os.path.join(tmp, "m.json"), "rb") as f:
                report = f.read()
            self.assertEqual(self.downloaded("match-report"), report)
            with open(os.path.join(tmp, "m.AT2"), "rb") as f:
                self.assertEqual(self.downloaded("match-at2"), f.read())
            misfit = json.loads(report)["largest_misfit"]
            shown = self.driver.find_element(By.ID, "match-misfit")
            self.assertEqual(float(shown.get_attribute("data-value")), misfit)
            rows = self.driver.find_elements(By.CSS_SELECTOR, "#match-iterations tbody tr")
            self.assertEqual(len(rows), len(json.loads(report)["iterations"]))
            print(f"match shown: {shown.text}")

    def test_2_targets_of_ec8_and_of_a_table_are_the_tools(self):
        Select(self.driver.find_element(By.ID, "target-kind")).select_by_value("ec8")
        Select(self.driver.find_element(By.ID, "ec8-type")).select_by_visible_text("2")
        Select(self.driver.find_element(By.ID, "ec8-ground")).select_by_visible_text("B")
        self.driver.find_element(By.ID, "ec8-vertical").click()
        self.driver.execute_script("document.getElementById('target-out').replaceChildren()")
        self.click("run-target")
        self.wait(lambda d: d.find_elements(By.ID, "target-pga"))
        self.idle()
        self.driver.find_element(By.ID, "ec8-vertical").click()
        ec8 = ["target", "ec8", "--type", "2", "--ground", "B", "--ag", "0.3", "--importance", "1.0",
               "--damping", "0.05", "--vertical"]
        self.assertEqual(self.downloaded("target-csv"), native(*ec8))
        self.assertEqual(self.downloaded("target-json"), native(*ec8, "--format", "json"))
        # A table of one's own, log-log between its rows, with a PGA row.
        with tempfile.TemporaryDirectory() as tmp:
            table = os.path.join(tmp, "my-target.csv")
            with open(table, "w") as f:
                f.write("period_s,psa_g\n0,0.4\n0.1,0.9\n1,0.5\n4,0.06\n")
            Select(self.driver.find_element(By.ID, "target-kind")).select_by_value("table")
            self.driver.find_element(By.ID, "target-file").send_keys(table)
            self.wait(lambda d: "my-target.csv" in d.find_element(By.ID, "status").text)
            self.driver.execute_script("document.getElementById('target-out').replaceChildren()")
            self.click("run-target")
            self.wait(lambda d: d.find_elements(By.ID, "target-pga"))
            self.idle()
            expected = subprocess.run([ARGS.tool, "target", "table", "my-target.csv"], cwd=tmp,
                                      capture_output=True, check=True).stdout
            self.assertEqual(self.downloaded("target-csv"), expected)
            self.assertIn("PGA 0.4 g", self.driver.find_element(By.ID, "target-pga").text)
        Select(self.driver.find_element(By.ID, "target-kind")).select_by_value("asce7")

    def test_3_malformed_and_huge_files_give_a_message_and_the_page_works(self):
        self.driver.execute_script("""
            const drop = document.getElementById('drop');
            const t = new DataTransfer();
            t.items.add(new File(['this is not a record\\n1 2 x\\n'], 'broken.AT2'));
            drop.dispatchEvent(new DragEvent('drop', {dataTransfer: t, bubbles: true, cancelable: true}));""")
        self.wait(lambda d: any("broken.AT2" in a for a in self.alerts()))
        print("malformed file:", self.alerts())
        self.assertTrue(any("was not added" in a for a in self.alerts()))
        # 100 MB of a hostile file: the main thread keeps answering while the worker reads it.
        self.driver.execute_script("""
            const drop = document.getElementById('drop');
            const t = new DataTransfer();
            t.items.add(new File([new Uint8Array(100 * 1024 * 1024).fill(65)], 'huge.AT2'));
            window.ticks = 0;
            window.ticker = setInterval(() => { window.ticks += 1; }, 50);
            drop.dispatchEvent(new DragEvent('drop', {dataTransfer: t, bubbles: true, cancelable: true}));""")
        self.wait(lambda d: any("huge.AT2" in a for a in self.alerts()), timeout=300)
        ticks = self.driver.execute_script("clearInterval(window.ticker); return window.ticks")
        print("huge file:", self.alerts(), f"({ticks} ticks of 50 ms meanwhile)")
        self.assertGreater(ticks, 0)
        self.idle()
        self.assertEqual(len(self.driver.find_elements(By.CSS_SELECTOR, "#record-list .record")), 2)
        self.click("run-measures")
        self.wait(lambda d: d.find_elements(By.ID, "measures-table"))

    def test_4_keyboard_alone(self):
        self.driver.execute_script("document.activeElement.blur(); window.scrollTo(0, 0)")
        reached = []
        for _ in range(200):
            ActionChains(self.driver).send_keys(Keys.TAB).perform()
            reached.append(self.driver.execute_script(
                "const e = document.activeElement; return e.id || e.tagName.toLowerCase()"))
            if reached[-1] == "run-measures":
                break
        self.assertIn("drop", reached)
        self.assertIn("run-spectrum", reached)
        self.assertEqual(reached[-1], "run-measures")
        self.driver.execute_script("document.getElementById('measures-out').replaceChildren()")
        ActionChains(self.driver).send_keys(Keys.ENTER).perform()
        self.wait(lambda d: d.find_elements(By.ID, "measures-table"))
        self.idle()
        # A figure read from the keyboard: focused, the arrow keys move the cursor over the values.
        figure = self.driver.find_element(By.CSS_SELECTOR, "#spectrum-out figure svg, #rotd-out figure svg")
        self.driver.execute_script("arguments[0].focus()", figure)
        ActionChains(self.driver).send_keys(Keys.HOME, Keys.ARROW_RIGHT).perform()
        readout = figure.find_element(By.XPATH, "following-sibling::p").text
        self.assertRegex(readout, r"period \(s\) 0\.02: ")

    def test_4_keyboard_alone_in_the_target_and_match_panels(self):
        self.driver.execute_script("document.getElementById('run-inelastic').focus()")
        reached = []
        for _ in range(400):
            ActionChains(self.driver).send_keys(Keys.TAB).perform()
            reached.append(self.driver.execute_script(
                "const e = document.activeElement; return e.id || e.tagName.toLowerCase()"))
            if reached[-1] == "run-target":
                break
        self.assertIn("target-kind", reached)
        self.assertIn("sds", reached)
        self.assertEqual(reached[-1], "run-target")
        self.driver.execute_script("document.getElementById('target-out').replaceChildren()")
        ActionChains(self.driver).send_keys(Keys.ENTER).perform()
        self.wait(lambda d: d.find_elements(By.ID, "target-pga"))
        self.idle()
        for _ in range(400):
            ActionChains(self.driver).send_keys(Keys.TAB).perform()
            reached.append(self.driver.execute_script(
                "const e = document.activeElement; return e.id || e.tagName.toLowerCase()"))
            if reached[-1] == "run-match":
                break
        for field in ("scale-what", "scale-periods", "scale-measure", "run-scale", "check-code", "run-check",
                      "match-what", "match-periods"):
            self.assertIn(field, reached)
        self.assertEqual(reached[-1], "run-match")

    def test_5_no_request_after_the_load_and_screenshots(self):
        later = [u for u in self.requests() if not u.startswith(("blob:", "data:"))]
        print("requests of the load:", sorted({u.replace(self.origin, "") for u in self.loaded_requests}))
        self.assertTrue(all(u.startswith(self.origin) for u in self.loaded_requests), self.loaded_requests)
        self.assertEqual(later, [])
        print("served:", [line.strip() for line in self.served])
        self.assertEqual(self.served[self.served_at_load:], [])
        os.makedirs(ARGS.screenshots, exist_ok=True)
        for name, width, height, mobile, panel in (("web-1280x800.png", 1280, 800, False, "spectrum-panel"),
                                                   ("web-phone.png", 390, 844, True, "rotd-panel")):
            self.driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride", {
                "width": width, "height": height, "deviceScaleFactor": 1, "mobile": mobile})
            self.driver.execute_script(f"document.getElementById('{panel}').scrollIntoView()")
            time.sleep(0.3)
            self.driver.save_screenshot(os.path.join(ARGS.screenshots, name))
        self.driver.execute_cdp_cmd("Emulation.clearDeviceMetricsOverride", {})

    def test_6_the_module_without_simd_gives_the_same_files(self):
        self.driver.get(self.url + "?module=plain")
        self.wait(lambda d: d.execute_script("return document.body.dataset.ready === 'true'"))
        self.assertNotIn("SIMD", self.driver.find_element(By.ID, "version").text)
        self.driver.find_element(By.ID, "file-input").send_keys(
            "\n".join(os.path.join(ARGS.data, f) for f in (H1, H2)))
        self.wait(lambda d: len(d.find_elements(By.CSS_SELECTOR, "#record-list .record")) == 2)
        self.idle()
        self.click("run-rotd")
        self.wait(lambda d: d.find_elements(By.ID, "rotd50-at-1s"))
        self.idle()
        self.assertEqual(self.downloaded("rotd-json"), native("rotd", H1, H2, "--gmroti", "--format", "json"))
        self.click("run-spectrum")
        self.wait(lambda d: d.find_elements(By.CSS_SELECTOR, "#spectrum-out figure"))
        self.idle()
        self.assertEqual(self.downloaded("spectrum-json"),
                         native("spectrum", H1, H2, "--damping", "0.02,0.05,0.1", "--substeps", "auto",
                                "--format", "json"))
        # The pair scaled on its RotD50 to the ASCE 7-22 MCER target, by the portable lanes.
        self.click("run-target")
        self.wait(lambda d: d.find_elements(By.ID, "target-pga"))
        self.idle()
        self.click("run-scale")
        self.wait(lambda d: d.find_elements(By.ID, "scale-factor"))
        self.idle()
        with tempfile.TemporaryDirectory() as tmp:
            for f in (H1, H2):
                os.symlink(os.path.join(ARGS.data, f), os.path.join(tmp, f))
            with open(os.path.join(tmp, ".target.csv"), "wb") as f:
                f.write(native("target", "asce7", "--sds", "1.0", "--sd1", "0.6", "--tl", "8", "--mcer"))
            expected = subprocess.run([ARGS.tool, "scale", H1, "--pair", H2, "--target", ".target.csv",
                                       "--periods", "0.2,3", "--measure", "rotd50", "--format", "json"],
                                      cwd=tmp, capture_output=True, check=True).stdout
        self.assertEqual(self.downloaded("scale-json"), expected)

    def test_7_every_format_read_gives_the_tools_files(self):
        folder = os.path.join(ARGS.data, "formats")
        paths = sorted(os.path.join(root, f) for root, _, files in os.walk(folder)
                       for f in files if not f.endswith(".md"))
        paths += [os.path.join(ARGS.data, f) for f in ("A-CAT090.AT2.smc", "A-CAT180.AT2.smc")]
        if not paths:
            self.skipTest(f"no records in {folder}")
        self.driver.get(self.url)
        self.wait(lambda d: d.execute_script("return document.body.dataset.ready === 'true'"))
        self.driver.find_element(By.ID, "file-input").send_keys("\n".join(paths))
        self.wait(lambda d: d.find_elements(By.CSS_SELECTOR, "#record-list .record"))
        self.idle()
        self.wait(lambda d: d.execute_script("return document.getElementById('status').textContent")
                  .endswith("ready."))
        names = self.driver.execute_script(
            "return [...document.querySelectorAll('#record-list .record h3')].map(h => h.textContent)")
        print(f"{len(paths)} files given, records: {names}; refused: {self.alerts()}")
        accepted = [p for p in paths if any(n.split(" (channel")[0] == os.path.basename(p) for n in names)]
        self.assertGreaterEqual(len(accepted), len(paths) - 1)
        with tempfile.TemporaryDirectory() as tmp:
            for p in accepted:
                os.symlink(p, os.path.join(tmp, os.path.basename(p)))
            bare = [os.path.basename(p) for p in accepted]

            def tool(*args):
                return subprocess.run([ARGS.tool, *args], cwd=tmp, capture_output=True, check=True).stdout
            self.click("run-spectrum")
            self.wait(lambda d: d.find_elements(By.CSS_SELECTOR, "#spectrum-out figure"))
            self.idle()
            self.assertEqual(self.downloaded("spectrum-json"),
                             tool("spectrum", *bare, "--damping", "0.02,0.05,0.1", "--substeps", "auto",
                                  "--format", "json"))
            self.click("run-measures")
            self.wait(lambda d: d.find_elements(By.ID, "measures-table"))
            self.idle()
            self.assertEqual(self.downloaded("measures-json"), tool("measures", *bare, "--format", "json"))
            # The pairs offered are the tool's (the first option is "chosen by hand").
            offered = self.driver.find_element(By.ID, "pair").find_elements(By.TAG_NAME, "option")[1:]
            self.assertEqual(len(offered), len(json.loads(tool("inspect", *bare))["pairs"]))
            self.assertGreater(len(offered), 0)

    def test_8_speed(self):
        for query in ("", "?module=plain"):
            self.driver.get(self.url + "bench.html" + query)
            self.click("start")
            result = self.wait(lambda d: d.find_element(By.ID, "result").get_attribute("data-spectrum-ms")
                               and d.find_element(By.ID, "result"), timeout=300)
            simd = result.get_attribute("data-simd") == "true"
            print(f"Chromium (headless), {'128-bit SIMD' if simd else 'plain WebAssembly'}:"
                  f" spectrum {float(result.get_attribute('data-spectrum-ms')):.2f} ms,"
                  f" RotD50 {float(result.get_attribute('data-rotd50-ms')):.2f} ms (medians of 7)")
        if ARGS.native_speed:
            print(subprocess.run([ARGS.native_speed], capture_output=True, text=True, check=True).stdout, end="")


if __name__ == "__main__":
    unittest.main(verbosity=2)
