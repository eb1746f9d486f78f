// Where Help and F1 open the help file: hh.exe's argument for each current
// language and place, the English pages for a language without its own.
#include <gtest/gtest.h>

#include <string>

#include "app/HelpTopics.h"

namespace {

struct Case {
  const char16_t* language;
  HelpPlace place;
  const char16_t* argument;
};

const Case kCases[] = {
    // No language current: the Help button keeps the bare file name, whose
    // default topic is the English contents; F1 goes to the English section.
    {u"", HelpPlace::Contents, u"HelpTessarin.chm"},
    {u"", HelpPlace::Russia, u"HelpTessarin.chm::/en/checks.html#russia"},
    {u"English", HelpPlace::Contents, u"HelpTessarin.chm::/en/index.html"},
    {u"Russian", HelpPlace::Contents, u"HelpTessarin.chm::/ru/index.html"},
    {u"Ukrainian", HelpPlace::Ukraine, u"HelpTessarin.chm::/uk/checks.html#ukraine"},
    {u"Bulgarian", HelpPlace::Bulgaria, u"HelpTessarin.chm::/bg/checks.html#bulgaria"},
    {u"French", HelpPlace::Settings, u"HelpTessarin.chm::/fr/language.html"},
    // A language without pages, and a key in another letter case (keys
    // compare with case, as the catalogue's do): the English pages.
    {u"German", HelpPlace::Contents, u"HelpTessarin.chm::/en/index.html"},
    {u"russian", HelpPlace::Russia, u"HelpTessarin.chm::/en/checks.html#russia"},
};

std::string Narrow(const std::u16string& s) { return std::string(s.begin(), s.end()); }

TEST(HelpTopics, ArgumentForEachLanguageAndPlace) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(Narrow(c.language));
    EXPECT_EQ(Narrow(HelpArgument(c.language, c.place)), Narrow(c.argument));
  }
}

TEST(HelpTopics, PagesInTabOrderThenTheContents) {
  const HelpPlace expected[] = {HelpPlace::Contents, HelpPlace::Russia, HelpPlace::Ukraine,
                                HelpPlace::Bulgaria, HelpPlace::Settings, HelpPlace::Contents};
  for (int page = -1; page <= 4; ++page) {
    EXPECT_EQ(HelpPlaceOfPage(page), expected[page + 1]) << "page " << page;
  }
}

}  // namespace
