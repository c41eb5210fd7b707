# Record processing against independent references: scipy.signal's Butterworth design and
# sosfilt on the same padded input, numpy's polyfit for the polynomial baseline, numpy's FFT for
# the frequency convention, scipy's trapezoid integral, and the checks of the arguments.
import numpy as np
import pytest

import structnum
from conftest import _data_required, same_bits

# scipy is the reference (Debian's python3-scipy, which tools/install-deps.sh installs): skipped
# without it, but failed where the references are required (continuous integration).
try:
    from scipy import integrate, signal
except ImportError:
    if _data_required():
        raise
    pytest.skip("scipy (python3-scipy) is missing; it is the reference", allow_module_level=True)

DT = 0.01
# Records filtered without a high-pass, or with short pads, drift: the warnings are tested once.
pytestmark = pytest.mark.filterwarnings("ignore:no high-pass filter", "ignore:the final displacement")


def _noise(n, seed=7):
    rng = np.random.default_rng(seed)
    return rng.standard_normal(n) * np.hanning(n) * 50.0


def _sos(highpass, lowpass, order):
    parts = []
    if highpass is not None:
        parts.append(signal.butter(order, highpass, "highpass", fs=1.0 / DT, output="sos"))
    if lowpass is not None:
        parts.append(signal.butter(order, lowpass, "lowpass", fs=1.0 / DT, output="sos"))
    return np.vstack(parts)


def _padded(samples, p):
    return np.concatenate([np.zeros(p.pad_before), samples, np.zeros(p.pad_after)])


CASES = [(0.1, None, 4), (0.5, None, 3), (None, 20.0, 5), (0.2, 25.0, 4), (1.0, 10.0, 8),
         (0.05, None, 2), (0.3, 40.0, 12)]


@pytest.mark.parametrize("highpass,lowpass,order", CASES)
@pytest.mark.parametrize("convention", ["causal", "acausal"])
def test_filtering_matches_scipy_sosfilt_on_the_same_padded_input(highpass, lowpass, order,
                                                                  convention):
    a = _noise(4000)
    p = structnum.process(a, highpass, lowpass, order=order, filter=convention, dt=DT,
                          unit="cm/s2", pad="auto" if highpass else 2.0)
    x = _padded(a, p)
    sos = _sos(highpass, lowpass, order)
    expected = signal.sosfilt(sos, x)
    if convention == "acausal":
        expected = signal.sosfilt(sos, expected[::-1])[::-1]
    peak = np.max(np.abs(expected))
    assert p.acceleration.shape == x.shape
    assert np.max(np.abs(p.acceleration - expected)) <= 1e-12 * peak


def test_acausal_is_sosfiltfilt_where_the_pads_let_the_filter_ring_out():
    # sosfiltfilt starts its backward pass from the forward pass's last value; with long pads
    # that value is negligible and the two agree.
    a = _noise(3000)
    p = structnum.process(a, 0.5, 20.0, order=4, dt=DT, unit="cm/s2", pad=60.0)
    x = _padded(a, p)
    expected = signal.sosfiltfilt(_sos(0.5, 20.0, 4), x, padtype=None)
    assert np.max(np.abs(p.acceleration - expected)) <= 1e-12 * np.max(np.abs(expected))


@pytest.mark.parametrize("highpass,lowpass,order", CASES)
def test_frequency_convention_is_the_gain_on_numpys_transform(highpass, lowpass, order):
    a = _noise(3001)
    p = structnum.process(a, highpass, lowpass, order=order, filter="frequency", dt=DT,
                          unit="g", pad="pow2")
    x = _padded(a, p)
    f = np.fft.rfftfreq(len(x), DT)
    gain = np.ones_like(f)
    with np.errstate(divide="ignore"):
        if highpass is not None:
            gain *= np.where(f > 0, 1.0 / np.sqrt(1.0 + (highpass / np.where(f > 0, f, 1.0))
                                                  ** (2 * order)), 0.0)
    if lowpass is not None:
        gain *= 1.0 / np.sqrt(1.0 + (f / lowpass) ** (2 * order))
    expected = np.fft.irfft(np.fft.rfft(x) * gain, len(x))
    assert len(x) & (len(x) - 1) == 0
    assert np.max(np.abs(p.acceleration - expected)) <= 1e-12 * np.max(np.abs(expected))


@pytest.mark.parametrize("convention", ["causal", "acausal", "frequency"])
def test_filter_gain_follows_scipy_or_the_formula(convention):
    f = np.linspace(0.0, 50.0, 501)
    gain = structnum.filter_gain(f, DT, 0.2, 20.0, order=4, filter=convention)
    if convention == "frequency":
        with np.errstate(divide="ignore"):
            expected = (1.0 / np.sqrt(1.0 + (0.2 / f) ** 8)) / np.sqrt(1.0 + (f / 20.0) ** 8)
    else:
        _, h = signal.sosfreqz(_sos(0.2, 20.0, 4), worN=f, fs=1.0 / DT)
        expected = np.abs(h) ** (2 if convention == "acausal" else 1)
    assert np.allclose(gain, expected, rtol=1e-9, atol=1e-12)


@pytest.mark.parametrize("degree", [1, 2, 3, 6])
def test_polynomial_baseline_is_numpys_polyfit(degree):
    n = 2500
    t = DT * np.arange(n)
    a = _noise(n, seed=degree) + 30.0 * np.polynomial.polynomial.polyval(t / 25.0,
                                                                        [1, -2, 3, 1, -1, 2, 1])
    p = structnum.process(a, dt=DT, unit="cm/s2", baseline=f"poly:{degree}", pad="none")
    with np.errstate(all="ignore"):
        expected = a - np.polyval(np.polyfit(t, a, degree), t)
    assert np.max(np.abs(p.acceleration - expected)) <= 1e-9 * np.max(np.abs(a))


def test_velocity_and_displacement_are_scipys_trapezoid_in_centimetres():
    a = _noise(2000)
    p = structnum.process(a, 0.2, dt=DT, unit="g", strip_pads=True)
    acc = p.acceleration * 980.665
    v = integrate.cumulative_trapezoid(acc, dx=DT, initial=0.0)
    assert p.acceleration.shape == a.shape
    # The integrals start from rest at the first of the padded values; the part kept starts
    # where the pads' integral left it.
    full = structnum.process(a, 0.2, dt=DT, unit="g")
    vf = integrate.cumulative_trapezoid(full.acceleration * 980.665, dx=DT, initial=0.0)
    df = integrate.cumulative_trapezoid(vf, dx=DT, initial=0.0)
    scale = np.max(np.abs(vf))
    assert np.max(np.abs(full.velocity - vf)) <= 1e-12 * scale * len(vf)
    assert np.max(np.abs(full.displacement - df)) <= 1e-12 * np.max(np.abs(df)) * len(df)
    assert np.array_equal(p.velocity, full.velocity[full.pad_before:len(full.velocity)
                                                    - full.pad_after])
    assert np.allclose(np.diff(p.velocity), np.diff(v), rtol=0, atol=1e-12 * scale)


def test_result_tells_what_was_done():
    rec = structnum.Record(_noise(3000), DT, "cm/s2", "noise")
    p = structnum.process(rec, 0.1, 25.0, demean=True, taper=0.05, baseline="nga")
    d = p.to_dict()
    assert d["highpass"] == 0.1 and d["lowpass"] == 25.0
    assert p.longest_usable_period == pytest.approx(8.0)
    assert p.shortest_usable_period == pytest.approx(0.04)
    assert p.pad_before + p.pad_after == 6000  # 1.5 * 4 / 0.1 s at 0.01 s
    assert p.time[0] == pytest.approx(-p.pad_before * DT)
    assert len(p.steps) == 6 and "NGA-West2" in p.steps[-1] and "Butterworth" in p.steps[3]
    assert [n["kind"] for n in p.notes] == ["pads-kept"]


def test_nga_baseline_is_the_polynomial_numpy_fits_to_the_displacement():
    a = _noise(3000)
    plain = structnum.process(a, 0.2, dt=DT, unit="cm/s2")
    nga = structnum.process(a, 0.2, dt=DT, unit="cm/s2", baseline="nga")
    n = len(plain.acceleration)
    u = np.arange(n) / (n - 1)
    span = (n - 1) * DT
    powers = np.stack([u ** k for k in range(2, 7)], axis=1)
    c, *_ = np.linalg.lstsq(powers, plain.displacement, rcond=None)
    second = sum(k * (k - 1) * c[k - 2] * u ** (k - 2) for k in range(2, 7)) / span ** 2
    expected = plain.acceleration - second
    assert np.max(np.abs(nga.acceleration - expected)) <= 1e-9 * np.max(np.abs(expected))
    v = integrate.cumulative_trapezoid(expected, dx=DT, initial=0.0)
    d = integrate.cumulative_trapezoid(v, dx=DT, initial=0.0)
    assert np.max(np.abs(nga.displacement - d)) <= 1e-8 * np.max(np.abs(d))


def test_a_real_record_high_passed_ends_at_rest(data):
    record = structnum.read_record(data("records/formats/knet/AOM0051801241951.NS"))
    for convention in ("acausal", "causal", "frequency"):
        p = structnum.process(record, 0.1, 25.0, filter=convention, demean=True, taper=0.05)
        assert abs(p.velocity[-1]) < 1e-3 * np.max(np.abs(p.velocity)), convention
        assert abs(p.displacement[-1]) < 2e-2 * np.max(np.abs(p.displacement)), convention
        assert p.time[p.pad_before] == pytest.approx(record.start_time)


def test_to_record_holds_the_processed_acceleration_for_its_spectra():
    rec = structnum.Record(_noise(3000), DT, "g", "noise")
    p = structnum.process(rec, 0.2, 30.0, taper=0.05)
    again = p.to_record("noise")
    assert again.unit == "g" and again.start_time == p.start_time
    assert np.array_equal(again.samples, p.acceleration)
    spectrum = structnum.response_spectrum(again, periods=[0.1, 1.0])
    direct = structnum.response_spectrum(p.acceleration, DT, periods=[0.1, 1.0])
    assert np.array_equal(spectrum.psa, direct.psa)


def test_without_a_high_pass_the_drift_is_a_warning():
    with pytest.warns(UserWarning, match="no high-pass filter"):
        structnum.process(np.ones(500), dt=DT, unit="g")


@pytest.mark.parametrize("kwargs,named", [
    ({"highpass": 60.0}, "Nyquist frequency 50 Hz"),
    ({"highpass": 5.0, "lowpass": 2.0}, "high-pass corner 5 Hz is at or above the low-pass"),
    ({"highpass": 1.0, "order": 0}, "filter order 0"),
    ({"highpass": 1.0, "order": 13}, "filter order 13"),
    ({"taper": 0.7}, "taper fraction 0.7"),
    ({"pre_event": 100.0}, "pre-event window 100 s"),
    ({"highpass": 0.01}, "shorter than one period of the high-pass corner 0.01 Hz"),
    ({"baseline": "poly:9"}, "detrend degree 9"),
    ({"baseline": "poly:x"}, "poly:x"),
    ({"filter": "zero-phase"}, "zero-phase"),
    ({"pad": "double"}, "double"),
    ({"demean": True, "pre_event": 1.0}, "not both"),
    ({"corners": "auto"}, "no noise window to choose corners from"),
    ({"corners": "auto", "demean": True}, "no noise window"),
    ({"corners": "auto", "pre_event": 5.0, "highpass": 0.5}, "give one or the other"),
    ({"corners": "best"}, "'best' is not 'auto'"),
    ({"raise_highpass": True, "lowpass": 20.0}, "needs a high-pass corner"),
])
def test_bad_arguments_are_refused_naming_the_value(kwargs, named):
    with pytest.raises(ValueError, match=named):
        structnum.process(_noise(2000), dt=DT, unit="cm/s2", **kwargs)


def _band_in_noise(low, high, noise_seconds, length=80.0, seed=3):
    """White noise of unit variance, and from noise_seconds on a band of sines under a Hann
    envelope of 5 s at each end."""
    rng = np.random.default_rng(seed)
    n = int(round((noise_seconds + length + 10.0) / DT))
    x = rng.standard_normal(n)
    t = np.arange(n) * DT - noise_seconds
    on = (t >= 0.0) & (t <= length)
    freqs = np.arange(low, high + 1e-9, 1.0 / length)
    phases = rng.uniform(0.0, 2.0 * np.pi, freqs.size)
    s = np.sin(2.0 * np.pi * freqs[None, :] * t[on, None] + phases[None, :]).sum(axis=1)
    edge = np.minimum(t[on], length - t[on])
    w = np.where(edge < 5.0, 0.5 - 0.5 * np.cos(np.pi * edge / 5.0), 1.0)
    x[on] += 2.0 * w * s
    return x


def _numpy_snr_corners(x, noise_seconds, threshold=3.0, band=(0.1, 20.0), b=40.0):
    """The corners as documented, computed with numpy: each window less its mean, padded to the
    record's length, |FFT| dt / sqrt(duration), Konno-Ohmachi smoothed (every frequency summed)
    on 50 frequencies a decade, and the longest run with SNR >= threshold."""
    n = x.size
    k = int(np.floor(noise_seconds / DT))
    f = np.fft.rfftfreq(n, DT)[1:]
    spectra = []
    for w in (x[:k], x[k:]):
        padded = np.zeros(n)
        padded[:w.size] = w - w.mean()
        spectra.append(np.abs(np.fft.rfft(padded))[1:] * DT / np.sqrt(w.size * DT))
    top = min(band[1], 0.8 / (2.0 * DT))
    grid = band[0] * 10.0 ** (np.arange(0, 200) / 50.0)
    grid = grid[grid <= top * (1 + 1e-12)]
    smoothed = []
    for a in spectra:
        out = []
        for fc in grid:
            arg = b * np.log10(f / fc)
            with np.errstate(invalid="ignore", divide="ignore"):
                wgt = np.where(arg == 0.0, 1.0, (np.sin(arg) / arg) ** 4)
            out.append(np.sum(wgt * a) / np.sum(wgt))
        smoothed.append(np.array(out))
    ok = smoothed[1] / smoothed[0] >= threshold
    best, first, i = 0, 0, 0
    while i < ok.size:
        if not ok[i]:
            i += 1
            continue
        j = i
        while j < ok.size and ok[j]:
            j += 1
        if j - i > best:
            best, first = j - i, i
        i = j
    return grid[first], grid[first + best - 1]


@pytest.mark.parametrize("low,high,noise_seconds", [(0.5, 8.0, 30.0), (0.3, 15.0, 40.0)])
def test_auto_corners_are_numpys_and_near_the_band_edges(low, high, noise_seconds):
    x = _band_in_noise(low, high, noise_seconds)
    p = structnum.process(x, dt=DT, unit="cm/s2", pre_event=noise_seconds, corners="auto")
    want = _numpy_snr_corners(x, noise_seconds)
    assert p.highpass == pytest.approx(want[0], rel=1e-12)
    assert p.lowpass == pytest.approx(want[1], rel=1e-12)
    assert low / 1.3 < p.highpass < low * 1.3 and high / 1.3 < p.lowpass < high * 1.3
    assert "signal-to-noise" in p.steps[0] and "SNR >= 3" in p.steps[0]
    assert any(n["kind"] == "corners-chosen" for n in p.notes)
    # A higher threshold narrows the band.
    q = structnum.process(x, dt=DT, unit="cm/s2", pre_event=noise_seconds, corners="auto",
                          snr_threshold=30.0)
    assert q.highpass >= p.highpass and q.lowpass <= p.lowpass


def test_a_knet_record_takes_the_15_s_before_its_trigger_as_noise(data):
    record = structnum.read_record(data("records/formats/knet/AOM0051801241951.EW"))
    p = structnum.process(record, corners="auto")
    assert "noise the first 15 s (1500 samples)" in p.steps[0]
    assert p.highpass < 1.0 and p.lowpass > 5.0


def test_raise_highpass_reports_each_raise_until_the_drift_is_small(data):
    record = structnum.read_record(data("records/formats/knet/AOM0051801241951.EW"))
    steps = dict(demean=True, taper=0.05, strip_pads=True)
    low = structnum.process(record, 0.011, 20.0, **steps)
    assert abs(low.displacement[-1]) > structnum.DRIFT_FRACTION * np.max(np.abs(low.displacement))
    p = structnum.process(record, 0.011, 20.0, raise_highpass=True, **steps)
    raised = [s for s in p.steps if "raised from" in s]
    assert len(raised) >= 1
    assert p.highpass == pytest.approx(0.011 * structnum.HIGHPASS_RAISE_FACTOR ** len(raised))
    assert abs(p.displacement[-1]) <= structnum.DRIFT_FRACTION * np.max(np.abs(p.displacement))
    assert [n["kind"] for n in p.notes].count("highpass-raised") == len(raised) + 1


def test_raise_highpass_on_a_synthetic_drift():
    x = _band_in_noise(0.5, 8.0, 20.0) * 0.01
    x[9000:9400] += 2.0  # a velocity step of 8 cm/s 16 s before the end
    p = structnum.process(x, 0.02, 20.0, dt=DT, unit="cm/s2", strip_pads=True,
                          raise_highpass=True)
    assert p.highpass > 0.02
    assert abs(p.displacement[-1]) <= structnum.DRIFT_FRACTION * np.max(np.abs(p.displacement))


def test_pre_event_from_the_file_is_k_nets_fifteen_seconds(data):
    record = structnum.read_record(data("records/formats/knet/AOM0051801241951.EW"))
    stated = structnum.process(record, pre_event="file")
    given = structnum.process(record, pre_event=15.0)
    assert same_bits(stated.acceleration, given.acceleration)
    with pytest.raises(ValueError, match="states no time before its trigger"):
        structnum.process(record.samples, dt=record.dt, unit=record.unit, pre_event="file")
    with pytest.raises(ValueError, match="not a time in seconds or 'file'"):
        structnum.process(record, pre_event="header")
