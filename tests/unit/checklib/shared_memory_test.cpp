// borlndmm.dll as the program's heap: operator new/delete in every form and
// the counted strings come from it.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "checklib/SharedMemoryAllocator.h"
#include "sharemem/ShareMem.h"

namespace {

struct alignas(64) OverAligned {
  char bytes[64];
};

// Each row allocates one form of new and frees it with the matching delete. The heap's block count
// must rise after the allocation and fall back exactly after the release, so neither half may go
// to another heap. The std::string of 100 characters is longer than any in-object buffer, so its
// text is a heap block of its own besides the object.
TEST(SharedMemory, EveryFormOfNewAllocatesFromTheLibrary) {
  struct Form {
    const char* name;
    void* (*allocate)();
    void (*release)(void*);
  };
  const Form forms[] = {
      {"new", [] { return static_cast<void*>(new int(7)); },
       [](void* p) { delete static_cast<int*>(p); }},
      {"new[]", [] { return static_cast<void*>(new int[9]); },
       [](void* p) { delete[] static_cast<int*>(p); }},
      {"nothrow new", [] { return static_cast<void*>(new (std::nothrow) int(1)); },
       [](void* p) { delete static_cast<int*>(p); }},
      {"nothrow new[]", [] { return static_cast<void*>(new (std::nothrow) int[3]); },
       [](void* p) { delete[] static_cast<int*>(p); }},
      {"aligned new", [] { return static_cast<void*>(new OverAligned); },
       [](void* p) { delete static_cast<OverAligned*>(p); }},
      {"aligned new[]", [] { return static_cast<void*>(new OverAligned[2]); },
       [](void* p) { delete[] static_cast<OverAligned*>(p); }},
      {"std::string", [] { return static_cast<void*>(new std::string(100, 'x')); },
       [](void* p) { delete static_cast<std::string*>(p); }},
  };
  for (const Form& form : forms) {
    SCOPED_TRACE(form.name);
    // The count is taken per form: blocks the test framework holds meanwhile are part of it and
    // cancel out.
    const std::size_t before = AllocMemCount();
    void* p = form.allocate();
    ASSERT_NE(p, nullptr);
    EXPECT_GT(AllocMemCount(), before);
    form.release(p);
    EXPECT_EQ(AllocMemCount(), before);
  }
}

// Sixteen blocks in a row, so that a lucky first address does not pass by chance; each address
// modulo 64 must be 0.
TEST(SharedMemory, OverAlignedBlocksAreAligned) {
  std::vector<std::unique_ptr<OverAligned>> blocks;
  for (int i = 0; i < 16; ++i) {
    blocks.push_back(std::make_unique<OverAligned>());
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(blocks.back().get()) % 64, 0u);
  }
}

// A zero-byte request still gives a real block, and two such requests never share one, so each
// pointer can be freed on its own.
TEST(SharedMemory, ZeroBytesGiveDistinctBlocks) {
  void* a = GetMem(0);
  void* b = GetMem(0);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_NE(a, b);
  EXPECT_EQ(FreeMem(a), 0);
  EXPECT_EQ(FreeMem(b), 0);
  // Freeing null succeeds (0) and does nothing.
  EXPECT_EQ(FreeMem(nullptr), 0);
}

// Growing from 4 to 4096 bytes may move the block; the terminated "abc" must come along either
// way.
TEST(SharedMemory, ReallocKeepsContent) {
  auto* block = static_cast<char*>(GetMem(4));
  ASSERT_NE(block, nullptr);
  std::memcpy(block, "abc", 4);
  block = static_cast<char*>(ReallocMem(block, 4096));
  ASSERT_NE(block, nullptr);
  EXPECT_STREQ(block, "abc");
  EXPECT_EQ(FreeMem(block), 0);
}

// A live block has a nonzero serial. After its free, the serial reads 0 and a second free is
// refused (nonzero), even though the bytes of the block were not touched.
TEST(SharedMemory, AFreedBlockIsKnownWhateverItsBytesSay) {
  void* block = GetMem(32);
  ASSERT_NE(block, nullptr);
  const unsigned long serial = MemBlockSerial(block);
  EXPECT_NE(serial, 0u);
  ASSERT_EQ(FreeMem(block), 0);
  EXPECT_EQ(MemBlockSerial(block), 0u) << "freed";
  EXPECT_NE(FreeMem(block), 0) << "not freed twice";
  // The heap may hand the same block out again: a new allocation, a new number.
  void* again = GetMem(32);
  ASSERT_NE(again, nullptr);
  // The same address may come back, but a new allocation gets a different serial, so an old serial
  // never names it.
  EXPECT_NE(MemBlockSerial(again), serial);
  // 100000 bytes is large enough that the block may be moved elsewhere; the moved block still has
  // a live serial.
  void* moved = ReallocMem(again, 100000);
  ASSERT_NE(moved, nullptr);
  EXPECT_NE(MemBlockSerial(moved), 0u);
  EXPECT_EQ(FreeMem(moved), 0);
}

// One counted string is exactly one heap block, released when the string goes out of scope.
TEST(SharedMemory, CountedStringsComeFromTheLibrary) {
  const std::size_t before = AllocMemCount();
  {
    CountedString s(u"7707083893", SharedMemoryAllocator());
    EXPECT_EQ(AllocMemCount(), before + 1);
    EXPECT_NE(s.Text(), nullptr);
  }
  EXPECT_EQ(AllocMemCount(), before);
}

}  // namespace
