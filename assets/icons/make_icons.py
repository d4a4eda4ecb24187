"""The application icon for desktops: a coral tile with a pet card on it, drawn once at 512
pixels in the house style and reduced to the usual hicolor sizes.

    make_icons.py OUT_DIR   writes OUT_DIR/hicolor/<n>x<n>/apps/pawpairs.png
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "art", "gen"))

from PIL import Image  # noqa: E402

from draw import Canvas, blur_mask, emoji, paw_mask, rgb, shade, styled_shape  # noqa: E402

SIZES = (16, 24, 32, 48, 64, 128, 256, 512)
MASTER = 512


def draw_icon():
    cv = Canvas(MASTER, MASTER)
    tile = cv.rrect_mask((24, 24, MASTER - 24, MASTER - 30), 96)
    styled_shape(cv, tile, rgb("#f07a5f"), rim=0.03, shadow_dy=6, shadow_blur=8)
    # A few paw prints on the tile, as on the card backs.
    for cx, cy, size, angle in ((118, 124, 70, -20), (404, 392, 78, 25), (400, 120, 52, 15)):
        cv.fill_mask(paw_mask(cv, cx, cy, size, angle), (255, 255, 255, 60))
    # The card: cream body with a darker rim, slightly turned, a dog on a soft disc.
    inner = Canvas(MASTER, MASTER)
    body = inner.rrect_mask((126, 96, 386, 420), 40)
    inner.shadow(body, dy=8, blur=10, color=(60, 25, 10, 120))
    inner.fill_mask(body, rgb("#c98a5a"))
    face = inner.rrect_mask((138, 108, 374, 408), 30)
    inner.gradient_mask(face, rgb("#fffbf2"), rgb("#f3e4cb"), 108, 408)
    disc = inner.ellipse_mask((162, 142, 350, 330))
    inner.gradient_mask(disc, rgb("#ffd9a8"), rgb("#f5b66e"), 142, 330)
    glyph = emoji("\U0001F436")
    k = min(150.0 / glyph.width, 142.0 / glyph.height)
    gw, gh = glyph.width * k, glyph.height * k
    big = glyph.resize((inner.s(gw), inner.s(gh)), Image.LANCZOS)
    shadow = Image.new("L", inner.img.size, 0)
    shadow.paste(big.getchannel("A"), (inner.s(256 - gw / 2 + 2), inner.s(236 - gh / 2 + 6)))
    inner.fill_mask(blur_mask(shadow, inner.s(4)), (60, 30, 10, 70))
    layer = inner.layer()
    layer.paste(big, (inner.s(256 - gw / 2), inner.s(236 - gh / 2)))
    inner.put(layer)
    inner.fill_mask(paw_mask(inner, 256, 372, 34, 0), shade(rgb("#f07a5f"), 0.95))
    card = inner.img.rotate(-8, resample=Image.BICUBIC, center=(cv.s(256), cv.s(258)))
    cv.img.alpha_composite(card)
    return cv.finish()


def main():
    out = sys.argv[1]
    master = draw_icon()
    for n in SIZES:
        folder = os.path.join(out, "hicolor", "%dx%d" % (n, n), "apps")
        os.makedirs(folder, exist_ok=True)
        path = os.path.join(folder, "pawpairs.png")
        picture = master if n == MASTER else master.resize((n, n), Image.LANCZOS)
        picture.save(path + ".tmp", "PNG", optimize=True)
        os.replace(path + ".tmp", path)


if __name__ == "__main__":
    main()
