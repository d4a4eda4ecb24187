"""The characters the bitmap fonts must hold: a fixed base set plus every character of the texts."""

import glob
import os
import sys


def base_set(ranges):
    chars = set()
    for first, last in ranges:
        chars.update(chr(c) for c in range(int(first, 16), int(last, 16) + 1))
    return chars


def source_files(root, patterns):
    files = []
    for pattern in patterns:
        files.extend(sorted(glob.glob(os.path.join(root, pattern))))
    return files


def language_of(path):
    """The language code of a translation file ("ko" for ko.dsv and ko_tables.dsv), else None."""
    name = os.path.basename(path)
    if not name.endswith(".dsv"):
        return None
    return name[:-4].split("_")[0]


def page_groups(paths, chars, own_pages):
    """Splits the characters into the groups that get pages of their own: first the shared group
    (every character some text outside the languages of own_pages uses, the base set, and those
    two such languages share), then one group per language of own_pages (the characters only its
    translation files use). own_pages lists language codes."""
    only = {lang: set() for lang in own_pages}
    others = set()
    for path in paths:
        lang = language_of(path)
        (only[lang] if lang in only else others).update(text_characters([path]))
    groups = []
    for lang in own_pages:
        rest = set().union(*(only[o] for o in own_pages if o != lang))
        groups.append(only[lang] - others - rest)
    own = set().union(*groups)
    return [sorted(c for c in chars if c not in own)] + [sorted(g) for g in groups]


def text_characters(paths):
    """Every character of the given UTF-8 files, without control characters and the byte order mark."""
    chars = set()
    for path in paths:
        try:
            with open(path, "r", encoding="utf-8-sig") as f:
                text = f.read()
        except (OSError, UnicodeDecodeError) as error:
            print("fonts: skipping %s: %s" % (path, error), file=sys.stderr)
            continue
        chars.update(ch for ch in text if ord(ch) >= 0x20 and ch not in "\x7f\ufeff")
    return chars
