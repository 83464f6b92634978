#include "reader/score_reader.h"

#include <expat.h>

#include <cstdio>
#include <cstring>

#include "reader/expat_memory.h"
#include "reader/score_handlers.h"

namespace tonbrel {

namespace {

constexpr std::size_t kChunkSize = 16 * 1024;
constexpr char kTooDeep[] =
    "the score is nested too deeply, or a name in it is too long";

// expat's handlers, each handing its event to the score's handlers.
void XMLCALL on_start(void* handlers, const XML_Char* name,
                      const XML_Char** attributes) {
  static_cast<ScoreHandlers*>(handlers)->on_start(name, attributes);
}

void XMLCALL on_end(void* handlers, const XML_Char* name) {
  static_cast<ScoreHandlers*>(handlers)->on_end(name);
}

void XMLCALL on_text(void* handlers, const XML_Char* bytes, int size) {
  static_cast<ScoreHandlers*>(handlers)->on_text_bytes(bytes, size);
}

void XMLCALL on_entity(void* handlers, const XML_Char*, int, const XML_Char*,
                       int, const XML_Char*, const XML_Char*, const XML_Char*,
                       const XML_Char*) {
  static_cast<ScoreHandlers*>(handlers)->refuse(
      "the score declares entities, which a score has no need of");
}

// Any other declaration of the document's own DTD: a score has no DTD of
// its own, and attribute defaults would cost time on every element.
constexpr char kDeclares[] =
    "the score declares its own document type, which a score has no need of";

void XMLCALL on_element_declaration(void* handlers, const XML_Char*,
                                    XML_Content* model) {
  auto& score_handlers = *static_cast<ScoreHandlers*>(handlers);
  XML_FreeContentModel(score_handlers.expat(), model);
  score_handlers.refuse(kDeclares);
}

void XMLCALL on_attribute_declaration(void* handlers, const XML_Char*,
                                      const XML_Char*, const XML_Char*,
                                      const XML_Char*, int) {
  static_cast<ScoreHandlers*>(handlers)->refuse(kDeclares);
}

void XMLCALL on_notation_declaration(void* handlers, const XML_Char*,
                                     const XML_Char*, const XML_Char*,
                                     const XML_Char*) {
  static_cast<ScoreHandlers*>(handlers)->refuse(kDeclares);
}

// An entity that the document does not declare: a DTD that is never read
// would have declared it.
void XMLCALL on_skipped(void* handlers, const XML_Char*, int) {
  static_cast<ScoreHandlers*>(handlers)->refuse(
      "the score uses an entity that it does not declare");
}

// Feeds expat the score in chunks until it ends, fails or is refused: the
// source's problem, where it failed.
Problem feed(XML_Parser expat, ScoreHandlers& handlers, ScoreSource read_some,
             void* context) {
  for (;;) {
    void* buffer = XML_GetBuffer(expat, kChunkSize);
    if (buffer == nullptr) {
      handlers.refuse(kTooDeep);
      return {};
    }
    Problem problem;
    long size =
        read_some(context, static_cast<char*>(buffer), kChunkSize, problem);
    if (size < 0) return problem;
    if (XML_ParseBuffer(expat, static_cast<int>(size), size == 0) !=
            XML_STATUS_OK ||
        size == 0) {
      return {};
    }
  }
}

}  // namespace

Problem read_score(ScoreSource read_some, void* context, Score& score,
                   XmlArena& arena) {
  clear_score(score);
  arena.clear();
  ExpatArena memory(arena);
  XML_Parser expat = XML_ParserCreate_MM(nullptr, &kExpatArenaMemory, nullptr);
  ScoreHandlers handlers(score, expat);
  XML_SetUserData(expat, &handlers);
  XML_SetElementHandler(expat, on_start, on_end);
  XML_SetCharacterDataHandler(expat, on_text);
  XML_SetEntityDeclHandler(expat, on_entity);
  XML_SetElementDeclHandler(expat, on_element_declaration);
  XML_SetAttlistDeclHandler(expat, on_attribute_declaration);
  XML_SetNotationDeclHandler(expat, on_notation_declaration);
  XML_SetSkippedEntityHandler(expat, on_skipped);
  XML_SetParamEntityParsing(expat, XML_PARAM_ENTITY_PARSING_NEVER);
  Problem source = feed(expat, handlers, read_some, context);
  XML_Error error = XML_GetErrorCode(expat);
  if (source.ok() && error == XML_ERROR_NO_MEMORY) handlers.refuse(kTooDeep);
  Problem problem = source.ok() ? handlers.problem() : source;
  if (problem.ok() && error != XML_ERROR_NONE) {
    problem =
        refuse_in(score.refusal, nullptr,
                  "the score is not well-formed XML (%s at line %lu)",
                  XML_ErrorString(error),
                  static_cast<unsigned long>(XML_GetCurrentLineNumber(expat)));
  }
  XML_ParserFree(expat);
  if (problem.ok() && score.part_count == 0) {
    problem = refusal("the score has no part");
  }
  return problem;
}

}  // namespace tonbrel
