// Response spectra: one record, a batch on threads (with a progress callback that takes the
// interpreter's lock for its call, and stopped between records by Ctrl-C), response histories
// and rotated spectra. The results go to Python as dicts of arrays; the package wraps them in its
// result classes.
#include <pybind11/functional.h>
#include <pybind11/stl.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstddef>
#include <exception>
#include <functional>
#include <future>
#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "bindings.hpp"
#include "convert.hpp"
#include "structnum/histories.hpp"
#include "structnum/notes.hpp"
#include "structnum/pairs.hpp"
#include "structnum/rotd.hpp"
#include "structnum/spectra.hpp"

namespace structnum::python {

namespace {

// The frequencies 1 / period of the periods in their order, checked as frequencyList checks
// them (with its messages). The division is the one frequencyList makes, so a period gives the
// frequency the tool computes at it.
std::vector<double> periodFrequencies(std::span<const double> periods) {
  // An empty list is refused here with its own message, before frequencyList would be handed two
  // empty lists.
  if (periods.empty()) throw py::value_error("no periods are given");
  (void)frequencyList({}, periods);
  // The list that frequencyList returned was dropped and only its checks count, since they leave
  // by exception. The result is built afresh so that entry k belongs to period k: periods 0.5, 0.1
  // and 2 give 2, 10 and 0.5.
  std::vector<double> f(periods.size());
  for (std::size_t k = 0; k < periods.size(); ++k) f[k] = 1.0 / periods[k];
  return f;
}

// The spectrum as a dict: frequencies, dampings, and each quantity as a dampings x frequencies
// array.
py::dict spectrumDict(Spectrum&& s) {
  py::dict out;
  // Read before s.frequencies is moved away further down.
  const std::size_t nf = s.frequencies.size();
  std::vector<double> dampings;
  for (const SpectrumCurve& c : s.curves) dampings.push_back(c.damping);
  // Each pass gathers one pointer per damping, in the order of s.curves, which is also the order
  // of the dampings list. Row i of every matrix therefore belongs to dampings[i]. The pointers
  // stay good because s.curves is not changed while they are in use.
  for (const Quantity q : kQuantities) {
    std::vector<const std::vector<double>*> rows;
    for (const SpectrumCurve& c : s.curves) rows.push_back(&c[q]);
    out[py::str(std::string(name(q)))] = toMatrix(rows, nf);
  }
  out["frequencies"] = toArray(std::move(s.frequencies));
  out["dampings"] = toArray(std::move(dampings));
  return out;
}

// A thread count: None for the default, else an integer of at least 1 (and at most what an
// unsigned holds), refused with a short message naming the argument.
unsigned jobsArg(const py::object& jobs) {
  if (jobs.is_none()) return defaultJobs();
  if (PyBool_Check(jobs.ptr()) || !PyIndex_Check(jobs.ptr())) {
    throw py::value_error("jobs " + py::repr(jobs).cast<std::string>() +
                          " must be an integer of at least 1 (or None: one per core)");
  }
  const py::int_ value = py::reinterpret_steal<py::int_>(PyNumber_Index(jobs.ptr()));
  int overflow = 0;
  const long long n = PyLong_AsLongLongAndOverflow(value.ptr(), &overflow);
  if (overflow != 0 || n < 1 || n > static_cast<long long>(std::numeric_limits<unsigned>::max())) {
    throw py::value_error("jobs " + py::repr(value).cast<std::string>() +
                          " must be at least 1 (and at most " +
                          std::to_string(std::numeric_limits<unsigned>::max()) + ")");
  }
  return static_cast<unsigned>(n);
}

// What the progress callback throws to stop a batch once a signal's handler has raised.
struct BatchInterrupted {};

// Runs `batch` (given the progress callback to pass to the C++ batch) on a thread of its own,
// while this thread, the interpreter's, waits with the lock released and runs the handlers of the
// signals that arrive (Ctrl-C): once one raises, the batch stops at its next completed record,
// and the handler's exception (KeyboardInterrupt) is raised when the batch's threads are done.
// `progress`, when given, is called for each record with the lock taken.
template <typename Batch>
void runInterruptibly(Batch batch, const std::function<void(std::size_t, std::size_t)>* progress) {
  constexpr auto kSignalCheck = std::chrono::milliseconds(20);
  std::atomic<bool> interrupted{false};
  const BatchProgress told = [&](std::size_t done, std::size_t total) {
    if (interrupted.load()) throw BatchInterrupted{};
    if (progress != nullptr) {
      py::gil_scoped_acquire acquire;
      (*progress)(done, total);
    }
  };
  std::optional<py::error_already_set> raised;  // a signal handler's exception
  std::exception_ptr failure;
  {
    py::gil_scoped_release release;
    std::future<void> running = std::async(std::launch::async, [&] { batch(told); });
    while (running.wait_for(kSignalCheck) != std::future_status::ready) {
      if (raised) continue;
      py::gil_scoped_acquire acquire;
      if (PyErr_CheckSignals() != 0) {
        raised.emplace();  // takes the error from the interpreter
        interrupted.store(true);
      }
    }
    try {
      running.get();
    } catch (const BatchInterrupted&) {
    } catch (...) {
      failure = std::current_exception();
    }
  }
  if (raised) throw std::move(*raised);
  if (failure) std::rethrow_exception(failure);
}

// Takes the history as an rvalue so that its three series can be moved into toArray. It creates
// Python objects, so the caller must hold the interpreter's lock.
py::dict historyDict(ResponseHistory&& h) {
  py::dict out;
  out["frequency"] = h.frequency;
  out["damping"] = h.damping;
  out["sub_steps"] = h.subSteps;
  out["step"] = h.step;
  out["displacement"] = toArray(std::move(h.displacement));
  out["velocity"] = toArray(std::move(h.velocity));
  out["acceleration"] = toArray(std::move(h.acceleration));
  return out;
}

py::dict rotatedDict(RotatedSpectrum&& s) {
  const auto nd = static_cast<py::ssize_t>(s.curves.size());
  const auto np = static_cast<py::ssize_t>(s.percentiles.size());
  const auto nf = static_cast<py::ssize_t>(s.frequencies.size());
  const auto na = static_cast<py::ssize_t>(s.angles.size());
  py::array_t<double> rotd({nd, np, nf}), rotd00Angle({nd, nf}), rotd100Angle({nd, nf}),
      byAngle({nd, nf, na});
  std::vector<double> dampings;
  double* r = rotd.mutable_data();
  double* lo = rotd00Angle.mutable_data();
  double* hi = rotd100Angle.mutable_data();
  double* b = byAngle.mutable_data();
  for (const RotatedCurve& c : s.curves) {
    dampings.push_back(c.damping);
    for (const auto& row : c.rotd) r = std::copy(row.begin(), row.end(), r);
    lo = std::copy(c.rotd00Angle.begin(), c.rotd00Angle.end(), lo);
    hi = std::copy(c.rotd100Angle.begin(), c.rotd100Angle.end(), hi);
    for (const auto& row : c.psaByAngle) b = std::copy(row.begin(), row.end(), b);
  }
  py::dict out;
  out["frequencies"] = toArray(std::move(s.frequencies));
  out["angles"] = toArray(std::move(s.angles));
  out["percentiles"] = toArray(std::move(s.percentiles));
  out["dampings"] = toArray(std::move(dampings));
  out["rotd"] = rotd;
  out["min_angle"] = rotd00Angle;
  out["max_angle"] = rotd100Angle;
  out["psa_by_angle"] = byAngle;
  return out;
}

// The spectra of one record and of a batch on the pool, and the period checks and constants
// they go by.
void bindResponseSpectra(py::module_& m) {
  m.def(
      "period_frequencies",
      [](py::handle periods) {
        const DoubleArray p = vectorArg(periods, "periods");
        return toArray(periodFrequencies(span(p)));
      },
      py::arg("periods"));
  m.def(
      "response_spectrum",
      [](py::handle acc, double dt, py::handle frequencies, py::handle dampings,
         const std::string& substeps) {
        const DoubleArray a = vectorArg(acc, "acc");
        const DoubleArray f = vectorArg(frequencies, "frequencies");
        const DoubleArray d = vectorArg(dampings, "dampings");
        const SubSteps rule = subStepsArg(substeps);
        // The checks of the periods that the tool makes too: the floor of the automatic
        // sub-steps first, the warnings once the spectrum is through (a bad step is spectrum's).
        std::vector<Note> notes;
        if (dt > 0.0 && std::isfinite(dt)) {
          notes = checkPeriods(static_cast<std::size_t>(a.size()), dt, span(f), rule);
        }
        Spectrum s;
        {
          py::gil_scoped_release release;
          s = spectrum(span(a), dt, span(f), span(d), rule);
        }
        notesList(notes, true);
        return spectrumDict(std::move(s));
      },
      py::arg("acc"), py::arg("dt"), py::arg("frequencies"), py::arg("dampings"),
      py::arg("substeps"));
  m.def(
      "spectra",
      [](const std::vector<std::pair<py::object, double>>& records, py::handle frequencies,
         py::handle dampings, const std::string& substeps, py::object jobs,
         std::optional<std::function<void(std::size_t, std::size_t)>> progress) {
        // The arrays stay referenced here while the batch reads them.
        std::vector<DoubleArray> arrays;
        std::vector<RecordView> views;
        arrays.reserve(records.size());
        for (std::size_t k = 0; k < records.size(); ++k) {
          arrays.push_back(vectorArg(records[k].first, "record " + std::to_string(k + 1)));
          views.push_back({span(arrays.back()), records[k].second});
        }
        const DoubleArray f = vectorArg(frequencies, "frequencies");
        const DoubleArray d = vectorArg(dampings, "dampings");
        const SubSteps rule = subStepsArg(substeps);
        const unsigned threads = jobsArg(jobs);
        // All results in one array, records x quantities x dampings x frequencies, filled while
        // the lock is released: one allocation for the batch rather than several per record.
        const auto nr = static_cast<py::ssize_t>(views.size());
        const auto nd = static_cast<py::ssize_t>(d.size());
        const auto nf = static_cast<py::ssize_t>(f.size());
        py::array_t<double> block({nr, static_cast<py::ssize_t>(kQuantities.size()), nd, nf});
        double* out = block.mutable_data();
        runInterruptibly(
            [&](const BatchProgress& told) {
              const std::vector<Spectrum> results =
                  structnum::spectra(views, span(f), span(d), rule, threads, told);
              for (const Spectrum& s : results) {
                for (const Quantity q : kQuantities) {
                  for (const SpectrumCurve& c : s.curves)
                    out = std::copy(c[q].begin(), c[q].end(), out);
                }
              }
            },
            progress ? &*progress : nullptr);
        return block;
      },
      py::arg("records"), py::arg("frequencies"), py::arg("dampings"), py::arg("substeps"),
      py::arg("jobs") = py::none(), py::arg("progress") = py::none());
  m.def(
      "response_history",
      [](py::handle acc, double dt, double frequency, double damping, const std::string& substeps) {
        const DoubleArray a = vectorArg(acc, "acc");
        const SubSteps rule = subStepsArg(substeps);
        ResponseHistory h;
        {
          py::gil_scoped_release release;
          h = responseHistory(span(a), dt, frequency, damping, rule);
        }
        return historyDict(std::move(h));
      },
      py::arg("acc"), py::arg("dt"), py::arg("frequency"), py::arg("damping"), py::arg("substeps"));
  m.def(
      "check_periods",
      [](std::size_t samples, double dt, py::handle frequencies, const std::string& substeps) {
        const DoubleArray f = vectorArg(frequencies, "frequencies");
        return notesList(checkPeriods(samples, dt, span(f), subStepsArg(substeps)), false);
      },
      py::arg("samples"), py::arg("dt"), py::arg("frequencies"), py::arg("substeps"));
  m.def(
      "sub_steps_for",
      [](const std::string& rule, double frequency, double dt) {
        return subStepsFor(subStepsArg(rule), frequency, dt);
      },
      py::arg("rule"), py::arg("frequency"), py::arg("dt"));
  m.def("default_jobs", &defaultJobs);
  m.def("synthetic_acceleration", [] {
    TimeFunction t = syntheticAcceleration();
    return py::make_tuple(toArray(std::move(t.times)), toArray(std::move(t.values)));
  });
  std::vector<double> periods(kStandardPeriods.begin(), kStandardPeriods.end());
  m.attr("STANDARD_PERIODS") = toArray(std::move(periods));
  m.attr("MAX_PERIOD_PER_STEP") = kMaxPeriodPerStep;
  m.attr("MIN_PERIOD_PER_STEP") = kMinPeriodPerStep;
  m.attr("MAX_AUTOMATIC_SUB_STEPS") = kMaxAutomaticSubSteps;
}

// The rotated spectra of a pair, of arrays at one step or of records paired by the API's rule.
void bindRotatedSpectra(py::module_& m) {
  m.def(
      "rotated_spectrum",
      [](py::handle first, py::handle second, double dt, py::handle frequencies,
         py::handle dampings, const std::string& substeps, py::handle percentiles,
         double angleStep) {
        const DoubleArray a = vectorArg(first, "first");
        const DoubleArray b = vectorArg(second, "second");
        const DoubleArray f = vectorArg(frequencies, "frequencies");
        const DoubleArray d = vectorArg(dampings, "dampings");
        const DoubleArray p = vectorArg(percentiles, "percentiles");
        const SubSteps rule = subStepsArg(substeps);
        RotatedSpectrum s;
        {
          py::gil_scoped_release release;
          s = rotatedSpectrum(span(a), span(b), dt, span(f), span(d), rule, span(p), angleStep);
        }
        return rotatedDict(std::move(s));
      },
      py::arg("first"), py::arg("second"), py::arg("dt"), py::arg("frequencies"),
      py::arg("dampings"), py::arg("substeps"), py::arg("percentiles"), py::arg("angle_step"));
  // Two records (or arrays at dt) paired by the API's rule: the results in the pair's unit, and
  // what pairing and the checks of the periods told, also issued as warnings.
  m.def(
      "rotated_pair_spectrum",
      [](py::handle first, py::handle second, std::optional<double> dt, py::handle frequencies,
         py::handle dampings, const std::string& substeps, py::handle percentiles, double angleStep,
         std::optional<std::string> unit, bool padShorter) {
        const Record a = componentArg(first, dt, second, "first");
        const Record b = componentArg(second, dt, first, "second");
        const DoubleArray f = vectorArg(frequencies, "frequencies");
        const DoubleArray d = vectorArg(dampings, "dampings");
        const DoubleArray p = vectorArg(percentiles, "percentiles");
        const SubSteps rule = subStepsArg(substeps);
        const PairOptions options = pairOptions(unit, padShorter);
        Paired<RotatedSpectrum> s;
        {
          py::gil_scoped_release release;
          s = rotatedSpectrum(a, b, span(f), span(d), rule, span(p), angleStep, options);
        }
        py::dict out = rotatedDict(std::move(s.result));
        out["unit"] = s.pair.unit ? py::object(py::str(std::string(name(*s.pair.unit))))
                                  : py::object(py::none());
        out["notes"] = notesList(s.pair.notes, true);
        return out;
      },
      py::arg("first"), py::arg("second"), py::arg("dt"), py::arg("frequencies"),
      py::arg("dampings"), py::arg("substeps"), py::arg("percentiles"), py::arg("angle_step"),
      py::arg("unit") = py::none(), py::arg("pad_shorter") = false);
}

}  // namespace

void bindSpectra(py::module_& m) {
  bindResponseSpectra(m);
  bindRotatedSpectra(m);
}

}  // namespace structnum::python
