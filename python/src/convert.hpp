// What the bindings share: numpy arrays read as spans of doubles (the caller's own memory when it
// already is float64, C-contiguous and aligned; a converted copy made once otherwise), owned
// results handed to numpy without a copy, and the named choices of the API read from strings.
#ifndef STRUCTNUM_PYTHON_CONVERT_HPP
#define STRUCTNUM_PYTHON_CONVERT_HPP

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "structnum/notes.hpp"
#include "structnum/pairs.hpp"
#include "structnum/plotting.hpp"
#include "structnum/records.hpp"
#include "structnum/spectra.hpp"

namespace structnum::python {

namespace py = pybind11;

// A float64 array in C order: the argument itself where it is one, else its converted copy.
using DoubleArray = py::array_t<double, py::array::c_style | py::array::forcecast>;

// The argument `name` as a 1-D array of doubles. Anything numpy reads as real numbers (lists,
// integer, float32 or strided arrays) is converted once.
// Throws: py::value_error naming the argument for a value numpy cannot read as an array, an
// array of other than real numbers (strings, complex, objects) or one of other than 1 dimension.
DoubleArray vectorArg(py::handle value, const std::string& name);

// The same for an array of `ndim` dimensions.
DoubleArray arrayArg(py::handle value, const std::string& name, py::ssize_t ndim);

// The array's doubles, valid while the array lives.
inline std::span<const double> span(const DoubleArray& a) {
  return {a.data(), static_cast<std::size_t>(a.size())};
}

// The vector as a 1-D numpy array that owns it (moved, not copied).
py::array_t<double> toArray(std::vector<double>&& values);

// Rows of equal length as a 2-D array (rows x length), copied once.
py::array_t<double> toMatrix(const std::vector<const std::vector<double>*>& rows,
                             std::size_t length);

// "auto" (or "automatic") or "one".
// Throws: py::value_error for anything else.
SubSteps subStepsArg(const std::string& text);

// "g", "cm/s2", "m/s2" and the other spellings parseAccelerationUnit reads.
// Throws: py::value_error for anything else.
AccelerationUnit unitArg(const std::string& text);

// A component of a pair as a record: a Record as it is (its time step replaced by dt where dt is
// given), or samples (the argument `name`) at dt, else at the other component's step where that
// is a Record, with no unit.
// Throws: py::value_error for samples without a step.
Record componentArg(py::handle value,
                    std::optional<double> dt,
                    py::handle other,
                    const std::string& name);

// The pair's options from the keyword arguments unit and pad_shorter.
PairOptions pairOptions(const std::optional<std::string>& unit, bool padShorter);

// The notes as dicts (level, kind, message); with `warn`, each is also issued as a UserWarning
// at the caller of the package's function.
py::list notesList(const std::vector<Note>& notes, bool warn);

// "linear" ("lin") or "log" ("logarithmic").
AxisKind axisArg(const std::string& text, const std::string& name);

}  // namespace structnum::python

#endif  // STRUCTNUM_PYTHON_CONVERT_HPP
