/*
 * Turns a song's sharp and flat bytes into flags indexed by note number, which spell_pitch looks
 * up.
 */
#include "sheet/note_names.h"

namespace tonbrel {

namespace {

void set_flags(std::uint8_t key_bits, const NoteNumber (&notes)[kKeyBitCount],
               bool (&flags)[kNoteNumberSlots]) {
  // Bit i marks notes[i]; flags are only set here, so they must start false.
  for (int bit = 0; bit < kKeyBitCount; ++bit) {
    if (key_bits & (1u << bit)) flags[notes[bit]] = true;
  }
}

}  // namespace

KeySignature build_key_signature(const SongRecord& song) {
  KeySignature key;
  set_flags(song.sharp_bits(), kSharpKeyNotes, key.sharp);
  set_flags(song.flat_bits(), kFlatKeyNotes, key.flat);
  return key;
}

}  // namespace tonbrel
