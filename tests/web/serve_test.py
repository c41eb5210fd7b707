"""`structnum serve` end to end: the files of the served folder with their media types, and
nothing else (parents, encoded parents, symbolic links, hidden files), on the loopback address
unless told otherwise.

    serve_test.py STRUCTNUM
"""
import os
import re
import socket
import subprocess
import sys
import tempfile
import unittest

TOOL = sys.argv.pop(1) if len(sys.argv) > 1 else "structnum"


def start(root, *extra):
    """The server on a free port; its process and port."""
    process = subprocess.Popen([TOOL, "serve", "--port", "0", "--root", root, *extra],
                               stderr=subprocess.PIPE, text=True)
    line = process.stderr.readline()
    found = re.search(r"at http://([^ ]+):(\d+)/", line)
    if not found:
        process.kill()
        raise AssertionError(f"no address in {line!r}")
    return process, found.group(1), int(found.group(2))


def request(port, raw):
    """The status, headers and body of one raw request."""
    with socket.create_connection(("127.0.0.1", port), timeout=10) as s:
        s.sendall(raw.encode("latin-1"))
        data = b""
        while chunk := s.recv(65536):
            data += chunk
    head, _, body = data.partition(b"\r\n\r\n")
    lines = head.decode("latin-1").split("\r\n")
    headers = dict(line.split(": ", 1) for line in lines[1:])
    return int(lines[0].split()[1]), headers, body


def get(port, target, method="GET"):
    return request(port, f"{method} {target} HTTP/1.1\r\nHost: localhost\r\n\r\n")


class Serve(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.TemporaryDirectory()
        base = cls.tmp.name
        root = os.path.join(base, "app")
        os.makedirs(os.path.join(root, "sub"))
        os.makedirs(os.path.join(root, ".hidden"))
        files = {"index.html": b"<!doctype html><p>page", "app.js": b"export {};",
                 "m.wasm": b"\0asm\1\0\0\0", "sub/a.css": b"p{}", ".hidden/k": b"k"}
        for name, data in files.items():
            with open(os.path.join(root, name), "wb") as f:
                f.write(data)
        with open(os.path.join(base, "secret.txt"), "wb") as f:
            f.write(b"secret")
        os.symlink(os.path.join(base, "secret.txt"), os.path.join(root, "link.txt"))
        os.symlink(base, os.path.join(root, "up"))
        cls.files = files
        cls.process, cls.host, cls.port = start(root)

    @classmethod
    def tearDownClass(cls):
        cls.process.kill()
        cls.process.wait()
        cls.process.stderr.close()
        cls.tmp.cleanup()

    def test_binds_loopback_by_default(self):
        self.assertEqual(self.host, "127.0.0.1")

    def test_serves_files_with_their_media_types(self):
        cases = [("/", "text/html; charset=utf-8", "index.html"),
                 ("/app.js", "text/javascript; charset=utf-8", "app.js"),
                 ("/m.wasm", "application/wasm", "m.wasm"),
                 ("/sub/a.css?x=1", "text/css; charset=utf-8", "sub/a.css")]
        for target, media, name in cases:
            with self.subTest(target=target):
                status, headers, body = get(self.port, target)
                self.assertEqual(status, 200)
                self.assertEqual(headers["Content-Type"], media)
                self.assertEqual(headers["X-Content-Type-Options"], "nosniff")
                self.assertIn("connect-src 'self'", headers["Content-Security-Policy"])
                self.assertEqual(int(headers["Content-Length"]), len(self.files[name]))
                self.assertEqual(body, self.files[name])

    def test_head_has_no_body(self):
        status, headers, body = get(self.port, "/app.js", "HEAD")
        self.assertEqual((status, body), (200, b""))
        self.assertEqual(int(headers["Content-Length"]), len(self.files["app.js"]))

    def test_refuses_what_is_outside_the_folder(self):
        cases = [("/../secret.txt", 403), ("/sub/../../secret.txt", 403),
                 ("/%2e%2e/secret.txt", 403), ("/..%2fsecret.txt", 403),
                 ("/.hidden/k", 403), ("/link.txt", 404), ("/up/secret.txt", 404),
                 ("/missing.js", 404), ("/sub", 404), ("/app.js%00", 403)]
        for target, expected in cases:
            with self.subTest(target=target):
                status, _, body = get(self.port, target)
                self.assertEqual(status, expected)
                self.assertNotIn(b"secret", body)

    def test_refuses_other_methods_and_bad_requests(self):
        self.assertEqual(get(self.port, "/", "POST")[0], 405)
        self.assertEqual(request(self.port, "nonsense\r\n\r\n")[0], 400)

    def test_refuses_a_bad_address_and_a_missing_root(self):
        for args, message in [(["--bind", "localhost"], "not a numeric"),
                              (["--root", os.path.join(self.tmp.name, "none")], "is not a folder"),
                              (["--port", "70000"], "is not a port")]:
            with self.subTest(args=args):
                root = [] if "--root" in args else ["--root", self.tmp.name]
                r = subprocess.run([TOOL, "serve", *root, *args],
                                   capture_output=True, text=True, timeout=10)
                self.assertEqual(r.returncode, 2)
                self.assertIn(message, r.stderr)


if __name__ == "__main__":
    unittest.main()
