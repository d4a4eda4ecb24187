"""Seasonal looks: dialog panels per theme and the theme logos (emblems without words)."""
from PIL import Image, ImageChops, ImageDraw, ImageFilter

import parts
from cards import CARD_H, CARD_W, draw_back, draw_face
from draw import Canvas, SS, emoji, inset_mask, paw_mask, rgb, shade, styled_shape, with_alpha

# name: (body, rim) of the main panel; the secondary panel is a lighter, calmer variant.
THEMES = {
    "default": (rgb("#fff4e0"), rgb("#c8844e")),
    "summer": (rgb("#fffaf0"), rgb("#2aa5c4")),
    "autumn": (rgb("#fff0dc"), rgb("#d9722a")),
    "winter": (rgb("#f6fbff"), rgb("#6f9cc9")),
}

PANEL = 300     # main panel picture (cap insets w/2.5, h/2.68)
ROW_W, ROW_H = 300, 200  # row card picture (cap insets w/2.5, h/2.12)


def main_panel(body, rim):
    # Plain body: the middle slice is stretched across whole dialogs, where a pattern would blur.
    return parts.panel(PANEL, PANEL, body, rim, 70, 15)


def second_panel(body, rim):
    return parts.panel(PANEL, PANEL, shade(body, 1.0), shade(rim, 1.2), 70, 12)


def row_card(body, rim):
    return parts.panel(ROW_W, ROW_H, body, rim, 52, 10)


def panels():
    out = []
    body, rim = THEMES["default"]
    out.append(("dialogbg2", main_panel(body, rim)))
    out.append(("dialogbg3", row_card(shade(body, 1.02), shade(rim, 1.15))))
    sb, sr = THEMES["summer"]
    out.append(("dialogbg2_summer", main_panel(sb, sr)))
    for name, (b, r) in THEMES.items():
        out.append(("bg1_" + name, main_panel(b, r)))
        out.append(("bg2_" + name, second_panel(b, r)))
    return out


LOGO_W, LOGO_H = 1000, 660
LOGO_STYLE = {
    # frame colour, card set colour, decorations (emoji, x, y, size, angle)
    "logo_default.png": (rgb("#f26b5b"), rgb("#e8884a"),
                         [("⭐", 110, 100, 130, 12), ("💛", 890, 110, 110, -10), ("🦴", 880, 560, 110, 20)]),
    "logo_summer.png": (rgb("#22a99e"), rgb("#3fa7d6"),
                        [("☀️", 110, 100, 160, 0), ("🌴", 890, 120, 160, -8), ("🐚", 890, 560, 100, 10)]),
    "logo_autumn.png": (rgb("#d9722a"), rgb("#c9a23a"),
                        [("🍁", 110, 100, 140, -15), ("🍂", 890, 110, 130, 10), ("🌰", 890, 560, 100, 0)]),
    "logo_winter.png": (rgb("#5a8fd0"), rgb("#5aa0d0"),
                        [("❄️", 110, 100, 130, 0), ("⛄", 890, 120, 160, 0), ("❄️", 110, 560, 80, 20)]),
    "logo_kq_halloween.png": (rgb("#7a3fb8"), rgb("#e07a2a"),
                              [("🎃", 110, 110, 160, -8), ("🦇", 890, 100, 140, 10), ("👻", 890, 560, 110, 0)]),
}


def _paste_rotated(cv, img, cx, cy, w, h, angle):
    big = img.resize((cv.s(w), cv.s(h)), Image.LANCZOS)
    rot = big.rotate(angle, resample=Image.BICUBIC, expand=True)
    lay = cv.layer()
    lay.paste(rot, (int(cv.s(cx) - rot.width / 2), int(cv.s(cy) - rot.height / 2)))
    cv.put(lay)


def logo(name):
    frame_color, set_color, deco = LOGO_STYLE[name]
    cv = Canvas(LOGO_W, LOGO_H)
    cx, cy = LOGO_W / 2.0, LOGO_H / 2.0 - 10
    # Medallion: a wide rounded badge in the theme colour with a cream, paw-patterned inside.
    m = cv.rrect_mask((60, 60, LOGO_W - 60, LOGO_H - 70), 190)
    styled_shape(cv, m, frame_color, rim_px=12 * SS, shadow_dy=10, shadow_blur=12)
    inner = cv.rrect_mask((96, 96, LOGO_W - 96, LOGO_H - 106), 160)
    cv.gradient_mask(inner, rgb("#fffaf0"), rgb("#f6e6cc"), 96, LOGO_H - 106)
    pat = cv.mask()
    for y in range(130, LOGO_H - 100, 70):
        for x in range(140 + (y // 70 % 2) * 35, LOGO_W - 100, 70):
            paw_mask(cv, x, y, 30, 20, into=pat)
    pat = ImageChops.multiply(pat, inset_mask(inner, 10 * SS))
    cv.fill_mask(pat, with_alpha(frame_color, 40))
    # A matched pair fanned out over a face-down card.
    back = draw_back(set_color)
    dog = draw_face("🐶", set_color, 0)
    cat = draw_face("🐱", set_color, 3)
    k = 0.8
    _paste_rotated(cv, back, cx, cy - 10, CARD_W * k, CARD_H * k, 0)
    _paste_rotated(cv, dog, cx - 190, cy + 10, CARD_W * k, CARD_H * k, 12)
    _paste_rotated(cv, cat, cx + 190, cy + 10, CARD_W * k, CARD_H * k, -12)
    # Paw badge on the lower rim.
    r = 64
    by = LOGO_H - 78
    bm = cv.ellipse_mask((cx - r, by - r, cx + r, by + r))
    styled_shape(cv, bm, parts.GOLD, rim=0.07, shadow_dy=5, shadow_blur=5)
    cv.fill_mask(paw_mask(cv, cx, by - 4, 86), (255, 255, 255, 240))
    for glyph, x, y, size, angle in deco:
        g = emoji(glyph)
        k2 = size / max(g.width, g.height)
        _paste_rotated(cv, g, x, y, g.width * k2, g.height * k2, angle)
    return cv.finish()


def logos():
    return [("images/" + n, logo(n)) for n in LOGO_STYLE]
