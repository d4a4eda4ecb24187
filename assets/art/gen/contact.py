"""Contact sheets for people: every frame of every sheet per resolution, and each card set."""
import os

from PIL import Image, ImageDraw, ImageFont

FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"
BG = (236, 226, 208, 255)
MAX_PAGE_W = 2400


def _checker(w, h, c1=(236, 226, 208, 255), c2=(226, 214, 194, 255), step=16):
    im = Image.new("RGBA", (w, h), c1)
    d = ImageDraw.Draw(im)
    for y in range(0, h, step):
        for x in range((y // step % 2) * step, w, step * 2):
            d.rectangle([x, y, x + step - 1, y + step - 1], fill=c2)
    return im


def flow(items, title, page_w, font_size=12):
    """Lays out (label, image) items in rows with labels below; returns the page."""
    font = ImageFont.truetype(FONT, font_size)
    tfont = ImageFont.truetype(FONT, font_size * 2)
    gap = 10
    label_h = font_size + 6
    x, y = gap, font_size * 2 + 2 * gap
    row_h = 0
    places = []
    for label, img in items:
        cell_w = max(img.width, int(font.getlength(label)) + 4)
        if x + cell_w > page_w - gap and x > gap:
            x = gap
            y += row_h + label_h + gap
            row_h = 0
        places.append((x, y, cell_w, label, img))
        x += cell_w + gap
        row_h = max(row_h, img.height)
    height = y + row_h + label_h + gap
    page = _checker(page_w, height)
    d = ImageDraw.Draw(page)
    d.text((gap, gap), title, font=tfont, fill=(70, 40, 20, 255))
    for x, y, cell_w, label, img in places:
        page.alpha_composite(img, (x + (cell_w - img.width) // 2, y))
        d.text((x, y + img.height + 2), label, font=font, fill=(70, 40, 20, 255))
    return page


def save_small(page, path):
    """Palette PNG to keep committed pictures small."""
    os.makedirs(os.path.dirname(path), exist_ok=True)
    page.convert("RGB").quantize(colors=256, method=Image.Quantize.MEDIANCUT, dither=Image.Dither.NONE) \
        .save(path, "PNG", optimize=True)


def write_all(masters, out_dir, resolutions, scaled):
    for res, k in resolutions:
        items = []
        for sheet in ("gui_sheet", "gift_profile_sheet", "set_sheet"):
            for name, img in masters["sheets"][sheet]:
                items.append((name, scaled(img, k)))
        for name, img in masters["images"]:
            items.append((os.path.basename(name), scaled(img, k)))
        for name, tex, _ in masters["particles"]:
            items.append((name + ".png", scaled(tex, k)))
        width = min(MAX_PAGE_W, max(900, int(2400 * k / 0.9375)))
        page = flow(items, "Interface frames and images, %s (scale %.4f)" % (res, k), width)
        save_small(page, os.path.join(out_dir, "gui_%s.png" % res))
    k = dict(resolutions)["d3"]
    for s, icon in masters["sets"]:
        frames = masters["sheets"]["set%d" % s["id"]]
        items = [("set%d" % s["id"], scaled(icon, k))] + [(n, scaled(img, k)) for n, img in frames]
        page = flow(items, "Set %d: %s (%s), d3" % (s["id"], s["name"], s["theme"]), 6 * 160 + 20)
        save_small(page, os.path.join(out_dir, "set%d_d3.png" % s["id"]))
