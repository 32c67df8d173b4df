// Run-length sprite library: loading and the blitter.
#include "graphics/sprite_library.h"

#include <algorithm>
#include <cstring>

#include "core/bytes.h"
#include "core/fatal_sites.h"
#include "core/runtime_error.h"
#include "core/short_string.h"
#include "graphics/frame.h"
#include "graphics/sprite_records.h"
#include "platform/machine.h"

namespace graphics {
namespace {

// A copy of n bytes as a few fixed-size moves, which the compiler makes into loads and stores:
// a sprite's runs are mostly 16 bytes or less, too short to pay for a call. Every move lies
// inside the n bytes; the overlapping ones write the same bytes twice.
inline void copyShort(uint8_t* to, const uint8_t* from, uint32_t n) {
  if (n >= 16) {
    for (uint32_t k = 0; k + 16 <= n; k += 16) std::memcpy(to + k, from + k, 16);
    std::memcpy(to + n - 16, from + n - 16, 16);
  } else if (n >= 8) {
    std::memcpy(to, from, 8);
    std::memcpy(to + n - 8, from + n - 8, 8);
  } else if (n >= 4) {
    std::memcpy(to, from, 4);
    std::memcpy(to + n - 4, from + n - 4, 4);
  } else {
    for (uint32_t k = 0; k < n; ++k) to[k] = from[k];
  }
}

}  // namespace

SpriteLibrary::SpriteLibrary(platform::Machine& machine)
    : machine_(machine), spriteSurface_(machine.vga().memory()) {}

bool SpriteLibrary::loadSpriteLibrary(std::string_view fileName) {
  const core::ShortString name(fileName);
  platform::Dos& dos = machine_.dos();
  platform::Runtime& runtime = machine_.runtime();
  // Opened for reading only: the file is never written, and a read-only copy must load.
  const auto opened = dos.open(name.view(), platform::DosAccess::read);
  if (!opened.ok()) return false;
  const uint16_t handle = opened.value;
  // Released by the block itself rather than by a size of 0, so that an empty file's block is
  // not left behind by the next load.
  if (spriteLibrary_ != nullptr) runtime.release(spriteLibrary_);
  spriteLibrary_ = nullptr;
  spriteLibrarySize_ = 0;
  const auto size = dos.fileSize(handle);
  if (!size.ok()) {
    dos.close(handle);
    return false;
  }
  if (size.value > maxFileBytes)
    core::raiseRuntimeError(core::RuntimeError::rangeCheck, core::fatalSite::spriteFileSize);
  spriteLibrarySize_ = static_cast<uint16_t>(size.value);
  spriteLibrary_ = runtime.allocate(spriteLibrarySize_, core::fatalSite::spriteAllocation);
  const auto got = dos.read(handle, spriteLibrary_, spriteLibrarySize_);
  const bool result = got.ok() && got.value == spriteLibrarySize_;
  dos.close(handle);  // A failure to close changes nothing.
  return result;
}

void SpriteLibrary::drawSprite(uint16_t n, uint16_t x, uint16_t y) {
  const uint32_t size = spriteLibrarySize_;
  const uint8_t* const library = spriteLibrary_;
  if (library == nullptr || 2u * n + 2 > size) return;  // no entry n in the block
  const auto position = static_cast<uint16_t>(spriteOrigin_ + y * spriteStride + x);
  walkSpriteRecords(library, size, core::peek16(library + 2u * n), [&](const SpriteRun& run) {
    const auto d = static_cast<uint16_t>(position + run.offset);
    if (uint32_t{d} + run.present <= frameBytes) {  // every run of a sprite inside the frame
      copyShort(spriteSurface_ + d, run.colours, run.present);
    } else {
      copyRun(d, run.colours, run.present);
    }
    return true;
  });
}

void SpriteLibrary::copyRun(uint16_t d, const uint8_t* from, uint16_t count) {
  // A run reaching past offset 65535 goes on at offset 0, as the 16-bit position wraps.
  const uint32_t beforeWrap = std::min<uint32_t>(count, 0x10000u - d);
  if (d < frameBytes) {
    std::memcpy(spriteSurface_ + d, from, std::min<uint32_t>(beforeWrap, frameBytes - d));
  }
  const uint32_t afterWrap = count - beforeWrap;
  if (afterWrap > 0) std::memcpy(spriteSurface_, from + beforeWrap, afterWrap);
}

}  // namespace graphics
