// Reading the corpus: the header, each rule of a data line, strict UTF-8,
// and the line numbers that a bad line is named by.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "tools/vrifax-run/Corpus.h"

namespace vrifax_run {
namespace {

const std::string kHeader = "kind\tvalue\tsecond\texpected\n";

// Reads every record of the text; returns the error's text, or "" when
// the whole corpus was read.
std::string ReadAll(const std::string& text, std::vector<Record>* records = nullptr) {
  // The whole text is wrapped in a stream, so a test can give any bytes, including a missing final
  // line end.
  std::istringstream in(text);
  try {
    // The reader is built inside the try, so a header error is caught like a record error, whether
    // it is thrown when the reader is built or on the first Next.
    CorpusReader corpus(in);
    // One Record is reused for every call. Next fills it and returns false at the end, and
    // push_back copies each filled record out.
    Record r;
    while (corpus.Next(r)) {
      if (records) records->push_back(r);
    }
    // An empty string can stand for success because every error text the tests expect begins with
    // "line ".
    return "";
  } catch (const CorpusError& e) {
    // The text already carries the "line N: " prefix, so the tests compare the whole message.
    return e.what();
  }
}

TEST(CorpusHeader, FindsTheNeededColumnsAnywhere) {
  // Columns are found by exact name, and the indices are zero-based positions. "expected" is the
  // second field, so it is 1, and count includes the extra columns note and id.
  const Columns c = ParseHeader("note\texpected\tsecond\tid\tkind\tvalue");
  EXPECT_EQ(c.count, 6u);
  EXPECT_EQ(c.expected, 1u);
  EXPECT_EQ(c.second, 2u);
  EXPECT_EQ(c.kind, 4u);
  EXPECT_EQ(c.value, 5u);
}

TEST(CorpusHeader, BadHeadersAreLineOne) {
  struct Case {
    std::string text;
    std::string error;
  };
  // Column names are case-sensitive and separated only by tabs. A repeated column is rejected, and
  // empty input has no header at all.
  const Case cases[] = {
      {"", "line 1: no header line"},
      {"kind\tvalue\tsecond\n", "line 1: the header has no column \"expected\""},
      {"Kind\tvalue\tsecond\texpected\n", "line 1: the header has no column \"kind\""},  // exact names
      {"kind\tvalue\tsecond\texpected\tkind\n", "line 1: the header names the column \"kind\" twice"},
      {"kind value second expected\n", "line 1: the header has no column \"kind\""},  // spaces do not separate
  };
  for (const Case& c : cases) EXPECT_EQ(ReadAll(c.text), c.error) << c.text;
}

TEST(CorpusRecord, BadLinesAreNamedByNumber) {
  struct Case {
    std::string lines;
    std::string error;
  };
  const Case cases[] = {
      {"inn\t7707083893\tvalid\n", "line 2: 3 fields, the header has 4"},
      {"inn\t7707083893\t\tvalid\t\n", "line 2: 5 fields, the header has 4"},
      {"INN\t7707083893\t\tvalid\n", "line 2: unknown kind \"INN\""},
      {"inn\t7707083893\t\tValid\n", "line 2: expected is \"Valid\", not valid or invalid"},
      {"inn\t7707083893\t\t\n", "line 2: expected is \"\", not valid or invalid"},
      {"inn\t7707083893\t044525225\tvalid\n", "line 2: a second field for inn, which takes one"},
      {"inn\t7707083893\t\tvalid\n\nokpo\t\xC3\x28\t\tinvalid\n", "line 4: not UTF-8 at byte 1"},
      {"inn\t7707083893\t\tvalid\nrs\t1\t\xFF\tinvalid\n", "line 3: not UTF-8 at byte 1"},
  };
  for (const Case& c : cases) EXPECT_EQ(ReadAll(kHeader + c.lines), c.error) << c.lines;
}

TEST(CorpusRecord, FieldsAreTakenAsWritten) {
  std::vector<Record> records;
  // A byte order mark before the header, CR LF endings, blank lines and a last line with no line
  // end are all accepted.
  const std::string good = "\xEF\xBB\xBF" + kHeader +  // a byte order mark is skipped
                           "inn\t 7707083893 \t\tvalid\r\n"        // CR LF, blanks kept
                           "\n"                                    // skipped, still counted
                           "ks\t30101810400000000225\t044525225\tinvalid\n"
                           "egn\t\xD0\x98\xF0\x9F\x98\x80\t\tinvalid";  // no line end at the end
  ASSERT_EQ(ReadAll(good, &records), "");
  ASSERT_EQ(records.size(), 3u);
  EXPECT_EQ(records[0].line, 2u);
  EXPECT_EQ(records[0].kind, Kind::INN);
  // Fields are not trimmed, so the spaces around the value stay.
  EXPECT_EQ(records[0].value, u" 7707083893 ");
  EXPECT_TRUE(records[0].expectedValid);
  EXPECT_EQ(records[1].line, 4u);
  EXPECT_EQ(records[1].kind, Kind::CorrAccount);
  EXPECT_EQ(records[1].second, u"044525225");
  EXPECT_FALSE(records[1].expectedValid);
  EXPECT_EQ(records[2].line, 5u);
  // Two bytes give U+0418, and the four-byte sequence gives U+1F600 as two UTF-16 code units, so
  // the value is 3 units long.
  EXPECT_EQ(records[2].value, u"\u0418\U0001F600");  // a surrogate pair from four bytes
}

TEST(CorpusRecord, AHeaderOnlyCorpusHasNoRecords) {
  std::vector<Record> records;
  EXPECT_EQ(ReadAll(kHeader, &records), "");
  EXPECT_TRUE(records.empty());
}

TEST(CorpusRecord, OverlongLinesAreBad) {
  // The fixed parts "inn", three tabs and "valid" take 11 bytes, so this value makes the line
  // exactly kMaxLineBytes long.
  const std::string longest(kMaxLineBytes - std::string("inn\t\t\tvalid").size(), '1');
  std::vector<Record> records;
  EXPECT_EQ(ReadAll(kHeader + "inn\t" + longest + "\t\tvalid\r\n", &records), "")
      << "a line of exactly the limit, CR LF not counted";
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].value.size(), longest.size());
  // One more digit puts the line one byte over the limit.
  EXPECT_EQ(ReadAll(kHeader + "inn\t" + longest + "1\t\tvalid\n"),
            "line 2: longer than " + std::to_string(kMaxLineBytes) + " bytes");
  // The limit holds for a last line with no line end too.
  EXPECT_EQ(ReadAll(kHeader + "inn\t" + longest + "11111\t\tvalid"),
            "line 2: longer than " + std::to_string(kMaxLineBytes) + " bytes");
}

TEST(Utf8, StrictDecoding) {
  struct Case {
    std::string bytes;
    std::u16string text;  // when good
    // A 1-based position of the lead byte of the broken sequence. For "ab\xD0" it is 3, and for
    // "a\xE2\x82z" it is 2, not the position where the sequence breaks off.
    std::size_t badByte;  // 0: good
    const char* reason;
  };
  // The rejected cases cover overlong forms, an encoded surrogate, code points above U+10FFFF,
  // sequences cut short, stray continuation bytes and bytes UTF-8 never uses.
  const Case cases[] = {
      {"", u"", 0, "empty"},
      {"A\xD0\x98", u"A\u0418", 0, "two bytes"},
      {"\xE2\x82\xAC", u"\u20AC", 0, "three bytes"},
      {"\xF4\x8F\xBF\xBF", u"\U0010FFFF", 0, "the last code point"},
      {"\xC0\x80", u"", 1, "overlong NUL"},
      {"\xE0\x80\xAF", u"", 1, "overlong slash"},
      {"\xF0\x80\x80\x80", u"", 1, "overlong in four bytes"},
      {"\xED\xA0\x80", u"", 1, "an encoded surrogate"},
      {"\xF4\x90\x80\x80", u"", 1, "beyond U+10FFFF"},
      {"ab\xD0", u"", 3, "cut at the end"},
      {"a\xE2\x82z", u"", 2, "cut inside"},
      {"\x80", u"", 1, "a stray continuation byte"},
      {"\xFE", u"", 1, "never a UTF-8 byte"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reason);
    if (c.badByte == 0) {
      // The line number 7 only ends up in error messages; a good decode ignores it.
      EXPECT_EQ(DecodeUtf8(c.bytes, 7), c.text);
    } else {
      try {
        DecodeUtf8(c.bytes, 7);
        // Reached only if the decoder accepted bytes it should have thrown on.
        ADD_FAILURE() << "decoded";
      } catch (const CorpusError& e) {
        // The error carries the line number it was given, not one it counted itself.
        EXPECT_EQ(e.Line(), 7u);
        EXPECT_EQ(std::string(e.what()), "line 7: not UTF-8 at byte " + std::to_string(c.badByte));
      }
    }
  }
}

}  // namespace
}  // namespace vrifax_run
