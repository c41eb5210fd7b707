// The batch spectra of the C++ API: many records at the same frequencies and dampings, their
// checks and then their oscillator passes spread over threads by the parallel loops.
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

#include "api/check.hpp"
#include "api/spectrum_checks.hpp"
#include "api/spectrum_pass.hpp"
#include "parallel/processors.hpp"
#include "spectra/spectrum_kernels.hpp"
#include "structnum/parallel.hpp"
#include "structnum/spectra.hpp"

namespace structnum {

using internal::checkFrequenciesAndDampings;
using internal::checkRecord;
using internal::curvesPerPass;
using internal::emptySpectrum;
using internal::fail;
using internal::fillCurves;
using internal::prepare;
using internal::PreparedRecord;
using internal::Workspace;

BatchError::BatchError(std::size_t index, const std::string& reason)
    : std::invalid_argument("record " + std::to_string(index + 1) + ": " + reason),
      index_(index),
      reason_(reason) {}

unsigned defaultJobs() noexcept {
  static const unsigned jobs = detail::processorsAvailable();
  return jobs;
}

namespace {

// The batch on the caller's pool, or the process's own where `pool` is null.
std::vector<Spectrum> runBatch(ThreadPool* pool,
                               std::span<const RecordView> records,
                               std::span<const double> frequencies,
                               std::span<const double> dampings,
                               SubSteps rule,
                               unsigned jobs,
                               const BatchProgress& progress) {
  if (jobs < 1) fail("jobs 0 must be at least 1");
  checkFrequenciesAndDampings(frequencies, dampings);
  const std::size_t nRecords = records.size(), nDampings = dampings.size();
  std::vector<Spectrum> results(nRecords);
  if (nRecords == 0) return results;

  // The units of work: a slice of one lane pass over a record. A batch of few records for its
  // threads, or of long records whose last ones would keep all but the slowest thread waiting,
  // has its passes sliced, in whole lane blocks, so that there are several units for every
  // thread; one thread alone takes whole passes.
  constexpr std::size_t kUnitsPerJob = 32;
  const std::size_t n = frequencies.size(), perPass = curvesPerPass(n);
  const std::size_t passes = nRecords * ((nDampings + perPass - 1) / perPass);
  const std::size_t wanted = jobs > 1 ? (kUnitsPerJob * jobs + passes - 1) / passes : 1;
  // The pieces of one record, the same for every record; unit u is piece u % P of record u / P.
  struct Piece {
    std::size_t firstCurve, nCurves, begin, end;
  };
  std::vector<Piece> pieces;
  for (std::size_t first = 0; first < nDampings; first += perPass) {
    const std::size_t count = std::min(perPass, nDampings - first);
    const auto total = static_cast<std::int32_t>(count * n);
    const auto slices = static_cast<std::int32_t>(
        std::min<std::size_t>(wanted, static_cast<std::size_t>(detail::laneBlockCount(total))));
    for (std::int32_t s = 0; s < slices; ++s) {
      pieces.push_back({first, count,
                        static_cast<std::size_t>(detail::laneSliceStart(total, slices, s)),
                        static_cast<std::size_t>(detail::laneSliceStart(total, slices, s + 1))});
    }
  }
  const std::size_t nUnits = nRecords * pieces.size();

  std::vector<PreparedRecord> prepared(nRecords);
  std::vector<std::atomic<std::size_t>> unitsLeft(nRecords);
  for (std::atomic<std::size_t>& left : unitsLeft) left.store(pieces.size());
  std::mutex reportMutex;  // guards recordsDone, stopped and the progress calls
  std::size_t recordsDone = 0;
  bool stopped = false;  // once a unit has failed, `progress` is not called again
  // Two loops on the same threads: every record is checked (and its results laid out), and only
  // when all have passed does any oscillator start. Of several bad records the first one's error
  // is passed on.
  const ParallelLoop loops[] = {
      {nRecords,
       [&](std::size_t k) {
         try {
           checkRecord(records[k].samples, records[k].timeStep);
           prepared[k] = prepare(records[k].samples, records[k].timeStep, frequencies, rule);
           internal::checkOscillators(records[k].samples, records[k].timeStep, frequencies,
                                      prepared[k].subSteps, dampings);
         } catch (const std::invalid_argument& e) {
           throw BatchError(k, e.what());
         }
         results[k] = emptySpectrum(frequencies, dampings);
       }},
      {nUnits, [&](std::size_t u) {
         const std::size_t k = u / pieces.size();
         const Piece& piece = pieces[u % pieces.size()];
         Workspace w;  // its arrays are the size of the pass, small beside its arithmetic
         try {
           fillCurves(prepared[k], frequencies, results[k].curves.data() + piece.firstCurve,
                      piece.nCurves, piece.begin, piece.end, w);
         } catch (...) {
           const std::lock_guard<std::mutex> lock(reportMutex);
           stopped = true;  // the batch stops: no report is due after this
           throw;
         }
         if (--unitsLeft[k] == 0) {
           try {
             for (const SpectrumCurve& curve : results[k].curves) {
               internal::checkResponses(curve, frequencies);
             }
           } catch (const std::invalid_argument& e) {
             const std::lock_guard<std::mutex> lock(reportMutex);
             stopped = true;
             throw BatchError(k, e.what());
           }
           const std::lock_guard<std::mutex> lock(reportMutex);
           ++recordsDone;
           if (progress && !stopped) {
             try {
               progress(recordsDone, nRecords);
             } catch (...) {
               stopped = true;
               throw;
             }
           }
         }
       }}};
  if (pool != nullptr) {
    parallelLoops(*pool, jobs, loops);
  } else {
    parallelLoops(jobs, loops);
  }
  return results;
}

}  // namespace

std::vector<Spectrum> spectra(std::span<const RecordView> records,
                              std::span<const double> frequencies,
                              std::span<const double> dampings,
                              SubSteps rule,
                              unsigned jobs,
                              const BatchProgress& progress) {
  return runBatch(nullptr, records, frequencies, dampings, rule, jobs, progress);
}

std::vector<Spectrum> spectra(ThreadPool& pool,
                              std::span<const RecordView> records,
                              std::span<const double> frequencies,
                              std::span<const double> dampings,
                              SubSteps rule,
                              unsigned jobs,
                              const BatchProgress& progress) {
  return runBatch(&pool, records, frequencies, dampings, rule, jobs, progress);
}

}  // namespace structnum
