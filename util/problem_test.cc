/*
 * Checks the exact text that a Problem is written as. Small helpers each build a problem with one
 * sort of detail, and a table pairs such problems with the message expected. A separate test uses
 * texts thousands of characters long.
 */
#include "util/problem.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "tests/support/test_support.h"

namespace tonbrel {
namespace {

// Works on its own copy of the problem, but `file` is only borrowed and must outlive the result.
Problem at(Problem problem, std::string_view file) {
  problem.file = file;
  return problem;
}

struct WriteCase {
  Problem problem;
  std::string text;
};

class ProblemWriteTest : public testing::TestWithParam<WriteCase> {};

TEST_P(ProblemWriteTest, WritesEachPieceItHas) {
  EXPECT_EQ(written_problem(GetParam().problem), GetParam().text);
}

// The texts are literals, so the views in the returned problem stay valid.
Problem in_measure() {
  Problem problem = refusal("a line overlaps itself");
  problem.file = "tune.musicxml";
  problem.measure = "12a";
  return problem;
}

Problem in_track() {
  Problem problem = refusal("a chunk runs past the file's end");
  problem.track = 3;
  problem.byte = 4711;
  return problem;
}

// Part and step count from 0 here and from 1 in the message, so 0 and 11 are expected as part 1,
// step 12. The words end without a space because write_problem puts one before "part".
Problem at_step() {
  Problem problem = refusal("no note or rest is at");
  problem.part = 0;
  problem.step = 11;
  return problem;
}

Problem quoting(std::string_view word) {
  Problem problem = refusal("not");
  problem.quoted = word;
  return problem;
}

Problem of_kind(ProblemKind kind, int error = 0) {
  return Problem{.kind = kind, .error = error};
}

// The two views made from "" with length 0 have data that is not null, so their pieces are still
// written: an empty path leaves ": " and an empty quote leaves a pair of quotation marks. A
// default view has null data and its piece is left out, as in the first case, which writes
// nothing.
INSTANTIATE_TEST_SUITE_P(
    Pieces, ProblemWriteTest,
    testing::Values(
        WriteCase{Problem{}, ""},
        WriteCase{at(system_problem(ENOENT), "a.bank"),
                  std::string("a.bank: ") + std::strerror(ENOENT)},
        WriteCase{Problem{.kind = ProblemKind::Usage, .text = "usage: x"},
                  "usage: x"},
        WriteCase{at(system_problem(ENOENT), std::string_view("", 0)),
                  std::string(": ") + std::strerror(ENOENT)},
        WriteCase{refusal("invalid data structure"), "invalid data structure"},
        WriteCase{in_measure(),
                  "tune.musicxml: measure 12a: a line overlaps itself"},
        WriteCase{in_track(),
                  "track 3, byte 4711: a chunk runs past the file's end"},
        WriteCase{at_step(), "no note or rest is at part 1, step 12"},
        WriteCase{quoting("H4"), "not \"H4\""},
        WriteCase{quoting(std::string_view("", 0)), "not \"\""},
        WriteCase{of_kind(ProblemKind::NotFlushed, EIO),
                  std::string("written, but its folder could not be "
                              "flushed: ") +
                      std::strerror(EIO)},
        WriteCase{of_kind(ProblemKind::NotRegular),
                  "the file is not a regular file"},
        WriteCase{of_kind(ProblemKind::ReadOnly), "the file is read-only"},
        WriteCase{of_kind(ProblemKind::Linked),
                  "the file has more than one hard link"},
        WriteCase{of_kind(ProblemKind::LockNotRegular),
                  "the lock is a link or no regular file of its own, and is "
                  "never opened"}));

// No piece has a room of its own that a long path or text could fill.
TEST(ProblemWriteTest, WritesALongPathAndLongWordsWhole) {
  // The problem borrows both strings, so they must live until it is written. The message has 4000
  // + 13 + 5000 = 9013 characters.
  std::string path(4000, 'p');
  std::string words(5000, 'w');
  Problem problem = refusal(words);
  problem.file = path;
  problem.measure = "1";
  EXPECT_EQ(written_problem(problem), path + ": measure 1: " + words);
}

}  // namespace
}  // namespace tonbrel
