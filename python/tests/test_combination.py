# The modal correlation coefficients of the complete quadratic combination, against the formula
# evaluated apart (its equal-damping form in numpy), and their use by combine.
import numpy as np
import pytest

import structnum


def _equal_damping(z, r):
    return 8 * z * z * (1 + r) * r ** 1.5 / ((1 - r * r) ** 2 + 4 * z * z * r * (1 + r) ** 2)


@pytest.mark.parametrize("z, r", [(0.05, 0.9), (0.05, 0.5), (0.02, 0.95), (0.1, 0.3)])
def test_two_modes_as_the_equal_damping_form(z, r):
    rho = structnum.cqc_coefficients(frequencies=[1.0, r], damping=z)
    assert rho.shape == (2, 2)
    assert rho[0, 0] == rho[1, 1] == 1.0
    assert rho[0, 1] == rho[1, 0]
    assert rho[0, 1] == pytest.approx(_equal_damping(z, r), rel=1e-14)
    # The same modes by their periods.
    by_periods = structnum.cqc_coefficients([2.0, 2.0 / r], damping=z)
    assert by_periods[0, 1] == pytest.approx(rho[0, 1], rel=1e-14)


def test_the_textbook_value_and_a_matrix_per_mode():
    assert structnum.cqc_coefficients([1.0, 1 / 0.9])[0, 1] == pytest.approx(0.473, abs=5e-4)
    rho = structnum.cqc_coefficients([1.2, 0.4, 0.38, 0.1], damping=[0.05, 0.02, 0.05, 0.1])
    assert rho.shape == (4, 4)
    assert np.array_equal(rho, rho.T)
    assert np.all(np.diag(rho) == 1.0)
    assert np.all((rho >= 0) & (rho <= 1))


def test_combine_with_the_coefficients_is_the_cqc_sum():
    rho = structnum.cqc_coefficients(frequencies=[1.0, 0.9])
    combined = structnum.combine([[3.0, -2.0]], rho, "cqc", directions=(True, False, False))
    assert combined[0] == pytest.approx(np.sqrt(9 + 4 - 12 * rho[0, 1]), rel=1e-14)


@pytest.mark.parametrize("kwargs, message", [
    ({}, "periods or their frequencies"),
    ({"periods": [1.0], "frequencies": [1.0]}, "periods or their frequencies"),
    ({"periods": [1.0, 0.0]}, "positive and finite"),
    ({"frequencies": [1.0, -1.0]}, "frequency -1 of mode 2"),
    ({"frequencies": [1.0, 2.0, 3.0], "damping": [0.05, 0.02]}, "2 values for 3 modes"),
    ({"frequencies": [1.0, 2.0], "damping": 1.5}, r"damping 1.5 is outside \[0, 1\)"),
])
def test_refuses_what_it_cannot_use(kwargs, message):
    with pytest.raises(ValueError, match=message):
        structnum.cqc_coefficients(**kwargs)
