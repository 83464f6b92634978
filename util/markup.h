// The references that stand for the five characters that could make text
// into markup in HTML and XML: & < > " and '. Every writer of a page or a
// score escapes text with these, so that no bank can put markup in.

#ifndef TONBREL_UTIL_MARKUP_H_
#define TONBREL_UTIL_MARKUP_H_

#include <string_view>

namespace tonbrel {

inline constexpr std::string_view kMarkupCharacters = "&<>\"'";

// The reference for `c`, or empty for a character that stands for itself.
constexpr std::string_view markup_reference(char32_t c) {
  switch (c) {
    case '&':
      return "&amp;";
    case '<':
      return "&lt;";
    case '>':
      return "&gt;";
    case '"':
      return "&quot;";
    case '\'':
      return "&#39;";
    default:
      return {};
  }
}

}  // namespace tonbrel

#endif  // TONBREL_UTIL_MARKUP_H_
