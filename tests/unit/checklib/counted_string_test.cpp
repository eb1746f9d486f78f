// The counted UTF-16 string byte for byte: header, code units, terminator,
// null for an empty text, the block returned to its allocator.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "checklib/CountedString.h"
#include "checklib/VrifaxApi.h"

namespace {

// An allocator over malloc that counts live blocks and remembers sizes.
int g_live = 0;
// Holds the byte count of the most recent allocation; the layout test compares it with the
// expected block size, and the empty-text test resets it to 0 to show that nothing was requested.
std::size_t g_lastSize = 0;
// While this is true, CountingAllocate returns null without counting a block, so g_live stays
// balanced when construction fails.
bool g_exhausted = false;

void* CountingAllocate(std::size_t bytes) {
  // Returning before the increment leaves the live count unchanged for a refused request, which
  // the bad_alloc test checks by expecting 0 afterwards.
  if (g_exhausted) return nullptr;
  g_lastSize = bytes;
  ++g_live;
  return std::malloc(bytes);
}

void CountingRelease(void* block) {
  --g_live;
  std::free(block);
}

// Every CountedString in these tests uses this pair, so g_live is shared by all tests and each one
// must leave it at 0.
const CountedStringAllocator kCounting{&CountingAllocate, &CountingRelease};

// The bytes a counted string of text must consist of.
std::vector<unsigned char> ExpectedBlock(const std::u16string& text) {
  // The header fields the intactness test names, each little-endian: code page at offset 0,
  // element size 2 at offset 2, reference count 1 at offset 4; the length follows at offset 8.
  std::vector<unsigned char> bytes = {0xB0, 0x04, 0x02, 0x00, 0x01, 0x00, 0x00, 0x00};
  const auto length = static_cast<std::uint32_t>(text.size());
  // The length counts code units, not bytes: for "a" it is 01 00 00 00, then the unit 61 00 and
  // the terminator, 16 bytes in all.
  for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<unsigned char>(length >> (8 * i)));
  for (char16_t unit : text) {
    bytes.push_back(static_cast<unsigned char>(unit & 0xFF));
    bytes.push_back(static_cast<unsigned char>(unit >> 8));
  }
  // Two zero bytes end the text and are not part of the length.
  bytes.push_back(0);
  bytes.push_back(0);
  return bytes;
}

struct LayoutCase {
  std::u16string text;
  const char* reason;
};

const LayoutCase kLayoutCases[] = {
    {u"7707083893", "a plain INN"},
    {u"  77 07  ", "leading, inner and trailing spaces kept"},
    {u"   ", "only spaces: a text, not empty"},
    {u"a", "one code unit"},
    {u"\u0411\u0418\u041A 044525225", "Cyrillic text"},
    {u"\U0001F600x", "a surrogate pair counts as two code units"},
    {u"a\u0000b", "an inner zero code unit is part of the length"},
};

TEST(CountedString, LaysOutHeaderUnitsAndTerminator) {
  for (const LayoutCase& c : kLayoutCases) {
    SCOPED_TRACE(c.reason);
    const std::vector<unsigned char> expected = ExpectedBlock(c.text);
    CountedString s(c.text, kCounting);
    ASSERT_NE(s.Text(), nullptr);
    EXPECT_EQ(g_lastSize, expected.size());
    EXPECT_EQ(CountedStringBlockSize(c.text.size()), expected.size());
    // Text points just past the 12-byte header, so stepping back 12 bytes reaches the start of the
    // block the allocator returned.
    const auto* block = reinterpret_cast<const unsigned char*>(s.Text()) - 12;
    EXPECT_EQ(std::vector<unsigned char>(block, block + expected.size()), expected);
    EXPECT_EQ(CountedLength(s.Text()), static_cast<std::int32_t>(c.text.size()));
    EXPECT_EQ(CountedHeader(s.Text())->refCount, 1);
  }
  // Each string is destroyed at the end of its loop pass, so after all seven cases no block is
  // live.
  EXPECT_EQ(g_live, 0) << "every block goes back to its allocator";
}

TEST(CountedString, EmptyTextIsNullAndAllocatesNothing) {
  g_lastSize = 0;
  CountedString s(u"", kCounting);
  EXPECT_EQ(s.Text(), nullptr);
  EXPECT_EQ(g_lastSize, 0u);
  EXPECT_EQ(g_live, 0);
}

TEST(CountedString, ExhaustedAllocatorRaisesBadAlloc) {
  g_exhausted = true;
  // Construction must throw rather than keep a null text; the flag is reset so later tests get
  // real blocks.
  EXPECT_THROW(CountedString(u"123", kCounting), std::bad_alloc);
  g_exhausted = false;
  EXPECT_EQ(g_live, 0);
}

TEST(CountedString, MovedStringReleasesOnce) {
  {
    CountedString first(u"044525225", kCounting);
    const char16_t* text = first.Text();
    CountedString second(std::move(first));
    // The moved-from string no longer holds the block, so only second's destructor releases it: 1
    // live inside the scope, 0 after.
    EXPECT_EQ(first.Text(), nullptr);
    EXPECT_EQ(second.Text(), text);
    EXPECT_EQ(g_live, 1);
  }
  EXPECT_EQ(g_live, 0);
}

TEST(CountedString, AnyChangeToHeaderOrTerminatorIsSeen) {
  struct Case {
    std::size_t offset;  // of the byte changed, from the block's start
    const char* reason;
  };
  const std::u16string text = u"7707083893";
  const Case cases[] = {
      {0, "code page"},
      {2, "element size"},
      {4, "reference count: the library kept or released a reference"},
      {8, "length"},
      {12 + 2 * text.size(), "terminator"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reason);
    CountedString s(text, kCounting);
    EXPECT_EQ(s.BlockSize(), 12 + 2 * text.size() + 2);
    EXPECT_TRUE(s.Intact());
    auto* block = const_cast<unsigned char*>(static_cast<const unsigned char*>(s.Block()));
    // Flipping one bit and then restoring it checks each field on its own against the same string.
    block[c.offset] ^= 0x01;
    EXPECT_FALSE(s.Intact());
    block[c.offset] ^= 0x01;
    EXPECT_TRUE(s.Intact()) << "the code units themselves are the library's to read";
  }
  EXPECT_EQ(g_live, 0);
}

TEST(CountedString, AnAbandonedBlockIsNeverReleased) {
  void* block = nullptr;
  {
    CountedString s(u"044525225", kCounting);
    block = const_cast<void*>(s.Block());
    s.Abandon();
    EXPECT_EQ(s.Block(), nullptr);
    EXPECT_EQ(s.BlockSize(), 0u);
    EXPECT_TRUE(s.Intact()) << "nothing left to check";
  }
  EXPECT_EQ(g_live, 1) << "left to whoever changed it";
  // Abandon left the block unreleased, so it is released here to bring g_live back to 0 for later
  // tests.
  CountingRelease(block);
}

}  // namespace
