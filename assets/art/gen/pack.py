"""Sprite-sheet packing (skyline, bottom-left) and the property-list and PNG writers."""
import os
import zlib

from PIL import Image

PAD = 2  # transparent pixels around every frame
MAX_SIDE = 4096


def _skyline_pack(sizes, width):
    """Places rectangles (w, h) on a skyline of the given width; returns positions and height."""
    sky = [(0, 0, width)]  # segments (x, y, w)
    placed = []
    for w, h in sizes:
        if w > width:
            return None, None
        best = None
        for i in range(len(sky)):
            x = sky[i][0]
            if x + w > width:
                break
            # height needed over the segments covered by [x, x + w)
            y = 0
            j = i
            remaining = w
            while remaining > 0:
                y = max(y, sky[j][1])
                remaining -= sky[j][2]
                j += 1
            if best is None or (y + h, x) < (best[0] + h, best[1]):
                best = (y, x, i)
        y, x, i = best
        placed.append((x, y))
        # raise the skyline under the new rectangle
        new = []
        for sx, sy, sw in sky:
            if sx + sw <= x or sx >= x + w:
                new.append((sx, sy, sw))
                continue
            if sx < x:
                new.append((sx, sy, x - sx))
            if sx + sw > x + w:
                new.append((x + w, sy, sx + sw - (x + w)))
        new.append((x, y + h, w))
        new.sort()
        merged = []
        for seg in new:
            if merged and merged[-1][1] == seg[1] and merged[-1][0] + merged[-1][2] == seg[0]:
                merged[-1] = (merged[-1][0], seg[1], merged[-1][2] + seg[2])
            else:
                merged.append(seg)
        sky = merged
    height = max(y + h for (x, y), (w, h) in zip(placed, sizes))
    return placed, height


def trim(img):
    """The picture without its fully transparent border, and where that part sits: (trimmed,
    (offset x, offset y), (original w, h)). The offset moves the trimmed part's centre from the
    original's centre (y up). The trimmed size keeps the parity of the original's, so the offset
    is whole pixels and nothing moves on screen."""
    box = img.getchannel("A").getbbox() if img.mode == "RGBA" else None
    if box is None:
        return img, (0, 0), img.size
    x0, y0, x1, y1 = box
    if (img.width - (x1 - x0)) % 2:
        x1 = x1 + 1 if x1 < img.width else x1
        x0 = x0 - 1 if (img.width - (x1 - x0)) % 2 else x0
    if (img.height - (y1 - y0)) % 2:
        y1 = y1 + 1 if y1 < img.height else y1
        y0 = y0 - 1 if (img.height - (y1 - y0)) % 2 else y0
    w, h = x1 - x0, y1 - y0
    offset = (x0 - (img.width - w) // 2, (img.height - h) // 2 - y0)
    return img.crop((x0, y0, x1, y1)), offset, img.size


def pack(frames):
    """frames: [(name, image)]. Returns (atlas image, {name: (x, y, w, h)}) in input order. The
    atlas is about the smallest (by area) that the skyline packing finds for them."""
    order = sorted(range(len(frames)), key=lambda i: (-frames[i][1].height, -frames[i][1].width,
                                                       frames[i][0]))
    sizes = [(frames[i][1].width + 2 * PAD, frames[i][1].height + 2 * PAD) for i in order]
    total = sum(w * h for w, h in sizes)
    widest = max(w for w, h in sizes)
    candidates = []
    width = (widest + 3) // 4 * 4
    while width <= MAX_SIDE:
        placed, height = _skyline_pack(sizes, width)
        if placed is not None and height <= MAX_SIDE:
            candidates.append((width, (height + 3) // 4 * 4, placed))
        if width * width > total * 6:
            break
        width += 4
    if not candidates:
        raise ValueError("frames do not fit in %d x %d" % (MAX_SIDE, MAX_SIDE))
    # The squarest of the atlases within 8 % of the smallest area.
    least = min(w * h for w, h, _ in candidates)
    best = min((max(w, h), w * h, w, h, placed) for w, h, placed in candidates
               if w * h <= least * 1.08)
    _, _, w, h, placed = best
    atlas = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    rects = {}
    for (x, y), i in zip(placed, order):
        name, img = frames[i]
        atlas.paste(img, (x + PAD, y + PAD))
        rects[name] = (x + PAD, y + PAD, img.width, img.height)
    ordered = {name: rects[name] for name, _ in frames}
    return atlas, ordered


def save_png(img, path):
    """Deterministic PNG: fixed compression, no text or time chunks."""
    os.makedirs(os.path.dirname(path), exist_ok=True)
    img.save(path, "PNG", compress_level=6)


def _esc(s):
    return s.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;")


HEADER = ('<?xml version="1.0" encoding="UTF-8"?>\n'
          '<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" '
          '"http://www.apple.com/DTDs/PropertyList-1.0.dtd">\n'
          '<plist version="1.0">\n')


def write_sheet_plist(path, rects, texture_name, size, trims=None):
    """trims: {name: (offset, original size)} of frames packed without their transparent border."""
    lines = [HEADER, "<dict>\n", "  <key>frames</key>\n", "  <dict>\n"]
    for name, (x, y, w, h) in rects.items():
        (ox, oy), (sw, sh) = (trims or {}).get(name, ((0, 0), (w, h)))
        left, top = (sw - w) // 2 + ox, (sh - h) // 2 - oy
        lines.append("    <key>%s</key>\n    <dict>\n" % _esc(name))
        lines.append("      <key>frame</key>\n      <string>{{%d,%d},{%d,%d}}</string>\n" % (x, y, w, h))
        lines.append("      <key>offset</key>\n      <string>{%d,%d}</string>\n" % (ox, oy))
        lines.append("      <key>rotated</key>\n      <false/>\n")
        lines.append("      <key>sourceColorRect</key>\n      <string>{{%d,%d},{%d,%d}}</string>\n"
                     % (left, top, w, h))
        lines.append("      <key>sourceSize</key>\n      <string>{%d,%d}</string>\n" % (sw, sh))
        lines.append("    </dict>\n")
    lines.append("  </dict>\n")
    lines.append("  <key>metadata</key>\n  <dict>\n")
    lines.append("    <key>format</key>\n    <integer>2</integer>\n")
    lines.append("    <key>realTextureFileName</key>\n    <string>%s</string>\n" % _esc(texture_name))
    lines.append("    <key>size</key>\n    <string>{%d,%d}</string>\n" % size)
    lines.append("    <key>textureFileName</key>\n    <string>%s</string>\n" % _esc(texture_name))
    lines.append("  </dict>\n</dict>\n</plist>\n")
    _write(path, "".join(lines))


def write_particle_plist(path, params):
    lines = [HEADER, "<dict>\n"]
    for key in sorted(params):
        v = params[key]
        lines.append("  <key>%s</key>\n" % _esc(key))
        if isinstance(v, str):
            lines.append("  <string>%s</string>\n" % _esc(v))
        elif isinstance(v, int):
            lines.append("  <integer>%d</integer>\n" % v)
        else:
            lines.append("  <real>%s</real>\n" % repr(float(v)))
    lines.append("</dict>\n</plist>\n")
    _write(path, "".join(lines))


def _write(path, text):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8", newline="\n") as f:
        f.write(text)
