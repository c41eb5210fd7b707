// Wall-clock time of one batch of the C++ API's spectra over records read from a file, for
// bench/python_batch.py to set beside the same batch called from Python. The file holds, in the
// machine's byte order: the number of records, of samples per record and of frequencies (64-bit
// unsigned each), the time step, the frequencies, then the records one after the other (doubles).
//   batch_time FILE JOBS REPEATS auto|one
// prints the best and the median seconds of REPEATS runs (after one run to warm up), and a digest
// of the bits of every result, which the same batch from Python must give too.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "structnum/spectra.hpp"

namespace {

template <typename T>
void read(std::ifstream& in, T* values, std::size_t n) {
  in.read(reinterpret_cast<char*>(values), static_cast<std::streamsize>(n * sizeof(T)));
  if (!in) throw std::runtime_error("the input file is shorter than its counts say");
}

// FNV-1a over the bits of every value of every curve, record by record.
std::uint64_t digest(const std::vector<structnum::Spectrum>& results) {
  std::uint64_t h = 14695981039346656037ull;
  for (const structnum::Spectrum& s : results) {
    for (const structnum::SpectrumCurve& c : s.curves) {
      for (const structnum::Quantity q : structnum::kQuantities) {
        for (const double v : c[q]) {
          std::uint64_t bits;
          std::memcpy(&bits, &v, sizeof bits);
          for (int b = 0; b < 8; ++b) {
            h ^= (bits >> (8 * b)) & 0xffu;
            h *= 1099511628211ull;
          }
        }
      }
    }
  }
  return h;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: batch_time FILE JOBS REPEATS auto|one\n");
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  std::uint64_t counts[3];
  double dt = 0.0;
  read(in, counts, 3);
  read(in, &dt, 1);
  std::vector<double> frequencies(counts[2]);
  read(in, frequencies.data(), frequencies.size());
  std::vector<double> samples(counts[0] * counts[1]);
  read(in, samples.data(), samples.size());
  std::vector<structnum::RecordView> records;
  for (std::size_t k = 0; k < counts[0]; ++k) {
    records.push_back({std::span<const double>(samples).subspan(k * counts[1], counts[1]), dt});
  }
  const auto jobs = static_cast<unsigned>(std::strtoul(argv[2], nullptr, 10));
  const int repeats = std::atoi(argv[3]);
  const auto rule =
      std::string(argv[4]) == "one" ? structnum::SubSteps::one : structnum::SubSteps::automatic;
  const std::vector<double> dampings = {0.05};
  std::vector<structnum::Spectrum> results =
      structnum::spectra(records, frequencies, dampings, rule, jobs);
  std::vector<double> seconds;
  for (int r = 0; r < repeats; ++r) {
    const auto start = std::chrono::steady_clock::now();
    results = structnum::spectra(records, frequencies, dampings, rule, jobs);
    seconds.push_back(
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  std::sort(seconds.begin(), seconds.end());
  std::printf("%.9f %.9f %016llx\n", seconds.front(), seconds[seconds.size() / 2],
              static_cast<unsigned long long>(digest(results)));
  return 0;
}
