"""Single pictures under images/: bars, the spinning bone, combo banners, headers, settings icons."""
from PIL import Image, ImageChops, ImageFilter

import gui
import icons
import parts
from draw import blur_mask, Canvas, SS, desaturate, inset_mask, rgb, shade, styled_shape, with_alpha
from parts import BLUE, CORAL, GOLD, GREEN, TEAL, VIOLET

# Loading bar geometry: the fill is placed with its lower-left corner at (0.138, 0.551) of the
# frame and grows to 0.577 of the safe width (1365 master pixels), so the frame is 1088 wide.
BAR_W, BAR_H = 1088, 190
FILL_W, FILL_H = 788, 38


def bone_mask(cv, x0, x1, cy, knob_r, shaft_h):
    m = cv.mask()
    shaft = cv.rrect_mask((x0 + knob_r * 0.6, cy - shaft_h / 2, x1 - knob_r * 0.6, cy + shaft_h / 2),
                          shaft_h * 0.3)
    m = ImageChops.lighter(m, shaft)
    for x in (x0 + knob_r, x1 - knob_r):
        for dy in (-knob_r * 0.72, knob_r * 0.72):
            m = ImageChops.lighter(m, cv.ellipse_mask((x - knob_r, cy + dy - knob_r, x + knob_r,
                                                       cy + dy + knob_r)))
    return blur_mask(m, SS * 3).point(lambda v: 255 if v > 120 else v * 2)


def progress_bar():
    cv = Canvas(BAR_W, BAR_H)
    fill_bottom = BAR_H * (1 - 0.551)
    cy = fill_bottom - FILL_H / 2.0
    m = bone_mask(cv, 8, BAR_W - 8, cy, 38, 70)
    styled_shape(cv, m, rgb("#fff1d6"), rim_px=7 * SS, shadow_dy=8, shadow_blur=7)
    x0, x1 = BAR_W * 0.138, BAR_W * 0.862
    trough = cv.rrect_mask((x0 - 6, cy - FILL_H / 2 - 6, x1 + 6, cy + FILL_H / 2 + 6), FILL_H / 2 + 6)
    cv.fill_mask(trough, rgb("#a86a3c"))
    t2 = cv.rrect_mask((x0 - 2, cy - FILL_H / 2 - 2, x1 + 2, cy + FILL_H / 2 + 2), FILL_H / 2 + 2)
    cv.gradient_mask(t2, rgb("#6b4024"), rgb("#8c5a34"), cy - FILL_H / 2, cy + FILL_H / 2)
    return cv.finish()


def bar_fill(w, h, color):
    cv = Canvas(w, h)
    m = cv.rrect_mask((0, 0, w, h), h / 2.0)
    cv.gradient_mask(m, shade(color, 1.3), shade(color, 0.9), 0, h)
    gl = cv.rrect_mask((h * 0.3, h * 0.12, w - h * 0.3, h * 0.42), h * 0.15)
    cv.fill_mask(gl, (255, 255, 255, 110))
    return cv.finish()


def bone():
    s = 220
    cv = Canvas(s, s)
    m = bone_mask(cv, 20, s - 20, s / 2, 30, 44)
    m = m.rotate(35, resample=Image.BICUBIC, center=(cv.s(s / 2), cv.s(s / 2)))
    styled_shape(cv, m, rgb("#fff1d6"), rim_px=6 * SS, shadow_dy=4, shadow_blur=4)
    return cv.finish()


def combo_banner(text, color, stars):
    w, h = 720, 320
    cv = Canvas(w, h)
    glow = cv.ellipse_mask((60, 20, w - 60, h - 20))
    cv.fill_mask(blur_mask(glow, cv.s(30)), (255, 240, 170, 150))
    parts.ribbon(cv, w / 2, h / 2 + 20, 640, 200, color)
    for i in range(stars):
        x = w / 2 + (i - (stars - 1) / 2.0) * 92
        y = 66 - (0 if abs(i - (stars - 1) / 2.0) > 0.6 else 18)
        parts.star_shape(cv, x, y, 40)
    parts.digits(cv, text, w / 2, h / 2 + 12, 110, outline=shade(color, 0.45), ow=0.11)
    if stars >= 4:
        for x, y in ((64, 200), (w - 64, 200)):
            parts.bolt_shape(cv, x, y, 120, color=rgb("#ffd23c"))
    return cv.finish()


def header(glyph, color):
    w, h = 780, 250
    cv = Canvas(w, h)
    parts.ribbon(cv, w / 2, h / 2 + 34, 700, 150, color)
    r = 96
    parts.medallion(cv, w / 2, h / 2 - 10, r, shade(color, 0.95), glyph, glyph_scale=1.0)
    for sgn in (-1, 1):
        parts.star_shape(cv, w / 2 + sgn * 190, h / 2 + 24, 30, color=rgb("#ffe066"))
        parts.star_shape(cv, w / 2 + sgn * 260, h / 2 + 28, 22, color=rgb("#ffe066"))
    return cv.finish()


def bolt_header():
    w, h = 780, 250
    cv = Canvas(w, h)
    parts.ribbon(cv, w / 2, h / 2 + 34, 700, 150, VIOLET)
    r = 96
    m = cv.ellipse_mask((w / 2 - r, h / 2 - 10 - r, w / 2 + r, h / 2 - 10 + r))
    styled_shape(cv, m, GOLD, rim=0.05, shadow_dy=5, shadow_blur=5)
    m2 = cv.ellipse_mask((w / 2 - r * 0.8, h / 2 - 10 - r * 0.8, w / 2 + r * 0.8, h / 2 - 10 + r * 0.8))
    styled_shape(cv, m2, rgb("#fff6e6"), rim=0.04, shadow=False)
    parts.bolt_shape(cv, w / 2, h / 2 - 10, 150)
    for sgn in (-1, 1):
        parts.star_shape(cv, w / 2 + sgn * 190, h / 2 + 24, 30, color=rgb("#ffe066"))
        parts.star_shape(cv, w / 2 + sgn * 260, h / 2 + 28, 22, color=rgb("#ffe066"))
    return cv.finish()


def league_levels():
    """The six league badges with the games-played count from which each begins."""
    w, h = 1040, 1060
    cv = Canvas(w, h)
    starts = ["1+", "51+", "101+", "501+", "1001+", "5001+"]
    for i in range(6):
        col, row = i % 2, i // 2
        cx = 270 + col * 500
        cy = 180 + row * 340
        card = cv.rrect_mask((cx - 230, cy - 150, cx + 230, cy + 150), 50)
        cv.fill_mask(card, (120, 70, 30, 40))
        badge = gui.league_badge(i + 1)
        cv.paste(badge, cx - 230 + 10, cy - 130, 250, 250)
        size = min(62, 230.0 / (0.8 * len(starts[i])))
        parts.digits(cv, starts[i], cx + 110, cy - 28, size, outline=rgb("#5a3418"), ow=0.12)
        g = icons.cards(cv, cx + 105, cy + 70, 92)
        styled_shape(cv, g, BLUE, rim=0.07, shadow_dy=2, shadow_blur=2)
    return cv.finish()


def toggle_icon(glyph, on):
    img = parts.round_button(TEAL if on else rgb("#8f9aa3"), glyph, 190, 0.58,
                             extra=None if on else _with_slash)
    return img if on else desaturate(img, keep=0.25)


def _with_slash(cv, g, cx, cy, s):
    sl = icons.slash(cv, cx, cy, s * 1.05)
    gap = sl.filter(ImageFilter.MaxFilter(2 * SS * 3 + 1))
    return ImageChops.lighter(ImageChops.subtract(g, gap), sl)


def coins3():
    w, h = 520, 380
    cv = Canvas(w, h)
    glow = cv.ellipse_mask((40, 20, w - 40, h - 20))
    cv.fill_mask(blur_mask(glow, cv.s(34)), (255, 230, 140, 170))
    for cx, by, n in ((110, 310, 7), (410, 310, 8), (180, 330, 10), (340, 335, 11), (260, 350, 13)):
        parts.coin_stack(cv, cx, by, 78, n)
    for cx, cy in ((70, 70), (460, 60), (260, 40)):
        cv.fill_mask(icons.sparkle(cv, cx, cy, 56), (255, 255, 255, 230))
    return cv.finish()


def build():
    out = []
    out.append(("images/loading.png", bar_fill(FILL_W, FILL_H, CORAL)))
    out.append(("images/progress_bar.png", progress_bar()))
    out.append(("images/achievementsload.png", bar_fill(350, 42, GREEN)))
    out.append(("images/bone.png", bone()))
    out.append(("images/double.png", combo_banner("x2", TEAL, 2)))
    out.append(("images/triple.png", combo_banner("x3", CORAL, 3)))
    out.append(("images/megapower.png", combo_banner("x4", VIOLET, 4)))
    out.append(("images/pauseheader.png", header("pause", TEAL)))
    out.append(("images/leaguelevelsheader.png", header("trophy", BLUE)))
    out.append(("images/giftheader.png", header("gift", CORAL)))
    out.append(("images/boltheader.png", bolt_header()))
    out.append(("images/gamecenterheader.png", header("gamepad", TEAL)))
    out.append(("images/settingsheader.png", header("gear", rgb("#7d8c99"))))
    out.append(("images/leaguelevels.png", league_levels()))
    out.append(("images/btnmusicon.png", toggle_icon("note", True)))
    out.append(("images/btnmusicoff.png", toggle_icon("note", False)))
    out.append(("images/btnsoundon.png", toggle_icon("speaker", True)))
    out.append(("images/btnsoundoff.png", toggle_icon("speaker", False)))
    out.append(("images/coins3.png", coins3()))
    return out
