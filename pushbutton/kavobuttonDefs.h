// What the push button's sources share: the system colour values it keeps in
// its properties and the editor's one rounding rule (RoundEven) for its arithmetic.
#pragma once

#include <cstdint>

#include "imaging/Rounding.h"

namespace kavo {

// System colour values: the high bit set and the system colour's index below.
constexpr uint32_t kSysAppWorkspace = 0x8000000Cu;
constexpr uint32_t kSysButtonFace = 0x8000000Fu;
constexpr uint32_t kSysGrayText = 0x80000011u;
constexpr uint32_t kSysButtonText = 0x80000012u;

// The smallest side of the control in pixels (220 twips).
constexpr int kMinSide = 15;

}  // namespace kavo
