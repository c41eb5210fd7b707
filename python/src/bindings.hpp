// The parts of the module structnum._core, each adding its functions and classes.
#ifndef STRUCTNUM_PYTHON_BINDINGS_HPP
#define STRUCTNUM_PYTHON_BINDINGS_HPP

#include <pybind11/pybind11.h>

namespace structnum::python {

void bindErrors(pybind11::module_& m);      // RecordError, BatchError
void bindRecords(pybind11::module_& m);     // Record, read_record, ...
void bindSpectra(pybind11::module_& m);     // spectra, rotated spectra, response histories
void bindMeasures(pybind11::module_& m);    // record measures, Fourier spectra
void bindSampling(pybind11::module_& m);    // resampling, frequency lists
void bindPlotting(pybind11::module_& m);    // peak flags, broadening, scaled copies, plot layout
void bindCombine(pybind11::module_& m);     // modal combination, direction angles
void bindSections(pybind11::module_& m);    // section properties, the table of shapes
void bindUnits(pybind11::module_& m);       // units and column names of reports
void bindHistories(pybind11::module_& m);   // GMRotD50 and GMRotI50, histories of many oscillators
void bindShapeTable(pybind11::module_& m);  // sections by designation from a shape table
void bindFigures(pybind11::module_& m);     // figures drawn as SVG
void bindInelastic(pybind11::module_& m);   // inelastic response and spectra
void bindProcessing(pybind11::module_& m);  // record processing: filters, baselines, integration
void bindTargets(pybind11::module_& m);     // design targets, scaling, code checks of a suite
void bindIndex(pybind11::module_& m);       // the record index in SQLite and the selection
void bindMatching(pybind11::module_& m);    // spectral matching in the time domain

}  // namespace structnum::python

#endif  // STRUCTNUM_PYTHON_BINDINGS_HPP
