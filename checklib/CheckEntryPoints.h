/* The one list of the check library's entry points, in the order of the
 * main window's check commands. Made from it: the ordinals and the table
 * of checklib/VrifaxApi.h, the library's .def (by the build,
 * cmake/CheckEntryPoints.cmake), the declarations and one-line definitions
 * of its entry points (vrifax/Exports.*), vrifax-run's kinds, and the test
 * check libraries' entry points. Checked against it at compile time: the
 * command table (made from the window's check groups,
 * resources/ControlIds.h) and the tests' table of samples (C, hence a
 * macro list).
 *
 *   #define NAME(id, ordinal, entry, kind, fields, rule) #entry,
 *   const char* names[] = {VRIFAX_CHECKS(NAME)};   // "IsValidINN", ...
 *
 * Columns: the ordinal's name in CheckOrdinal; the ordinal; the entry
 * point's name (the .def exports it by that ordinal, without a name);
 * the kind as a vrifax-run corpus writes it; the number of text
 * arguments (1, or 2 when the second is the bank code); the reference rule
 * in vrifax/Rules.h (namespace vrifax), named only where that header is
 * included, so the program never links the rules.
 *
 * Portable, C and C++. */
#ifndef TESSARIN_CHECK_ENTRY_POINTS_H
#define TESSARIN_CHECK_ENTRY_POINTS_H

#define VRIFAX_CHECKS(X)                                                                           \
  X(INN, 1, IsValidINN, "inn", 1, IsValidInn)                                                      \
  X(PensionNumber, 4, IsValidPensionNumber, "snils", 1, IsValidPensionNumber)                      \
  X(SettlementAccount, 6, IsValidSettlementAccount, "rs", 2, IsValidSettlementAccount)             \
  X(CorrAccount, 5, IsValidCorrAccount, "ks", 2, IsValidCorrAccount)                               \
  X(OKPO, 7, IsValidOKPO, "okpo", 1, IsValidOkpo)                                                  \
  X(OGRN, 8, IsValidOGRN, "ogrn", 1, IsValidOgrn)                                                  \
  X(UkrAccount, 9, IsValidUkrAccount, "ua_account", 2, IsValidUkrAccount)                          \
  X(EGN, 10, IsValidEGN, "egn", 1, IsValidEgn)

#endif
