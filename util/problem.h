// A failure, as every function of the library that can fail gives it: what
// went wrong (an error of the system, a file that cannot be replaced, or
// the program's own words), the file that it concerns, and where in that
// file (a measure, a track and byte, a part and step) where that is known.
// A problem borrows its texts: each is a literal, the caller's input, or a
// room that the caller owns. write_problem writes it piece by piece, so
// that no message is ever cut, whatever the length of its path or words.

#ifndef TONBREL_UTIL_PROBLEM_H_
#define TONBREL_UTIL_PROBLEM_H_

#include <cstdint>
#include <string_view>

namespace tonbrel {

class OutputWriter;

enum class ProblemKind : std::uint8_t {
  None,
  System,          // the system's error, in `error`
  Refused,         // the program's own words, in `text`
  Usage,           // a command line that the program does not take
  NotRegular,      // a folder, FIFO, device or other
  ReadOnly,        // its owner may not write it
  Linked,          // it has more than one hard link
  LockNotRegular,  // its lock is a link or something but a regular file
  NotFlushed,      // written whole, but its folder not flushed: `error`
};

struct Problem {
  ProblemKind kind = ProblemKind::None;
  int error = 0;               // an errno value, for System and NotFlushed
  std::string_view text = {};  // for Refused; for Usage, the usage
  // What the words quote after them: none where its data is null, so that
  // an empty text given is quoted as "".
  std::string_view quoted = {};
  // The path that the message names: none where its data is null, so that
  // an empty path given is named as it is.
  std::string_view file = {};
  std::string_view measure = {};  // a score's measure number, if any
  long long byte = -1;            // from the file's start, where known
  int track = 0;                  // a MIDI file's, from 1; 0 for none
  int part = -1;                  // a song's part and step, from 0; -1 for none
  int step = -1;
  bool ok() const { return kind == ProblemKind::None; }
};

inline Problem system_problem(int error) {
  return Problem{.kind = ProblemKind::System, .error = error};
}

inline Problem refusal(std::string_view text) {
  return Problem{.kind = ProblemKind::Refused, .text = text};
}

// "FILE: measure M: track T, byte B: WORDS part P, step S "QUOTED"", each
// piece where the problem has it, with no line end. Parts and steps are
// named from 1, as a sheet names them.
void write_problem(const Problem& problem, OutputWriter& out);

}  // namespace tonbrel

#endif  // TONBREL_UTIL_PROBLEM_H_
