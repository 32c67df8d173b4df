// The song as text: a notation whose tokens are the fields of the music streams, one to one,
// its parser and its writer (authoring/song_check.h reads the streams as the sequencer does).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace authoring {

// Where a token stands in a song file; line and column count from 1. Line 0 is no place.
struct SongPlace {
  int line = 0;
  int column = 0;
};

// A fault or a warning about a song, at its place, with what to do about it.
struct SongDiagnostic {
  SongPlace place;
  std::string message;
  std::string fix;
  bool warning = false;

  // "FILE:LINE:COL: MESSAGE; fix: FIX", the place left out when there is none; with no FILE
  // (a report about the file itself), "line LINE, column COL: ...".
  std::string text(const std::string& file) const;
};

// A song's streams, channel i for OPL2 channel i, with the place of the token that made each
// byte (a jump's offset byte is its jump's).
struct SongStreams {
  std::vector<std::vector<uint8_t>> channels;
  std::vector<std::vector<SongPlace>> places;
};

struct SongParse {
  SongStreams song;
  std::vector<SongDiagnostic> diagnostics;  // faults and warnings, in file order per pass
  bool ok() const;
};

// A place as "LINE:COL" and a byte as "0xHH", as the song's messages write them.
std::string placeText(const SongPlace& p);
std::string hexByte(uint8_t b);

// The largest song file read.
inline constexpr std::size_t maxSongFileBytes = 4u << 20;

// Reads song text (see songNotationHelp). Every fault found is listed, each at its token;
// after a fault the parse goes on at the next token, so one mistake is told once. The byte
// checks of checkSongStreams are run too when the text has no fault.
SongParse parseSongText(const std::string& text);

// The streams as song text in the notation's own layout, one event a line, so that parsing
// it gives the same bytes back. Throws std::invalid_argument naming the channel and byte
// where a stream is not a sequence of events (a broken world file).
std::string writeSongText(const std::vector<std::vector<uint8_t>>& channels,
                          const std::string& comment = "");

// The notation, as `tarnbel-assets song --help` and the manual tell it.
extern const char* const songNotationHelp;

}  // namespace authoring
