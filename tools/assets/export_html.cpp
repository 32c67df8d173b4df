// export-html: a world and the web page that plays it, as one self-contained HTML file.
#include "assets/export_html.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <functional>
#include <sstream>

#include "assets/commands.h"
#include "authoring/asset_files.h"
#include "authoring/tiled.h"
#include "authoring/tiled_actors.h"
#include "authoring/world_pack.h"
#include "core/world_key.h"
#include "files/install_layout.h"
#include "files/names.h"

#ifdef _WIN32
#include <windows.h>
#endif

#ifndef TARNBEL_BUILD_PAGE_DIR
#define TARNBEL_BUILD_PAGE_DIR "build/web"
#endif
namespace assets {

using namespace authoring;
namespace {

namespace fs = std::filesystem;

const char* const worldFileNames[] = {"EDITOR.DAT", "SPRITELIB.DAT", "WORLD.DAT"};

std::string readText(const fs::path& path) {
  const std::vector<uint8_t> bytes = readFileBytes(path);
  return std::string(bytes.begin(), bytes.end());
}

// Deflates `bytes` with zlib's `windowBits` (31 for gzip, -15 for a zip's raw stream).
std::vector<uint8_t> deflateBytes(const std::vector<uint8_t>& bytes, int windowBits) {
  z_stream stream{};
  if (deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, windowBits, 9, Z_DEFAULT_STRATEGY) !=
      Z_OK)
    throw AssetError("zlib could not start deflating");
  std::vector<uint8_t> out(deflateBound(&stream, static_cast<uLong>(bytes.size())) + 64);
  // zlib's input pointer is not const in its older headers.
  stream.next_in = const_cast<Bytef*>(bytes.data());
  stream.avail_in = static_cast<uInt>(bytes.size());
  stream.next_out = out.data();
  stream.avail_out = static_cast<uInt>(out.size());
  const int result = deflate(&stream, Z_FINISH);
  const std::size_t written = stream.total_out;
  deflateEnd(&stream);
  if (result != Z_STREAM_END) throw AssetError("zlib could not deflate the page's parts");
  out.resize(written);
  return out;
}

std::string base64(const std::vector<uint8_t>& bytes) {
  static const char digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string s;
  s.reserve((bytes.size() + 2) / 3 * 4);
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    const uint32_t n = (uint32_t{bytes[i]} << 16) |
                       (i + 1 < bytes.size() ? uint32_t{bytes[i + 1]} << 8 : 0) |
                       (i + 2 < bytes.size() ? uint32_t{bytes[i + 2]} : 0);
    s += digits[(n >> 18) & 63];
    s += digits[(n >> 12) & 63];
    s += i + 1 < bytes.size() ? digits[(n >> 6) & 63] : '=';
    s += i + 2 < bytes.size() ? digits[n & 63] : '=';
  }
  return s;
}

// Text for inside an HTML element: & < > and quotes as entities.
// A JavaScript string literal that is also safe inside a <script> element: no "</" can end it.
std::string jsString(const std::string& s) {
  std::string out = "\"";
  for (const char c : s) {
    const auto u = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (c == '<' || c == '>' || u < 0x20) {
      static const char hex[] = "0123456789abcdef";
      out += "\\u00";
      out += hex[u >> 4];
      out += hex[u & 15];
    } else {
      out += c;
    }
  }
  return out + "\"";
}

// Script text put inside <script>: a "</script" in it (in a string or a comment) would end the
// element early, and "<\/" means the same to JavaScript in every place it can stand.
std::string inlineScript(std::string s) {
  for (std::size_t at = 0; (at = s.find("</", at)) != std::string::npos; at += 3)
    s.replace(at, 2, "<\\/");
  return s;
}

// Replaces the one line of index.html that holds `marker` with `replacement`.
void replaceLine(std::string& html, const std::string& marker, const std::string& replacement) {
  const std::size_t at = html.find(marker);
  if (at == std::string::npos)
    throw AssetError("the page's index.html has no " + marker +
                     ": it is not a page this tool can export (rebuild the web preset)");
  html.replace(at, marker.size(), replacement);
}

std::string upperName(const fs::path& path) {
  std::string upper = files::nameOf(path.filename());
  std::transform(upper.begin(), upper.end(), upper.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return upper;
}

bool isMapFile(const fs::path& path) {
  const std::string upper = upperName(path);
  return upper.size() > 4 && upper.ends_with(".TMX");
}

// The path of the running program, or none where the system does not say.
fs::path runningExecutable() {
#ifdef _WIN32
  std::vector<wchar_t> name(MAX_PATH);
  for (;;) {
    const DWORD n = ::GetModuleFileNameW(nullptr, name.data(), static_cast<DWORD>(name.size()));
    if (n == 0) return {};
    if (n < name.size()) return fs::path(name.data());
    name.resize(name.size() * 2);
  }
#else
  std::error_code ec;
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  return ec ? fs::path() : exe;
#endif
}

// --page, else the first default folder that holds a page. Without one, says where it looked,
// and that an installation without one was packaged without the web build.
fs::path choosePageFolder(const std::optional<std::string>& chosen) {
  if (chosen) return files::pathOf(*chosen);
  const std::vector<fs::path> folders = defaultPageFolders(runningExecutable());
  for (const fs::path& folder : folders) {
    std::error_code ec;
    if (fs::is_regular_file(folder / "index.html", ec)) return folder;
  }
  std::string looked;
  if (folders.size() > 1)
    looked = files::nameOf(folders.front()) +
             " (this installation's: it was packaged without the web build) nor in ";
  throw AssetError("no web page to export: none in " + looked + files::nameOf(folders.back()) +
                   " (the build tree's): build it with cmake --preset web && cmake --build "
                   "--preset web, or name the folder that holds it with --page DIR");
}

// A file of the demo's, for a world that lacks it: the page's data/ (the web build's), else
// the folder above the page, where an installation keeps the demo beside share/tarnbel/web.
std::optional<fs::path> demoFile(const fs::path& pageDir, const char* name) {
  for (const fs::path& folder : {pageDir / "data", pageDir.parent_path()}) {
    std::error_code ec;
    if (!folder.empty() && fs::is_regular_file(folder / name, ec)) return folder / name;
  }
  return std::nullopt;
}

// The world's files of a data folder by their names in any case, else the demo's beside the
// page; `checked` gets the names of the files taken.
std::vector<EmbeddedFile> dataFolderFiles(const fs::path& dataDir, const fs::path& pageDir,
                                          std::vector<std::string>& checked) {
  std::vector<EmbeddedFile> world;
  for (const char* name : worldFileNames) {
    std::optional<fs::path> found;
    for (const fs::directory_entry& entry : fs::directory_iterator(dataDir))
      if (upperName(entry.path()) == name) found = entry.path();
    if (!found) found = demoFile(pageDir, name);
    if (!found) continue;
    world.push_back({name, readFileBytes(*found)});
    checked.push_back(files::nameOf(*found));
  }
  if (world.size() < 2 || world[0].name != "EDITOR.DAT" || world[1].name != "SPRITELIB.DAT")
    throw AssetError(files::nameOf(dataDir) +
                     " has no EDITOR.DAT and SPRITELIB.DAT, and the page has no demo data "
                     "beside it (" +
                     files::nameOf(pageDir / "data") + ")");
  return world;
}

// The world of `map` checked as `check` checks a map (its faults and warnings to `err`, the
// verdict to `out`) and, without faults, packed in memory as tarnbel --world packs it. A world
// without sprites takes the demo's beside the page, as the page plays a data folder without
// them. `sources` gets every file read.
std::optional<std::vector<EmbeddedFile>> packSources(const fs::path& map, const fs::path& pageDir,
                                                     std::ostream& out, std::ostream& err,
                                                     std::vector<fs::path>& sources) {
  const std::string name = files::nameOf(map);
  const CheckReport report = checkMapSources(map, readTmx(map));
  report.print(name, err);
  if (!report.ok()) {
    const int n = report.faultCount();
    out << name << ": " << n << (n == 1 ? " fault\n" : " faults\n");
    return std::nullopt;
  }
  PackedWorld packed = packWorldSources(map);
  for (const std::string& w : packed.warnings) err << w << "\n";
  sources = packed.sources;
  std::vector<EmbeddedFile> world = {{"EDITOR.DAT", std::move(packed.level)}};
  if (packed.hasSprites) {
    world.push_back({"SPRITELIB.DAT", std::move(packed.sprites)});
  } else if (const std::optional<fs::path> demo = demoFile(pageDir, "SPRITELIB.DAT")) {
    err << name
        << ": warning: the map has no sprites property and no sprites.png lies beside it: the "
           "page draws the demo's figures\n";
    world.push_back({"SPRITELIB.DAT", readFileBytes(*demo)});
  } else {
    throw AssetError(name +
                     ": the map has no sprites property and no sprites.png lies beside it, and "
                     "the page has no demo sprites beside it (" +
                     files::nameOf(pageDir / "data") + ")");
  }
  if (packed.world) world.push_back({"WORLD.DAT", std::move(*packed.world)});
  return world;
}

// The icon: the hero's standing frame of `sprites`, drawn by render-sprite as the game's own
// icons are, in a folder of the export's own so that no file of the user's is touched. A
// library too short for it leaves the page's blank icon (none returned).
std::vector<uint8_t> heroIcon(const std::vector<uint8_t>& sprites,
                              const std::vector<EmbeddedFile>& world, const std::string& outPath) {
  std::vector<uint8_t> icon;
  std::error_code failed;
  const fs::path scratch =
      fs::temp_directory_path(failed) / ("tarnbel-export-" + worldKey(world) + "-" +
                                         std::to_string(std::hash<std::string>{}(
                                             files::nameOf(fs::absolute(files::pathOf(outPath))))));
  if (!failed) fs::remove_all(scratch, failed);  // left by an export that was killed
  if (failed || !fs::create_directory(scratch, failed)) return icon;
  try {
    const fs::path library = scratch / "SPRITELIB.DAT";
    writeFileBytes(library, sprites);
    std::ostringstream quiet;
    const fs::path iconPath = scratch / "icon.png";
    if (runTool({"render-sprite", files::nameOf(library), "2", "--scale", "2", "-o",
                 files::nameOf(iconPath)},
                quiet, quiet) == 0)
      icon = readFileBytes(iconPath);
  } catch (const AssetError&) {
    icon.clear();  // the page's blank icon
  }
  fs::remove_all(scratch, failed);
  return icon;
}

void putLE(std::vector<uint8_t>& out, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

}  // namespace

PageSources readPageSources(const fs::path& dir) {
  const char* const needed[] = {"index.html",   "page.css",       "page.js", "tarnbel.js",
                                "tarnbel.wasm", "opl_worklet.js", "opl.wasm"};
  for (const char* name : needed) {
    if (!fs::is_regular_file(dir / name))
      throw AssetError("no web page to export in " + files::nameOf(dir) + " (" + name +
                       " is missing): build it with cmake --preset web && cmake --build --preset "
                       "web, or name the folder that holds it with --page DIR");
  }
  PageSources page;
  page.indexHtml = readText(dir / "index.html");
  page.css = readText(dir / "page.css");
  page.pageJs = readText(dir / "page.js");
  page.moduleJs = readText(dir / "tarnbel.js");
  for (const char* name : {"tarnbel.wasm", "opl.wasm", "opl_worklet.js"})
    page.parts.push_back({name, readFileBytes(dir / name)});
  return page;
}

std::vector<uint8_t> gzipBytes(const std::vector<uint8_t>& bytes) {
  return deflateBytes(bytes, 31);
}

std::vector<uint8_t> zipOneFile(const std::string& name, const std::vector<uint8_t>& bytes) {
  const std::vector<uint8_t> packed = deflateBytes(bytes, -15);
  const uint32_t crc = static_cast<uint32_t>(
      crc32(crc32(0, nullptr, 0), bytes.data(), static_cast<uInt>(bytes.size())));
  // 2026-01-01 00:00 in DOS form: a fixed stamp, so that an export can be reproduced.
  const uint32_t dosTime = 0, dosDate = ((2026 - 1980) << 9) | (1 << 5) | 1;
  const auto header = [&](std::vector<uint8_t>& out, bool central) {
    putLE(out, central ? 0x02014b50 : 0x04034b50, 4);
    if (central) putLE(out, 20, 2);  // made by: version 2.0
    putLE(out, 20, 2);               // version needed to extract: deflate
    putLE(out, 0, 2);                // flags
    putLE(out, 8, 2);                // deflated
    putLE(out, dosTime, 2);
    putLE(out, dosDate, 2);
    putLE(out, crc, 4);
    putLE(out, static_cast<uint32_t>(packed.size()), 4);
    putLE(out, static_cast<uint32_t>(bytes.size()), 4);
    putLE(out, static_cast<uint32_t>(name.size()), 2);
    putLE(out, 0, 2);  // extra field
    if (central) {
      putLE(out, 0, 2);            // comment
      putLE(out, 0, 2);            // disk
      putLE(out, 0, 2);            // internal attributes
      putLE(out, 0644u << 16, 4);  // external attributes: a Unix file, rw-r--r--
      putLE(out, 0, 4);            // the local header's offset
    }
    out.insert(out.end(), name.begin(), name.end());
  };
  std::vector<uint8_t> zip;
  header(zip, false);
  zip.insert(zip.end(), packed.begin(), packed.end());
  const auto centralAt = static_cast<uint32_t>(zip.size());
  header(zip, true);
  const auto centralSize = static_cast<uint32_t>(zip.size()) - centralAt;
  putLE(zip, 0x06054b50, 4);
  putLE(zip, 0, 2);
  putLE(zip, 0, 2);
  putLE(zip, 1, 2);
  putLE(zip, 1, 2);
  putLE(zip, centralSize, 4);
  putLE(zip, centralAt, 4);
  putLE(zip, 0, 2);
  return zip;
}

std::string worldKey(const std::vector<EmbeddedFile>& worldFiles) {
  return core::worldKey(worldFiles);
}

std::string buildExportedPage(const PageSources& page, const std::string& title,
                              const std::string& storageKey, const std::vector<uint8_t>& iconPng) {
  std::vector<uint8_t> joined;
  std::string index = "[";
  for (const EmbeddedFile& part : page.parts) {
    joined.insert(joined.end(), part.bytes.begin(), part.bytes.end());
    index += (index.size() > 1 ? ",[" : "[") + jsString(part.name) + "," +
             std::to_string(part.bytes.size()) + "]";
  }
  index += "]";
  std::string html = page.indexHtml;
  replaceLine(html, "<title>Tarnbel</title>", "<title>" + xmlEscape(title) + "</title>");
  replaceLine(html, "<link rel=\"stylesheet\" href=\"page.css\">",
              "<style>\n" + inlineScript(page.css) + "</style>");
  if (!iconPng.empty())
    replaceLine(html, "<link rel=\"icon\" href=\"data:,\">",
                "<link rel=\"icon\" href=\"data:image/png;base64," + base64(iconPng) + "\">");
  // The parts, gzipped as one stream: the page unpacks them with DecompressionStream, which
  // asks nothing of the network.
  replaceLine(html, "<script src=\"tarnbel.js\"></script>",
              "<script>\nwindow.tarnbelExport = {title: " + jsString(title) +
                  ", key: " + jsString(storageKey) + ", parts: " + index + ",\n  packed: \"" +
                  base64(gzipBytes(joined)) + "\"};\n</script>\n<script>\n" +
                  inlineScript(page.moduleJs) + "\n</script>");
  replaceLine(html, "<script src=\"page.js\"></script>",
              "<script>\n" + inlineScript(page.pageJs) + "\n</script>");
  return html;
}

const char* const exportHtmlHelp =
    "Writes one HTML file that plays a world in a browser, opened from disk or from a\n"
    "game-hosting site, with no server and no request of any kind: the game's module, the\n"
    "synthesiser's worklet, the page's script and styles and the world's files are all inside\n"
    "it, gzipped. WORLD is a data folder (its EDITOR.DAT, SPRITELIB.DAT and WORLD.DAT; a\n"
    "missing one is the demo's, as on the page), or the world's sources: its Tiled map (.tmx),\n"
    "or a folder holding one map and no EDITOR.DAT, packed in memory as tarnbel --world packs\n"
    "it. The world must pass check first; one with faults is not exported (its faults listed,\n"
    "exit code 1, nothing written).\n"
    "\n"
    "  -o FILE       the page to write (with --zip, the archive)\n"
    "  --zip         write a zip archive holding the page as index.html, as game-hosting sites\n"
    "                take it\n"
    "  --title TEXT  the page's title (default: the map's title property, else the map's file\n"
    "                name without .tmx, else the data folder's name)\n"
    "  --page DIR    the web build to take the page from (default: share/tarnbel/web of the\n"
    "                installation, found from this program, else " TARNBEL_BUILD_PAGE_DIR
    ")\n"
    "\n"
    "The page keeps its settings (sound, volume, gamepad) under a key of the world's own, a\n"
    "hash of its files, so two exported worlds never share them; where the browser gives it no\n"
    "storage (a sandboxed frame), it plays and says that nothing will be kept. The icon is the\n"
    "hero's standing frame from the world's sprite library.";

std::optional<fs::path> sourceMap(const fs::path& given) {
  std::error_code ec;
  if (fs::is_regular_file(given, ec)) {
    if (isMapFile(given)) return given;
    throw AssetError(files::nameOf(given) +
                     ": neither a data folder nor a map (.tmx): export-html takes a world");
  }
  if (!fs::is_directory(given, ec))
    throw AssetError(files::nameOf(given) +
                     ": no such folder or map (export-html takes a data folder or a .tmx)");
  std::vector<fs::path> maps;
  for (fs::directory_iterator it(given, ec), end; !ec && it != end; it.increment(ec)) {
    if (upperName(it->path()) == "EDITOR.DAT") return std::nullopt;  // a data folder
    if (isMapFile(it->path()) && it->is_regular_file(ec)) maps.push_back(it->path());
  }
  std::sort(maps.begin(), maps.end());
  if (maps.empty()) return std::nullopt;  // a data folder of the demo's files, or none
  if (maps.size() == 1) return maps.front();
  std::string names;
  for (const fs::path& m : maps) names += (names.empty() ? "" : ", ") + files::nameOf(m.filename());
  throw AssetError(files::nameOf(given) + " holds " + std::to_string(maps.size()) + " maps (" +
                   names + "): name the one to export");
}

std::vector<fs::path> defaultPageFolders(const fs::path& executable) {
  std::vector<fs::path> folders;
  if (!executable.empty()) {
    const fs::path folder = executable.parent_path();
#ifdef _WIN32
    // The zip and the installer put the page in web\ beside tarnbel-assets.exe.
    folders.push_back(folder / "web");
#else
    // Only an executable in the installation's game folder has share/tarnbel beside it: one run
    // from a build tree does not look at whatever lies above that.
    const std::string data = files::installedDataOf(files::nameOf(executable));
    if (!data.empty()) folders.push_back(files::pathOf(data) / "web");
#endif
  }
  folders.push_back(files::pathOf(TARNBEL_BUILD_PAGE_DIR));
  return folders;
}

int exportHtmlCommand(const CommandInput& a, std::ostream& out, std::ostream& err) {
  if (a.positional.size() != 1) throw CommandUsageError("export-html takes one WORLD");
  const std::optional<std::string> outPath = a.option("-o");
  if (!outPath) throw CommandUsageError("-o OUTPUT is missing");
  const fs::path given = files::pathOf(a.positional[0]);
  const std::optional<fs::path> map = sourceMap(given);
  const fs::path pageDir = choosePageFolder(a.option("--page"));
  PageSources page = readPageSources(pageDir);

  std::vector<EmbeddedFile> world;
  std::vector<fs::path> inputs;
  std::string title = a.option("--title").value_or("");
  if (map) {
    std::optional<std::vector<EmbeddedFile>> packed = packSources(*map, pageDir, out, err, inputs);
    if (!packed) {
      err << "tarnbel-assets export-html: " << files::nameOf(*map)
          << " has faults: not exported (fix them and run check again)\n";
      return 1;
    }
    world = std::move(*packed);
    if (title.empty()) title = readTiledWorld(*map).title;
    if (title.empty()) title = files::nameOf(map->stem());
  } else {
    std::vector<std::string> checked;
    world = dataFolderFiles(given, pageDir, checked);
    inputs.reserve(checked.size());
    for (const std::string& name : checked) inputs.push_back(files::pathOf(name));
    // The world is checked as `check` checks it; a world with faults is not shared.
    std::ostringstream checkOut;
    std::vector<std::string> checkArgs = {"check"};
    checkArgs.insert(checkArgs.end(), checked.begin(), checked.end());
    if (runTool(checkArgs, checkOut, err) != 0) {
      out << checkOut.str();
      err << "tarnbel-assets export-html: " << files::nameOf(given)
          << " has faults: not exported (fix them and run check again)\n";
      return 1;
    }
    if (title.empty()) {
      title = files::nameOf(fs::absolute(given).lexically_normal().filename());
      if (title.empty())
        title = files::nameOf(fs::absolute(given).lexically_normal().parent_path().filename());
    }
  }
  refuseOverwritingInputs(files::pathOf(*outPath), inputs);

  const std::vector<uint8_t> icon = heroIcon(world[1].bytes, world, *outPath);
  const std::string key = worldKey(world);
  for (EmbeddedFile& f : world) page.parts.push_back(std::move(f));
  const std::string html = buildExportedPage(page, title, key, icon);
  const std::vector<uint8_t> htmlBytes(html.begin(), html.end());
  if (a.has("--zip")) {
    const std::vector<uint8_t> zip = zipOneFile("index.html", htmlBytes);
    writeFileBytes(files::pathOf(*outPath), zip);
    out << *outPath << ": " << zip.size() << " bytes, index.html of " << htmlBytes.size()
        << " bytes (\"" << title << "\")\n";
  } else {
    writeFileBytes(files::pathOf(*outPath), htmlBytes);
    out << *outPath << ": " << htmlBytes.size() << " bytes (\"" << title << "\")\n";
  }
  return 0;
}

}  // namespace assets
