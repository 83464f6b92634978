// The words that name what a song holds, as the song bank's own texts are
// written: Shift-JIS (code page 932) bytes. A writer of another encoding
// converts them. The note names are the solfège syllables of note numbers
// 0 to 7, empty for 0, with fa in two half-width katakana.

#ifndef TONBREL_BANK_WORDS_H_
#define TONBREL_BANK_WORDS_H_

#include <string_view>

#include "bank/bank_format.h"

namespace tonbrel {

inline constexpr std::string_view kNoteNames[kNoteNumberSlots] = {
    "",         "\x83\x68",  // ド
    "\x83\x8C",              // レ
    "\x83\x7E",              // ミ
    "\xCC\xA7",              // ﾌｧ
    "\x83\x5C",              // ソ
    "\x83\x89",              // ラ
    "\x83\x56",              // シ
};

inline constexpr std::string_view kNameLabel = "\x8B\xC8\x96\xBC";  // 曲名
inline constexpr std::string_view kTempoLabel =
    "\x83\x65\x83\x93\x83\x7C";                                     // テンポ
inline constexpr std::string_view kToneLabel = "\x89\xB9\x90\x46";  // 音色
inline constexpr std::string_view kPartLabel =
    "\x83\x70\x81\x5B\x83\x67";  // パート
inline constexpr std::string_view kVolumeLabel = "\x89\xB9\x97\xCA";  // 音量
inline constexpr std::string_view kRestMark = "\x81\xA0";             // □
inline constexpr std::string_view kUnknownText = "\x81\x48";          // ？

// "Ａ", "Ｂ" or "Ｃ" for the sums 0 to 2 of the tone selectors, else "？".
std::string_view tone_text(int selector_sum);

// "Ａ (高)", "Ｂ (中)" or "Ｃ (小)" for the volume codes 1 to 3, else "？".
std::string_view volume_text(int volume_code);

}  // namespace tonbrel

#endif  // TONBREL_BANK_WORDS_H_
