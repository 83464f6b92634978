/*
 * Checks the manual pages as they stand in the build tree, so the build has to be made first. The
 * pages must pass through groff without a complaint, keep their sections in the conventional
 * order, refer to the other programs, and quote the messages that the programs write when run. The
 * tests search the roff source and not the formatted page, so roff_text first puts names and
 * messages into the spelling used there.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/process.h"
#include "tests/support/test_support.h"

namespace tonbrel {
namespace {

// Kept in step with kManuals by hand: a new program needs an entry in each, or some of the tests
// pass over it.
const char* const kPrograms[] = {"tonbrel",          "tonbrel-midi",
                                 "tonbrel-musicxml", "tonbrel-book",
                                 "tonbrel-import",   "tonbrel-edit"};
const char* const kManuals[] = {"doc/tonbrel.1",          "doc/tonbrel-midi.1",
                                "doc/tonbrel-musicxml.1", "doc/tonbrel-book.1",
                                "doc/tonbrel-import.1",   "doc/tonbrel-edit.1"};

// A manual page as the build configures it.
std::string read_manual(const std::string& page) {
  return read_file(TONBREL_BUILD_DIR "/" + page);
}

// The order of man-pages(7), with ARGUMENTS where OPTIONS stand, and the
// COMMANDS of a program of commands after its OPTIONS.
const std::vector<std::string> kConventionalOrder = {
    "NAME",         "SYNOPSIS",   "CONFIGURATION", "DESCRIPTION",
    "OPTIONS",      "COMMANDS",   "ARGUMENTS",     "EXIT STATUS",
    "RETURN VALUE", "ERRORS",     "ENVIRONMENT",   "FILES",
    "VERSIONS",     "ATTRIBUTES", "STANDARDS",     "NOTES",
    "BUGS",         "EXAMPLES",   "AUTHORS",       "REPORTING BUGS",
    "COPYRIGHT",    "SEE ALSO"};

// Keeps the rest of each .SH line as written, so .SH EXIT STATUS gives EXIT STATUS. A quoted
// heading would keep its quotes and match nothing in kConventionalOrder.
std::vector<std::string> section_headings(const std::string& manual) {
  std::vector<std::string> headings;
  std::istringstream lines(manual);
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind(".SH ", 0) == 0) headings.push_back(line.substr(4));
  }
  return headings;
}

TEST(ManualTest, FormatsWithoutAWarning) {
  TempDir dir;
  for (const char* manual : kManuals) {
    std::string copy = dir.file("page.1");
    write_file(copy, read_manual(manual));
    for (std::string device : {"-Tps", "-Tutf8"}) {
      ProcessResult run =
          run_process({"groff", "-man", "-ww", "-z", device, copy});
      EXPECT_EQ(run.status, 0) << manual << device;
      // groff writes its warnings to standard error and can still exit with 0, so the status alone
      // would not show them.
      EXPECT_EQ(run.err, "") << manual << device;
    }
  }
}

TEST(ManualTest, HasTheUsualSectionsInTheUsualOrder) {
  for (const char* manual : kManuals) {
    std::vector<std::string> headings = section_headings(read_manual(manual));
    ASSERT_GE(headings.size(), 3u) << manual;
    EXPECT_EQ(headings[0], "NAME") << manual;
    EXPECT_EQ(headings[1], "SYNOPSIS") << manual;
    EXPECT_EQ(headings[2], "DESCRIPTION") << manual;
    // -1 lets NAME, at place 0, pass the strict comparison below. Places may be skipped, as from
    // SYNOPSIS at 1 to DESCRIPTION at 3, but a repeated heading or one that belongs earlier fails.
    std::ptrdiff_t last = -1;
    for (const std::string& heading : headings) {
      auto found = std::find(kConventionalOrder.begin(),
                             kConventionalOrder.end(), heading);
      ASSERT_NE(found, kConventionalOrder.end()) << manual << ": " << heading;
      std::ptrdiff_t place = found - kConventionalOrder.begin();
      EXPECT_GT(place, last) << manual << ": " << heading << " out of order";
      last = place;
    }
  }
}

// roff writes a hyphen-minus as "\-".
std::string roff_text(std::string text) {
  // The inserted backslash moves the hyphen to dash + 1, so the search goes on at dash + 2; from
  // dash + 1 it would find the same hyphen for ever.
  for (std::size_t dash = text.find('-'); dash != std::string::npos;
       dash = text.find('-', dash + 2)) {
    text.insert(dash, "\\");
  }
  return text;
}

TEST(ManualTest, NamesEveryOtherProgramUnderSeeAlso) {
  for (const char* program : kPrograms) {
    std::string manual = read_manual("doc/" + std::string(program) + ".1");
    std::size_t see_also = manual.find(".SH SEE ALSO\n");
    ASSERT_NE(see_also, std::string::npos) << program;
    std::string section = manual.substr(see_also);
    for (const char* other : kPrograms) {
      if (std::string(other) == program) continue;
      // The space and the (1) after the name keep a mention of tonbrel-midi from counting as one
      // of tonbrel.
      EXPECT_NE(section.find(".BR " + roff_text(other) + " (1)"),
                std::string::npos)
          << program << " does not name " << other;
    }
  }
}

// The messages each manual promises are the ones its program writes.
TEST(ManualTest, QuotesTheProgramsMessages) {
  TempDir dir;
  std::string short_bank = dir.file("short");
  write_file(short_bank, "");
  struct {
    const char* manual;
    const char* program;
    std::vector<std::vector<std::string>> runs;
  } cases[] = {
      {"doc/tonbrel.1",
       TONBREL_PROGRAM,
       {{}, {"20", short_bank}, {"1", short_bank}}},
      {"doc/tonbrel-midi.1",
       TONBREL_MIDI_PROGRAM,
       {{}, {"20", short_bank}, {"1", short_bank}}},
      {"doc/tonbrel-musicxml.1",
       TONBREL_MUSICXML_PROGRAM,
       {{}, {"20", short_bank}, {"1", short_bank}}},
      {"doc/tonbrel-book.1",
       TONBREL_BOOK_PROGRAM,
       {{}, {short_bank, dir.file("book")}}},
      {"doc/tonbrel-edit.1",
       TONBREL_EDIT_PROGRAM,
       {{}, {short_bank, "clear", "20"}, {short_bank, "clear", "1"}}},
  };
  for (const auto& c : cases) {
    std::string manual = read_manual(c.manual);
    for (const auto& args : c.runs) {
      ProcessResult run = run_process(command_line(c.program, args));
      // The last two characters are the CR LF that ends a message; size() - 2 would wrap round on
      // anything shorter.
      ASSERT_GE(run.err.size(), 2u) << c.manual;
      std::string message = run.err.substr(0, run.err.size() - 2);
      // A message that names the bank quotes it as the manual's argument.
      std::size_t path = message.find(short_bank);
      // A message without the path is one bold line. One with it, say x: PATH: y, must stand as
      // .BI "x: " melbank_file ": y", which sets the argument in italics between bold texts.
      std::string quoted =
          path == std::string::npos
              ? ".B " + roff_text(message)
              : ".BI \"" + roff_text(message.substr(0, path)) +
                    "\" melbank_file \"" +
                    roff_text(message.substr(path + short_bank.size())) + "\"";
      // The line feed makes the quotation end its line, so a longer message that only begins alike
      // does not count.
      EXPECT_NE(manual.find(quoted + "\n"), std::string::npos)
          << c.manual << ": " << quoted;
    }
  }
}

}  // namespace
}  // namespace tonbrel
