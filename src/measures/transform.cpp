// The discrete Fourier transform of a record from a plan made once per length and kept: the
// mixed-radix decimation in time over the smallest prime factor at each level, or Bluestein's
// chirp transform where the length has a prime factor above 64, with every twiddle and root an
// exact entry of unitCircle's table. Each value of each level is the same sum of the same rounded
// products as the recursive form's (the defining sum of length p over complex values, timesConj
// below), whatever the order the levels and the lanes visit them in, so every lane path gives the
// plain path's bits, and those are the same on every platform.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

#include "measures/fourier_kernels.hpp"
#include "measures/transform_plan.hpp"

namespace structnum::detail {

namespace {

std::size_t smallestFactor(std::size_t n) noexcept {
  if (n % 2 == 0) return 2;
  for (std::size_t p = 3; p <= n / p; p += 2) {
    if (n % p == 0) return p;
  }
  return n;
}

std::size_t largestFactor(std::size_t n) noexcept {
  std::size_t largest = 1;
  while (n > 1) {
    const std::size_t p = smallestFactor(n);
    largest = p;
    while (n % p == 0) n /= p;
  }
  return largest;
}

// The leaf position of each input index: the recursive form transforms in + r stride (every p-th
// value) into out + r m, so a leaf's position is sum r_i m_i and its input index sum r_i stride_i.
void leafOrder(std::size_t in,
               std::size_t stride,
               std::size_t n,
               std::size_t out,
               std::vector<std::uint32_t>& order) {
  if (n == 1) {
    order[out] = static_cast<std::uint32_t>(in);
    return;
  }
  const std::size_t p = smallestFactor(n), m = n / p;
  for (std::size_t r = 0; r < p; ++r) leafOrder(in + r * stride, stride * p, m, out + r * m, order);
}

}  // namespace

std::shared_ptr<const TransformPlan> makeTransformPlan(std::size_t n, std::size_t width) {
  auto plan = std::make_shared<TransformPlan>();
  plan->total = n;
  plan->width = width;
  if (n > 2 && largestFactor(n) > kLargestRadix) {
    std::size_t length = 1;
    while (length < 2 * n - 1) length *= 2;
    plan->chirpLength = length;
    plan->inner = transformPlan(length, width);
    std::vector<double> c, s;
    unitCircle(2 * n, c, s);
    plan->chirpRe.resize(n);
    plan->chirpIm.resize(n);
    for (std::size_t j = 0; j < n; ++j) {
      const auto index = static_cast<std::size_t>((static_cast<std::uint64_t>(j) * j) %
                                                  (2 * static_cast<std::uint64_t>(n)));
      plan->chirpRe[j] = c[index];
      plan->chirpIm[j] = -s[index];
    }
    // The transform of the conjugate chirp wrapped around, the same for every record.
    std::vector<double> vr(length, 0.0), vi(length, 0.0);
    vr[0] = plan->chirpRe[0];
    vi[0] = -plan->chirpIm[0];
    for (std::size_t j = 1; j < n; ++j) {
      vr[j] = vr[length - j] = plan->chirpRe[j];
      vi[j] = vi[length - j] = -plan->chirpIm[j];
    }
    plan->chirpSpectrumRe.resize(length);
    plan->chirpSpectrumIm.resize(length);
    runComplexTransform(*plan->inner, vr.data(), vi.data(), plan->chirpSpectrumRe.data(),
                        plan->chirpSpectrumIm.data());
    return plan;
  }
  std::vector<double> c, s;
  unitCircle(n, c, s);
  // The levels from the top (the whole length) down, then reversed: bottom-up.
  std::size_t length = n, step = 1;
  while (length > 1) {
    TransformLevel level;
    level.p = smallestFactor(length);
    level.m = length / level.p;
    level.n = length;
    level.twiddleRe.resize((level.p - 1) * level.m);
    level.twiddleIm.resize((level.p - 1) * level.m);
    for (std::size_t r = 1; r < level.p; ++r) {
      for (std::size_t k = 0; k < level.m; ++k) {
        const std::size_t index = r * k * step;  // r k < length, so below n
        level.twiddleRe[(r - 1) * level.m + k] = c[index];
        level.twiddleIm[(r - 1) * level.m + k] = s[index];
      }
    }
    const std::size_t rootStep = n / level.p;
    for (std::size_t j = 0; j < level.p; ++j) {
      level.rootRe.push_back(c[j * rootStep]);
      level.rootIm.push_back(s[j * rootStep]);
    }
    plan->levels.push_back(std::move(level));
    step *= plan->levels.back().p;
    length = plan->levels.back().m;
  }
  std::reverse(plan->levels.begin(), plan->levels.end());
  std::vector<std::uint32_t> order(n);
  leafOrder(0, 1, n, 0, order);
  // The lower levels run across `width` lanes, each lane a contiguous chunk of n / width values,
  // where every block of the level lies within one chunk: position j of lane l is kept at
  // j width + l, so that the lanes' values at j are one vector.
  if (width > 1 && n % width == 0) {
    const std::size_t chunk = n / width;
    while (plan->across < plan->levels.size() && chunk % plan->levels[plan->across].n == 0) {
      ++plan->across;
    }
  }
  plan->leaf.resize(n);
  if (plan->across > 0) {
    // Lane l of the interleaved layout holds chunk laneOf[l], with laneOf the bit reversal of
    // the lane's number: the top levels (radix 2, as width divides n) take every other value,
    // so then the lanes' leaves at each j are `width` consecutive input values.
    const std::size_t chunk = n / width;
    plan->laneOf.resize(width);
    for (std::size_t l = 0; l < width; ++l) {
      std::size_t reversed = 0;
      for (std::size_t bit = 1; bit < width; bit *= 2) {
        reversed = reversed * 2 + ((l & bit) != 0 ? 1 : 0);
      }
      plan->laneOf[l] = reversed;
    }
    plan->consecutiveLeaves = true;
    for (std::size_t j = 0; j < chunk; ++j) {
      for (std::size_t l = 0; l < width; ++l) {
        plan->leaf[j * width + l] = order[plan->laneOf[l] * chunk + j];
        if (plan->leaf[j * width + l] != plan->leaf[j * width] + l) plan->consecutiveLeaves = false;
      }
    }
  } else {
    plan->leaf = std::move(order);
  }
  return plan;
}

std::shared_ptr<const TransformPlan> transformPlan(std::size_t n, std::size_t width) {
  // The plans last used, up to kKeptPlanValues table entries in all (the oldest dropped first).
  constexpr std::size_t kKeptPlanValues = std::size_t{1} << 23;
  struct Kept {
    std::size_t n, width;
    std::shared_ptr<const TransformPlan> plan;
  };
  static std::mutex mutex;
  static std::vector<Kept> kept;  // the most recently used last
  {
    const std::lock_guard<std::mutex> lock(mutex);
    for (std::size_t i = 0; i < kept.size(); ++i) {
      if (kept[i].n == n && kept[i].width == width) {
        Kept found = kept[i];
        kept.erase(kept.begin() + static_cast<std::ptrdiff_t>(i));
        kept.push_back(found);
        return found.plan;
      }
    }
  }
  std::shared_ptr<const TransformPlan> plan = makeTransformPlan(n, width);
  const std::lock_guard<std::mutex> lock(mutex);
  kept.push_back({n, width, plan});
  std::size_t values = 0;
  for (const Kept& k : kept) values += k.plan->values();
  while (kept.size() > 1 && values > kKeptPlanValues) {
    values -= kept.front().plan->values();
    kept.erase(kept.begin());
  }
  return plan;
}

std::size_t TransformPlan::values() const noexcept {
  std::size_t v = leaf.size() + 2 * chirpRe.size() + 2 * chirpSpectrumRe.size();
  for (const TransformLevel& level : levels) v += 2 * level.twiddleRe.size();
  return v;
}

void realDft(const double* a, std::size_t n, std::vector<double>& re, std::vector<double>& im) {
  realDftWidth(a, n, re, im, 0);
}

void realDftWidth(const double* a,
                  std::size_t n,
                  std::vector<double>& re,
                  std::vector<double>& im,
                  std::size_t width) {
  re.resize(n / 2 + 1);
  im.resize(n / 2 + 1);
  if (n == 1) {
    re[0] = a[0];
    im[0] = 0.0;
    return;
  }
  const std::shared_ptr<const TransformPlan> plan =
      transformPlan(n, width == 0 ? laneWidth() : std::min(width, laneWidth()));
  runRealTransform(*plan, a, re.data(), im.data());
}

}  // namespace structnum::detail
