// Reading the corpus: lines, the header, the records and the strict UTF-8
// decoding of their fields.
#include "tools/vrifax-run/Corpus.h"

#include <cstdint>

#include "platform/Utf8.h"

namespace vrifax_run {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// Wraps a column name or field in double quotes for error messages, with no escaping.
std::string Quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

// Splits at every tab and keeps empty fields: n tabs give n + 1 fields, so an empty line gives one
// empty field and a trailing tab gives an empty last field. The views point into `line`.
void SplitFields(std::string_view line, std::vector<std::string_view>& fields) {
  fields.clear();
  std::size_t start = 0;
  for (;;) {
    const std::size_t tab = line.find('\t', start);
    if (tab == std::string_view::npos) {
      fields.push_back(line.substr(start));
      return;
    }
    fields.push_back(line.substr(start, tab - start));
    start = tab + 1;
  }
}

// A needed column's place in the header, found once.
struct NeededColumn {
  const char* name;
  // Pointer to the Columns member that receives the column's index.
  std::size_t Columns::*place;
};
constexpr NeededColumn kNeededColumns[] = {
    {"kind", &Columns::kind},
    {"value", &Columns::value},
    {"second", &Columns::second},
    {"expected", &Columns::expected},
};

}  // namespace

CorpusError::CorpusError(std::size_t line, const std::string& message)
    : std::runtime_error(line ? "line " + std::to_string(line) + ": " + message : message),
      line_(line) {}

std::u16string DecodeUtf8(std::string_view text, std::size_t lineNumber) {
  std::u16string out;
  DecodeUtf8Into(text, lineNumber, out);
  return out;
}

void DecodeUtf8Into(std::string_view text, std::size_t lineNumber, std::u16string& out) {
  out.clear();
  const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
  char16_t units[2];
  for (std::size_t i = 0; i < text.size();) {
    const platform::Utf8Sequence sequence = platform::ReadUtf8Sequence(bytes + i, text.size() - i);
    // The byte position is 1-based: a bad first byte is reported as byte 1.
    if (!sequence.valid) throw CorpusError(lineNumber, "not UTF-8 at byte " + std::to_string(i + 1));
    // The count returned for `units`, at most two, is what gets appended, so a code point above
    // U+FFFF adds a surrogate pair.
    out.append(units, platform::PutUtf16(units, sequence.codePoint));
    i += sequence.length;
  }
}

Columns ParseHeader(std::string_view line) {
  std::vector<std::string_view> names;
  SplitFields(line, names);
  Columns columns;
  // Every record must have exactly this many fields, ignored columns included.
  columns.count = names.size();
  for (const NeededColumn& needed : kNeededColumns) {
    // Holds the index plus one, so 0 means not found yet; a column at index 0 is stored as 1 and
    // restored by found - 1 below.
    std::size_t found = 0;
    for (std::size_t i = 0; i < names.size(); ++i) {
      if (names[i] != needed.name) continue;
      if (found) throw CorpusError(1, "the header names the column " + Quoted(needed.name) + " twice");
      found = i + 1;
    }
    if (!found) throw CorpusError(1, "the header has no column " + Quoted(needed.name));
    columns.*needed.place = found - 1;
  }
  return columns;
}

Record ParseRecord(std::string_view line, const Columns& columns, std::size_t lineNumber) {
  Record record;
  std::vector<std::string_view> fields;
  ParseRecordInto(line, columns, lineNumber, fields, record);
  return record;
}

void ParseRecordInto(std::string_view line, const Columns& columns, std::size_t lineNumber,
                     std::vector<std::string_view>& fields, Record& record) {
  SplitFields(line, fields);
  // A header of 5 columns and a line with one extra tab gives "6 fields, the header has 5".
  if (fields.size() != columns.count) {
    throw CorpusError(lineNumber, std::to_string(fields.size()) + " fields, the header has " +
                                      std::to_string(columns.count));
  }
  record.line = lineNumber;
  const KindRow* row = FindKind(fields[columns.kind]);
  if (!row) throw CorpusError(lineNumber, "unknown kind " + Quoted(fields[columns.kind]));
  record.kind = row->kind;
  const std::string_view expected = fields[columns.expected];
  if (expected != "valid" && expected != "invalid") {
    throw CorpusError(lineNumber, "expected is " + Quoted(expected) + ", not valid or invalid");
  }
  record.expectedValid = expected == "valid";
  DecodeUtf8Into(fields[columns.value], lineNumber, record.value);
  const std::string_view second = fields[columns.second];
  // The second column must be empty for one-field kinds; it is still decoded, so the previous
  // record's second is cleared.
  if (!row->twoFields && !second.empty()) {
    throw CorpusError(lineNumber, "a second field for " + std::string(row->name) + ", which takes one");
  }
  DecodeUtf8Into(second, lineNumber, record.second);
}

// The buffer holds kMaxLineBytes, a CR and getline's terminating null, so a longest line ending in
// CR LF still fits.
CorpusReader::CorpusReader(std::istream& in) : in_(in), buffer_(kMaxLineBytes + 2) {
  if (!ReadLine()) throw CorpusError(1, "no header line");
  // Only a byte order mark at the very start of the header is removed.
  if (line_.substr(0, kByteOrderMark.size()) == kByteOrderMark) line_.remove_prefix(kByteOrderMark.size());
  columns_ = ParseHeader(line_);
}

bool CorpusReader::ReadLine() {
  if (!in_.getline(buffer_.data(), static_cast<std::streamsize>(buffer_.size()))) {
    // When a line does not fit, getline stores size - 1 bytes and sets failbit without eofbit;
    // that case is reported as too long.
    const bool tooLong = in_.fail() && !in_.eof() && in_.gcount() == static_cast<std::streamsize>(buffer_.size() - 1);
    if (tooLong) {
      throw CorpusError(lineNumber_ + 1, "longer than " + std::to_string(kMaxLineBytes) + " bytes");
    }
    if (in_.bad()) throw CorpusError(lineNumber_ + 1, "cannot be read");
    // The end: a last line without a line end still counts.
    if (in_.gcount() == 0) return false;
  }
  ++lineNumber_;
  // gcount includes the extracted line end, if any.
  std::size_t length = static_cast<std::size_t>(in_.gcount());
  // At eof the last line had no line end, so there is nothing to take off.
  if (!in_.eof()) --length;
  if (length > 0 && buffer_[length - 1] == '\r') --length;
  // A line of kMaxLineBytes + 1 bytes with no CR still fits the buffer, so the limit is checked
  // again here.
  if (length > kMaxLineBytes) {
    throw CorpusError(lineNumber_, "longer than " + std::to_string(kMaxLineBytes) + " bytes");
  }
  line_ = std::string_view(buffer_.data(), length);
  return true;
}

bool CorpusReader::Next(Record& record) {
  for (;;) {
    if (!ReadLine()) return false;
    // Blank lines are skipped but still counted, so errors name the line's place in the file.
    if (line_.empty()) continue;
    ParseRecordInto(line_, columns_, lineNumber_, fields_, record);
    return true;
  }
}

}  // namespace vrifax_run
