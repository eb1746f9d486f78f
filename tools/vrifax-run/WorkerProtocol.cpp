// Encoding of batches and the verdicts in the shared block.
#include "tools/vrifax-run/WorkerProtocol.h"

#include <cstring>

namespace vrifax_run {
namespace {

void PutU32(std::string& out, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

std::uint32_t GetU32(const unsigned char* bytes) {
  return static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8 |
         static_cast<std::uint32_t>(bytes[2]) << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
}

void PutText(std::string& out, const std::u16string& text) {
  PutU32(out, static_cast<std::uint32_t>(text.size()));
  const std::size_t at = out.size();
  out.resize(at + 2 * text.size());
  char* bytes = out.data() + at;
  for (char16_t unit : text) {
    *bytes++ = static_cast<char>(unit & 0xFF);
    *bytes++ = static_cast<char>(unit >> 8);
  }
}

// Reads one field at `at`; false when the payload ends first.
bool GetText(std::string_view payload, std::size_t& at, std::u16string& text) {
  if (payload.size() - at < 4) return false;
  const auto* bytes = reinterpret_cast<const unsigned char*>(payload.data());
  const std::uint32_t length = GetU32(bytes + at);
  at += 4;
  if ((payload.size() - at) / 2 < length) return false;
  text.resize(length);
  const unsigned char* from = bytes + at;
  for (char16_t& unit : text) {
    unit = static_cast<char16_t>(from[0] | from[1] << 8);
    from += 2;
  }
  at += 2 * static_cast<std::size_t>(length);
  return true;
}

}  // namespace

std::string EncodeBatch(const Input* inputs, std::size_t count) {
  std::string out(kBatchHeaderBytes, '\0');
  std::size_t bytes = kBatchHeaderBytes;
  for (std::size_t i = 0; i < count; ++i) bytes += 9 + 2 * (inputs[i].first.size() + inputs[i].second.size());
  out.reserve(bytes);
  for (std::size_t i = 0; i < count; ++i) {
    out += static_cast<char>(inputs[i].kind);
    PutText(out, inputs[i].first);
    PutText(out, inputs[i].second);
  }
  std::string header;
  PutU32(header, kBatchMagic);
  PutU32(header, static_cast<std::uint32_t>(count));
  PutU32(header, static_cast<std::uint32_t>(out.size() - kBatchHeaderBytes));
  header.copy(out.data(), kBatchHeaderBytes);
  return out;
}

bool DecodeBatchHeader(const unsigned char* header, std::uint32_t* count, std::uint32_t* payloadBytes) {
  if (GetU32(header) != kBatchMagic) return false;
  *count = GetU32(header + 4);
  *payloadBytes = GetU32(header + 8);
  return *count <= kBatchInputs;
}

bool DecodeBatch(std::string_view payload, std::uint32_t count, std::vector<Input>& inputs) {
  inputs.resize(count);
  std::size_t at = 0;
  for (Input& input : inputs) {
    if (at >= payload.size() || static_cast<unsigned char>(payload[at]) >= kKindCount) return false;
    input.kind = static_cast<Kind>(payload[at++]);
    if (!GetText(payload, at, input.first) || !GetText(payload, at, input.second)) return false;
  }
  return at == payload.size();
}

void CopyText(std::string_view text, char (&field)[kFaultTextBytes]) {
  std::size_t length = text.size() < kFaultTextBytes ? text.size() : kFaultTextBytes - 1;
  // Never end inside a UTF-8 sequence: step back over continuation bytes.
  if (length < text.size()) {
    while (length > 0 && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80) --length;
  }
  std::memcpy(field, text.data(), length);
  field[length] = '\0';
}

void StoreVerdict(WorkerBlock& block, std::size_t index, const Verdict& verdict) {
  block.verdicts[index] = static_cast<unsigned char>(verdict.kind);
  if (verdict.IsFault()) CopyText(verdict.faultText, block.faultTexts[index]);
}

Verdict LoadVerdict(const WorkerBlock& block, std::size_t index) {
  const auto kind = static_cast<Verdict::Kind>(block.verdicts[index]);
  if (kind == Verdict::Kind::Valid || kind == Verdict::Kind::Invalid) return {kind, {}};
  const char* text = block.faultTexts[index];
  return {kind, std::string(text, strnlen(text, kFaultTextBytes))};
}

}  // namespace vrifax_run
