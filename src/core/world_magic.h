// The first eight bytes of every world file (WORLD.DAT): "TBWORLD" and a DOS end-of-file
// byte, so that typing the file shows only its name. Here, below every layer, so that what
// names a file's kind knows a world file wherever it is found.
#pragma once

#include <cstdint>

namespace core {

inline constexpr uint8_t worldFileMagic[8] = {0x54, 0x42, 0x57, 0x4F, 0x52, 0x4C, 0x44, 0x1A};

}  // namespace core
