// Oscillators of different sub-step counts in one block (oscillatorPeaksBySubSteps). Each
// vector of the block (a slot) carries lanes of one count m and follows its own stream of
// sub-steps: record step i, sub-step j, with the scalar reference's change of ground acceleration
// and start value formed as scalars for that slot. The slots advance together a tick (one sub-step
// of every slot) at a time, in two passes per stretch as the uniform blocks do; a slot whose
// oscillators have run through the record hands its peaks out at the end of the stretch and
// takes the next vector of lanes from the queue, so that long oscillators (many sub-steps) and
// short ones share the block instead of each waiting on its own latency.
#include <array>
#include <cstddef>
#include <cstdint>
#include <utility>

#include "spectra/lanes.hpp"
#include "spectra/oscillator.hpp"
#include "spectra/spectrum_kernels.hpp"

namespace structnum::detail {
namespace lanes {

// The vectors still to run, longest first: taken from the end of `order`, whose equal counts are
// together and ascend, a vector's worth of one count at a time.
struct LaneQueue {
  const std::int32_t* order;
  const std::int32_t* subSteps;
  std::int32_t end;  // order[0..end-1] are still to run
};

// What the slots of a mixed block hold, slot k owning lanes k W .. k W + W - 1 of `block`.
struct SlotState {
  LaneBlock block;
  double x[kBlockLanes];
  double v[kBlockLanes];
  std::int32_t lane[kBlockLanes];       // oscillator of each lane; a padded lane repeats the last
  std::int32_t realLanes[kMaxVectors];  // lanes of the slot that hand out peaks; 0: idle
  std::int32_t subSteps[kMaxVectors];
  std::int32_t step[kMaxVectors];     // record step i of the next sub-step
  std::int32_t subStep[kMaxVectors];  // sub-step j within it
  double perSubStep[kMaxVectors];     // 1 / m
  double perH[kMaxVectors];           // 1 / h
};

struct MixedStepping {
  const double* record;
  std::int32_t nIntervals;
  double timeStep;
  const Oscillator* oscillators;
  Peaks* peaks;
};

namespace {

// Every per-lane value of the slots, for the operations that treat them all alike.
std::array<double*, 15> laneArrays(SlotState& st) noexcept {
  std::array<double*, 15> arrays{};
  std::size_t n = 0;
  forEachCoefficient(st.block.k, st.block.k,
                     [&](double(&a)[kBlockLanes], double(&)[kBlockLanes]) { arrays[n++] = a; });
  for (double* a :
       {st.x, st.v, st.block.maxDisplacement, st.block.maxVelocity, st.block.maxAcceleration}) {
    arrays[n++] = a;
  }
  return arrays;
}

// Slot k takes the next vector of W lanes from the queue (padding it with its last lane), or
// falls idle with zero coefficients, so that its idle arithmetic stays on zeros.
void loadSlot(const MixedStepping& s, LaneQueue& queue, SlotState& st, int k, int width) noexcept {
  const int base = k * width;
  // Oscillators without sub-steps take none: their peaks are zero.
  while (queue.end > 0 && queue.subSteps[queue.order[queue.end - 1]] < 1) {
    s.peaks[queue.order[queue.end - 1]] = Peaks{};
    --queue.end;
  }
  if (queue.end <= 0) {
    st.realLanes[k] = 0;
    st.subSteps[k] = 1;
    st.step[k] = s.nIntervals;
    st.subStep[k] = 0;
    st.perSubStep[k] = 0.0;
    st.perH[k] = 0.0;
    const auto arrays = laneArrays(st);
    for (double* a : arrays) {
      for (int lane = 0; lane < width; ++lane) a[base + lane] = 0.0;
    }
    return;
  }
  const std::int32_t m = queue.subSteps[queue.order[queue.end - 1]];
  int count = 0;
  while (count < width && queue.end - count > 0 &&
         queue.subSteps[queue.order[queue.end - 1 - count]] == m) {
    ++count;
  }
  const SubStepLength length = subStepLength(m, s.timeStep);
  for (int lane = 0; lane < width; ++lane) {
    const std::int32_t index = queue.order[queue.end - 1 - (lane < count ? lane : count - 1)];
    st.lane[base + lane] = index;
    setUpLane(s.oscillators[index], length.h, st.block, base + lane);
    st.x[base + lane] = 0.0;
    st.v[base + lane] = 0.0;
    st.block.maxDisplacement[base + lane] = 0.0;
    st.block.maxVelocity[base + lane] = 0.0;
    st.block.maxAcceleration[base + lane] = 0.0;
  }
  queue.end -= count;
  st.realLanes[k] = count;
  st.subSteps[k] = m;
  st.step[k] = 0;
  st.subStep[k] = 0;
  st.perSubStep[k] = length.perSubStep;
  st.perH[k] = length.perH;
}

void handOutPeaks(const MixedStepping& s, const SlotState& st, int k, int width) noexcept {
  for (int lane = 0; lane < st.realLanes[k]; ++lane) {
    const int l = k * width + lane;
    Peaks& p = s.peaks[st.lane[l]];
    p.maxDisplacement = st.block.maxDisplacement[l];
    p.maxVelocity = st.block.maxVelocity[l];
    p.maxAcceleration = st.block.maxAcceleration[l];
  }
}

// Moves slot `from` to slot `to` (every per-lane and per-slot value).
void moveSlot(SlotState& st, int from, int to, int width) noexcept {
  const auto arrays = laneArrays(st);
  for (double* a : arrays) {
    for (int lane = 0; lane < width; ++lane) a[to * width + lane] = a[from * width + lane];
  }
  for (int lane = 0; lane < width; ++lane) {
    st.lane[to * width + lane] = st.lane[from * width + lane];
  }
  st.realLanes[to] = st.realLanes[from];
  st.subSteps[to] = st.subSteps[from];
  st.step[to] = st.step[from];
  st.subStep[to] = st.subStep[from];
  st.perSubStep[to] = st.perSubStep[from];
  st.perH[to] = st.perH[from];
}

// Runs K slots of W lanes, refilling them from the queue, until every slot is idle, or (with
// K > 1) the queue is empty and at most K / 2 slots are busy: then the caller gathers the busy
// slots at the front and goes on with fewer.
template <class V, int W, int K>
STRUCTNUM_INLINE inline void advanceSlots(const MixedStepping& s,
                                          LaneQueue& queue,
                                          SlotState& st) noexcept {
  BlockCoefficients<V, K> coefficients;
  V perH[K];
  V maxD[K], maxV[K], maxA[K];
  HeldStates<V, K> heldX;
  HeldStates<V, K> heldV;
  const auto take = [&](int k) STRUCTNUM_INLINE {
    loadCoefficients<W>(st.block, k, coefficients);
    std::memcpy(&maxD[k], st.block.maxDisplacement + k * W, sizeof(V));
    std::memcpy(&maxV[k], st.block.maxVelocity + k * W, sizeof(V));
    std::memcpy(&maxA[k], st.block.maxAcceleration + k * W, sizeof(V));
    std::memcpy(&heldX[0][k], st.x + k * W, sizeof(V));
    std::memcpy(&heldV[0][k], st.v + k * W, sizeof(V));
    perH[k] = V{} + st.perH[k];
  };
  const auto keep = [&](int k) STRUCTNUM_INLINE {
    std::memcpy(st.block.maxDisplacement + k * W, &maxD[k], sizeof(V));
    std::memcpy(st.block.maxVelocity + k * W, &maxV[k], sizeof(V));
    std::memcpy(st.block.maxAcceleration + k * W, &maxA[k], sizeof(V));
    std::memcpy(st.x + k * W, &heldX[0][k], sizeof(V));
    std::memcpy(st.v + k * W, &heldV[0][k], sizeof(V));
  };
  for (int k = 0; k < K; ++k) take(k);

  const double* record = s.record;
  double das[K][kHeldSubSteps], ajs[K][kHeldSubSteps];
  int valid[K];
  for (;;) {
    // Each slot's stream of sub-steps over the stretch; past its end, zeros.
    for (int k = 0; k < K; ++k) {
      std::int32_t i = st.step[k], j = st.subStep[k];
      const int t =
          heldGround(record, st.subSteps[k], st.perSubStep[k], s.nIntervals, i, j, das[k], ajs[k]);
      valid[k] = st.realLanes[k] > 0 ? t : 0;
      st.step[k] = i;
      st.subStep[k] = j;
    }
    // First pass: the sub-step, with the step constants formed from each tick's da.
    for (int t = 0; t < kHeldSubSteps; ++t) {
      STRUCTNUM_UNROLL
      for (int k = 0; k < K; ++k) {
        StepCoefficients<V> c;
        coefficientsOf(coefficients, k, c);
        StepLoad<V> q;
        formLoad(das[k][t], perH[k], c, q);
        subStep(c, q, ajs[k][t], heldX[t][k], heldV[t][k], heldX[t + 1][k], heldV[t + 1][k]);
      }
    }
    // Second pass: the peaks over each slot's own sub-steps, in order.
    for (int k = 0; k < K; ++k) {
      raiseHeldPeaks<true>(coefficients, heldX, heldV, k, valid[k], maxD[k], maxV[k], maxA[k]);
      heldX[0][k] = heldX[kHeldSubSteps][k];
      heldV[0][k] = heldV[kHeldSubSteps][k];
    }
    // Slots through the record hand out their peaks and take the next lanes.
    int busy = 0;
    for (int k = 0; k < K; ++k) {
      if (st.realLanes[k] > 0 && st.step[k] >= s.nIntervals) {
        keep(k);
        handOutPeaks(s, st, k, W);
        loadSlot(s, queue, st, k, W);
        take(k);
      }
      if (st.realLanes[k] > 0) ++busy;
    }
    if (busy == 0 || (K > 1 && queue.end <= 0 && busy <= K / 2)) break;
  }
  for (int k = 0; k < K; ++k) keep(k);
}

// Each path's slots of K vectors, the stepping inlined; the AVX2 function compiled for AVX2
// alone, not for FMA.
struct PortableSlots : PortableLanes {
  template <int K>
  static void run(const MixedStepping& s, LaneQueue& q, SlotState& st) noexcept {
    advanceSlots<Vector, kWidth, K>(s, q, st);
  }
};
#if STRUCTNUM_VECTOR_LANES
struct TwoLaneSlots : TwoLanes {
  template <int K>
  static void run(const MixedStepping& s, LaneQueue& q, SlotState& st) noexcept {
    advanceSlots<Vector, kWidth, K>(s, q, st);
  }
};
#endif
#if STRUCTNUM_X86_LANES
struct Avx2Slots : Avx2Lanes {
  template <int K>
  __attribute__((target("avx2"))) static void run(const MixedStepping& s,
                                                  LaneQueue& q,
                                                  SlotState& st) noexcept {
    advanceSlots<Vector, kWidth, K>(s, q, st);
  }
};
#endif
#if STRUCTNUM_AVX512_LANES
struct Avx512Slots : Avx512Lanes {
  template <int K>
  __attribute__((target("avx512f,avx512dq"))) static void run(const MixedStepping& s,
                                                              LaneQueue& q,
                                                              SlotState& st) noexcept {
    advanceSlots<Vector, kWidth, K>(s, q, st);
  }
};
#endif

// A path's slot functions for 1..P::kVectors vectors.
template <class P, std::size_t... k>
constexpr SlotFunctions slotFunctions(std::index_sequence<k...>) noexcept {
  return {{&P::template run<k + 1>...}};
}

template <class P>
constexpr SlotFunctions slotFunctions() noexcept {
  return slotFunctions<P>(std::make_index_sequence<P::kVectors>{});
}

}  // namespace

constexpr SlotFunctions kPortableSlots = slotFunctions<PortableSlots>();
#if STRUCTNUM_VECTOR_LANES
constexpr SlotFunctions kTwoLaneSlots = slotFunctions<TwoLaneSlots>();
#endif
#if STRUCTNUM_X86_LANES
constexpr SlotFunctions kAvx2Slots = slotFunctions<Avx2Slots>();
#endif
#if STRUCTNUM_AVX512_LANES
constexpr SlotFunctions kAvx512Slots = slotFunctions<Avx512Slots>();
#endif

}  // namespace lanes

namespace lanes {
namespace {

// How many slots a mixed block runs. The vector of the largest count m is the longest chain of
// sub-steps, one after the other (m per record step, each waiting on the last): however many
// slots run, the block takes at least that long. The slots share out the sub-steps of all the
// vectors, S in all per record step; with S / m slots (rounded up), the other vectors' sub-steps
// fill the time that the longest chain waits on itself, where more slots would only run them
// sooner and leave the longest chain to finish alone, a vector a tick, on its latency. At most
// the path's vectors, and all of them when the work is large enough.
int slotsFor(const std::int32_t* subSteps,
             const std::int32_t* order,
             std::int32_t count,
             int width,
             int vectors) noexcept {
  std::int64_t total = 0;  // sub-steps of all vectors per record step
  std::int32_t longest = 1;
  for (std::int32_t k = 0; k < count;) {
    const std::int32_t m = subSteps[order[k]];
    std::int32_t end = k;
    while (end < count && subSteps[order[end]] == m) ++end;
    if (m >= 1) {
      total += static_cast<std::int64_t>((end - k + width - 1) / width) * m;
      longest = m;
    }
    k = end;
  }
  const std::int64_t slots = (total + longest - 1) / longest;
  return static_cast<int>(slots < 1 ? 1 : slots > vectors ? vectors : slots);
}

// Whether vectors of one count each would pad much: the sub-steps of their padded lanes at least
// those of the oscillators themselves (a few oscillators of each of many counts, as 100 periods
// log-spaced from 0.01 s to 20 s at 0.01 s give on AVX-512). Then the lanes follow their own
// counts instead (oscillatorPeaksByLanes), which pads none but forms each lane's ground apart
// and costs more a vector; below that the padded vectors measured faster on a Zen 5 core.
bool padsMuch(const std::int32_t* subSteps,
              const std::int32_t* order,
              std::int32_t count,
              int width) noexcept {
  std::int64_t exact = 0, padded = 0;
  for (std::int32_t k = 0; k < count;) {
    const std::int32_t m = subSteps[order[k]];
    std::int32_t end = k;
    while (end < count && subSteps[order[end]] == m) ++end;
    if (m >= 1) {
      exact += static_cast<std::int64_t>(end - k) * m;
      padded += static_cast<std::int64_t>((end - k + width - 1) / width) * width * m;
    }
    k = end;
  }
  return padded >= 2 * exact;
}

}  // namespace
}  // namespace lanes

void groupBySubSteps(const std::int32_t* subSteps,
                     std::int32_t count,
                     std::int32_t* order) noexcept {
  // Insertion sort: stable, in place, and linear when the counts already ascend, as they do
  // along an ascending frequency list.
  for (std::int32_t k = 0; k < count; ++k) {
    std::int32_t j = k;
    while (j > 0 && subSteps[order[j - 1]] > subSteps[k]) {
      order[j] = order[j - 1];
      --j;
    }
    order[j] = k;
  }
}

void oscillatorPeaksBySubSteps(const double* record,
                               std::int32_t nIntervals,
                               double timeStep,
                               const std::int32_t* subSteps,
                               const Oscillator* oscillators,
                               const std::int32_t* order,
                               std::int32_t count,
                               Peaks* peaks) noexcept {
  if (count < 1) return;
  const std::int32_t first = subSteps[order[0]];
  std::int32_t k = 1;
  while (k < count && subSteps[order[k]] == first) ++k;
  if (k == count || nIntervals < 1) {
    // One sub-step count for all (or no record step at all): the plain blocks.
    oscillatorPeaks(record, nIntervals, timeStep, first, oscillators, order, count, peaks);
    return;
  }
  const lanes::LanePathEntry& p = lanes::activeLanePath();
  if (lanes::padsMuch(subSteps, order, count, p.width)) {
    lanes::oscillatorPeaksByLanes(record, nIntervals, timeStep, subSteps, oscillators, order, count,
                                  peaks);
    return;
  }
  const lanes::MixedStepping stepping{record, nIntervals, timeStep, oscillators, peaks};
  lanes::LaneQueue queue{order, subSteps, count};
  lanes::SlotState state;
  int vectors = lanes::slotsFor(subSteps, order, count, p.width, p.vectors);
  for (int slot = 0; slot < vectors; ++slot) {
    lanes::loadSlot(stepping, queue, state, slot, p.width);
  }
  for (;;) {
    p.slots->byVectors[vectors - 1](stepping, queue, state);
    // Busy slots to the front; the block goes on with as many vectors as they fill.
    int busy = 0;
    for (int slot = 0; slot < vectors; ++slot) {
      if (state.realLanes[slot] > 0) {
        if (slot != busy) lanes::moveSlot(state, slot, busy, p.width);
        ++busy;
      }
    }
    if (busy == 0) return;
    vectors = busy;
  }
}

}  // namespace structnum::detail
