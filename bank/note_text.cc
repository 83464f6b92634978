/*
 * Converts a part's entries to and from text: words parted by white space, each a note, a rest or
 * a raw step word. Reading goes through the text once, counting steps as it goes so that a refusal
 * can tell where the word would have begun. Writing prefers the note form and falls back to step
 * words for a byte that its spelling would not give back. Both directions work under the key
 * signature of the song they are given.
 */
#include "bank/note_text.h"

#include "bank/key_signature.h"
#include "bank/step_words.h"

namespace tonbrel {

namespace {

constexpr std::string_view kSyllables[kNoteNumberSlots] = {
    "", "do", "re", "mi", "fa", "so", "la", "si"};
constexpr std::string_view kLetters = "CDEFGAB";
constexpr char kRest = 'r';
constexpr char kWord = 'x';
constexpr char kSharp = '#';
constexpr char kFlat = 'b';
constexpr char kLength = ':';
constexpr std::string_view kHexDigits = "0123456789abcdef";
constexpr int kHexBase = 16;
constexpr int kDecimalBase = 10;
// A step word's text: two digits, the slash and two more after the x.
constexpr std::size_t kWordDigits = 5;

constexpr bool is_space(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// The note number that `word` begins with, taken off it.
int take_note_name(std::string_view& word) {
  // Starts at do because slot 0 is an empty string with no characters to compare. Syllables are
  // lower case and letters upper case, so "do4" and "D4" cannot be confused.
  for (int number = kDo; number <= kSi && word.size() >= 2; ++number) {
    std::string_view syllable = kSyllables[number];
    if (word[0] == syllable[0] && word[1] == syllable[1]) {
      word.remove_prefix(syllable.size());
      return number;
    }
  }
  std::size_t letter =
      word.empty() ? std::string_view::npos : kLetters.find(word.front());
  if (letter == std::string_view::npos) return kNoNote;
  word.remove_prefix(1);
  // The letters stand in note order from C, so G, at index 4, gives 5, so.
  return static_cast<int>(letter) + kDo;
}

Accidental take_accidental(std::string_view& word) {
  if (word.starts_with(kSharp)) return word.remove_prefix(1), Accidental::Sharp;
  if (word.starts_with(kFlat)) return word.remove_prefix(1), Accidental::Flat;
  return Accidental::None;
}

// ":N" to its end, or 1 where the word ends; 0 for what is no length, and
// a length past 256 as 257.
int take_length(std::string_view word) {
  if (word.empty()) return 1;
  if (word.front() != kLength || word.size() == 1) return 0;
  int length = 0;
  for (char c : word.substr(1)) {
    if (c < '0' || c > '9') return 0;
    length = length * kDecimalBase + (c - '0');
    // Stopping at the first value past 256 keeps a long row of digits from overflowing the int.
    if (length > kStepsPerPart) return kStepsPerPart + 1;
  }
  // 0 already means text that is no length, so a written ":0" is passed on as 257 and refused for
  // its length instead.
  return length == 0 ? kStepsPerPart + 1 : length;
}

int hex_digit(char c) {
  char lower = c >= 'A' && c <= 'F' ? static_cast<char>(c - 'A' + 'a') : c;
  std::size_t at = kHexDigits.find(lower);
  return at == std::string_view::npos ? -1 : static_cast<int>(at);
}

// The byte's value, 0 to 255, or -1 where either character is no digit: "21" gives 2 x 16 + 1 =
// 33.
int hex_byte(char high, char low) {
  int a = hex_digit(high);
  int b = hex_digit(low);
  return a < 0 || b < 0 ? -1 : a * kHexBase + b;
}

// "x21/80".
bool read_step_word(std::string_view word, PartEntry& entry) {
  // The caller has already matched the x; the size check must come first, as it makes the fixed
  // positions below valid.
  if (word.size() != kWordDigits + 1 || word[3] != '/') return false;
  int note = hex_byte(word[1], word[2]);
  int span = hex_byte(word[4], word[5]);
  if (note < 0 || span < 0) return false;
  entry = PartEntry{EntryKind::Word, 1, static_cast<std::uint8_t>(note),
                    static_cast<std::uint8_t>(span)};
  return true;
}

Problem read_word(std::string_view word, const SongKey& key, int step,
                  PartEntry& entry) {
  // Made up front because each of the three forms below can end in it.
  Problem no_word = edit_refusal(kNotNoteText, -1, step);
  no_word.quoted = word;
  if (word.front() == kWord)
    return read_step_word(word, entry) ? Problem{} : no_word;
  // "re" also begins with r, so a rest needs the r alone or a colon right after it; "re4" goes on
  // to be read as a note.
  if (word.front() == kRest && (word.size() == 1 || word[1] == kLength)) {
    int length = take_length(word.substr(1));
    if (length == 0) return no_word;
    if (length > kStepsPerPart) return edit_refusal(kNotNoteLength, 0, step);
    entry = PartEntry{EntryKind::Rest, length, kRestNote, 0};
    return {};
  }
  std::string_view rest = word;
  int number = take_note_name(rest);
  Accidental accidental = take_accidental(rest);
  // The emptiness test has to come before front(), for a word such as "do" that has no octave.
  if (number == kNoNote || rest.empty() || rest.front() < '0' + kLowestOctave ||
      rest.front() > '0' + kHighestOctave) {
    return no_word;
  }
  int octave = rest.front() - '0';
  // The octave is a single digit, so in "C44" the second 4 is read as a length, lacks its colon
  // and refuses the word.
  int length = take_length(rest.substr(1));
  if (length == 0) return no_word;
  // A length past 256 is still 257 here, and note_entry_in_key refuses it.
  return note_entry_in_key(key, SpelledPitch{number, octave, accidental},
                           length, step, entry);
}

void write_step_words(const PartEntry& entry, OutputWriter& out) {
  // A step word describes a single step, so a note of 3 steps becomes three words with the same
  // note byte, each with its own span code.
  for (int step = 0; step < entry.length; ++step) {
    std::uint8_t span = entry.kind == EntryKind::Word
                            ? entry.span
                            : span_of(step, entry.length);
    out.print("%s%c%02x/%02x", step == 0 ? "" : " ", kWord, entry.note, span);
  }
}

void write_length(int length, OutputWriter& out) {
  // A length of 1 is left out, since take_length reads a missing length as 1.
  if (length > 1) out.print("%c%d", kLength, length);
}

void write_entry(const PartEntry& entry, const KeySignature& key,
                 OutputWriter& out) {
  if (entry.kind == EntryKind::Rest) {
    out.write({&kRest, 1});
    return write_length(entry.length, out);
  }
  SpelledPitch pitch = spell_pitch(entry.note, key);
  // The spelling is turned back into a byte as a check: one that gave another byte would change
  // the song when the text is read again.
  if (entry.kind == EntryKind::Word || note_byte_of(pitch, key) != entry.note) {
    return write_step_words(entry, out);
  }
  out.write(kSyllables[pitch.note_number]);
  if (pitch.accidental == Accidental::Sharp) out.write({&kSharp, 1});
  if (pitch.accidental == Accidental::Flat) out.write({&kFlat, 1});
  out.print("%d", pitch.octave);
  write_length(entry.length, out);
}

}  // namespace

Problem read_note_text(std::string_view text, const SongBank& bank, int song,
                       PartEntries& part_entries) {
  SongKey key = song_key(SongRecord(bank, song));
  part_entries.count = 0;
  int step = 0;
  // The loop has no step of its own: white space moves it on by one character, a word to the
  // word's end.
  for (std::size_t at = 0; at < text.size();) {
    if (is_space(text[at])) {
      ++at;
      continue;
    }
    std::size_t end = at;
    while (end < text.size() && !is_space(text[end])) ++end;
    PartEntry entry;
    Problem read = read_word(text.substr(at, end - at), key, step, entry);
    if (!read.ok()) return read;
    // Tested before the entry is stored. Each entry takes at least one step, so no more than 256
    // are ever stored; after a refusal, the entries read before it remain.
    if (step + entry.length > kStepsPerPart) {
      return edit_refusal(kPartFull, 0, step);
    }
    part_entries.entries[part_entries.count++] = entry;
    step += entry.length;
    at = end;
  }
  return {};
}

void write_note_text(const PartEntries& part_entries, const SongRecord& song,
                     OutputWriter& out) {
  KeySignature key = build_key_signature(song);
  for (int i = 0; i < part_entries.count; ++i) {
    if (i > 0) out.write(" ");
    write_entry(part_entries.entries[i], key, out);
  }
}

}  // namespace tonbrel
