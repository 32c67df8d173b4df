// The driver's sprite and text settings after start-up.
#include <gtest/gtest.h>

#include "driver/program.h"
#include "hosts/headless/headless_host.h"
#include "support/test_level.h"

namespace driver {
namespace {

TEST(ProgramGraphicsTest, SpritesAndTextArePointedAtTheBackBuffer) {
  for (const bool withSprites : {true, false}) {
    SCOPED_TRACE(withSprites);
    // A fresh folder for each pass: the second pass must not find the SPRITELIB.DAT the first one
    // wrote.
    testing_support::TempDir dir;
    testing_support::TestLevel().write(dir.path() / "EDITOR.DAT");
    const std::vector<uint8_t> library = {0x02, 0x00, 0x00, 0x00, 0x01, 9, 0x00, 0x00};
    if (withSprites) testing_support::writeFile(dir.path() / "SPRITELIB.DAT", library);
    // Host, machine and program are declared in this order because each is built on the one before
    // and must be destroyed ahead of it.
    hosts::HeadlessHost host;
    platform::Machine machine{host, {.currentDirectory = dir.path()}};
    Program program{machine, {.lastFrame = 1}};
    // A missing library changes nothing else: the game runs without sprites.
    ASSERT_EQ(program.run(), 0);
    // 8 bytes with the file, 0 without it.
    EXPECT_EQ(program.sprites.spriteLibrarySize(), withSprites ? library.size() : 0u);
    EXPECT_EQ(program.sprites.spriteSurface(), program.video.backBuffer);
    // 2565 is 8 * 320 + 5, so sprite position (0, 0) falls on row 8, column 5, the top-left pixel
    // of the room.
    EXPECT_EQ(program.sprites.spriteOrigin(), program.video.backBuffer + 2565);
    EXPECT_EQ(program.text.textSurface, program.video.backBuffer);
    EXPECT_EQ(program.text.textPaper, 255);
  }
}

}  // namespace
}  // namespace driver
