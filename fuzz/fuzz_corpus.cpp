// Fuzz target of vrifax-run's corpus reader: raw bytes in, as a corpus file
// would hold them. Besides the sanitizers it checks what the reader
// promises: every record has a known kind, a value and second field without
// a tab or line break, no second field for a one-field kind, line numbers
// that only grow; and the same text with CR LF line ends reads the same
// records, or fails at the same line.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "tools/vrifax-run/Corpus.h"

namespace {

using vrifax_run::CorpusError;
using vrifax_run::CorpusReader;
using vrifax_run::Record;

void Require(bool ok) {
  if (!ok) __builtin_trap();
}

bool HoldsLineBreakOrTab(const std::u16string& text) {
  for (char16_t c : text) {
    if (c == u'\t' || c == u'\n') return true;
  }
  return false;
}

// What a reading gave: the records, then the line of the error (0: none).
struct Reading {
  std::vector<Record> records;
  std::size_t errorLine = 0;
  bool failed = false;
};

Reading Read(const std::string& text) {
  Reading reading;
  std::istringstream in(text);
  try {
    CorpusReader corpus(in);
    Record record;
    std::size_t lastLine = 1;
    while (corpus.Next(record)) {
      Require(record.line > lastLine);
      lastLine = record.line;
      const vrifax_run::KindRow& row = vrifax_run::RowOf(record.kind);
      Require(static_cast<std::size_t>(record.kind) < vrifax_run::kKindCount);
      Require(!HoldsLineBreakOrTab(record.value) && !HoldsLineBreakOrTab(record.second));
      Require(row.twoFields || record.second.empty());
      reading.records.push_back(record);
    }
  } catch (const CorpusError& e) {
    reading.failed = true;
    reading.errorLine = e.Line();
  }
  return reading;
}

bool SameRecords(const Reading& a, const Reading& b) {
  if (a.failed != b.failed || a.errorLine != b.errorLine || a.records.size() != b.records.size()) return false;
  for (std::size_t i = 0; i < a.records.size(); ++i) {
    const Record& x = a.records[i];
    const Record& y = b.records[i];
    if (x.line != y.line || x.kind != y.kind || x.value != y.value || x.second != y.second ||
        x.expectedValid != y.expectedValid) {
      return false;
    }
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const Reading plain = Read(text);
  // Both line forms: LF, and CR LF where the text has no CR of its own.
  if (text.find('\r') == std::string::npos) {
    std::string crlf;
    for (char c : text) {
      if (c == '\n') crlf += '\r';
      crlf += c;
    }
    Require(SameRecords(plain, Read(crlf)));
  }
  return 0;
}
