// Oscillators of different sub-step counts, lane by lane (oscillatorPeaksByLanes, where vectors
// of one count each would carry many padded lanes). Every lane of the block carries an
// oscillator of its own and follows that oscillator's own stream of sub-steps: record step i,
// sub-step j of its count m, with the scalar reference's change of ground acceleration and start
// value. The lanes that took oscillators of one count at the same time (a cohort) follow one
// stream, formed once per stretch as scalars for all of them, whichever vectors they are in; a
// vector whose lanes belong to several cohorts takes each lane's values from its own. The vectors
// advance together a tick (one sub-step of every lane) at a time; a lane whose oscillator has run
// through the record hands out its peaks at the end of the stretch and takes the next oscillator
// from the queue, so that no lane waits for its neighbours and no count pads a vector of its own.
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <utility>

#include "spectra/lanes.hpp"
#include "spectra/oscillator.hpp"
#include "spectra/spectrum_kernels.hpp"

namespace structnum::detail {
namespace lanes {

// Ticks per stretch of the mixed blocks: the kept states and the per-tick ground of 8 AVX-512
// vectors, 2 x 17 x 8 and 2 x 16 x 8 vectors (33 KiB), within the first-level cache.
constexpr int kStretchTicks = 64;

// The most vectors of a mixed block that raise their peaks in the stepping pass.
constexpr int kOnePassVectors = 4;

// The oscillators still to run, longest first: taken from the end of `order`, whose equal counts
// are together and ascend.
struct CohortQueue {
  const std::int32_t* order;
  const std::int32_t* subSteps;
  std::int32_t end;  // order[0..end-1] are still to run
};

// Lanes that follow one stream of sub-steps: count m, the next sub-step j of record step i.
struct Cohort {
  std::int32_t subSteps;
  std::int32_t step;
  std::int32_t subStep;
  std::int32_t lanes;  // lanes that follow it; 0: free
  double perSubStep;   // 1 / m
};

// What the lanes of a mixed block hold, lane by lane (vector k owns lanes k W .. k W + W - 1),
// and the cohorts they follow.
struct CohortState {
  LaneBlock block;
  double x[kBlockLanes];
  double v[kBlockLanes];
  double perH[kBlockLanes];          // 1 / h
  std::int32_t lane[kBlockLanes];    // oscillator of each lane; -1: idle
  std::int32_t cohort[kBlockLanes];  // cohort of each lane (0 when idle)
  Cohort cohorts[kBlockLanes];
};

struct CohortStepping {
  const double* record;
  std::int32_t nIntervals;
  double timeStep;
  const Oscillator* oscillators;
  Peaks* peaks;
};

namespace {

// Every per-lane double of the lanes, for the operations that treat them all alike.
std::array<double*, 16> laneDoubles(CohortState& st) noexcept {
  std::array<double*, 16> arrays{};
  std::size_t n = 0;
  forEachCoefficient(st.block.k, st.block.k,
                     [&](double(&a)[kBlockLanes], double(&)[kBlockLanes]) { arrays[n++] = a; });
  for (double* a : {st.x, st.v, st.perH, st.block.maxDisplacement, st.block.maxVelocity,
                    st.block.maxAcceleration}) {
    arrays[n++] = a;
  }
  return arrays;
}

void clearCohorts(CohortState& st) noexcept {
  for (Cohort& c : st.cohorts) c = Cohort{1, 0, 0, 0, 0.0};
}

// Lane l falls idle with zero coefficients, so that its idle arithmetic stays on zeros (its
// values are never handed out).
void idleLane(CohortState& st, int l) noexcept {
  st.lane[l] = -1;
  st.cohort[l] = 0;
  st.x[l] = 0.0;
  st.v[l] = 0.0;
  st.perH[l] = 0.0;
  forEachCoefficient(st.block.k, st.block.k,
                     [l](double(&a)[kBlockLanes], double(&)[kBlockLanes]) { a[l] = 0.0; });
}

// Lane l takes the next oscillator from the queue, or falls idle. Lanes loaded one after the
// other with one count join one cohort: `joining` is the cohort the last of them started (-1
// before the first).
void loadLane(
    const CohortStepping& s, CohortQueue& queue, CohortState& st, int l, int& joining) noexcept {
  // Oscillators without sub-steps take none: their peaks are zero.
  while (queue.end > 0 && queue.subSteps[queue.order[queue.end - 1]] < 1) {
    s.peaks[queue.order[queue.end - 1]] = Peaks{};
    --queue.end;
  }
  if (queue.end <= 0) {
    idleLane(st, l);
    return;
  }
  const std::int32_t index = queue.order[--queue.end];
  const std::int32_t m = queue.subSteps[index];
  const SubStepLength length = subStepLength(m, s.timeStep);
  if (joining < 0 || st.cohorts[joining].subSteps != m) {
    joining = 0;
    while (st.cohorts[joining].lanes > 0) ++joining;
    st.cohorts[joining] = Cohort{m, 0, 0, 0, length.perSubStep};
  }
  ++st.cohorts[joining].lanes;
  setUpLane(s.oscillators[index], length.h, st.block, l);
  st.lane[l] = index;
  st.cohort[l] = joining;
  st.x[l] = 0.0;
  st.v[l] = 0.0;
  st.perH[l] = length.perH;
  st.block.maxDisplacement[l] = 0.0;
  st.block.maxVelocity[l] = 0.0;
  st.block.maxAcceleration[l] = 0.0;
}

// Lane l's oscillator is through the record: its peaks go out and it leaves its cohort.
void handOutPeaks(const CohortStepping& s, CohortState& st, int l) noexcept {
  Peaks& p = s.peaks[st.lane[l]];
  p.maxDisplacement = st.block.maxDisplacement[l];
  p.maxVelocity = st.block.maxVelocity[l];
  p.maxAcceleration = st.block.maxAcceleration[l];
  --st.cohorts[st.cohort[l]].lanes;
}

// Moves lane `from` to lane `to` (every per-lane value).
void moveLane(CohortState& st, int from, int to) noexcept {
  for (double* a : laneDoubles(st)) a[to] = a[from];
  st.lane[to] = st.lane[from];
  st.cohort[to] = st.cohort[from];
}

// One cohort's ground over a stretch: the changes and values of its next sub-steps, up to the end
// of the record or kStretchTicks of them, the cohort moved past them and the rest of the stretch
// zeros, as heldGround forms them. Returns how many it holds.
STRUCTNUM_INLINE inline int cohortGround(const double* record,
                                         std::int32_t end,
                                         Cohort& c,
                                         double (&das)[kStretchTicks],
                                         double (&ajs)[kStretchTicks]) noexcept {
  int t = 0;
  std::int32_t i = c.step, j = c.subStep;
  const std::int32_t m = c.subSteps;
  if (m == 1) {
    const std::int32_t left = end - i;
    const int n = left < kStretchTicks ? static_cast<int>(left) : kStretchTicks;
    for (; t < n; ++t) {
      const double da = groundChange(record, i + t, c.perSubStep);
      das[t] = da;
      ajs[t] = groundAt(record, i + t, 0, da);
    }
    i += n;
  } else {
    while (t < kStretchTicks && i < end) {
      // The rest of record step i's sub-steps that the stretch holds, in one run.
      const double da = groundChange(record, i, c.perSubStep);
      const int run = m - j < kStretchTicks - t ? static_cast<int>(m - j) : kStretchTicks - t;
      for (int r = 0; r < run; ++r) {
        das[t + r] = da;
        ajs[t + r] = groundAt(record, i, j + r, da);
      }
      t += run;
      j += run;
      if (j == m) {
        j = 0;
        ++i;
      }
    }
  }
  c.step = i;
  c.subStep = j;
  const int held = t;
  for (; t < kStretchTicks; ++t) {
    das[t] = 0.0;
    ajs[t] = 0.0;
  }
  return held;
}

// The ground of every cohort over a stretch.
struct CohortGround {
  double da[kBlockLanes][kStretchTicks];
  double aj[kBlockLanes][kStretchTicks];
  int held[kBlockLanes];  // sub-steps of each cohort in the stretch
};

// The cohorts of the lanes of a vector, and each lane's place among them.
template <int W>
struct VectorCohorts {
  int count;
  int cohort[W];
  int place[W];
};

template <int W>
void listCohorts(const CohortState& st, int k, VectorCohorts<W>& out) noexcept {
  out.count = 0;
  for (int lane = 0; lane < W; ++lane) {
    const int l = k * W + lane;
    out.place[lane] = 0;
    if (st.lane[l] < 0) continue;
    int d = 0;
    while (d < out.count && out.cohort[d] != st.cohort[l]) ++d;
    if (d == out.count) out.cohort[out.count++] = st.cohort[l];
    out.place[lane] = d;
  }
}

// `if (active && peak < |value|) peak = |value|`, lane by lane as raisePeak.
template <class V, class M>
STRUCTNUM_INLINE inline void raisePeakWhere(const M& active, V& peak, const V& value) noexcept {
  if constexpr (std::is_same_v<V, double>) {
    const double magnitude = std::fabs(value);
    peak = active && peak < magnitude ? magnitude : peak;
  } else {
    using Bits = decltype(value < value);
    const V magnitude = (V)((Bits)value & (Bits{} + INT64_MAX));
    peak = ((peak < magnitude) & active) ? magnitude : peak;
  }
}

// Vector k's change and start value per tick from its cohorts' ground, a broadcast where it has
// one cohort (as x - 0, which is x for every x, -0 included, where x + 0 would give +0); valid gets
// each lane's sub-steps in the stretch (where they differ), fewest and most their least and
// greatest over the busy lanes.
template <class V, int W>
STRUCTNUM_INLINE inline void vectorGround(const CohortGround& g,
                                          const VectorCohorts<W>& c,
                                          V (&das)[kStretchTicks],
                                          V (&ajs)[kStretchTicks],
                                          V& valid,
                                          int& fewest,
                                          int& most) noexcept {
  if (c.count == 0) {
    // Every lane idle: nothing it raises goes out.
    fewest = most = kStretchTicks;
    for (int t = 0; t < kStretchTicks; ++t) {
      das[t] = V{};
      ajs[t] = V{};
    }
    return;
  }
  fewest = kStretchTicks;
  most = 0;
  for (int d = 0; d < c.count; ++d) {
    const int held = g.held[c.cohort[d]];
    fewest = held < fewest ? held : fewest;
    most = held > most ? held : most;
  }
  const double* da0 = g.da[c.cohort[0]];
  const double* aj0 = g.aj[c.cohort[0]];
  if constexpr (W > 1) {
    for (int lane = 0; lane < W; ++lane) valid[lane] = g.held[c.cohort[c.place[lane]]];
    if (c.count > 1) {
      using Bits = decltype(V{} < V{});
      Bits mask[W] = {};
      for (int d = 1; d < c.count; ++d) {
        for (int lane = 0; lane < W; ++lane) mask[d][lane] = c.place[lane] == d ? -1 : 0;
      }
      for (int t = 0; t < kStretchTicks; ++t) {
        V da = da0[t] - V{}, aj = aj0[t] - V{};
        for (int d = 1; d < c.count; ++d) {
          da = mask[d] ? (g.da[c.cohort[d]][t] - V{}) : da;
          aj = mask[d] ? (g.aj[c.cohort[d]][t] - V{}) : aj;
        }
        das[t] = da;
        ajs[t] = aj;
      }
      return;
    }
  } else {
    valid = fewest;
  }
  for (int t = 0; t < kStretchTicks; ++t) {
    das[t] = da0[t] - V{};
    ajs[t] = aj0[t] - V{};
  }
}

// Runs K vectors of W lanes, refilling each lane from the queue as its oscillator runs out,
// until every lane is idle, or (with K > 1) the queue is empty and the busy lanes fit in fewer
// vectors: then the caller gathers them at the front and goes on with fewer.
template <class V, int W, int K>
STRUCTNUM_INLINE inline void advanceLanes(const CohortStepping& s,
                                          CohortQueue& queue,
                                          CohortState& st) noexcept {
  // Few vectors leave the core idle while each waits on its own sub-step: the peaks go in the
  // same pass, in that wait. Many fill it: the peaks go in a second pass over the kept states.
  constexpr bool kOnePass = K <= kOnePassVectors;
  using StretchStates = V[kOnePass ? 1 : kStretchTicks + 1][K];
  BlockCoefficients<V, K> coefficients;
  V perH[K];
  V maxD[K], maxV[K], maxA[K];
  StretchStates heldX;
  StretchStates heldV;
  VectorCohorts<W> cohorts[K] = {};
  const auto take = [&](int k) STRUCTNUM_INLINE {
    loadCoefficients<W>(st.block, k, coefficients);
    std::memcpy(&maxD[k], st.block.maxDisplacement + k * W, sizeof(V));
    std::memcpy(&maxV[k], st.block.maxVelocity + k * W, sizeof(V));
    std::memcpy(&maxA[k], st.block.maxAcceleration + k * W, sizeof(V));
    std::memcpy(&heldX[0][k], st.x + k * W, sizeof(V));
    std::memcpy(&heldV[0][k], st.v + k * W, sizeof(V));
    std::memcpy(&perH[k], st.perH + k * W, sizeof(V));
    listCohorts<W>(st, k, cohorts[k]);
  };
  const auto keep = [&](int k) STRUCTNUM_INLINE {
    std::memcpy(st.block.maxDisplacement + k * W, &maxD[k], sizeof(V));
    std::memcpy(st.block.maxVelocity + k * W, &maxV[k], sizeof(V));
    std::memcpy(st.block.maxAcceleration + k * W, &maxA[k], sizeof(V));
    std::memcpy(st.x + k * W, &heldX[0][k], sizeof(V));
    std::memcpy(st.v + k * W, &heldV[0][k], sizeof(V));
  };
  for (int k = 0; k < K; ++k) take(k);

  CohortGround ground;
  V das[K][kStretchTicks], ajs[K][kStretchTicks];
  V valid[K] = {};
  int fewest[K], most[K];
  for (;;) {
    // Every cohort: one may outlive a gathering of the lanes into fewer vectors with an index
    // past their lanes.
    for (int c = 0; c < kBlockLanes; ++c) {
      if (st.cohorts[c].lanes > 0) {
        ground.held[c] =
            cohortGround(s.record, s.nIntervals, st.cohorts[c], ground.da[c], ground.aj[c]);
      }
    }
    for (int k = 0; k < K; ++k) {
      vectorGround<V, W>(ground, cohorts[k], das[k], ajs[k], valid[k], fewest[k], most[k]);
    }
    if constexpr (kOnePass) {
      // One pass: each sub-step's peaks raised as it ends, off the recurrence's own chain; the
      // ticks that every busy lane holds without a mask.
      int common = kStretchTicks;
      for (int k = 0; k < K; ++k) common = fewest[k] < common ? fewest[k] : common;
      const auto tick = [&](int t, auto masked) STRUCTNUM_INLINE {
        STRUCTNUM_UNROLL
        for (int k = 0; k < K; ++k) {
          StepCoefficients<V> c;
          coefficientsOf(coefficients, k, c);
          StepLoad<V> q;
          formLoad(das[k][t], perH[k], c, q);
          V xNew, vNew;
          subStep(c, q, ajs[k][t], heldX[0][k], heldV[0][k], xNew, vNew);
          heldX[0][k] = xNew;
          heldV[0][k] = vNew;
          if constexpr (decltype(masked)::value) {
            const auto active = (V{} + static_cast<double>(t)) < valid[k];
            const V a = (0.0 - c.c5 * vNew) - c.omega2 * xNew;
            raisePeakWhere(active, maxD[k], xNew);
            raisePeakWhere(active, maxV[k], vNew);
            raisePeakWhere(active, maxA[k], a);
          } else {
            raisePeaks<true>(c.c5, c.omega2, xNew, vNew, maxD[k], maxV[k], maxA[k]);
          }
        }
      };
      int t = 0;
      for (; t < common; ++t) tick(t, std::false_type{});
      for (; t < kStretchTicks; ++t) tick(t, std::true_type{});
    } else {
      // First pass: the sub-step of every lane, from its own cohort's change and start value.
      for (int t = 0; t < kStretchTicks; ++t) {
        STRUCTNUM_UNROLL
        for (int k = 0; k < K; ++k) {
          StepCoefficients<V> c;
          coefficientsOf(coefficients, k, c);
          StepLoad<V> q;
          formLoad(das[k][t], perH[k], c, q);
          subStep(c, q, ajs[k][t], heldX[t][k], heldV[t][k], heldX[t + 1][k], heldV[t + 1][k]);
        }
      }
      // Second pass: the peaks over each lane's own sub-steps, in order; the ticks that every
      // busy lane of a vector holds without a mask.
      for (int k = 0; k < K; ++k) {
        const V c5 = coefficients.c5[k], omega2 = coefficients.omega2[k];
        V peakD = maxD[k], peakV = maxV[k], peakA = maxA[k];
        for (int t = 0; t < fewest[k]; ++t) {
          raisePeaks<true>(c5, omega2, heldX[t + 1][k], heldV[t + 1][k], peakD, peakV, peakA);
        }
        for (int t = fewest[k]; t < most[k]; ++t) {
          const auto active = (V{} + static_cast<double>(t)) < valid[k];
          const V x = heldX[t + 1][k], v = heldV[t + 1][k];
          const V a = (0.0 - c5 * v) - omega2 * x;
          raisePeakWhere(active, peakD, x);
          raisePeakWhere(active, peakV, v);
          raisePeakWhere(active, peakA, a);
        }
        maxD[k] = peakD;
        maxV[k] = peakV;
        maxA[k] = peakA;
        heldX[0][k] = heldX[kStretchTicks][k];
        heldV[0][k] = heldV[kStretchTicks][k];
      }
    }
    // Lanes through the record hand out their peaks and take the next oscillators.
    int busy = 0, joining = -1;
    for (int k = 0; k < K; ++k) {
      bool kept = false;
      for (int lane = 0; lane < W; ++lane) {
        const int l = k * W + lane;
        if (st.lane[l] >= 0 && st.cohorts[st.cohort[l]].step >= s.nIntervals) {
          if (!kept) keep(k);
          kept = true;
          handOutPeaks(s, st, l);
          loadLane(s, queue, st, l, joining);
        }
        if (st.lane[l] >= 0) ++busy;
      }
      if (kept) take(k);
    }
    if (busy == 0 || (K > 1 && queue.end <= 0 && (busy + W - 1) / W < K)) break;
  }
  for (int k = 0; k < K; ++k) keep(k);
}

// Each path's blocks of K vectors, the stepping inlined; the AVX2 function compiled for AVX2
// alone, not for FMA.
struct PortableCohorts : PortableLanes {
  template <int K>
  static void run(const CohortStepping& s, CohortQueue& q, CohortState& st) noexcept {
    advanceLanes<Vector, kWidth, K>(s, q, st);
  }
};
#if STRUCTNUM_VECTOR_LANES
struct TwoLaneCohorts : TwoLanes {
  template <int K>
  static void run(const CohortStepping& s, CohortQueue& q, CohortState& st) noexcept {
    advanceLanes<Vector, kWidth, K>(s, q, st);
  }
};
#endif
#if STRUCTNUM_X86_LANES
struct Avx2Cohorts : Avx2Lanes {
  template <int K>
  __attribute__((target("avx2"))) static void run(const CohortStepping& s,
                                                  CohortQueue& q,
                                                  CohortState& st) noexcept {
    advanceLanes<Vector, kWidth, K>(s, q, st);
  }
};
#endif
#if STRUCTNUM_AVX512_LANES
struct Avx512Cohorts : Avx512Lanes {
  template <int K>
  __attribute__((target("avx512f,avx512dq"))) static void run(const CohortStepping& s,
                                                              CohortQueue& q,
                                                              CohortState& st) noexcept {
    advanceLanes<Vector, kWidth, K>(s, q, st);
  }
};
#endif

// A path's functions for 1..P::kVectors vectors.
template <class P, std::size_t... k>
constexpr CohortFunctions cohortFunctions(std::index_sequence<k...>) noexcept {
  return {{&P::template run<k + 1>...}};
}

template <class P>
constexpr CohortFunctions cohortFunctions() noexcept {
  return cohortFunctions<P>(std::make_index_sequence<P::kVectors>{});
}

// How many vectors a mixed block runs. The oscillator of the largest count m is the longest chain
// of sub-steps, one after the other (m per record step, each waiting on the last): however many
// vectors run, the block takes at least that long. The lanes share out the sub-steps of all the
// oscillators, S in all per record step; with S / (W m) vectors (rounded up), the other lanes'
// sub-steps fill the time that the longest chain waits on itself, where more vectors would only
// run them sooner and leave the longest chain to finish alone. At most the path's vectors.
int vectorsFor(const std::int32_t* subSteps,
               const std::int32_t* order,
               std::int32_t count,
               int width,
               int vectors) noexcept {
  std::int64_t total = 0;  // sub-steps of all oscillators per record step
  std::int32_t longest = 1;
  for (std::int32_t k = 0; k < count; ++k) {
    const std::int32_t m = subSteps[order[k]];
    if (m >= 1) {
      total += m;
      longest = m > longest ? m : longest;
    }
  }
  const std::int64_t perVector = static_cast<std::int64_t>(width) * longest;
  const std::int64_t n = (total + perVector - 1) / perVector;
  return static_cast<int>(n < 1 ? 1 : n > vectors ? vectors : n);
}

}  // namespace

constexpr CohortFunctions kPortableCohorts = cohortFunctions<PortableCohorts>();
#if STRUCTNUM_VECTOR_LANES
constexpr CohortFunctions kTwoLaneCohorts = cohortFunctions<TwoLaneCohorts>();
#endif
#if STRUCTNUM_X86_LANES
constexpr CohortFunctions kAvx2Cohorts = cohortFunctions<Avx2Cohorts>();
#endif
#if STRUCTNUM_AVX512_LANES
constexpr CohortFunctions kAvx512Cohorts = cohortFunctions<Avx512Cohorts>();
#endif

void oscillatorPeaksByLanes(const double* record,
                            std::int32_t nIntervals,
                            double timeStep,
                            const std::int32_t* subSteps,
                            const Oscillator* oscillators,
                            const std::int32_t* order,
                            std::int32_t count,
                            Peaks* peaks) noexcept {
  const LanePathEntry& p = activeLanePath();
  const CohortStepping stepping{record, nIntervals, timeStep, oscillators, peaks};
  CohortQueue queue{order, subSteps, count};
  CohortState state;
  clearCohorts(state);
  int vectors = vectorsFor(subSteps, order, count, p.width, p.vectors);
  int joining = -1;
  for (int l = 0; l < vectors * p.width; ++l) loadLane(stepping, queue, state, l, joining);
  for (;;) {
    p.cohorts->byVectors[vectors - 1](stepping, queue, state);
    // Busy lanes to the front; the block goes on with as many vectors as they fill, the rest of
    // the last one idle (the queue is empty by now).
    int busy = 0;
    for (int l = 0; l < vectors * p.width; ++l) {
      if (state.lane[l] >= 0) {
        if (l != busy) moveLane(state, l, busy);
        ++busy;
      }
    }
    if (busy == 0) return;
    vectors = (busy + p.width - 1) / p.width;
    for (int l = busy; l < vectors * p.width; ++l) idleLane(state, l);
  }
}

}  // namespace lanes
}  // namespace structnum::detail
