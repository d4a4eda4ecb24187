#!/usr/bin/env python3
"""Draws every picture of the game once at master size and writes them for d1 to d5.

Usage: build.py --out RESOURCES [--contact DIR] [--jobs N]
Writes <out>/d<n>/images/*.png, <out>/d<n>/sheets/*.plist + .png, <out>/d<n>/particles/*.
With --contact, also writes contact sheets (every frame of every sheet, every card set) to DIR.
"""
import argparse
import multiprocessing
import os
import re
import shutil
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from PIL import Image  # noqa: E402

import cards  # noqa: E402
import contact  # noqa: E402
import gui  # noqa: E402
import images  # noqa: E402
import pack  # noqa: E402
import particles  # noqa: E402
import themes  # noqa: E402

# Art scale of each resolution: its design height over the 2048-pixel master.
RESOLUTIONS = [("d1", 0.234375), ("d2", 0.46875), ("d3", 0.5), ("d4", 0.703125), ("d5", 0.9375)]
OWNED_DIRS = ("images", "sheets", "particles")
CARD_SHEET = re.compile(r"set\d+")


def _job(kind, arg):
    if kind == "gui":
        return kind, arg, gui.build(themes.panels())
    if kind == "images":
        return kind, arg, images.build() + themes.logos()
    if kind == "particles":
        return kind, arg, particles.build()
    if kind == "set":
        return kind, arg, cards.build_set(arg)
    raise ValueError(kind)


def _job_star(a):
    return _job(*a)


def draw_masters(jobs):
    sets = cards.load_sets()
    tasks = [("gui", None), ("images", None), ("particles", None)] + [("set", s) for s in sets]
    if jobs > 1:
        with multiprocessing.get_context("fork").Pool(jobs) as pool:
            results = pool.map(_job_star, tasks, chunksize=1)
    else:
        results = [_job_star(t) for t in tasks]
    masters = {"sheets": {}, "images": [], "particles": [], "sets": []}
    for kind, arg, data in results:
        if kind == "gui":
            masters["sheets"].update(data)
        elif kind == "images":
            masters["images"] = data
        elif kind == "particles":
            masters["particles"] = data
        else:
            frames, icon = data
            masters["sheets"]["set%d" % arg["id"]] = frames
            masters["sets"].append((arg, icon))
    icons = [("set%d" % s["id"], icon) for s, icon in masters["sets"]]
    icons.append(("borderset", cards.draw_borderset()))
    masters["sheets"]["set_sheet"] = icons
    return masters


def scaled(img, k):
    w = max(1, int(round(img.width * k)))
    h = max(1, int(round(img.height * k)))
    return img.resize((w, h), Image.LANCZOS)


def write_resolution(args):
    """Writes one resolution; returns its name, the atlas sizes and the files written."""
    masters, out, res, k = args
    root = os.path.join(out, res)
    written = []
    for d in OWNED_DIRS:
        shutil.rmtree(os.path.join(root, d), ignore_errors=True)
    for name, img in masters["images"]:
        pack.save_png(scaled(img, k), os.path.join(root, name))
        written.append(name)
    atlases = {}
    for sheet, frames in masters["sheets"].items():
        small = [(n, scaled(img, k)) for n, img in frames]
        # Frames lose their transparent borders, except cards: a set's faces and back keep one
        # size (the player's photo cards are made at the back's size).
        trims = {}
        if not CARD_SHEET.fullmatch(sheet):
            for i, (n, img) in enumerate(small):
                cut, offset, original = pack.trim(img)
                small[i] = (n, cut)
                trims[n] = (offset, original)
        atlas, rects = pack.pack(small)
        png = sheet + ".png"
        pack.save_png(atlas, os.path.join(root, "sheets", png))
        pack.write_sheet_plist(os.path.join(root, "sheets", sheet + ".plist"), rects, png, atlas.size,
                               trims)
        atlases[sheet] = (small, atlas.size)
        written += ["sheets/" + png, "sheets/" + sheet + ".plist"]
    for name, tex, params in masters["particles"]:
        pack.save_png(scaled(tex, k), os.path.join(root, "particles", name + ".png"))
        pack.write_particle_plist(os.path.join(root, "particles", name + ".plist"),
                                  particles.plist_params(params, k, name + ".png"))
        written += ["particles/" + name + ".png", "particles/" + name + ".plist"]
    return res, {s: size for s, (_, size) in atlases.items()}, [res + "/" + w for w in written]


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--out", required=True)
    ap.add_argument("--contact")
    ap.add_argument("--jobs", type=int, default=2)
    a = ap.parse_args()
    masters = draw_masters(a.jobs)
    work = [(masters, a.out, res, k) for res, k in RESOLUTIONS]
    if a.jobs > 1:
        with multiprocessing.get_context("fork").Pool(a.jobs) as pool:
            done = pool.map(write_resolution, work, chunksize=1)
    else:
        done = [write_resolution(w) for w in work]
    outputs = []
    for res, sizes, written in done:
        print("art %s: %s" % (res, ", ".join("%s %dx%d" % (s, w, h) for s, (w, h) in sorted(sizes.items()))))
        outputs += written
    # The list of outputs lets the step notice a deleted file and draw again.
    with open(os.path.join(a.out, ".art-outputs"), "w", encoding="utf-8") as f:
        f.write("\n".join(sorted(outputs)) + "\n")
    if a.contact:
        contact.write_all(masters, a.contact, RESOLUTIONS, scaled)


if __name__ == "__main__":
    main()
