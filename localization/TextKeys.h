// TextKeys: the 22 text keys that the main window reads from a language
// file, one row each. The caption table (LoadLang.cpp) names them, langdump
// prints them, and lang/make_lng.py reads the TEXT_KEY rows of this file to
// refuse a language source that lacks one.
//
//   GetLangString(TextKeyOf(TextKey::CheckInn).textKey);  // "String.CheckINN"
#pragma once

#include <cstddef>

// TEXT_KEY(name, section, ident), spelled as in the language files, "Nmber"
// and "ORGN" included; one row per line (make_lng.py reads them so).
#define TESSARIN_TEXT_KEYS(TEXT_KEY)                                                   \
  TEXT_KEY(MainFormCaption, "Caption", "Tessarin_MainForm")                            \
  TEXT_KEY(CheckInn, "String", "CheckINN")                                             \
  TEXT_KEY(CheckPension, "String", "CheckNumberPU")                                    \
  TEXT_KEY(CheckSettlementAccount, "String", "CheckNmberOfSettlementAccounts")         \
  TEXT_KEY(CheckCorrespondentAccount, "String", "CheckNumberOfCorrespondentAccounts")  \
  TEXT_KEY(CheckOkpo, "String", "CheckNumberOKPO")                                     \
  TEXT_KEY(CheckOgrn, "String", "CheckORGN")                                           \
  TEXT_KEY(Russia, "String", "Russia")                                                 \
  TEXT_KEY(Ukraine, "String", "Ukraine")                                               \
  TEXT_KEY(Bulgaria, "String", "Bulgaria")                                             \
  TEXT_KEY(CheckerInn, "String", "CheckerINN")                                         \
  TEXT_KEY(CheckerSettlementAccount, "String", "CheckerS_A")                           \
  TEXT_KEY(CheckerCorrespondentAccount, "String", "CheckerC_A")                        \
  TEXT_KEY(CheckerOkpo, "String", "CheckerOKPO")                                       \
  TEXT_KEY(CheckerPension, "String", "CheckerR_C")                                     \
  TEXT_KEY(BankBic, "String", "BIC_Bank")                                              \
  TEXT_KEY(CheckEgn, "String", "CheckEGN")                                             \
  TEXT_KEY(CheckButton, "Button", "Check")                                             \
  TEXT_KEY(Exit, "Menu", "Exit")                                                       \
  TEXT_KEY(Help, "Menu", "Help")                                                       \
  TEXT_KEY(Language, "Menu", "Language")                                               \
  TEXT_KEY(Options, "Menu", "Options")

enum class TextKey {
#define TESSARIN_TEXT_KEY_NAME(name, section, ident) name,
  TESSARIN_TEXT_KEYS(TESSARIN_TEXT_KEY_NAME)
#undef TESSARIN_TEXT_KEY_NAME
};

// One text key: its section, its ident and both as "Section.Ident", the
// form GetLangString takes.
struct TextKeyRow {
  const char16_t* section;
  const char16_t* ident;
  const char16_t* textKey;
};

inline constexpr TextKeyRow kTextKeys[] = {
#define TESSARIN_TEXT_KEY_ROW(name, section, ident) {u"" section, u"" ident, u"" section "." ident},
    TESSARIN_TEXT_KEYS(TESSARIN_TEXT_KEY_ROW)
#undef TESSARIN_TEXT_KEY_ROW
};
inline constexpr std::size_t kTextKeyCount = sizeof(kTextKeys) / sizeof(kTextKeys[0]);
static_assert(kTextKeyCount == 22, "the main window reads 22 text keys");

// Returns the row of key.
constexpr const TextKeyRow& TextKeyOf(TextKey key) { return kTextKeys[static_cast<std::size_t>(key)]; }
