// End to end: clips of a headless run, read back with FFmpeg's own tools.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <utility>

#include "e2e/process.h"
#include "image/png.h"
#include "support/test_level.h"

namespace {

class HeadlessVideo : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* tool : {"ffprobe", "ffmpeg"}) {
      if (!e2e::onPath(tool))
        GTEST_SKIP() << tool << " is not installed, so the clips cannot be read back here";
    }
    ASSERT_EQ(e2e::runCommand(std::string(TEST_LEVEL_EXE) + " " + dir.path().string()).exitCode, 0);
    // Walking right into the next room and throwing the boomerang on the way.
    std::ofstream(dir.path() / "walk.txt") << "tarnbel-input 1\n0 key 0xE0\n0 key 0x4D\n"
                                              "60 key 0x1D\n64 key 0x9D\n";
  }
  e2e::Result tarnbel(const std::string& args) {
    return e2e::runCommand("cd " + dir.path().string() + " && " + TARNBEL_EXE + " " + args);
  }
  // ffprobe's "key=value" lines for the streams, one map a stream.
  std::vector<std::map<std::string, std::string>> streams(const std::string& file) {
    const e2e::Result r = e2e::runCommand(
        "ffprobe -v error -count_frames -show_entries stream=codec_name,codec_type,nb_read_frames,"
        "width,height,sample_aspect_ratio,display_aspect_ratio,sample_rate,duration "
        "-of default=noprint_wrappers=0 " +
        (dir.path() / file).string());
    std::vector<std::map<std::string, std::string>> out;
    std::istringstream in(r.output);
    for (std::string line; std::getline(in, line);) {
      if (line == "[STREAM]") out.emplace_back();
      const auto eq = line.find('=');
      if (eq != std::string::npos && !out.empty())
        out.back()[line.substr(0, eq)] = line.substr(eq + 1);
    }
    return out;
  }
  double seconds(const std::string& file, const std::string& selector) {
    const e2e::Result r = e2e::runCommand(
        "ffprobe -v error -select_streams " + selector +
        " -show_entries packet=pts_time,duration_time -of csv=p=0 " + (dir.path() / file).string() +
        " | awk -F, '{ e = $1 + $2; if (e > m) m = e } END { print m }'");
    return std::stod(r.output);
  }
  testing_support::TempDir dir;
};

TEST_F(HeadlessVideo, ClipsHoldEveryFrameAndTheMusicOfTheRun) {
  // The lossless clip is the machine's own 320 x 200 whatever --scale says, its 4:3 in the
  // container's aspect; the others are scaled as the window shows the frame, square pixels.
  struct Case {
    const char* file;
    const char* options;
    const char* video;
    const char* audio;
    const char* width;
    const char* height;
    const char* displayAspect;
  };
  const Case cases[] = {{"a.mkv", "", "zmbv", "flac", "320", "200", "4:3"},
                        {"b.mkv", "--scale 2 --no-aspect", "zmbv", "flac", "320", "200", "8:5"},
                        {"a.mp4", "", "h264", "aac", "960", "720", "4:3"},
                        {"a.webm", "", "vp9", "opus", "960", "720", "4:3"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const e2e::Result r = tarnbel(std::string("--headless --replay walk.txt --frames 150 ") +
                                  c.options + " --video " + c.file);
    ASSERT_EQ(r.exitCode, 0) << r.output;
    const auto s = streams(c.file);
    ASSERT_EQ(s.size(), 2u);
    EXPECT_EQ(s[0].at("codec_name"), c.video);
    EXPECT_EQ(s[0].at("nb_read_frames"), "150");
    EXPECT_EQ(s[0].at("width"), c.width);
    EXPECT_EQ(s[0].at("height"), c.height);
    EXPECT_EQ(s[0].at("display_aspect_ratio"), c.displayAspect);
    EXPECT_EQ(s[1].at("codec_name"), c.audio);
    // 150 frames of 4 ticks: 600 ticks of 11931 clocks, 5.9995 s; the sound as long, to
    // within a frame.
    const double videoEnd = seconds(c.file, "v:0");
    const double audioEnd = seconds(c.file, "a:0");
    EXPECT_NEAR(videoEnd, 600 * 11931 / 1193182.0, 0.045);
    EXPECT_NEAR(audioEnd, videoEnd, 0.04);
    // Where the container states the track's length, it counts the last frame too.
    if (s[0].at("duration") != "N/A") {
      EXPECT_NEAR(std::stod(s[0].at("duration")), 600 * 11931 / 1193182.0, 0.002);
    }
  }
}

// The lossless clip and the GIF decoded, frame by frame, against screenshots of the same
// frames: every pixel in its colour.
TEST_F(HeadlessVideo, LosslessClipsShowEachFrameAsItsScreenshot) {
  const int frames[] = {1, 20, 75, 100};
  auto shotName = [](int f) {
    char name[16];
    std::snprintf(name, sizeof name, "f%d.png", f);
    return std::string(name);
  };
  std::string shots;
  for (int f : frames)
    shots.append(" --screenshot ").append(std::to_string(f)).append(":").append(shotName(f));
  // The generated level, and the demo world, whose palette holds some colours twice; the
  // .mkv as it is recorded by default.
  const std::pair<const char*, std::string> runs[] = {
      {"a gif of the generated level", "--scale 1 --no-aspect --video a.gif"},
      {"a gif of the demo world",
       std::string("--scale 1 --no-aspect --video a.gif --data ") + TARNBEL_DATA_DIR},
      {"an mkv of the generated level", "--video a.mkv"},
      {"an mkv of the demo world", std::string("--video a.mkv --data ") + TARNBEL_DATA_DIR}};
  for (const auto& [run, options] : runs) {
    SCOPED_TRACE(run);
    const std::string clip = options.find("a.gif") != std::string::npos ? "a.gif" : "a.mkv";
    const e2e::Result r = tarnbel("--headless --replay walk.txt --frames 100 " + options + shots);
    ASSERT_EQ(r.exitCode, 0) << r.output;
    ASSERT_EQ(e2e::runCommand("cd " + dir.path().string() + " && ffmpeg -v error -y -i " + clip +
                              " -f rawvideo -pix_fmt rgb24 frames.rgb")
                  .exitCode,
              0);
    std::ifstream in(dir.path() / "frames.rgb", std::ios::binary);
    const std::string rgb((std::istreambuf_iterator<char>(in)), {});
    constexpr std::size_t frameBytes = 320 * 200 * 3;
    ASSERT_EQ(rgb.size(), 100 * frameBytes);
    for (int f : frames) {
      SCOPED_TRACE(f);
      const image::IndexedImage shot = image::readPng((dir.path() / shotName(f)).string());
      std::size_t differ = 0;
      for (int y = 0; y < 200; ++y) {
        for (int x = 0; x < 320; ++x) {
          const image::Rgb want = shot.palette[shot.at(x, y)];
          const std::size_t i = (f - 1) * frameBytes + (static_cast<std::size_t>(y) * 320 + x) * 3;
          differ += static_cast<uint8_t>(rgb[i]) != want.r ||
                    static_cast<uint8_t>(rgb[i + 1]) != want.g ||
                    static_cast<uint8_t>(rgb[i + 2]) != want.b;
        }
      }
      EXPECT_EQ(differ, 0u);
    }
  }
}

// The lossy clips decoded against screenshots of the same frames, placed as the window places
// them: each pixel near its colour (a colour conversion with its planes or signs mixed up, or
// a frame placed a pixel off, is far from it almost everywhere the picture has detail).
TEST_F(HeadlessVideo, LossyClipsShowEachFrameNearItsScreenshot) {
  const int frames[] = {20, 75, 100};
  auto shotName = [](int f) {
    char name[16];
    std::snprintf(name, sizeof name, "f%d.png", f);
    return std::string(name);
  };
  std::string shots;
  for (int f : frames)
    shots.append(" --screenshot ").append(std::to_string(f)).append(":").append(shotName(f));
  for (const char* clip : {"a.mp4", "a.webm"}) {
    SCOPED_TRACE(clip);
    const e2e::Result r =
        tarnbel(std::string("--headless --replay walk.txt --frames 100 --scale 1 --data ") +
                TARNBEL_DATA_DIR + " --video " + clip + shots);
    ASSERT_EQ(r.exitCode, 0) << r.output;
    ASSERT_EQ(e2e::runCommand("cd " + dir.path().string() + " && ffmpeg -v error -y -i " + clip +
                              " -f rawvideo -pix_fmt rgb24 frames.rgb")
                  .exitCode,
              0);
    std::ifstream in(dir.path() / "frames.rgb", std::ios::binary);
    const std::string rgb((std::istreambuf_iterator<char>(in)), {});
    constexpr int width = 320, height = 240;  // 320 x 200 shown as 4:3
    constexpr std::size_t frameBytes = std::size_t{width} * height * 3;
    ASSERT_EQ(rgb.size(), 100 * frameBytes);
    for (int f : frames) {
      SCOPED_TRACE(f);
      const image::IndexedImage shot = image::readPng((dir.path() / shotName(f)).string());
      long error = 0;
      std::size_t far = 0;
      for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
          const image::Rgb want = shot.palette[shot.at(x, y * 200 / height)];
          const std::size_t i =
              (f - 1) * frameBytes + (static_cast<std::size_t>(y) * width + x) * 3;
          const int d[] = {static_cast<uint8_t>(rgb[i]) - want.r,
                           static_cast<uint8_t>(rgb[i + 1]) - want.g,
                           static_cast<uint8_t>(rgb[i + 2]) - want.b};
          for (int c : d) error += std::abs(c);
          far += std::abs(d[0]) > 64 || std::abs(d[1]) > 64 || std::abs(d[2]) > 64;
        }
      }
      const double mean = static_cast<double>(error) / (width * height * 3);
      // Measured: a mean of 6 with 1 % of the pixels far off (the chroma of single pixels,
      // halved each way); the planes U and V swapped give 24 and 24 %.
      EXPECT_LT(mean, 10.0);
      EXPECT_LT(far, std::size_t{width * height / 25}) << "mean " << mean;
    }
  }
}

// A headless clip runs as fast as its encoder, so the run says how far it has got: a line at
// every 10 s of the clip (250 frames), none between, none after the last.
TEST_F(HeadlessVideo, AClipSaysHowFarItHasGotEveryTenSeconds) {
  const e2e::Result r = tarnbel("--headless --frames 760 --scale 1 --no-aspect --video p.mkv");
  ASSERT_EQ(r.exitCode, 0) << r.output;
  std::istringstream in(r.output);
  std::string progress;
  for (std::string line; std::getline(in, line);)
    if (line.find("recorded") != std::string::npos) progress += line + "\n";
  EXPECT_EQ(progress,
            "tarnbel: p.mkv: 10 s recorded\n"
            "tarnbel: p.mkv: 20 s recorded\n"
            "tarnbel: p.mkv: 30 s recorded\n");
}

// Exit code 2 stands for options refused as such, 1 for an output that could not be created.
TEST_F(HeadlessVideo, BadVideoOptionsAreRefused) {
  EXPECT_EQ(tarnbel("--headless --frames 2 --video a.avi").exitCode, 2);
  const e2e::Result nowhere = tarnbel("--headless --frames 2 --video nowhere/a.mkv");
  EXPECT_EQ(nowhere.exitCode, 1);
  EXPECT_NE(nowhere.output.find("nowhere/a.mkv: cannot create the file"), std::string::npos)
      << nowhere.output;
  EXPECT_EQ(tarnbel("--headless --frames 2 --fullscreen --video a.mkv").exitCode, 2);
}

}  // namespace
