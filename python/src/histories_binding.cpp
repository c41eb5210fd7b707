// The geometric-mean spectra of a rotated pair (GMRotD50, GMRotI50), and the response histories
// of many oscillators: all at once, or block by block from a stream whose blocks come to Python
// as numpy arrays (the block formed, and copied into them, with the interpreter's lock released).
#include <pybind11/stl.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "bindings.hpp"
#include "convert.hpp"
#include "structnum/gmrot.hpp"
#include "structnum/histories.hpp"

namespace structnum::python {

namespace {

// The rows of a 2-D or 3-D array's leading index as vectors.
std::vector<std::vector<double>> rows(const double* data, std::size_t count, std::size_t length) {
  std::vector<std::vector<double>> out(count);
  for (std::size_t k = 0; k < count; ++k) out[k].assign(data + k * length, data + (k + 1) * length);
  return out;
}

std::size_t dim(const DoubleArray& a, py::ssize_t k) {
  return static_cast<std::size_t>(a.shape(k));
}

// The rotated spectrum the package's RotatedSpectrum holds, as the C++ API has it.
// Throws: py::value_error when the arrays' shapes do not fit together.
RotatedSpectrum rotatedOf(const DoubleArray& frequencies,
                          const DoubleArray& angles,
                          const DoubleArray& percentiles,
                          const DoubleArray& dampings,
                          const DoubleArray& rotd,
                          const DoubleArray& rotd00Angle,
                          const DoubleArray& rotd100Angle,
                          const DoubleArray& psaByAngle) {
  const std::size_t nf = dim(frequencies, 0), na = dim(angles, 0), np = dim(percentiles, 0),
                    nd = dim(dampings, 0);
  if (dim(rotd, 0) != nd || dim(rotd, 1) != np || dim(rotd, 2) != nf || dim(rotd00Angle, 0) != nd ||
      dim(rotd00Angle, 1) != nf || dim(rotd100Angle, 0) != nd || dim(rotd100Angle, 1) != nf ||
      dim(psaByAngle, 0) != nd || dim(psaByAngle, 1) != nf || dim(psaByAngle, 2) != na) {
    throw py::value_error(
        "the rotated spectrum's arrays do not fit together: rotd must be dampings x percentiles "
        "x frequencies, min_angle and max_angle dampings x frequencies, psa_by_angle dampings x "
        "frequencies x angles");
  }
  RotatedSpectrum s;
  s.frequencies.assign(frequencies.data(), frequencies.data() + nf);
  s.angles.assign(angles.data(), angles.data() + na);
  s.percentiles.assign(percentiles.data(), percentiles.data() + np);
  for (std::size_t d = 0; d < nd; ++d) {
    RotatedCurve c;
    c.damping = dampings.data()[d];
    c.rotd = rows(rotd.data() + d * np * nf, np, nf);
    c.rotd00Angle.assign(rotd00Angle.data() + d * nf, rotd00Angle.data() + (d + 1) * nf);
    c.rotd100Angle.assign(rotd100Angle.data() + d * nf, rotd100Angle.data() + (d + 1) * nf);
    c.psaByAngle = rows(psaByAngle.data() + d * nf * na, nf, na);
    s.curves.push_back(std::move(c));
  }
  return s;
}

py::dict gmrotDict(GMRotSpectrum&& g) {
  const auto nd = static_cast<py::ssize_t>(g.curves.size());
  const auto nf = static_cast<py::ssize_t>(g.frequencies.size());
  const auto na = static_cast<py::ssize_t>(g.angles.size());
  py::array_t<double> d50({nd, nf}), i50({nd, nf}), byAngle({nd, nf, na});
  std::vector<double> dampings, angle, penalty;
  double* pd = d50.mutable_data();
  double* pi = i50.mutable_data();
  double* pb = byAngle.mutable_data();
  for (const GMRotCurve& c : g.curves) {
    dampings.push_back(c.damping);
    angle.push_back(c.gmroti50Angle);
    penalty.push_back(c.penalty);
    pd = std::copy(c.gmrotd50.begin(), c.gmrotd50.end(), pd);
    pi = std::copy(c.gmroti50.begin(), c.gmroti50.end(), pi);
    for (const auto& row : c.gmrotdByAngle) pb = std::copy(row.begin(), row.end(), pb);
  }
  py::dict out;
  out["frequencies"] = toArray(std::move(g.frequencies));
  out["angles"] = toArray(std::move(g.angles));
  out["dampings"] = toArray(std::move(dampings));
  out["gmrotd50"] = d50;
  out["gmroti50"] = i50;
  out["gmroti50_angle"] = toArray(std::move(angle));
  out["penalty"] = toArray(std::move(penalty));
  out["gmrotd_by_angle"] = byAngle;
  out["penalty_periods"] = g.penaltyPeriods;
  out["penalty_max_period"] = g.penaltyMaxPeriod;
  return out;
}

// "displacement", "velocity", "acceleration", each at most once, at least one.
HistoryQuantities quantitiesArg(const std::vector<std::string>& names) {
  HistoryQuantities q{false, false, false};
  for (const std::string& n : names) {
    bool* flag = n == "displacement"   ? &q.displacement
                 : n == "velocity"     ? &q.velocity
                 : n == "acceleration" ? &q.acceleration
                                       : nullptr;
    if (flag == nullptr) {
      throw py::value_error("unknown history quantity '" + n +
                            "': the quantities are displacement, velocity, acceleration");
    }
    *flag = true;
  }
  return q;
}

py::object historyArray(std::vector<double>&& v, bool formed) {
  if (!formed) return py::none();
  return toArray(std::move(v));
}

// The stream of a record the package holds (its samples referenced here while it lives), one
// block at a time. One thread at a time may form a block: the flag, read and set under the lock,
// keeps a second from entering while the first runs without it.
class Stream {
 public:
  Stream(py::handle acc,
         double dt,
         py::handle frequencies,
         py::handle dampings,
         const std::string& substeps,
         const std::vector<std::string>& quantities,
         std::size_t block)
      : record_(vectorArg(acc, "acc")),
        frequencies_(vectorArg(frequencies, "frequencies")),
        dampings_(vectorArg(dampings, "dampings")),
        quantities_(quantitiesArg(quantities)) {
    const SubSteps rule = subStepsArg(substeps);
    py::gil_scoped_release release;
    stream_.emplace(span(record_), dt, span(frequencies_), span(dampings_), rule, quantities_,
                    block);
  }

  // The next block as a dict, or None once the record is through.
  py::object next() {
    if (busy_) throw py::value_error("the history stream is forming a block in another thread");
    busy_ = true;
    struct Done {
      bool& flag;
      ~Done() { flag = false; }
    } done{busy_};
    bool more = false;
    {
      py::gil_scoped_release release;
      more = stream_->next();
    }
    if (!more) return py::none();
    const std::size_t nf = stream_->frequencyCount(), nd = stream_->dampingCount();
    std::vector<std::size_t> first(nf);
    for (std::size_t j = 0; j < nf; ++j) first[j] = stream_->firstPoint(j);
    py::dict out;
    out["first_points"] = py::array_t<std::size_t>(static_cast<py::ssize_t>(nf), first.data());
    using Get = std::span<const double> (HistoryStream::*)(std::size_t, std::size_t) const noexcept;
    const std::pair<const char*, Get> kinds[] = {{"displacement", &HistoryStream::displacement},
                                                 {"velocity", &HistoryStream::velocity},
                                                 {"acceleration", &HistoryStream::acceleration}};
    const bool formed[] = {quantities_.displacement, quantities_.velocity,
                           quantities_.acceleration};
    for (std::size_t q = 0; q < 3; ++q) {
      if (!formed[q]) {
        out[kinds[q].first] = py::none();
        continue;
      }
      // Arrays of the block's shape made under the lock, filled without it.
      std::vector<py::array_t<double>> arrays;
      std::vector<double*> targets;
      for (std::size_t j = 0; j < nf; ++j) {
        const std::size_t n = (stream_.value().*kinds[q].second)(j, 0).size();
        arrays.emplace_back(
            std::vector<py::ssize_t>{static_cast<py::ssize_t>(nd), static_cast<py::ssize_t>(n)});
        targets.push_back(arrays.back().mutable_data());
      }
      {
        py::gil_scoped_release release;
        for (std::size_t j = 0; j < nf; ++j) {
          for (std::size_t d = 0; d < nd; ++d) {
            const std::span<const double> v = (stream_.value().*kinds[q].second)(j, d);
            if (!v.empty()) std::memcpy(targets[j] + d * v.size(), v.data(), v.size_bytes());
          }
        }
      }
      py::list perFrequency;
      for (auto& a : arrays) perFrequency.append(std::move(a));
      out[kinds[q].first] = perFrequency;
    }
    return out;
  }

  std::vector<int> subSteps() const {
    std::vector<int> m(stream_->frequencyCount());
    for (std::size_t j = 0; j < m.size(); ++j) m[j] = stream_->subSteps(j);
    return m;
  }

 private:
  DoubleArray record_, frequencies_, dampings_;
  HistoryQuantities quantities_;
  std::optional<HistoryStream> stream_;
  bool busy_ = false;
};

}  // namespace

void bindHistories(py::module_& m) {
  m.def(
      "gmrot_spectrum",
      [](py::handle frequencies, py::handle angles, py::handle percentiles, py::handle dampings,
         py::handle rotd, py::handle rotd00Angle, py::handle rotd100Angle, py::handle psaByAngle,
         double maxPeriod) {
        const DoubleArray f = vectorArg(frequencies, "frequencies");
        const DoubleArray a = vectorArg(angles, "angles");
        const DoubleArray p = vectorArg(percentiles, "percentiles");
        const DoubleArray d = vectorArg(dampings, "dampings");
        const DoubleArray r = arrayArg(rotd, "rotd", 3);
        const DoubleArray lo = arrayArg(rotd00Angle, "min_angle", 2);
        const DoubleArray hi = arrayArg(rotd100Angle, "max_angle", 2);
        const DoubleArray b = arrayArg(psaByAngle, "psa_by_angle", 3);
        GMRotSpectrum g;
        {
          py::gil_scoped_release release;
          const RotatedSpectrum rotated = rotatedOf(f, a, p, d, r, lo, hi, b);
          g = gmrotSpectrum(rotated, maxPeriod);
        }
        return gmrotDict(std::move(g));
      },
      py::arg("frequencies"), py::arg("angles"), py::arg("percentiles"), py::arg("dampings"),
      py::arg("rotd"), py::arg("min_angle"), py::arg("max_angle"), py::arg("psa_by_angle"),
      py::arg("max_period"));
  m.def(
      "response_histories",
      [](py::handle acc, double dt, py::handle frequencies, py::handle dampings,
         const std::string& substeps, const std::vector<std::string>& quantities) {
        const DoubleArray a = vectorArg(acc, "acc");
        const DoubleArray f = vectorArg(frequencies, "frequencies");
        const DoubleArray d = vectorArg(dampings, "dampings");
        const SubSteps rule = subStepsArg(substeps);
        const HistoryQuantities q = quantitiesArg(quantities);
        std::vector<ResponseHistory> histories;
        {
          py::gil_scoped_release release;
          histories = responseHistories(span(a), dt, span(f), span(d), rule, q);
        }
        py::list out;
        for (ResponseHistory& h : histories) {
          py::dict one;
          one["frequency"] = h.frequency;
          one["damping"] = h.damping;
          one["sub_steps"] = h.subSteps;
          one["step"] = h.step;
          one["displacement"] = historyArray(std::move(h.displacement), q.displacement);
          one["velocity"] = historyArray(std::move(h.velocity), q.velocity);
          one["acceleration"] = historyArray(std::move(h.acceleration), q.acceleration);
          out.append(std::move(one));
        }
        return out;
      },
      py::arg("acc"), py::arg("dt"), py::arg("frequencies"), py::arg("dampings"),
      py::arg("substeps"), py::arg("quantities"));
  py::class_<Stream>(m, "HistoryStream")
      .def(py::init<py::handle, double, py::handle, py::handle, const std::string&,
                    const std::vector<std::string>&, std::size_t>(),
           py::arg("acc"), py::arg("dt"), py::arg("frequencies"), py::arg("dampings"),
           py::arg("substeps"), py::arg("quantities"), py::arg("block"))
      .def("next", &Stream::next)
      .def("sub_steps", &Stream::subSteps);
}

}  // namespace structnum::python
