// The floor of reading a score: expat alone over the same bytes, with
// handlers that do nothing, set up and fed as the import's reader sets up
// and feeds it (its arena, 16 KiB chunks, the same declaration handlers).
// bench/compare holds the import against it.
//
// usage: expat_floor SCORE

#include <expat.h>

#include <cstdio>
#include <cstring>
#include <memory>

#include "reader/expat_memory.h"
#include "util/platform.h"

namespace {

constexpr std::size_t kChunkSize = 16 * 1024;
constexpr std::size_t kLargestScore = 32 * 1024 * 1024;

void XMLCALL on_start(void*, const XML_Char*, const XML_Char**) {}
void XMLCALL on_end(void*, const XML_Char*) {}
void XMLCALL on_text(void*, const XML_Char*, int) {}
void XMLCALL on_entity(void*, const XML_Char*, int, const XML_Char*, int,
                       const XML_Char*, const XML_Char*, const XML_Char*,
                       const XML_Char*) {}

char score[kLargestScore];
tonbrel::XmlArena arena;

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: expat_floor SCORE\n", stderr);
    return 2;
  }
  int file = -1;
  std::size_t size = 0;
  if (!tonbrel::open_for_reading(argv[1], file).ok()) return 1;
  if (!tonbrel::read_fully(file, score, sizeof(score), size).ok()) return 1;
  tonbrel::close_file(file);
  arena.clear();
  tonbrel::ExpatArena memory(arena);
  XML_Parser expat =
      XML_ParserCreate_MM(nullptr, &tonbrel::kExpatArenaMemory, nullptr);
  XML_SetElementHandler(expat, on_start, on_end);
  XML_SetCharacterDataHandler(expat, on_text);
  XML_SetEntityDeclHandler(expat, on_entity);
  XML_SetParamEntityParsing(expat, XML_PARAM_ENTITY_PARSING_NEVER);
  bool ok = true;
  for (long given = 0; ok;) {
    long count = std::min<long>(static_cast<long>(size) - given, kChunkSize);
    void* buffer = XML_GetBuffer(expat, kChunkSize);
    std::memcpy(buffer, score + given, static_cast<std::size_t>(count));
    given += count;
    ok = XML_ParseBuffer(expat, static_cast<int>(count), count == 0) ==
             XML_STATUS_OK &&
         count != 0;
  }
  XML_ParserFree(expat);
  return 0;
}
