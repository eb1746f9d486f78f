// TMemIniFile: line and header rules, reading rules, encodings of real
// files, the integer syntax, and what a stored file keeps.
#include <gtest/gtest.h>

#include <cstring>
#include <iterator>
#include <string>
#include <utility>

#include "localization/TMemIniFile.h"
#include "tests/unit/localization/TestFiles.h"

namespace {

using testfiles::Show;
using testfiles::TempDir;

// The default is a marker that differs from every value the cases store, so a result equal to it
// means the key was not found. The empty value case depends on this, since an empty default could
// not be told from a found empty value.
const std::u16string kDef = u"<default>";

// Returns i in decimal digits.
std::u16string Number(int i) {
  // to_string gives ASCII digits and a possible '-', and each of these bytes widens to the same
  // UTF-16 code unit. For example, -12 becomes u"-12".
  const std::string n = std::to_string(i);
  return std::u16string(n.begin(), n.end());
}

// The two ways a reader answers: through its indexes, or, where an index
// would not fit the reader's budget, by searching the text. Both must give
// the same answers.
struct IndexMode {
  const char* name;
  // The budget is handed to SetIndexBudgetForTesting for every reader loaded in this mode.
  std::size_t budget;
};
// With a budget of zero bytes no index fits, so the "searched" mode answers by searching the text.
// The "indexed" mode keeps the budget that is sized from the file.
const IndexMode kIndexModes[] = {{"indexed", kIndexBudgetFromFileSize}, {"searched", 0}};

// Sets the index budget of the readers loaded while it lives.
class ScopedIndexBudget {
 public:
  // The budget only affects readers loaded while this object lives, so a reader must be created
  // inside its scope.
  explicit ScopedIndexBudget(std::size_t bytes) { SetIndexBudgetForTesting(bytes); }
  // This restores kIndexBudgetFromFileSize and not the budget that was set before, so nesting two
  // of these objects leaves the default in place after the inner one ends. Copying is deleted so
  // that a single scope restores the budget exactly once.
  ~ScopedIndexBudget() { SetIndexBudgetForTesting(kIndexBudgetFromFileSize); }
  ScopedIndexBudget(const ScopedIndexBudget&) = delete;
  ScopedIndexBudget& operator=(const ScopedIndexBudget&) = delete;
};

struct ReadCase {
  const char16_t* text;
  const char16_t* section;
  const char16_t* key;
  const char16_t* expected;  // null: the default
  // This text is printed with the failing case so that the rule being tested can be told apart
  // from the others.
  const char* reason;
};

TEST(TMemIniFileLines, LineAndHeaderRules) {
  const ReadCase cases[] = {
      {u"[s]\nk=v", u"s", u"k", u"v", "plain entry, last line without line end"},
      {u"k=v\n[s]\n", u"s", u"k", nullptr, "entries before the first header are never found"},
      {u"k=v\n[s]\n", u"", u"k", nullptr, "not even in the empty section"},
      {u"[ Sect ]\nk=v", u"SECT", u"K", u"v", "spaces inside the brackets and letter case do not count"},
      {u"[ Sect ]\nk=v", u" Sect ", u"k", nullptr, "the requested section is not trimmed"},
      {u"[s] ; c\nk=v", u"s", u"k", nullptr, "a header with a comment behind it opens no section"},
      {u"[a]\nk=1\n[s] ; c\nk=2", u"a", u"k", u"2", "...so its entries belong to the section before"},
      {u"[a]\nk=1\n[s] ; c\nk=2", u"s", u"k", nullptr, "...and no section s exists"},
      {u"[s]k=v\n", u"s", u"k", nullptr, "text behind ']' on the line: no header"},
      {u"[s]\n   ; k=v\nk=w", u"s", u"; k", nullptr, "an indented ';' line is a comment"},
      {u"[s]\n;k=v", u"s", u";k", nullptr, "a comment line is no entry"},
      {u"[s]\nk=v ; c", u"s", u"k", u"v ; c", "';' later in a line is part of the value"},
      {u"[s]\nk=v # c", u"s", u"k", u"v # c", "'#' is no comment"},
      {u"[s]\n#k=v", u"s", u"#k", u"v", "'#' at the start is part of the key"},
      {u"[s]\nk=", u"s", u"k", u"", "an empty value is found, not the default"},
      {u"[s]\nk=\"q v\"", u"s", u"k", u"\"q v\"", "quotes stay"},
      {u"[s]\nk=a\\nb", u"s", u"k", u"a\\nb", "no escape sequences"},
      {u"[s]\nk=a=b", u"s", u"k", u"a=b", "the key ends at the first '='"},
      {u"[s]\nlonely line", u"s", u"lonely line", nullptr, "a line without '=' is never found"},
      {u"[s]\nk=1\nk=2", u"s", u"k", u"2", "a repeated key: the last one wins"},
      {u"[s]\nK=1\nk=2", u"s", u"K", u"2", "...also in another letter case"},
      {u"[main]\nLangName=X\n[main]\nLangID=1", u"main", u"LangName", nullptr, "only the last section of a name counts"},
      {u"[s]\nk=v\n[S]\nj=w", u"s", u"k", nullptr, "...also when the names differ in letter case"},
      {u"[s]\nk=v", u"s", u" k", nullptr, "the requested key is not trimmed"},
      {u"[s]\nk=v", u"s", u"k ", nullptr, "...on either side"},
      {u"[s]\n  k  =  v  w  ", u"s", u"k", u"v  w", "spaces around '=' and at the ends go, inner ones stay"},
      {u"[s]\n\tk\t=\tv\t", u"s", u"k", u"v", "tabs are trimmed"},
      {u"[s]\n\x01k\x1f=\x02v\x19", u"s", u"k", u"v", "every control character up to U+0020 is trimmed"},
      {u"[s]\n\x7fk=v", u"s", u"\x7fk", u"v", "U+007F is not trimmed"},
      {u"[s]\n\u00a0k=v", u"s", u"\u00a0k", u"v", "no-break space is not trimmed"},
      {u"[s]\n=e", u"s", u"", u"e", "an entry line beginning with '=' has the empty key"},
      {u"[]\nk=v", u"", u"k", u"v", "[] opens the empty section"},
      {u"[   ]\nk=v", u"", u"k", u"v", "...as do brackets holding only spaces"},
      {u"[a]b]\nk=v", u"a]b", u"k", u"v", "the name is everything between the outer brackets"},
      {u"[s]\n[x]=1", u"s", u"[x]", u"1", "a line ending in a value is no header"},
      {u"[s]\n[", u"s", u"[", nullptr, "a lone '[' is no header and no entry"},
      {u"[s]\nk=v\r\n[t]\r\nj=w\r\n", u"t", u"j", u"w", "CR LF line ends"},
      {u"[s]\rk=v\r[t]\rj=w\r", u"t", u"j", u"w", "lone CR line ends"},
      {u"[s]\r\rk=v\n\n\r\n", u"s", u"k", u"v", "empty lines of every kind are ignored"},
      {u"[s]\nk=v\r\n\r[t]\nj=w", u"s", u"k", u"v", "mixed line ends"},
      {u"[Раздел]\nКлюч=значение", u"раздел", u"КЛЮЧ", u"значение", "Cyrillic letter case"},
      {u"[ЄҐІЇ]\nк=1", u"єґії", u"К", u"1", "Ukrainian letters"},
      {u"[σύνολο]\nα=1", u"ΣΎΝΟΛΟ", u"Α", u"1", "Greek letter case"},
      {u"[éñ]\nÿ=1", u"ÉÑ", u"Ÿ", u"1", "Latin-1 letters, y with diaeresis included"},
      {u"[s]\nk=v", u"t", u"k", nullptr, "a missing section"},
      {u"[a]\nk=1\n \t[b]\nk=2", u"a", u"k", u"1", "an indented header ends the section before it"},
      {u"[a]\nk=1\n \t[b]\nk=2", u"b", u"k", u"2", "...and opens its own"},
      {u"[a]\r\nk=1\r\n[b]", u"a", u"k", u"1", "a last header without line end"},
  };
  // Every case runs once in each mode. The budget object lives inside the loop, so each mode's
  // readers are created under its own budget, and the default budget is back in place before the
  // next mode starts.
  for (const IndexMode& mode : kIndexModes) {
    const ScopedIndexBudget budget(mode.budget);
    for (const ReadCase& c : cases) {
      // A fresh reader is built per case because each case brings its own text.
      const auto ini = TMemIniFile::FromText(c.text);
      // A null expected value stands for "not found", which is seen through the default.
      const std::u16string expected = c.expected ? c.expected : kDef;
      // The read is repeated in the message so that a failure shows the actual value next to the
      // text.
      EXPECT_EQ(ini->ReadText(c.section, c.key, kDef), expected)
          << mode.name << ": " << c.reason << " [" << Show(c.text) << "] got "
          << Show(ini->ReadText(c.section, c.key, kDef));
    }
  }
}

TEST(TMemIniFileLines, KeepsSectionsAndLinesInFileOrder) {
  const auto ini = TMemIniFile::FromText(
      u"ignored=1\n[main]\n LangName = English \nplain text\n;comment\n[ String ]\na=1\n[main]\n=x\n");
  // The repeated [main] counts as a separate third section, even though reads only see the last
  // one. The line before the first header and the comment line belong to no section.
  ASSERT_EQ(ini->SectionCount(), 3u);
  EXPECT_EQ(ini->SectionName(0), u"main");
  EXPECT_EQ(ini->SectionName(1), u"String");
  EXPECT_EQ(ini->SectionName(2), u"main");
  // Lines are stored trimmed around '=' and at both ends, while a line without '=' is kept as a
  // line. The header name " String " is trimmed to "String" in the same way.
  EXPECT_EQ(ini->SectionLines(0), (std::vector<std::u16string>{u"LangName=English", u"plain text"}));
  EXPECT_EQ(ini->SectionLines(1), (std::vector<std::u16string>{u"a=1"}));
  EXPECT_EQ(ini->SectionLines(2), (std::vector<std::u16string>{u"=x"}));
}

TEST(TMemIniFileLines, IndentedHeaderLeavesNoLineInTheSectionBefore) {
  // "  [b]  " has spaces on both sides and still opens a section. "\t[c]" is the last line, has no
  // line end, and opens a third, empty section.
  const auto ini = TMemIniFile::FromText(u"[a]\nk=1\n  [b]  \nj=2\n\t[c]");
  ASSERT_EQ(ini->SectionCount(), 3u);
  EXPECT_EQ(ini->SectionLines(0), (std::vector<std::u16string>{u"k=1"}));
  EXPECT_EQ(ini->SectionLines(1), (std::vector<std::u16string>{u"j=2"}));
  EXPECT_EQ(ini->SectionLines(2), std::vector<std::u16string>{});
  EXPECT_EQ(ini->SectionName(1), u"b");
}

// Sections and keys far beyond the batches in which the indexes upper-case
// names (thousands of names, tens of thousands of code units): repeated names
// in different batches still resolve to the last one.
TEST(TMemIniFileLines, LargeIndexesKeepTheLastOfAName) {
  std::u16string text = u"[big]\ndup=first\n";
  // A single key of 40000 code units is much longer than one batch of upper-cased names.
  const std::u16string longKey(40000, u'q');
  text += longKey + u"=long\n";
  for (int i = 0; i < 20000; ++i) {
    text += u"k" + Number(i) + u"=" + Number(i) + u"\n";
  }
  // DUP differs only in letter case from dup, and 20001 keys lie between them, so the two
  // spellings fall into different batches and the later one must still win.
  text += u"DUP=last\n";
  for (int i = 0; i < 5000; ++i) {
    text += u"[s" + Number(i) + u"]\nv=" + Number(i) + u"\n";
  }
  // This repeats s0 in another letter case after all 5000 numbered sections.
  text += u"[S0]\nv=again\n";
  // Each entry lines up with expected[] at the same index.
  const std::pair<std::u16string, std::u16string> names[] = {{u"big", u"dup"},
                                                             {u"BIG", u"K0"},
                                                             {u"big", u"k19999"},
                                                             {u"big", u"k20000"},
                                                             {u"big", std::u16string(40000, u'Q')},
                                                             {u"big", std::u16string(39999, u'q')},
                                                             {u"s4999", u"v"},
                                                             {u"s0", u"v"},
                                                             {u"s5000", u"v"}};
  // k20000 was never written, because the loop stops at k19999. A run of 39999 q's is a prefix of
  // the long key and must not match it. s5000 is one past the last numbered section. All three of
  // these give the default.
  const std::u16string expected[] = {u"last", u"0", u"19999", kDef, u"long", kDef, u"4999", u"again", kDef};
  for (const IndexMode& mode : kIndexModes) {
    const ScopedIndexBudget budget(mode.budget);
    const auto ini = TMemIniFile::FromText(text);
    for (std::size_t i = 0; i < std::size(names); ++i) {
      // Only the first eight units of the key are printed, which keeps the 40000-unit names out of
      // the message.
      EXPECT_EQ(ini->ReadText(names[i].first, names[i].second, kDef), expected[i])
          << mode.name << ": [" << Show(names[i].first) << "] " << Show(names[i].second.substr(0, 8));
    }
  }
}

// A UTF-8 file of nothing but short different names, whose indexes would
// take more than the file's size beside its doubled text: the reader keeps
// its indexes within that (three times the file in all), searches instead,
// and still finds the last of each name. An ordinary file keeps its index.
TEST(TMemIniFileLines, IndexesStayWithinThreeTimesTheFile) {
  std::string bytes = "\xEF\xBB\xBF[main]\nLangName=Test\n";
  // The lambda writes i in base 26, lowest digit first. For example, i=7 gives "haaa" and i=1
  // gives "baaa". Since 26^4 = 456976 exceeds 200000, every name in the loops below is distinct.
  auto name = [](int i) {  // four letters, different for every i below 26^4
    std::string n;
    for (int d = 0; d < 4; ++d, i /= 26) n += static_cast<char>('a' + i % 26);
    return n;
  };
  constexpr int kNames = 200000;
  // This writes 200000 empty sections, each under a short name that differs from every other.
  for (int i = 0; i < kNames; ++i) bytes += "[" + name(i) + "]\n";
  bytes += "[String]\n";
  // Every name is written once with an empty value in [String].
  for (int i = 0; i < kNames; ++i) bytes += name(i) + "=\n";
  // Every seventh name is written again, so its last value is its number. aaaa (i=0) reads "0" and
  // haaa (i=7) reads "7", while baaa (i=1) keeps its empty value.
  for (int i = 0; i < kNames; i += 7) bytes += name(i) + "=" + std::to_string(i) + "\n";
  // qqqq is base-26 digit 16 in all four places, which gives 16*18279 = 292464. That lies beyond
  // 200000, so this section occurs only here, at the very end.
  bytes += "[qqqq]\nk=last\n";
  const auto ini = TMemIniFile::FromBytes(bytes.data(), bytes.size());
  EXPECT_EQ(ini->ReadText(u"main", u"LangName", kDef), u"Test");
  EXPECT_EQ(ini->ReadText(u"STRING", u"aaaa", kDef), u"0");
  EXPECT_EQ(ini->ReadText(u"String", u"HAAA", kDef), u"7");
  EXPECT_EQ(ini->ReadText(u"String", u"baaa", kDef), u"") << "written once, empty";
  EXPECT_EQ(ini->ReadText(u"qqqq", u"k", kDef), u"last");
  // abcd is i = 0 + 1*26 + 2*676 + 3*17576 = 54106, which is one of the empty headers written
  // above.
  EXPECT_EQ(ini->ReadText(u"abcd", u"k", kDef), kDef) << "a section without entries";
  // The decoded UTF-16 text already takes twice the file size, so keeping the indexes within the
  // file size holds the reader to three times the file in all.
  EXPECT_LE(ini->IndexBytes(), bytes.size()) << "the decoded text takes twice the file already";

  // This small file is read under the default budget.
  const auto ordinary = TMemIniFile::FromText(u"[main]\nLangName=English\n[String]\nCheckINN=Check INN\n");
  EXPECT_EQ(ordinary->ReadText(u"String", u"CheckINN", kDef), u"Check INN");
  EXPECT_GT(ordinary->IndexBytes(), 0u) << "a small file is indexed";
}

// Line ends are searched several code units at a time: each kind of line
// end at every position within such a group ends the line there.
TEST(TMemIniFileLines, LineEndsAtEveryPositionOfALine) {
  const std::u16string ends[] = {u"\n", u"\r", u"\r\n"};
  for (const std::u16string& eol : ends) {
    for (std::size_t n = 0; n < 12; ++n) {
      // The values are n and n+1 units long, so across n from 0 to 11 the line ends land at every
      // offset within a group of code units.
      const std::u16string x(n, u'x'), y(n + 1, u'y');
      const auto ini = TMemIniFile::FromText(u"[s]" + eol + u"k=" + x + eol + u"j=" + y + eol + u"[t]" + eol + u"k=" + y);
      EXPECT_EQ(ini->ReadText(u"s", u"k", kDef), x) << n << " units, line end " << Show(eol);
      EXPECT_EQ(ini->ReadText(u"s", u"j", kDef), y) << n << " units, line end " << Show(eol);
      EXPECT_EQ(ini->ReadText(u"t", u"k", kDef), y) << n << " units, line end " << Show(eol);
      // The exact line list shows that no part of a line end stays inside a stored line.
      EXPECT_EQ(ini->SectionLines(0), (std::vector<std::u16string>{u"k=" + x, u"j=" + y}));
    }
  }
}

TEST(TMemIniFileLines, TryReadTellsFoundFromMissing) {
  // The file holds an empty value and a line without '='. These are the two cases where found and
  // missing could be confused.
  const auto ini = TMemIniFile::FromText(u"[s]\nempty=\nk=v\nlonely\n");
  const struct {
    const char16_t* section;
    const char16_t* key;
    bool found;
    const char16_t* value;  // what value holds afterwards
    const char* reason;
  } cases[] = {
      {u"s", u"k", true, u"v", "an entry"},
      {u"S", u"EMPTY", true, u"", "an empty value is found"},
      {u"s", u"lonely", false, u"untouched", "a line without '=' is not"},
      {u"t", u"k", false, u"untouched", "nor a missing section"},
  };
  for (const auto& c : cases) {
    // value is reset for each case so that an unchanged value proves a miss left it alone.
    std::u16string value = u"untouched";
    // TryReadText returns whether the key was found and writes value only when it was.
    EXPECT_EQ(ini->TryReadText(c.section, c.key, value), c.found) << c.reason;
    EXPECT_EQ(value, c.value) << c.reason;
  }
}

TEST(TMemIniFileLines, ReadsAreRepeatableInAnyOrder) {
  const auto ini = TMemIniFile::FromText(u"[a]\nk=1\n[b]\nk=2\n");
  // The second round repeats reads after the first round has run, so any state left by an earlier
  // read must not change a later answer. It also mixes ReadInt with letter case that differs from
  // the file.
  for (int round = 0; round < 2; ++round) {
    EXPECT_EQ(ini->ReadText(u"b", u"k", kDef), u"2");
    EXPECT_EQ(ini->ReadInt(u"A", u"K", -1), 1);
    EXPECT_EQ(ini->ReadText(u"c", u"k", kDef), kDef);
  }
}

struct IntCase {
  const char16_t* value;  // null: the key is missing
  std::int32_t expected;
  const char* reason;
};

TEST(TMemIniFileInt, IntegerSyntax) {
  // 777 differs from every value that a valid case parses to, so a fallback to the default cannot
  // pass for a parsed number.
  const std::int32_t def = 777;
  // The hex cases take at most eight significant digits as 32 bits and read them as signed.
  // $FFFFFFFF gives -1, and a leading minus negates that signed value, so -$80000000 stays
  // INT32_MIN.
  const IntCase cases[] = {
      {u"26", 26, "decimal"},
      {u"0x1A", 26, "0x marker"},
      {u"0X1A", 26, "0X marker"},
      {u"$1a", 26, "$ marker, small hex digits"},
      {u"x1A", 26, "x marker"},
      {u"X1a", 26, "X marker"},
      {u"+26", 26, "plus sign"},
      {u"-5", -5, "minus sign"},
      {u"010", 10, "leading zeros are decimal, not octal"},
      {u"0000000000026", 26, "many leading zeros"},
      {u"2147483647", 2147483647, "largest decimal"},
      {u"-2147483648", INT32_MIN, "smallest decimal"},
      {u"2147483648", def, "decimal above the range"},
      {u"-2147483649", def, "decimal below the range"},
      {u"99999999999999999999", def, "far above the range"},
      {u"$FFFFFFFF", -1, "32 bits taken as signed"},
      {u"-$FFFFFFFF", 1, "a minus negates the signed number"},
      {u"$80000000", INT32_MIN, "hex 8000 0000 is the smallest number"},
      {u"-$80000000", INT32_MIN, "its negation wraps to itself"},
      {u"$7FFFFFFF", 2147483647, "largest positive hex"},
      {u"$000000001", 1, "leading zeros do not count toward eight digits"},
      {u"$100000000", def, "nine significant hex digits"},
      {u"+0x10", 16, "sign before the marker"},
      {u"0x", def, "0x alone"},
      {u"$", def, "$ alone"},
      {u"-", def, "a lone minus"},
      {u"+", def, "a lone plus"},
      {u"", def, "the empty value"},
      {u"1 2", def, "a space among the digits"},
      {u"12a", def, "a letter after decimal digits"},
      {u"0x1G", def, "no hex digit"},
      {u"--5", def, "two signs"},
      {u"+-5", def, "two signs of two kinds"},
      {u"$-5", def, "sign after the marker"},
      {u"0$1", def, "0 before $ is no marker"},
      {u"0xx1", def, "doubled marker"},
      {u"1.0", def, "no fractions"},
      {u"\u0661", def, "only ASCII digits count"},
      {u"\uff11", def, "full-width digit"},
      {nullptr, def, "missing key"},
  };
  for (const IntCase& c : cases) {
    // A null value writes the section without the key, which tests the missing-key path.
    const std::u16string text = c.value ? u"[s]\nk=" + std::u16string(c.value) : u"[s]\n";
    const auto ini = TMemIniFile::FromText(text);
    EXPECT_EQ(ini->ReadInt(u"s", u"k", def), c.expected) << c.reason << " [" << (c.value ? Show(c.value) : "-") << "]";
  }
}

// The content of the encoding rows: ASCII and Cyrillic.
const std::u16string kContent = u"[main]\r\nLangName=Русский\r\nLangID=$0419\r\n[String]\r\nCheckINN=ИНН\r\n";

struct EncodingCase {
  const char* name;
  std::string bytes;
  const char16_t* langName;  // null: the default
  std::int32_t langId;
  const char* reason;
};

TEST(TMemIniFileEncoding, DecodesRealFilesByTheirMark) {
  using namespace testfiles;
  // The marked UTF-16LE bytes are built once, because two cases use them.
  const std::string le = Utf16LE(kContent);
  // Without a mark the bytes are read as ANSI. The zero high byte after '[' ends the text there,
  // so nothing is found.
  const EncodingCase cases[] = {
      {"utf16le.lng", le, u"Русский", 0x419, "UTF-16LE with the mark"},
      {"utf16le-nomark.lng", Utf16LE(kContent, false), nullptr, -1,
       "UTF-16LE without the mark: ANSI, ends at the zero byte after '['"},
      {"utf16le-odd.lng", le + "\x41", u"Русский", 0x419, "an odd last byte is dropped"},
      {"utf16be.lng", Utf16BE(kContent), u"Русский", 0x419, "UTF-16BE with the mark"},
      {"utf8.lng", Utf8(kContent, true), u"Русский", 0x419, "UTF-8 with the mark"},
      {"empty.lng", "", nullptr, -1, "an empty file"},
      {"mark-le.lng", "\xFF\xFE", nullptr, -1, "only the UTF-16LE mark"},
      {"mark-be.lng", "\xFE\xFF", nullptr, -1, "only the UTF-16BE mark"},
      {"mark-utf8.lng", "\xEF\xBB\xBF", nullptr, -1, "only the UTF-8 mark"},
      {"one-byte.lng", "\xFF", nullptr, -1, "fewer bytes than a mark"},
      {"part-utf8-mark.lng", "\xEF\xBB\n[main]\nLangID=5", nullptr, 5, "a partial UTF-8 mark is ANSI text"},
      {"nul-le.lng", Utf16LE(u"[main]\nLangID=1\n") + std::string(2, '\0') + Utf16LE(u"LangName=X\n", false),
       nullptr, 1, "UTF-16 text ends at a NUL"},
      {"nul-utf8.lng", Utf8(u"[main]\nLangID=2\n", true) + std::string(1, '\0') + "LangName=X\n", nullptr, 2,
       "UTF-8 text ends at a NUL"},
      {"nul-ansi.lng", std::string("[main]\nLangID=3\n") + std::string(1, '\0') + "LangName=X\n", nullptr, 3,
       "ANSI text ends at a zero byte"},
      {"nul-in-value.lng", Utf16LE(u"[main]\nLangName=ab") + std::string(2, '\0') + Utf16LE(u"cd\n", false),
       u"ab", -1, "a NUL inside a value cuts the value"},
      {"lf.lng", Utf16LE(u"[main]\nLangName=Русский\nLangID=$0419\n"), u"Русский", 0x419, "LF line ends"},
      {"cr.lng", Utf16LE(u"[main]\rLangName=Русский\rLangID=$0419\r"), u"Русский", 0x419, "CR line ends"},
  };
  TempDir dir;
  for (const EncodingCase& c : cases) {
    // Case names are ASCII, so widening them byte by byte gives the correct UTF-16 path.
    const std::u16string path = dir.Write(std::u16string(c.name, c.name + std::strlen(c.name)), c.bytes);
    // This reader loads from the written file on disk, while the one below is built from the same
    // bytes in memory.
    const TMemIniFile ini(path);
    // A null langName means the LangName entry should not be found.
    const std::u16string expected = c.langName ? c.langName : kDef;
    EXPECT_EQ(ini.ReadText(u"main", u"LangName", kDef), expected) << c.name << ": " << c.reason;
    EXPECT_EQ(ini.ReadInt(u"main", u"LangID", -1), c.langId) << c.name << ": " << c.reason;
    // The file path (which uses UTF-16LE text where it lies) and the bytes
    // path must agree line for line.
    const auto fromBytes = TMemIniFile::FromBytes(c.bytes.data(), c.bytes.size());
    ASSERT_EQ(fromBytes->SectionCount(), ini.SectionCount()) << c.name;
    for (std::size_t i = 0; i < ini.SectionCount(); ++i) {
      EXPECT_EQ(fromBytes->SectionName(i), ini.SectionName(i)) << c.name;
      EXPECT_EQ(fromBytes->SectionLines(i), ini.SectionLines(i)) << c.name;
    }
  }
}

// A file is decoded over the bytes it was read into; files larger than the
// pieces the ANSI decoder works in, with characters of every UTF-8 length
// and malformed ones at every alignment, must read as the same bytes
// decoded apart (FromBytes).
TEST(TMemIniFileEncoding, LargeFilesDecodeWhereTheyWereReadAsApart) {
  std::string utf8 = "\xEF\xBB\xBF[main]\nLangID=7\n[s]\n";
  std::string ansi = "[main]\nLangID=7\n[s]\n";
  std::u16string wide = u"[main]\nLangID=7\n[s]\n";
  // The pieces are valid sequences of one, two, three and four bytes, then a cut two-byte
  // sequence, an overlong form and an invalid lead byte.
  const char* const pieces[] = {"a", "\xD0\x96", "\xE2\x82\xAC", "\xF0\x9F\x98\x80", "\xC3(", "\xE0\x80\x80", "\xF8"};
  // Lines are added until the file passes 300000 bytes.
  for (int i = 0; utf8.size() < 300000; ++i) {
    const std::string n = std::to_string(i);
    // The pair (i % 7, (i / 7) % 7) runs through all 49 combinations of pieces. Every third line,
    // where i % 3 is 0, ends in CR LF. Together with the growing key numbers, this shifts each
    // piece across many byte alignments.
    utf8 += "k" + n + "=" + pieces[i % 7] + pieces[(i / 7) % 7] + (i % 3 ? "\n" : "\r\n");
    // Each ANSI line carries one byte from 0x80 to 0xFF, followed by 0xE9, so every high byte goes
    // through the code-page decoder.
    ansi += "k" + n + "=" + std::string(1, static_cast<char>(0x80 + i % 128)) + "\xE9\n";
    wide += u"k" + Number(i) + u"=\u0416\n";
  }
  std::string oneLine = "[s]\nk=";
  // This builds a single value of 200000 bytes cycling through 0x20 to 0xFE (0x20 + 0xDE at most).
  // It is one line far longer than any decoding piece.
  for (int i = 0; i < 200000; ++i) oneLine += static_cast<char>(0x20 + i % 0xDF);
  std::string be = "\xFE\xFF";
  // Each code unit is written high byte first after the FE FF mark, which makes this the UTF-16BE
  // form of wide.
  for (char16_t c : wide) be += std::string{static_cast<char>(c >> 8), static_cast<char>(c & 0xFF)};
  const struct {
    const char* name;
    const std::string& bytes;
  } cases[] = {{"utf8.lng", utf8}, {"ansi.lng", ansi}, {"one-line.lng", oneLine}, {"utf16be.lng", be}};
  TempDir dir;
  for (const auto& c : cases) {
    const TMemIniFile ini(dir.Write(std::u16string(c.name, c.name + std::strlen(c.name)), c.bytes));
    const auto apart = TMemIniFile::FromBytes(c.bytes.data(), c.bytes.size());
    ASSERT_EQ(ini.SectionCount(), apart->SectionCount()) << c.name;
    for (std::size_t i = 0; i < ini.SectionCount(); ++i) {
      EXPECT_EQ(ini.SectionName(i), apart->SectionName(i)) << c.name;
      EXPECT_EQ(ini.SectionLines(i), apart->SectionLines(i)) << c.name << " section " << i;
    }
    // one-line.lng, the only name starting with 'o', has no [main] section, so its LangID check is
    // skipped.
    if (c.name[0] != 'o') {
      EXPECT_EQ(ini.ReadInt(u"main", u"LangID", -1), 7) << c.name;
    }
  }
  // utf8.lng is opened again to check decoded values, not just agreement with FromBytes.
  const TMemIniFile ini(dir.File(u"utf8.lng"));
  // Key k1 uses pieces[1 % 7] = Ж and then pieces[(1 / 7) % 7] = pieces[0] = "a".
  EXPECT_EQ(ini.ReadText(u"s", u"k1", kDef), u"\u0416a") << "two-byte then one-byte characters";
  // k9 uses pieces[9 % 7 = 2] = € and then pieces[(9 / 7) % 7 = 1] = Ж.
  EXPECT_EQ(ini.ReadText(u"s", u"k9", kDef), u"\u20AC\u0416") << "three bytes, then two";
  // k3 uses pieces[3], a four-byte character, which becomes a surrogate pair followed by "a".
  EXPECT_EQ(ini.ReadText(u"s", u"k3", kDef), u"\U0001F600a") << "a pair from four bytes";
  // k4 uses pieces[4], "\xC3(". The cut lead byte becomes U+FFFD and '(' is kept.
  EXPECT_EQ(ini.ReadText(u"s", u"k4", kDef), u"\uFFFD(a") << "a cut sequence";
}

// An index sized for too few names grows while it is built and keeps every
// name, the last of each.
TEST(TMemIniFileLines, AnIndexSizedTooSmallGrows) {
  std::u16string text = u"[s]\n";
  for (int i = 0; i < 30000; ++i) {
    // The first 20000 lines write k0 to k19999 with their own numbers. The next 10000 lines write
    // k0 to k9999 again with a "b" suffix, so the later value must replace the earlier one after
    // the index has grown.
    text += u"k" + Number(i % 20000) + u"=" + Number(i % 20000) + (i < 20000 ? u"\n" : u"b\n");
  }
  // A scale of 0.01 makes the first size estimate of the index far too small, so building it must
  // grow the index.
  SetIndexEstimateScaleForTesting(0.01);
  const auto ini = TMemIniFile::FromText(text);
  // The read has to happen before the scale is restored, because the index is built by this first
  // read.
  const std::u16string first = ini->ReadText(u"s", u"k0", kDef);  // the index is built by the first read
  SetIndexEstimateScaleForTesting(1.0);
  EXPECT_EQ(first, u"0b");
  int wrong = 0;
  for (int i = 0; i < 20000; ++i) {
    // Keys below 10000 were rewritten and end in "b", while the rest keep their first value.
    const std::u16string value = Number(i) + (i < 10000 ? u"b" : u"");
    // The upper-case K checks that the grown index still matches keys regardless of letter case.
    if (ini->ReadText(u"s", u"K" + Number(i), kDef) != value) ++wrong;
  }
  EXPECT_EQ(wrong, 0) << "names lost or stale after the index grew";
  EXPECT_EQ(ini->ReadText(u"s", u"k20000", kDef), kDef);
}

// Repeated names take no room in a large index: many "=" lines and one key
// written again and again still read as the last of each.
TEST(TMemIniFileLines, RepeatedNamesInALargeSection) {
  std::u16string text = u"[s]\n";
  for (int i = 0; i < 50000; ++i) {
    // Odd i writes a line with the empty key ("=i") and even i writes "same=i". The last of each
    // is 49999 and 49998.
    text += (i % 2 ? u"=" : u"same=") + Number(i) + u"\n";
  }
  text += u"other=x\n";
  const auto ini = TMemIniFile::FromText(text);
  const std::pair<const char16_t*, std::u16string> reads[] = {
      {u"", u"49999"}, {u"SAME", u"49998"}, {u"other", u"x"}, {u"none", kDef}};
  // The empty key, the repeated key in another letter case, a key written once and a missing key
  // are each checked.
  for (const auto& [key, expected] : reads) EXPECT_EQ(ini->ReadText(u"s", key, kDef), expected) << Show(key);
}

TEST(TMemIniFileEncoding, Utf8WithoutMarkIsReadInTheAnsiCodePage) {
  TempDir dir;
  // Utf8 is called without a mark here, so the reader falls back to the ANSI code page.
  const TMemIniFile ini(dir.Write(u"utf8-nomark.lng", testfiles::Utf8(kContent)));
  // The value $0419 is pure ASCII, so it decodes the same as in UTF-8.
  EXPECT_EQ(ini.ReadInt(u"main", u"LangID", -1), 0x419) << "ASCII reads correctly";
  const std::u16string name = ini.ReadText(u"main", u"LangName", kDef);
  EXPECT_NE(name, u"Русский") << "other letters do not";
  EXPECT_NE(name, kDef) << "but the entry is there";
}

TEST(TMemIniFileEncoding, MalformedUtf8DoesNotFailTheLoad) {
  // Each line holds one kind of malformed UTF-8. d is the encoded form of the surrogate U+D800,
  // and e ends with two bytes of a three-byte sequence at the end of the input.
  const std::string bytes = "\xEF\xBB\xBF[s]\na=x\xC3(y\nb=\xE0\x80\x80\nc=\xF8z\nd=\xED\xA0\x80\ne=ok\xE2\x82";
  const auto ini = TMemIniFile::FromBytes(bytes.data(), bytes.size());
  // Only the cut lead byte is replaced, and the '(' that follows is decoded as itself.
  EXPECT_EQ(ini->ReadText(u"s", u"a", kDef), u"x\uFFFD(y") << "a cut sequence";
  // The whole overlong sequence yields a single U+FFFD.
  EXPECT_EQ(ini->ReadText(u"s", u"b", kDef), u"\uFFFD") << "an overlong form";
  EXPECT_EQ(ini->ReadText(u"s", u"c", kDef), u"\uFFFDz") << "an invalid lead byte";
  EXPECT_EQ(ini->ReadText(u"s", u"d", kDef), u"\uFFFD") << "an encoded surrogate";
  EXPECT_EQ(ini->ReadText(u"s", u"e", kDef), u"ok\uFFFD") << "a sequence cut by the end of the file";
}

TEST(TMemIniFileEncoding, Utf8SupplementaryCharactersBecomeSurrogatePairs) {
  // The four bytes encode U+1F600, which lies beyond U+FFFF.
  const std::string bytes = "\xEF\xBB\xBF[s]\nk=\xF0\x9F\x98\x80";
  const auto ini = TMemIniFile::FromBytes(bytes.data(), bytes.size());
  EXPECT_EQ(ini->ReadText(u"s", u"k", kDef), u"\U0001F600");
}

TEST(TMemIniFileFiles, MissingFileAndDirectoryGiveEmptyReaders) {
  TempDir dir;
  // A directory named like a language file must load as an empty reader, just like an absent file.
  std::filesystem::create_directories(dir.path() / "folder.lng");
  // The third path lies under a folder that does not exist.
  const std::u16string paths[] = {dir.File(u"absent.lng"), dir.File(u"folder.lng"),
                                  dir.File(u"no-such-folder/x.lng")};
  for (const std::u16string& path : paths) {
    const TMemIniFile ini(path);
    // All three paths give a reader with no sections, whose reads return the default.
    EXPECT_EQ(ini.SectionCount(), 0u) << Show(path);
    EXPECT_EQ(ini.ReadText(u"main", u"LangName", kDef), kDef) << Show(path);
  }
}

TEST(TMemIniFileFiles, ReaderKeepsNoFileOpenAndDoesNotSeeLaterEdits) {
  TempDir dir;
  const std::u16string path = dir.Write(u"a.lng", testfiles::Utf16LE(u"[s]\nk=old\n"));
  const TMemIniFile ini(path);
  // Rewriting the file while the reader exists shows that the reader holds no handle on it.
  dir.Write(u"a.lng", testfiles::Utf16LE(u"[s]\nk=new\n"));  // would fail while a handle denied writing
  std::filesystem::remove(dir.path() / "a.lng");
  // The reader still answers from the text it loaded, even after the file was changed and removed.
  EXPECT_EQ(ini.ReadText(u"s", u"k", kDef), u"old");
}

}  // namespace
