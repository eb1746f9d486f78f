// The shared read loop (see ReadAll.h).
#include "platform/ReadAll.h"

#include <cstring>

namespace platform {
namespace {

constexpr std::size_t kGrowUnits = 32768;

bool HasUtf16Mark(const unsigned char* p, std::size_t n) {
  return n >= 2 && ((p[0] == 0xFF && p[1] == 0xFE) || (p[0] == 0xFE && p[1] == 0xFF));
}

char* Base(FileContent& content) { return reinterpret_cast<char*>(&content.units[0]); }

// Reads into content.units from byte `have` on until the end, growing the
// buffer as needed; the bytes start at byte 0.
std::size_t ReadPacked(FileContent& content, std::size_t have,
                       const std::function<std::size_t(char*, std::size_t)>& readSome) {
  for (;;) {
    if (have == content.units.size() * 2) content.units.resize(content.units.size() + kGrowUnits);
    const std::size_t got = readSome(Base(content) + have, content.units.size() * 2 - have);
    if (got == 0) return have;
    have += got;
  }
}

}  // namespace

void ReadAll(FileContent& content, std::size_t expectedSize, bool roomToWiden,
             const std::function<std::size_t(char*, std::size_t)>& readSome) {
  content.units.clear();
  content.size = 0;
  content.offset = 0;
  // The first two bytes decide the layout: a UTF-16 mark keeps the text
  // where it lies; anything else may widen to a unit per byte.
  unsigned char head[2];
  std::size_t headLength = 0;
  while (headLength < 2) {
    const std::size_t got = readSome(reinterpret_cast<char*>(head) + headLength, 2 - headLength);
    if (got == 0) break;
    headLength += got;
  }
  const bool widen = roomToWiden && !HasUtf16Mark(head, headLength);
  if (!widen) {
    // The size and a spare byte first, so that the read that finds the end
    // needs no larger buffer.
    content.units.resize((expectedSize > headLength ? expectedSize : headLength) / 2 + 1);
    std::memcpy(Base(content), head, headLength);
    const std::size_t have = headLength == 2 ? ReadPacked(content, headLength, readSome) : headLength;
    content.units.resize((have + 1) / 2);
    content.size = have;
    return;
  }
  // One unit per expected byte and a spare one, the bytes at the end but
  // for a spare byte (so that the read that finds the end has room): a
  // decoder writing units from the start never reaches a byte it has not
  // read yet.
  const std::size_t expected = expectedSize > headLength ? expectedSize : headLength;
  content.units.resize(expected + 1);
  std::size_t offset = content.units.size() * 2 - expected - 1;
  std::memcpy(Base(content) + offset, head, headLength);
  std::size_t have = headLength;
  if (headLength == 2) {
    for (;;) {
      const std::size_t room = content.units.size() * 2 - offset - have;
      if (room == 0) {
        // More than expected: packed from here on, widened again at the end.
        std::memmove(Base(content), Base(content) + offset, have);
        offset = 0;
        have = ReadPacked(content, have, readSome);
        break;
      }
      const std::size_t got = readSome(Base(content) + offset + have, room);
      if (got == 0) break;
      have += got;
    }
  }
  if (offset < have || content.units.size() < have) {
    // The file grew while it was read (or held more than its size said).
    std::u16string wide(have + 1, u'\0');
    std::memcpy(reinterpret_cast<char*>(&wide[0]) + wide.size() * 2 - have, Base(content) + offset, have);
    offset = wide.size() * 2 - have;
    content.units.swap(wide);
  }
  content.offset = offset;
  content.size = have;
}

}  // namespace platform
