// expat's memory, in an arena of the caller's. expat's memory functions
// take no context, so they reach the arena through one thread_local
// pointer, which an ExpatArena sets for the calls into expat that it
// spans; it is the only mutable object below the programs' front ends.

#ifndef TONBREL_READER_EXPAT_MEMORY_H_
#define TONBREL_READER_EXPAT_MEMORY_H_

#include <expat.h>

#include "reader/xml_arena.h"

namespace tonbrel {

// The functions to hand XML_ParserCreate_MM.
extern const XML_Memory_Handling_Suite kExpatArenaMemory;

// Makes `arena` expat's memory on this thread while it lives.
// REQUIRES: every call into a parser made with kExpatArenaMemory, its
// creation and its freeing included, happens while one lives for the
// parser's arena.
class ExpatArena {
 public:
  explicit ExpatArena(XmlArena& arena);
  ~ExpatArena();
  ExpatArena(const ExpatArena&) = delete;
  ExpatArena& operator=(const ExpatArena&) = delete;

 private:
  XmlArena* before_;
};

}  // namespace tonbrel

#endif  // TONBREL_READER_EXPAT_MEMORY_H_
