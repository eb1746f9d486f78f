// Encoding of batches and the verdicts in the shared block.
#include "tools/vrifax-run/WorkerProtocol.h"

#include <cstring>

#include "platform/Utf8.h"

namespace vrifax_run {
namespace {

// Appends the value as four bytes, lowest first, so 0x0102 goes out as 02 01 00 00; the header is
// built from three of these.
void PutU32(std::string& out, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

// Reverses PutU32, reading four bytes lowest first; the caller must have four readable bytes at
// `bytes`.
std::uint32_t GetU32(const unsigned char* bytes) {
  return static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8 |
         static_cast<std::uint32_t>(bytes[2]) << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
}

// Returns why a fixed text field is not one a worker writes (no
// terminating zero in its room, or not UTF-8), or empty; *length is its
// length when it is sound.
std::string TextDamage(const char (&field)[kFaultTextBytes], std::size_t* length) {
  // strnlen stops at the field's size, so a field with no zero is never read past its room; a size
  // equal to that room means no terminating zero was found.
  const std::size_t size = strnlen(field, kFaultTextBytes);
  if (size == kFaultTextBytes) return "a text without its end";
  const auto* bytes = reinterpret_cast<const unsigned char*>(field);
  // Walks the text one UTF-8 sequence at a time and rejects it at the first invalid one.
  for (std::size_t i = 0; i < size;) {
    const platform::Utf8Sequence sequence = platform::ReadUtf8Sequence(bytes + i, size - i);
    if (!sequence.valid) return "a text that is not UTF-8";
    i += sequence.length;
  }
  *length = size;
  return {};
}

// Units before an input's fields: kind, zero, two 32-bit lengths.
constexpr std::size_t kInputHeadUnits = 6;

// Stores a length as two 16-bit units, low half first: 70000 (0x11170) becomes 0x1170 then 0x0001.
void PutLength(std::u16string& units, std::size_t length) {
  units += static_cast<char16_t>(length & 0xFFFF);
  units += static_cast<char16_t>((length >> 16) & 0xFFFF);
}

// Rebuilds the length from its two units: 0x1170 | 0x0001 << 16 gives 70000.
std::size_t GetLength(const char16_t* units) {
  return static_cast<std::size_t>(units[0]) | static_cast<std::size_t>(units[1]) << 16;
}

}  // namespace

void Batch::Clear() {
  units_.clear();
  starts_.clear();
}

void Batch::Add(Kind kind, std::u16string_view first, std::u16string_view second) {
  // The start is taken before appending, so starts_[i] points at the input's kind unit. Adding an
  // INN of 10 units with an empty second field appends 6 head units plus 10, and the next input
  // starts 16 units later.
  starts_.push_back(static_cast<std::uint32_t>(units_.size()));
  units_ += static_cast<char16_t>(kind);
  units_ += u'\0';
  PutLength(units_, first.size());
  PutLength(units_, second.size());
  units_ += first;
  units_ += second;
}

// The index must be below Size(); the lengths are read back from the head that Add wrote.
InputView Batch::operator[](std::size_t index) const {
  const char16_t* head = units_.data() + starts_[index];
  const std::size_t firstLength = GetLength(head + 2);
  const std::size_t secondLength = GetLength(head + 4);
  const char16_t* first = head + kInputHeadUnits;
  return {static_cast<Kind>(head[0]), {first, firstLength}, {first + firstLength, secondLength}};
}

// Counts only inputs from `from` on, so the batch's rest can be announced alone: with 10 inputs
// and `from` 4, the count is 6 and the payload runs from input 4's start to the end.
std::string Batch::Header(std::size_t from) const {
  std::string header;
  PutU32(header, kBatchMagic);
  PutU32(header, static_cast<std::uint32_t>(Size() - from));
  PutU32(header, static_cast<std::uint32_t>(PayloadUnits(from)));
  return header;
}

// `header` must hold kBatchHeaderBytes bytes; the payload size is returned as read, with no limit
// applied here.
bool DecodeBatchHeader(const unsigned char* header, std::uint32_t* count, std::uint32_t* payloadUnits) {
  if (GetU32(header) != kBatchMagic) return false;
  *count = GetU32(header + 4);
  *payloadUnits = GetU32(header + 8);
  return *count <= kBatchInputs;
}

// The views point into `payload`, which must outlive `inputs`.
bool DecodeBatch(std::u16string_view payload, std::uint32_t count, std::vector<InputView>& inputs) {
  inputs.resize(count);
  std::size_t at = 0;
  for (InputView& input : inputs) {
    if (payload.size() - at < kInputHeadUnits) return false;
    const char16_t* head = payload.data() + at;
    if (head[0] >= kKindCount || head[1] != 0) return false;
    const std::size_t firstLength = GetLength(head + 2);
    const std::size_t secondLength = GetLength(head + 4);
    at += kInputHeadUnits;
    // The bounds are tested as differences from the room left, so that large lengths cannot make a
    // sum wrap around and pass.
    if (payload.size() - at < firstLength || payload.size() - at - firstLength < secondLength) return false;
    input = {static_cast<Kind>(head[0]), payload.substr(at, firstLength), payload.substr(at + firstLength, secondLength)};
    at += firstLength + secondLength;
  }
  // Units left over after the last input make the payload ill-formed.
  return at == payload.size();
}

void CopyText(std::string_view text, char (&field)[kFaultTextBytes]) {
  // Keeps one byte for the terminating zero, so a 600-byte text is first cut to 511 bytes.
  std::size_t length = text.size() < kFaultTextBytes ? text.size() : kFaultTextBytes - 1;
  // Never end inside a UTF-8 sequence: step back over continuation bytes.
  if (length < text.size()) {
    while (length > 0 && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80) --length;
  }
  std::memcpy(field, text.data(), length);
  field[length] = '\0';
}

// Only a fault writes its text; the other kinds set only the verdict byte.
void StoreVerdict(WorkerBlock& block, std::size_t index, const Verdict& verdict) {
  block.verdicts[index] = static_cast<unsigned char>(verdict.kind);
  if (verdict.IsFault()) CopyText(verdict.faultText, block.faultTexts[index]);
}

BlockReading ReadBlock(const WorkerBlock& block, std::size_t batchSize) {
  BlockReading reading;
  // The acquire loads make the verdicts written before `completed` was raised visible here; the
  // counts are checked against the batch before any of them is used as an index.
  const std::uint32_t completed = block.completed.load(std::memory_order_acquire);
  const std::uint32_t running = block.running.load(std::memory_order_acquire);
  if (batchSize > kBatchInputs || completed > batchSize || running > batchSize) {
    reading.damage = "counts beyond the batch (" + std::to_string(completed) + " done, at " +
                     std::to_string(running) + ", of " + std::to_string(batchSize) + ")";
    return reading;
  }
  // `running` is one more than the index being checked, so any non-zero value means a check was
  // under way.
  reading.inCheck = running != 0;
  reading.verdicts.reserve(completed);
  for (std::uint32_t i = 0; i < completed; ++i) {
    const unsigned char kind = block.verdicts[i];
    // A worker leaves an answer or a fault; a hang or an end is the run's to say.
    if (kind > static_cast<unsigned char>(Verdict::Kind::Fault)) {
      reading.damage = "verdict byte " + std::to_string(kind) + " for input " + std::to_string(i + 1);
      // The verdicts read so far are dropped, so a damaged block never yields a partial list.
      reading.verdicts.clear();
      return reading;
    }
    if (kind != static_cast<unsigned char>(Verdict::Kind::Fault)) {
      reading.verdicts.push_back({static_cast<Verdict::Kind>(kind), {}});
      continue;
    }
    std::size_t length = 0;
    const std::string damage = TextDamage(block.faultTexts[i], &length);
    if (!damage.empty()) {
      reading.damage = damage + " for input " + std::to_string(i + 1);
      reading.verdicts.clear();
      return reading;
    }
    // `length` comes from TextDamage, so the copy stops at the field's zero.
    reading.verdicts.push_back(Verdict::Fault(std::string(block.faultTexts[i], length)));
  }
  return reading;
}

std::vector<double> ReadCallSeconds(const WorkerBlock& block, std::size_t count) {
  std::vector<double> seconds;
  // The count is clamped so the loop stays inside callNanos. For example, 2,500,000 nanoseconds is
  // read as 0.0025 seconds.
  if (count > kBatchInputs) count = kBatchInputs;
  seconds.reserve(count);
  for (std::size_t i = 0; i < count; ++i) seconds.push_back(static_cast<double>(block.callNanos[i]) * 1e-9);
  return seconds;
}

std::string ReadEndText(const WorkerBlock& block) {
  // The text is read only after the flag, loaded with acquire, shows it was set.
  if (!block.endTextSet.load(std::memory_order_acquire)) return {};
  std::size_t length = 0;
  const std::string damage = TextDamage(block.endText, &length);
  if (!damage.empty()) return "the worker's shared block is damaged: " + damage;
  return std::string(block.endText, length);
}

// Valid and Invalid carry no text; any other kind takes the field's text, bounded by strnlen to
// the field's size.
Verdict LoadVerdict(const WorkerBlock& block, std::size_t index) {
  const auto kind = static_cast<Verdict::Kind>(block.verdicts[index]);
  if (kind == Verdict::Kind::Valid || kind == Verdict::Kind::Invalid) return {kind, {}};
  const char* text = block.faultTexts[index];
  return {kind, std::string(text, strnlen(text, kFaultTextBytes))};
}

}  // namespace vrifax_run
