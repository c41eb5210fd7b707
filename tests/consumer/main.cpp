// Links the installed C++ API and computes a spectrum; a bad damping is reported by exception.
#include <cstdio>
#include <stdexcept>
#include <structnum/structnum.hpp>
#include <vector>

int main() {
  const structnum::TimeFunction f = structnum::syntheticAcceleration();
  const std::vector<double> record = structnum::resample(f.times, f.values, 0.01);
  const std::vector<double> freqs = structnum::frequencyList({}, std::vector<double>{0.2, 1.0});
  const structnum::Spectrum s = structnum::spectrum(record, 0.01, freqs, std::vector<double>{0.05},
                                                    structnum::SubSteps::automatic);
  std::printf("consumer_cpp: PSA(1 s) = %g g\n", s.curves[0].psa[0]);
  try {
    structnum::spectrum(record, 0.01, freqs, std::vector<double>{1.5});
    return 1;
  } catch (const std::invalid_argument& e) {
    std::printf("consumer_cpp: %s\n", e.what());
  }
  return s.curves[0].psa[0] > 0.0 ? 0 : 1;
}
