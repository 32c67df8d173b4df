// The world key: FNV-1a as published, and one key for the same files in a save and a page.
#include "core/world_key.h"

#include <gtest/gtest.h>

#include "app/saves.h"
#include "assets/export_html.h"

namespace {

TEST(WorldKey, IsFnv1aOfItsBytes) {
  // The published 64-bit FNV-1a values.
  const struct {
    std::string_view text;
    const char* hex;
  } cases[] = {{"", "cbf29ce484222325"}, {"a", "af63dc4c8601ec8c"}, {"foobar", "85944171f73967e8"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.text));
    core::Fnv1a fnv;
    fnv.mix(c.text);
    EXPECT_EQ(fnv.hex(), c.hex);
  }
}

TEST(WorldKey, ASaveAndAnExportedPageNameOneWorldAlike) {
  const platform::MemoryFolder files = {{"EDITOR.DAT", {1, 2, 3}}, {"SPRITELIB.DAT", {4}}};
  const std::vector<assets::EmbeddedFile> embedded = {{"EDITOR.DAT", {1, 2, 3}},
                                                      {"SPRITELIB.DAT", {4}}};
  const std::string key = app::worldHash(files);
  EXPECT_EQ(assets::worldKey(embedded), key);
  // A byte moved from one file to the next is another world: the sizes are in the key.
  const platform::MemoryFolder moved = {{"EDITOR.DAT", {1, 2}}, {"SPRITELIB.DAT", {3, 4}}};
  EXPECT_NE(app::worldHash(moved), key);
  const platform::MemoryFolder renamed = {{"EDITOR.DAX", {1, 2, 3}}, {"SPRITELIB.DAT", {4}}};
  EXPECT_NE(app::worldHash(renamed), key);
}

}  // namespace
