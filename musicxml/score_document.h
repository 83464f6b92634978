// One song as a MusicXML 4.0 partwise score: the song's name as the work's
// title (no work when the name is empty), the bank's own codes as
// miscellaneous fields named as bank/stored_codes.h names them, and always
// three parts, named as the sheet names them, on MIDI channels 1 to 3. The
// measures.h rules give each part's music. The same song gives the same
// bytes on every platform.

#ifndef TONBREL_MUSICXML_SCORE_DOCUMENT_H_
#define TONBREL_MUSICXML_SCORE_DOCUMENT_H_

#include "bank/song_bank.h"
#include "musicxml/document_text.h"

namespace tonbrel {

void build_score_document(const SongRecord& song, DocumentText& document);

}  // namespace tonbrel

#endif  // TONBREL_MUSICXML_SCORE_DOCUMENT_H_
