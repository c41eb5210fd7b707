// The extension module structnum._core: the C++ API with numpy arrays in and out. The package
// structnum (python/structnum/__init__.py) gives it its Python names, results and docstrings;
// every computation here runs with the interpreter's lock released.
#include <pybind11/pybind11.h>

#include <cstdint>
#include <string>

#include "bindings.hpp"
#include "convert.hpp"
#include "structnum/records.hpp"
#include "structnum/spectra.hpp"
#include "structnum/version.hpp"

namespace structnum::python {

namespace {

// The exception classes are created once and live as long as the interpreter.
PyObject* recordErrorType = nullptr;
PyObject* batchErrorType = nullptr;

// Raises `type` with the message, and the attributes set on the instance.
template <typename SetAttributes>
void raise(PyObject* type, const char* message, SetAttributes set) {
  py::object error = py::reinterpret_borrow<py::object>(type)(message);
  set(error);
  PyErr_SetObject(type, error.ptr());
}

}  // namespace

void bindErrors(py::module_& m) {
  recordErrorType = PyErr_NewExceptionWithDoc(
      "structnum.RecordError",
      "A file that cannot be read as a record: the message is 'FILE:LINE: message', or\n"
      "'FILE: message' where no single line is at fault; `path` and `line` (0 then) tell them,\n"
      "`kind` why ('not-a-number', 'too-many-samples', 'not-acceleration', ...) and `value` the\n"
      "value at fault where there is one.",
      PyExc_ValueError, nullptr);
  batchErrorType = PyErr_NewExceptionWithDoc(
      "structnum.BatchError",
      "A record of a batch that fails a check: `index` is its position in the batch (from 0),\n"
      "`reason` the check's message; the message is 'record <index + 1>: <reason>'.",
      PyExc_ValueError, nullptr);
  m.add_object("RecordError", py::handle(recordErrorType));
  m.add_object("BatchError", py::handle(batchErrorType));
  py::register_exception_translator([](std::exception_ptr p) {
    try {
      if (p) std::rethrow_exception(p);
    } catch (const RecordError& e) {
      raise(recordErrorType, e.what(), [&](py::object& error) {
        error.attr("path") = e.path().string();
        error.attr("line") = e.line();
        error.attr("kind") = std::string(structnum::name(e.kind()));
        error.attr("value") = e.reason().value;
      });
    } catch (const BatchError& e) {
      raise(batchErrorType, e.what(), [&](py::object& error) {
        error.attr("index") = e.index();
        error.attr("reason") = e.reason();
      });
    }
  });
}

}  // namespace structnum::python

PYBIND11_MODULE(_core, m) {
  namespace py = pybind11;
  using namespace structnum::python;
  m.doc() = "The C++ API of structnum over numpy arrays (use the package structnum).";
  m.attr("__version__") = std::string(structnum::version());
  bindErrors(m);
  bindRecords(m);
  bindSpectra(m);
  bindMeasures(m);
  bindInelastic(m);
  bindSampling(m);
  bindPlotting(m);
  bindCombine(m);
  bindSections(m);
  bindUnits(m);
  bindHistories(m);
  bindShapeTable(m);
  bindFigures(m);
  bindProcessing(m);
  bindTargets(m);
  bindIndex(m);
  bindMatching(m);
  // Where the conversion of an argument reads its values: the caller's own array's data pointer
  // when it is float64 and C-contiguous (the tests check that no copy is made).
  m.def("_data_address", [](py::handle value) {
    const DoubleArray a = vectorArg(value, "value");
    return reinterpret_cast<std::uintptr_t>(a.data());
  });
}
