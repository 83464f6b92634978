/*
 * Turns text into HTML one code point at a time. A decoder for code page 932 or for UTF-8 calls
 * write_char for each character, and that writes a reference, U+FFFD or the character itself. The
 * head and tail put fixed markup around a title that takes the same path.
 */
#include "page/page_text.h"

#include "bank/cp932.h"
#include "util/markup.h"
#include "util/utf8.h"

namespace tonbrel {

namespace {

constexpr char32_t kFirstPrintable = 0x20;
constexpr char32_t kDelete = 0x7F;

bool is_forbidden_control(char32_t c) {
  bool white = c == '\t' || c == '\n' || c == '\r';
  return (c < kFirstPrintable && !white) || c == kDelete;
}

void write_char(char32_t code_point, OutputWriter& out) {
  // An empty reference means that the character needs none and goes on to the control check.
  std::string_view reference = markup_reference(code_point);
  if (!reference.empty()) {
    out.write(reference);
    return;
  }
  // The encoded bytes are built in this buffer, so it has to last until the write is done.
  char utf8[kLargestUtf8Size];
  out.write(encode_utf8(
      is_forbidden_control(code_point) ? kReplacementCharacter : code_point,
      utf8));
}

constexpr std::string_view kStyle =
    "body { font-family: sans-serif; margin: 1em; }\n"
    "h1 { font-size: 1.4em; margin: 0 0 0.3em; }\n"
    "h2 { font-size: 1.1em; margin: 0.8em 0 0.2em; }\n"
    "p { margin: 0.2em 0; }\n"
    ".groups { display: flex; flex-wrap: wrap; gap: 0.5em 1em; }\n"
    "table { border-collapse: collapse; }\n"
    ".groups td { width: 2.1em; padding: 0; text-align: center; }\n"
    ".songs th, .songs td { padding: 0.15em 0.8em; text-align: left; }\n"
    ".names td { font-size: 1.15em; height: 1.4em; }\n"
    ".names sub { font-size: 0.6em; }\n"
    ".accidentals td { font-size: 0.8em; height: 1em; }\n"
    ".bars td { font-size: 0.7em; }\n"
    "hr { height: 0; border: 0; border-top: 0.3em solid #000; "
    "margin: 0.1em 0 0.15em; }\n"
    ".ending { width: 80%; }\n"
    ".beginning { width: 80%; margin-left: 20%; }\n"
    ".one-step { width: 64%; margin-left: 18%; }\n"
    ".continuing { width: 100%; }\n"
    ".legend, .credit { font-size: 0.8em; color: #444; margin-top: 1em; }\n"
    "@media print { body { margin: 0; font-size: 9pt; } }\n";

}  // namespace

void write_bank_text(std::string_view text, OutputWriter& out) {
  for_each_cp932_char(
      text, [&out](char32_t code_point) { write_char(code_point, out); });
}

void write_utf8_text(std::string_view text, OutputWriter& out) {
  for_each_utf8_char(
      text, [&out](char32_t code_point) { write_char(code_point, out); });
}

void write_page_head(std::string_view bank_title,
                     std::string_view fallback_title, OutputWriter& out) {
  out.write(
      "<!DOCTYPE html>\n<html lang=\"ja\">\n<head>\n<meta charset=\"utf-8\">\n"
      "<meta name=\"viewport\" content=\"width=device-width, "
      "initial-scale=1\">\n<title>");
  // The two titles are in different encodings, so each needs its own decoder.
  if (bank_title.empty()) {
    write_utf8_text(fallback_title, out);
  } else {
    write_bank_text(bank_title, out);
  }
  out.write("</title>\n<style>\n");
  // The style sheet goes out unescaped because HTML does not decode references inside a style
  // element.
  out.write(kStyle);
  out.write("</style>\n</head>\n<body>\n");
}

void write_page_tail(OutputWriter& out) {
  // TONBREL_VERSION must be a string literal, since it is joined to its neighbours at compile
  // time.
  out.write("<p class=\"credit\">tonbrel Version " TONBREL_VERSION "</p>\n");
  out.write("</body>\n</html>\n");
}

}  // namespace tonbrel
