// The few calls to the operating system that the programs make, and the
// only place where Linux and Windows differ: opening a file for binary
// reading, reading and closing it, writing a descriptor, asking whether a
// descriptor is a terminal, putting the standard streams in binary mode,
// and making, listing, filling and moving a folder of new files.
// A failure is a Problem that holds the system's errno value, never an
// exception.

#ifndef TONBREL_UTIL_PLATFORM_H_
#define TONBREL_UTIL_PLATFORM_H_

#include <cstddef>

#include "util/problem.h"

namespace tonbrel {

inline constexpr int kStandardOutput = 1;
inline constexpr int kStandardError = 2;

// Called first in main: on Windows both standard streams take their bytes
// as they are, with no CR added before a LF; elsewhere it does nothing.
void use_binary_standard_streams();

// An existing file opened for reading only, bytes as they are, in `file`.
Problem open_for_reading(const char* path, int& file);

// Reads until `size` bytes have come or the file ends, and gives the count
// read in `count`.
Problem read_fully(int file, void* bytes, std::size_t size, std::size_t& count);

Problem close_file(int file);

// A close such as close_file. The programs close the bank through the one
// that their main hands them, so that a test can hand them one that fails.
using CloseFunction = Problem (*)(int file);

// Writes all `size` bytes.
Problem write_fully(int file, const char* bytes, std::size_t size);

// One call of the system's read or write, as the system makes it: the
// count moved, which may be short, or -1 with errno set.
using ReadFunction = long (*)(int file, char* bytes, std::size_t size);
using WriteFunction = long (*)(int file, const char* bytes, std::size_t size);

// read_fully and write_fully over the calls given, so that a test can hand
// them calls that move a few bytes at a time, are interrupted (EINTR, which
// is retried) or fail. A write that moves nothing of a non-empty rest
// fails with EIO.
Problem read_fully_with(ReadFunction read_some, int file, void* bytes,
                        std::size_t size, std::size_t& count);
Problem write_fully_with(WriteFunction write_some, int file, const char* bytes,
                         std::size_t size);

bool is_terminal(int file);

// What a path names, for a program that makes a folder there.
enum class PathState { Missing, EmptyFolder, FolderWithFiles, NotFolder };

// The state of `path`; where it cannot be told, the problem, with the
// state NotFolder.
Problem path_state(const char* path, PathState& state);

// Makes a new folder whose path is `path_template` with its last six
// bytes, each 'X', replaced so that the name is new, with the mode that
// the umask leaves of 0777.
Problem make_temporary_folder(char* path_template);

// A new file opened for writing only, bytes as they are, that must not
// exist yet, with the mode that the umask leaves of 0666, in `file`.
Problem create_file(const char* path, int& file);

Problem remove_file(const char* path);
Problem remove_folder(const char* path);

// Calls `visit` with each name in `folder` but "." and "..".
using NameVisitor = void (*)(void* context, const char* name);
Problem list_folder(const char* folder, NameVisitor visit, void* context);

// Moves the folder `from` to `to`, which is missing or an empty folder
// that it replaces.
Problem move_folder(const char* from, const char* to);

}  // namespace tonbrel

#endif  // TONBREL_UTIL_PLATFORM_H_
