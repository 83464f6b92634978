/*
 * Resets a score between readings, builds the refusals whose words lie in a RefusalRoom, and names
 * measures and lines for messages. Both printf forms end in refusal_in_measure, which copies the
 * measure's number into the room. For a MIDI file the names come from the score's tables of
 * measures and line names, for MusicXML from the note or line itself.
 */
#include "reader/score.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>

namespace tonbrel {

void clear_score(Score& score) {
  // Counts, flags and single values are reset, not the arrays: old entries stay behind, as do
  // fifths and codes, so they hold meaning only within the counts or where their flag is set.
  score.note_count = score.line_count = score.part_count = 0;
  score.measure_count = 0;
  score.notes_overflow = false;
  score.kept_until = 0;
  score.units_per_quarter = 1;
  score.length = 0;
  score.title[0] = '\0';
  score.has_work_title = score.has_fifths = score.tuplets_rounded = false;
  score.sound_tempo = score.metronome_tempo = 0;
  for (bool& has : score.has_code) has = false;
  score.is_midi_file = score.notes_in_line_order = false;
  score.keeps_closing_rests = score.quarter_step = false;
  score.title_is_cp932 = score.title_replaced = false;
  score.notice_count = 0;
}

Problem refuse_in(RefusalRoom& room, const char* measure, const char* format,
                  ...) {
  va_list values;
  va_start(values, format);
  Problem problem = refuse_in_list(room, measure, format, values);
  va_end(values);
  return problem;
}

Problem refuse_in_list(RefusalRoom& room, const char* measure,
                       const char* format, va_list values) {
  // Writes over room.text, and with it the words of an earlier refusal that still views the same
  // room. A longer message is cut to the room.
  std::vsnprintf(room.text, kMessageRoom, format, values);
  return refusal_in_measure(room, measure, room.text);
}

Problem refusal_in_measure(RefusalRoom& room, const char* measure,
                           std::string_view words) {
  Problem problem = refusal(words);
  // An empty number counts as none, so that the problem does not name a blank measure.
  if (measure != nullptr && measure[0] != '\0') {
    std::snprintf(room.measure, kMeasureNumberRoom, "%s", measure);
    problem.measure = room.measure;
  }
  return problem;
}

const char* note_measure(const Score& score, const ScoreNote& note) {
  if (!score.is_midi_file) return note.measure;
  const ScoreMeasure* end = score.measures + score.measure_count;
  auto after = [](std::int64_t onset, const ScoreMeasure& measure) {
    return onset < measure.start;
  };
  // Searching from the second measure makes next[-1] exist for any onset. With starts 0, 96 and
  // 192, onset 96 finds the third measure and so gives the second.
  const ScoreMeasure* next =
      std::upper_bound(score.measures + 1, end, note.onset, after);
  return next[-1].number;
}

void write_line_name(const Score& score, int line,
                     char (&name)[kLineNameRoom]) {
  if (score.is_midi_file) {
    std::snprintf(name, kLineNameRoom, "%s", score.line_names[line]);
    return;
  }
  const ScoreLine& at = score.lines[line];
  std::snprintf(name, kLineNameRoom, "part %d staff %d voice %d", at.part + 1,
                at.staff, at.voice);
}

}  // namespace tonbrel
