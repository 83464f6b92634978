// Opens a demo sheet in headless Chromium and checks the page the browser
// built from it. Skipped, with the reason, where no Chromium is found.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/process.h"
#include "tests/support/test_support.h"

namespace tonbrel {
namespace {

const std::string kOutputDir = TONBREL_BUILD_DIR "/browser";

// TONBREL_TEST_CHROMIUM if set, else chromium or chromium-browser on PATH.
std::string find_chromium() {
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
      GTEST_SKIP() << "skipped: no chromium on PATH and TONBREL_TEST_CHROMIUM "
                      "not set (apt-get install chromium)";
    }
    std::filesystem::create_directories(kOutputDir);
  }

  // Runs the browser on `page` with `action`, under a time limit.
  ProcessResult browse(const std::string& page, const std::string& action) {
    TempDir profile;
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
    args.push_back(action);
    args.push_back("file://" + page);
    return run_process(args);
  }

  std::string chromium_;
};

// The sheet as a user embeds it: in a page of their own that names its
// character set.
std::string embed(const std::string& sheet) {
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

  ProcessResult dom = browse(page, "--dump-dom");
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
  std::filesystem::remove(picture);
  ProcessResult shot = browse(page, "--screenshot=" + picture);
  ASSERT_EQ(shot.status, 0) << shot.err;
  EXPECT_GT(std::filesystem::file_size(picture), 10000u);
}

}  // namespace
}  // namespace tonbrel
