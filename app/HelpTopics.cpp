// The help's languages and topics (see HelpTopics.h).
#include "app/HelpTopics.h"

#include <iterator>

// The languages whose pages the help file holds; the first is the one for
// every other language. One row per line: help/make_help.py reads them.
const HelpLanguage kHelpLanguages[] = {
    {u"English", u"en"},
    {u"Russian", u"ru"},
    {u"Ukrainian", u"uk"},
    {u"Bulgarian", u"bg"},
    {u"French", u"fr"},
};
const std::size_t kHelpLanguageCount = std::size(kHelpLanguages);

namespace {

constexpr char16_t kHelpFile[] = u"HelpTessarin.chm";

// The topic of each place, inside a language's folder.
struct PlaceTopic {
  HelpPlace place;
  const char16_t* topic;
};
constexpr PlaceTopic kPlaceTopics[] = {
    {HelpPlace::Contents, u"index.html"},
    {HelpPlace::Russia, u"checks.html#russia"},
    {HelpPlace::Ukraine, u"checks.html#ukraine"},
    {HelpPlace::Bulgaria, u"checks.html#bulgaria"},
    {HelpPlace::Settings, u"language.html"},
};

// The window's pages in their tab order.
constexpr HelpPlace kPagePlaces[] = {HelpPlace::Russia, HelpPlace::Ukraine, HelpPlace::Bulgaria,
                                     HelpPlace::Settings};

std::u16string TopicOf(HelpPlace place) {
  for (const PlaceTopic& row : kPlaceTopics) {
    if (row.place == place) return row.topic;
  }
  return kPlaceTopics[0].topic;
}

}  // namespace

std::u16string HelpFolderOf(const std::u16string& langKey) {
  // Language keys compare with letter case, as the catalogue's do.
  for (const HelpLanguage& row : kHelpLanguages) {
    if (langKey == row.langKey) return row.folder;
  }
  return kHelpLanguages[0].folder;
}

HelpPlace HelpPlaceOfPage(int pageIndex) {
  if (pageIndex < 0 || pageIndex >= static_cast<int>(std::size(kPagePlaces))) {
    return HelpPlace::Contents;
  }
  return kPagePlaces[pageIndex];
}

std::u16string HelpArgument(const std::u16string& currentLangKey, HelpPlace place) {
  if (currentLangKey.empty() && place == HelpPlace::Contents) return kHelpFile;
  return std::u16string(kHelpFile) + u"::/" + HelpFolderOf(currentLangKey) + u"/" + TopicOf(place);
}
