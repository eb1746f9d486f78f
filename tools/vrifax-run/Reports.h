// The reports for other programs, beside the printed one: JSON Lines (one
// object per input, then a summary) and JUnit XML (one test case per input:
// a disagreement is a failure, a fault, a hang or an ended worker an error).
// Both are written as the run goes, so a large corpus is never held in
// memory; the JUnit counts, known only at the end, are written back into
// room kept for them at the head of the file.
//
//   JsonLinesReport json(file);
//   json.Add(outcome);  ...  json.Summary(total, IdentityJson(identity), exitCode);
//   JUnitReport junit(file);
//   junit.BeginSuite("corpus c.tsv", Properties(identity));  junit.Add(outcome, seconds);  ...
//   junit.EndSuite();  junit.Finish();
//
// Portable.
#pragma once

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "tools/vrifax-run/Comparison.h"
#include "tools/vrifax-run/Identity.h"

namespace vrifax_run {

// One input and what became of it.
struct Outcome {
  const Where& where;
  Kind kind;
  std::u16string_view first;
  std::u16string_view second;
  std::optional<bool> expectedValid;  // corpus inputs
  const char* referenceName;          // "expected", "rules" or "other"
  const Verdict& reference;           // a fault only when it is the other library
  const char* subjectName;            // "library" or "rules"
  const Verdict& verdict;
};

class JsonLinesReport {
 public:
  explicit JsonLinesReport(std::ostream& out) : out_(out) {}
  // Writes the object of one input.
  void Add(const Outcome& outcome);
  // Writes the summary object, with the run's identity (a JSON object).
  void Summary(const KindCounts& total, const std::string& identityJson, int exitCode);

 private:
  std::ostream& out_;
};

class JUnitReport {
 public:
  // `out` must be seekable (a file).
  explicit JUnitReport(std::ostream& out);
  // Opens a suite with the run's identity as its properties.
  void BeginSuite(const std::string& name, const std::vector<Property>& properties);
  // Writes one test case that took `seconds`.
  void Add(const Outcome& outcome, double seconds);
  void EndSuite();
  // Writes the closing tag and the totals into the head.
  void Finish();

 private:
  struct Counts {
    std::uint64_t tests = 0, failures = 0, errors = 0;
    double seconds = 0;
  };
  // Writes an opening tag with its counts at `at`, padded to the room kept.
  void WriteHead(std::streampos at, const std::string& element, const std::string& name, const Counts& counts);

  std::ostream& out_;
  std::streampos allHead_;
  std::streampos suiteHead_;
  std::string suiteName_;
  Counts all_;
  Counts suite_;
};

// Returns text as a JSON string in double quotes: UTF-8, with ", \ and
// control characters escaped and a lone surrogate as \uXXXX.
std::string JsonString(std::u16string_view text);

// Returns UTF-8 text as a JSON string: only the characters JSON forbids bare
// are escaped, the rest stays as it is.
std::string Utf8Json(std::string_view utf8);

// Returns UTF-8 text fit for an XML attribute or element: markup characters
// as entities; characters XML 1.0 does not allow written as \xHH or \uFFFE/\uFFFF.
std::string XmlText(std::string_view utf8);

}  // namespace vrifax_run
