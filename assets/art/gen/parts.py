"""Reusable pieces of the interface art: buttons, coins, bolts, trophies, stars, panels, ribbons."""
import math

from PIL import Image, ImageChops, ImageDraw, ImageFilter, ImageFont

import icons
from draw import (blur_mask, Canvas, SS, inset_mask, paw_mask, rgb, rounded_star_mask, shade, styled_shape,
                  with_alpha)

CORAL = rgb("#f26b5b")
TEAL = rgb("#22a99e")
GREEN = rgb("#5cbf4a")
GOLD = rgb("#f6c133")
VIOLET = rgb("#8b4fd8")
BLUE = rgb("#3a8ee6")
RED = rgb("#e2463c")
CREAM = rgb("#fff6e6")
BROWN = rgb("#6b3f22")
GREY = rgb("#a7a7a7")

BOLD_FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"


def white_glyph(cv, m, base, shadow=True):
    """A white symbol with a soft darker edge so it reads on any button colour."""
    if shadow:
        bb = m.getbbox()
        if bb:
            pad = 8
            box = (max(0, bb[0] - pad), max(0, bb[1] - pad), min(m.size[0], bb[2] + pad),
                   min(m.size[1], bb[3] + pad))
            grown = Image.new("L", m.size, 0)
            grown.paste(m.crop(box).filter(ImageFilter.MaxFilter(5)), box[:2])
            cv.fill_mask(blur_mask(grown, SS * 1.2, 0, cv.s(2.5)), with_alpha(shade(base, 0.55), 150))
    cv.fill_mask(m, (255, 255, 255, 255))


def round_button(color, glyph_name, size=200, glyph_scale=0.52, extra=None):
    cv = Canvas(size, size)
    pad = size * 0.06
    m = cv.ellipse_mask((pad, pad * 0.7, size - pad, size - pad * 1.3))
    styled_shape(cv, m, color, rim=0.05, shadow_dy=size * 0.025, shadow_blur=size * 0.025)
    c = size / 2.0
    g = icons.glyph(cv, glyph_name, c, c - pad * 0.3, size * glyph_scale)
    if extra:
        g = extra(cv, g, c, c - pad * 0.3, size * glyph_scale)
    white_glyph(cv, g, color)
    return cv.finish()


def capsule_button(color, w=300, h=170):
    cv = Canvas(w, h)
    r = h / 3.0 - 1
    m = cv.rrect_mask((5, 4, w - 5, h - 9), r)
    styled_shape(cv, m, color, rim_px=5 * SS, shadow_dy=3, shadow_blur=3)
    return cv.finish()


def tile(color, size=340, radius=64):
    cv = Canvas(size, size)
    m = cv.rrect_mask((14, 12, size - 14, size - 18), radius)
    styled_shape(cv, m, color, rim_px=7 * SS, shadow_dy=6, shadow_blur=6)
    return cv


def coin(cv, cx, cy, r, tilt=1.0):
    """A gold coin with a paw embossed on it; tilt < 1 squashes it vertically."""
    ry = r * tilt
    edge = cv.ellipse_mask((cx - r, cy - ry + r * 0.12, cx + r, cy + ry + r * 0.12))
    cv.fill_mask(edge, shade(GOLD, 0.62))
    body = cv.ellipse_mask((cx - r, cy - ry, cx + r, cy + ry))
    cv.fill_mask(body, shade(GOLD, 0.74))
    inner = cv.ellipse_mask((cx - r * 0.9, cy - ry * 0.9, cx + r * 0.9, cy + ry * 0.9))
    cv.gradient_mask(inner, shade(GOLD, 1.35), shade(GOLD, 0.95), cy - ry, cy + ry)
    face = cv.ellipse_mask((cx - r * 0.7, cy - ry * 0.7, cx + r * 0.7, cy + ry * 0.7))
    ring = ImageChops.subtract(face, inset_mask(face, max(2, r * 0.07) * SS))
    cv.fill_mask(ring, with_alpha(shade(GOLD, 0.7), 200))
    pm = paw_mask(cv, cx, cy - ry * 0.05, r * 0.85)
    if tilt != 1.0:
        pm = pm.resize(pm.size).transform(pm.size, Image.AFFINE,
                                          (1, 0, 0, 0, 1.0 / tilt, cv.s(cy) * (1 - 1.0 / tilt)))
    cv.fill_mask(pm, with_alpha(shade(GOLD, 0.72), 230))
    hl = cv.ellipse_mask((cx - r * 0.6, cy - ry * 0.85, cx + r * 0.1, cy - ry * 0.35))
    cv.fill_mask(blur_mask(hl, cv.s(r * 0.12)), (255, 255, 255, 120))


def coin_picture(size=80):
    cv = Canvas(size, size)
    r = size * 0.42
    m = cv.ellipse_mask((size / 2 - r, size / 2 - r, size / 2 + r, size / 2 + r + 3))
    cv.shadow(m, dy=2, blur=2)
    coin(cv, size / 2, size / 2 - size * 0.03, r)
    return cv.finish()


def coin_stack(cv, cx, base_y, r, count):
    for i in range(count):
        coin(cv, cx, base_y - i * r * 0.32, r, tilt=0.42)


def bolt_shape(cv, cx, cy, s, color=VIOLET, rim=0.06):
    m = icons.bolt(cv, cx, cy, s)
    m = blur_mask(m, SS * s * 0.012).point(lambda v: 255 if v > 110 else v * 2)
    styled_shape(cv, m, color, rim=rim, shadow_dy=s * 0.03, shadow_blur=s * 0.03)


def bolt_picture(size=80):
    cv = Canvas(size, size)
    bolt_shape(cv, size / 2, size / 2, size * 0.92)
    return cv.finish()


def trophy_shape(cv, cx, cy, s, color=BLUE):
    m = icons.trophy(cv, cx, cy + s * 0.1, s)
    styled_shape(cv, m, color, rim=0.06, shadow_dy=s * 0.03, shadow_blur=s * 0.03)
    st = rounded_star_mask(cv, cx, cy - s * 0.16, s * 0.13, s * 0.06, round_px=0)
    cv.fill_mask(st, (255, 255, 255, 220))


def star_shape(cv, cx, cy, r, color=GOLD, empty=False):
    m = rounded_star_mask(cv, cx, cy, r, r * 0.5, round_px=r * 0.07)
    if empty:
        cv.fill_mask(m, (150, 105, 70, 170))
        inner = inset_mask(m, r * 0.1 * SS)
        cv.fill_mask(inner, (255, 250, 235, 150))
        return
    styled_shape(cv, m, color, rim=0.07, shadow_dy=r * 0.05, shadow_blur=r * 0.05)


def digits(cv, text, cx, cy, height, fill=(255, 255, 255, 255), outline=(60, 30, 10, 255), ow=0.1):
    """Bold digits centred at (cx, cy), cap height about `height` master pixels, outlined."""
    font = ImageFont.truetype(BOLD_FONT, cv.s(height * 1.36))
    lay = cv.layer()
    d = ImageDraw.Draw(lay)
    bb = d.textbbox((0, 0), text, font=font, stroke_width=cv.s(height * ow))
    x = cv.s(cx) - (bb[0] + bb[2]) / 2.0
    y = cv.s(cy) - (bb[1] + bb[3]) / 2.0
    sh = cv.layer()
    ImageDraw.Draw(sh).text((x, y + cv.s(height * 0.06)), text, font=font, fill=(40, 20, 0, 110),
                            stroke_width=cv.s(height * ow), stroke_fill=(40, 20, 0, 110))
    cv.put(sh.filter(ImageFilter.GaussianBlur(cv.s(height * 0.04))))
    d.text((x, y), text, font=font, fill=fill, stroke_width=cv.s(height * ow), stroke_fill=outline)
    cv.put(lay)


def panel(w, h, body, rim, radius, rim_w, trim=None, pattern=None):
    """Nine-slice friendly panel: rounded body, darker rim, inner highlight line, soft shadow."""
    cv = Canvas(w, h)
    box = (8, 6, w - 8, h - 12)
    m = cv.rrect_mask(box, radius)
    cv.shadow(m, dy=4, blur=4, color=(60, 30, 10, 100))
    cv.fill_mask(m, rim)
    inner_box = (box[0] + rim_w, box[1] + rim_w, box[2] - rim_w, box[3] - rim_w)
    inner = cv.rrect_mask(inner_box, radius - rim_w)
    cv.gradient_mask(inner, shade(body, 1.04), shade(body, 0.97), inner_box[1], inner_box[3])
    if pattern:
        pattern(cv, inner)
    line_box = (inner_box[0] + 6, inner_box[1] + 6, inner_box[2] - 6, inner_box[3] - 6)
    lm = cv.rrect_mask(line_box, radius - rim_w - 6)
    ring = ImageChops.subtract(lm, inset_mask(lm, 3 * SS))
    cv.fill_mask(ring, trim or with_alpha(shade(rim, 1.25), 140))
    # top lip highlight of the rim
    lip = ImageChops.subtract(m, cv.rrect_mask((box[0], box[1] + 3, box[2], box[3] + 3), radius))
    cv.fill_mask(lip, (255, 255, 255, 90))
    return cv.finish()


def ribbon(cv, cx, cy, w, h, color):
    """A banner ribbon with folded tails, centred at (cx, cy)."""
    tail_w = w * 0.16
    for sgn in (-1, 1):
        x0 = cx + sgn * (w / 2 - tail_w * 0.6)
        x1 = cx + sgn * (w / 2 + tail_w * 0.4)
        pts = [(x0, cy - h * 0.22), (x1, cy - h * 0.22), (x1 - sgn * tail_w * 0.3, cy + h * 0.14),
               (x1, cy + h * 0.5), (x0, cy + h * 0.5)]
        tm = cv.poly_mask(pts)
        styled_shape(cv, tm, shade(color, 0.8), rim=0.05, gloss=False, shadow_dy=3, shadow_blur=3)
    body = cv.rrect_mask((cx - w / 2 + tail_w * 0.4, cy - h * 0.42, cx + w / 2 - tail_w * 0.4, cy + h * 0.3),
                         h * 0.16)
    styled_shape(cv, body, color, rim=0.06, shadow_dy=4, shadow_blur=4)
    # stitched line
    sm = cv.rrect_mask((cx - w / 2 + tail_w * 0.4 + 12, cy - h * 0.42 + 12, cx + w / 2 - tail_w * 0.4 - 12,
                        cy + h * 0.3 - 12), h * 0.1)
    ring = ImageChops.subtract(sm, inset_mask(sm, 2.5 * SS))
    cv.fill_mask(ring, (255, 255, 255, 120))


def medallion(cv, cx, cy, r, color, glyph_name, glyph_scale=1.1, ring=GOLD):
    m = cv.ellipse_mask((cx - r, cy - r, cx + r, cy + r))
    styled_shape(cv, m, ring, rim=0.05, shadow_dy=5, shadow_blur=5)
    r2 = r * 0.8
    m2 = cv.ellipse_mask((cx - r2, cy - r2, cx + r2, cy + r2))
    styled_shape(cv, m2, color, rim=0.05, shadow=False)
    g = icons.glyph(cv, glyph_name, cx, cy, r * glyph_scale)
    white_glyph(cv, g, color)


def soft_ellipse_shadow(w, h):
    cv = Canvas(w, h)
    m = cv.ellipse_mask((w * 0.1, h * 0.2, w * 0.9, h * 0.8))
    cv.fill_mask(blur_mask(m, cv.s(h * 0.14)), (50, 25, 10, 110))
    return cv.finish()


def rays(size, color=(255, 240, 170), n=16, inner_alpha=200):
    """Soft star glow: alternating light rays fading out from the centre."""
    cv = Canvas(size, size)
    c = size / 2.0
    m = cv.mask()
    d = ImageDraw.Draw(m)
    for i in range(n):
        a0 = 360.0 * i / n
        d.pieslice(cv.box((0, 0, size, size)), a0, a0 + 360.0 / n / 2.2, fill=255)
    fade = Image.radial_gradient("L").resize(m.size)
    fade = ImageChops.invert(fade)
    m = ImageChops.multiply(blur_mask(m, cv.s(size * 0.01)), fade)
    cv.fill_mask(m, color + (170,))
    core = cv.ellipse_mask((c - size * 0.22, c - size * 0.22, c + size * 0.22, c + size * 0.22))
    cv.fill_mask(blur_mask(core, cv.s(size * 0.08)), color + (inner_alpha,))
    return cv.finish()


def gift_box(cv, cx, cy, s, color, ribbon=(255, 255, 255, 255)):
    """A wrapped present: box, lid, a ribbon cross and a bow."""
    body = cv.rrect_mask((cx - s * 0.34, cy - s * 0.06, cx + s * 0.34, cy + s * 0.42), s * 0.05)
    styled_shape(cv, body, color, rim=0.05, shadow_dy=3, shadow_blur=3, gloss=False)
    lid = cv.rrect_mask((cx - s * 0.41, cy - s * 0.22, cx + s * 0.41, cy - s * 0.02), s * 0.05)
    styled_shape(cv, lid, shade(color, 1.08), rim=0.05, shadow_dy=2, shadow_blur=2)
    rib = ribbon if len(ribbon) == 4 else ribbon + (255,)
    band = cv.rrect_mask((cx - s * 0.06, cy - s * 0.22, cx + s * 0.06, cy + s * 0.42), 1)
    cv.fill_mask(band, shade(rib, 0.95))
    for sgn in (-1, 1):
        loop = cv.ellipse_mask((cx + sgn * s * 0.02 - (s * 0.32 if sgn < 0 else 0), cy - s * 0.40,
                                cx + sgn * s * 0.02 + (s * 0.32 if sgn > 0 else 0), cy - s * 0.21))
        styled_shape(cv, loop, rib, rim=0.12, shadow=False, gloss=False)
    knot = cv.ellipse_mask((cx - s * 0.08, cy - s * 0.3, cx + s * 0.08, cy - s * 0.16))
    cv.fill_mask(knot, shade(rib, 0.85))
