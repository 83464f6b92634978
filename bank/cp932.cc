#include "bank/cp932.h"

#include <algorithm>

#include "bank/cp932_table.h"
#include "util/utf8.h"

namespace tonbrel {

namespace {

using namespace cp932;

constexpr unsigned kByteBits = 8;
constexpr unsigned kLargestSingleByteCode = 0xFF;

constexpr bool within(unsigned byte, const unsigned (&run)[2]) {
  return byte >= run[0] && byte <= run[1];
}

// The lead's row of the double-byte table, or -1 for a byte that leads no
// pair.
int lead_row(unsigned lead) {
  if (within(lead, kFirstLeads)) return static_cast<int>(lead - kFirstLeads[0]);
  if (within(lead, kSecondLeads)) {
    return kFirstLeadCount + static_cast<int>(lead - kSecondLeads[0]);
  }
  return -1;
}

// The trail's column, or -1 for a byte that trails no pair.
int trail_column(unsigned trail) {
  if (!within(trail, kTrails) || trail == kTrailGap) return -1;
  return static_cast<int>(trail - kTrails[0] - (trail > kTrailGap ? 1 : 0));
}

char16_t pair_code_point(std::string_view text) {
  int row = lead_row(static_cast<unsigned char>(text[0]));
  if (row < 0 || text.size() < 2) return kNoCodePoint;
  int column = trail_column(static_cast<unsigned char>(text[1]));
  if (column < 0) return kNoCodePoint;
  return kDoubleByteCodePoints[row * kTrailCount + column];
}

}  // namespace

Cp932Char decode_cp932(std::string_view text) {
  char16_t pair = pair_code_point(text);
  if (pair != kNoCodePoint) return {pair, 2};
  char16_t single = kSingleByteCodePoints[static_cast<unsigned char>(text[0])];
  return {single != kNoCodePoint ? single : kReplacementCharacter, 1};
}

std::string_view encode_cp932(char32_t code_point,
                              char (&code)[kLargestCp932Size]) {
  const Encoding* end = kEncodings + kEncodingCount;
  const Encoding* found = std::lower_bound(
      kEncodings, end, code_point,
      [](const Encoding& e, char32_t c) { return e.code_point < c; });
  if (found == end || found->code_point != code_point) return {};
  if (found->code <= kLargestSingleByteCode) {
    code[0] = static_cast<char>(found->code);
    return {code, 1};
  }
  code[0] = static_cast<char>(found->code >> kByteBits);
  code[1] = static_cast<char>(found->code & 0xFF);
  return {code, 2};
}

}  // namespace tonbrel
