"""Prints the code points the packaged outline fonts must hold, one hexadecimal number a line:
python3 outline_chars.py ROOT [SETTINGS]

The same characters as the bitmap fonts: the fixed base set and every character of the texts the
game shows in its sixteen languages (translations, tables, documents; settings.json names them).
"""

import json
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import charset  # noqa: E402


def main(argv):
    root = argv[1]
    settings_path = argv[2] if len(argv) > 2 else os.path.join(os.path.dirname(
        os.path.abspath(__file__)), "settings.json")
    with open(settings_path, encoding="utf-8") as f:
        settings = json.load(f)
    chars = charset.base_set(settings["base_ranges"])
    chars |= charset.text_characters(charset.source_files(root, settings["text_sources"]))
    for code in sorted(ord(c) for c in chars):
        print("%04X" % code)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
