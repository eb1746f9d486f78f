// Builds counted UTF-16 strings byte for byte as VrifaxApi.h lays them out.
#include "checklib/CountedString.h"

#include <cstring>
#include <limits>
#include <new>

#include "checklib/VrifaxApi.h"

// With the 12-byte header, a text of 10 code units takes 12 + 11 × 2 = 34 bytes, the extra unit
// being the terminator.
std::size_t CountedStringBlockSize(std::size_t length) {
  return sizeof(CountedStringHeader) + (length + 1) * sizeof(char16_t);
}

CountedString::CountedString(std::u16string_view text, const CountedStringAllocator& allocator)
    : allocator_(&allocator) {
  if (text.empty()) return;
  // Longer texts are refused before anything is allocated, so the size below and the 32-bit length
  // field stay in range.
  if (text.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max() / 2)) {
    throw std::bad_alloc();  // the length field could not hold it
  }
  block_ = static_cast<unsigned char*>(allocator.allocate(CountedStringBlockSize(text.size())));
  if (!block_) throw std::bad_alloc();
  length_ = text.size();
  // Recorded right after the allocation; StillAllocated compares against it later.
  if (allocator.serial) serial_ = allocator.serial(block_);
  CountedStringHeader header{};
  header.codePage = kCountedStringCodePage;
  header.elementSize = kCountedStringElementSize;
  header.refCount = 1;
  header.length = static_cast<std::int32_t>(text.size());
  // Header and units are copied in as bytes, so nothing depends on how the block is aligned.
  std::memcpy(block_, &header, sizeof header);
  unsigned char* units = block_ + sizeof header;
  std::memcpy(units, text.data(), text.size() * sizeof(char16_t));
  const char16_t terminator = 0;
  std::memcpy(units + text.size() * sizeof(char16_t), &terminator, sizeof terminator);
}

CountedString::~CountedString() {
  if (block_) allocator_->release(block_);
}

// The source keeps no block, so its destructor releases nothing.
CountedString::CountedString(CountedString&& other) noexcept
    : allocator_(other.allocator_),
      block_(other.block_),
      length_(other.length_),
      serial_(other.serial_) {
  other.block_ = nullptr;
}

std::size_t CountedString::BlockSize() const {
  return block_ ? CountedStringBlockSize(length_) : 0;
}

bool CountedString::Intact() const {
  if (!block_) return true;
  CountedStringHeader header{};
  std::memcpy(&header, block_, sizeof header);
  char16_t terminator = 1;
  // Found through length_ as written, not the header's length, so a changed length field cannot
  // move the place checked.
  std::memcpy(&terminator, block_ + sizeof header + length_ * sizeof(char16_t), sizeof terminator);
  return header.codePage == kCountedStringCodePage &&
         header.elementSize == kCountedStringElementSize && header.refCount == 1 &&
         header.length == static_cast<std::int32_t>(length_) && terminator == 0;
}

bool CountedString::StillAllocated() const {
  // Empty or abandoned strings, and allocators without serials, count as still allocated.
  if (!block_ || !allocator_->serial) return true;
  return allocator_->serial(block_) == serial_;
}

const char16_t* CountedString::Text() const {
  return block_ ? reinterpret_cast<const char16_t*>(block_ + sizeof(CountedStringHeader))
                : nullptr;
}
