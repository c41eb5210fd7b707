// Synthetic pairs of AT2 files for the record index's tests and benchmark: each pair's two
// components are sums of a few sines under an envelope, different for every pair, so that their
// spectra and misfits differ; written as the NGA databases write AT2 files (four header lines,
// five values a line).
#ifndef STRUCTNUM_TESTS_INDEX_SYNTHETIC_RECORDS_HPP
#define STRUCTNUM_TESTS_INDEX_SYNTHETIC_RECORDS_HPP

#include <cmath>
#include <cstddef>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace structnum::testing {

// The file of component `azimuth` of pair k under `folder`: "P0007_SYN090.AT2".
inline std::filesystem::path syntheticComponentPath(const std::filesystem::path& folder,
                                                    std::size_t k,
                                                    int azimuth) {
  char name[64];
  std::snprintf(name, sizeof name, "P%04zu_SYN%03d.AT2", k, azimuth);
  return folder / name;
}

// Writes pair k (components 090 and 360) of `samples` samples at 0.01 s; event k / eventsPer.
inline void writeSyntheticPair(const std::filesystem::path& folder,
                               std::size_t k,
                               std::size_t samples = 1000,
                               std::size_t pairsPerEvent = 3) {
  std::filesystem::create_directories(folder);
  const std::size_t event = k / pairsPerEvent;
  for (const int azimuth : {90, 360}) {
    std::ofstream out(syntheticComponentPath(folder, k, azimuth));
    out << "PEER NGA STRONG MOTION DATABASE RECORD\n";
    out << "Event-" << event << ", 1/" << (event % 28 + 1) << "/2000, Station-" << k << ", "
        << azimuth << "\n";
    out << "ACCELERATION TIME SERIES IN UNITS OF G\n";
    out << "NPTS=" << samples << ", DT= .0100 SEC\n";
    const double phase = azimuth == 90 ? 0.0 : 1.3;
    const double f1 = 0.5 + 0.37 * static_cast<double>(k % 11);
    const double f2 = 2.0 + 0.61 * static_cast<double>(k % 7);
    const double amplitude = 0.05 + 0.02 * static_cast<double>(k % 13);
    char value[32];
    for (std::size_t i = 0; i < samples; ++i) {
      const double t = 0.01 * static_cast<double>(i);
      const double envelope = t * std::exp(-t / 2.0);
      const double a = amplitude * envelope *
                       (std::sin(6.283185307179586 * f1 * t + phase) +
                        0.5 * std::sin(6.283185307179586 * f2 * t + 2.0 * phase));
      std::snprintf(value, sizeof value, "%15.7E", a);
      out << value << ((i % 5 == 4 || i + 1 == samples) ? "\n" : "");
    }
  }
}

}  // namespace structnum::testing

#endif  // STRUCTNUM_TESTS_INDEX_SYNTHETIC_RECORDS_HPP
