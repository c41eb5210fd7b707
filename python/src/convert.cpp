// Reading numpy arguments as spans of doubles, handing owned results to numpy, and the named
// choices of the API read from strings.
#include "convert.hpp"

#include <algorithm>
#include <utility>

namespace structnum::python {

namespace {

std::string shapeText(const py::array& a) {
  std::string text = "(";
  for (py::ssize_t k = 0; k < a.ndim(); ++k) {
    if (k > 0) text += ", ";
    text += std::to_string(a.shape(k));
  }
  return text + (a.ndim() == 1 ? ",)" : ")");
}

}  // namespace

DoubleArray arrayArg(py::handle value, const std::string& name, py::ssize_t ndim) {
  // The common case first: an array that is already what the API reads.
  if (DoubleArray::check_(value)) {
    auto a = py::reinterpret_borrow<DoubleArray>(value);
    if (a.ndim() == ndim) return a;
  }
  // np.asarray first, so that the kind of the values can be checked before any conversion:
  // numpy would otherwise turn strings of digits into numbers and drop imaginary parts.
  py::array a;
  try {
    a = py::array::ensure(value);
  } catch (const py::error_already_set&) {
    a = py::array();
  }
  if (!a) throw py::value_error(name + " cannot be read as an array of numbers");
  const char kind = a.dtype().kind();
  if (kind != 'f' && kind != 'i' && kind != 'u' && kind != 'b') {
    throw py::value_error(name + " must hold real numbers, not values of dtype " +
                          std::string(py::str(a.dtype())));
  }
  if (a.ndim() != ndim) {
    throw py::value_error(name + " must be a " + std::to_string(ndim) +
                          "-D array, not one of shape " + shapeText(a));
  }
  return DoubleArray::ensure(a);
}

DoubleArray vectorArg(py::handle value, const std::string& name) {
  return arrayArg(value, name, 1);
}

py::array_t<double> toArray(std::vector<double>&& values) {
  auto* owned = new std::vector<double>(std::move(values));
  py::capsule owner(owned, [](void* p) { delete static_cast<std::vector<double>*>(p); });
  return py::array_t<double>(static_cast<py::ssize_t>(owned->size()), owned->data(), owner);
}

py::array_t<double> toMatrix(const std::vector<const std::vector<double>*>& rows,
                             std::size_t length) {
  py::array_t<double> out(
      {static_cast<py::ssize_t>(rows.size()), static_cast<py::ssize_t>(length)});
  double* data = out.mutable_data();
  for (std::size_t r = 0; r < rows.size(); ++r) {
    std::copy(rows[r]->begin(), rows[r]->end(), data + r * length);
  }
  return out;
}

SubSteps subStepsArg(const std::string& text) {
  if (text == "auto" || text == "automatic") return SubSteps::automatic;
  if (text == "one") return SubSteps::one;
  throw py::value_error("substeps must be 'auto' or 'one', not '" + text + "'");
}

AccelerationUnit unitArg(const std::string& text) {
  if (const auto unit = parseAccelerationUnit(text)) return *unit;
  throw py::value_error("unit '" + text + "' is not one of g, cm/s2, m/s2");
}

AxisKind axisArg(const std::string& text, const std::string& name) {
  if (text == "linear" || text == "lin") return AxisKind::linear;
  if (text == "log" || text == "logarithmic") return AxisKind::logarithmic;
  throw py::value_error(name + " must be 'linear' or 'log', not '" + text + "'");
}

Record componentArg(py::handle value,
                    std::optional<double> dt,
                    py::handle other,
                    const std::string& name) {
  if (py::isinstance<Record>(value)) {
    Record r = value.cast<const Record&>();
    if (dt) r.timeStep = *dt;
    return r;
  }
  if (!dt && py::isinstance<Record>(other)) dt = other.cast<const Record&>().timeStep;
  if (!dt) throw py::value_error("dt (the time step) is needed for samples given as an array");
  const DoubleArray a = vectorArg(value, name);
  Record r;
  r.samples.assign(a.data(), a.data() + a.size());
  r.timeStep = *dt;
  return r;
}

PairOptions pairOptions(const std::optional<std::string>& unit, bool padShorter) {
  PairOptions o;
  if (unit) o.unit = unitArg(*unit);
  o.padShorter = padShorter;
  return o;
}

py::list notesList(const std::vector<Note>& notes, bool warn) {
  py::list out;
  for (const Note& n : notes) {
    py::dict d;
    d["level"] = std::string(name(n.level));
    d["kind"] = std::string(name(n.kind));
    d["message"] = n.message;
    out.append(d);
    if (warn && PyErr_WarnEx(PyExc_UserWarning, n.message.c_str(), 2) != 0) {
      throw py::error_already_set();
    }
  }
  return out;
}

}  // namespace structnum::python
