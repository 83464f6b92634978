// The text of a UTF-8 HTML page: the bank's Shift-JIS words decoded by
// the code page 932 table, and any other text, each escaped so that it
// cannot be markup: the five HTML metacharacters as references, and every
// control character but tab, line feed and carriage return, and every
// byte that decodes to nothing, as U+FFFD. The head and tail that every
// page of a songbook shares.

#ifndef TONBREL_PAGE_PAGE_TEXT_H_
#define TONBREL_PAGE_PAGE_TEXT_H_

#include <string_view>

#include "util/output_writer.h"

namespace tonbrel {

// `text` in Shift-JIS (code page 932), as escaped UTF-8.
void write_bank_text(std::string_view text, OutputWriter& out);

// `text` in UTF-8, as escaped UTF-8; a byte that is no part of a UTF-8
// character becomes U+FFFD.
void write_utf8_text(std::string_view text, OutputWriter& out);

// From the doctype to the opening of the body, with the page's title in
// Shift-JIS, or `fallback_title` in UTF-8 when it is empty.
void write_page_head(std::string_view bank_title,
                     std::string_view fallback_title, OutputWriter& out);

// The program's name and version, and the end of the page.
void write_page_tail(OutputWriter& out);

}  // namespace tonbrel

#endif  // TONBREL_PAGE_PAGE_TEXT_H_
