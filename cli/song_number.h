// The song number that every program reads from its command line: the
// value of the leading run of ASCII digits of its text, bounded as it is
// read, so that no run of digits overflows.

#ifndef TONBREL_CLI_SONG_NUMBER_H_
#define TONBREL_CLI_SONG_NUMBER_H_

#include "util/ascii.h"

namespace tonbrel {

// The value of the leading ASCII digits of `text`, or kSongCount (out of
// range) as soon as it exceeds the last song index.
int leading_song_number(const char* text);

// True when `text` is one or more ASCII digits and nothing else.
bool is_song_number(const char* text);

}  // namespace tonbrel

#endif  // TONBREL_CLI_SONG_NUMBER_H_
