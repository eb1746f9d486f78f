// Two verdict sources compared input by input: the counts per kind
// (checked, agreed, disagreed, faulted), the disagreements and the faults,
// and the printed report.
//
//   Comparison c("expected", "library");
//   c.Add({"line", 5, ""}, Kind::INN, u"7707083894", u"", Verdict::Of(true), Verdict::Of(false));
//   std::string text = c.Table() + c.Details();
//
// Portable.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tools/vrifax-run/Kinds.h"

namespace vrifax_run {

// What the compared source said: valid, not valid, or no verdict with the
// text that says why: a fault the guard ended the call for, a check that
// passed its deadline, or a worker process that ended during the check.
struct Verdict {
  enum class Kind { Valid, Invalid, Fault, Hang, Ended } kind;
  std::string faultText;  // UTF-8

  static Verdict Of(bool valid) { return {valid ? Kind::Valid : Kind::Invalid, {}}; }
  static Verdict Fault(std::string text) { return {Kind::Fault, std::move(text)}; }
  static Verdict Hang(std::string text) { return {Kind::Hang, std::move(text)}; }
  static Verdict Ended(std::string text) { return {Kind::Ended, std::move(text)}; }

  // Returns whether there is no verdict (counted as a fault).
  bool IsFault() const { return kind != Kind::Valid && kind != Kind::Invalid; }
};

// Returns the word for a verdict: "valid", "invalid", "fault", "hang", "ended".
const char* VerdictName(Verdict::Kind kind);

// Names an input in the lists ("line 5", "generated 17 (leading tab)");
// put into words only when the input is listed.
struct Where {
  const char* label;
  std::uint64_t number;
  std::string_view how;  // in parentheses after the number, unless empty
};

struct KindCounts {
  std::uint64_t checked = 0;
  std::uint64_t agreed = 0;
  std::uint64_t disagreed = 0;
  std::uint64_t faulted = 0;
};

class Comparison {
 public:
  // `listLimit` caps the disagreements and faults kept for printing (all
  // are counted); 0 keeps every one.
  Comparison(std::string referenceName, std::string subjectName, std::size_t listLimit = 0);

  // Counts one input. The reference is a verdict of its own, which may be
  // a fault too when it is another library; a fault on either side counts
  // the input as faulted, not as a disagreement.
  void Add(const Where& where, Kind kind, std::u16string_view first, std::u16string_view second,
           const Verdict& reference, const Verdict& subject);

  // Returns whether every input so far agreed, none faulted.
  bool AllAgree() const;
  // Returns the counts of a kind.
  const KindCounts& Counts(Kind kind) const { return counts_[static_cast<std::size_t>(kind)]; }
  // Returns the counts over every kind.
  KindCounts Total() const;

  // Returns the summary table: one row per kind and a total row.
  std::string Table() const;
  // Returns the disagreements, then the faults, one a line, each list under
  // a heading; nothing for an empty list.
  std::string Details() const;

 private:
  // Returns whether one more line may be kept in the list.
  bool Keeps(const std::vector<std::string>& list) const;

  std::string referenceName_;
  std::string subjectName_;
  std::size_t listLimit_;
  std::array<KindCounts, kKindCount> counts_{};
  std::vector<std::string> disagreements_;
  std::vector<std::string> faults_;
};

// Returns the text in double quotes as UTF-8, with \\, \", \t, \r, \n and
// other control characters (\xHH, \uHHHH) escaped, so that blanks show.
std::string QuoteText(std::u16string_view text);

// The name of the library that --against-library names, the reference of
// a comparison of two libraries (the other is "library").
constexpr char kOtherLibrary[] = "other";

// Returns what a fault line says after the input: the subject's fault text
// alone when only the subject can fault (the reference is the expected
// verdicts or the rules), else (the reference is the other library) both
// sides by name with their verdicts, so that it says which library faulted.
std::string FaultDescription(const std::string& referenceName, const Verdict& reference,
                             const std::string& subjectName, const Verdict& subject);

// Returns UTF-8 for UTF-16 text; a lone surrogate becomes U+FFFD.
std::string ToUtf8(std::u16string_view text);

}  // namespace vrifax_run
