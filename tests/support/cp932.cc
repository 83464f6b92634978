/*
 * Converts UTF-8 to code page 932 with the platform's encoder, by way of UTF-16 on Windows and
 * with iconv elsewhere. Both versions return no value for text that is invalid or has no
 * counterpart, rather than a damaged string.
 */
#include "tests/support/cp932.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <iconv.h>
#endif

namespace tonbrel {

#ifdef _WIN32

namespace {
constexpr UINT kShiftJisCodePage = 932;
}  // namespace

// Through UTF-16, as Windows converts between code pages.
std::optional<std::string> convert_to_cp932(std::string_view utf8) {
  // MultiByteToWideChar fails on a length of zero, so empty text would otherwise be taken for an
  // error.
  if (utf8.empty()) return std::string();
  int in_size = static_cast<int>(utf8.size());
  int wide_size = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS,
                                      utf8.data(), in_size, nullptr, 0);
  if (wide_size == 0) return std::nullopt;
  std::wstring wide(static_cast<std::size_t>(wide_size), L'\0');
  MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), in_size,
                      wide.data(), wide_size);
  BOOL lossy = FALSE;
  // This first call only measures the output, and sets lossy if a character had to be replaced by
  // the default one.
  int out_size = WideCharToMultiByte(kShiftJisCodePage, 0, wide.data(),
                                     wide_size, nullptr, 0, nullptr, &lossy);
  if (out_size == 0 || lossy) return std::nullopt;
  std::string out(static_cast<std::size_t>(out_size), '\0');
  WideCharToMultiByte(kShiftJisCodePage, 0, wide.data(), wide_size, out.data(),
                      out_size, nullptr, nullptr);
  return out;
}

#else

std::optional<std::string> convert_to_cp932(std::string_view utf8) {
  iconv_t converter = iconv_open("CP932", "UTF-8");
  if (converter == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
  std::string in(utf8);
  // No character grows from UTF-8 to Shift-JIS.
  std::string out(in.size(), '\0');
  char* in_next = in.data();
  std::size_t in_left = in.size();
  char* out_next = out.data();
  std::size_t out_left = out.size();
  std::size_t result =
      iconv(converter, &in_next, &in_left, &out_next, &out_left);
  // Closed before the result is looked at, so that the failure path releases the converter too.
  iconv_close(converter);
  if (result == static_cast<std::size_t>(-1)) return std::nullopt;
  // Cuts off the unused tail: a half-width katakana takes 3 bytes in and 1 out, so out_left is 2
  // and one byte remains.
  out.resize(out.size() - out_left);
  return out;
}

#endif

}  // namespace tonbrel
