#include "musicxml/document_text.h"

#include "bank/cp932.h"
#include "util/markup.h"
#include "util/utf8.h"

namespace tonbrel {

namespace {

constexpr char32_t kFirstAllowedControl = 0x20;

// The reference that stands for `code_point`, or empty when the character
// stands for itself: the markup characters', and CR, LF and tab as
// character references, so that they survive parsing.
std::string_view reference_of(char32_t code_point) {
  switch (code_point) {
    case '\t':
      return "&#9;";
    case '\n':
      return "&#10;";
    case '\r':
      return "&#13;";
    default:
      return markup_reference(code_point);
  }
}

}  // namespace

void DocumentText::append_number(int number) {
  char digits[kLargestNumberSize];
  append(decimal_text(number, digits));
}

void DocumentText::append_bank_text(std::string_view text) {
  for_each_cp932_char(text, [this](char32_t code_point) {
    std::string_view reference = reference_of(code_point);
    if (!reference.empty()) {
      append(reference);
      return;
    }
    char utf8[kLargestUtf8Size];
    append(encode_utf8(
        code_point < kFirstAllowedControl ? kReplacementCharacter : code_point,
        utf8));
  });
}

}  // namespace tonbrel
