#!/usr/bin/env python3
"""The language script refuses sources that the program would read wrongly.

Each case is a complete, valid source with one fault put in; the script's
check must name that fault. The last case runs the script itself on a
folder of its own and expects it to fail and to write nothing.
"""
import pathlib
import shutil
import subprocess
import sys
import tempfile
import unittest

HERE = pathlib.Path(__file__).resolve().parent
sys.dont_write_bytecode = True  # no cache files in the source tree
sys.path.insert(0, str(HERE))
import make_lng  # noqa: E402

VALID = (HERE / "src" / "English.ini").read_text(encoding="utf-8")


def with_line_replaced(old, new):
    assert old in VALID, old
    return VALID.replace(old, new, 1)


# (what, source text, words the problem must contain)
FAULTS = [
    ("missing key", with_line_replaced("Check=Check\n", ""), "Button.Check missing"),
    ("missing section", with_line_replaced("[Button]\nCheck=Check\n", ""), "Button.Check missing"),
    ("repeated key", with_line_replaced("Help=Help\n", "Help=Help\nHelp=Aid\n"), "Help repeated"),
    ("key repeated in another letter case",
     with_line_replaced("Help=Help\n", "Help=Help\nHELP=Aid\n"), "HELP repeated"),
    ("repeated section (the reader reads only the last)",
     with_line_replaced("[Menu]\n", "[Menu]\nExit=Close\n[Menu]\n"), "section [Menu] repeated"),
    ("value padded at its end", with_line_replaced("Exit=Close\n", "Exit=Close \n"), "edge of 'Exit'"),
    ("value padded at its start", with_line_replaced("Exit=Close\n", "Exit= Close\n"), "edge of 'Exit'"),
    ("key padded", with_line_replaced("Exit=Close\n", "Exit =Close\n"), "edge of 'Exit '"),
    ("value ending in a tab", with_line_replaced("Exit=Close\n", "Exit=Close\t\n"), "edge of 'Exit'"),
    ("line without '='", with_line_replaced("Exit=Close\n", "Exit=Close\nClose\n"), "without '='"),
    ("entry before any section", "Stray=1\n" + VALID, "before the first section"),
]


class CheckRefuses(unittest.TestCase):
    def test_the_text_keys_come_from_the_program_table(self):
        keys = make_lng.text_keys(make_lng.TEXT_KEYS)
        self.assertEqual(len(keys), 22)
        self.assertIn(("String", "CheckNmberOfSettlementAccounts"), keys)
        self.assertEqual(len(set(keys)), len(keys), "a key listed twice")


    def test_the_shipped_sources_pass(self):
        for src in sorted((HERE / "src").glob("*.ini")):
            with self.subTest(src.name):
                self.assertEqual(make_lng.check(src, src.read_text(encoding="utf-8")), [])

    def test_each_fault_is_named(self):
        for what, text, words in FAULTS:
            with self.subTest(what):
                problems = make_lng.check(pathlib.Path("X.ini"), text)
                self.assertTrue(any(words in p for p in problems), "%s: got %r" % (what, problems))

    def test_the_shipped_file_drops_exactly_the_lines_the_reader_skips_as_comments(self):
        text = "[s]\n\t; a note\nk=v ; kept\n\u00a0;n=w\n"
        shipped = make_lng.encode(text)[2:].decode("utf-16-le")
        # The reader trims U+0001..U+0020 only: a no-break space before ";"
        # makes an entry "\u00a0;n", which the shipped file must keep.
        self.assertEqual(shipped, "[s]\r\nk=v ; kept\r\n\u00a0;n=w\r\n")

    def test_the_script_fails_and_writes_nothing(self):
        with tempfile.TemporaryDirectory() as tmp:
            # The tree's shape: the script and its sources in lang/, the
            # table of text keys in localization/.
            root = pathlib.Path(tmp) / "lang"
            (root / "src").mkdir(parents=True)
            (root.parent / "localization").mkdir()
            shutil.copy(HERE / "make_lng.py", root / "make_lng.py")
            shutil.copy(make_lng.TEXT_KEYS, root.parent / "localization" / "TextKeys.h")
            (root / "src" / "Bad.ini").write_text(
                with_line_replaced("Exit=Close\n", "Exit=Close \n"), encoding="utf-8")
            out = pathlib.Path(tmp) / "out"
            run = subprocess.run([sys.executable, str(root / "make_lng.py"), str(out)],
                                 capture_output=True, text=True)
            self.assertEqual(run.returncode, 1, run.stderr)
            self.assertIn("Bad.ini", run.stderr)
            self.assertIn("edge of 'Exit'", run.stderr, "refused for its fault, not for a missing table")
            self.assertFalse((out / "Bad.lng").exists(), "a refused source was written")

    def test_the_check_refuses_a_changed_or_foreign_file(self):
        with tempfile.TemporaryDirectory() as tmp:
            out = pathlib.Path(tmp)
            script = str(HERE / "make_lng.py")
            made = subprocess.run([sys.executable, script, str(out)], capture_output=True, text=True)
            self.assertEqual(made.returncode, 0, made.stderr)
            run = lambda: subprocess.run([sys.executable, script, "--check", str(out)],
                                         capture_output=True, text=True)
            current = run()
            self.assertEqual(current.returncode, 0, current.stderr)
            english = out / "English.lng"
            english.write_bytes(english.read_bytes() + "x=y\r\n".encode("utf-16-le"))
            changed = run()
            self.assertEqual(changed.returncode, 1)
            self.assertIn("English.lng is not what its source makes", changed.stderr)
            subprocess.run([sys.executable, script, str(out)], check=True, capture_output=True)
            (out / "Klingon.lng").write_bytes(b"\xff\xfe")
            foreign = run()
            self.assertEqual(foreign.returncode, 1)
            self.assertIn("Klingon.lng has no source", foreign.stderr)


if __name__ == "__main__":
    unittest.main()
