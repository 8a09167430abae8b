// The fixed colours of the look, indices of the standard 16-colour palette.
#pragma once

#include <cstdint>

namespace egadesk::look {

constexpr int kBlack = 0;
constexpr int kGrey = 7;
constexpr int kDarkGrey = 8;
constexpr int kWhite = 15;
constexpr int16_t kSolid = -1;  // DrawBox line style: every pixel

}  // namespace egadesk::look
