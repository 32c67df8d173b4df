// The sequencer's view of a song's streams: each channel read as the sequencer reads it.
#include "authoring/song_check.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>
#include <utility>

#include "input/timer.h"
#include "music/music.h"
#include "platform/pit.h"

namespace authoring {

using music::endByte;
using music::extendedDuration;
using music::jumpByte;

// Walks each channel on its own and carries the octave, the silence after a rest and the
// instrument from event to event, since the warnings depend on what came before. The walk follows
// jumps instead of reading straight through, so bytes that no event leads to are not looked at.
std::vector<SongDiagnostic> checkSongStreams(const SongStreams& song) {
  std::vector<SongDiagnostic> out;
  for (std::size_t ch = 0; ch < song.channels.size(); ++ch) {
    const std::vector<uint8_t>& s = song.channels[ch];
    // Places are used only when there is one for each byte. Otherwise at() gives an empty place
    // and where() puts the channel and byte into the message.
    const std::vector<SongPlace>* places =
        ch < song.places.size() && song.places[ch].size() == s.size() ? &song.places[ch] : nullptr;
    const std::size_t n = s.size();
    const std::string channelName = "channel " + std::to_string(ch);
    auto at = [&](std::size_t byte) { return places && byte < n ? (*places)[byte] : SongPlace{}; };
    // Without places, the message says where the byte is.
    auto where = [&](std::size_t byte) {
      return places ? std::string() : channelName + ", byte " + std::to_string(byte) + ": ";
    };
    // A loop can bring the walk over the same byte twice, so a byte gets at most one warning, the
    // first raised on it.
    std::vector<bool> warned(n, false);
    auto warn = [&](std::size_t byte, std::string message, std::string fix) {
      if (warned[byte]) return;
      warned[byte] = true;
      out.push_back({at(byte), where(byte) + std::move(message), std::move(fix), true});
    };
    // Needs no guard against repeats, because each call is followed by leaving the channel's walk:
    // a channel has at most one fault.
    auto fault = [&](std::size_t byte, std::string message, std::string fix) {
      out.push_back({at(byte), where(std::min(byte, n ? n - 1 : 0)) + std::move(message),
                     std::move(fix), false});
    };
    // An empty channel yields no diagnostic here, and skipping it keeps n - 1 from wrapping below.
    // For song text, the parser's finishChannel() reports it.
    if (n == 0) continue;
    // The channel's state as the sequencer leaves it, for the warnings.
    bool octave = false, silent = false, instrument = false;
    // Starts and jump targets are marked apart, because an event reached by a jump is read without
    // the end and jump tests. With events at bytes 0 and 5 and a jump at 7 to byte 5, the walk
    // reads 0, 5, 7, then 5 again as a target, and stops on finding 7 already seen.
    std::vector<bool> startSeen(n, false), targetSeen(n, false);
    std::size_t p = 0;
    bool first = true;
    std::optional<std::size_t> viaJump;  // the jump this event came through
    const auto pastEnd = [&](std::size_t last) {
      fault(last,
            channelName + " reads past its end after its last byte" +
                (viaJump ? " (reached through the jump at " + placeText(at(*viaJump)) + ")" : ""),
            "end the channel with end, or loop it with jump LABEL");
    };
    for (;;) {
      if (p >= n) {
        pastEnd(n - 1);
        break;
      }
      if (first) {
        if (startSeen[p]) break;  // it loops from here on
        startSeen[p] = true;
        // Cleared at each event start, so only the event read directly after a jump is described
        // as reached through it.
        viaJump.reset();
        if (s[p] == endByte) break;
        if (s[p] == jumpByte) {
          if (p + 1 >= n) {
            pastEnd(p);
            break;
          }
          const std::size_t target = s[p + 1];
          if (target >= n) {
            fault(p,
                  "jump outside its channel: to byte " + std::to_string(target) + " of " +
                      channelName + ", which has " + std::to_string(n) + " bytes",
                  "jump to a label of the same channel");
            break;
          }
          if (targetSeen[target]) break;
          targetSeen[target] = true;
          viaJump = p;
          p = target;
        }
      }
      const std::string reached =
          viaJump ? " (reached through the jump at " + placeText(at(*viaJump)) + ")" : "";
      bool volumeHere = false, changed = false;
      std::size_t changePlace = p;
      // Fields are optional and told apart by range, so the order of these tests matters. The
      // bytes 3, 5, 'a' are octave 3, volume 5, note a, while 5, 'a' is octave 5 and no volume.
      uint8_t b = s[p];
      if (b >= 'A' && b <= 'Z') {
        if (b > 'N') {
          fault(p, std::string("instrument ") + static_cast<char>(b) + " does not exist" + reached,
                "choose one of the built-in instruments A to N");
          break;
        }
        instrument = changed = true;
        changePlace = p;
        if (++p >= n) {
          pastEnd(n - 1);
          break;
        }
        b = s[p];
      }
      if (b < 0x08) {
        octave = true;
        if (++p >= n) {
          pastEnd(n - 1);
          break;
        }
        b = s[p];
      }
      if (b < 0x40) {
        volumeHere = true;
        silent = false;
        if (++p >= n) {
          pastEnd(n - 1);
          break;
        }
        b = s[p];
      }
      if (b > 'l') {
        silent = true;
      } else if (b < 'a') {
        fault(p, "byte " + hexByte(b) + " stands where the note or rest goes" + reached,
              "give the event a note (a to l) or rest; a jump's target is read from its "
              "instrument field on, so jump to an event that is a note or rest");
        break;
      } else {
        if (!octave)
          warn(p, "the note sounds before any octave on its channel, so it stays silent",
               "give the channel's first note an octave, o0 to o7");
        else if (silent)
          warn(p,
               "the note follows a rest with no volume since, so it stays silent (a rest "
               "leaves the channel at its quietest)",
               "give a volume (v1 to v63) with the first note after a rest");
        if (!instrument)
          warn(p, "the note sounds before any instrument on its channel",
               "give the channel's first event an instrument, A to N");
        // Set on the instrument's byte, not the note's, where an earlier warning would suppress
        // this one. A rest in the event raises nothing, as it brings the levels in too.
        if (changed && !volumeHere)
          warn(changePlace,
               "the instrument changes with no volume in its event: its levels wait for the "
               "next volume or rest",
               "give a volume with every instrument change");
      }
      if (++p >= n) {
        pastEnd(n - 1);
        break;
      }
      if (s[p] == extendedDuration && ++p >= n) {
        pastEnd(n - 1);
        break;
      }
      ++p;
      first = true;
    }
  }
  return out;
}

// Follows the stream as checkSongStreams() does but reports nothing: a byte it cannot read just
// ends that channel's count. For events of 25 and 30 ticks with a jump back to the second, it
// counts 55 and then finds the second already played, so the song repeats.
SongLength songLength(const std::vector<std::vector<uint8_t>>& channels) {
  SongLength length;
  for (const std::vector<uint8_t>& s : channels) {
    const std::size_t n = s.size();
    std::vector<bool> played(n, false);
    uint64_t ticks = 0;
    std::size_t p = 0;
    // Every event marks a byte it starts on, so the walk ends within n events.
    for (;;) {
      if (p >= n || s[p] == endByte) break;
      if (s[p] == jumpByte) {
        // The target is this event's next field, read at once: the event starts there.
        if (p + 1 >= n || s[p + 1] >= n) break;
        p = s[p + 1];
      }
      if (played[p]) {
        length.repeats = true;
        break;
      }
      played[p] = true;
      if (p < n && s[p] >= 'A' && s[p] <= 'Z') ++p;
      if (p < n && s[p] < 0x08) ++p;
      if (p < n && s[p] < 0x40) ++p;
      if (p >= n || s[p] < 'a') break;  // no note or rest: the sequencer stops here
      if (++p >= n) break;
      uint32_t wait = s[p++];
      if (wait == extendedDuration) {
        if (p >= n) break;
        wait = 255u + s[p++];
      }
      ticks += std::max<uint32_t>(wait, 1);
    }
    // Ticks and repeats are gathered separately, so a short looping channel marks the song as
    // repeating even when the ticks come from a longer channel that ends.
    length.ticks = std::max(length.ticks, ticks);
  }
  return length;
}

std::string songSizeText(const std::vector<std::vector<uint8_t>>& channels) {
  std::size_t bytes = 0;
  for (const auto& c : channels) bytes += c.size();
  const SongLength length = songLength(channels);
  // The cast comes first so that the product and the division are both done in floating point.
  const double seconds =
      static_cast<double>(length.ticks) * input::Timer::timerDivisor / platform::Pit::inputClockHz;
  char text[64];
  std::snprintf(text, sizeof text, "%.1f s", seconds);
  return std::to_string(bytes) + " bytes, " + text +
         (length.repeats ? ", then it repeats" : ", then it falls silent");
}

}  // namespace authoring
