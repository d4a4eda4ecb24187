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


def page_groups(paths, chars, own_pages, script_pages):
    """Splits the characters into the groups that get pages of their own, as (tag or None,
    sorted characters), so that a language loads only the pages it needs: first the shared group
    (None), then one group per language of own_pages (tagged with its code: the characters only
    its translation files use), then one per script of script_pages ([tag, [[first, last], ...]]
    in hexadecimal: the rest of the characters in those ranges, such as Cyrillic for the languages
    written in it, or the punctuation Korean and Chinese share). Characters of files of no
    language (such as the list of language names) stay shared."""
    only = {lang: set() for lang in own_pages}
    others = set()
    # What files of no language hold (the settings' list of language names) every language
    # shows: those characters stay on the shared pages.
    everyone = set()
    for path in paths:
        lang = language_of(path)
        found = text_characters([path])
        (only[lang] if lang in only else others).update(found)
        if lang is None:
            everyone.update(found)
    groups = []
    for lang in own_pages:
        rest = set().union(*(only[o] for o in own_pages if o != lang))
        groups.append((lang, only[lang] - others - rest))
    taken = set().union(*(g for _, g in groups))
    for tag, ranges in script_pages:
        inside = {c for c in chars if c not in taken and c not in everyone and
                  any(int(a, 16) <= ord(c) <= int(b, 16) for a, b in ranges)}
        groups.append((tag, inside))
        taken |= inside
    return [(None, sorted(c for c in chars if c not in taken))] + \
        [(tag, sorted(g)) for tag, g in groups if g]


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
