// The reel pictures and the icon, drawn pixel by pixel.
//
// Every value comes from additions, multiplications, divisions and square
// roots of doubles, which IEEE 754 rounds exactly, and from a fixed integer
// hash instead of a random generator, so the same bytes come out on every
// machine. The build compiles this with floating-point contraction off, so
// no fused multiply-add can change a result either.
#pragma once

#include "image_files.h"

namespace fartolet::assets {

inline constexpr int kSymbolSize = 85;

inline constexpr Rgb kLemonBackground{255, 0, 0};
inline constexpr Rgb kGrapesBackground{0, 72, 255};
inline constexpr Rgb kBananaBackground{54, 255, 0};
inline constexpr Rgb kAppleBackground{255, 252, 0};

RgbImage DrawLemon();
RgbImage DrawGrapes();
RgbImage DrawBanana();
RgbImage DrawApple();

// The flat banana of the icon, in indices of the standard palette.
IconPixels DrawIcon();

} // namespace fartolet::assets
