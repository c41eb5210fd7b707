# What the package reads and refuses: arrays read where they lie (no copy) or converted once,
# the interpreter's lock released during computations, and bad arguments refused with
# ValueError carrying the C++ API's message.
import gc
import os
import signal
import sys
import threading
import time

import numpy as np
import pytest

import structnum
from structnum import _core
from conftest import DT, same_bits


def test_float64_arrays_are_read_without_a_copy(synthetic):
    assert _core._data_address(synthetic) == synthetic.ctypes.data
    # Anything else is converted: other dtypes, strided views, lists.
    assert _core._data_address(synthetic.astype(np.float32)) != synthetic.ctypes.data
    strided = synthetic[::2]
    assert _core._data_address(strided) != strided.ctypes.data
    a = structnum.response_spectrum(strided, DT)
    b = structnum.response_spectrum(np.ascontiguousarray(strided), DT)
    assert same_bits(a.psa, b.psa)
    ints = np.arange(-50, 50) % 7
    assert same_bits(structnum.response_spectrum(ints, DT).sd,
                     structnum.response_spectrum(list(ints.astype(float)), DT).sd)


def test_record_samples_are_a_view_that_keeps_the_record(synthetic):
    r = structnum.Record(synthetic, DT, "g", name="synthetic")
    samples = r.samples
    assert samples.base is r and samples.ctypes.data == r.samples.ctypes.data
    assert _core._data_address(samples) == samples.ctypes.data
    del r
    gc.collect()
    assert same_bits(samples, synthetic)  # the record lives on in its view
    assert same_bits(structnum.response_spectrum(samples.base).psa,
                     structnum.response_spectrum(synthetic, DT).psa)


def test_another_thread_runs_during_a_computation(synthetic):
    # With the lock held through the call, the counting thread could not run until it
    # returned (a long switch interval keeps the interpreter from taking the lock away).
    record = np.tile(synthetic, 400)  # about 0.1 s: time for ten counts even on a loaded machine
    counts = []
    busy = threading.Event()
    done = threading.Event()

    def count():
        n = 0
        busy.wait()
        while not done.is_set():
            n += 1
            time.sleep(0.0005)
        counts.append(n)

    interval = sys.getswitchinterval()
    sys.setswitchinterval(5.0)
    try:
        t = threading.Thread(target=count)
        t.start()
        busy.set()
        structnum.response_spectrum(record, DT, dampings=(0.02, 0.05, 0.1))
        done.set()
        t.join()
    finally:
        sys.setswitchinterval(interval)
    assert counts[0] >= 10


def test_threads_of_a_batch_call_progress_in_turn(synthetic):
    seen = []
    records = [(synthetic[k:], DT) for k in range(0, 400, 50)]
    structnum.spectra(records, jobs=4, progress=lambda done, total: seen.append((done, total)))
    assert seen == [(k, len(records)) for k in range(1, len(records) + 1)]

    def stop(done, total):
        raise KeyboardInterrupt if False else RuntimeError(f"stopped at {done}")

    with pytest.raises(RuntimeError, match="stopped at 1"):
        structnum.spectra(records, jobs=2, progress=stop)


BAD = [
    ("strings", lambda: structnum.response_spectrum(np.array(["1", "2"]), DT),
     ValueError, r"acc must hold real numbers, not values of dtype <U1"),
    ("complex", lambda: structnum.response_spectrum(np.zeros(3, dtype=complex), DT),
     ValueError, r"acc must hold real numbers, not values of dtype complex128"),
    ("object", lambda: structnum.response_spectrum(object(), DT),
     ValueError, r"acc must hold real numbers"),
    ("2-D", lambda: structnum.response_spectrum(np.zeros((3, 4)), DT),
     ValueError, r"acc must be a 1-D array, not one of shape \(3, 4\)"),
    ("NaN", lambda: structnum.response_spectrum([0.0, np.nan, 1.0], DT),
     ValueError, r"record sample nan at position 2 is not finite"),
    ("negative dt", lambda: structnum.response_spectrum([0.0, 1.0, 2.0], -0.01),
     ValueError, r"time step -0.01 must be positive"),
    ("no dt", lambda: structnum.response_spectrum([0.0, 1.0, 2.0]),
     ValueError, r"dt \(the time step\) is needed"),
    ("damping", lambda: structnum.response_spectrum([0.0, 1.0, 2.0], DT, dampings=[1.2]),
     ValueError, r"damping 1.2 is outside \[0, 1\)"),
    ("period", lambda: structnum.response_spectrum([0.0, 1.0], DT, periods=[1.0, 2.0, 0.0]),
     ValueError, r"period 0 at position 3 must be positive"),
    ("substeps", lambda: structnum.response_spectrum([0.0, 1.0], DT, substeps="two"),
     ValueError, r"substeps must be 'auto' or 'one', not 'two'"),
    ("batch", lambda: structnum.spectra([([0.0, 1.0, 2.0], DT), ([0.0, np.inf], DT)]),
     structnum.BatchError, r"record 2: record sample inf at position 2 is not finite"),
    ("pair steps", lambda: structnum.rotated_spectrum(structnum.Record([0.0, 1.0, 2.0], DT, "g", "a"),
                                                      structnum.Record([0.0, 1.0, 2.0], 0.01, "g", "b")),
     ValueError, r"a has the time step 0.02 s and b 0.01 s; the components of a pair need one"),
    ("unit", lambda: structnum.arias_intensity([0.0, 1.0], DT, "furlong"),
     ValueError, r"unit 'furlong' is not one of g, cm/s2, m/s2"),
    ("unknown shape", lambda: structnum.section_properties("hexagon", 1.0),
     ValueError, r"unknown shape 'hexagon': the shapes are ishape, channel"),
    ("shape code", lambda: structnum.section_properties(12, 1.0, 2.0),
     ValueError, r"shape code 12 is not one of 1 to 9 and 11"),
    ("missing dimension", lambda: structnum.section_properties("tee", depth=1.0),
     ValueError, r"tee needs flange_width, flange_thickness, stem_thickness"),
    ("unknown dimension", lambda: structnum.section_properties("rectangle", depth=1, height=2),
     ValueError, r"rectangle has no dimension 'height': its dimensions are depth, width"),
    ("section check", lambda: structnum.section_properties("ishape", 400, 200, 16, 300, 200, 16),
     ValueError, r"web thickness 300 must not exceed the top flange width 200"),
    ("axes", lambda: structnum.direction_angles(2.0 * np.eye(3)),
     ValueError, r"local axis 1 is not of unit length"),
    ("coefficients", lambda: structnum.combine(np.ones((2, 2)), np.ones((3, 3))),
     ValueError, r"the coefficients have 9 values; 2 modes need 2 x 2"),
    ("missing file", lambda: structnum.read_record("/nonexistent/x.AT2"),
     structnum.RecordError, r"/nonexistent/x.AT2: cannot be opened"),
    ("jobs -1", lambda: structnum.spectra([([0.0, 1.0], DT)], jobs=-1),
     ValueError, r"^jobs -1 must be at least 1 \(and at most 4294967295\)$"),
    ("jobs 0", lambda: structnum.spectra([([0.0, 1.0], DT)], jobs=0),
     ValueError, r"^jobs 0 must be at least 1"),
    ("jobs 2**32", lambda: structnum.spectra([([0.0, 1.0], DT)], jobs=2 ** 32),
     ValueError, r"^jobs 4294967296 must be at least 1 \(and at most 4294967295\)$"),
    ("jobs 1.5", lambda: structnum.spectra([([0.0, 1.0], DT)], jobs=1.5),
     ValueError, r"^jobs 1.5 must be an integer of at least 1 \(or None: one per core\)$"),
    ("jobs '4'", lambda: structnum.spectra([([0.0, 1.0], DT)], jobs="4"),
     ValueError, r"^jobs '4' must be an integer"),
    ("jobs True", lambda: structnum.spectra([([0.0, 1.0], DT)], jobs=True),
     ValueError, r"^jobs True must be an integer"),
    ("batch substeps", lambda: structnum.spectra([([0.0, 1.0], DT)], substeps=1),
     ValueError, r"^substeps must be 'auto' or 'one', not 1$"),
    ("progress", lambda: structnum.spectra([([0.0, 1.0], DT)], progress=3),
     ValueError, r"^progress must be a function of \(done, total\), not 3$"),
]


@pytest.mark.parametrize("call, error, message", [b[1:] for b in BAD], ids=[b[0] for b in BAD])
def test_bad_arguments(call, error, message):
    with pytest.raises(error, match=message) as e:
        call()
    assert isinstance(e.value, ValueError)


def test_errors_carry_where(tmp_path):
    bad = tmp_path / "bad.txt"
    bad.write_text("0.1\n0.2\nx\n")
    with pytest.raises(structnum.RecordError) as e:
        structnum.read_record(bad, dt=0.01)
    assert (e.value.path, e.value.line) == (str(bad), 3)
    assert str(e.value).startswith(f"{bad}:3: ")
    with pytest.raises(structnum.BatchError) as b:
        structnum.spectra([([0.0, 1.0], DT), ([0.0, 1.0], DT), ([1.0], DT)])
    assert (b.value.index, b.value.reason) == (2, str(b.value)[len("record 3: "):])


def test_bad_jobs_of_a_large_batch_give_a_short_message(synthetic):
    # The message names the argument, not the batch's records.
    records = [(synthetic, DT)] * 2000
    for bad in (dict(jobs=-1), dict(jobs=np.int64(-3)), dict(substeps=None), dict(progress=1)):
        with pytest.raises(ValueError) as e:
            structnum.spectra(records, **bad)
        assert len(str(e.value)) < 80 and str(e.value).startswith(next(iter(bad)))
    assert len(structnum.spectra(records[:3], periods=[0.1], jobs=np.int64(2))) == 3


def test_ctrl_c_stops_a_batch_between_records(synthetic):
    # A batch long enough that a signal sent after its first record arrives well before its end:
    # SIGINT from another thread, as Ctrl-C comes, once the first record is complete. The
    # progress callback is a builtin, so no Python code of the batch's own would run the
    # handler: the batch itself must look for signals.
    records = [(np.tile(synthetic, 4), DT)] * 1000
    periods = np.geomspace(0.01, 10.0, 400)
    seen = {}
    stop = threading.Event()

    def interrupt():
        while not seen and not stop.wait(0.001):
            pass
        if seen:
            signal.raise_signal(signal.SIGINT)

    # Python's own handler, even where the test runs with SIGINT ignored (in the background).
    previous = signal.signal(signal.SIGINT, signal.default_int_handler)
    timer = threading.Thread(target=interrupt)
    timer.start()
    try:
        with pytest.raises(KeyboardInterrupt):
            structnum.spectra(records, periods, jobs=2, progress=seen.__setitem__)
    finally:
        stop.set()
        timer.join()
        signal.signal(signal.SIGINT, previous)
    assert 1 <= len(seen) < len(records) and set(seen.values()) == {len(records)}
    # The threads are ready for the next batch, and give the same numbers.
    again = structnum.spectra([(synthetic, DT)] * 4, periods[:20], jobs=2)
    alone = structnum.response_spectrum(synthetic, DT, periods[:20])
    assert all(same_bits(s.psa, alone.psa) for s in again)


def test_a_signal_whose_handler_does_not_raise_lets_the_batch_finish(synthetic):
    records = [(synthetic, DT)] * 40
    handled = []
    previous = signal.signal(signal.SIGUSR1, lambda number, frame: handled.append(number))
    started = threading.Event()
    timer = threading.Thread(
        target=lambda: started.wait(60.0) and os.kill(os.getpid(), signal.SIGUSR1))
    timer.start()
    try:
        results = structnum.spectra(records, jobs=2, progress=lambda done, total: started.set())
    finally:
        started.set()
        timer.join()
        signal.signal(signal.SIGUSR1, previous)
    assert len(results) == len(records) and handled == [signal.SIGUSR1]


def test_the_formats_are_the_readers_table():
    formats = structnum._core.record_formats()
    names = [f[0] for f in formats]
    assert names == ["at2", "smc", "two-column", "one-column", "knet", "kiknet", "cosmos", "dmg",
                     "esm"]
    listed = " ".join(structnum.read_record.__doc__.split())
    for short, full, description, usual in formats:
        assert f"{full} (``{short}``, {usual}): {description}." in listed
        assert f'"{short}"' in listed
    with pytest.raises(ValueError, match=", ".join(names)):
        structnum.read_record("x.AT2", format_in="peer")


def test_record_errors_carry_their_kind_and_value(tmp_path):
    bad = tmp_path / "bad.txt"
    bad.write_text("0.1\n0.2\nx1\n")
    with pytest.raises(structnum.RecordError) as e:
        structnum.read_record(bad, dt=0.01)
    assert (e.value.kind, e.value.value, e.value.line) == ("not-a-number", "x1", 3)
    big = tmp_path / "big.AT2"
    big.write_text("PEER\nEvent\nUNITS OF G\nNPTS= 20, DT= 0.01\n" + " 0.1" * 20 + "\n")
    with pytest.raises(structnum.RecordError) as e:
        structnum.read_record(big, max_samples=10)
    assert (e.value.kind, e.value.value) == ("too-many-samples", "20")
