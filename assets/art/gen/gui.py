"""Frames of the interface sheets: buttons, icons, badges, panels, modes, leagues, day gifts."""
import math

from PIL import Image, ImageChops, ImageDraw, ImageFilter

import icons
import parts
from draw import (blur_mask, Canvas, SS, desaturate, inset_mask, paw_mask, rgb, rounded_star_mask, shade,
                  styled_shape, with_alpha)
from parts import (BLUE, CORAL, CREAM, GOLD, GREEN, GREY, RED, TEAL, VIOLET, BROWN)

ENERGY_COSTS = range(1, 10)  # "bolt<n>" badges


def _icon(size, draw):
    cv = Canvas(size, size)
    draw(cv, size / 2.0, size / 2.0, size)
    return cv.finish()


def _symbol_disc(size, color, glyph, scale=0.56):
    """A small round icon: coloured disc, white symbol."""
    cv = Canvas(size, size)
    p = size * 0.07
    m = cv.ellipse_mask((p, p * 0.8, size - p, size - p * 1.2))
    styled_shape(cv, m, color, rim=0.07, shadow_dy=size * 0.025, shadow_blur=size * 0.025)
    g = icons.glyph(cv, glyph, size / 2, size / 2 - p * 0.2, size * scale)
    parts.white_glyph(cv, g, color)
    return cv.finish()


def _badge_burst(size, color, glyph, points=12):
    cv = Canvas(size, size)
    c = size / 2.0
    m = rounded_star_mask(cv, c, c, size * 0.46, size * 0.38, n=points, round_px=size * 0.01)
    styled_shape(cv, m, color, rim=0.05, shadow_dy=size * 0.02, shadow_blur=size * 0.02)
    g = icons.glyph(cv, glyph, c, c, size * 0.46)
    parts.white_glyph(cv, g, color)
    return cv.finish()


def _mini_cards(cv, cx, cy, cols, rows, w, h, color):
    gap = w * 0.04
    cw = (w - gap * (cols - 1)) / cols
    ch = (h - gap * (rows - 1)) / rows
    s = min(cw, ch * 0.9)
    cw2, ch2 = s, s / 0.9
    tw = cols * cw2 + (cols - 1) * gap
    th = rows * ch2 + (rows - 1) * gap
    x0, y0 = cx - tw / 2, cy - th / 2
    paws = cv.mask()
    for j in range(cols):
        for k in range(rows):
            b = (x0 + j * (cw2 + gap), y0 + k * (ch2 + gap), x0 + j * (cw2 + gap) + cw2,
                 y0 + k * (ch2 + gap) + ch2)
            m = cv.rrect_mask(b, cw2 * 0.18)
            cv.fill_mask(m, shade(color, 0.6))
            inner = cv.rrect_mask((b[0] + 2, b[1] + 2, b[2] - 2, b[3] - 3), cw2 * 0.15)
            cv.fill_mask(inner, rgb("#fffaf0"))
            paw_mask(cv, (b[0] + b[2]) / 2, (b[1] + b[3]) / 2 - ch2 * 0.05, cw2 * 0.5, into=paws)
    cv.fill_mask(paws, with_alpha(shade(color, 0.95), 200))


MODE_COLORS = {1: rgb("#4fb848"), 2: rgb("#f09a2c"), 3: rgb("#d9534f")}
MODE_GLYPH = {1: "paw", 2: "down", 3: "swap"}
BOARDS = {1: (3, 4), 2: (4, 5), 3: (5, 6)}


def mode_tile(difficulty, board):
    color = MODE_COLORS[difficulty]
    cv = parts.tile(color)
    cols, rows = BOARDS[board]
    panel = cv.rrect_mask((54, 44, 286, 262), 26)
    cv.fill_mask(panel, with_alpha(shade(color, 0.7), 150))
    _mini_cards(cv, 170, 153, cols, rows, 200, 196, color)
    # difficulty badge, bottom left
    r = 50
    bx, by = 78, 262
    m = cv.ellipse_mask((bx - r, by - r, bx + r, by + r))
    styled_shape(cv, m, rgb("#fff6e6"), rim=0.08, shadow_dy=3, shadow_blur=3)
    g = icons.glyph(cv, MODE_GLYPH[difficulty], bx, by, r * 1.25)
    cv.fill_mask(g, shade(color, 0.85))
    return cv.finish()


def back_tile():
    cv = parts.tile(rgb("#7d8c99"))
    g = icons.arrow_left(cv, 170, 160, 230)
    parts.white_glyph(cv, g, rgb("#7d8c99"))
    return cv.finish()


def bolt_badge(n):
    w, h = 150, 110
    cv = Canvas(w, h)
    m = cv.rrect_mask((6, 6, w - 6, h - 12), 44)
    styled_shape(cv, m, VIOLET, rim=0.07, shadow_dy=3, shadow_blur=3)
    g = icons.bolt(cv, 46, 52, 78)
    cv.fill_mask(g, rgb("#ffe14d"))
    parts.digits(cv, str(n), 104, 52, 46, outline=shade(VIOLET, 0.5), ow=0.12)
    return cv.finish()


def star_row(filled):
    w, h = 240, 96
    cv = Canvas(w, h)
    for i in range(3):
        cx = 44 + i * 76
        cy = 50 if i != 1 else 44
        r = 36 if i != 1 else 42
        parts.star_shape(cv, cx, cy, r, empty=i >= filled)
    return cv.finish()


def counter_bar():
    w, h = 1230, 170
    cv = Canvas(w, h)
    slots = ((0.02, 0.37, rgb("#6a3f16"), "coin"), (0.39, 0.61, rgb("#173f6e"), "trophy"),
             (0.63, 0.98, rgb("#3c1d6b"), "bolt"))
    for x0, x1, col, kind in slots:
        b = (w * x0, 34, w * x1, 140)
        m = cv.rrect_mask(b, 52)
        cv.shadow(m, dy=4, blur=4)
        cv.fill_mask(m, shade(col, 0.7))
        inner = cv.rrect_mask((b[0] + 5, b[1] + 5, b[2] - 5, b[3] - 5), 47)
        cv.gradient_mask(inner, shade(col, 1.0), shade(col, 1.18), b[1], b[3])
        ix, iy = b[0] + 40, (b[1] + b[3]) / 2 - 4
        if kind == "coin":
            parts.coin(cv, ix, iy, 58)
            continue
        disc = cv.ellipse_mask((ix - 58, iy - 58, ix + 58, iy + 58))
        styled_shape(cv, disc, rgb("#fff6e6"), rim=0.06, shadow_dy=3, shadow_blur=3)
        if kind == "trophy":
            parts.trophy_shape(cv, ix, iy, 92)
        else:
            parts.bolt_shape(cv, ix, iy, 96)
    return cv.finish()


def progress_frame(w=380, h=64):
    cv = Canvas(w, h)
    m = cv.rrect_mask((3, 3, w - 3, h - 6), (h - 9) / 2)
    cv.shadow(m, dy=2, blur=2)
    cv.fill_mask(m, rgb("#8a5a34"))
    inner = cv.rrect_mask((8, 8, w - 8, h - 11), (h - 19) / 2)
    cv.gradient_mask(inner, rgb("#4a2e1a"), rgb("#6b4428"), 8, h - 11)
    return cv.finish()


def league_badge(level):
    palette = {1: rgb("#c47a3e"), 2: rgb("#aab6c2"), 3: rgb("#f1bd2f"), 4: rgb("#35b27a"),
               5: rgb("#3a7de0"), 6: rgb("#9c53d6")}
    color = palette[level]
    s = 260
    cv = Canvas(s, s)
    # Shield outline
    pts = [(40, 40), (130, 18), (220, 40), (216, 140), (130, 238), (44, 140)]
    m = cv.poly_mask(pts).filter(ImageFilter.GaussianBlur(cv.s(6))).point(lambda v: 255 if v > 128 else 0)
    m = blur_mask(m, SS * 0.8)
    styled_shape(cv, m, color, rim=0.05, shadow_dy=5, shadow_blur=5)
    inner = inset_mask(m, 18 * SS)
    cv.fill_mask(inner, with_alpha(shade(color, 0.78), 160))
    pm = paw_mask(cv, 130, 108, 92)
    cv.fill_mask(pm, (255, 255, 255, 235))
    # Level pips: small stars along the bottom, one per level.
    n = level
    for i in range(n):
        ang = math.radians(180 + (i - (n - 1) / 2.0) * 17)
        cx = 130 + math.cos(ang + math.pi) * 0 + (i - (n - 1) / 2.0) * 28
        cy = 186 - abs(i - (n - 1) / 2.0) * 5
        parts.star_shape(cv, cx, cy, 15, color=rgb("#ffe066"))
    if level == 6:
        cm = icons.crown(cv, 130, 30, 90)
        styled_shape(cv, cm, GOLD, rim=0.06, shadow_dy=2, shadow_blur=2)
    return cv.finish()


def day_gift(day, available):
    w, h = 280, 330
    base = {1: rgb("#f28b6b"), 2: rgb("#e86a8e"), 3: rgb("#9b6bd8")}[day]
    cv = Canvas(w, h)
    m = cv.rrect_mask((10, 8, w - 10, h - 16), 48)
    styled_shape(cv, m, base, rim_px=6 * SS, shadow_dy=6, shadow_blur=6)
    glow = cv.ellipse_mask((40, 50, w - 40, h - 80))
    cv.fill_mask(blur_mask(glow, cv.s(24)), (255, 245, 200, 120))
    # Gifts: one, two or three boxes
    boxes = {1: [(140, 165, 150)], 2: [(100, 185, 118), (185, 150, 118)],
             3: [(82, 198, 104), (200, 198, 104), (140, 130, 132)]}[day]
    palette = [rgb("#ffd23c"), rgb("#4fc1e9"), rgb("#5cbf4a")]
    for i, (cx, cy, s) in enumerate(boxes):
        parts.gift_box(cv, cx, cy, s, palette[(i + day) % 3])
    # Day pips
    for i in range(day):
        cx = w / 2 + (i - (day - 1) / 2.0) * 44
        parts.star_shape(cv, cx, h - 62, 18, color=rgb("#ffe066"))
    img = cv.finish()
    if not available:
        img = desaturate(img, keep=0.15, lighten=1.05)
        cv2 = Canvas(w, h)
        cv2.paste(img, 0, 0)
        lm = icons.lock(cv2, w - 62, 66, 70)
        styled_shape(cv2, lm, rgb("#8a8a8a"), rim=0.06, shadow_dy=2, shadow_blur=2)
        img = cv2.finish()
    return img


def stat_icon(kind):
    s = 260
    if kind == "wins":
        cv = Canvas(s, s)
        m = cv.ellipse_mask((14, 10, s - 14, s - 18))
        styled_shape(cv, m, GREEN, rim=0.05)
        parts.trophy_shape(cv, s / 2, s / 2 - 4, 150, color=GOLD)
        return cv.finish()
    if kind == "losts":
        return _symbol_disc(s, RED, "close", 0.5)
    if kind == "fiftyfifty":
        cv = Canvas(s, s)
        m = cv.ellipse_mask((14, 10, s - 14, s - 18))
        cv.shadow(m, dy=5, blur=5)
        left = ImageChops.multiply(m, cv.poly_mask([(0, 0), (s, 0), (0, s)]))
        right = ImageChops.subtract(m, left)
        cv.fill_mask(left, shade(GREEN, 0.95))
        cv.fill_mask(right, shade(RED, 0.95))
        ring = ImageChops.subtract(m, inset_mask(m, 10 * SS))
        cv.fill_mask(ring, rgb("#7a5a3a"))
        g = icons.equal(cv, s / 2, s / 2 - 4, 150)
        parts.white_glyph(cv, g, BROWN)
        return cv.finish()
    cv = Canvas(s, s)
    m = cv.ellipse_mask((14, 10, s - 14, s - 18))
    styled_shape(cv, m, BLUE, rim=0.05)
    g = icons.cards(cv, s / 2, s / 2 - 4, 160)
    parts.white_glyph(cv, g, BLUE)
    return cv.finish()


def moves_icon():
    s = 100
    cv = Canvas(s, s)
    g = icons.cards(cv, s / 2, s / 2, 96)
    styled_shape(cv, g, rgb("#2e9e3e"), rim=0.07, shadow_dy=2, shadow_blur=2)
    return cv.finish()


def watch_icon():
    s = 100
    cv = Canvas(s, s)
    g = icons.clock(cv, s / 2, s / 2, 92)
    styled_shape(cv, g, rgb("#15a3c7"), rim=0.07, shadow_dy=2, shadow_blur=2)
    return cv.finish()


def stamp():
    s = 230
    cv = Canvas(s, s)
    c = s / 2.0
    m = rounded_star_mask(cv, c, c, s * 0.46, s * 0.41, n=18, round_px=2)
    styled_shape(cv, m, RED, rim=0.04, shadow_dy=4, shadow_blur=4)
    inner = cv.ellipse_mask((c - s * 0.32, c - s * 0.32, c + s * 0.32, c + s * 0.32))
    ring = ImageChops.subtract(inner, inset_mask(inner, 5 * SS))
    cv.fill_mask(ring, (255, 255, 255, 200))
    cm = icons.crown(cv, c, c - s * 0.02, s * 0.42)
    parts.white_glyph(cv, cm, RED)
    return cv.finish()


def product_badge(kind, size):
    if kind == "free":
        return _badge_burst(size, GREEN, "gift")
    if kind == "new":
        return _badge_burst(size, CORAL, "sparkle")
    return _badge_burst(size, GOLD, "crown")


def energy_picture(count):
    w, h = 240, 200
    cv = Canvas(w, h)
    glow = cv.ellipse_mask((30, 20, w - 30, h - 20))
    cv.fill_mask(blur_mask(glow, cv.s(20)), (200, 160, 255, 130))
    if count == 1:
        parts.bolt_shape(cv, w / 2, h / 2, 170)
    else:
        bolt_fan(cv, w / 2, h / 2 + 4, 3, 150, 64)
    return cv.finish()


def bolt_fan(cv, cx, cy, n, size, spread):
    """n bolts side by side in a gentle arc, the middle one biggest and in front."""
    order = sorted(range(n), key=lambda i: -abs(i - (n - 1) / 2.0))
    for i in order:
        off = i - (n - 1) / 2.0
        s = size * (1.0 - 0.14 * abs(off))
        parts.bolt_shape(cv, cx + off * spread, cy + abs(off) * 8, s)


def coins_product(level):
    w, h = 340, 300
    cv = Canvas(w, h)
    glow = cv.ellipse_mask((40, 30, w - 40, h - 30))
    cv.fill_mask(blur_mask(glow, cv.s(26)), (255, 230, 140, 110 + level * 15))
    layouts = {
        1: [(170, 200, 4)],
        2: [(130, 210, 4), (210, 215, 6)],
        3: [(110, 215, 5), (230, 215, 5), (170, 230, 8)],
        4: [(90, 220, 5), (250, 220, 6), (140, 235, 9), (205, 240, 7)],
        5: [(80, 225, 6), (260, 225, 7), (125, 240, 10), (215, 240, 11), (170, 255, 8)],
    }[level]
    for cx, by, n in layouts:
        parts.coin_stack(cv, cx, by, 52, n)
    if level >= 4:
        for cx, cy in ((70, 80), (270, 70)):
            m = icons.sparkle(cv, cx, cy, 44)
            cv.fill_mask(m, (255, 255, 255, 230))
    return cv.finish()


def energy_pack(level):
    w, h = 340, 300
    cv = Canvas(w, h)
    glow = cv.ellipse_mask((40, 30, w - 40, h - 30))
    cv.fill_mask(blur_mask(glow, cv.s(26)), (210, 170, 255, 140))
    if level == 1:
        parts.bolt_shape(cv, w / 2, h / 2, 210)
    else:
        bolt_fan(cv, w / 2, h / 2 + 4, 2 * level - 1, 200 - 20 * level, 150 / (level - 0.5))
    return cv.finish()


def linewhite():
    w, h = 1366, 12
    cv = Canvas(w, h)
    m = cv.rrect_mask((0, 3, w, 9), 3)
    cv.fill_mask(m, (255, 255, 255, 230))
    return cv.finish()


def redquatro():
    s = 80
    cv = Canvas(s, s)
    m = cv.ellipse_mask((5, 4, s - 5, s - 7))
    styled_shape(cv, m, RED, rim=0.1, shadow_dy=2, shadow_blur=2)
    ring = ImageChops.subtract(m, inset_mask(m, 4 * SS))
    cv.fill_mask(ring, (255, 255, 255, 255))
    return cv.finish()


def tick_icon():
    s = 110
    cv = Canvas(s, s)
    m = cv.ellipse_mask((6, 5, s - 6, s - 8))
    styled_shape(cv, m, GREEN, rim=0.08, shadow_dy=3, shadow_blur=3)
    ring = ImageChops.subtract(m, inset_mask(m, 5 * SS))
    cv.fill_mask(ring, (255, 255, 255, 255))
    g = icons.tick(cv, s / 2, s / 2 - 1, s * 0.66)
    parts.white_glyph(cv, g, GREEN)
    return cv.finish()


def big_star():
    s = 220
    cv = Canvas(s, s)
    parts.star_shape(cv, s / 2, s / 2 + 4, s * 0.46)
    hl = rounded_star_mask(cv, s / 2 - 10, s / 2 - 8, s * 0.2, s * 0.09, round_px=2)
    cv.fill_mask(blur_mask(hl, cv.s(6)), (255, 255, 255, 110))
    return cv.finish()


def star_socket():
    s = 220
    cv = Canvas(s, s)
    parts.star_shape(cv, s / 2, s / 2 + 4, s * 0.46, empty=True)
    return cv.finish()


def mini(kind):
    s = 80
    cv = Canvas(s, s)
    if kind == "xp":
        parts.trophy_shape(cv, s / 2, s / 2, s * 0.9)
    elif kind == "flag":
        m = icons.flag(cv, s / 2, s / 2, s * 0.9)
        styled_shape(cv, m, CORAL, rim=0.08, shadow_dy=2, shadow_blur=2)
    elif kind == "wins":
        return _symbol_disc(s, GREEN, "tick", 0.66)
    elif kind == "losts":
        return _symbol_disc(s, RED, "close", 0.6)
    return cv.finish()


def build(theme_panels):
    """Every frame of the three interface sheets: {sheet: [(name, image)]}."""
    gui = []
    add = gui.append
    # Captioned buttons: nine-slice friendly capsules.
    add(("btnbg1off", parts.capsule_button(CORAL)))
    add(("btnbg3off", parts.capsule_button(TEAL)))
    add(("btnbg4off", parts.capsule_button(GREEN)))
    add(("btnbgbw", desaturate(parts.capsule_button(CORAL), keep=0.1, lighten=1.08)))
    # Picture buttons.
    close1 = parts.round_button(CORAL, "close", 150, 0.5)
    add(("btnclose1off", close1))
    add(("btnclose1bw", desaturate(close1, keep=0.1, lighten=1.08)))
    add(("btnclose2off", parts.round_button(TEAL, "close", 150, 0.5)))
    pause = parts.round_button(TEAL, "pause", 170, 0.5)
    add(("btnpause1off", pause))
    add(("btnpause1bw", desaturate(pause, keep=0.1, lighten=1.08)))
    add(("btnback", parts.round_button(CORAL, "back", 170, 0.56)))
    add(("btnback2", back_tile()))
    add(("btnplus", parts.round_button(GREEN, "plus", 90, 0.6)))
    add(("btnstoreoff", parts.round_button(CORAL, "cart", 210, 0.56)))
    add(("btngamecenteroff", parts.round_button(TEAL, "gamepad", 210, 0.6)))
    add(("btnprofileoff", parts.round_button(TEAL, "person", 210, 0.56)))
    gift = parts.round_button(CORAL, "gift", 200, 0.56)
    add(("btngiftoff", gift))
    add(("btngiftbw", desaturate(gift, keep=0.1, lighten=1.08)))
    add(("btnsettingsoff", parts.round_button(TEAL, "gear", 200, 0.58)))
    add(("btnxpoff", parts.round_button(TEAL, "medal", 200, 0.6)))
    add(("btnmailoff", parts.round_button(TEAL, "mail", 200, 0.56)))
    # Icons and marks.
    add(("coinmini", parts.coin_picture(80)))
    add(("boltmini", parts.bolt_picture(80)))
    add(("xpmini", mini("xp")))
    add(("flagmini", mini("flag")))
    add(("winsmini", mini("wins")))
    add(("lostsmini", mini("losts")))
    add(("moves", moves_icon()))
    add(("watchmini", watch_icon()))
    add(("tick", tick_icon()))
    add(("star", big_star()))
    add(("starbg", star_socket()))
    add(("starshine", parts.rays(300)))
    add(("stamp", stamp()))
    add(("shadow", parts.soft_ellipse_shadow(220, 60)))
    add(("redquatro", redquatro()))
    add(("bgcounter", counter_bar()))
    add(("linewhite", linewhite()))
    add(("energy1x", energy_picture(1)))
    add(("energy10x", energy_picture(10)))
    add(("productfree", product_badge("free", 150)))
    add(("productnew", product_badge("new", 150)))
    add(("productbest", product_badge("best", 150)))
    add(("productfreemini", product_badge("free", 96)))
    add(("productnewmini", product_badge("new", 96)))
    for d in (1, 2, 3):
        for b in (1, 2, 3):
            add(("dfc%d%d" % (d, b), mode_tile(d, b)))
    for n in ENERGY_COSTS:
        add(("bolt%d" % n, bolt_badge(n)))
    for i in range(1, 6):
        add(("coins%d" % i, coins_product(i)))
    for i in range(1, 4):
        add(("energypack%d" % i, energy_pack(i)))
    for name, img in theme_panels:
        add((name, img))

    profile = []
    for L in range(1, 7):
        profile.append(("league%d" % L, league_badge(L)))
    profile.append(("1day2", day_gift(1, True)))
    profile.append(("2day1", day_gift(2, False)))
    profile.append(("2day2", day_gift(2, True)))
    profile.append(("3day1", day_gift(3, False)))
    profile.append(("3day2", day_gift(3, True)))
    for k in ("wins", "losts", "fiftyfifty", "allgames"):
        profile.append((k, stat_icon(k)))
    for n in range(4):
        profile.append(("star%d" % n, star_row(n)))
    profile.append(("achievementsloadbg", progress_frame()))
    return {"gui_sheet": gui, "gift_profile_sheet": profile}
