#include "reader/xml_arena.h"

#include <cstring>

namespace tonbrel {

namespace {

constexpr std::size_t kAlignment = alignof(std::max_align_t);

constexpr std::size_t aligned(std::size_t size) {
  return (size + kAlignment - 1) / kAlignment * kAlignment;
}

}  // namespace

XmlArena::Header* XmlArena::next(Header* block) {
  unsigned char* after = reinterpret_cast<unsigned char*>(block) +
                         aligned(sizeof(Header)) + block->size;
  return after < bytes_ + kSize ? reinterpret_cast<Header*>(after) : nullptr;
}

void XmlArena::clear() {
  *first() = Header{kSize - aligned(sizeof(Header)), true};
}

void XmlArena::join_free_after(Header* block) {
  for (Header* after = next(block); after != nullptr && after->free;
       after = next(block)) {
    block->size += aligned(sizeof(Header)) + after->size;
  }
}

void* XmlArena::allocate(std::size_t size) {
  size = aligned(size == 0 ? 1 : size);
  for (Header* block = first(); block != nullptr; block = next(block)) {
    if (!block->free) continue;
    join_free_after(block);
    if (block->size < size) continue;
    std::size_t rest = block->size - size;
    if (rest > aligned(sizeof(Header))) {
      block->size = size;
      *next(block) = Header{rest - aligned(sizeof(Header)), true};
    }
    block->free = false;
    return reinterpret_cast<unsigned char*>(block) + aligned(sizeof(Header));
  }
  return nullptr;
}

void XmlArena::release(void* block) {
  if (block == nullptr) return;
  Header* header = reinterpret_cast<Header*>(
      static_cast<unsigned char*>(block) - aligned(sizeof(Header)));
  header->free = true;
  join_free_after(header);
}

void* XmlArena::reallocate(void* block, std::size_t size) {
  if (block == nullptr) return allocate(size);
  Header* header = reinterpret_cast<Header*>(
      static_cast<unsigned char*>(block) - aligned(sizeof(Header)));
  void* moved = allocate(size);
  if (moved == nullptr) return nullptr;
  std::memcpy(moved, block, header->size < size ? header->size : size);
  release(block);
  return moved;
}

}  // namespace tonbrel
