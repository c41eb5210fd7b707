// Newmark's average-acceleration method (gamma = 1/2, beta = 1/4) for the bilinear system, with
// Newton iteration on the force of each step (Chopra, Dynamics of Structures, Table 5.7.2): the
// force by return mapping from the last converged state (kinematic hardening), its tangent, and
// the effective stiffness a1 + kT. The energies by the trapezoidal rule over each sub-step.
#include <cmath>
#include <cstdint>
#include <limits>

#include "inelastic/inelastic_kernels.hpp"

namespace structnum::detail {

namespace {

// The bilinear force at u from the converged elastic deformation e0 at u0: the deformation e,
// the force fs = alpha k u + (1 - alpha) k e and the tangent stiffness.
struct Force {
  double e, fs, tangent;
  bool yielding;
};

Force forceAt(double u, double u0, double e0, double k, double alpha, double uy) {
  double e = e0 + (u - u0);
  bool yielding = false;
  if (std::fabs(e) > uy) {
    e = e > 0.0 ? uy : 0.0 - uy;
    yielding = true;
  }
  return {e, (alpha * k) * u + ((1.0 - alpha) * k) * e, yielding ? alpha * k : k, yielding};
}

// The response; without the energies it ends once the ductility peak / uy reaches `enough`.
BilinearResponse integrate(const double* record,
                           std::int32_t nSamples,
                           double timeStep,
                           const BilinearSystem& s,
                           std::int32_t subSteps,
                           bool energies,
                           double enough) {
  const double k = s.omega * s.omega;
  const double c = (2.0 * s.damping) * s.omega;
  const double alpha = s.hardening;
  const double uy = s.yieldDisplacement;
  const double dt = timeStep / static_cast<double>(subSteps);
  const double a1 = 4.0 / (dt * dt) + 2.0 * c / dt;
  const double a2 = 4.0 / dt + c;
  BilinearResponse r;
  double u = 0.0, v = 0.0, e = 0.0;
  double acc = 0.0 - record[0];  // relative acceleration at rest under the first sample
  bool wasYielding = false;
  double agPrev = record[0];
  for (std::int32_t i = 0; i + 1 < nSamples; ++i) {
    const double da = (record[i + 1] - record[i]) / static_cast<double>(subSteps);
    for (std::int32_t j = 1; j <= subSteps; ++j) {
      const double ag = j == subSteps ? record[i + 1] : record[i] + static_cast<double>(j) * da;
      const double pHat = ((0.0 - ag) + a1 * u) + (a2 * v + acc);
      double uNew = u;
      Force f = forceAt(uNew, u, e, k, alpha, uy);
      for (int iter = 0; iter < 50; ++iter) {
        const double residual = pHat - f.fs - a1 * uNew;
        const double du = residual / (f.tangent + a1);
        uNew += du;
        f = forceAt(uNew, u, e, k, alpha, uy);
        if (std::fabs(du) <= 0x1p-50 * std::fabs(uNew)) break;
      }
      const double du = uNew - u;
      const double vNew = (2.0 / dt) * du - v;
      const double accNew = (4.0 / (dt * dt)) * du - (4.0 / dt) * v - acc;
      if (f.yielding && !wasYielding) ++r.excursions;
      wasYielding = f.yielding;
      if (energies) {
        r.inputEnergy -= ((agPrev + ag) / 2.0) * du;
        r.dampingEnergy += c * (((v + vNew) / 2.0) * du);
        r.hystereticEnergy += ((1.0 - alpha) * k) * uy * std::fabs(du - (f.e - e));
      }
      u = uNew;
      v = vNew;
      acc = accNew;
      e = f.e;
      agPrev = ag;
      const double magnitude = std::fabs(u);
      if (r.peakDisplacement < magnitude) {
        r.peakDisplacement = magnitude;
        if (!energies && r.peakDisplacement / uy >= enough) return r;
      }
    }
  }
  if (energies) {
    r.kineticEnergy = v * v / 2.0;
    r.strainEnergy = (alpha * k) * (u * u) / 2.0 + ((1.0 - alpha) * k) * (e * e) / 2.0;
  }
  return r;
}

}  // namespace

BilinearResponse bilinearNewmark(const double* record,
                                 std::int32_t nSamples,
                                 double timeStep,
                                 const BilinearSystem& s,
                                 std::int32_t subSteps,
                                 bool energies) noexcept {
  return integrate(record, nSamples, timeStep, s, subSteps, energies,
                   std::numeric_limits<double>::infinity());
}

double newmarkPeak(const double* record,
                   std::int32_t nSamples,
                   double timeStep,
                   const BilinearSystem& s,
                   std::int32_t subSteps,
                   double enough) noexcept {
  return integrate(record, nSamples, timeStep, s, subSteps, false, enough).peakDisplacement;
}

}  // namespace structnum::detail
