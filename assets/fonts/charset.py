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
