// SHA-256 against the published test vectors (FIPS 180-4's examples and
// the million "a"), fed whole and in uneven pieces.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>

#include "tools/vrifax-run/Identity.h"
#include "tools/vrifax-run/Sha256.h"

namespace vrifax_run {
namespace {

struct Vector {
  std::string message;
  const char* digest;
};

const Vector kVectors[] = {
    {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
    {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
    {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",  // 56 bytes: the length spills into a second block
     "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
    {std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
};

TEST(Sha256, PublishedVectors) {
  for (const Vector& v : kVectors) {
    Sha256 whole;
    whole.Add(v.message.data(), v.message.size());
    EXPECT_EQ(whole.Hex(), v.digest) << v.message.size() << " bytes";
    // Pieces of 1, 2, 3, ... bytes cross every block boundary differently.
    Sha256 pieces;
    std::size_t at = 0;
    for (std::size_t piece = 1; at < v.message.size(); ++piece) {
      const std::size_t take = std::min(piece, v.message.size() - at);
      pieces.Add(v.message.data() + at, take);
      at += take;
    }
    EXPECT_EQ(pieces.Hex(), v.digest) << v.message.size() << " bytes in pieces";
  }
}

TEST(Sha256, HashStreamGivesSizeAndDigest) {
  const std::string text = std::string(200000, 'a') + "abc";  // more than one read of the stream
  std::istringstream in(text);
  std::uint64_t size = 0;
  std::string digest;
  ASSERT_TRUE(HashStream(in, &size, &digest));
  EXPECT_EQ(size, 200003u);
  Sha256 direct;
  direct.Add(text.data(), text.size());
  EXPECT_EQ(digest, direct.Hex());
}

}  // namespace
}  // namespace vrifax_run
