# What users write: numbers where lists are taken, results as pandas tables with the units in the
# column names (pandas imported only when asked for), RotD50 and RotD100 by name.
import subprocess
import sys

import numpy as np
import pytest

import structnum
from conftest import DT, same_bits


@pytest.mark.parametrize("scalar, listed", [
    ({"dampings": 0.05}, {"dampings": [0.05]}),
    ({"periods": 1.0}, {"periods": [1.0]}),
    ({"frequencies": 2.0}, {"frequencies": [2.0]}),
    ({"periods": 0.5, "dampings": 0.02}, {"periods": [0.5], "dampings": [0.02]}),
])
def test_a_number_is_a_list_of_one(synthetic, scalar, listed):
    a = structnum.response_spectrum(synthetic, DT, **scalar)
    b = structnum.response_spectrum(synthetic, DT, **listed)
    assert a.psa.shape == b.psa.shape and same_bits(a.psa, b.psa)
    assert same_bits(a.periods, b.periods)
    reversed_record = synthetic[::-1].copy()
    r = structnum.rotated_spectrum(synthetic, reversed_record, DT, **scalar)
    q = structnum.rotated_spectrum(synthetic, reversed_record, DT, **listed)
    assert same_bits(r.rotd, q.rotd)
    one = structnum.rotated_spectrum(synthetic, reversed_record, DT, periods=1.0, percentiles=50)
    assert one.rotd.shape == (1, 1, 1)


def test_rotated_spectra_name_their_percentiles(synthetic):
    r = structnum.rotated_spectrum(synthetic, synthetic[::-1].copy(), DT, periods=[0.2, 1.0],
                                   dampings=[0.02, 0.05])
    assert same_bits(r.rotd50, r.percentile(50.0)) and same_bits(r.rotd50, r.rotd[:, 1, :])
    assert same_bits(r.rotd100, r.rotd[:, 2, :]) and same_bits(r.rotd00, r.rotd[:, 0, :])
    assert np.all(r.rotd00 <= r.rotd50) and np.all(r.rotd50 <= r.rotd100)
    only = structnum.rotated_spectrum(synthetic, synthetic, DT, periods=1.0, percentiles=[50])
    with pytest.raises(KeyError, match="percentile 100.0 was not computed"):
        only.rotd100


def test_to_frame_gives_tidy_tables_with_units_in_the_names(synthetic):
    pd = pytest.importorskip("pandas")
    record = structnum.Record(synthetic, DT, "g", "syn.AT2")
    s = structnum.response_spectrum(record, periods=[0.1, 1.0], dampings=[0.02, 0.05])
    f = s.to_frame()
    assert list(f.columns) == ["record", "damping", "period_s", "frequency_hz", "sd_g_s2",
                               "sv_g_s", "psv_g_s", "sa_g", "psa_g"]
    assert len(f) == 4 and list(f["damping"]) == [0.02, 0.02, 0.05, 0.05]
    assert f["psa_g"].iloc[3] == s.psa[1, 1] and f["period_s"].iloc[1] == 1.0
    reported = s.report("cm/s2").to_frame()
    assert {"sd_cm", "psv_cm_s", "psa_cm_s2"} <= set(reported.columns)
    assert reported["sd_cm"].iloc[0] == s.report("cm/s2").sd[0, 0]

    m = structnum.record_measures(record).to_frame()
    assert len(m) == 1
    assert {"pga_g", "pgv_cm_s", "pgd_cm", "arias_m_s", "cav5_cm_s", "cavstd_cm_s",
            "spectrum_intensity_cm"} <= set(m.columns)
    p = structnum.peak_motions(record).to_frame()
    assert list(p.columns) == ["pga_g", "pgv_cm_s", "pgd_cm"]

    h2 = structnum.Record(synthetic[::-1].copy(), DT, "g", "rev.AT2")
    r = structnum.rotated_spectrum(record, h2, periods=[0.2, 1.0])
    rf = r.to_frame()
    assert list(rf.columns) == ["damping", "period_s", "frequency_hz", "rotd00_g", "rotd50_g",
                                "rotd100_g", "rotd00_angle_deg", "rotd100_angle_deg"]
    assert same_bits(rf["rotd50_g"].to_numpy(), r.rotd50.ravel())
    rd = structnum.rotd_peak_motions(record, h2).to_frame()
    assert list(rd["percentile"]) == [0.0, 50.0, 100.0] and "pgv_cm_s" in rd.columns
    rp = structnum.rotated_peak_motions(record, h2).to_frame()
    assert len(rp) == 180 and list(rp.columns) == ["angle_deg", "pga_g", "pgv_cm_s", "pgd_cm"]
    fas = structnum.fourier_spectrum(record).to_frame()
    assert list(fas.columns) == ["frequency_hz", "fas"] and isinstance(fas, pd.DataFrame)


def test_pandas_is_imported_only_for_to_frame():
    pytest.importorskip("pandas")
    code = ("import sys, structnum; "
            "assert 'pandas' not in sys.modules, 'imported with the package'; "
            "import numpy as np; "
            "s = structnum.response_spectrum(np.sin(np.arange(200) / 5.0), 0.02, periods=1.0); "
            "assert 'pandas' not in sys.modules; "
            "s.to_frame(); assert 'pandas' in sys.modules")
    subprocess.run([sys.executable, "-c", code], check=True)
