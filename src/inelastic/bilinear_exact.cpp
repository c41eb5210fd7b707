// The exact integration of the bilinear system: within each state (elastic, or yielding in the
// direction of motion) the system is linear with a linear forcing and linearStep advances it
// exactly; the changes of state are found on that closed form by bracketing (at 16 points per
// elastic period or closer, and at the extremes between them) and the Illinois method to
// rounding. The energies are integrated over each piece of constant state by 8-point
// Gauss-Legendre rules on the closed form, the piece cut so that each rule spans at most one
// radian of the elastic oscillation (the integrands are smooth within a piece).
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>

#include "core/constants.hpp"
#include "core/elementary.hpp"
#include "inelastic/inelastic_kernels.hpp"

namespace structnum::detail {

namespace {

constexpr std::array<double, 8> kGaussNodes = {
    -0.9602898564975363, -0.7966664774136267, -0.5255324099163290, -0.1834346424956498,
    0.1834346424956498,  0.5255324099163290,  0.7966664774136267,  0.9602898564975363};
constexpr std::array<double, 8> kGaussWeights = {
    0.1012285362903763, 0.2223810344533745, 0.3137066458778873, 0.3626837833783620,
    0.3626837833783620, 0.3137066458778873, 0.2223810344533745, 0.1012285362903763};

constexpr int kMaxScan = 64;    // points at which a step is examined for a change of state
constexpr int kMaxChunks = 32;  // Gauss-Legendre rules a step's energies are integrated by
constexpr int kMaxChanges = 32;
constexpr double kGrazing = 1e-12;  // relative depth of an excursion found between scan points  //
                                    // changes of state followed within one record step

// The maps of one full record step in one state: the step, its scan points and its quadrature
// nodes.
struct FullStep {
  LinearStep step;
  std::array<LinearStep, kMaxScan> scan;
  std::array<LinearStep, kMaxChunks * 8> nodes;
};

// The larger of two numbers neither of which is NaN (std::fmax, without the library call).
double larger(double a, double b) { return a < b ? b : a; }

int scanCount(double length, double spacing) {
  const double n = std::ceil(length / spacing);
  return n < 1.0 ? 1 : n > kMaxScan ? kMaxScan : static_cast<int>(n);
}

int chunkCount(double length, double omega) {
  const double n = std::ceil(length * omega);
  return n < 1.0 ? 1 : n > kMaxChunks ? kMaxChunks : static_cast<int>(n);
}

// The offset of quadrature node j of chunk k of n over [0, length], and its weight.
double nodeAt(double length, int n, int k, int j) {
  const double chunk = length / static_cast<double>(n);
  return chunk * static_cast<double>(k) +
         chunk * ((kGaussNodes[static_cast<std::size_t>(j)] + 1.0) / 2.0);
}

struct Integrator {
  const BilinearSystem& s;
  LinearOscillator elastic, yielding;
  double c, k, uy, spacing;
  bool energies;
  double dampedDecay = 0.0, inverseDamped = 0.0;  // zeta w and 1 / wd, wd = w sqrt(1 - zeta^2)
  int fullScan = 1, fullChunks = 1;
  std::array<FullStep*, 2> full{};  // elastic, yielding

  // The state: elastic with the plastic offset up (e = u - up), or yielding in direction sign.
  bool isYielding = false;
  double sign = 1.0;
  double up = 0.0;
  double x = 0.0, v = 0.0;
  BilinearResponse r{};

  // A strength trial ends once its ductility r.peakDisplacement / uy reaches stopDuctility (the
  // peak only grows), or once the state can change no more (settled).
  double stopDuctility = std::numeric_limits<double>::infinity();
  bool stopped = false;

  const LinearOscillator& oscillator() const { return isYielding ? yielding : elastic; }

  // The constant load of the state: w^2 (1 - alpha) up elastic, -(1 - alpha) w^2 uy sign yielding.
  double stateLoad() const {
    const double plastic = (1.0 - s.hardening) * k;
    return isYielding ? 0.0 - plastic * (uy * sign) : plastic * up;
  }

  // Positive while the state holds.
  double holds(const LinearState& at) const {
    return isYielding ? sign * at.v : uy - std::fabs(at.x - up);
  }

  void addEnergies(const LinearState& start,
                   double length,
                   double ag0,
                   double slope,
                   double g0,
                   double g1,
                   const FullStep* cached) {
    const int n = cached ? fullChunks : chunkCount(length, s.omega);
    const double half = length / static_cast<double>(n) / 2.0;
    double input = 0.0, damping = 0.0;
    for (int kk = 0; kk < n; ++kk) {
      for (int j = 0; j < 8; ++j) {
        const double t = nodeAt(length, n, kk, j);
        const LinearStep m = cached ? cached->nodes[static_cast<std::size_t>(kk * 8 + j)]
                                    : linearStep(oscillator(), t);
        const double vel = applyStep(m, start.x, start.v, g0, g1).v;
        const double ag = ag0 + slope * t;
        input += kGaussWeights[static_cast<std::size_t>(j)] * (ag * vel);
        damping += kGaussWeights[static_cast<std::size_t>(j)] * (vel * vel);
      }
    }
    r.inputEnergy -= half * input;
    r.dampingEnergy += c * (half * damping);
  }

  // The state at offset t of the piece that starts at (x, v) under g0 + g1 t.
  LinearState at(double t, double g0, double g1) const {
    return applyStep(linearStep(oscillator(), t), x, v, g0, g1);
  }

  // x'' at offset t, in state `s` there.
  double acceleration(double t, const LinearState& at, double g0, double g1) const {
    return ((g0 + g1 * t) - c * at.v) - oscillator().kappa * at.x;
  }

  // Whether the elastic deformation certainly stays clear of the yield deformation over a whole
  // step from ground acceleration a0 to a1, so that the scan of the step could find no change of
  // state. About its centre (1 - alpha) up the deformation y obeys y'' + c y' + k y = -ag; its
  // free vibration stays within sqrt(y0^2 + ((v0 + zeta w y0) / wd)^2), and the forced part
  // within h max |ag| / wd (the impulse response is at most 1 / wd). The margin of 1e-6 of uy,
  // and of 1e-9 of the magnitudes of the state, is far beyond the rounding of the scan points.
  bool staysElastic(double a0, double a1, double h) const {
    const double centre = (1.0 - s.hardening) * up;
    const double y0 = x - centre;
    const double q = (v + dampedDecay * y0) * inverseDamped;
    const double forced = h * larger(std::fabs(a0), std::fabs(a1)) * inverseDamped;
    const double room = uy * (1.0 - 1e-6) - s.hardening * std::fabs(up) - forced -
                        1e-9 * (std::fabs(up) + std::fabs(x));
    return room > 0.0 && (y0 * y0 + q * q) * (1.0 + 1e-6) < room * room;
  }

  // The least yield displacement for which staysElastic certainly holds over the step from the
  // elastic system at rest offset (up = 0): the bound it compares, enlarged by 1e-4 so that its
  // own margins and rounding are within.
  double clearingYield(double a0, double a1, double h) const {
    const double q = (v + dampedDecay * x) * inverseDamped;
    const double forced = h * larger(std::fabs(a0), std::fabs(a1)) * inverseDamped;
    return ((std::sqrt((x * x + q * q) * (1.0 + 1e-6)) + forced) + 1e-9 * std::fabs(x)) * 1.0001;
  }

  // Whether, elastic, the state can change no more and the peak not grow, from now to the end.
  // About its centre (1 - alpha) up the deformation is the elastic system's response from rest
  // (the trace's xe, ve now, within `reach` from now on) plus the free vibration of the
  // difference, which stays within its amplitude. Margins of 1e-6 as above.
  bool settled(double xe, double ve, double reach) const {
    if (isYielding) return false;
    const double centre = (1.0 - s.hardening) * up;
    const double d0 = (x - centre) - xe;
    const double q = ((v - ve) + dampedDecay * d0) * inverseDamped;
    const double bound = (reach + std::sqrt(d0 * d0 + q * q)) * (1.0 + 1e-6);
    const bool stays = (bound + s.hardening * std::fabs(up)) * (1.0 + 1e-6) +
                           1e-9 * (std::fabs(up) + std::fabs(x)) <
                       uy * (1.0 - 1e-6);
    return stays && (std::fabs(centre) + bound) * (1.0 + 1e-6) < r.peakDisplacement;
  }

  // The first instant in (0, length] at which the state stops holding, or length + 1 if none.
  // Between two scan points where it holds, an extreme of the deformation (the velocity changing
  // sign, elastic) or of the velocity (the acceleration changing sign towards the direction of
  // yielding, yielding) is found and examined too, so that an excursion that begins and ends
  // between them is not missed.
  double changeWithin(double length, double g0, double g1, const FullStep* cached) const {
    const int n = cached ? fullScan : scanCount(length, spacing);
    double ta = 0.0, fa = 1.0;
    LinearState sa{x, v};
    for (int j = 1; j <= n; ++j) {
      const double t = j == n ? length : length * (static_cast<double>(j) / static_cast<double>(n));
      const LinearStep m =
          cached ? cached->scan[static_cast<std::size_t>(j - 1)] : linearStep(oscillator(), t);
      const LinearState st = applyStep(m, x, v, g0, g1);
      const double f = holds(st);
      if (f <= 0.0) return refine(ta, fa, t, f, g0, g1);
      const double inner = innerExtreme(ta, sa, t, st, g0, g1);
      if (inner > ta) return refine(ta, fa, inner, holds(at(inner, g0, g1)), g0, g1);
      ta = t;
      fa = f;
      sa = st;
    }
    return length + 1.0;
  }

  // Whether the elastic deformation between ta and tb certainly stays clear of the yield
  // deformation: on an interval of at most a sixteenth of the period the cubic through the ends'
  // deformations and velocities follows it to about 1e-4 of its amplitude (at most uy), and the
  // cubic is bounded by the larger end plus (4/27) h (|v_a - d| + |v_b - d|), d the mean slope;
  // a margin of 1 % of uy and of that term is kept.
  bool clearOfYield(double ta, const LinearState& sa, double tb, const LinearState& sb) const {
    const double h = tb - ta;
    if (!(h <= spacing)) return false;
    const double ea = sa.x - up, eb = sb.x - up;
    const double d = (eb - ea) / h;
    const double bend = (4.0 / 27.0) * h * (std::fabs(sa.v - d) + std::fabs(sb.v - d));
    const double bound = larger(std::fabs(ea), std::fabs(eb)) + bend;
    return bound + 0.01 * (uy + bend) < uy;
  }

  // The instant of the extreme between ta and tb at which the state no longer holds, or -1.
  double innerExtreme(double ta,
                      const LinearState& sa,
                      double tb,
                      const LinearState& sb,
                      double g0,
                      double g1) const {
    double t = -1.0;
    if (isYielding) {
      const double da = sign * acceleration(ta, sa, g0, g1);
      const double db = sign * acceleration(tb, sb, g0, g1);
      if (!(da < 0.0 && db > 0.0)) return -1.0;
      t = root(ta, 0.0 - da, tb, 0.0 - db,
               [&](double u) { return 0.0 - sign * acceleration(u, at(u, g0, g1), g0, g1); });
    } else {
      if (!(sa.v * sb.v < 0.0) || clearOfYield(ta, sa, tb, sb)) return -1.0;
      const double direction = sa.v > 0.0 ? 1.0 : -1.0;
      t = root(ta, direction * sa.v, tb, direction * sb.v,
               [&](double u) { return direction * at(u, g0, g1).v; });
    }
    // An elastic extreme that only touches the yield force (to rounding: an undamped system
    // under a constant load returns to it with zero velocity) is no excursion.
    const double limit = isYielding ? 0.0 : 0.0 - kGrazing * (uy + std::fabs(up));
    return holds(at(t, g0, g1)) <= limit ? t : -1.0;
  }

  // Illinois on [ta, tb] with f > 0 at ta and <= 0 at tb, every fourth step a bisection;
  // returns the end at which f <= 0 once the two ends are adjacent doubles.
  template <class F>
  static double root(double ta, double fa, double tb, double fb, F f) {
    int retained = 0;
    for (int iter = 0; iter < 400; ++iter) {
      const double mid = ta + (tb - ta) / 2.0;
      if (!(mid > ta && mid < tb)) break;
      double t = tb - fb * ((tb - ta) / (fb - fa));
      if (iter % 4 == 3 || !(t > ta && t < tb)) t = mid;
      const double ft = f(t);
      if (ft <= 0.0) {
        tb = t;
        fb = ft;
        if (retained == 1) fa /= 2.0;
        retained = 1;
      } else {
        ta = t;
        fa = ft;
        if (retained == -1) fb /= 2.0;
        retained = -1;
      }
    }
    return tb;
  }

  // The first instant in [ta, tb] at which the state no longer holds.
  double refine(double ta, double fa, double tb, double fb, double g0, double g1) const {
    return root(ta, fa, tb, fb, [&](double t) { return holds(at(t, g0, g1)); });
  }

  void switchState() {
    if (isYielding) {
      up = x - sign * uy;
      isYielding = false;
    } else {
      sign = x - up >= 0.0 ? 1.0 : -1.0;
      isYielding = true;
      ++r.excursions;
    }
  }

  void raise(double value) {
    const double magnitude = std::fabs(value);
    if (!(r.peakDisplacement < magnitude)) return;
    r.peakDisplacement = magnitude;
    if (r.peakDisplacement / uy >= stopDuctility) stopped = true;
  }

  void step(double a0, double a1, double h) {
    const double slope = (a1 - a0) / h;
    const double g1 = 0.0 - slope;
    double done = 0.0;
    int changes = 0;
    for (;;) {
      const bool whole = done == 0.0;
      const double length = whole ? h : h - done;
      const double ag0 = whole ? a0 : a0 + slope * done;
      const double g0 = stateLoad() - ag0;
      const FullStep* cached = whole ? full[isYielding ? 1 : 0] : nullptr;
      const bool clear = whole && !isYielding && staysElastic(a0, a1, h);
      const double t =
          clear || changes >= kMaxChanges ? length + 1.0 : changeWithin(length, g0, g1, cached);
      const bool last = !(t <= length);
      const double end = last ? length : t;
      const LinearStep m = cached && last ? cached->step : linearStep(oscillator(), end);
      const LinearState start{x, v};
      const LinearState next = applyStep(m, x, v, g0, g1);
      if (energies) addEnergies(start, end, ag0, slope, g0, g1, last ? cached : nullptr);
      if (isYielding) r.hystereticEnergy += (1.0 - s.hardening) * k * uy * std::fabs(next.x - x);
      x = next.x;
      v = next.v;
      if (last) break;
      raise(x);
      switchState();
      done += end;
      if (++changes == kMaxChanges) ++r.stalledSteps;
      if (!(done < h)) break;
    }
    raise(x);
  }

  void prepare(FullStep& f, const LinearOscillator& o, double h) const {
    f.step = linearStep(o, h);
    for (int j = 1; j <= fullScan; ++j) {
      const double t =
          j == fullScan ? h : h * (static_cast<double>(j) / static_cast<double>(fullScan));
      f.scan[static_cast<std::size_t>(j - 1)] = linearStep(o, t);
    }
    if (!energies) return;
    for (int kk = 0; kk < fullChunks; ++kk) {
      for (int j = 0; j < 8; ++j) {
        f.nodes[static_cast<std::size_t>(kk * 8 + j)] = linearStep(o, nodeAt(h, fullChunks, kk, j));
      }
    }
  }
};

// The integrator of system s over steps of timeStep, at rest, ready for its first step.
class Prepared {
 public:
  Prepared(const BilinearSystem& s, double timeStep, bool energies)
      : in_{s,
            {(2.0 * s.damping) * s.omega, s.omega * s.omega},
            {(2.0 * s.damping) * s.omega, s.hardening * (s.omega * s.omega)},
            (2.0 * s.damping) * s.omega,
            s.omega * s.omega,
            s.yieldDisplacement,
            ((2.0 * pi()) / s.omega) / 16.0,
            energies} {
    in_.dampedDecay = s.damping * s.omega;
    in_.inverseDamped = 1.0 / (s.omega * std::sqrt((1.0 - s.damping) * (1.0 + s.damping)));
    in_.full[0] = &elastic_;
    in_.full[1] = &yielding_;
    in_.fullScan = scanCount(timeStep, in_.spacing);
    in_.fullChunks = chunkCount(timeStep, s.omega);
    in_.prepare(elastic_, in_.elastic, timeStep);
    in_.prepare(yielding_, in_.yielding, timeStep);
  }
  Prepared(const Prepared&) = delete;
  Prepared& operator=(const Prepared&) = delete;
  Integrator& operator*() { return in_; }
  Integrator* operator->() { return &in_; }

 private:
  FullStep elastic_, yielding_;
  Integrator in_;
};

}  // namespace

BilinearResponse bilinearExact(const double* record,
                               std::int32_t nSamples,
                               double timeStep,
                               const BilinearSystem& s,
                               bool energies) noexcept {
  Prepared in(s, timeStep, energies);
  for (std::int32_t i = 0; i + 1 < nSamples; ++i) in->step(record[i], record[i + 1], timeStep);
  if (energies) {
    const double k = s.omega * s.omega;
    const double e = in->isYielding ? in->sign * in->uy : in->x - in->up;
    in->r.kineticEnergy = in->v * in->v / 2.0;
    in->r.strainEnergy =
        (s.hardening * k) * (in->x * in->x) / 2.0 + ((1.0 - s.hardening) * k) * (e * e) / 2.0;
  }
  return in->r;
}

ElasticTrace traceElastic(const double* record,
                          std::int32_t nSamples,
                          double timeStep,
                          const BilinearSystem& system,
                          double* workspace) noexcept {
  const auto n = static_cast<std::size_t>(nSamples);
  double* x = workspace;
  double* v = x + n;
  double* peak = v + n;
  double* clearing = peak + n;
  double* reach = clearing + n;
  BilinearSystem s = system;
  s.yieldDisplacement = std::numeric_limits<double>::infinity();
  Prepared in(s, timeStep, false);
  double clear = 0.0;
  for (std::size_t i = 0; i + 1 < n; ++i) {
    x[i] = in->x;
    v[i] = in->v;
    peak[i] = in->r.peakDisplacement;
    reach[i] = in->clearingYield(record[i], record[i + 1], timeStep);
    clear = larger(clear, reach[i]);
    clearing[i] = clear;
    in->step(record[i], record[i + 1], timeStep);
  }
  x[n - 1] = in->x;
  v[n - 1] = in->v;
  peak[n - 1] = in->r.peakDisplacement;
  clearing[n - 1] = std::numeric_limits<double>::infinity();
  reach[n - 1] = std::fabs(in->x);
  for (std::size_t i = n - 1; i-- > 0;) reach[i] = larger(reach[i], reach[i + 1]);
  return {x, v, peak, clearing, reach};
}

double trialPeak(const double* record,
                 std::int32_t nSamples,
                 double timeStep,
                 const BilinearSystem& s,
                 const ElasticTrace& trace,
                 double enough) noexcept {
  const double* clearEnd = trace.clearing + (nSamples - 1);
  const auto first = static_cast<std::int32_t>(
      std::upper_bound(trace.clearing, clearEnd, s.yieldDisplacement) - trace.clearing);
  Prepared in(s, timeStep, false);
  in->x = trace.x[first];
  in->v = trace.v[first];
  in->r.peakDisplacement = trace.peak[first];
  in->stopDuctility = enough;
  if (in->r.peakDisplacement / in->uy >= enough) return in->r.peakDisplacement;
  for (std::int32_t i = first; i + 1 < nSamples; ++i) {
    in->step(record[i], record[i + 1], timeStep);
    if (in->stopped) break;
    if ((i & 31) == 0 && in->settled(trace.x[i + 1], trace.v[i + 1], trace.reach[i + 1])) break;
  }
  return in->r.peakDisplacement;
}

BilinearResponse bilinearResponse(const double* record,
                                  std::int32_t nSamples,
                                  double timeStep,
                                  const BilinearSystem& s,
                                  InelasticMethod method,
                                  std::int32_t subSteps,
                                  bool energies) noexcept {
  return method == InelasticMethod::exact
             ? bilinearExact(record, nSamples, timeStep, s, energies)
             : bilinearNewmark(record, nSamples, timeStep, s, subSteps, energies);
}

}  // namespace structnum::detail
