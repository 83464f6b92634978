// Reads a MusicXML document into a Score: expat parses the bytes, fed in
// chunks, with its memory in the caller's fixed arena, and the score's
// handlers (reader/score_handlers) act on its events. A document that
// declares its own document type or entities, or nests deeper than the
// arena allows, is refused.

#ifndef TONBREL_READER_SCORE_READER_H_
#define TONBREL_READER_SCORE_READER_H_

#include <cstddef>

#include "reader/score.h"
#include "reader/xml_arena.h"

namespace tonbrel {

// Feeds a reader the document's bytes: a count, 0 at the end, or -1 with
// the source's problem, which is the reading's.
using ScoreSource = long (*)(void* context, char* bytes, std::size_t size,
                             Problem& problem);

// Reads the document that `read_some` gives, in chunks, until it ends or
// fails, with the parser's memory in `arena`.
Problem read_score(ScoreSource read_some, void* context, Score& score,
                   XmlArena& arena);

}  // namespace tonbrel

#endif  // TONBREL_READER_SCORE_READER_H_
