// The shape of code page 932's tables, which bank/make_cp932_table.py
// generates from iconv's CP932: cp932_decoding.h, the code point of every
// single byte and of every lead and trail pair, kNoCodePoint where iconv
// maps none; and cp932_encoding.cc, every character's code as iconv's
// encoder gives it, in code point order.

#ifndef TONBREL_BANK_CP932_TABLE_H_
#define TONBREL_BANK_CP932_TABLE_H_

namespace tonbrel::cp932 {

inline constexpr char16_t kNoCodePoint = 0xFFFF;

inline constexpr int kSingleByteCount = 256;

// The two runs of lead bytes, and the trail bytes with the one gap.
inline constexpr unsigned kFirstLeads[2] = {0x81, 0x9F};
inline constexpr unsigned kSecondLeads[2] = {0xE0, 0xFC};
inline constexpr unsigned kTrails[2] = {0x40, 0xFC};
inline constexpr unsigned kTrailGap = 0x7F;

inline constexpr int kFirstLeadCount = kFirstLeads[1] - kFirstLeads[0] + 1;
inline constexpr int kLeadCount =
    kFirstLeadCount + static_cast<int>(kSecondLeads[1] - kSecondLeads[0] + 1);
inline constexpr int kTrailCount = kTrails[1] - kTrails[0];  // less the gap
inline constexpr int kEncodingCount = 9406;

struct Encoding {
  char16_t code_point;
  char16_t
      code;  // a single byte, or a lead and trail pair as lead x 256 + trail
};

extern const Encoding kEncodings[kEncodingCount];

}  // namespace tonbrel::cp932

#endif  // TONBREL_BANK_CP932_TABLE_H_
