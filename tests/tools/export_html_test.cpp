// export-html: the page it writes, the archive, the world's key, and the worlds it refuses.
#include "assets/export_html.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include "authoring/asset_files.h"
#include "support/test_level.h"
#include "tools/tool_run.h"

namespace {

namespace fs = std::filesystem;
using testing_support::TempDir;
using testing_support::tool;
using testing_support::ToolRun;
using testing_support::writeFile;

const fs::path demoData = TARNBEL_DATA_DIR;
const fs::path demoSources = TARNBEL_ASSETS_DIR;
const fs::path packedWorlds = TARNBEL_WORLDS_DIR;

std::vector<uint8_t> bytesOf(const std::string& s) {
  return {s.begin(), s.end()};
}

// Each digit adds six bits at the low end, and a byte is taken off whenever eight or more are
// waiting. For "TWFu", T is 19 and W is 22, so after two digits bits is 19 * 64 + 22 = 1238 with
// count 12; count drops to 4 and 1238 >> 4 gives 77, the letter M. The input must be plain digits
// with no line breaks.
std::vector<uint8_t> fromBase64(const std::string& s) {
  static const std::string digits =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::vector<uint8_t> out;
  uint32_t bits = 0;
  int count = 0;
  for (const char c : s) {
    if (c == '=') break;
    bits = (bits << 6) | static_cast<uint32_t>(digits.find(c));
    if ((count += 6) >= 8) {
      count -= 8;
      out.push_back(static_cast<uint8_t>(bits >> count));
    }
  }
  return out;
}

// zlib's inflate with `windowBits` (31 for gzip, -15 for a raw stream).
std::vector<uint8_t> inflateBytes(const std::vector<uint8_t>& packed, int windowBits) {
  z_stream stream{};
  EXPECT_EQ(inflateInit2(&stream, windowBits), Z_OK);
  // The whole result must fit in these 4 MiB, since inflate is called once with Z_FINISH; a longer
  // one would not reach Z_STREAM_END and the check below would fail.
  std::vector<uint8_t> out(1u << 22);
  stream.next_in = const_cast<Bytef*>(packed.data());
  stream.avail_in = static_cast<uInt>(packed.size());
  stream.next_out = out.data();
  stream.avail_out = static_cast<uInt>(out.size());
  // For a gzip stream this result also means that the length and checksum in its trailer matched.
  EXPECT_EQ(inflate(&stream, Z_FINISH), Z_STREAM_END);
  out.resize(stream.total_out);
  inflateEnd(&stream);
  return out;
}

// The gzipped parts a page carries, as the page unpacks them.
std::vector<uint8_t> packedParts(const std::string& html) {
  const std::string marker = "packed: \"";
  // A page without the marker gives an empty result, which fails the comparison in the test rather
  // than stopping here. Base64 text has no quote in it, so the first quote after the marker ends
  // the data.
  const std::size_t start = html.find(marker);
  if (start == std::string::npos) return {};
  const std::size_t end = html.find('"', start + marker.size());
  return inflateBytes(fromBase64(html.substr(start + marker.size(), end - start - marker.size())),
                      31);
}

std::size_t occurrences(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  // The search goes on behind each match, so overlapping ones are not counted, and `what` must not
  // be empty or the position would never move.
  for (std::size_t at = 0; (at = text.find(what, at)) != std::string::npos; at += what.size()) ++n;
  return n;
}

// A page folder as the web build leaves it, small: index.html with the lines the tool puts
// inline, and scripts whose text would end their element early if put in as it is.
class ExportHtml : public ::testing::Test {
 protected:
  ExportHtml() {
    fs::create_directories(page / "data");
    const std::string index =
        "<!doctype html>\n<html>\n<head>\n<title>Tarnbel</title>\n"
        "<link rel=\"stylesheet\" href=\"page.css\">\n<link rel=\"icon\" href=\"data:,\">\n"
        "</head>\n<body>\n<canvas id=\"screen\"></canvas>\n"
        "<script src=\"tarnbel.js\"></script>\n<script src=\"page.js\"></script>\n</body>\n"
        "</html>\n";
    writeFile(page / "index.html", bytesOf(index));
    writeFile(page / "page.css", bytesOf("body { color: red; }\n"));
    // The closing tag stands here twice, in a string and, in capitals, in a comment, because HTML
    // ends a script at either spelling wherever it stands in the code.
    writeFile(page / "page.js", bytesOf("const end = '</script><b>';  // </SCRIPT>\n"));
    writeFile(page / "tarnbel.js", bytesOf("var createTarnbel = () => 1;\n"));
    writeFile(page / "tarnbel.wasm", wasm);
    writeFile(page / "opl.wasm", {0, 'a', 's', 'm', 'o', 'p', 'l', 1});
    writeFile(page / "opl_worklet.js", bytesOf("registerProcessor('opl', class {});\n"));
    fs::create_directories(world);
    for (const char* name : {"EDITOR.DAT", "SPRITELIB.DAT"})
      fs::copy_file(demoData / name, world / name);
  }

  ToolRun exportWorld(const std::vector<std::string>& extra = {}) { return exportOf(world, extra); }

  ToolRun exportOf(const fs::path& what, const std::vector<std::string>& extra = {}) {
    // Extra options go behind the fixed ones. Each export made through this helper writes to the
    // same `out`, so a test that compares two pages has to read the first before it runs the
    // second.
    std::vector<std::string> args = {"export-html", what.string(), "-o",
                                     out.string(),  "--page",      page.string()};
    args.insert(args.end(), extra.begin(), extra.end());
    return tool(args);
  }

  std::string written() const {
    const std::vector<uint8_t> b = authoring::readFileBytes(out);
    return {b.begin(), b.end()};
  }

  // The order matters: members are built from top to bottom, and the three paths below are made
  // from this folder's path, so dir has to come before them.
  TempDir dir;
  const fs::path page = dir.path() / "web";
  const fs::path world = dir.path() / "Misty Hollow";
  const fs::path out = dir.path() / "world.html";
  const std::vector<uint8_t> wasm = {0, 'a', 's', 'm', 1, 0, 0, 0, 0xFF, 0x3C, 0x2F};
};

TEST_F(ExportHtml, ThePageHoldsEveryPartInlineAndAsksForNoFile) {
  const ToolRun run = exportWorld();
  ASSERT_EQ(run.code, 0) << run.err;
  const std::string html = written();
  EXPECT_NE(run.out.find("(\"Misty Hollow\")"), std::string::npos) << run.out;
  EXPECT_NE(html.find("<title>Misty Hollow</title>"), std::string::npos);
  // Nothing names a file beside the page any more.
  EXPECT_EQ(html.find("src="), std::string::npos);
  EXPECT_EQ(html.find("href=\"page.css\""), std::string::npos);
  EXPECT_NE(html.find("body { color: red; }"), std::string::npos);
  EXPECT_NE(html.find("<link rel=\"icon\" href=\"data:image/png;base64,"), std::string::npos);
  // Four script elements, each ended by its own tag: the texts inside end none of them.
  EXPECT_EQ(occurrences(html, "<script>"), 3u);  // the parts, tarnbel.js, page.js
  EXPECT_EQ(occurrences(html, "</script>"), 3u);
  // In a JavaScript string <\/ means the same as </, so the script's value is unchanged while the
  // HTML parser no longer sees an end tag. The capitals are kept as they were.
  EXPECT_NE(html.find("const end = '<\\/script><b>';  // <\\/SCRIPT>"), std::string::npos);

  // The parts, in the order the index names them, unpack to the files given.
  const std::vector<uint8_t> all = packedParts(html);
  std::vector<uint8_t> expected = wasm;
  for (const fs::path& f : {page / "opl.wasm", page / "opl_worklet.js", world / "EDITOR.DAT",
                            world / "SPRITELIB.DAT"}) {
    const std::vector<uint8_t> b = authoring::readFileBytes(f);
    expected.insert(expected.end(), b.begin(), b.end());
  }
  EXPECT_TRUE(all == expected) << all.size() << " bytes unpacked, " << expected.size() << " given";
  // Each number is a part's length in bytes, and adding them up gives where a part begins:
  // opl.wasm at 11, opl_worklet.js at 11 + 8 = 19, EDITOR.DAT at 19 + 36 = 55. The sprite
  // library's length is left open. A change to the length of the fixture's small files changes
  // these numbers.
  EXPECT_NE(html.find("parts: [[\"tarnbel.wasm\",11],[\"opl.wasm\",8],[\"opl_worklet.js\",36],"
                      "[\"EDITOR.DAT\",94576],[\"SPRITELIB.DAT\","),
            std::string::npos);
}

TEST_F(ExportHtml, TitleIsTheOptionsEscapedOrTheFoldersName) {
  // The title lands in two places with different rules, so the test string holds an ampersand,
  // angle brackets and quotes. The title element needs HTML entities, while the script string
  // needs backslash escapes and keeps the ampersand as it is.
  ASSERT_EQ(exportWorld({"--title", "Fish & <Chips> \"2\""}).code, 0);
  const std::string html = written();
  EXPECT_NE(html.find("<title>Fish &amp; &lt;Chips&gt; &quot;2&quot;</title>"), std::string::npos);
  // In the script, as a string no "</" or quote can end.
  EXPECT_NE(html.find("title: \"Fish & \\u003cChips\\u003e \\\"2\\\"\""), std::string::npos);
}

TEST_F(ExportHtml, ZipHoldsThePageAsIndexHtmlAlone) {
  ASSERT_EQ(exportWorld().code, 0);
  // Read before the second export, which writes the archive to the same path. The name hides the
  // fixture's page folder inside this test.
  const std::vector<uint8_t> page = authoring::readFileBytes(out);
  const ToolRun run = exportWorld({"--zip"});
  ASSERT_EQ(run.code, 0) << run.err;
  const std::vector<uint8_t> zip = authoring::readFileBytes(out);
  const auto u16 = [&](std::size_t at) { return zip[at] | zip[at + 1] << 8; };
  // Zip fields are little-endian: the bytes 50 4b 03 04 give the halves 0x4b50 and 0x0403,
  // together 0x04034b50. The upper half is made unsigned before the shift, as an int could
  // overflow there.
  const auto u32 = [&](std::size_t at) {
    return static_cast<uint32_t>(u16(at)) | static_cast<uint32_t>(u16(at + 2)) << 16;
  };
  ASSERT_GT(zip.size(), 100u);
  ASSERT_EQ(u32(0), 0x04034b50u);
  const std::size_t nameLength = u16(26);
  EXPECT_EQ(std::string(zip.begin() + 30, zip.begin() + 30 + static_cast<long>(nameLength)),
            "index.html");
  // The data follows a fixed header of 30 bytes, the name, and an extra field whose length stands
  // at offset 28. With the ten characters of index.html and no extra field it starts at 40. The
  // packed size stands at offset 18.
  const std::size_t start = 30 + nameLength + u16(28);
  const std::vector<uint8_t> packed(zip.begin() + static_cast<long>(start),
                                    zip.begin() + static_cast<long>(start + u32(18)));
  // A zip entry holds a bare deflate stream without gzip's header, hence -15 here.
  EXPECT_TRUE(inflateBytes(packed, -15) == page);
  EXPECT_EQ(u32(14), crc32(0, page.data(), static_cast<uInt>(page.size())));
  // The end record: one entry, its central header right after the data.
  const std::size_t end = zip.size() - 22;
  EXPECT_EQ(u32(end), 0x06054b50u);
  EXPECT_EQ(u16(end + 10), 1);
  // Offset 16 of the end record says where the central directory starts; the inner u32 reads that
  // position and the outer one the signature found at it.
  EXPECT_EQ(u32(u32(end + 16)), 0x02014b50u);
  EXPECT_NE(run.out.find(std::to_string(zip.size()) + " bytes, index.html of " +
                         std::to_string(page.size()) + " bytes"),
            std::string::npos)
      << run.out;
}

TEST_F(ExportHtml, AWorldWithFaultsOrNoPageIsNotExported) {
  // The sprite library in the level's place: check finds it, and nothing is written.
  fs::copy_file(world / "SPRITELIB.DAT", world / "EDITOR.DAT",
                fs::copy_options::overwrite_existing);
  ToolRun run = exportWorld();
  EXPECT_EQ(run.code, 1);
  EXPECT_NE(run.err.find("has faults: not exported"), std::string::npos) << run.err;
  EXPECT_NE(run.out.find("EDITOR.DAT: 1 fault"), std::string::npos) << run.out;
  // The fixture's folder is new and no export has succeeded yet, so a file here could come only
  // from the refused run.
  EXPECT_FALSE(fs::exists(out));

  fs::copy_file(demoData / "EDITOR.DAT", world / "EDITOR.DAT",
                fs::copy_options::overwrite_existing);
  fs::remove(page / "tarnbel.wasm");
  run = exportWorld();
  EXPECT_EQ(run.code, 1);
  EXPECT_NE(run.err.find("tarnbel.wasm is missing): build it with cmake --preset web"),
            std::string::npos)
      << run.err;
  EXPECT_FALSE(fs::exists(out));
}

TEST_F(ExportHtml, AFileTheFolderLacksIsThePagesDemo) {
  // A folder with its own sprites only: the level is the demo's beside the page.
  fs::remove(world / "EDITOR.DAT");
  fs::remove(world / "SPRITELIB.DAT");
  testing_support::TestLevel().write(page / "data" / "EDITOR.DAT");
  fs::copy_file(demoData / "SPRITELIB.DAT", world / "spritelib.dat");  // any case, as the game
  const ToolRun run = exportWorld();
  ASSERT_EQ(run.code, 0) << run.err;
  const std::string html = written();
  const std::vector<uint8_t> all = packedParts(html);
  const std::vector<uint8_t> level = testing_support::TestLevel().bytes();
  // The parts are joined end to end, so the level must turn up as one unbroken run of bytes. It is
  // the test level, not the demo's, which shows that the file came from the page's data folder.
  EXPECT_NE(std::search(all.begin(), all.end(), level.begin(), level.end()), all.end());

  // With neither in the folder nor beside the page, it says what is missing.
  fs::remove(page / "data" / "EDITOR.DAT");
  const ToolRun none = exportWorld();
  EXPECT_EQ(none.code, 1);
  EXPECT_NE(none.err.find("has no EDITOR.DAT and SPRITELIB.DAT"), std::string::npos) << none.err;
}

TEST_F(ExportHtml, SourcesExportAsTheFoldersPackedFromThem) {
  const struct {
    const char* world;
    fs::path sources, packed;
  } worlds[] = {
      {"the demo, its map named", demoSources / "world.tmx", demoData},
      {"the Lanterns, its folder named", demoSources / "worlds" / "lanterns",
       packedWorlds / "lanterns"},
      // Its chapel stands where the demo's scripted character would start.
      {"The Silent Bell, its folder named", demoSources / "worlds" / "quest",
       packedWorlds / "quest"},
  };
  // Row order counts: the check after the loop reads the page the last row left behind, so that
  // row must be a world with its own WORLD.DAT.
  for (const auto& w : worlds) {
    SCOPED_TRACE(w.world);
    // Both runs get the same title, since the default would come from the folder in one and from
    // the map in the other, and the pages are compared byte for byte.
    ToolRun run = exportOf(w.packed, {"--title", "Same"});
    ASSERT_EQ(run.code, 0) << run.err;
    const std::string fromFolder = written();
    run = exportOf(w.sources, {"--title", "Same"});
    ASSERT_EQ(run.code, 0) << run.err;
    const std::string fromSources = written();
    // The whole page: the world's bytes, their index, the world's key and the icon.
    EXPECT_TRUE(packedParts(fromSources) == packedParts(fromFolder));
    EXPECT_TRUE(fromSources == fromFolder);
  }
  // The example worlds carry their own WORLD.DAT; the demo is the built-in world and has none.
  EXPECT_NE(written().find("[\"WORLD.DAT\","), std::string::npos);
}

TEST_F(ExportHtml, ASourceWorldWithFaultsIsNotExported) {
  const fs::path sources = dir.path() / "broken";
  fs::copy(demoSources / "worlds" / "lanterns", sources);
  std::vector<uint8_t> tmx = authoring::readFileBytes(sources / "world.tmx");
  std::string text(tmx.begin(), tmx.end());
  const std::string colour = "name=\"colour\" type=\"int\" value=\"2\"";
  // replace throws when given npos, so the test has to stop here if the map does not hold this
  // text.
  ASSERT_NE(text.find(colour), std::string::npos);
  text.replace(text.find(colour), colour.size(), "name=\"colour\" type=\"int\" value=\"300\"");
  writeFile(sources / "world.tmx", bytesOf(text));

  const ToolRun run = exportOf(sources / "world.tmx");
  EXPECT_EQ(run.code, 1);
  EXPECT_NE(run.err.find("colour \"300\" is not a whole number from 0 to 255"), std::string::npos)
      << run.err;
  EXPECT_NE(run.out.find("world.tmx: 2 faults"), std::string::npos) << run.out;
  EXPECT_NE(run.err.find("has faults: not exported"), std::string::npos) << run.err;
  EXPECT_FALSE(fs::exists(out));

  // A map that cannot be read is told as check tells it, and nothing is written either.
  writeFile(sources / "world.tmx", bytesOf("<map"));
  const ToolRun unreadable = exportOf(sources);
  EXPECT_EQ(unreadable.code, 1);
  EXPECT_NE(unreadable.err.find("world.tmx"), std::string::npos) << unreadable.err;
  EXPECT_FALSE(fs::exists(out));
}

TEST_F(ExportHtml, ASourceWorldsTitleIsItsMapsTitleElseItsFileName) {
  const fs::path sources = dir.path() / "mine";
  fs::copy(demoSources / "worlds" / "lanterns", sources);
  fs::rename(sources / "world.tmx", sources / "Lamp Town.tmx");
  const std::vector<uint8_t> plain = authoring::readFileBytes(sources / "Lamp Town.tmx");
  const std::string text(plain.begin(), plain.end());
  const auto withTitle = [&](const std::string& property) {
    std::string t = text;
    // The 14 is the length of the text searched for, line break included, so the property lands at
    // the head of the first list. The lambda changes a copy, so each case starts from the same
    // map.
    t.insert(t.find(" <properties>\n") + 14, property + "\n");
    return bytesOf(t);
  };
  // The ampersand is written &amp; in the map as well, where XML decodes it to a bare one; the
  // page has to encode it again, and encoding the raw text would give &amp;amp; instead.
  const struct {
    const char* how;
    std::vector<uint8_t> map;
    std::vector<std::string> extra;
    const char* title;
  } cases[] = {
      {"no title property", plain, {}, "<title>Lamp Town</title>"},
      {"a title property",
       withTitle("  <property name=\"title\" value=\"Lanterns &amp; Lamps\"/>"),
       {},
       "<title>Lanterns &amp; Lamps</title>"},
      {"a title of Tiled's text form",
       withTitle("  <property name=\"title\">Night</property>"),
       {},
       "<title>Night</title>"},
      {"--title before the property",
       withTitle("  <property name=\"title\" value=\"Lanterns\"/>"),
       {"--title", "Mine"},
       "<title>Mine</title>"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.how);
    writeFile(sources / "Lamp Town.tmx", c.map);
    const ToolRun run = exportOf(sources, c.extra);
    ASSERT_EQ(run.code, 0) << run.err;
    EXPECT_NE(written().find(c.title), std::string::npos);
  }

  // A folder of two maps names them, and exports neither.
  fs::remove(out);
  fs::copy_file(sources / "Lamp Town.tmx", sources / "other.tmx");
  const ToolRun two = exportOf(sources);
  EXPECT_EQ(two.code, 1);
  EXPECT_NE(two.err.find("holds 2 maps (Lamp Town.tmx, other.tmx): name the one to export"),
            std::string::npos)
      << two.err;
  // `out` was removed before this run, so its absence shows that the refused export wrote nothing.
  EXPECT_FALSE(fs::exists(out));
}

TEST(ExportHtmlPage, AnInstalledToolLooksBesideItselfFirst) {
  const fs::path root = "/opt/somewhere";
  const fs::path buildTree = fs::path(TARNBEL_ASSETS_DIR).parent_path() / "build" / "web";
  const std::vector<fs::path> installed =
      assets::defaultPageFolders(root / TARNBEL_INSTALL_GAMEDIR / "tarnbel-assets");
  ASSERT_EQ(installed.size(), 2u);
  EXPECT_EQ(installed[0], (root / TARNBEL_INSTALL_DATADIR / "tarnbel" / "web").lexically_normal());
  EXPECT_EQ(installed[1], buildTree);
  // One run from a build tree, or from where the system does not say, takes the build's page.
  for (const fs::path& exe :
       {fs::path("/home/me/tarnbel/build/release/tools/tarnbel-assets"), fs::path()}) {
    SCOPED_TRACE(exe.string());
    EXPECT_EQ(assets::defaultPageFolders(exe), std::vector<fs::path>{buildTree});
  }
}

TEST(ExportHtmlKey, AWorldsKeyChangesWithAnyByteOfItsFiles) {
  using assets::EmbeddedFile;
  const std::vector<EmbeddedFile> world = {{"EDITOR.DAT", {1, 2, 3}}, {"SPRITELIB.DAT", {4, 5}}};
  const std::string key = assets::worldKey(world);
  EXPECT_EQ(key.size(), 16u);
  EXPECT_EQ(assets::worldKey(world), key);
  // In the second row the contents joined together are still 1 2 3 4 5, and in the third the added
  // file is empty, so a key made from the joined contents alone would miss both. File boundaries
  // and the list of files have to count as well.
  const struct {
    const char* change;
    std::vector<EmbeddedFile> files;
  } others[] = {
      {"a byte", {{"EDITOR.DAT", {1, 2, 9}}, {"SPRITELIB.DAT", {4, 5}}}},
      {"a byte moved to the next file", {{"EDITOR.DAT", {1, 2}}, {"SPRITELIB.DAT", {3, 4, 5}}}},
      {"a file more", {{"EDITOR.DAT", {1, 2, 3}}, {"SPRITELIB.DAT", {4, 5}}, {"WORLD.DAT", {}}}},
  };
  for (const auto& other : others) {
    SCOPED_TRACE(other.change);
    EXPECT_NE(assets::worldKey(other.files), key);
  }
}

}  // namespace
