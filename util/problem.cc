/*
 * Writes a Problem as one message: first the place (file, measure, track and byte), then the words
 * for its kind, then part and step and the quoted text. Pieces that the problem lacks leave no
 * separator behind.
 */
#include "util/problem.h"

#include <cstring>

#include "util/output_writer.h"

namespace tonbrel {

namespace {

// The words of the kinds that carry none of their own.
std::string_view words_of(const Problem& problem) {
  // With no default case, a compiler can warn when a new kind has no words here.
  switch (problem.kind) {
    case ProblemKind::None:
      return {};
    case ProblemKind::System:
      // A later strerror call may overwrite this text, so the view must be written out before the
      // next one.
      return std::strerror(problem.error);
    case ProblemKind::Refused:
    case ProblemKind::Usage:
      return problem.text;
    case ProblemKind::NotRegular:
      return "the file is not a regular file";
    case ProblemKind::ReadOnly:
      return "the file is read-only";
    case ProblemKind::Linked:
      return "the file has more than one hard link";
    case ProblemKind::LockNotRegular:
      return "the lock is a link or no regular file of its own, and is "
             "never opened";
    case ProblemKind::NotFlushed:
      return "written, but its folder could not be flushed: ";
  }
  return {};
}

}  // namespace

void write_problem(const Problem& problem, OutputWriter& out) {
  if (problem.file.data() != nullptr) {
    out.write(problem.file);
    out.write(": ");
  }
  if (!problem.measure.empty()) {
    out.write("measure ");
    out.write(problem.measure);
    out.write(": ");
  }
  if (problem.track > 0) {
    out.print("track %d, byte %lld: ", problem.track, problem.byte);
  }
  out.write(words_of(problem));
  // The words of this kind end in a colon and a space, and the system's error completes them.
  if (problem.kind == ProblemKind::NotFlushed) {
    out.write(std::strerror(problem.error));
  }
  if (problem.part >= 0) {
    out.print(" part %d, step %d", problem.part + 1, problem.step + 1);
  }
  if (problem.quoted.data() != nullptr) {
    out.write(" \"");
    out.write(problem.quoted);
    out.write("\"");
  }
}

}  // namespace tonbrel
