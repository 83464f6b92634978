#include "musicxml/measures.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "bank/part_notes.h"
#include "bank/tempo.h"
#include "bank/volume.h"

namespace tonbrel {

namespace {

using namespace measure_texts;

constexpr int kMiddleCKey = 60;
constexpr int kAlterationSlot = 2;  // kAccidentals[alteration + 2]
constexpr int kHundredthsPerUnit = 100;

// The alteration that holds for each note number and octave in a bar.
struct Alterations {
  std::int8_t by_note[kNoteNumberSlots][kHighestOctave + 1];
};

// The key signature's alterations, where the key bytes form a standard
// signature; otherwise none, and every altered note shows its sign.
Alterations key_alterations(const SongRecord& song, const KeySignature& key) {
  Alterations alterations = {};
  if (!key_signature_fifths(song.sharp_bits(), song.flat_bits())) {
    return alterations;
  }
  for (int note = kDo; note <= kSi; ++note) {
    std::int8_t alteration = key.sharp[note] ? 1 : key.flat[note] ? -1 : 0;
    for (std::int8_t& held : alterations.by_note[note]) held = alteration;
  }
  return alterations;
}

static_assert(std::size(kVolumeMarks) == kVolumeCodeCount);

// MusicXML's dynamics: the velocity as a percentage of velocity 90.
void append_dynamics(int velocity, DocumentText& out) {
  constexpr int kForteVelocity = 90;
  int hundredths = (velocity * kHundredthsPerUnit * kHundredthsPerUnit +
                    kForteVelocity / 2) /
                   kForteVelocity;
  out.append_number(hundredths / kHundredthsPerUnit);
  int fraction = hundredths % kHundredthsPerUnit;
  const char digits[] = {'.', static_cast<char>('0' + fraction / 10),
                         static_cast<char>('0' + fraction % 10)};
  out.append({digits, sizeof(digits)});
}

bool lies_low(const PartNotes& notes) {
  int low = 0;
  for (int i = 0; i < notes.count; ++i) low += notes.notes[i].key < kMiddleCKey;
  return 2 * low > notes.count;
}

void write_opening(const SongRecord& song, int part, const PartNotes& notes,
                   DocumentText& out) {
  out.append(kAttributesOpen);
  std::optional<int> fifths =
      key_signature_fifths(song.sharp_bits(), song.flat_bits());
  out.append_number(fifths.value_or(0));
  out.append(kAttributesTime);
  out.append(lies_low(notes) ? kBassClef : kTrebleClef);
  if (part == 0) {
    Tempo tempo = find_tempo(song.tempo_code());
    if (tempo.number > 0) {
      out.append(kMetronomeOpen);
      out.append_number(tempo.bpm);
      out.append(kMetronomeSound);
      out.append_number(tempo.bpm);
      out.append(kMetronomeClose);
    } else {
      out.append(kTempoSound);
      out.append_number(kUnknownTempoBpm);
      out.append(kSoundClose);
    }
  }
  int slot = volume_slot(song.volume_code(part));
  out.append(kDynamicsOpen);
  out.append(slot >= 0 ? kVolumeMarks[slot] : kMiddleVolumeMark);
  out.append(kDynamicsSound);
  append_dynamics(velocity_of(song.volume_code(part)), out);
  out.append(kDynamicsClose);
}

// Writes the notes and rests of a part, bar by bar, from step 0 on.
class MeasureWriter {
 public:
  MeasureWriter(const Alterations& key, DocumentText& out)
      : key_(key), held_(key), out_(out) {}

  // The steps [start, start + length), sounding `note` or, when it is
  // null, silent.
  void write_span(int start, int length, const PlayedNote* note) {
    for (int step = start; length > 0;) {
      if (step % kStepsPerBar == 0 && step > 0) next_measure(step);
      int piece = std::min(length, kStepsPerBar - step % kStepsPerBar);
      if (note) {
        write_note(*note, piece, step == note->onset, piece == length);
      } else {
        write_rest(piece);
      }
      step += piece;
      length -= piece;
    }
  }

 private:
  void next_measure(int step) {
    out_.append(kBarLines.before_measure[step / kStepsPerBar + 1]);
    held_ = key_;
  }

  void write_rest(int piece) {
    out_.append(kHeads.by_index[0], kDurations.by_piece[piece][0][0],
                kTails.by_ties[0][0][kNoNote]);
  }

  void write_note(const PlayedNote& note, int piece, bool first, bool last) {
    const SpelledPitch& pitch = note.pitch;
    int alteration = semitone_shift(pitch.accidental);
    int accidental = first ? shown_accidental(pitch, alteration) : 0;
    out_.append(
        kHeads
            .by_index[head_index(pitch.note_number, alteration, pitch.octave)],
        kDurations.by_piece[piece][!first][!last], kAccidentals[accidental],
        kTails.by_ties[!first][!last][first ? pitch.note_number : kNoNote]);
  }

  // The accidental that the note shows, as its place in kAccidentals: 0
  // where the alteration that holds in the bar is already its own.
  int shown_accidental(const SpelledPitch& pitch, int alteration) {
    std::int8_t& held = held_.by_note[pitch.note_number][pitch.octave];
    if (held == alteration) return 0;
    held = static_cast<std::int8_t>(alteration);
    return alteration + kAlterationSlot;
  }

  const Alterations& key_;
  Alterations held_;
  DocumentText& out_;
};

// The steps of a part's bars: whole bars, at least one.
int bar_steps(int end) {
  int bars = std::max(1, (end + kStepsPerBar - 1) / kStepsPerBar);
  return bars * kStepsPerBar;
}

}  // namespace

void write_measures(const SongRecord& song, int part, const KeySignature& key,
                    DocumentText& out) {
  PartNotes notes;
  find_part_notes(song, part, key, notes);
  out.append(kPartOpen);
  out.append_number(part + 1);
  out.append(kPartOpenEnd);
  out.append(kMeasureOpen);
  out.append_number(1);
  out.append(kMeasureOpenEnd);
  write_opening(song, part, notes, out);
  Alterations alterations = key_alterations(song, key);
  MeasureWriter measures(alterations, out);
  int step = 0;
  for (int i = 0; i < notes.count; ++i) {
    const PlayedNote& note = notes.notes[i];
    measures.write_span(step, note.onset - step, nullptr);
    measures.write_span(note.onset, note.length, &note);
    step = note.onset + note.length;
  }
  measures.write_span(step, bar_steps(notes.end) - step, nullptr);
  out.append(kMeasureClose);
  out.append(kPartClose);
}

}  // namespace tonbrel
