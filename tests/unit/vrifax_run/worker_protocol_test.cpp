// What passes between vrifax-run and its workers: batches survive the pipe
// whole, a damaged batch is refused rather than checked, and a verdict left
// in the shared block reads back as written, its text cut only at a
// character boundary.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "tools/vrifax-run/WorkerProtocol.h"

namespace vrifax_run {
namespace {

// An input with its own text, to compare with what comes back.
struct Owned {
  Kind kind;
  std::u16string first;
  std::u16string second;
};

// Returns what a worker reads of inputs [from, Size()) of a batch: the
// header and the payload as the pipe carries them, as bytes.
std::vector<Owned> OverThePipe(const Batch& batch, std::size_t from, bool* ok) {
  const std::string header = batch.Header(from);
  std::uint32_t count = 0, units = 0;
  std::u16string payload(batch.Payload(from), batch.PayloadUnits(from));
  std::vector<InputView> views;
  *ok = DecodeBatchHeader(reinterpret_cast<const unsigned char*>(header.data()), &count, &units) &&
        units == payload.size() && DecodeBatch(payload, count, views);
  std::vector<Owned> inputs;
  for (const InputView& v : views) inputs.push_back({v.kind, std::u16string(v.first), std::u16string(v.second)});
  return inputs;
}

TEST(WorkerProtocol, BatchesArriveWhole) {
  const std::vector<Owned> inputs = {
      {Kind::INN, u" 7707083893 ", u""},
      {Kind::CorrAccount, u"30101810400000000225", u"044525225"},
      {Kind::OKPO, u"", u""},                                  // empty: null for the library
      {Kind::UkrAccount, u"ua\t21\r\n", u"\U0001F600\xD800"},   // controls, a pair, a lone surrogate
      {Kind::EGN, std::u16string(70000, u'9'), u""},           // longer than 16 bits can count
  };
  Batch batch;
  for (const Owned& input : inputs) batch.Add(input.kind, input.first, input.second);
  ASSERT_EQ(batch.Size(), inputs.size());
  for (std::size_t from : {std::size_t{0}, std::size_t{3}}) {  // the whole batch, and its rest after a worker died
    bool ok = false;
    const std::vector<Owned> back = OverThePipe(batch, from, &ok);
    ASSERT_TRUE(ok) << from;
    ASSERT_EQ(back.size(), inputs.size() - from);
    for (std::size_t i = 0; i < back.size(); ++i) {
      EXPECT_EQ(back[i].kind, inputs[from + i].kind) << i;
      EXPECT_EQ(back[i].first, inputs[from + i].first) << i;
      EXPECT_EQ(back[i].second, inputs[from + i].second) << i;
      EXPECT_EQ(batch[from + i].first, inputs[from + i].first) << "as the run reports it";
    }
  }
}

TEST(WorkerProtocol, AFullBatchAndAnEmptyOne) {
  Batch full;
  for (std::size_t i = 0; i < kBatchInputs; ++i) full.Add(Kind::OGRN, u"1027700132195", u"");
  bool ok = false;
  EXPECT_EQ(OverThePipe(full, 0, &ok).size(), kBatchInputs);
  EXPECT_TRUE(ok);
  EXPECT_TRUE(OverThePipe(full, kBatchInputs, &ok).empty());
  EXPECT_TRUE(ok);
}

TEST(WorkerProtocol, DamagedBatchesAreRefused) {
  Batch one;
  one.Add(Kind::SettlementAccount, u"40702810900000000025", u"044514512");
  const std::u16string payload(one.Payload(0), one.PayloadUnits(0));
  struct Case {
    const char* what;
    std::u16string payload;
    std::uint32_t count;
  };
  std::u16string longFirst = payload, badKind = payload, notZero = payload;
  longFirst[3] = 0x7FFF;  // a length beyond the payload
  badKind[0] = 8;
  notZero[1] = 1;
  const Case cases[] = {
      {"cut short", payload.substr(0, payload.size() - 1), 1},
      {"a unit too many", payload + u"x", 1},
      {"one input fewer than announced", payload, 2},
      {"one input more than announced", payload + payload, 1},
      {"no such kind", badKind, 1},
      {"no zero after the kind", notZero, 1},
      {"a length beyond the payload", longFirst, 1},
      {"only part of an input's head", payload.substr(0, 3), 1},
  };
  for (const Case& c : cases) {
    std::vector<InputView> inputs;
    EXPECT_FALSE(DecodeBatch(c.payload, c.count, inputs)) << c.what;
  }
  std::uint32_t count = 0, units = 0;
  std::string header = one.Header(0);
  EXPECT_TRUE(DecodeBatchHeader(reinterpret_cast<const unsigned char*>(header.data()), &count, &units));
  EXPECT_EQ(count, 1u);
  header[0] = 'X';
  EXPECT_FALSE(DecodeBatchHeader(reinterpret_cast<const unsigned char*>(header.data()), &count, &units))
      << "no batch magic";
  Batch tooMany;
  for (std::size_t i = 0; i <= kBatchInputs; ++i) tooMany.Add(Kind::INN, u"1", u"");
  header = tooMany.Header(0);
  EXPECT_FALSE(DecodeBatchHeader(reinterpret_cast<const unsigned char*>(header.data()), &count, &units))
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

// The run reads a worker's block without trusting it: what no worker
// writes makes the batch's verdicts unusable, said in words, and nothing
// outside the block is read (ASan on the host, the fuzz target).
TEST(WorkerProtocol, ABlockIsReadWithoutTrustingIt) {
  struct Case {
    const char* what;
    void (*damage)(WorkerBlock&);  // done to a block that holds three sound verdicts
    std::string damageText;        // empty: the three verdicts read back
  };
  const Case cases[] = {
      {"sound", [](WorkerBlock&) {}, ""},
      {"more done than the batch holds", [](WorkerBlock& b) { b.completed.store(4); },
       "counts beyond the batch (4 done, at 0, of 3)"},
      {"at an input beyond the batch", [](WorkerBlock& b) { b.running.store(4); },
       "counts beyond the batch (3 done, at 4, of 3)"},
      {"a verdict byte of no verdict", [](WorkerBlock& b) { b.verdicts[1] = 0xFF; }, "verdict byte 255 for input 2"},
      {"a hang is the run's to say", [](WorkerBlock& b) { b.verdicts[0] = static_cast<unsigned char>(Verdict::Kind::Hang); },
       "verdict byte 3 for input 1"},
      {"a fault text without its end", [](WorkerBlock& b) { std::memset(b.faultTexts[2], 'x', kFaultTextBytes); },
       "a text without its end for input 3"},
      {"a fault text that is not UTF-8", [](WorkerBlock& b) { b.faultTexts[2][3] = '\xC0'; },
       "a text that is not UTF-8 for input 3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto block = std::make_unique<WorkerBlock>();
    StoreVerdict(*block, 0, Verdict::Of(true));
    StoreVerdict(*block, 1, Verdict::Of(false));
    StoreVerdict(*block, 2, Verdict::Fault("Access violation"));
    block->completed.store(3);
    c.damage(*block);
    const BlockReading reading = ReadBlock(*block, 3);
    EXPECT_EQ(reading.damage, c.damageText);
    if (c.damageText.empty()) {
      ASSERT_EQ(reading.verdicts.size(), 3u);
      EXPECT_EQ(reading.verdicts[0].kind, Verdict::Kind::Valid);
      EXPECT_EQ(reading.verdicts[1].kind, Verdict::Kind::Invalid);
      EXPECT_EQ(reading.verdicts[2].faultText, "Access violation");
    } else {
      EXPECT_TRUE(reading.verdicts.empty());
    }
  }
  // The text a worker leaves when it ends is read within its room too.
  auto block = std::make_unique<WorkerBlock>();
  EXPECT_EQ(ReadEndText(*block), "") << "nothing said";
  CopyText("unhandled exception: Stack overflow", block->endText);
  block->endTextSet.store(1);
  EXPECT_EQ(ReadEndText(*block), "unhandled exception: Stack overflow");
  std::memset(block->endText, 'x', kFaultTextBytes);
  EXPECT_EQ(ReadEndText(*block), "the worker's shared block is damaged: a text without its end");
}

}  // namespace
}  // namespace vrifax_run
