// The settings that the host chooses once through INITRS and that the spectrum and plotting
// kernels read. Kernels take them as an argument; the exported routines pass the library's one
// static instance.
#ifndef STRUCTNUM_FRAME_SETTINGS_HPP
#define STRUCTNUM_FRAME_SETTINGS_HPP

#include <cstdint>

namespace structnum::detail {

// 1.0e-5 held in single precision: values closer than this (absolute) count as equal.
constexpr double kTolerance = static_cast<double>(1.0e-5f);
static_assert(kTolerance == 9.999999747378752e-06);

struct SharedSettings {
  double pi = 0.0;                // atan(1) * 4
  double tolerance = 0.0;         // kTolerance
  std::int32_t abscissaKind = 0;  // 1: frequencies stay; otherwise plot against periods
  std::int32_t xAxisKind = 0;     // 1: linear, 2: logarithmic
  std::int32_t spectrumKind = 0;  // 1 Sd, 2 Sv, 3 w*Sd, 4 Sa, 5 Sd*w^2
  std::int32_t yAxisKind = 0;     // 1: linear, 2: logarithmic
};

// The settings INITRS stores: the four selectors unchanged, and the two constants.
SharedSettings INITRS(std::int32_t abscissaKind,
                      std::int32_t xAxisKind,
                      std::int32_t spectrumKind,
                      std::int32_t yAxisKind) noexcept;

}  // namespace structnum::detail

#endif  // STRUCTNUM_FRAME_SETTINGS_HPP
