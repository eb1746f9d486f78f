// What passes between vrifax-run and its workers: batches survive the pipe
// whole, a damaged batch is refused rather than checked, and a verdict left
// in the shared block reads back as written, its text cut only at a
// character boundary.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tools/vrifax-run/WorkerProtocol.h"

namespace vrifax_run {
namespace {

std::vector<Input> Decoded(const std::string& bytes, bool* ok) {
  std::uint32_t count = 0, payload = 0;
  std::vector<Input> inputs;
  *ok = bytes.size() >= kBatchHeaderBytes &&
        DecodeBatchHeader(reinterpret_cast<const unsigned char*>(bytes.data()), &count, &payload) &&
        payload == bytes.size() - kBatchHeaderBytes &&
        DecodeBatch(std::string_view(bytes).substr(kBatchHeaderBytes), count, inputs);
  return inputs;
}

TEST(WorkerProtocol, BatchesArriveWhole) {
  const std::vector<Input> inputs = {
      {Kind::Inn, u" 7707083893 ", u""},
      {Kind::Ks, u"30101810400000000225", u"044525225"},
      {Kind::Okpo, u"", u""},                                  // empty: null for the library
      {Kind::UaAccount, u"ua\t21\r\n", u"\U0001F600\xD800"},   // controls, a pair, a lone surrogate
      {Kind::Egn, std::u16string(70000, u'9'), u""},           // longer than 16 bits can count
  };
  bool ok = false;
  const std::vector<Input> back = Decoded(EncodeBatch(inputs.data(), inputs.size()), &ok);
  ASSERT_TRUE(ok);
  ASSERT_EQ(back.size(), inputs.size());
  for (std::size_t i = 0; i < inputs.size(); ++i) {
    EXPECT_EQ(back[i].kind, inputs[i].kind) << i;
    EXPECT_EQ(back[i].first, inputs[i].first) << i;
    EXPECT_EQ(back[i].second, inputs[i].second) << i;
  }
}

TEST(WorkerProtocol, AFullBatchAndAnEmptyOne) {
  const std::vector<Input> full(kBatchInputs, Input{Kind::Ogrn, u"1027700132195", u""});
  bool ok = false;
  EXPECT_EQ(Decoded(EncodeBatch(full.data(), full.size()), &ok).size(), kBatchInputs);
  EXPECT_TRUE(ok);
  EXPECT_TRUE(Decoded(EncodeBatch(nullptr, 0), &ok).empty());
  EXPECT_TRUE(ok);
}

TEST(WorkerProtocol, DamagedBatchesAreRefused) {
  const Input one[] = {{Kind::Rs, u"40702810900000000025", u"044514512"}};
  const std::string good = EncodeBatch(one, 1);
  const std::string payload = good.substr(kBatchHeaderBytes);
  struct Case {
    const char* what;
    std::string payload;
    std::uint32_t count;
  };
  const Case cases[] = {
      {"cut short", payload.substr(0, payload.size() - 1), 1},
      {"a byte too many", payload + "x", 1},
      {"one input fewer than announced", payload, 2},
      {"one input more than announced", payload + payload, 1},
      {"no such kind", std::string(1, '\x08') + payload.substr(1), 1},
      {"a length beyond the payload", payload.substr(0, 1) + std::string("\xFF\xFF\xFF\x7F", 4) + payload.substr(5), 1},
  };
  for (const Case& c : cases) {
    std::vector<Input> inputs;
    EXPECT_FALSE(DecodeBatch(c.payload, c.count, inputs)) << c.what;
  }
  std::uint32_t count = 0, bytes = 0;
  std::string header = good.substr(0, kBatchHeaderBytes);
  EXPECT_TRUE(DecodeBatchHeader(reinterpret_cast<const unsigned char*>(header.data()), &count, &bytes));
  header[0] = 'X';
  EXPECT_FALSE(DecodeBatchHeader(reinterpret_cast<const unsigned char*>(header.data()), &count, &bytes))
      << "no batch magic";
  const std::vector<Input> tooMany(kBatchInputs + 1);
  header = EncodeBatch(tooMany.data(), tooMany.size()).substr(0, kBatchHeaderBytes);
  EXPECT_FALSE(DecodeBatchHeader(reinterpret_cast<const unsigned char*>(header.data()), &count, &bytes))
      << "more inputs than a worker's block holds";
}

TEST(WorkerProtocol, VerdictsReadBackAsLeft) {
  auto block = std::make_unique<WorkerBlock>();
  const Verdict verdicts[] = {
      Verdict::Of(true),
      Verdict::Of(false),
      Verdict::Fault("Access violation at address 1234 in module 'Vrifax.dll'"),
      Verdict::Hang("no verdict within 10 s"),
      Verdict::Ended("the worker process ended during this check: exit code 0"),
  };
  for (std::size_t i = 0; i < std::size(verdicts); ++i) StoreVerdict(*block, kBatchInputs - 1 - i, verdicts[i]);
  for (std::size_t i = 0; i < std::size(verdicts); ++i) {
    const Verdict back = LoadVerdict(*block, kBatchInputs - 1 - i);
    EXPECT_EQ(back.kind, verdicts[i].kind) << i;
    EXPECT_EQ(back.faultText, verdicts[i].faultText) << i;
  }
}

TEST(WorkerProtocol, LongTextsAreCutAtACharacterBoundary) {
  char field[kFaultTextBytes];
  struct Case {
    std::string text;
    std::size_t kept;
  };
  const std::string cyrillic = "\xD0\x96";  // two bytes
  const Case cases[] = {
      {std::string(kFaultTextBytes - 1, 'a'), kFaultTextBytes - 1},                 // fits exactly
      {std::string(kFaultTextBytes, 'a'), kFaultTextBytes - 1},                     // one byte over
      {std::string(kFaultTextBytes - 2, 'a') + cyrillic, kFaultTextBytes - 2},      // would split the letter
      {std::string(kFaultTextBytes - 3, 'a') + cyrillic + "b", kFaultTextBytes - 1},  // the letter fits
  };
  for (const Case& c : cases) {
    CopyText(c.text, field);
    EXPECT_EQ(std::string(field), c.text.substr(0, c.kept)) << c.text.size();
  }
}

}  // namespace
}  // namespace vrifax_run
