"""Builds the game's bitmap fonts: python3 make_fonts.py ROOT RESOURCES [--jobs N]

For every font of settings.json and every resolution it renders each needed character with the
first face of the fallback chain that has it (DejaVu Sans Bold, DejaVu Sans, Noto Sans CJK in its
Korean or Chinese face, Noto Color Emoji), bakes the style (fill gradient, outline, drop shadow)
into the glyph, packs the glyphs onto pages (the characters every language shares on pages of
their own, then the characters only Korean or only Chinese texts use, and those of a few scripts
such as Cyrillic, on theirs, each page as small as its glyphs allow) and writes RESOURCES/<res>/fonts/<name>.fnt
(text format) with its pages <name>_<n>.png. Characters come from a fixed base set and from every
text file the game shows (translations, tables, documents). Output bytes depend only on the inputs.
"""

import argparse
import glob
import json
import multiprocessing
import os
import sys

import numpy as np
from PIL import Image, ImageDraw, ImageFont

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import charset  # noqa: E402
import cmap  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
PAGE_SIZES = (256, 512, 1024, 2048, 4096)
KERNING_CHARS = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789.,:;'\"-"
NO_LIGATURES = ["-liga", "-clig", "-dlig", "kern"]


def is_hangul(code):
    return 0x1100 <= code <= 0x11FF or 0x3130 <= code <= 0x318F or 0xAC00 <= code <= 0xD7AF \
        or 0xA960 <= code <= 0xA97F or 0xD7B0 <= code <= 0xD7FF


class FaceChain:
    """The fallback chain: which face draws which character."""

    def __init__(self, faces):
        self.faces = faces
        self.maps = {
            "latin": cmap.code_points(faces["latin"]),
            "latin_extra": cmap.code_points(faces["latin_extra"]),
            "korean": cmap.code_points(faces["cjk"], faces["cjk_korean_index"]),
            "chinese": cmap.code_points(faces["cjk"], faces["cjk_chinese_index"]),
            "emoji": cmap.code_points(faces["emoji"]) if os.path.exists(faces["emoji"]) else set(),
        }

    def face_for(self, ch):
        code = ord(ch)
        order = ["latin", "latin_extra"]
        order += ["korean", "chinese"] if is_hangul(code) else ["chinese", "korean"]
        order.append("emoji")
        for name in order:
            if code in self.maps[name]:
                return name
        return None


class Renderer:
    """Draws styled glyphs of one font at one pixel size."""

    def __init__(self, faces, style, size):
        self.style = style
        self.size = size
        cjk_size = max(1, round(size * faces["cjk_scale"]))
        self.fonts = {
            "latin": ImageFont.truetype(faces["latin"], size, layout_engine=ImageFont.Layout.BASIC),
            "latin_extra": ImageFont.truetype(faces["latin_extra"], size,
                                              layout_engine=ImageFont.Layout.BASIC),
            "korean": ImageFont.truetype(faces["cjk"], cjk_size, index=faces["cjk_korean_index"],
                                         layout_engine=ImageFont.Layout.BASIC),
            "chinese": ImageFont.truetype(faces["cjk"], cjk_size, index=faces["cjk_chinese_index"],
                                          layout_engine=ImageFont.Layout.BASIC),
        }
        self.emoji_path = faces["emoji"]
        self.emoji_size = faces["emoji_size"]
        self.emoji_font = None
        self.outline = round(style["outline_em"] * size) if style["outline"] else 0
        self.shadow = round(style["shadow_em"] * size) if style["shadow"] else 0
        self.ascent, self.descent = self.fonts["latin"].getmetrics()
        self.base = self.ascent + self.outline
        self.line_height = self.ascent + self.descent + 2 * self.outline + self.shadow

    def _mask(self, font, ch, bbox, stroke):
        x0, y0, x1, y1 = bbox
        img = Image.new("L", (x1 - x0, y1 - y0), 0)
        ImageDraw.Draw(img).text((-x0, -y0), ch, font=font, fill=255, anchor="ls",
                                 stroke_width=stroke, stroke_fill=255)
        return np.asarray(img, dtype=np.float64) / 255.0

    def _compose(self, fill, outline, top):
        """RGBA bytes of a glyph from its fill and outline coverage; `top` is the bitmap's first
        row relative to the baseline (for the gradient, shared by all glyphs of the font)."""
        style = self.style
        h, w = outline.shape
        sh = self.shadow
        premul = np.zeros((h + sh, w, 4))

        def over(alpha, rgb, rows):
            a = alpha[..., None]
            colour = np.broadcast_to(np.asarray(rgb, dtype=np.float64) / 255.0, (rows.stop - rows.start, w, 3))
            layer = premul[rows]
            layer[..., :3] = colour * a + layer[..., :3] * (1.0 - a)
            layer[..., 3:] = a + layer[..., 3:] * (1.0 - a)

        if sh:
            shade = style["shadow"]
            over(outline * (shade[3] / 255.0), shade[:3], slice(sh, sh + h))
        if self.outline:
            over(outline, style["outline"], slice(0, h))
        rows = np.arange(h) + top
        t = np.clip((rows + self.ascent) / max(self.ascent, 1), 0.0, 1.0)[:, None, None]
        gradient = (np.asarray(style["fill_top"], dtype=np.float64) * (1.0 - t)
                    + np.asarray(style["fill_bottom"], dtype=np.float64) * t) / 255.0
        a = fill[..., None]
        layer = premul[0:h]
        layer[..., :3] = gradient * a + layer[..., :3] * (1.0 - a)
        layer[..., 3:] = a + layer[..., 3:] * (1.0 - a)
        alpha = premul[..., 3:]
        rgb = np.where(alpha > 0, premul[..., :3] / np.maximum(alpha, 1e-9), 0.0)
        out = np.concatenate([rgb, alpha], axis=2)
        return np.clip(np.round(out * 255.0), 0, 255).astype(np.uint8)

    def _emoji(self, ch):
        if self.emoji_font is None:
            self.emoji_font = ImageFont.truetype(self.emoji_path, self.emoji_size)
        font = self.emoji_font
        x0, y0, x1, y1 = font.getbbox(ch, anchor="ls")
        img = Image.new("RGBA", (x1 - x0, y1 - y0), (0, 0, 0, 0))
        ImageDraw.Draw(img).text((-x0, -y0), ch, font=font, anchor="ls", embedded_color=True)
        k = self.size * 0.9 / self.emoji_size
        w, h = max(1, round(img.width * k)), max(1, round(img.height * k))
        small = img.resize((w, h), Image.LANCZOS)
        advance = round(font.getlength(ch) * k) + self.outline
        return np.asarray(small), round(x0 * k) + self.outline // 2, self.base + round(y0 * k), advance

    def glyph(self, ch, face):
        """(RGBA array or None for an empty glyph, xoffset, yoffset, xadvance)."""
        if face == "emoji":
            return self._emoji(ch)
        font = self.fonts[face]
        advance = round(font.getlength(ch)) + self.outline
        bbox = font.getbbox(ch, anchor="ls", stroke_width=self.outline)
        if bbox[2] <= bbox[0] or bbox[3] <= bbox[1]:
            return None, 0, 0, advance
        outline = self._mask(font, ch, bbox, self.outline)
        if not outline.any():
            return None, 0, 0, advance
        fill = self._mask(font, ch, bbox, 0) if self.outline else outline
        rgba = self._compose(fill, outline, bbox[1])
        return rgba, bbox[0] + self.outline // 2, self.base + bbox[1], advance

    def kernings(self, chars):
        font = ImageFont.truetype(self.fonts["latin"].path, self.size,
                                  layout_engine=ImageFont.Layout.RAQM)
        present = [c for c in KERNING_CHARS if c in chars]
        width = {c: font.getlength(c, features=NO_LIGATURES) for c in present}
        pairs = []
        for a in present:
            for b in present:
                amount = round(font.getlength(a + b, features=NO_LIGATURES) - width[a] - width[b])
                if amount:
                    pairs.append((ord(a), ord(b), amount))
        return pairs


def pack(sizes, padding, max_page):
    """Shelf packing of (w, h) boxes, given in placement order. Returns the page width and height
    and for every box (page, x, y): one page as narrow as a power of two allows and as low as its
    glyphs need (a multiple of 4 pixels), or several max_page squares when one is not enough.
    Every pixel of a page is held in memory while the game runs."""
    def attempt(page_size, allow_pages):
        spots = []
        page, x, y, shelf = 0, padding, padding, 0
        for w, h in sizes:
            if w + 2 * padding > page_size or h + 2 * padding > page_size:
                return None
            if x + w + padding > page_size:
                x, y, shelf = padding, y + shelf + padding, 0
            if y + h + padding > page_size:
                if not allow_pages:
                    return None
                page, x, y, shelf = page + 1, padding, padding, 0
            spots.append((page, x, y))
            x += w + padding
            shelf = max(shelf, h)
        return spots

    for size in PAGE_SIZES:
        if size > max_page:
            break
        spots = attempt(size, False)
        if spots is not None:
            used = max([y + h + padding for (_, _, y), (_, h) in zip(spots, sizes)], default=1)
            return size, min(size, (used + 3) // 4 * 4), spots
    spots = attempt(max_page, True)
    if spots is None:
        raise ValueError("a glyph does not fit on a %d page" % max_page)
    return max_page, max_page, spots


def pack_group(sizes, padding, max_page):
    """Packs one group's boxes; returns the (width, height) of each of its pages, each as low as
    the glyphs on it need (a multiple of 4 pixels), and for every box (page, x, y)."""
    width, height, spots = pack(sizes, padding, max_page)
    count = max([p for p, _, _ in spots], default=0) + 1
    used = [1] * count
    for (page, _, y), (_, h) in zip(spots, sizes):
        used[page] = max(used[page], y + h + padding)
    return [(width, min(height, (u + 3) // 4 * 4)) for u in used], spots


def build_font(job):
    """Renders one font at one resolution; returns (name, resolution, glyph count, page count)."""
    name, res, scale, settings, groups, out_dir = job
    style = settings["fonts"][name]
    faces = settings["faces"]
    size = max(8, round(style["size"] * scale))
    chain = FaceChain(faces)
    renderer = Renderer(faces, style, size)

    # Each group of characters (the shared one, then one per script of its own) gets pages of its
    # own, so a language needs only the shared pages and those of its script.
    glyphs = []
    pages = []
    page_files = []
    where = {}
    for lang, chars in groups:
        drawn = []
        for ch in chars:
            face = chain.face_for(ch)
            if face is None:
                continue
            rgba, xoff, yoff, advance = renderer.glyph(ch, face)
            glyphs.append((ord(ch), rgba, xoff, yoff, advance))
            if rgba is not None:
                drawn.append((ord(ch), rgba))
        if not drawn and pages:
            continue
        drawn.sort(key=lambda g: (-g[1].shape[0], -g[1].shape[1], g[0]))
        sizes, spots = pack_group([(g[1].shape[1], g[1].shape[0]) for g in drawn],
                                  settings["padding"], settings["max_page"])
        first = len(pages)
        pages += [np.zeros((h, w, 4), dtype=np.uint8) for w, h in sizes]
        # A script's own pages carry its tag (a language code for a language's own characters),
        # so a package can leave them for later.
        prefix = name if lang is None else "%s_%s" % (name, lang)
        page_files += ["%s_%d.png" % (prefix, i) for i in range(len(sizes))]
        for (code, rgba), (page, x, y) in zip(drawn, spots):
            h, w = rgba.shape[:2]
            pages[first + page][y:y + h, x:x + w] = rgba
            where[code] = (first + page, x, y, w, h)
    page_count = len(pages)
    page_width = max(p.shape[1] for p in pages)
    page_height = max(p.shape[0] for p in pages)

    os.makedirs(out_dir, exist_ok=True)
    for data, file_name in zip(pages, page_files):
        tmp = os.path.join(out_dir, file_name + ".part")
        Image.fromarray(data, "RGBA").save(tmp, format="PNG", compress_level=9)
        os.replace(tmp, os.path.join(out_dir, file_name))
    for stale in glob.glob(os.path.join(out_dir, name + "_*.png")):
        if os.path.basename(stale) not in page_files:
            os.remove(stale)

    lines = [
        'info face="%s" size=%d bold=1 italic=0 charset="" unicode=1 stretchH=100 smooth=1 aa=1 '
        'padding=0,0,0,0 spacing=%d,%d outline=%d' % (
            "DejaVu Sans", size, settings["padding"], settings["padding"], renderer.outline),
        "common lineHeight=%d base=%d scaleW=%d scaleH=%d pages=%d packed=0 alphaChnl=0 "
        "redChnl=0 greenChnl=0 blueChnl=0" % (
            renderer.line_height, renderer.base, page_width, page_height, page_count),
    ]
    lines += ['page id=%d file="%s"' % (i, f) for i, f in enumerate(page_files)]
    lines.append("chars count=%d" % len(glyphs))
    for code, _, xoff, yoff, advance in sorted(glyphs, key=lambda g: g[0]):
        page, x, y, w, h = where.get(code, (0, 0, 0, 0, 0))
        if code not in where:
            xoff = yoff = 0
        lines.append("char id=%-5d x=%-4d y=%-4d width=%-3d height=%-3d xoffset=%-3d yoffset=%-3d "
                     "xadvance=%-3d page=%-2d chnl=15" % (code, x, y, w, h, xoff, yoff, advance, page))
    kernings = renderer.kernings(set().union(*(chars for _, chars in groups)))
    lines.append("kernings count=%d" % len(kernings))
    lines += ["kerning first=%-3d second=%-3d amount=%d" % k for k in kernings]
    tmp = os.path.join(out_dir, name + ".fnt.part")
    with open(tmp, "w", encoding="utf-8", newline="\n") as f:
        f.write("\n".join(lines) + "\n")
    os.replace(tmp, os.path.join(out_dir, name + ".fnt"))
    return name, res, len(glyphs), page_count, "%dx%d" % (page_width, page_height)


def font_code_points(path):
    """Character codes listed by an existing .fnt file, or None when it cannot be read."""
    try:
        with open(path, encoding="utf-8") as f:
            return {int(line.split()[1].split("=")[1]) for line in f if line.startswith("char id=")}
    except (OSError, ValueError, IndexError):
        return None


def up_to_date(settings, resources, codes, generator_files):
    """True when every font file exists, is newer than the generator and holds exactly `codes`."""
    newest_source = max(os.path.getmtime(p) for p in generator_files)
    for res in settings["resolutions"]:
        for name in settings["fonts"]:
            fnt = os.path.join(resources, res, "fonts", name + ".fnt")
            if not os.path.exists(fnt) or os.path.getmtime(fnt) < newest_source:
                return False
            if font_code_points(fnt) != codes:
                return False
    return True


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("root")
    parser.add_argument("resources")
    parser.add_argument("--jobs", type=int, default=min(2, os.cpu_count() or 1))
    parser.add_argument("--settings", default=os.path.join(HERE, "settings.json"))
    parser.add_argument("--force", action="store_true", help="rebuild even when up to date")
    args = parser.parse_args(argv[1:])
    with open(args.settings, encoding="utf-8") as f:
        settings = json.load(f)

    sources = charset.source_files(args.root, settings["text_sources"])
    needed = charset.text_characters(sources)
    chars = sorted(charset.base_set(settings["base_ranges"]) | needed)
    groups = charset.page_groups(sources, chars, settings["own_pages"], settings["script_pages"])
    chain = FaceChain(settings["faces"])
    missing = sorted(c for c in needed if chain.face_for(c) is None)
    if missing:
        print("fonts: WARNING no face has: " + " ".join("U+%04X" % ord(c) for c in missing),
              file=sys.stderr)

    codes = {ord(c) for c in chars if chain.face_for(c) is not None}
    generator = sorted(glob.glob(os.path.join(HERE, "*.py"))) + [args.settings]
    if not args.force and up_to_date(settings, args.resources, codes, generator):
        return 0

    jobs = []
    for res, scale in sorted(settings["resolutions"].items(), key=lambda r: -r[1]):
        out_dir = os.path.join(args.resources, res, "fonts")
        for name in settings["fonts"]:
            jobs.append((name, res, scale, settings, groups, out_dir))
    print("fonts: %d characters from %d text files, %d fonts" % (len(chars), len(sources), len(jobs)))
    if args.jobs > 1:
        with multiprocessing.Pool(args.jobs) as pool:
            results = pool.map(build_font, jobs, chunksize=1)
    else:
        results = [build_font(job) for job in jobs]
    for name, res, count, pages, page_size in sorted(results, key=lambda r: (r[1], r[0])):
        print("fonts: %s/%s: %d glyphs on %d page(s) of %s" % (res, name, count, pages, page_size))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
