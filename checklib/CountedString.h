// The counted UTF-16 string in which text crosses to the check library: the
// 12-byte header of VrifaxApi.h (code page 1200, element size 2, reference
// count 1, length), the code units as typed, then a 16-bit zero. An empty
// text is a null pointer. The caller owns the string and releases it.
//
//   CountedString s(u"7707083893", SharedMemoryAllocator());
//   check(s.Text());
//
// Portable: the block comes from the allocator it is given.
#pragma once

#include <cstddef>
#include <string_view>

// Where the blocks of counted strings come from.
struct CountedStringAllocator {
  void* (*allocate)(std::size_t bytes);  // null when exhausted
  void (*release)(void* block);
  // Returns a number unique to the allocation while the block is
  // allocated, 0 once it was freed; null when the allocator cannot tell.
  // May read outside the block: called under a guard of the caller's.
  unsigned long (*serial)(const void* block) = nullptr;
};

class CountedString {
 public:
  // Builds the string; raises std::bad_alloc when the allocator has no block.
  CountedString(std::u16string_view text, const CountedStringAllocator& allocator);
  ~CountedString();
  CountedString(CountedString&& other) noexcept;
  CountedString& operator=(CountedString&&) = delete;
  CountedString(const CountedString&) = delete;
  CountedString& operator=(const CountedString&) = delete;

  // Returns the pointer to the first code unit, or null for an empty text.
  const char16_t* Text() const;

  // Returns the block (header, code units, terminator) and its size in
  // bytes; null and 0 for an empty text or an abandoned string.
  const void* Block() const { return block_; }
  std::size_t BlockSize() const;

  // Returns whether the header and the terminator still read as they were
  // written (code page, element size, reference count 1, length, zero
  // after the last code unit). The block must be readable.
  bool Intact() const;

  // Returns whether the block is still the allocation this string made
  // (never freed, even if the allocator has handed it out again); true
  // when the allocator cannot tell. May read outside the block.
  bool StillAllocated() const;

  // Gives the block up without releasing it: someone else changed it, so it
  // may no longer be ours to release.
  void Abandon() { block_ = nullptr; }

 private:
  const CountedStringAllocator* allocator_;
  unsigned char* block_ = nullptr;  // header, code units, terminator
  std::size_t length_ = 0;          // code units, as written
  unsigned long serial_ = 0;        // the allocation's, when the allocator tells
};

// Returns the number of bytes of the block that holds a text of the given
// length: the header, the code units and the terminator.
std::size_t CountedStringBlockSize(std::size_t length);
