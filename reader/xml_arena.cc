/*
 * Hands out and takes back blocks of one fixed byte array, with no list beside it: each block
 * starts with a Header, and next() reaches the following one by adding the size. Headers and
 * blocks together fill the array exactly, so clear() must run before the first allocate() to write
 * the header that the walks start from. Blocks are joined forwards only; a free block in front of
 * a released one absorbs it when allocate() next walks past.
 */
#include "reader/xml_arena.h"

#include <cstring>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TONBREL_ADDRESS_SANITIZER 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define TONBREL_ADDRESS_SANITIZER 1
#endif
#ifdef TONBREL_ADDRESS_SANITIZER
#include <sanitizer/asan_interface.h>
#endif

namespace tonbrel {

namespace {

constexpr std::size_t kAlignment = alignof(std::max_align_t);

// Rounds up to a multiple of the alignment: with 16, 1 gives 16 and 17 gives 32.
constexpr std::size_t aligned(std::size_t size) {
  return (size + kAlignment - 1) / kAlignment * kAlignment;
}

// Under AddressSanitizer the arena's free space is poisoned until it is
// handed out, so that a read or write past a block is a finding as it is
// on the heap. Elsewhere these do nothing.
void poison(void* bytes, std::size_t size) {
#ifdef TONBREL_ADDRESS_SANITIZER
  ASAN_POISON_MEMORY_REGION(bytes, size);
#else
  static_cast<void>(bytes);
  static_cast<void>(size);
#endif
}

void unpoison(void* bytes, std::size_t size) {
#ifdef TONBREL_ADDRESS_SANITIZER
  ASAN_UNPOISON_MEMORY_REGION(bytes, size);
#else
  static_cast<void>(bytes);
  static_cast<void>(size);
#endif
}

}  // namespace

XmlArena::Header* XmlArena::next(Header* block) {
  unsigned char* after = reinterpret_cast<unsigned char*>(block) +
                         aligned(sizeof(Header)) + block->size;
  return after < bytes_ + kSize ? reinterpret_cast<Header*>(after) : nullptr;
}

void XmlArena::clear() {
  poison(bytes_, kSize);
  unpoison(bytes_, sizeof(Header));
  *first() = Header{kSize - aligned(sizeof(Header)), true};
}

void XmlArena::join_free_after(Header* block) {
  for (Header* after = next(block); after != nullptr && after->free;
       after = next(block)) {
    block->size += aligned(sizeof(Header)) + after->size;
    poison(after, sizeof(Header));
  }
}

void* XmlArena::allocate(std::size_t wanted) {
  std::size_t size = aligned(wanted == 0 ? 1 : wanted);
  for (Header* block = first(); block != nullptr; block = next(block)) {
    if (!block->free) continue;
    join_free_after(block);
    if (block->size < size) continue;
    std::size_t rest = block->size - size;
    // A remainder of a header's size or less stays with the block, so header->size may exceed what
    // was wanted.
    if (rest > aligned(sizeof(Header))) {
      // The size must shrink first, since next() uses it to find where the new header goes.
      block->size = size;
      unpoison(next(block), sizeof(Header));
      *next(block) = Header{rest - aligned(sizeof(Header)), true};
    }
    block->free = false;
    unsigned char* bytes =
        reinterpret_cast<unsigned char*>(block) + aligned(sizeof(Header));
    unpoison(bytes, wanted);
    return bytes;
  }
  return nullptr;
}

void XmlArena::release(void* block) {
  if (block == nullptr) return;
  Header* header = reinterpret_cast<Header*>(
      static_cast<unsigned char*>(block) - aligned(sizeof(Header)));
  header->free = true;
  // Joining comes first, so that the poisoning below covers the absorbed blocks too.
  join_free_after(header);
  poison(block, header->size);
}

void* XmlArena::reallocate(void* block, std::size_t size) {
  if (block == nullptr) return allocate(size);
  Header* header = reinterpret_cast<Header*>(
      static_cast<unsigned char*>(block) - aligned(sizeof(Header)));
  // The old block is still held here, so both must fit at once; on failure it stays valid and
  // unreleased.
  void* moved = allocate(size);
  if (moved == nullptr) return nullptr;
  // The block is copied whole, beyond what was asked of it, and then freed.
  unpoison(block, header->size);
  std::memcpy(moved, block, header->size < size ? header->size : size);
  release(block);
  return moved;
}

}  // namespace tonbrel
