// The plan of the transform of one length, made once and shared (transform.cpp), and the passes
// that run it on the lanes (transform_passes.hpp, transform_lanes.cpp). Private to the transform's
// files and the tests.
#ifndef STRUCTNUM_MEASURES_TRANSFORM_PLAN_HPP
#define STRUCTNUM_MEASURES_TRANSFORM_PLAN_HPP

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace structnum::detail {

// The largest prime factor up to which the mixed-radix transform is used: its cost is n times the
// sum of the prime factors. Above it, Bluestein's chirp transform.
constexpr std::size_t kLargestRadix = 64;

// One level of the decimation in time: blocks of n = p m values, each combining p transforms of
// length m (the p blocks of the level below) by the defining sum of length p.
struct TransformLevel {
  std::size_t p = 0, m = 0, n = 0;
  // The twiddle of value r of sub-transform k: entry r k (N / n) of the table of the whole
  // length N, at (r - 1) m + k for r = 1..p-1.
  std::vector<double> twiddleRe, twiddleIm;
  std::vector<double> rootRe, rootIm;  // entry j N / p, j = 0..p-1: exp(-2 pi i j / p)
};

struct TransformPlan {
  std::size_t total = 0;
  std::size_t width = 1;               // the lanes of the path it was made for
  std::vector<TransformLevel> levels;  // bottom-up
  // The levels 0..across-1 run across the lanes (each lane a chunk of total / width values, kept
  // interleaved); leaf[i] is the input index of position i of the first layout.
  std::size_t across = 0;
  std::vector<std::uint32_t> leaf;
  std::vector<std::size_t> laneOf;  // the chunk of each lane of the interleaved layout
  bool consecutiveLeaves = false;   // leaf[j width + l] = leaf[j width] + l
  // Bluestein's transform (chirpLength > 0): the chirp exp(-i pi j^2 / n), the power-of-two plan
  // and the transform of the wrapped conjugate chirp.
  std::size_t chirpLength = 0;
  std::shared_ptr<const TransformPlan> inner;
  std::vector<double> chirpRe, chirpIm, chirpSpectrumRe, chirpSpectrumIm;

  std::size_t values() const noexcept;  // the table entries it holds
};

// The plan of length n >= 2 for `width` lanes, from the plans kept or made and kept.
std::shared_ptr<const TransformPlan> transformPlan(std::size_t n, std::size_t width);
std::shared_ptr<const TransformPlan> makeTransformPlan(std::size_t n, std::size_t width);

// The widest lane path of this processor: 8 (AVX-512), 4 (AVX2), 2 or 1.
std::size_t laneWidth() noexcept;

// X_k, k = 0..total/2, of total real samples a.
void runRealTransform(const TransformPlan& plan, const double* a, double* re, double* im);
// The whole complex transform of (inRe, inIm), for a mixed-radix plan.
void runComplexTransform(const TransformPlan& plan,
                         const double* inRe,
                         const double* inIm,
                         double* outRe,
                         double* outIm);

// realDft on the lane path of the given width (0: the widest; at most the widest there is).
void realDftWidth(const double* a,
                  std::size_t n,
                  std::vector<double>& re,
                  std::vector<double>& im,
                  std::size_t width);

}  // namespace structnum::detail

#endif  // STRUCTNUM_MEASURES_TRANSFORM_PLAN_HPP
