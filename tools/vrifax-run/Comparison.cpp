// Counting and printing a comparison.
#include "tools/vrifax-run/Comparison.h"

#include <cstdio>

#include "platform/Utf8.h"

namespace vrifax_run {
namespace {

const char* VerdictWord(bool valid) { return valid ? "valid" : "invalid"; }

// Formats one kind's counts into columns that line up under the heading built in Table: the name
// left-aligned in 10 characters, each count right-aligned in 9, cast to unsigned long long to
// match %llu.
std::string Row(const char* name, const KindCounts& c) {
  char line[128];
  std::snprintf(line, sizeof line, "%-10s %9llu %9llu %9llu %9llu\n", name,
                static_cast<unsigned long long>(c.checked), static_cast<unsigned long long>(c.agreed),
                static_cast<unsigned long long>(c.disagreed), static_cast<unsigned long long>(c.faulted));
  return line;
}

// Builds the prefix of a kept line, e.g. label "row", number 7, empty how, a one-field kind gives:
// row 7: <kind name> "<first>"; the second field is quoted only for kinds whose row says
// twoFields.
std::string Described(const Where& where, Kind kind, std::u16string_view first,
                      std::u16string_view second) {
  std::string text = std::string(where.label) + " " + std::to_string(where.number);
  if (!where.how.empty()) text += " (" + std::string(where.how) + ")";
  text += ": " + std::string(RowOf(kind).name) + " " + QuoteText(first);
  if (RowOf(kind).twoFields) text += " / " + QuoteText(second);
  return text;
}

// Prints nothing when the total is zero; the kept lines can be fewer than the total because Keeps
// stops adding at the list limit, so the heading then reads e.g. "(the first 100 of 250)".
void AppendList(std::string& out, const char* heading, const std::vector<std::string>& lines,
                std::uint64_t total) {
  if (total == 0) return;
  out += "\n";
  out += heading;
  if (lines.size() < total) {
    out += " (the first " + std::to_string(lines.size()) + " of " + std::to_string(total) + ")";
  }
  out += ":\n";
  for (const std::string& line : lines) out += line + "\n";
}

}  // namespace

// The switch names all five kinds; the final return is reached only for a value outside them.
const char* VerdictName(Verdict::Kind kind) {
  switch (kind) {
    case Verdict::Kind::Valid: return "valid";
    case Verdict::Kind::Invalid: return "invalid";
    case Verdict::Kind::Fault: return "fault";
    case Verdict::Kind::Hang: return "hang";
    case Verdict::Kind::Ended: return "ended";
  }
  return "fault";
}

std::string ToUtf8(std::u16string_view text) { return platform::ToUtf8(std::u16string(text)); }

// Wraps the text in double quotes, escaping backslash, quote and control characters so that each
// input prints on one line.
std::string QuoteText(std::u16string_view text) {
  std::string out = "\"";
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    char escaped[8];
    if (c == u'\\' || c == u'"') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c == u'\t') {
      out += "\\t";
    } else if (c == u'\r') {
      out += "\\r";
    } else if (c == u'\n') {
      out += "\\n";
    } else if (c < 0x20 || c == 0x7F) {
      std::snprintf(escaped, sizeof escaped, "\\x%02X", static_cast<unsigned>(c));
      out += escaped;
    } else if (c == 0xA0 || (c >= 0x80 && c < 0xA0) || c == 0xFEFF) {
      // Invisible in a terminal: written by number.
      std::snprintf(escaped, sizeof escaped, "\\u%04X", static_cast<unsigned>(c));
      out += escaped;
    } else {
      // A high surrogate followed by a low one is converted as a pair so the character prints as
      // one UTF-8 sequence; any other unit, a lone surrogate included, is converted alone.
      std::size_t units = 1;
      if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
        units = 2;
      }
      out += ToUtf8(text.substr(i, units));
      // Skips the low surrogate already written; the loop's increment adds the last step.
      i += units - 1;
    }
  }
  return out + "\"";
}

Comparison::Comparison(std::string referenceName, std::string subjectName, std::size_t listLimit)
    : referenceName_(std::move(referenceName)), subjectName_(std::move(subjectName)), listLimit_(listLimit) {}

void Comparison::Add(const Where& where, Kind kind, std::u16string_view first, std::u16string_view second,
                     const Verdict& reference, const Verdict& subject) {
  // Counts are kept per kind, indexed by the kind's numeric value.
  KindCounts& c = counts_[static_cast<std::size_t>(kind)];
  ++c.checked;
  // A fault on either side counts only as faulted, so it never adds to agreed or disagreed.
  if (subject.IsFault() || reference.IsFault()) {
    ++c.faulted;
    if (Keeps(faults_)) {
      faults_.push_back(Described(where, kind, first, second) + ": " +
                        FaultDescription(referenceName_, reference, subjectName_, subject));
    }
    return;
  }
  // Only Valid counts as valid here; any other kind that reaches this point counts as invalid.
  const bool referenceValid = reference.kind == Verdict::Kind::Valid;
  const bool subjectValid = subject.kind == Verdict::Kind::Valid;
  if (subjectValid == referenceValid) {
    ++c.agreed;
    return;
  }
  ++c.disagreed;
  if (Keeps(disagreements_)) {
    disagreements_.push_back(Described(where, kind, first, second) + ": " + referenceName_ + " " +
                             VerdictWord(referenceValid) + ", " + subjectName_ + " " +
                             VerdictWord(subjectValid));
  }
}

std::string FaultDescription(const std::string& referenceName, const Verdict& reference,
                             const std::string& subjectName, const Verdict& subject) {
  // When only the subject faulted and the reference is not kOtherLibrary, the subject's own text
  // suffices; otherwise both sides are named, e.g. "A fault: X; B valid".
  if (!reference.IsFault() && referenceName != kOtherLibrary) return subject.faultText;
  auto side = [](const std::string& name, const Verdict& v) {
    std::string text = name + " " + VerdictName(v.kind);
    if (v.IsFault()) text += ": " + v.faultText;
    return text;
  };
  // The reference first, as in a disagreement; a fault text may hold any
  // punctuation, so the sides are parted by a semicolon.
  return side(referenceName, reference) + "; " + side(subjectName, subject);
}

KindCounts Comparison::Total() const {
  KindCounts total;
  for (const KindCounts& c : counts_) {
    total.checked += c.checked;
    total.agreed += c.agreed;
    total.disagreed += c.disagreed;
    total.faulted += c.faulted;
  }
  return total;
}

bool Comparison::AllAgree() const {
  const KindCounts total = Total();
  return total.disagreed == 0 && total.faulted == 0;
}

// A limit of zero keeps every line; otherwise lines stop being kept once the list holds
// listLimit_, while the counts go on growing.
bool Comparison::Keeps(const std::vector<std::string>& list) const {
  return listLimit_ == 0 || list.size() < listLimit_;
}

std::string Comparison::Table() const {
  char heading[128];
  std::snprintf(heading, sizeof heading, "%-10s %9s %9s %9s %9s\n", "kind", "checked", "agreed",
                "disagreed", "faulted");
  std::string out = heading;
  // One row per entry of kKinds in that order, then the total summed over all kinds.
  for (const KindRow& row : kKinds) out += Row(row.name, Counts(row.kind));
  return out + Row("total", Total());
}

// Disagreements come before faults; each list is headed by its full count from the totals.
std::string Comparison::Details() const {
  const KindCounts total = Total();
  std::string out;
  AppendList(out, "disagreements", disagreements_, total.disagreed);
  AppendList(out, "faults", faults_, total.faulted);
  return out;
}

}  // namespace vrifax_run
