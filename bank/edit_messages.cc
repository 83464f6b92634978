// The words of song_edit.h's refusals.

#include "bank/song_edit.h"

namespace tonbrel {

namespace {

// Where names_step is set, the text ends in "at" and the part and step of the result are written
// after it.
struct ProblemText {
  EditProblem problem;
  const char* text;
  bool names_step;
};

// Indexed by the value of EditProblem, so a new problem needs its row at the same position as in
// the enum. The NoteText row only keeps its place: write_edit_problem words that refusal itself.
constexpr ProblemText kProblemTexts[] = {
    {EditProblem::None, "", false},
    {EditProblem::TempoCode,
     "a tempo is a code of the tempo table (18, 16, 14, 12, 10 or 8) or "
     "beats a minute",
     false},
    {EditProblem::TempoSpeed, "a tempo is more than 0 beats a minute", false},
    {EditProblem::ToneSelectors,
     "tone selectors are 0 or more and add up to at most 2", false},
    {EditProblem::VolumeCode, "a volume code is 1, 2 or 3", false},
    {EditProblem::KeyFifths, "a key is -5 to 5 fifths", false},
    {EditProblem::KeyCannotSpell, "the key cannot spell the note at", true},
    {EditProblem::StepCount, "a step count is 0 to 256", false},
    {EditProblem::StepCountCutsNote, "the step count ends before the note at",
     true},
    {EditProblem::PartFull, "a part holds 256 steps: no room for the note at",
     true},
    {EditProblem::NoEntry, "no note or rest is at", true},
    {EditProblem::NoteCannotSpell, "the song's key cannot spell the note at",
     true},
    {EditProblem::NoteLength, "a length is 1 to 256 steps: the note at", true},
    {EditProblem::NoteText, "", false},
};

// Compares row i with problem i when the program is compiled, so a swapped row stops the build
// instead of giving the wrong message.
consteval bool in_problem_order() {
  int i = 0;
  for (const ProblemText& text : kProblemTexts) {
    if (static_cast<int>(text.problem) != i++) return false;
  }
  return true;
}
static_assert(in_problem_order(), "one text for each problem, in order");

}  // namespace

void write_edit_problem(const EditResult& result, OutputWriter& out) {
  // Handled before the table because the refused word has to stand inside the closing quotes.
  if (result.problem == EditProblem::NoteText) {
    out.write(
        "a note is C to B or do to si, then # or b, then the octave 1 "
        "to 8, then :N for N steps; a rest is r or r:N; a step word is "
        "x then two hexadecimal digits, /, and two more: not \"");
    out.write(result.word);
    out.write("\"");
    return;
  }
  const ProblemText& text = kProblemTexts[static_cast<int>(result.problem)];
  out.write(text.text);
  if (text.names_step) {
    // Parts and steps count from 0 in the result and from 1 in the message: part 0, step 15 reads
    // "part 1, step 16".
    out.print(" part %d, step %d", result.part + 1, result.step + 1);
  }
}

}  // namespace tonbrel
