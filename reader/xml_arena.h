// The memory that the XML parser works in: one fixed arena, so that reading
// a score never takes memory from the heap and a hostile score can take no
// more than the arena holds. Blocks are found first-fit and joined with
// their free neighbours when they are freed. Under AddressSanitizer what
// is not handed out is poisoned.

#ifndef TONBREL_READER_XML_ARENA_H_
#define TONBREL_READER_XML_ARENA_H_

#include <cstddef>

namespace tonbrel {

class XmlArena {
 public:
  static constexpr std::size_t kSize = 256 * 1024;

  // Empties the arena. REQUIRES: nothing in it is used any more.
  void clear();
  void* allocate(std::size_t wanted);
  void* reallocate(void* block, std::size_t size);
  void release(void* block);

 private:
  struct Header {
    std::size_t size;  // the bytes after the header
    bool free;
  };
  Header* first() { return reinterpret_cast<Header*>(bytes_); }
  Header* next(Header* block);
  void join_free_after(Header* block);

  alignas(std::max_align_t) unsigned char bytes_[kSize];
};

}  // namespace tonbrel

#endif  // TONBREL_READER_XML_ARENA_H_
