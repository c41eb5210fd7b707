// Inelastic response spectra of ground-acceleration records: the response of a single-degree-of-
// freedom system with a bilinear force-deformation relation, and its constant-ductility and
// constant-strength spectra.
//
// The system is mass-normalised: u'' + 2 zeta w u' + fs(u) / m = -ag(t), with w = 2 pi / T, the
// viscous damping zeta on the initial stiffness, and fs bilinear with kinematic hardening:
// initial stiffness k = m w^2, yield force fy = k uy, post-yield stiffness alpha k (alpha = 0 is
// elastic-perfectly-plastic). It starts at rest; the ground acceleration is linear between
// samples. Displacements are in the record's acceleration unit times s^2, energies per unit mass
// in that unit times s^2 squared per s^2 (cm^2/s^2 for a record in cm/s2).
//
// Every function checks its inputs before any arithmetic and throws std::invalid_argument naming
// the argument and the offending value; positions in messages count from 1.
#ifndef STRUCTNUM_INELASTIC_HPP
#define STRUCTNUM_INELASTIC_HPP

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "structnum/records.hpp"
#include "structnum/spectra.hpp"

namespace structnum {

// How the bilinear system is advanced over the record.
//   exact:   in each state (elastic, or yielding in the direction of motion) the system is linear
//            under a linear ground acceleration and is advanced by its closed-form solution; each
//            change of state within a step is found on the closed form to rounding (bracketing
//            at 16 points per elastic period or closer, then the Illinois method), the system
//            advanced to it and the step continued in the new state. The default.
//   newmark: Newmark's average-acceleration method (gamma = 1/2, beta = 1/4) with Newton
//            iteration on the bilinear force, each record step divided into newmarkSubSteps.
enum class InelasticIntegrator { exact, newmark };

// "exact", "newmark".
std::string_view name(InelasticIntegrator integrator) noexcept;

struct InelasticOptions {
  double hardening = 0.0;  // alpha, post-yield over initial stiffness, in [0, 1)
  InelasticIntegrator integrator = InelasticIntegrator::exact;
  int newmarkSubSteps = 1;  // sub-steps per record step of the Newmark method, at least 1
};

// The response of one system to a record. The peak displacement um is the largest |u| at the
// record's samples (the sub-steps' ends for Newmark) and at the instants the state changes (the
// exact integrator's, among them every yielding peak); the ductility is um / uy; excursions count
// the entries into a yielding state. The energies are those at the end of the record, per unit
// mass: the relative input energy -integral ag du (Uang and Bertero, 1990), the damping energy
// integral c u'^2 dt, the kinetic energy u'^2 / 2, the recoverable strain energy, and the
// hysteretic energy (1 - alpha) k uy times the accumulated plastic deformation. The input energy
// is the sum of the other four. stalledSteps counts the record steps of the exact integrator in
// which more than 32 changes of state were met, the rest of each taken in one state (none has
// been seen on real records; a non-zero count says the numbers are not exact).
struct InelasticResponse {
  double peakDisplacement = 0.0;
  double ductility = 0.0;
  int excursions = 0;
  double inputEnergy = 0.0;
  double dampingEnergy = 0.0;
  double kineticEnergy = 0.0;
  double strainEnergy = 0.0;
  double hystereticEnergy = 0.0;
  int stalledSteps = 0;
};

// The response of the system of period T [s], damping ratio and yield displacement uy (in the
// record's unit times s^2; +infinity gives the elastic system) to `record`.
// Throws: std::invalid_argument when the record has fewer than 2 samples or a non-finite one, the
// step or the period is not positive and finite, the damping or the hardening is outside [0, 1),
// uy is not positive, or newmarkSubSteps is below 1.
InelasticResponse inelasticResponse(std::span<const double> record,
                                    double timeStep,
                                    double period,
                                    double damping,
                                    double yieldDisplacement,
                                    const InelasticOptions& options = {});

// How a spectrum point was found.
//   reached:      the ductility reached is the target (to a relative 1e-6)
//   jump:         the ductility jumps across the target at the strength found: the point gives the
//                 strength and the ductility reached there, which is not the target
//   notReached:   no yield strength down to 1/1000 of the elastic strength reaches the target: the
//                 point's numbers are NaN
//   zeroResponse: the elastic response is zero, so no strength is defined: NaN
enum class InelasticStatus { reached, jump, notReached, zeroResponse };

// "reached", "jump", "not-reached", "zero-response".
std::string_view name(InelasticStatus status) noexcept;

// One point of an inelastic spectrum: the system, the strength and what it gives. Cy = fy / (m
// g); R = fy,elastic / fy, the elastic strength being k times the elastic system's peak
// displacement; the pseudo-acceleration is w^2 uy = Cy g. Displacements, accelerations and
// energies in the record's unit as InelasticResponse. `reason` says why a point that is not
// reached is so, or that its response had stalled steps (empty otherwise).
struct InelasticPoint {
  double period = 0.0;
  double damping = 0.0;
  double targetDuctility = 0.0;  // NaN in constant-strength spectra
  double ductility = 0.0;        // reached
  double yieldCoefficient = 0.0;
  double yieldDisplacement = 0.0;
  double peakDisplacement = 0.0;
  double pseudoAcceleration = 0.0;
  double strengthReduction = 0.0;
  int excursions = 0;
  double hystereticEnergy = 0.0;
  double inputEnergy = 0.0;
  InelasticStatus status = InelasticStatus::reached;
  std::string reason;
};

// The points of a spectrum, damping by damping, then target by target (ductility or strength),
// then period by period, in the orders given: point (d, j, i) is points[(d * nTargets + j) *
// nPeriods + i].
struct InelasticSpectrum {
  std::vector<double> periods;
  std::vector<double> dampings;
  std::vector<double> targets;  // ductilities, or the strengths as given
  std::vector<InelasticPoint> points;
};

// Constant-ductility spectra: for each period, damping and target ductility mu, the largest yield
// strength whose ductility is mu (several strengths can give the same ductility). The strengths
// fy = fy,elastic 0.98^n are scanned downward from the elastic one (several at a stride while the
// ductility is far below every mu still sought, a stride that passes one scanned again point by
// point), and the first interval over which the ductility passes mu is refined to a relative
// 1e-10 in fy (the ITP method: never more trials than a bisection's and one). `unit` is the
// record's, for Cy. The periods and dampings are spread over `jobs` threads; the numbers do not
// depend on jobs.
// Throws: std::invalid_argument as inelasticResponse, and when a list is empty, a ductility is
// below 1 or not finite, or jobs is 0.
InelasticSpectrum constantDuctilitySpectrum(std::span<const double> record,
                                            double timeStep,
                                            AccelerationUnit unit,
                                            std::span<const double> periods,
                                            std::span<const double> dampings,
                                            std::span<const double> ductilities,
                                            const InelasticOptions& options = {},
                                            unsigned jobs = defaultJobs());

// What the strengths of a constant-strength spectrum give: Cy = fy / (m g), or R = fy,elastic /
// fy.
enum class StrengthMeasure { yieldCoefficient, strengthReduction };

// Constant-strength spectra: the ductility of each system at each given strength.
// Throws: std::invalid_argument as constantDuctilitySpectrum, and when a strength is not positive
// and finite.
InelasticSpectrum constantStrengthSpectrum(std::span<const double> record,
                                           double timeStep,
                                           AccelerationUnit unit,
                                           std::span<const double> periods,
                                           std::span<const double> dampings,
                                           std::span<const double> strengths,
                                           StrengthMeasure measure,
                                           const InelasticOptions& options = {},
                                           unsigned jobs = defaultJobs());

}  // namespace structnum

#endif  // STRUCTNUM_INELASTIC_HPP
