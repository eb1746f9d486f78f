// Writing the JSON Lines and JUnit reports.
#include "tools/vrifax-run/Reports.h"

#include <cstdio>

namespace vrifax_run {
namespace {

// Room kept for an opening tag whose counts are written at the end; more
// than the longest tag with 20-digit counts and a name cut to kNameRoom.
constexpr std::size_t kHeadRoom = 1024;
// The name is cut to this many bytes before escaping, so even a name made entirely of escaped
// characters fits within kHeadRoom.
constexpr std::size_t kNameRoom = 100;  // six times this when every byte is an entity


// Returns the JSON literal with its quotes already in place, so callers append it directly as a
// value.
const char* Word(bool valid) { return valid ? "\"valid\"" : "\"invalid\""; }

// Label "generated", number 3 and a non-empty how h give "generated 3 (h)"; an empty how leaves
// just "generated 3".
std::string WhereText(const Where& where) {
  std::string text = std::string(where.label) + " " + std::to_string(where.number);
  if (!where.how.empty()) text += " (" + std::string(where.how) + ")";
  return text;
}

// Returns seconds as JUnit writes them: a decimal with six places.
std::string Seconds(double seconds) {
  char text[40];
  // Negative times, and NaN (which fails the comparison), are written as 0.000000.
  std::snprintf(text, sizeof text, "%.6f", seconds > 0 ? seconds : 0.0);
  return text;
}

// Used as the body text of a JUnit failure or error; the second field appears only for kinds that
// have two.
std::string Described(const Outcome& o) {
  std::string text = WhereText(o.where) + ": " + RowOf(o.kind).name + " " + QuoteText(o.first);
  if (RowOf(o.kind).twoFields) text += " / " + QuoteText(o.second);
  return text;
}

}  // namespace

std::string Utf8Json(std::string_view utf8) {
  // The texts are UTF-8 already; escaping works on bytes below 0x80 only.
  std::string out = "\"";
  for (char c : utf8) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (byte < 0x20 || byte == 0x7F) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04X", byte);
      out += escaped;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

std::string JsonString(std::u16string_view text) {
  std::string out = "\"";
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    char escaped[8];
    if (c == u'"' || c == u'\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20 || c == 0x7F) {
      std::snprintf(escaped, sizeof escaped, "\\u%04X", static_cast<unsigned>(c));
      out += escaped;
    } else if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
               text[i + 1] <= 0xDFFF) {
      // A high surrogate followed by a low one is converted as a pair into one four-byte UTF-8
      // sequence; ++i then skips the low half.
      out += ToUtf8(text.substr(i, 2));
      ++i;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      // A lone surrogate, for example D800 followed by 'a', stays as an escape, so the output
      // remains valid UTF-8.
      std::snprintf(escaped, sizeof escaped, "\\u%04X", static_cast<unsigned>(c));  // no UTF-8 form
      out += escaped;
    } else {
      // Every other unit is in the BMP and is converted one at a time.
      out += ToUtf8(text.substr(i, 1));
    }
  }
  return out + "\"";
}

std::string XmlText(std::string_view utf8) {
  std::string out;
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    const char c = utf8[i];
    const auto byte = static_cast<unsigned char>(c);
    char escaped[8];
    // The five markup characters become entities, and continue skips the checks below for them.
    switch (c) {
      case '&': out += "&amp;"; continue;
      case '<': out += "&lt;"; continue;
      case '>': out += "&gt;"; continue;
      case '"': out += "&quot;"; continue;
      case '\'': out += "&apos;"; continue;
      default: break;
    }
    // C0 controls other than tab, LF and CR are not allowed in XML 1.0, even as character
    // references, so they are written as the text \xHH; for example 0x01 becomes \x01.
    if (byte < 0x20 && c != '\t' && c != '\n' && c != '\r') {
      std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
      out += escaped;
    } else if (byte == 0xEF && i + 2 < utf8.size() && static_cast<unsigned char>(utf8[i + 1]) == 0xBF &&
               (static_cast<unsigned char>(utf8[i + 2]) & 0xFE) == 0xBE) {
      // EF BF BE and EF BF BF encode U+FFFE and U+FFFF. The 0xFE mask matches both third bytes,
      // and i += 2 skips the bytes consumed.
      out += static_cast<unsigned char>(utf8[i + 2]) == 0xBE ? "\\uFFFE" : "\\uFFFF";
      i += 2;
    } else {
      out += c;
    }
  }
  return out;
}

void JsonLinesReport::Add(const Outcome& o) {
  // The key is the label itself, giving an object such as {"line":12,...}.
  std::string line = "{\"" + std::string(o.where.label) + "\":" + std::to_string(o.where.number);
  if (!o.where.how.empty()) line += ",\"how\":" + Utf8Json(o.where.how);
  line += ",\"kind\":\"" + std::string(RowOf(o.kind).name) + "\",\"value\":" + JsonString(o.first);
  if (RowOf(o.kind).twoFields) line += ",\"second\":" + JsonString(o.second);
  if (o.expectedValid) line += ",\"expected\":" + std::string(Word(*o.expectedValid));
  // When the reference is the expected verdicts, the "expected" field already carries it;
  // otherwise the reference gets its own key, such as "rules":"valid".
  if (std::string_view(o.referenceName) != "expected") {
    line += ",\"" + std::string(o.referenceName) + "\":\"" + VerdictName(o.reference.kind) + "\"";
    if (o.reference.IsFault()) line += ",\"" + std::string(o.referenceName) + "_fault\":" + Utf8Json(o.reference.faultText);
  }
  line += ",\"" + std::string(o.subjectName) + "\":\"" + VerdictName(o.verdict.kind) + "\"";
  if (o.verdict.IsFault()) line += ",\"fault\":" + Utf8Json(o.verdict.faultText);
  out_ << line << "}\n";
}

// identityJson is written verbatim, so it must already be a JSON object.
void JsonLinesReport::Summary(const KindCounts& total, const std::string& identityJson, int exitCode) {
  out_ << "{\"summary\":{\"checked\":" << total.checked << ",\"agreed\":" << total.agreed
       << ",\"disagreed\":" << total.disagreed << ",\"faulted\":" << total.faulted << "},\"run\":" << identityJson
       << ",\"exit\":" << exitCode << "}\n";
}

// Writes a placeholder of kHeadRoom spaces after the XML declaration and remembers its position,
// so that Finish can later overwrite it with the <testsuites> tag.
JUnitReport::JUnitReport(std::ostream& out) : out_(out) {
  out_ << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  allHead_ = out_.tellp();
  out_ << std::string(kHeadRoom, ' ') << "\n";
}

void JUnitReport::WriteHead(std::streampos at, const std::string& element, const std::string& name,
                            const Counts& counts) {
  // The loop then drops trailing continuation bytes, so the cut never ends inside a UTF-8
  // sequence.
  std::string shortName = name.size() > kNameRoom ? name.substr(0, kNameRoom) : name;
  while (!shortName.empty() && shortName.size() < name.size() &&
         (static_cast<unsigned char>(shortName.back()) & 0xC0) == 0x80) {
    shortName.pop_back();  // not inside a UTF-8 sequence
  }
  // One more byte goes: either the lead byte left bare, or a whole character. A 150-byte ASCII
  // name therefore ends up as 99 bytes.
  if (shortName.size() < name.size() && !shortName.empty()) shortName.pop_back();
  std::string tag = "<" + element + " name=\"" + XmlText(shortName) + "\" tests=\"" +
                    std::to_string(counts.tests) + "\" failures=\"" + std::to_string(counts.failures) +
                    "\" errors=\"" + std::to_string(counts.errors) + "\"";
  if (element == "testsuite") tag += " skipped=\"0\"";
  tag += " time=\"" + Seconds(counts.seconds) + "\"";
  // Padding to kHeadRoom - 1 and adding '>' makes the tag exactly kHeadRoom bytes, so it
  // overwrites the placeholder without touching the newline after it.
  tag.resize(kHeadRoom - 1, ' ');
  tag += ">";
  // The write position is restored after the seek, so that later output still appends at the end.
  const std::streampos end = out_.tellp();
  out_.seekp(at);
  out_ << tag;
  out_.seekp(end);
}

void JUnitReport::BeginSuite(const std::string& name, const std::vector<Property>& properties) {
  // Resets the suite counts and keeps a placeholder for the <testsuite> tag, which EndSuite fills
  // in.
  suiteName_ = name;
  suite_ = {};
  suiteHead_ = out_.tellp();
  out_ << std::string(kHeadRoom, ' ') << "\n";
  // With no properties, no <properties> element is written.
  if (properties.empty()) return;
  out_ << "<properties>\n";
  for (const Property& p : properties) {
    out_ << "<property name=\"" << XmlText(p.name) << "\" value=\"" << XmlText(p.value) << "\"/>\n";
  }
  out_ << "</properties>\n";
}

void JUnitReport::Add(const Outcome& o, double seconds) {
  ++suite_.tests;
  suite_.seconds += seconds;
  const std::string name = std::string(RowOf(o.kind).name) + " " + WhereText(o.where);
  // The classname is the first word of the suite name plus the kind: suite "corpus c.tsv" gives
  // "corpus.<kind>". A name without a space is used whole.
  out_ << "<testcase classname=\"" << XmlText(suiteName_.substr(0, suiteName_.find(' '))) << "."
       << RowOf(o.kind).name << "\" name=\"" << XmlText(name) << "\" time=\"" << Seconds(seconds) << "\"";
  const bool subjectValid = o.verdict.kind == Verdict::Kind::Valid;
  const bool referenceValid = o.reference.kind == Verdict::Kind::Valid;
  // A fault on either side counts as an error and takes precedence over any disagreement.
  if (o.verdict.IsFault() || o.reference.IsFault()) {
    ++suite_.errors;
    // The side that faulted gives the type; the subject when both did.
    const Verdict& faulted = o.verdict.IsFault() ? o.verdict : o.reference;
    const std::string message = FaultDescription(o.referenceName, o.reference, o.subjectName, o.verdict);
    out_ << "><error type=\"" << VerdictName(faulted.kind) << "\" message=\"" << XmlText(message) << "\">"
         << XmlText(Described(o) + ": " + message) << "</error></testcase>\n";
  } else if (subjectValid != referenceValid) {
    // Failures are counted only when both sides gave a verdict and the two verdicts differ.
    ++suite_.failures;
    const std::string message = std::string(o.referenceName) + " " + (referenceValid ? "valid" : "invalid") +
                                ", " + o.subjectName + " " + (subjectValid ? "valid" : "invalid");
    out_ << "><failure type=\"disagreement\" message=\"" << XmlText(message) << "\">"
         << XmlText(Described(o) + ": " + message) << "</failure></testcase>\n";
  } else {
    // An agreement closes the test case with no child element.
    out_ << "/>\n";
  }
}

// Must follow each BeginSuite, once, and before Finish, since it adds the suite counts into the
// totals written by Finish.
void JUnitReport::EndSuite() {
  out_ << "</testsuite>\n";
  WriteHead(suiteHead_, "testsuite", suiteName_, suite_);
  all_.tests += suite_.tests;
  all_.failures += suite_.failures;
  all_.errors += suite_.errors;
  all_.seconds += suite_.seconds;
}

void JUnitReport::Finish() {
  out_ << "</testsuites>\n";
  // Called last, after every EndSuite, so that all_ holds every suite.
  WriteHead(allHead_, "testsuites", "vrifax-run", all_);
}

}  // namespace vrifax_run
