#!/usr/bin/env python3
"""Writes the shipped language files from their readable sources.

Each src/<Language>.ini (UTF-8) becomes <Language>.lng in the folder the
build names (the product's lang/; the files are made, never committed):
UTF-16LE with the byte-order mark FF FE and CR LF line ends, as the program
expects. The sources are checked first: the main section's keys and the
main window's 22 text keys (read from localization/TextKeys.h) must all be
there, spelled as the program reads them, each once, no section twice, and no key or value may begin or end
with a space (the reader trims them).

    python3 lang/make_lng.py OUT_DIR          # write the .lng files there
    python3 lang/make_lng.py --check OUT_DIR  # only check that OUT_DIR holds
                                              # exactly what the sources make
"""
import pathlib
import re
import sys

HERE = pathlib.Path(__file__).resolve().parent
# The table of the main window's text keys, which the program is built from.
TEXT_KEYS = HERE.parent / "localization" / "TextKeys.h"


def text_keys(header):
    """Returns the (section, ident) pairs of the TEXT_KEY rows of header."""
    rows = re.findall(r'TEXT_KEY\(\s*\w+\s*,\s*"(\w+)"\s*,\s*"(\w+)"\s*\)',
                      header.read_text(encoding="utf-8"))
    if not rows:
        raise SystemExit("%s: no TEXT_KEY rows" % header)
    return rows


def required_keys():
    """Returns the keys every source must hold: the main section's, then
    the text keys, as (section, ident) pairs."""
    main = [("main", key) for key in ("LangName", "ShotLangName", "LangID")]
    return main + text_keys(TEXT_KEYS)


# The reader trims these characters from both ends of lines, names and values.
EDGE = "".join(chr(c) for c in range(1, 33))


def is_comment(line):
    """Returns True for a comment line: ";" first once trimmed, the reader's
    rule (localization/TMemIniFile.h states its line grammar)."""
    return line.strip(EDGE).startswith(";")


def check(path, text):
    """Returns a list of problems of one source.

    Names are compared as the program's reader compares them, without regard
    to letter case; a section named twice is refused, since the reader reads
    only the last one and the keys of the first would be lost.
    """
    problems, section, seen, sections = [], None, set(), set()
    for n, line in enumerate(text.splitlines(), 1):
        s = line.strip(EDGE)
        if not s or is_comment(s):
            continue
        if s.startswith("[") and s.endswith("]"):
            section = s[1:-1].strip(EDGE)
            if section.upper() in sections:
                problems.append("%s:%d: section [%s] repeated" % (path.name, n, section))
            sections.add(section.upper())
            continue
        if section is None:
            problems.append("%s:%d: entry before the first section" % (path.name, n))
            continue
        if "=" not in s:
            problems.append("%s:%d: line without '='" % (path.name, n))
            continue
        key, value = line.split("=", 1)
        if value != value.strip(EDGE) or key != key.strip(EDGE):
            problems.append("%s:%d: space at the edge of %r" % (path.name, n, key))
        name = (section.upper(), key.strip(EDGE).upper())
        if name in seen:
            problems.append("%s:%d: %s repeated" % (path.name, n, key.strip(EDGE)))
        seen.add(name)
    for sec, key in required_keys():
        if (sec.upper(), key.upper()) not in seen:
            problems.append("%s: %s.%s missing" % (path.name, sec, key))
    return problems


def encode(text):
    # The comments of the source are for its editors; the shipped file
    # carries sections and entries only.
    lines = [l for l in text.splitlines() if not is_comment(l)]
    return b"\xff\xfe" + ("\r\n".join(lines) + "\r\n").encode("utf-16-le")


def main():
    args = sys.argv[1:]
    only_check = "--check" in args
    folders = [a for a in args if a != "--check"]
    if len(folders) != 1:
        print(__doc__, file=sys.stderr)
        return 2
    out_dir = pathlib.Path(folders[0])
    sources = sorted((HERE / "src").glob("*.ini"))
    problems, stale = [], []
    for src in sources:
        text = src.read_text(encoding="utf-8")
        found = check(src, text)
        problems += found
        if found:
            continue  # a refused source writes no language file
        out = out_dir / (src.stem + ".lng")
        data = encode(text)
        if out.exists() and out.read_bytes() == data:
            if not only_check:
                out.touch()  # current: the build need not run this again
            continue
        if only_check:
            stale.append(str(out))
        else:
            out_dir.mkdir(parents=True, exist_ok=True)
            out.write_bytes(data)
            print("wrote", out)
    if only_check:
        # A file without a source would ship a language nobody maintains.
        made = {src.stem + ".lng" for src in sources}
        problems += ["%s has no source in lang/src" % f for f in sorted(out_dir.glob("*.lng"))
                     if f.name not in made]
    for p in problems + ["%s is not what its source makes" % s for s in stale]:
        print(p, file=sys.stderr)
    return 1 if problems or stale else 0


if __name__ == "__main__":
    sys.exit(main())
