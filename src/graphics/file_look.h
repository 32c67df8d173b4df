// What a data file's bytes look like, in the words of every message about a file that is not
// what it should be: the game's own on the desktop and the page, and the asset tool's.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace graphics {

// The kind of file the bytes plainly are: "an empty file", "a PNG image", "a Tiled map", "a
// Tiled tileset", "an XML file", "a text file", "a world file" (by its magic), "a sprite
// library" (a whole, readable one) or "binary data".
std::string describeContent(std::span<const uint8_t> bytes);

// Whether the bytes read as a whole sprite library: at most 65535 bytes, a table of offsets
// that begins the data, and every sprite's runs ending inside the file.
bool readsAsSpriteLibrary(std::span<const uint8_t> bytes);

// The number of sprites in the table of a library that readsAsSpriteLibrary, sprites 0 to
// count - 1; none for bytes that do not read as one.
std::optional<std::size_t> spriteLibraryCount(std::span<const uint8_t> bytes);

// What is wrong with `bytes` as a level file (EDITOR.DAT), as words that follow the file's
// name ("is a Tiled map, not a level file; to make a level of it: ..."), with the fix where
// there is one; nothing when they are a level's 94576 bytes.
std::optional<std::string> levelFileFault(std::span<const uint8_t> bytes);

// What is wrong with `bytes` as a sprite library (SPRITELIB.DAT) when they are plainly another
// kind of file (a PNG, a Tiled file, text, nothing), in the same form; nothing otherwise, a
// damaged library being told by its own checks.
std::optional<std::string> spriteFileFault(std::span<const uint8_t> bytes);

}  // namespace graphics
