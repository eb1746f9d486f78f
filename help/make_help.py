#!/usr/bin/env python3
"""Writes the help's HTML pages, contents and project file, and checks them.

The pages of each language are written from help/pages/<folder>/*.html,
where the folder is the one app/HelpTopics.cpp gives the language (the
program opens the same folder). Two kinds of placeholder are filled:

    {{Section.Ident}}  the caption the window shows for that text key in the
                       page's language: lang/src/<Language>.ini, or
                       English's when the language lacks the key, as the
                       window looks captions up;
    {{msg:kName}}      a message of the check commands, the Russian text of
                       the constant kName in app/CheckCommand.cpp (or of the
                       report box's caption in app/VerdictDialogs.cpp),
                       spaces kept.

Each becomes a span that names its source (class "caption" with data-key,
class "message" with data-name), and the check reads every such span of
the written pages back: a caption that is not the one the window shows in
that language, a key the window does not read, or a message that is not the
command's text fails the build. So does a language of the program's table
without its pages.

    python3 help/make_help.py OUT_DIR                 # write and check
    python3 help/make_help.py --check-only OUT_DIR    # check written pages
    python3 help/make_help.py --lang-dir DIR OUT_DIR  # captions from DIR
"""
import html
import pathlib
import re
import shutil
import sys

HERE = pathlib.Path(__file__).resolve().parent
ROOT = HERE.parent
HELP_TOPICS = ROOT / "app" / "HelpTopics.cpp"
# The check commands' messages, and the report box's caption.
CHECK_COMMANDS = (ROOT / "app" / "CheckCommand.cpp", ROOT / "app" / "VerdictDialogs.cpp")
TEXT_KEYS = ROOT / "localization" / "TextKeys.h"
LANG_SOURCES = ROOT / "lang" / "src"
PAGES = HERE / "pages"
DEFAULT_LANGUAGE = "English"
# The pages every language must have: the program opens them.
REQUIRED_PAGES = ("index.html", "checks.html", "language.html")
# The characters the language file reader trims from values.
EDGE = "".join(chr(c) for c in range(1, 33))

PLACEHOLDER = re.compile(r"\{\{(msg:)?([A-Za-z_][\w.]*)\}\}")
SPAN = re.compile(r'<span class="(caption|message)" data-(key|name)="([^"]*)">(.*?)</span>', re.S)


class HelpError(Exception):
    pass


def help_languages():
    """Returns the (language key, folder) rows of the program's table."""
    rows = re.findall(r'\{u"(\w+)", u"(\w+)"\}', HELP_TOPICS.read_text(encoding="utf-8"))
    if not rows:
        raise HelpError("%s: no help languages" % HELP_TOPICS)
    return rows


def messages():
    """Returns the messages of the check commands by constant name."""
    found = {}
    for source in CHECK_COMMANDS:
        found.update(re.findall(r'constexpr wchar_t (k\w+)\[\] = L"([^"]*)";',
                                source.read_text(encoding="utf-8")))
    if "kPlainValid" not in found:
        raise HelpError("%s: no messages" % CHECK_COMMANDS[0])
    return found


def text_keys():
    """Returns the window's text keys, "Section.Ident", upper-cased."""
    rows = re.findall(r'TEXT_KEY\(\s*\w+\s*,\s*"(\w+)"\s*,\s*"(\w+)"\s*\)',
                      TEXT_KEYS.read_text(encoding="utf-8"))
    return {("%s.%s" % row).upper() for row in rows}


def read_language(path):
    """Returns the entries of a language source: "SECTION.KEY" -> value,
    names upper-cased and values trimmed as the program's reader does."""
    entries, section = {}, None
    if not path.exists():
        return entries
    for line in path.read_text(encoding="utf-8").splitlines():
        s = line.strip(EDGE)
        if not s or s.startswith(";"):
            continue
        if s.startswith("[") and s.endswith("]"):
            section = s[1:-1].strip(EDGE).upper()
        elif section is not None and "=" in s:
            key, value = s.split("=", 1)
            entries["%s.%s" % (section, key.strip(EDGE).upper())] = value.strip(EDGE)
    return entries


class Captions:
    """The captions the window shows, per language, with English's for a
    key a language lacks."""

    def __init__(self, lang_dir):
        self.lang_dir = pathlib.Path(lang_dir)
        self.keys = text_keys()
        self.default = read_language(self.lang_dir / ("%s.ini" % DEFAULT_LANGUAGE))

    def of(self, language, key):
        name = key.upper()
        if name not in self.keys:
            raise HelpError("%s is no caption of the window" % key)
        own = read_language(self.lang_dir / ("%s.ini" % language))
        if name in own:
            return own[name]
        if name in self.default:
            return self.default[name]
        return "NoTranslate:" + key.split(".", 1)[1]


def fill(template, language, captions, texts, where):
    def one(match):
        is_message, name = match.group(1), match.group(2)
        if is_message:
            if name not in texts:
                raise HelpError("%s: no message %s in app/" % (where, name))
            return '<span class="message" data-name="%s">%s</span>' % (name, html.escape(texts[name]))
        try:
            text = captions.of(language, name)
        except HelpError as error:
            raise HelpError("%s: %s" % (where, error))
        return '<span class="caption" data-key="%s">%s</span>' % (name, html.escape(text))
    return PLACEHOLDER.sub(one, template)


def page_title(text):
    found = re.search(r"<title>(.*?)</title>", text, re.S)
    return html.unescape(found.group(1).strip()) if found else "?"


def sections_of(text):
    """Returns the (anchor, title) pairs of the page's h2 headings."""
    return [(a, html.unescape(re.sub(r"<[^>]+>", "", t)).strip())
            for a, t in re.findall(r'<h2><a name="([\w-]+)">(.*?)</a></h2>', text, re.S)]


def sitemap_item(name, local, indent):
    return ('%s<LI><OBJECT type="text/sitemap"><param name="Name" value="%s">'
            '<param name="Local" value="%s"></OBJECT>\n'
            % (indent, html.escape(name, quote=True), local))


def write_contents(out, written):
    """Writes toc.hhc: per language its pages, each with its sections."""
    lines = ['<!DOCTYPE HTML PUBLIC "-//IETF//DTD HTML//EN">\n<HTML>\n<HEAD>\n'
             '<meta http-equiv="Content-Type" content="text/html; charset=utf-8">\n'
             '</HEAD>\n<BODY>\n<UL>\n']
    for language, folder, pages in written:
        if "index.html" not in pages:
            continue  # the check reports the language's missing pages
        index = (out / folder / "index.html").read_text(encoding="utf-8")
        lines.append(sitemap_item("%s — %s" % (page_title(index), language), "%s/index.html" % folder, "  "))
        lines.append("  <UL>\n")
        for page in pages:
            if page == "index.html":
                continue
            text = (out / folder / page).read_text(encoding="utf-8")
            lines.append(sitemap_item(page_title(text), "%s/%s" % (folder, page), "    "))
            sections = sections_of(text)
            if sections:
                lines.append("    <UL>\n")
                for anchor, title in sections:
                    lines.append(sitemap_item(title, "%s/%s#%s" % (folder, page, anchor), "      "))
                lines.append("    </UL>\n")
        lines.append("  </UL>\n")
    lines.append("</UL>\n</BODY>\n</HTML>\n")
    (out / "toc.hhc").write_text("".join(lines), encoding="utf-8")


def write_project(out, files):
    default_folder = help_languages()[0][1]
    (out / "HelpTessarin.hhp").write_text(
        "[OPTIONS]\nCompatibility=1.1 or later\nCompiled file=HelpTessarin.chm\n"
        "Contents file=toc.hhc\nDefault topic=%s/index.html\nDisplay compile progress=No\n"
        "Full-text search=Yes\nLanguage=0x409 English (United States)\nTitle=Tessarin\n\n"
        "[FILES]\n%s\n" % (default_folder, "\n".join(files)), encoding="utf-8")


def generate(out, lang_dir):
    out = pathlib.Path(out)
    if out.exists():
        shutil.rmtree(out)
    out.mkdir(parents=True)
    captions, texts = Captions(lang_dir), messages()
    written, files = [], []
    for language, folder in help_languages():
        source = PAGES / folder
        pages = sorted(p.name for p in source.glob("*.html")) if source.is_dir() else []
        (out / folder).mkdir()
        for page in pages:
            template = (source / page).read_text(encoding="utf-8")
            where = "help/pages/%s/%s" % (folder, page)
            (out / folder / page).write_text(fill(template, language, captions, texts, where),
                                             encoding="utf-8")
            files.append("%s/%s" % (folder, page))
        written.append((language, folder, pages))
    shutil.copy(HERE / "style.css", out / "style.css")
    files.append("style.css")
    write_contents(out, written)
    write_project(out, files)


def check(out, lang_dir):
    """Returns the problems of the written pages."""
    out = pathlib.Path(out)
    captions, texts, problems = Captions(lang_dir), messages(), []
    for language, folder in help_languages():
        for page in REQUIRED_PAGES:
            if not (out / folder / page).exists():
                problems.append("%s/%s: missing: the program opens it for %s" % (folder, page, language))
        for path in sorted((out / folder).glob("*.html")):
            where = "%s/%s" % (folder, path.name)
            text = path.read_text(encoding="utf-8")
            if PLACEHOLDER.search(text):
                problems.append("%s: a placeholder left unfilled" % where)
            for kind, _, name, quoted in SPAN.findall(text):
                quoted = html.unescape(quoted)
                if kind == "caption":
                    try:
                        shown = captions.of(language, name)
                    except HelpError as error:
                        problems.append("%s: %s" % (where, error))
                        continue
                    if quoted != shown:
                        problems.append('%s: quotes "%s" for %s; the window shows "%s" in %s'
                                        % (where, quoted, name, shown, language))
                elif texts.get(name) != quoted:
                    problems.append('%s: quotes "%s" as %s; the command shows "%s"'
                                    % (where, quoted, name, texts.get(name)))
    return problems


def main(argv):
    lang_dir, only_check = LANG_SOURCES, False
    args = list(argv)
    if "--lang-dir" in args:
        i = args.index("--lang-dir")
        lang_dir = pathlib.Path(args[i + 1])
        del args[i:i + 2]
    if "--check-only" in args:
        args.remove("--check-only")
        only_check = True
    if len(args) != 1:
        print(__doc__, file=sys.stderr)
        return 2
    try:
        if not only_check:
            generate(args[0], lang_dir)
        problems = check(args[0], lang_dir)
    except HelpError as error:
        problems = [str(error)]
    for problem in problems:
        print("help: %s" % problem, file=sys.stderr)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
