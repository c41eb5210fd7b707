"""structnum: response spectra and engineering arithmetic of structural and earthquake engineering.

The package is the library's C++ API over numpy arrays, with the same numbers bit for bit. Its
modules, each re-exported here:

- :mod:`structnum.records`: records read from the common formats (:func:`read_record`), and
  samples at a constant step, and which records are the two horizontal components of one
  recording (:func:`horizontal_pairs`);
- :mod:`structnum.response_spectra`: response spectra of one record or of a batch on threads
  (:func:`response_spectrum`, :func:`spectra`);
- :mod:`structnum.histories`: oscillator response histories;
- :mod:`structnum.rotated`: rotated spectra RotD00 to RotD100 of a pair, GMRotD50 and GMRotI50;
- :mod:`structnum.measures`: peak motions, Arias intensity, significant durations, CAV,
  spectrum intensity;
- :mod:`structnum.fourier`: Fourier amplitude spectra with Konno-Ohmachi smoothing;
- :mod:`structnum.inelastic`: the bilinear system's response, constant-ductility and
  constant-strength spectra;
- :mod:`structnum.processing`: record processing: baselines, taper, pads, Butterworth filters
  and integration to velocity and displacement (:func:`process`);
- :mod:`structnum.matching`: spectral matching in the time domain to a target spectrum
  (:func:`match`);
- :mod:`structnum.plotting`, :mod:`structnum.combination`, :mod:`structnum.sections`: spectrum
  tables for plots, modal combination, direction angles and section properties;
- :mod:`structnum.figures`: figures drawn as SVG by the library's renderer, as the tool draws
  them;
- :mod:`structnum.units`: the units and column names of reports;
- :mod:`structnum.targets`: design target spectra (ASCE 7-22, EN 1998-1, tables), the scaling of
  a record's spectrum to a target and the code checks of a suite of scaled records;
- :mod:`structnum.selection`: the record index in SQLite and the selection of a suite of pairs
  for a target spectrum (pandas DataFrames).

Arrays of float64 in C order are read where they lie (no copy); anything else numpy reads as
real numbers is converted once. Every computation runs with the interpreter's lock released, so
Python threads run in parallel. A bad argument raises :class:`ValueError` with the C++ API's
message; a file that cannot be read raises :class:`RecordError` (a ValueError) naming the file
and line. Units follow the record: with accelerations in A and times in s, Sd is in A s^2, Sv
and PSV in A s, Sa and PSA in A (:meth:`Spectrum.report` converts to cm, cm/s and a chosen
acceleration unit, as the structnum tool writes them).

The optional module :mod:`structnum.dask` spreads the spectra of many record files over a Dask
cluster; importing structnum does not import Dask.
"""

from . import _core
from .combination import combine, cqc_coefficients
from .figures import FIGURE_PALETTE, render_svg, write_svg
from .fourier import (KONNO_OHMACHI_BANDWIDTH, SMOOTHING_LOBE_FREQUENCIES, SMOOTHING_TOLERANCE,
                      FourierSpectrum, fourier_spectrum, konno_ohmachi, main_lobe_frequencies,
                      smoothing_frequencies)
from .histories import (HISTORY_QUANTITIES, HistoryBlock, ResponseHistories, ResponseHistory,
                        iter_histories, response_histories, response_history)
from .inelastic import (INELASTIC_INTEGRATORS, InelasticResponse, InelasticSpectrum,
                        inelastic_response, inelastic_spectrum)
from .measures import (PeakMotions, RecordMeasures, RotatedPeakMotions, RotDPeakMotions,
                       HOUSNER_INTENSITY_DAMPING, JAPANESE_SI_DIVISOR,
                       SPECTRUM_INTENSITY_DAMPING, arias_intensity, cav5, cavstd,
                       cumulative_absolute_velocity, ground_motion,
                       husid_curve, husid_time, peak_motions, record_measures,
                       rotated_peak_motions, rotd_peak_motions, significant_duration,
                       spectrum_intensity, spectrum_intensity_periods)
from .matching import (MATCH_ITERATIONS, MATCH_LARGEST_MISFIT, MATCH_MEAN_MISFIT,
                       MATCH_PERIODS_PER_DECADE, MATCH_REGULARIZATION, MATCH_RELAXATION,
                       MatchedComponent, MatchResult, match)
from .plotting import (AxisLayout, PlotLayout, SpectrumTable, broaden, peak_flags, plot_layout,
                       scaled)
from .processing import (DRIFT_FRACTION, FILTER_CONVENTIONS, HIGHPASS_RAISE_FACTOR,
                         MAX_DETREND_DEGREE, MAX_FILTER_ORDER, MAX_HIGHPASS_RAISES, SNR_BAND,
                         SNR_THRESHOLD, USABLE_PERIOD_FACTOR, ProcessedRecord, filter_gain,
                         process)
from .records import (MAX_RECORD_SAMPLES, MAX_SAMPLES_PER_ROW, Record, RecordError,
                      detect_record_format, read_channels, read_record, read_records,
                      record_channels, resample, component_of_name, horizontal_pairs,
                      samples_up_to, synthetic_acceleration)
from .rotated import (ROTD_PERCENTILES, GMRotSpectrum, RotatedSpectrum, gmrot_spectrum,
                      rotated_spectrum, rotd_percentile)
from .sections import (DirectionAngles, SectionProperties, ShapeInfo, ShapeTable, TabulatedShape,
                       direction_angles, read_shape_table, section_properties, shape_codes,
                       shapes, tabulated_shape)
from .response_spectra import (MAX_PERIOD_PER_STEP, MIN_PERIOD_PER_STEP, QUANTITIES,
                               STANDARD_PERIODS, BatchError, ReportedSpectrum, Spectrum,
                               default_jobs, frequency_list, response_spectrum, spectra,
                               sub_steps_for)
from .selection import INDEX_SCHEMA_VERSION, RECORD_INDEX, build_index, read_index, select
from .targets import (PAIR_MEASURES, SUITE_CODES, ScaleResult, SuiteCheck, TargetSpectrum,
                      asce7_multi_period, asce7_period_range, asce7_spectrum, check_suite,
                      check_suite_file,
                      ec8_corners, ec8_damping_correction, ec8_period_range, ec8_spectrum,
                      pair_psa, read_suite, read_target, record_psa, scale_factor, target_at,
                      write_target)
from .units import (STANDARD_GRAVITY, acceleration_factor, column_name, damping_token,
                    report_factor, unit_name)

__version__: str = _core.__version__

__all__ = [
    # records
    "Record", "RecordError", "read_record", "read_channels", "read_records",
    "record_channels", "component_of_name", "horizontal_pairs",
    "detect_record_format", "resample", "samples_up_to", "synthetic_acceleration",
    "MAX_RECORD_SAMPLES", "MAX_SAMPLES_PER_ROW",
    # response_spectra
    "Spectrum", "ReportedSpectrum", "BatchError", "response_spectrum", "spectra",
    "sub_steps_for", "default_jobs",
    "frequency_list", "STANDARD_PERIODS", "QUANTITIES", "MAX_PERIOD_PER_STEP",
    "MIN_PERIOD_PER_STEP",
    # histories
    "ResponseHistory", "ResponseHistories", "HistoryBlock", "response_history",
    "response_histories", "iter_histories", "HISTORY_QUANTITIES",
    # rotated
    "RotatedSpectrum", "GMRotSpectrum", "rotated_spectrum", "gmrot_spectrum", "rotd_percentile",
    "ROTD_PERCENTILES",
    # measures
    "PeakMotions", "RotatedPeakMotions", "RotDPeakMotions", "RecordMeasures", "ground_motion",
    "peak_motions", "rotated_peak_motions", "rotd_peak_motions", "arias_intensity",
    "husid_curve", "husid_time", "significant_duration", "cumulative_absolute_velocity", "cav5",
    "cavstd", "spectrum_intensity", "spectrum_intensity_periods", "record_measures",
    "SPECTRUM_INTENSITY_DAMPING", "HOUSNER_INTENSITY_DAMPING", "JAPANESE_SI_DIVISOR",
    # fourier
    "FourierSpectrum", "fourier_spectrum", "smoothing_frequencies", "konno_ohmachi",
    "main_lobe_frequencies", "KONNO_OHMACHI_BANDWIDTH", "SMOOTHING_TOLERANCE",
    "SMOOTHING_LOBE_FREQUENCIES",
    # inelastic
    "InelasticResponse", "InelasticSpectrum", "inelastic_response", "inelastic_spectrum",
    "INELASTIC_INTEGRATORS",
    # processing
    "ProcessedRecord", "process", "filter_gain", "FILTER_CONVENTIONS", "MAX_FILTER_ORDER",
    "MAX_DETREND_DEGREE", "USABLE_PERIOD_FACTOR", "SNR_THRESHOLD", "SNR_BAND", "DRIFT_FRACTION",
    "HIGHPASS_RAISE_FACTOR", "MAX_HIGHPASS_RAISES",
    # matching
    "MatchedComponent", "MatchResult", "match", "MATCH_LARGEST_MISFIT", "MATCH_MEAN_MISFIT",
    "MATCH_RELAXATION", "MATCH_REGULARIZATION", "MATCH_ITERATIONS", "MATCH_PERIODS_PER_DECADE",
    # plotting
    "SpectrumTable", "AxisLayout", "PlotLayout", "peak_flags", "broaden", "scaled",
    "plot_layout",
    # combination
    "combine", "cqc_coefficients",
    # sections
    "DirectionAngles", "SectionProperties", "ShapeInfo", "TabulatedShape", "ShapeTable",
    "direction_angles", "shapes", "shape_codes", "read_shape_table", "tabulated_shape",
    "section_properties",
    # figures
    "FIGURE_PALETTE", "render_svg", "write_svg",
    # targets
    "TargetSpectrum", "ScaleResult", "SuiteCheck", "asce7_spectrum", "asce7_multi_period",
    "ec8_spectrum", "ec8_corners", "ec8_damping_correction", "read_target", "write_target",
    "target_at", "scale_factor", "record_psa", "pair_psa", "asce7_period_range",
    "ec8_period_range", "check_suite", "read_suite", "check_suite_file", "PAIR_MEASURES",
    "SUITE_CODES",
    # selection
    "INDEX_SCHEMA_VERSION", "RECORD_INDEX", "build_index", "select", "read_index",
    # units
    "unit_name", "column_name", "report_factor", "acceleration_factor", "damping_token",
    "STANDARD_GRAVITY",
]
