/*
 * Writes one song as a whole MusicXML document by appending fixed pieces of markup and the song's
 * own values, in document order, to a buffer that the caller owns. The head comes first: the
 * title, the stored codes as named fields and the list of parts. The measures of each part follow,
 * under the ids that the list declared. The same pieces are summed at compile time into an upper
 * bound, because appending does not check for room.
 */
#include "musicxml/score_document.h"

#include "bank/key_signature.h"
#include "bank/stored_codes.h"
#include "bank/words.h"
#include "musicxml/measures.h"

namespace tonbrel {

namespace {

using namespace measure_texts;

constexpr std::string_view kHead =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<score-partwise version=\"4.0\">\n";
constexpr std::string_view kWorkOpen =
    "  <work>\n"
    "    <work-title>";
constexpr std::string_view kWorkClose =
    "</work-title>\n"
    "  </work>\n";
// The version is joined in as a string literal, so its length counts in the size bound.
constexpr std::string_view kIdentificationOpen =
    "  <identification>\n"
    "    <encoding>\n"
    "      <software>tonbrel-musicxml " TONBREL_VERSION
    "</software>\n"
    "    </encoding>\n"
    "    <miscellaneous>\n";
constexpr std::string_view kFieldOpen = "      <miscellaneous-field name=\"";
constexpr std::string_view kFieldValue = "\">";
constexpr std::string_view kFieldClose = "</miscellaneous-field>\n";
// Also opens the part list, which kPartListClose ends after the score parts.
constexpr std::string_view kIdentificationClose =
    "    </miscellaneous>\n"
    "  </identification>\n"
    "  <part-list>\n";
constexpr std::string_view kScorePartOpen = "    <score-part id=\"P";
constexpr std::string_view kPartNameOpen =
    "\">\n"
    "      <part-name>";
constexpr std::string_view kInstrumentOpen =
    "</part-name>\n"
    "      <score-instrument id=\"P";
constexpr std::string_view kInstrumentNameOpen =
    "-I1\">\n"
    "        <instrument-name>";
constexpr std::string_view kMidiInstrumentOpen =
    "</instrument-name>\n"
    "      </score-instrument>\n"
    "      <midi-instrument id=\"P";
constexpr std::string_view kMidiChannelOpen =
    "-I1\">\n"
    "        <midi-channel>";
constexpr std::string_view kScorePartClose =
    "</midi-channel>\n"
    "      </midi-instrument>\n"
    "    </score-part>\n";
constexpr std::string_view kPartListClose = "  </part-list>\n";
constexpr std::string_view kTail = "</score-partwise>\n";

constexpr std::size_t kLargestNameSize = kMaxNameSize;
// Three bytes per label byte is enough only while the label holds no character written as a
// reference; a tab, for one, becomes four bytes.
constexpr std::size_t kLargestPartNameSize =
    kLargestUtf8PerBankByte * kPartLabel.size() + 2;  // " 3"

constexpr std::size_t largest_field_names_size() {
  std::size_t size = 0;
  for (const StoredCodeField& field : kStoredCodeFields) {
    size += field.name.size();
  }
  return size;
}

// Each "3" stands for a part number of one digit. The name is counted at its worst, so 96 bytes of
// quotation marks would take 576, and the part name twice, as part and as instrument. Text added
// to the head must be added here too.
constexpr std::size_t kLargestHeadSize =
    total_size({kHead, kWorkOpen, kWorkClose, kIdentificationOpen,
                kIdentificationClose, kPartListClose}) +
    kLargestEscapedByteSize * kLargestNameSize + largest_field_names_size() +
    kStoredCodeCount * (total_size({kFieldOpen, kFieldValue, kFieldClose}) +
                        kLargestNumberSize) +
    kPartCount *
        (total_size({kScorePartOpen, "3", kPartNameOpen, kInstrumentOpen, "3",
                     kInstrumentNameOpen, kMidiInstrumentOpen, "3",
                     kMidiChannelOpen, "3", kScorePartClose}) +
         2 * kLargestPartNameSize);

constexpr std::size_t kLargestDocumentSize =
    kLargestHeadSize + kPartCount * kLargestMeasuresSize + kTail.size();
// The bound holds for a document that starts empty.
static_assert(kLargestDocumentSize <= DocumentText::kCapacity);

void write_identification(const SongRecord& song, DocumentText& document) {
  document.append(kIdentificationOpen);
  StoredCodes codes = stored_codes(song);
  for (const StoredCodeField& field : kStoredCodeFields) {
    document.append(kFieldOpen);
    // Appended without escaping, so a field name must hold no markup characters.
    document.append(field.name);
    document.append(kFieldValue);
    document.append_number(code_of(codes, field));
    document.append(kFieldClose);
  }
  document.append(kIdentificationClose);
}

void write_part_name(int part, DocumentText& document) {
  document.append_bank_text(kPartLabel);
  document.append(" ");
  document.append_number(part + 1);
}

// Part 0 gets the id P1, which write_measures repeats on its part element, and the instrument id
// P1-I1, which must be the same in both instrument elements. Channels count from 1 here, so it
// plays on channel 1.
void write_score_part(int part, DocumentText& document) {
  document.append(kScorePartOpen);
  document.append_number(part + 1);
  document.append(kPartNameOpen);
  write_part_name(part, document);
  document.append(kInstrumentOpen);
  document.append_number(part + 1);
  document.append(kInstrumentNameOpen);
  write_part_name(part, document);
  document.append(kMidiInstrumentOpen);
  document.append_number(part + 1);
  document.append(kMidiChannelOpen);
  document.append_number(part + 1);
  document.append(kScorePartClose);
}

}  // namespace

// REQUIRES: `document` is empty, since nothing here clears it and the XML declaration must come
// first.
void build_score_document(const SongRecord& song, DocumentText& document) {
  document.append(kHead);
  // A song without a name gets no work element at all, rather than an empty title.
  if (!song.name().empty()) {
    document.append(kWorkOpen);
    document.append_bank_text(song.name());
    document.append(kWorkClose);
  }
  write_identification(song, document);
  for (int part = 0; part < kPartCount; ++part)
    write_score_part(part, document);
  document.append(kPartListClose);
  KeySignature key = build_key_signature(song);
  for (int part = 0; part < kPartCount; ++part) {
    write_measures(song, part, key, document);
  }
  document.append(kTail);
}

}  // namespace tonbrel
