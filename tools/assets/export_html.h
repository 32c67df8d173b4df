// export-html: a world and the web page that plays it, as one self-contained HTML file.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "assets/world_commands.h"

namespace assets {

// One file the exported page carries, by the name the page asks for it.
struct EmbeddedFile {
  std::string name;
  std::vector<uint8_t> bytes;
};

// What the exported page holds besides the page's own markup: the files read from the page's
// build (index.html, page.css, tarnbel.js, page.js) and the packed parts.
struct PageSources {
  std::string indexHtml;
  std::string css;
  std::string moduleJs;  // tarnbel.js, the game's module
  std::string pageJs;
  std::vector<EmbeddedFile> parts;  // the wasm, the worklet and the world's files
};

// The page's built files, read from `dir` (build/web or --page): throws AssetError that says how
// to build them when one is missing.
PageSources readPageSources(const std::filesystem::path& dir);

// `bytes` as one gzip member (what the browser's DecompressionStream("gzip") unpacks).
std::vector<uint8_t> gzipBytes(const std::vector<uint8_t>& bytes);

// A zip archive of one file, deflated, with a fixed timestamp so the same input gives the same
// archive.
std::vector<uint8_t> zipOneFile(const std::string& name, const std::vector<uint8_t>& bytes);

// A world's own key in the browser's storage: a hash of its files, in hex.
std::string worldKey(const std::vector<EmbeddedFile>& worldFiles);

// The exported page: the served index.html with its stylesheet, icon and scripts put inline and
// the parts gzipped into it. `iconPng` may be empty (the page's own blank icon stays). Throws
// AssetError when index.html lacks a line this expects to replace.
std::string buildExportedPage(const PageSources& page, const std::string& title,
                              const std::string& storageKey, const std::vector<uint8_t>& iconPng);

// The map export-html packs for `given`: a .tmx, or the one map of a folder without an
// EDITOR.DAT; none for a data folder. Throws AssetError for a folder of several maps and for a
// path that is neither a folder nor a map.
std::optional<std::filesystem::path> sourceMap(const std::filesystem::path& given);

// Where export-html looks for the page without --page, in order: the installation's
// share/tarnbel/web, found from the running program `executable` as the game finds its demo
// (web beside it on Windows), then the build tree's web build.
std::vector<std::filesystem::path> defaultPageFolders(const std::filesystem::path& executable);

int exportHtmlCommand(const CommandInput& a, std::ostream& out, std::ostream& err);

extern const char* const exportHtmlHelp;

}  // namespace assets
