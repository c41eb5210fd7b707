// Inelastic response of a single-degree-of-freedom system with a bilinear force-deformation
// relation (elastic-perfectly-plastic when the hardening ratio is 0, kinematic hardening
// otherwise), and the searches of constant-ductility spectra. Mass-normalised throughout: forces
// are per unit mass, energies per unit mass. Arrays are the caller's; nothing is checked.
#ifndef STRUCTNUM_INELASTIC_INELASTIC_KERNELS_HPP
#define STRUCTNUM_INELASTIC_INELASTIC_KERNELS_HPP

#include <cstdint>

namespace structnum::detail {

// x'' + c x' + kappa x = g0 + g1 t, with c >= 0 and kappa >= 0.
struct LinearOscillator {
  double c;
  double kappa;
};

// The state at time t of LinearOscillator from (x0, v0) at 0, as the linear map it is of
// (x0, v0, g0, g1): x(t) = xx x0 + xv v0 + xg0 g0 + xg1 g1, and v(t) likewise.
struct LinearStep {
  double xx, xv, xg0, xg1;
  double vx, vv, vg0, vg1;
};

// The exact solution, in the form that is accurate for the step: a Taylor series where c t and
// kappa t^2 are small, the free vibration (underdamped, critical or overdamped) with the linear
// particular solution where kappa t^2 is not, and the two real roots with the integrals of their
// exponentials where the system is strongly overdamped with little stiffness (kappa = 0 included).
LinearStep linearStep(const LinearOscillator& o, double t) noexcept;

// x(t) and v(t) of a step.
struct LinearState {
  double x, v;
};
inline LinearState applyStep(
    const LinearStep& m, double x, double v, double g0, double g1) noexcept {
  return {((m.xx * x + m.xv * v) + m.xg0 * g0) + m.xg1 * g1,
          ((m.vx * x + m.vv * v) + m.vg0 * g0) + m.vg1 * g1};
}

// The bilinear system: u'' + 2 zeta w u' + fs(u) = -ag(t), fs with initial stiffness w^2,
// post-yield stiffness alpha w^2 and yield force w^2 uy. The damping is on the initial stiffness.
// A yield displacement of +infinity makes it elastic.
struct BilinearSystem {
  double omega;
  double damping;
  double hardening;
  double yieldDisplacement;
};

enum class InelasticMethod : std::int32_t { exact, newmark };

// What a response gives: the peak |u| (at the record's samples, the sub-steps' ends for Newmark,
// and the instants where the state changes), the number of yield excursions (entries into a
// yielding state), and the energies per unit mass at the end of the record: relative input
// -integral ag du, damping integral c u'^2 dt, kinetic u'^2 / 2, recoverable strain energy and
// the hysteretic (plastic) energy. stalledSteps counts record steps in which the exact integrator
// met more changes of state than it follows (the rest of such a step is taken in one state).
struct BilinearResponse {
  double peakDisplacement = 0.0;
  std::int32_t excursions = 0;
  double inputEnergy = 0.0;
  double dampingEnergy = 0.0;
  double kineticEnergy = 0.0;
  double strainEnergy = 0.0;
  double hystereticEnergy = 0.0;
  std::int32_t stalledSteps = 0;
};

// The response to record[0..nSamples-1] (ground acceleration at timeStep, linear between the
// samples), starting at rest. `energies` asks for the energies (otherwise left zero).
// The exact integrator: in each state the system is linear with linear forcing and is advanced by
// linearStep; each change of state within a step (the yield force reached while elastic, the
// velocity changing sign while yielding) is found by bracketing and the Illinois method to
// rounding, the system advanced to it, and the step continued in the new state.
BilinearResponse bilinearExact(const double* record,
                               std::int32_t nSamples,
                               double timeStep,
                               const BilinearSystem& s,
                               bool energies) noexcept;

// The elastic system's response kept for the strength trials of a search, in the caller's
// workspace of kTraceColumns columns of nSamples doubles: at each sample the state and the peak
// so far; clearing[i], a yield displacement from which up every step to i certainly stays clear of
// yield (nondecreasing; +infinity at the last sample); reach[i], a bound of |u| from sample i to
// the end.
inline constexpr std::int32_t kTraceColumns = 5;
struct ElasticTrace {
  const double* x;
  const double* v;
  const double* peak;
  const double* clearing;
  const double* reach;
};
ElasticTrace traceElastic(const double* record,
                          std::int32_t nSamples,
                          double timeStep,
                          const BilinearSystem& system,
                          double* workspace) noexcept;

// The peak |u| of bilinearExact(record, nSamples, timeStep, s, false) bit for bit, unless the
// ductility peak / s.yieldDisplacement reaches `enough` on the way: then the peak so far, whose
// ductility is at least `enough`. Computed only as far as it is needed: from the trace's state
// at the first step that might yield (the steps before it are the elastic system's), and no
// further than the ductility reaching `enough` or the state settling (elastic for good and the
// peak out of reach: the response is then the elastic system's plus a decaying free vibration).
double trialPeak(const double* record,
                 std::int32_t nSamples,
                 double timeStep,
                 const BilinearSystem& s,
                 const ElasticTrace& trace,
                 double enough) noexcept;

// Newmark's average-acceleration method (gamma = 1/2, beta = 1/4) with Newton iteration on the
// bilinear force, each record step divided into subSteps equal sub-steps.
BilinearResponse bilinearNewmark(const double* record,
                                 std::int32_t nSamples,
                                 double timeStep,
                                 const BilinearSystem& s,
                                 std::int32_t subSteps,
                                 bool energies) noexcept;

// The peak |u| of bilinearNewmark(record, nSamples, timeStep, s, subSteps, false) bit for bit,
// unless the ductility peak / s.yieldDisplacement reaches `enough` on the way: then the peak so
// far, the steps after it not taken.
double newmarkPeak(const double* record,
                   std::int32_t nSamples,
                   double timeStep,
                   const BilinearSystem& s,
                   std::int32_t subSteps,
                   double enough) noexcept;

BilinearResponse bilinearResponse(const double* record,
                                  std::int32_t nSamples,
                                  double timeStep,
                                  const BilinearSystem& s,
                                  InelasticMethod method,
                                  std::int32_t subSteps,
                                  bool energies) noexcept;

// How a search for a target ductility ended.
enum class StrengthOutcome : std::int32_t {
  reached,       // the ductility reached is the target to the search's tolerance
  jump,          // the ductility jumps across the target at the strength found
  notReached,    // no strength down to kLowestStrengthRatio of the elastic one reaches it
  zeroResponse,  // the elastic response is zero: no strength is defined
};

// The lowest yield strength the search tries, as a fraction of the elastic strength.
inline constexpr double kLowestStrengthRatio = 1e-3;
// The ratio of successive strengths of the downward scan.
inline constexpr double kScanRatio = 0.98;

struct StrengthResult {
  double strengthRatio;  // fy / elastic strength (NaN when not found)
  double ductility;      // reached
  BilinearResponse response;
  StrengthOutcome outcome;
};

// For each target ductility (each >= 1), the largest yield strength fy <= the elastic strength
// w^2 u0 (u0 = elasticPeak, the elastic system's peak displacement) whose ductility um / uy is
// the target: on the grid fy = u0 w^2 0.98^k, scanned downward from the elastic one, the first
// interval over which the ductility passes the target is refined to a relative 1e-10 in fy by the
// ITP method (regula falsi, truncated and projected: never more trials than a bisection's and
// one). The scan strides over up to 16 grid points at once where a ductility growing as 1 / fy^3
// from the last point's would stay below every target still sought, and scans a stride that
// passes a target again point by point, so that it finds the first grid interval unless the
// ductility rises above a target and falls below it again within a stride. system.yieldDisplacement
// is ignored. results has nTargets entries. Returns the number of responses computed (the
// strength trials, the elastic system's own response not counted). A scan trial whose ductility
// is seen to reach what its decision asks ends there (newmarkPeak, trialPeak); with a workspace of
// kTraceColumns * nSamples doubles, the exact integrator's trials also start from the elastic
// system's trace and end once they settle (trialPeak). The results are the same bit for bit.
std::int32_t constantDuctility(const double* record,
                               std::int32_t nSamples,
                               double timeStep,
                               const BilinearSystem& system,
                               InelasticMethod method,
                               std::int32_t subSteps,
                               double elasticPeak,
                               const double* targets,
                               std::int32_t nTargets,
                               StrengthResult* results,
                               double* workspace = nullptr) noexcept;

}  // namespace structnum::detail

#endif  // STRUCTNUM_INELASTIC_INELASTIC_KERNELS_HPP
