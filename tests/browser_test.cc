// Opens a demo sheet in headless Chromium and checks the page the browser
// built from it. Skipped, with the reason, where no Chromium is found.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/process.h"
#include "tests/support/test_support.h"

namespace tonbrel {
namespace {

// In the build folder and not a temporary one, so the page and its picture are still there after
// the run.
const std::string kOutputDir = TONBREL_BUILD_DIR "/browser";

// TONBREL_TEST_CHROMIUM if set, else chromium or chromium-browser on PATH.
std::string find_chromium() {
  // Taken as it is, without a check; an empty value returns "", which SetUp reads as no browser.
  if (const char* set = std::getenv("TONBREL_TEST_CHROMIUM")) return set;
  const char* path = std::getenv("PATH");
  std::stringstream folders(path != nullptr ? path : "");
  for (std::string folder; std::getline(folders, folder, ':');) {
    for (const char* name : {"chromium", "chromium-browser"}) {
      std::string candidate = folder + "/" + name;
      if (access(candidate.c_str(), X_OK) == 0) return candidate;
    }
  }
  return "";
}

class BrowserTest : public testing::Test {
 protected:
  void SetUp() override {
    chromium_ = find_chromium();
    if (chromium_.empty()) {
      TONBREL_SKIP(
          "no chromium on PATH and TONBREL_TEST_CHROMIUM not set (apt-get "
          "install chromium)");
    }
    std::filesystem::create_directories(kOutputDir);
  }

  // Runs the browser on `page` with `actions`, under a time limit.
  ProcessResult browse(const std::string& page,
                       const std::vector<std::string>& actions) {
    // A new profile for each run keeps state from passing between runs. It is removed on return,
    // after run_process has waited for its child.
    TempDir profile;
    // timeout stops the browser after 120 seconds and exits with 124, so a hang shows as a failed
    // status.
    std::vector<std::string> args = {"timeout",
                                     "120",
                                     chromium_,
                                     "--headless",
                                     "--disable-gpu",
                                     "--no-first-run",
                                     "--disable-background-networking",
                                     "--disable-component-update",
                                     "--disable-sync",
                                     "--disable-quic",
                                     "--hide-scrollbars",
                                     "--user-data-dir=" + profile.path(),
                                     "--window-size=1100,1400"};
    // Chromium refuses to start as root with its sandbox on.
    if (geteuid() == 0) args.push_back("--no-sandbox");
    args.insert(args.end(), actions.begin(), actions.end());
    // `page` must be an absolute path: its leading slash completes the file URL.
    args.push_back("file://" + page);
    return run_process(args);
  }

  std::string chromium_;
};

// The sheet as a user embeds it: in a page of their own that names its
// character set.
std::string embed(const std::string& sheet) {
  // The sheet's bytes are CP932, which browsers decode under the label Shift_JIS; without it the
  // Japanese text could be misread. The markup added here is ASCII and reads the same either way.
  return "<!DOCTYPE html>\r\n<html><head><meta charset=\"Shift_JIS\">"
         "<title>tonbrel demo</title></head><body>\r\n" +
         sheet + "</body></html>\r\n";
}

TEST_F(BrowserTest, ShowsTheDemoSheetAsTheBrowserReadsIt) {
  TempDir dir;
  ProcessResult sheet =
      run_process(command_line(TONBREL_PROGRAM, {"1", dir.demo_bank()}));
  ASSERT_EQ(sheet.status, 0);
  std::string page = kOutputDir + "/demo-sheet.html";
  write_file(page, embed(sheet.out));

  // --dump-dom prints the page after parsing, so the UTF-8 texts below are found only if the
  // browser decoded the sheet's characters correctly.
  ProcessResult dom = browse(page, {"--dump-dom"});
  ASSERT_EQ(dom.status, 0) << dom.err;
  for (const char* text : {"曲名",
                           "テンポ",
                           "音色",
                           "パート 1",
                           "パート 2",
                           "パート 3",
                           "音量",
                           "Twinkle, Twinkle, Little Star",
                           "4 (126 BPM)",
                           "Ａ (高)",
                           "Ｂ (中)",
                           "Ｃ (小)",
                           "ド",
                           "レ",
                           "ミ",
                           "ﾌｧ",
                           "ソ",
                           "ラ",
                           "シ",
                           "□",
                           "tonbrel Version " TONBREL_VERSION}) {
    EXPECT_NE(dom.out.find(text), std::string::npos) << text;
  }
  // Three parts of 48 drawn steps, each with its bar and its number.
  EXPECT_EQ(count_of(dom.out, "<th colspan=\"2\""), 3u * 48);
  EXPECT_EQ(count_of(dom.out, "<hr "), 3u * 48);
  EXPECT_EQ(count_of(dom.out, ">048</font>"), 3u);

  std::string picture = kOutputDir + "/demo-sheet.png";
  // A picture left by an earlier run could otherwise pass the size test. If no new one is made,
  // file_size throws and the test fails.
  std::filesystem::remove(picture);
  ProcessResult shot = browse(page, {"--screenshot=" + picture});
  ASSERT_EQ(shot.status, 0) << shot.err;
  EXPECT_GT(std::filesystem::file_size(picture), 10000u);
}

// The marks of each drawn step, in order, as "name octave accidental bar
// number", from the sheet's table or from a songbook page, read from the
// DOM that the browser built.
std::vector<std::string> sheet_marks(const std::string& dom) {
  // These patterns follow the browser's spelling of the tags, with quoted values and noshade="".
  // The octave's cell may have more attributes after its width, which [^>]* allows.
  static const std::regex kName(
      "<font size=\"5\">([^<]*)</font></th><th width=\"16\"[^>]*><font "
      "size=\"3\">([^<]*)</font>");
  // Octave cells do not match: they have valign between width and align, or no align at all.
  static const std::regex kAccidental(
      "<th width=\"16\" align=\"left\"><font size=\"3\">([^<]*)</font>");
  static const std::regex kBar(
      "<hr width=\"(\\d+)\" size=\"4\" noshade=\"\" align=\"(\\w+)\">(\\d+)<");
  auto texts = [&dom](const std::regex& cell, int group) {
    std::vector<std::string> found;
    for (std::sregex_iterator it(dom.begin(), dom.end(), cell), end; it != end;
         ++it) {
      found.push_back((*it)[group]);
    }
    return found;
  };
  // A group has its names first, then its accidentals, then its bars, yet entry i of all six lists
  // is the same step, as long as every step adds one match to each. The loop below goes by
  // `numbers`, so no other list may be shorter.
  std::vector<std::string> names = texts(kName, 1);
  std::vector<std::string> octaves = texts(kName, 2);
  std::vector<std::string> accidentals = texts(kAccidental, 1);
  std::vector<std::string> widths = texts(kBar, 1);
  std::vector<std::string> aligns = texts(kBar, 2);
  std::vector<std::string> numbers = texts(kBar, 3);
  std::vector<std::string> marks;
  for (std::size_t i = 0; i < numbers.size(); ++i) {
    // The width is tested first because bars of 48 and of 32 are both centred, and only the width
    // tells them apart.
    std::string bar = widths[i] == "48"      ? "continuing"
                      : aligns[i] == "left"  ? "ending"
                      : aligns[i] == "right" ? "beginning"
                                             : "one-step";
    // The sheet fills an empty place with &nbsp; and the songbook page leaves it out, so it
    // becomes an empty string here. Name ド, octave 2, no accidental and a 40-wide bar on the right
    // at step 1 give "ド 2  beginning 001".
    std::string octave = octaves[i] == "&nbsp;" ? "" : octaves[i];
    std::string accidental = accidentals[i] == "&nbsp;" ? "" : accidentals[i];
    marks.push_back(names[i] + " " + octave + " " + accidental + " " + bar +
                    " " + numbers[i]);
  }
  return marks;
}

// Gives strings in the same form as sheet_marks, so the two lists can be compared directly; the
// page's hr class names have to be the words used there.
std::vector<std::string> page_marks(const std::string& dom) {
  // A dot does not match a line break, so each row's content must stand on one line; the lazy
  // (.*?) stops at that row's own </tr>.
  static const std::regex kRows(
      "<tr class=\"names\">(.*?)</tr>\\s*<tr class=\"accidentals\">(.*?)</tr>"
      "\\s*<tr class=\"bars\">(.*?)</tr>");
  // Without a sub the second group is unmatched and its str() is empty, the same as a blank octave
  // in sheet_marks.
  static const std::regex kName("<td>([^<]*)(?:<sub>(\\d)</sub>)?</td>");
  static const std::regex kAccidental("<td>([^<]*)</td>");
  static const std::regex kBar("<td><hr class=\"([a-z-]+)\">(\\d+)</td>");
  std::vector<std::string> marks;
  for (std::sregex_iterator row(dom.begin(), dom.end(), kRows), end; row != end;
       ++row) {
    std::string names = (*row)[1], accidentals = (*row)[2], bars = (*row)[3];
    std::sregex_iterator name(names.begin(), names.end(), kName);
    std::sregex_iterator accidental(accidentals.begin(), accidentals.end(),
                                    kAccidental);
    // The bars set the pace; names and accidentals advance with them and need at least as many
    // matches.
    for (std::sregex_iterator bar(bars.begin(), bars.end(), kBar); bar != end;
         ++bar, ++name, ++accidental) {
      marks.push_back((*name)[1].str() + " " + (*name)[2].str() + " " +
                      (*accidental)[1].str() + " " + (*bar)[1].str() + " " +
                      (*bar)[2].str());
    }
  }
  return marks;
}

// A songbook's page shows every step as the song's sheet does, and its
// index shows the songs; Frère Jacques prints on one sheet of Letter and
// of A4.
TEST_F(BrowserTest, ShowsASongbookPageWithTheSheetsMarks) {
  TempDir dir;
  std::string book = dir.file("book");
  ProcessResult made =
      run_process({TONBREL_BOOK_PROGRAM, dir.demo_bank(), book});
  ASSERT_EQ(made.status, 0) << made.err;
  for (const char* song : {"00", "01", "02"}) {
    SCOPED_TRACE(song);
    std::string sheet = dir.file(std::string(song) + "-sheet.html");
    // The sheet is a fragment and needs a page around it, while the book's own page is opened as
    // it stands.
    write_file(sheet, embed(read_file(book + "/" + song + ".sheet.html")));
    ProcessResult sheet_dom = browse(sheet, {"--dump-dom"});
    ProcessResult page_dom =
        browse(book + "/" + song + ".html", {"--dump-dom"});
    ASSERT_EQ(page_dom.status, 0) << page_dom.err;
    std::vector<std::string> expected = sheet_marks(sheet_dom.out);
    // Two empty lists would compare equal, so more than 120 marks must be found first.
    EXPECT_GT(expected.size(), 3u * 40);
    EXPECT_EQ(page_marks(page_dom.out), expected);
  }
  ProcessResult index = browse(book + "/index.html", {"--dump-dom"});
  for (const char* text : {"さくらさくら", "Twinkle, Twinkle, Little Star",
                           "Frere Jacques", "empty", "02.musicxml"}) {
    EXPECT_NE(index.out.find(text), std::string::npos) << text;
  }
  std::string page = book + "/02.html";
  std::string a4 = dir.file("a4.html");
  std::string text = read_file(page);
  // Replacing 0 characters inserts the rule at the end of the style block, where it wins over an
  // earlier @page size. Without a </style>, replace throws.
  text.replace(text.find("</style>"), 0, "@page { size: A4; }\n");
  write_file(a4, text);
  for (const std::string& print : {page, a4}) {
    std::string pdf = dir.file("page.pdf");
    ProcessResult printed =
        browse(print, {"--no-pdf-header-footer", "--print-to-pdf=" + pdf});
    ASSERT_EQ(printed.status, 0) << printed.err;
    ProcessResult info = run_process({"pdfinfo", pdf});
    if (info.status == 127) TONBREL_SKIP("no pdfinfo (poppler-utils)");
    // The line break after the 1 keeps a count such as 10 from matching.
    EXPECT_NE(info.out.find("Pages:           1\n"), std::string::npos)
        << print << "\n"
        << info.out;
  }
}

}  // namespace
}  // namespace tonbrel
