# GMRotD50 and GMRotI50 of a rotated pair, and the response histories of many oscillators, whole
# and block by block: the C++ API's numbers (cpp_mirror.cpp) and the tool's JSON bit for bit,
# the stream's blocks the whole histories, and bad inputs refused with the C++ API's message.
import json
import threading

import numpy as np
import pytest

import structnum
from conftest import DT, same_bits

FREQUENCIES = [0.5, 1.0, 2.0, 5.0, 10.0]
HISTORY_FREQUENCIES = [7.0, 0.5, 30.0]


@pytest.fixture(scope="module")
def rotated(synthetic):
    return structnum.rotated_spectrum(synthetic, synthetic[::-1].copy(), DT,
                                      frequencies=FREQUENCIES, angle_step=5.0)


@pytest.mark.parametrize("max_period, tag", [(None, "all"), (1.0, "1s")])
def test_gmrot_equals_the_cpp_api(mirror, rotated, max_period, tag):
    g = structnum.gmrot_spectrum(rotated, max_period)
    assert same_bits(g.gmrotd50[0], mirror[f"gmrot_{tag}_d50"])
    assert same_bits(g.gmroti50[0], mirror[f"gmrot_{tag}_i50"])
    assert same_bits(g.gmroti50_angle, mirror[f"gmrot_{tag}_angle"])
    assert same_bits(g.penalty, mirror[f"gmrot_{tag}_penalty"])
    assert g.penalty_periods == mirror[f"gmrot_{tag}_periods"][0]
    # GMRotI50 is GMRotD at its one angle, of the angles below 90 degrees.
    k = int(np.flatnonzero(g.angles == g.gmroti50_angle[0])[0])
    assert same_bits(g.gmrotd_by_angle[0, :, k], g.gmroti50[0])
    assert g.angles.max() < 90.0 and same_bits(g.periods, rotated.periods)
    assert same_bits(rotated.gmrot(max_period).gmroti50, g.gmroti50)


def test_gmrot_refuses_what_the_cpp_api_refuses(synthetic, rotated):
    odd = structnum.rotated_spectrum(synthetic, synthetic, DT, frequencies=[1.0], angle_step=7.0)
    with pytest.raises(ValueError, match="the angle step 7 degrees does not divide 90 degrees"):
        structnum.gmrot_spectrum(odd)
    for bad in (0.0, -1.0, float("nan")):
        with pytest.raises(ValueError, match="must be positive"):
            structnum.gmrot_spectrum(rotated, bad)
    with pytest.raises(ValueError, match="no period"):
        structnum.gmrot_spectrum(rotated, 0.01)


def test_gmroti_equals_the_tool(tool, data, tmp_path):
    h1 = data("records/RSN8883_14383980_13849360.AT2")
    h2 = data("records/RSN8883_14383980_13849090.AT2")
    out = tmp_path / "rotd.json"
    tool("rotd", str(h1), str(h2), "--damping", "0.05,0.02", "--gmroti", "--gmroti-max-period",
         "8", "--format", "json", "--out", str(out))
    j = json.loads(out.read_text())
    # The tool computes at ascending frequencies and writes by ascending period.
    f = structnum.frequency_list(periods=structnum.STANDARD_PERIODS)
    r = structnum.rotated_spectrum(structnum.read_record(h1), structnum.read_record(h2),
                                   frequencies=f, dampings=(0.05, 0.02))
    g = structnum.gmrot_spectrum(r, 8.0)
    assert j["gmroti_penalty_periods"] == g.penalty_periods
    assert same_bits([j["gmroti_penalty_longest_period_s"]], [g.penalty_max_period])
    for d, curve in enumerate(j["spectra"]):
        assert same_bits(curve["gmroti50"], g.gmroti50[d][::-1])
        assert same_bits(curve["gmrotd50"], g.gmrotd50[d][::-1])
        assert same_bits([curve["gmroti50_angle_deg"], curve["gmroti50_penalty"]],
                         [g.gmroti50_angle[d], g.penalty[d]])


def test_histories_equal_the_cpp_api_and_the_one_oscillator(mirror, synthetic):
    h = structnum.response_histories(synthetic, DT, frequencies=HISTORY_FREQUENCIES,
                                     dampings=(0.02, 0.05))
    assert len(h.histories) == 6
    for q in structnum.HISTORY_QUANTITIES:
        assert same_bits(np.concatenate([getattr(x, q) for x in h.histories]),
                         mirror[f"histories_{q}"]), q
    assert same_bits(h.sub_steps, mirror["histories_sub_steps"][:3])
    one = structnum.response_history(synthetic, DT, frequency=7.0, damping=0.05)
    assert same_bits(h[1, 0].displacement, one.displacement)
    assert h[1, 0].step == one.step and h[-1, -1] is h.histories[5]
    only = structnum.response_histories(synthetic, DT, frequencies=[7.0], quantities="velocity")
    assert only[0, 0].displacement is None and only[0, 0].acceleration is None
    assert same_bits(only[0, 0].velocity, h[1, 0].velocity)
    with pytest.raises(IndexError):
        h[2, 0]


@pytest.mark.parametrize("substeps", ["auto", "one"])
def test_the_streams_blocks_are_the_whole_histories(mirror, synthetic, substeps):
    whole = structnum.response_histories(synthetic, DT, frequencies=HISTORY_FREQUENCIES,
                                         dampings=(0.02, 0.05), substeps=substeps)
    blocks = list(structnum.iter_histories(synthetic, DT, frequencies=HISTORY_FREQUENCIES,
                                           dampings=(0.02, 0.05), substeps=substeps,
                                           quantities=("displacement", "acceleration"),
                                           block=700))
    assert len(blocks) >= 3 if substeps == "auto" else len(blocks) >= 2
    assert all(b.velocity is None for b in blocks)
    if substeps == "auto":
        assert same_bits(np.concatenate([b.first_points for b in blocks]),
                         mirror["stream_first_points"])
    for j in range(3):
        for q in ("displacement", "acceleration"):
            joined = np.concatenate([getattr(b, q)[j] for b in blocks], axis=1)
            for d in range(2):
                assert same_bits(joined[d], getattr(whole[d, j], q)), (j, q, d)
        for b in blocks:
            assert b.displacement[j].shape[0] == 2 and b.displacement[j].shape[1] <= 700


def test_bad_history_inputs(synthetic):
    for kwargs, message in [
        (dict(quantities=("speed",)), "unknown history quantity 'speed'"),
        (dict(quantities=()), "quantity"),
        (dict(block=1), "block"),
        (dict(block=-3), "block"),
        (dict(dampings=(1.5,)), "damping"),
    ]:
        with pytest.raises(ValueError, match=message):
            list(structnum.iter_histories(synthetic, DT, frequencies=[1.0], **kwargs))
    with pytest.raises(ValueError, match="time step -0.01 must be positive"):
        structnum.response_histories(synthetic, -0.01, frequencies=[1.0])
    with pytest.raises(ValueError, match="not finite|finite"):
        structnum.response_histories(np.array([0.0, np.nan, 1.0]), DT, frequencies=[1.0])


def test_a_block_is_formed_with_the_lock_released(synthetic):
    # Another Python thread runs while the stream forms long blocks.
    long_record = np.tile(synthetic, 20)
    stream = structnum.iter_histories(long_record, DT, dampings=(0.02, 0.05, 0.1),
                                      quantities="displacement", block=200000)
    ticks = []
    stop = threading.Event()

    def count():
        while not stop.is_set():
            ticks.append(1)

    t = threading.Thread(target=count)
    t.start()
    try:
        before = len(ticks)
        next(stream)
        during = len(ticks) - before
    finally:
        stop.set()
        t.join()
    assert during > 0
