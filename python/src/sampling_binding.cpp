// Resampling a piecewise-linear function at a constant step, and frequency lists.
#include <pybind11/stl.h>

#include <optional>
#include <utility>
#include <vector>

#include "bindings.hpp"
#include "convert.hpp"
#include "structnum/spectra.hpp"

namespace structnum::python {

void bindSampling(py::module_& m) {
  m.def(
      "resample",
      [](py::handle times, py::handle values, double dt, std::optional<std::size_t> n) {
        const DoubleArray t = vectorArg(times, "times");
        const DoubleArray v = vectorArg(values, "values");
        std::vector<double> out;
        {
          py::gil_scoped_release release;
          out = n ? resample(span(t), span(v), dt, *n) : resample(span(t), span(v), dt);
        }
        return toArray(std::move(out));
      },
      py::arg("times"), py::arg("values"), py::arg("dt"), py::arg("n") = py::none());
  m.def("samples_up_to", &samplesUpTo, py::arg("end_time"), py::arg("dt"));
  m.def(
      "frequency_list",
      [](py::handle frequencies, py::handle periods) {
        const DoubleArray f = vectorArg(frequencies, "frequencies");
        const DoubleArray p = vectorArg(periods, "periods");
        std::vector<double> out;
        {
          py::gil_scoped_release release;
          out = frequencyList(span(f), span(p));
        }
        return toArray(std::move(out));
      },
      py::arg("frequencies"), py::arg("periods"));
}

}  // namespace structnum::python
