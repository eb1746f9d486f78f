#!/usr/bin/env python3
"""The help's check fails when a page quotes a caption or a message that the
window does not show, and the pages follow the language files.

The shipped sources are written once into a temporary folder; each case
then puts one fault into a copy of the written pages (or of the language
sources) and expects the check to name it.
"""
import pathlib
import shutil
import sys
import tempfile
import unittest

HERE = pathlib.Path(__file__).resolve().parent
sys.dont_write_bytecode = True  # no cache files in the source tree
sys.path.insert(0, str(HERE))
import make_help  # noqa: E402

LANG_SOURCES = make_help.LANG_SOURCES


def replace_in(path, old, new):
    text = path.read_text(encoding="utf-8")
    assert old in text, (path, old)
    path.write_text(text.replace(old, new, 1), encoding="utf-8")


# (what, page, text written, replaced by, words a problem must contain)
PAGE_FAULTS = [
    ("a caption typed by hand differs from the language file",
     "ru/checks.html", '"String.CheckORGN">Проверить номер ОГРН<',
     '"String.CheckORGN">Проверить номер ОРГН<',
     'quotes "Проверить номер ОРГН" for String.CheckORGN; the window shows "Проверить номер ОГРН"'),
    ("the English caption on a Ukrainian page",
     "uk/index.html", '"Menu.Help">Довідка<', '"Menu.Help">Help<', 'shows "Довідка" in Ukrainian'),
    ("a key the window never reads",
     "en/checks.html", 'data-key="String.CheckEGN"', 'data-key="String.CheckSWIFT"',
     "String.CheckSWIFT is no caption of the window"),
    ("a verdict with its spaces lost",
     "bg/index.html", '"kPlainValid">   Проверка пройдена.   <', '"kPlainValid">Проверка пройдена.<',
     'the command shows "   Проверка пройдена.   "'),
    ("a placeholder left in a page",
     "fr/language.html", "<h1>", "<h1>{{Menu.Exit}}", "placeholder left unfilled"),
]


class HelpCheck(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tmp = pathlib.Path(tempfile.mkdtemp())
        cls.written = cls.tmp / "written"
        make_help.generate(cls.written, LANG_SOURCES)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.tmp)

    def copy_of_written(self, name):
        copy = self.tmp / name
        shutil.copytree(self.written, copy)
        return copy

    def test_shipped_help_passes(self):
        self.assertEqual(make_help.check(self.written, LANG_SOURCES), [])

    def test_every_page_fault_is_named(self):
        for what, page, old, new, words in PAGE_FAULTS:
            with self.subTest(what):
                pages = self.copy_of_written(what.replace(" ", "_"))
                replace_in(pages / page, old, new)
                problems = make_help.check(pages, LANG_SOURCES)
                self.assertTrue(any(words in p for p in problems), problems)

    def test_a_missing_page_of_a_language_is_named(self):
        pages = self.copy_of_written("missing")
        (pages / "uk" / "checks.html").unlink()
        problems = make_help.check(pages, LANG_SOURCES)
        self.assertIn("uk/checks.html: missing: the program opens it for Ukrainian", problems)

    def test_help_written_before_a_caption_changed_fails(self):
        # The language file changes after the help was written: the check
        # against the new file names the stale caption.
        lang = self.tmp / "lang-changed"
        shutil.copytree(LANG_SOURCES, lang)
        replace_in(lang / "Russian.ini", "CheckNumberOKPO=Проверить код ОКПО",
                   "CheckNumberOKPO=Проверить ОКПО")
        problems = make_help.check(self.written, lang)
        self.assertTrue(any('the window shows "Проверить ОКПО" in Russian' in p for p in problems),
                        problems)
        # Written again from the changed file, the help shows the new caption.
        again = self.tmp / "rewritten"
        make_help.generate(again, lang)
        self.assertEqual(make_help.check(again, lang), [])
        self.assertIn('"String.CheckNumberOKPO">Проверить ОКПО<',
                      (again / "ru" / "checks.html").read_text(encoding="utf-8"))

    def test_a_key_a_language_lacks_shows_the_english_caption(self):
        # As the window looks captions up: the default language's text.
        lang = self.tmp / "lang-lacking"
        shutil.copytree(LANG_SOURCES, lang)
        replace_in(lang / "French.ini", "Help=Aide\n", "")
        pages = self.tmp / "lacking"
        make_help.generate(pages, lang)
        self.assertEqual(make_help.check(pages, lang), [])
        self.assertIn('"Menu.Help">Help<', (pages / "fr" / "index.html").read_text(encoding="utf-8"))

    def test_an_unknown_placeholder_stops_the_writing(self):
        templates = self.tmp / "templates"
        shutil.copytree(make_help.PAGES, templates)
        replace_in(templates / "en" / "index.html", "<h1>", "<h1>{{String.Nope}}")
        saved = make_help.PAGES
        make_help.PAGES = templates
        try:
            with self.assertRaisesRegex(make_help.HelpError, "String.Nope is no caption"):
                make_help.generate(self.tmp / "unknown", LANG_SOURCES)
        finally:
            make_help.PAGES = saved


if __name__ == "__main__":
    unittest.main()
