// Where the help viewer opens HelpTessarin.chm: the argument hh.exe gets for
// the Help button and for F1, in the pages of the current language.
//
//   HelpArgument(u"Russian", HelpPlace::Ukraine)
//     == u"HelpTessarin.chm::/ru/checks.html#ukraine"
//
// Portable: no window, no system call.
#pragma once

#include <cstddef>
#include <string>

// The places the help opens at: its contents (the Help button) or the
// section of a page of the window (F1 on that page).
enum class HelpPlace { Contents, Russia, Ukraine, Bulgaria, Settings };

// One language with pages of its own in the help file: its language key and
// the folder of its pages inside the file. help/make_help.py reads this
// table to know which languages to write.
struct HelpLanguage {
  const char16_t* langKey;
  const char16_t* folder;
};
extern const HelpLanguage kHelpLanguages[];
extern const std::size_t kHelpLanguageCount;

// Returns the folder of the pages of the language; English's for a language
// without pages of its own.
std::u16string HelpFolderOf(const std::u16string& langKey);

// Returns the place F1 opens at on the page with this index (Russia,
// Ukraine, Bulgaria, Settings); the contents for any other index.
HelpPlace HelpPlaceOfPage(int pageIndex);

// Returns hh.exe's argument: the bare file name when no language is current
// and the contents are asked for (the file's default topic), otherwise the
// file name with the topic in the language's pages.
std::u16string HelpArgument(const std::u16string& currentLangKey, HelpPlace place);
