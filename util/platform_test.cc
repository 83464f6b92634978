// The read and write loops of util/platform: over scripted calls that move
// a few bytes, are interrupted or fail, and over real pipes, one of them
// interrupted by a signal whose handler does not restart calls.

#include "util/platform.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <vector>

#include "tests/support/test_support.h"

#ifndef _WIN32
#include <signal.h>
#include <sys/time.h>
#include <unistd.h>

#include <thread>
#endif

namespace tonbrel {
namespace {

// What one scripted call does: move up to `count` bytes, or fail with
// `error`.
struct Call {
  long count;
  int error = 0;
};

std::vector<Call> script;
std::size_t next_call = 0;
std::string moved;   // what the scripted writes took, or the reads gave
std::string source;  // what the scripted reads give

long scripted(std::size_t size) {
  if (next_call == script.size()) return 0;
  Call call = script[next_call++];
  if (call.count < 0) {
    errno = call.error;
    return -1;
  }
  return std::min(call.count, static_cast<long>(size));
}

long scripted_write(int, const char* bytes, std::size_t size) {
  long count = scripted(size);
  if (count > 0) moved.append(bytes, static_cast<std::size_t>(count));
  return count;
}

long scripted_read(int, char* bytes, std::size_t size) {
  std::size_t left = source.size() - moved.size();
  long count = scripted(std::min(size, left));
  if (count > 0) {
    source.copy(bytes, static_cast<std::size_t>(count), moved.size());
    moved.append(bytes, static_cast<std::size_t>(count));
  }
  return count;
}

void start(std::vector<Call> calls) {
  script = std::move(calls);
  next_call = 0;
  moved.clear();
}

const std::string kText = "0123456789abcdef";

TEST(PlatformTest, WritesEveryByteOnceThroughShortAndInterruptedWrites) {
  struct Case {
    const char* what;
    std::vector<Call> calls;
    int result;
    std::string written;
  };
  const Case kCases[] = {
      {"one write", {{16}}, 0, kText},
      {"short writes", {{3}, {3}, {3}, {7}}, 0, kText},
      {"interrupted",
       {{-1, EINTR}, {5}, {-1, EINTR}, {-1, EINTR}, {11}},
       0,
       kText},
      {"a write that moves nothing", {{4}, {0}}, EIO, "0123"},
      {"a broken pipe", {{6}, {-1, EPIPE}}, EPIPE, "012345"},
      {"a bad descriptor", {{-1, EBADF}}, EBADF, ""},
  };
  for (const Case& c : kCases) {
    start(c.calls);
    EXPECT_EQ(
        write_fully_with(scripted_write, 1, kText.data(), kText.size()).error,
        c.result)
        << c.what;
    EXPECT_EQ(moved, c.written) << c.what;
  }
  start({{-1, EBADF}});
  EXPECT_TRUE(write_fully_with(scripted_write, 1, kText.data(), 0).ok());
  EXPECT_EQ(next_call, 0u) << "nothing to write makes no call";
}

TEST(PlatformTest, ReadsUntilTheSizeOrTheEndThroughShortAndInterruptedReads) {
  struct Case {
    const char* what;
    std::string file;
    std::vector<Call> calls;
    long result;
  };
  const Case kCases[] = {
      {"one read", kText, {{16}}, 16},
      {"short reads", kText, {{1}, {2}, {13}}, 16},
      {"interrupted", kText, {{-1, EINTR}, {8}, {-1, EINTR}, {8}}, 16},
      {"a short file", "0123", {{4}, {0}}, 4},
      {"an empty file", "", {{0}}, 0},
      {"a bad descriptor", kText, {{3}, {-1, EBADF}}, -1},
  };
  for (const Case& c : kCases) {
    start(c.calls);
    source = c.file;
    char bytes[16] = {};
    std::size_t count = 0;
    Problem read =
        read_fully_with(scripted_read, 3, bytes, sizeof(bytes), count);
    if (c.result >= 0) {
      EXPECT_TRUE(read.ok()) << c.what;
      EXPECT_EQ(count, static_cast<std::size_t>(c.result)) << c.what;
      EXPECT_EQ(std::string(bytes, count), c.file) << c.what;
    } else {
      EXPECT_EQ(read.kind, ProblemKind::System) << c.what;
      EXPECT_EQ(read.error, EBADF) << c.what;
    }
  }
}

#ifndef _WIN32

TEST(PlatformTest, ABrokenPipeAndAClosedDescriptorGiveTheirErrors) {
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  close(ends[0]);
  struct sigaction ignore = {}, old = {};
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGPIPE, &ignore, &old);
  EXPECT_EQ(write_fully(ends[1], kText.data(), kText.size()).error, EPIPE);
  sigaction(SIGPIPE, &old, nullptr);
  close(ends[1]);
  EXPECT_EQ(write_fully(ends[1], kText.data(), kText.size()).error, EBADF);
  char byte;
  std::size_t count = 0;
  EXPECT_EQ(read_fully(ends[1], &byte, 1, count).error, EBADF);
}

void on_alarm(int) {}

// The system's calls, counting those that a signal cut short or broke off.
int cut_calls = 0;

long observed_write(int file, const char* bytes, std::size_t size) {
  long count = write(file, bytes, size);
  if ((count >= 0 && static_cast<std::size_t>(count) < size) ||
      (count < 0 && errno == EINTR)) {
    ++cut_calls;
  }
  return count;
}

long observed_read(int file, char* bytes, std::size_t size) {
  long count = read(file, bytes, size);
  if (count < 0 && errno == EINTR) ++cut_calls;
  return count;
}

// A timer that interrupts the calls of this process every tenth of a
// millisecond, with a handler that does not restart them.
class Interruptions {
 public:
  Interruptions() {
    struct sigaction action = {};
    action.sa_handler = on_alarm;  // no SA_RESTART
    sigaction(SIGALRM, &action, &old_action_);
    itimerval every = {{0, 100}, {0, 100}};
    setitimer(ITIMER_REAL, &every, nullptr);
  }
  ~Interruptions() {
    itimerval never = {};
    setitimer(ITIMER_REAL, &never, nullptr);
    sigaction(SIGALRM, &old_action_, nullptr);
  }

 private:
  struct sigaction old_action_ = {};
};

std::string pattern(std::size_t size) {
  std::string bytes(size, '\0');
  for (std::size_t i = 0; i < size; ++i) {
    bytes[i] = static_cast<char>(i * 7 + i / 251);
  }
  return bytes;
}

// 8 MiB through a pipe that holds 64 KiB, its reader and writer both
// interrupted again and again: every byte arrives once, in order. The loops
// run over the system's own read and write, observed.
TEST(PlatformTest, ABlockedPipeInterruptedBySignalsLosesAndDoublesNothing) {
  const std::string sent = pattern(8 << 20);
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  std::string received(sent.size(), '\0');
  std::size_t read_count = 0;
  {
    Interruptions interruptions;
    std::thread reader([&] {
      EXPECT_TRUE(read_fully_with(observed_read, ends[0], received.data(),
                                  received.size(), read_count)
                      .ok());
    });
    EXPECT_TRUE(
        write_fully_with(observed_write, ends[1], sent.data(), sent.size())
            .ok());
    reader.join();
  }
  close(ends[0]);
  close(ends[1]);
  EXPECT_EQ(read_count, sent.size());
  EXPECT_TRUE(received == sent);
  EXPECT_GT(cut_calls, 0) << "no call was cut short";
}

#endif

void keep_name(void* names, const char* name) {
  static_cast<std::vector<std::string>*>(names)->push_back(name);
}

// More names than one read of the folder's entries takes.
TEST(PlatformTest, ListsEveryNameOfAFolderButItsOwnTwo) {
  TempDir dir;
  std::vector<std::string> made;
  for (int i = 0; i < 300; ++i) {
    made.push_back(std::string(40, 'n') + std::to_string(i));
    write_file(dir.file(made.back()), "");
  }
  std::vector<std::string> listed;
  ASSERT_TRUE(list_folder(dir.path().c_str(), keep_name, &listed).ok());
  std::sort(made.begin(), made.end());
  std::sort(listed.begin(), listed.end());
  EXPECT_EQ(listed, made);
  EXPECT_EQ(list_folder(dir.file("missing").c_str(), keep_name, &listed).error,
            ENOENT);
}

}  // namespace
}  // namespace tonbrel
