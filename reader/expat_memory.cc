/*
 * Routes expat's three memory calls to the arena of the innermost living ExpatArena on the calling
 * thread.
 */
#include "reader/expat_memory.h"

namespace tonbrel {

namespace {

thread_local XmlArena* current_arena = nullptr;

void* XMLCALL allocate(std::size_t size) {
  return current_arena->allocate(size);
}

void* XMLCALL reallocate(void* block, std::size_t size) {
  return current_arena->reallocate(block, size);
}

void XMLCALL release(void* block) { current_arena->release(block); }

}  // namespace

const XML_Memory_Handling_Suite kExpatArenaMemory = {allocate, reallocate,
                                                     release};

ExpatArena::ExpatArena(XmlArena& arena) : before_(current_arena) {
  current_arena = &arena;
}

// Puts back the earlier arena, not null, so spans can nest; they must end innermost first.
ExpatArena::~ExpatArena() { current_arena = before_; }

}  // namespace tonbrel
