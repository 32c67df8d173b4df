// The video module: encoding frames and sound with libavformat and libavcodec.
#include "hosts/common/picture/video_recorder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/audio_fifo.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <vector>

#include "files/names.h"
#include "files/output_file.h"
#include "hosts/common/picture/shown_frame.h"
#include "hosts/common/picture/viewport.h"
#include "hosts/common/picture/yuv_frame.h"
#include "hosts/common/sound/opl_renderer.h"
#include "hosts/common/time/machine_time.h"
#include "platform/pit.h"

namespace hosts {
namespace {

struct Format {
  const char* extension;
  const char* muxer;
  AVCodecID video;
  AVCodecID audio;  // AV_CODEC_ID_NONE: no sound
  int audioRateHz;  // 0: the chip's own
  // The machine's own 320 x 200 frame in its own palette, its 4:3 shape left to the player
  // through the container's aspect, rather than the frame scaled as the window shows it.
  bool native;
};

// ZMBV is made for captures of this kind: indexed frames, the palette carried along, and
// each frame coded as the blocks that changed since the last (FFV1 takes no palette and
// codes every frame whole).
constexpr Format formats[] = {
    {".mkv", "matroska", AV_CODEC_ID_ZMBV, AV_CODEC_ID_FLAC, 0, true},
    {".mp4", "mp4", AV_CODEC_ID_H264, AV_CODEC_ID_AAC, 48000, false},
    {".webm", "webm", AV_CODEC_ID_VP9, AV_CODEC_ID_OPUS, 48000, false},
    {".gif", "gif", AV_CODEC_ID_GIF, AV_CODEC_ID_NONE, 0, false},
};

const Format* formatFor(const std::string& path) {
  std::string ext = files::nameOf(files::pathOf(path).extension());
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (const Format& f : formats)
    if (ext == f.extension) return &f;
  return nullptr;
}

// Whether the FFmpeg linked has the muxer and the encoders of `f` (a build may leave some out).
bool recordable(const Format& f) {
  return av_guess_format(f.muxer, nullptr, nullptr) && avcodec_find_encoder(f.video) &&
         (f.audio == AV_CODEC_ID_NONE || avcodec_find_encoder(f.audio));
}

// Why a format cannot be recorded, and which ones can.
std::string unrecordableReason(const Format& f) {
  std::string what = !av_guess_format(f.muxer, nullptr, nullptr) ? std::string(f.muxer) + " muxer"
                     : !avcodec_find_encoder(f.video)
                         ? std::string(avcodec_get_name(f.video)) + " encoder"
                         : std::string(avcodec_get_name(f.audio)) + " encoder";
  std::string can;
  for (const Format& other : formats)
    if (recordable(other)) can += (can.empty() ? "" : " and ") + std::string(other.extension);
  return "the FFmpeg of this build has no " + what + (can.empty() ? "" : "; it records " + can);
}

std::string avError(int code) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(code, text, sizeof text);
  return text;
}

}  // namespace

struct State {
  std::string path;
  std::unique_ptr<files::OutputFile> file;  // the clip, until finish renames it in
  AVIOContext* io = nullptr;                // the muxer's writes, into `file`
  uint64_t position = 0;                    // where the muxer writes next
  const Format* format = nullptr;
  VideoOptions options;
  AVFormatContext* out = nullptr;
  AVCodecContext* video = nullptr;
  AVCodecContext* audio = nullptr;
  AVStream* videoStream = nullptr;
  AVStream* audioStream = nullptr;
  AVFrame* picture = nullptr;  // in the encoder's format
  AVFrame* sound = nullptr;
  AVPacket* packet = nullptr;
  SwrContext* swr = nullptr;
  AVAudioFifo* fifo = nullptr;
  YuvScaler scaler;
  // The colours of the frame, taken again only when the DAC changes: as the palette of an
  // indexed frame and each colour's first index, or as the scaler's luma and chroma.
  ShownFrame shown;
  std::array<uint32_t, platform::Vga::dacEntries> colours{};
  std::array<uint8_t, platform::Vga::dacEntries> firstIndex{};
  int width = 0, height = 0;
  int64_t lastPts = -1;
  uint32_t frames = 0;
  std::unique_ptr<OplRenderer> renderer;
  uint64_t chipSamples = 0;  // rendered at the chip's rate
  int64_t audioPts = 0;      // samples given to the encoder, at its rate
  bool headerWritten = false;

  ~State() {
    av_packet_free(&packet);
    av_frame_free(&picture);
    av_frame_free(&sound);
    swr_free(&swr);
    if (fifo) av_audio_fifo_free(fifo);
    avcodec_free_context(&video);
    avcodec_free_context(&audio);
    if (out) {
      out->pb = nullptr;  // the muxer's own I/O, freed below
      avformat_free_context(out);
    }
    if (io) av_freep(&io->buffer);
    avio_context_free(&io);
    // An unfinished clip's file goes with `file`.
  }

  [[noreturn]] void fail(const std::string& what) const {
    throw files::OutputError(path + ": cannot record the video: " + what);
  }

  // The muxer's I/O: its writes land at its own position in the file, which a seek moves
  // (the MP4 muxer goes back to fill in sizes).
  static int writePacket(void* opaque, uint8_t* bytes, int count) {
    State& s = *static_cast<State*>(opaque);
    if (s.position == s.file->size())
      s.file->write(bytes, static_cast<std::size_t>(count));
    else
      s.file->writeAt(s.position, bytes, static_cast<std::size_t>(count));
    if (s.file->error()) return AVERROR(s.file->error());
    s.position += static_cast<uint64_t>(count);
    return count;
  }
  static int64_t seek(void* opaque, int64_t offset, int whence) {
    State& s = *static_cast<State*>(opaque);
    const int64_t size = static_cast<int64_t>(s.file->size());
    switch (whence & ~AVSEEK_FORCE) {
      case AVSEEK_SIZE:
        return size;
      case SEEK_SET:
        break;
      case SEEK_CUR:
        offset += static_cast<int64_t>(s.position);
        break;
      case SEEK_END:
        offset += size;
        break;
      default:
        return AVERROR(EINVAL);
    }
    if (offset < 0) return AVERROR(EINVAL);
    s.position = static_cast<uint64_t>(offset);
    return offset;
  }
  void openFile() {
    constexpr int bufferBytes = 1 << 16;
    auto* buffer = static_cast<unsigned char*>(av_malloc(bufferBytes));
    if (!buffer) fail("out of memory");
    io = avio_alloc_context(buffer, bufferBytes, 1, this, nullptr, writePacket, seek);
    if (!io) {
      av_free(buffer);
      fail("out of memory");
    }
    out->pb = io;
    out->flags |= AVFMT_FLAG_CUSTOM_IO;
  }
  // What the file's own failure was, if a write to it failed.
  void checkFile() const {
    if (file->error()) fail(files::reason(file->error()));
  }
  void check(int code, const char* what) const {
    if (code < 0) fail(std::string(what) + ": " + avError(code));
  }

  // Sends what an encoder has ready to the file; `frame` null drains it.
  void encode(AVCodecContext* codec, AVStream* stream, AVFrame* frame) {
    check(avcodec_send_frame(codec, frame), "encoding");
    for (;;) {
      const int r = avcodec_receive_packet(codec, packet);
      if (r == AVERROR(EAGAIN) || r == AVERROR_EOF) return;
      check(r, "encoding");
      // A frame lasts one unit of the video's time base. Some encoders leave a packet's
      // duration unset, and the container then ends the track at the last frame's start.
      if (codec == video && packet->duration <= 0) packet->duration = 1;
      av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
      packet->stream_index = stream->index;
      const int written = av_interleaved_write_frame(out, packet);
      checkFile();
      check(written, "writing");
    }
  }

  void openVideo() {
    const AVCodec* codec = avcodec_find_encoder(format->video);
    if (!codec) fail(std::string("no ") + avcodec_get_name(format->video) + " encoder");
    video = avcodec_alloc_context3(codec);
    if (format->native) {
      width = platform::Vga::frameWidth;
      height = platform::Vga::frameHeight;
      // 320 x 200 shown as 4:3: each pixel 5/6 as wide as it is high; square without it.
      video->sample_aspect_ratio = options.aspect ? AVRational{5, 6} : AVRational{1, 1};
    } else {
      width = shownWidth() * options.scale;
      height = shownHeight(options.aspect) * options.scale;
      video->sample_aspect_ratio = {1, 1};  // already shaped as the window shows it
    }
    video->width = width;
    video->height = height;
    video->time_base = {static_cast<int>(options.frameClocks), static_cast<int>(pitClockHz)};
    video->framerate = {video->time_base.den, video->time_base.num};
    video->pix_fmt =
        format->native || format->video == AV_CODEC_ID_GIF ? AV_PIX_FMT_PAL8 : AV_PIX_FMT_YUV420P;
    video->thread_count = 0;
    if (video->pix_fmt == AV_PIX_FMT_YUV420P) {
      // As YuvScaler makes the planes, so that players convert them back alike.
      video->colorspace = AVCOL_SPC_SMPTE170M;
      video->color_range = AVCOL_RANGE_MPEG;
    }
    if (format->video == AV_CODEC_ID_H264) {
      av_opt_set(video->priv_data, "preset", "veryfast", 0);
      av_opt_set(video->priv_data, "crf", "16", 0);
      // Memory goes by the frames the encoder holds at once, some 2.5 MB each at 960 x 720:
      // each frame thread's, the look-ahead's and the B-frames'. Four threads share each
      // frame by slices instead, which holds no frame more, and with a look-ahead of two
      // frames and no B-frames a minute's clip takes a quarter of the memory of veryfast's
      // own settings, at the same speed, and comes out 6 % smaller (docs/performance.md).
      video->thread_count = 4;
      video->thread_type = FF_THREAD_SLICE;
      av_opt_set(video->priv_data, "x264-params", "rc-lookahead=2:bframes=0", 0);
    } else if (format->video == AV_CODEC_ID_VP9) {
      av_opt_set(video->priv_data, "deadline", "realtime", 0);
      av_opt_set(video->priv_data, "cpu-used", "8", 0);
      av_opt_set(video->priv_data, "crf", "20", 0);
      video->bit_rate = 0;
      // Real time codes each frame as it comes, yet libvpx keeps room for 25 frames ahead
      // unless told otherwise, and a buffer set for every thread: the same clip either way,
      // in two thirds of the memory.
      av_opt_set(video->priv_data, "lag-in-frames", "0", 0);
      video->thread_count = 1;
    } else if (format->video == AV_CODEC_ID_ZMBV) {
      // A key frame every 10 s of play, zlib's default level, and the smallest motion search:
      // the picture moves by whole cells and sprites, and a wider search only costs time
      // (measured: range 8, the default, takes twice as long for a clip 0.3 % larger).
      video->keyint_min = 250;
      video->compression_level = 6;
      video->me_range = 1;
    }
    if (out->oformat->flags & AVFMT_GLOBALHEADER) video->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    check(avcodec_open2(video, codec, nullptr), "opening the video encoder");
    videoStream = avformat_new_stream(out, nullptr);
    videoStream->time_base = video->time_base;
    videoStream->sample_aspect_ratio = video->sample_aspect_ratio;
    check(avcodec_parameters_from_context(videoStream->codecpar, video), "video parameters");

    picture = av_frame_alloc();
    picture->format = video->pix_fmt;
    picture->width = width;
    picture->height = height;
    check(av_frame_get_buffer(picture, 0), "a picture");
  }

  void openAudio() {
    const AVCodec* codec = avcodec_find_encoder(format->audio);
    if (!codec) fail(std::string("no ") + avcodec_get_name(format->audio) + " encoder");
    audio = avcodec_alloc_context3(codec);
    audio->sample_rate =
        format->audioRateHz ? format->audioRateHz : static_cast<int>(oplChipRateHz);
    audio->sample_fmt = codec->sample_fmts ? codec->sample_fmts[0] : AV_SAMPLE_FMT_S16;
    for (const AVSampleFormat* f = codec->sample_fmts; f && *f != AV_SAMPLE_FMT_NONE; ++f)
      if (*f == AV_SAMPLE_FMT_S16) audio->sample_fmt = *f;
    av_channel_layout_default(&audio->ch_layout, 1);
    audio->time_base = {1, audio->sample_rate};
    if (format->audio == AV_CODEC_ID_AAC) audio->bit_rate = 160000;
    if (format->audio == AV_CODEC_ID_OPUS) audio->bit_rate = 128000;
    if (out->oformat->flags & AVFMT_GLOBALHEADER) audio->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    check(avcodec_open2(audio, codec, nullptr), "opening the audio encoder");
    audioStream = avformat_new_stream(out, nullptr);
    audioStream->time_base = audio->time_base;
    check(avcodec_parameters_from_context(audioStream->codecpar, audio), "audio parameters");

    AVChannelLayout mono;
    av_channel_layout_default(&mono, 1);
    check(swr_alloc_set_opts2(&swr, &audio->ch_layout, audio->sample_fmt, audio->sample_rate, &mono,
                              AV_SAMPLE_FMT_S16, static_cast<int>(oplChipRateHz), 0, nullptr),
          "a resampler");
    check(swr_init(swr), "a resampler");
    fifo = av_audio_fifo_alloc(audio->sample_fmt, 1, 1 << 16);
    sound = av_frame_alloc();
    renderer = makeOplRenderer(options.oplEmulator);
  }

  // Chip samples up to `sample`, resampled into the FIFO, and whole encoder frames out.
  void renderTo(uint64_t sample, bool last) {
    std::array<int16_t, 4096> chip{};
    std::array<uint8_t*, 1> in{};
    std::vector<uint8_t> converted;
    while (chipSamples < sample || last) {
      const std::size_t n =
          static_cast<std::size_t>(std::min<uint64_t>(sample - chipSamples, chip.size()));
      if (n > 0) renderer->render(chip.data(), n);
      chipSamples += n;
      in[0] = reinterpret_cast<uint8_t*>(chip.data());
      const int room = swr_get_out_samples(swr, static_cast<int>(n));
      converted.resize(static_cast<std::size_t>(std::max(room, 1)) *
                       av_get_bytes_per_sample(audio->sample_fmt));
      uint8_t* outPlanes[1] = {converted.data()};
      const int made =
          n > 0 ? swr_convert(swr, outPlanes, room, const_cast<const uint8_t**>(in.data()),
                              static_cast<int>(n))
                : swr_convert(swr, outPlanes, room, nullptr, 0);
      check(made, "resampling");
      if (made > 0) av_audio_fifo_write(fifo, reinterpret_cast<void**>(outPlanes), made);
      encodeAudio(false);
      if (n == 0) break;
    }
    if (last) encodeAudio(true);
  }

  void encodeAudio(bool last) {
    const int size =
        (audio->codec->capabilities & AV_CODEC_CAP_VARIABLE_FRAME_SIZE) || audio->frame_size == 0
            ? 4096
            : audio->frame_size;
    while (av_audio_fifo_size(fifo) >= size || (last && av_audio_fifo_size(fifo) > 0)) {
      const int n = std::min(size, av_audio_fifo_size(fifo));
      av_frame_unref(sound);
      // The last frame is cut short where the encoder allows it, else padded with silence.
      const bool shortLast = audio->codec->capabilities &
                             (AV_CODEC_CAP_VARIABLE_FRAME_SIZE | AV_CODEC_CAP_SMALL_LAST_FRAME);
      sound->nb_samples = last && !shortLast ? size : n;
      sound->format = audio->sample_fmt;
      sound->sample_rate = audio->sample_rate;
      check(av_channel_layout_copy(&sound->ch_layout, &audio->ch_layout), "audio layout");
      check(av_frame_get_buffer(sound, 0), "audio");
      av_samples_set_silence(sound->data, 0, sound->nb_samples, 1, audio->sample_fmt);
      av_audio_fifo_read(fifo, reinterpret_cast<void**>(sound->data), n);
      sound->pts = audioPts;
      audioPts += n;
      encode(audio, audioStream, sound);
    }
  }
};

// Drains the encoders, writes the trailer and renames the clip into place.
void finishClip(State& s, uint64_t endClocks);

class FfmpegRecorder : public VideoRecorder {
 public:
  FfmpegRecorder(const std::string& path, const VideoOptions& options);
  void frame(const platform::Vga& vga, uint64_t clocks) override;
  void write(const platform::OplWrite& write) override;
  void finish(uint64_t endClocks) override;

 private:
  std::unique_ptr<State> s_;
  std::optional<files::OutputError> writeError_;  // the first failure of a write, for finish
};

FfmpegRecorder::FfmpegRecorder(const std::string& path, const VideoOptions& options)
    : s_(std::make_unique<State>()) {
  // The libraries' own chatter stays out of the game's messages; errors are reported here.
  av_log_set_level(AV_LOG_ERROR);
  s_->path = path;
  s_->options = options;
  s_->format = formatFor(path);
  if (!s_->format) s_->fail("the name must end in .mkv, .mp4, .webm or .gif");
  if (!recordable(*s_->format)) s_->fail(unrecordableReason(*s_->format));
  // The file first: a name that cannot be written is refused before any encoder is opened.
  s_->file = std::make_unique<files::OutputFile>(path);
  s_->check(avformat_alloc_output_context2(&s_->out, nullptr, s_->format->muxer, path.c_str()),
            "the container");
  s_->openVideo();
  if (s_->format->audio != AV_CODEC_ID_NONE) s_->openAudio();
  s_->openFile();
  s_->check(avformat_write_header(s_->out, nullptr), "the header");
  s_->checkFile();
  s_->headerWritten = true;
  s_->packet = av_packet_alloc();
}

void FfmpegRecorder::frame(const platform::Vga& vga, uint64_t clocks) {
  State& s = *s_;
  // Frames at their machine time; one late by a tick or more keeps its place in the order.
  const int64_t pts = std::max<int64_t>(
      s.lastPts + 1,
      static_cast<int64_t>((clocks + s.options.frameClocks / 2) / s.options.frameClocks));
  s.lastPts = pts;
  s.check(av_frame_make_writable(s.picture), "a picture");
  const uint8_t* memory = vga.memory();
  if (s.format->native) {
    // The frame as it is: video memory's indices and the DAC's colours.
    if (s.shown.update(vga)) {
      for (int i = 0; i < platform::Vga::dacEntries; ++i) {
        const Colour c = s.shown.colours()[i];
        s.colours[i] = 0xFF000000u | uint32_t{c.r} << 16 | uint32_t{c.g} << 8 | c.b;
      }
    }
    std::memcpy(s.picture->data[1], s.colours.data(), sizeof s.colours);
    for (int y = 0; y < s.height; ++y) {
      std::memcpy(s.picture->data[0] + static_cast<std::ptrdiff_t>(y) * s.picture->linesize[0],
                  memory + y * platform::Vga::frameWidth, platform::Vga::frameWidth);
    }
  } else if (s.video->pix_fmt == AV_PIX_FMT_PAL8) {
    // The DAC's colours, and the frame's indices with each colour always drawn through its
    // first entry: the GIF encoder, shrinking a frame's palette to the colours it uses, mixes
    // up entries of the same colour (a palette may well hold some twice), and the pictures
    // are the same either way.
    if (s.shown.update(vga)) {
      for (int i = 0; i < platform::Vga::dacEntries; ++i) {
        const Colour c = s.shown.colours()[i];
        s.colours[i] = 0xFF000000u | uint32_t{c.r} << 16 | uint32_t{c.g} << 8 | c.b;
        s.firstIndex[i] = static_cast<uint8_t>(i);
        for (int j = 0; j < i; ++j) {
          if (s.colours[j] == s.colours[i]) {
            s.firstIndex[i] = static_cast<uint8_t>(j);
            break;
          }
        }
      }
    }
    std::memcpy(s.picture->data[1], s.colours.data(), sizeof s.colours);
    const std::array<uint8_t, platform::Vga::dacEntries>& first = s.firstIndex;
    for (int y = 0; y < s.height; ++y) {
      uint8_t* row = s.picture->data[0] + static_cast<std::ptrdiff_t>(y) * s.picture->linesize[0];
      constexpr int w = platform::Vga::frameWidth, h = platform::Vga::frameHeight;
      const uint8_t* source = memory + (y * h / s.height) * w;
      for (int x = 0; x < s.width; ++x) row[x] = first[source[x * w / s.width]];
    }
  } else {
    // Scaled and converted in one pass, straight from the indices.
    if (s.shown.update(vga)) s.scaler.setColours(s.shown.colours());
    AVFrame& p = *s.picture;
    s.scaler.draw(memory, s.width, s.height,
                  {.y = p.data[0],
                   .u = p.data[1],
                   .v = p.data[2],
                   .yPitch = p.linesize[0],
                   .uPitch = p.linesize[1],
                   .vPitch = p.linesize[2]});
  }
  s.picture->pts = pts;
  s.encode(s.video, s.videoStream, s.picture);
  ++s.frames;
}

void FfmpegRecorder::write(const platform::OplWrite& write) {
  if (!s_->audio || writeError_) return;
  try {
    s_->renderTo(sampleAt(write.clocks, oplChipRateHz), false);
    s_->renderer->write(write.reg, write.value);
  } catch (const files::OutputError& e) {
    writeError_ = e;
  }
}

void FfmpegRecorder::finish(uint64_t endClocks) {
  if (writeError_) throw *writeError_;
  finishClip(*s_, endClocks);
}

void finishClip(State& s, uint64_t endClocks) {
  if (s.audio) s.renderTo(sampleAt(endClocks, oplChipRateHz), true);
  s.encode(s.video, s.videoStream, nullptr);
  if (s.audio) s.encode(s.audio, s.audioStream, nullptr);
  const int trailer = av_write_trailer(s.out);
  avio_flush(s.io);
  s.checkFile();  // a failed write of the file says why, not just that the trailer failed
  s.check(trailer, "the trailer");
  s.check(s.io->error, "writing");
  s.file->commit();
}

}  // namespace hosts

extern "C" hosts::VideoRecorder* tarnbelOpenVideoRecorder(const char* path,
                                                          const hosts::VideoOptions* options,
                                                          std::string* error) {
  try {
    return new hosts::FfmpegRecorder(path, *options);
  } catch (const std::exception& e) {
    *error = e.what();
    return nullptr;
  }
}
