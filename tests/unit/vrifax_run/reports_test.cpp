// The reports for CI, piece by piece: JSON strings hold any UTF-16 value
// exactly, XML text holds nothing XML 1.0 forbids, and the JUnit counts
// written back into the head are those of the test cases.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "tools/vrifax-run/Reports.h"

namespace vrifax_run {
namespace {

TEST(Reports, JsonStrings) {
  struct Case {
    std::u16string text;
    std::string json;
  };
  const Case cases[] = {
      {u"7707083893", "\"7707083893\""},
      {u"", "\"\""},
      {u"a\"b\\c", "\"a\\\"b\\\\c\""},
      {u"\t\r\n\x01\x7F", "\"\\u0009\\u000D\\u000A\\u0001\\u007F\""},
      {u"\u0418\u041D\u041D \u00A0", "\"\xD0\x98\xD0\x9D\xD0\x9D \xC2\xA0\""},  // written as UTF-8, blanks as they are
      {u"\U0001F600", "\"\xF0\x9F\x98\x80\""},
      {u"x\xD800y", "\"x\\uD800y\""},  // a lone surrogate has no UTF-8 form
      {u"\xDC00", "\"\\uDC00\""},
  };
  for (const Case& c : cases) EXPECT_EQ(JsonString(c.text), c.json) << c.json;
}

TEST(Reports, XmlText) {
  struct Case {
    std::string text;
    std::string xml;
  };
  const Case cases[] = {
      {"line 3: inn \"7707083894\"", "line 3: inn &quot;7707083894&quot;"},
      {"a<b>&'c'", "a&lt;b&gt;&amp;&apos;c&apos;"},
      {"tab\tline\n", "tab\tline\n"},         // allowed in XML
      {"bell\x07nul", "bell\\x07nul"},        // not allowed: written by number
      {"\xEF\xBF\xBE\xEF\xBF\xBF\xEF\xBF\xBD", "\\uFFFE\\uFFFF\xEF\xBF\xBD"},  // U+FFFE, U+FFFF are not characters
  };
  for (const Case& c : cases) EXPECT_EQ(XmlText(c.text), c.xml) << c.text;
}

TEST(Reports, JUnitCountsAreTheCases) {
  std::stringstream file;
  {
    // The report lives in its own block, so it is gone before the test reads the stream.
    JUnitReport junit(file);
    junit.BeginSuite("corpus c.tsv", {});
    const Verdict valid = Verdict::Of(true);
    // Against the expected valid, one false is a failure and Hang and Ended are errors, so this
    // suite counts 5 tests, 1 failure, 2 errors and a time of 5 × 0.5 = 2.5.
    const Verdict verdicts[] = {Verdict::Of(true), Verdict::Of(false), Verdict::Hang("no verdict within 1 s"),
                                Verdict::Ended("exit code 0"), Verdict::Of(true)};
    std::uint64_t line = 2;
    for (const Verdict& v : verdicts) {
      const Where where{"line", line++, {}};
      junit.Add({where, Kind::INN, u"7707083893", u"", true, "expected", valid, "library", v}, 0.5);
    }
    junit.EndSuite();
    // The ampersand in the library path must come out as &amp; in the property value.
    junit.BeginSuite("generated --seed 1 --count 1", {{"seed", "1", true}, {"library.path", "C:\\a&b", false}});
    const Where where{"generated", 1, "leading tab"};
    junit.Add({where, Kind::CorrAccount, u"\t1", u"2", std::nullopt, "rules", Verdict::Of(false), "library",
               Verdict::Of(true)},
              0.25);
    junit.EndSuite();
    // Two libraries: a fault of the other one is an error of its own kind.
    junit.BeginSuite("corpus d.tsv", {});
    const Where third{"line", 2, {}};
    // With kOtherLibrary as the reference, its Hang is an error whose message starts with "other
    // hang" and ends with the library's own verdict.
    junit.Add({third, Kind::INN, u"1", u"", false, kOtherLibrary, Verdict::Hang("no verdict within 2 s"), "library",
               Verdict::Of(false)},
              0.125);
    junit.EndSuite();
    junit.Finish();
  }
  const std::string xml = file.str();
  // The head sums the three suites: tests 5 + 1 + 1 = 7, failures 1 + 1 + 0 = 2, errors 2 + 0 + 1
  // = 3, time 2.5 + 0.25 + 0.125 = 2.875.
  EXPECT_NE(xml.find("<testsuites name=\"vrifax-run\" tests=\"7\" failures=\"2\" errors=\"3\" time=\"2.875000\""),
            std::string::npos)
      << xml;
  EXPECT_NE(xml.find("<testsuite name=\"corpus c.tsv\" tests=\"5\" failures=\"1\" errors=\"2\" skipped=\"0\" "
                     "time=\"2.500000\""),
            std::string::npos);
  EXPECT_NE(xml.find("<testsuite name=\"generated --seed 1 --count 1\" tests=\"1\" failures=\"1\" errors=\"0\" "),
            std::string::npos);
  EXPECT_NE(xml.find("<testcase classname=\"corpus.inn\" name=\"inn line 4\" time=\"0.500000\"><error type=\"hang\" "
                     "message=\"no verdict within 1 s\">line 4: inn &quot;7707083893&quot;: no verdict within 1 s"
                     "</error></testcase>\n"),
            std::string::npos)
      << xml;
  EXPECT_NE(xml.find("<properties>\n<property name=\"seed\" value=\"1\"/>\n<property name=\"library.path\" "
                     "value=\"C:\\a&amp;b\"/>\n</properties>\n<testcase classname=\"generated.ks\""),
            std::string::npos)
      << xml;
  EXPECT_NE(xml.find("name=\"ks generated 1 (leading tab)\" time=\"0.250000\"><failure type=\"disagreement\" "
                     "message=\"rules invalid, library valid\">generated 1 (leading tab): ks &quot;\\t1&quot; / "
                     "&quot;2&quot;: rules invalid, library valid</failure>"),
            std::string::npos)
      << xml;
  EXPECT_NE(xml.find("<error type=\"hang\" message=\"other hang: no verdict within 2 s; library invalid\">"),
            std::string::npos)
      << xml;
  // The first and third suites have no properties, and no empty list may be written for them.
  EXPECT_EQ(xml.find("<properties>\n</properties>"), std::string::npos) << "no empty list";
  // 27 is the length of "</testsuite>\n</testsuites>\n" (12 + 1 + 13 + 1), so the document must
  // end with exactly these closing tags.
  EXPECT_EQ(xml.substr(xml.size() - 27), "</testsuite>\n</testsuites>\n");
}

}  // namespace
}  // namespace vrifax_run
