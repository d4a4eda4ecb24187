"""Icon glyphs as masks: each function draws one symbol centred at (cx, cy) in a box of size s."""
import math

from PIL import ImageChops, ImageDraw

from draw import paw_points, star_points


def _d(m):
    return ImageDraw.Draw(m)


def _rr(cv, m, b, r, fill=255):
    _d(m).rounded_rectangle(cv.box(b), radius=cv.s(r), fill=fill)


def _el(cv, m, b, fill=255):
    _d(m).ellipse(cv.box(b), fill=fill)


def _poly(cv, m, pts, fill=255):
    _d(m).polygon(cv.pts(pts), fill=fill)


def _stroke(cv, m, pts, w, fill=255):
    p = cv.pts(pts)
    _d(m).line(p, fill=fill, width=cv.s(w), joint="curve")
    r = cv.s(w) / 2.0
    for x, y in p:
        _d(m).ellipse([x - r, y - r, x + r, y + r], fill=fill)


def pause(cv, cx, cy, s):
    m = cv.mask()
    w, h = s * 0.2, s * 0.62
    for dx in (-0.17, 0.17):
        x = cx + dx * s
        _rr(cv, m, (x - w / 2, cy - h / 2, x + w / 2, cy + h / 2), w * 0.35)
    return m


def close(cv, cx, cy, s):
    m = cv.mask()
    a = s * 0.27
    _stroke(cv, m, [(cx - a, cy - a), (cx + a, cy + a)], s * 0.17)
    _stroke(cv, m, [(cx - a, cy + a), (cx + a, cy - a)], s * 0.17)
    return m


def plus(cv, cx, cy, s):
    m = cv.mask()
    a = s * 0.3
    _stroke(cv, m, [(cx - a, cy), (cx + a, cy)], s * 0.18)
    _stroke(cv, m, [(cx, cy - a), (cx, cy + a)], s * 0.18)
    return m


def arrow_left(cv, cx, cy, s):
    m = cv.mask()
    a = s * 0.3
    _stroke(cv, m, [(cx + a, cy), (cx - a * 0.9, cy)], s * 0.17)
    _stroke(cv, m, [(cx - a * 0.05, cy - a * 0.85), (cx - a * 0.95, cy), (cx - a * 0.05, cy + a * 0.85)],
            s * 0.17)
    return m


def arrow_down(cv, cx, cy, s):
    m = cv.mask()
    a = s * 0.32
    _stroke(cv, m, [(cx, cy - a), (cx, cy + a * 0.8)], s * 0.16)
    _stroke(cv, m, [(cx - a * 0.8, cy + a * 0.05), (cx, cy + a * 0.9), (cx + a * 0.8, cy + a * 0.05)],
            s * 0.16)
    return m


def swap(cv, cx, cy, s):
    m = cv.mask()
    a = s * 0.32
    w = s * 0.12
    y1, y2 = cy - s * 0.15, cy + s * 0.15
    _stroke(cv, m, [(cx - a, y1), (cx + a * 0.85, y1)], w)
    _stroke(cv, m, [(cx + a * 0.35, y1 - a * 0.45), (cx + a * 0.9, y1), (cx + a * 0.35, y1 + a * 0.45)], w)
    _stroke(cv, m, [(cx + a, y2), (cx - a * 0.85, y2)], w)
    _stroke(cv, m, [(cx - a * 0.35, y2 - a * 0.45), (cx - a * 0.9, y2), (cx - a * 0.35, y2 + a * 0.45)], w)
    return m


def tick(cv, cx, cy, s):
    m = cv.mask()
    _stroke(cv, m, [(cx - s * 0.3, cy + s * 0.02), (cx - s * 0.08, cy + s * 0.24), (cx + s * 0.32, cy - s * 0.22)],
            s * 0.17)
    return m


def bolt(cv, cx, cy, s):
    m = cv.mask()
    pts = [(0.10, -0.50), (-0.32, 0.08), (-0.04, 0.08), (-0.16, 0.50), (0.34, -0.10), (0.06, -0.10),
           (0.22, -0.50)]
    _poly(cv, m, [(cx + x * s, cy + y * s) for x, y in pts])
    return m


def star(cv, cx, cy, s, inner=0.46):
    m = cv.mask()
    _poly(cv, m, star_points(cx, cy + s * 0.04, s * 0.5, s * 0.5 * inner))
    return m


def paw(cv, cx, cy, s):
    m = cv.mask()
    for b in paw_points(cx, cy - s * 0.05, s * 0.95):
        _el(cv, m, b)
    return m


def heart(cv, cx, cy, s):
    m = cv.mask()
    r = s * 0.25
    _el(cv, m, (cx - 2 * r, cy - r * 1.4, cx, cy + r * 0.6))
    _el(cv, m, (cx, cy - r * 1.4, cx + 2 * r, cy + r * 0.6))
    _poly(cv, m, [(cx - 1.93 * r, cy - 0.1 * r), (cx + 1.93 * r, cy - 0.1 * r), (cx, cy + 1.9 * r)])
    return m


def cart(cv, cx, cy, s):
    m = cv.mask()
    w = s * 0.09
    _stroke(cv, m, [(cx - s * 0.42, cy - s * 0.3), (cx - s * 0.28, cy - s * 0.3), (cx - s * 0.16, cy + s * 0.12),
                    (cx + s * 0.3, cy + s * 0.12)], w)
    _poly(cv, m, [(cx - s * 0.24, cy - s * 0.2), (cx + s * 0.42, cy - s * 0.2), (cx + s * 0.32, cy + s * 0.06),
                  (cx - s * 0.16, cy + s * 0.06)])
    for x in (-0.1, 0.24):
        _el(cv, m, (cx + (x - 0.08) * s, cy + s * 0.2, cx + (x + 0.08) * s, cy + s * 0.36))
    return m


def person(cv, cx, cy, s):
    m = cv.mask()
    _el(cv, m, (cx - s * 0.19, cy - s * 0.42, cx + s * 0.19, cy - s * 0.04))
    _d(m).pieslice(cv.box((cx - s * 0.36, cy + s * 0.0, cx + s * 0.36, cy + s * 0.72)), 180, 360, fill=255)
    return m


def gift(cv, cx, cy, s):
    m = cv.mask()
    _rr(cv, m, (cx - s * 0.34, cy - s * 0.08, cx + s * 0.34, cy + s * 0.40), s * 0.05)
    _rr(cv, m, (cx - s * 0.40, cy - s * 0.24, cx + s * 0.40, cy - s * 0.04), s * 0.05)
    # bow loops
    _el(cv, m, (cx - s * 0.30, cy - s * 0.46, cx - s * 0.02, cy - s * 0.22))
    _el(cv, m, (cx + s * 0.02, cy - s * 0.46, cx + s * 0.30, cy - s * 0.22))
    holes = cv.mask()
    _el(cv, holes, (cx - s * 0.22, cy - s * 0.39, cx - s * 0.09, cy - s * 0.29))
    _el(cv, holes, (cx + s * 0.09, cy - s * 0.39, cx + s * 0.22, cy - s * 0.29))
    _rr(cv, holes, (cx - s * 0.055, cy - s * 0.24, cx + s * 0.055, cy + s * 0.40), 0)
    _rr(cv, holes, (cx - s * 0.40, cy - s * 0.04, cx + s * 0.40, cy - s * 0.02 + s * 0.03), 0)
    return ImageChops.subtract(m, holes)


def gear(cv, cx, cy, s):
    m = cv.mask()
    r_out, r_in = s * 0.44, s * 0.33
    pts = []
    teeth = 8
    for i in range(teeth * 4):
        a = 2 * math.pi * i / (teeth * 4)
        r = r_out if (i % 4) in (1, 2) else r_in
        pts.append((cx + math.cos(a) * r, cy + math.sin(a) * r))
    _poly(cv, m, pts)
    _el(cv, m, (cx - r_in, cy - r_in, cx + r_in, cy + r_in))
    hole = cv.mask()
    _el(cv, hole, (cx - s * 0.14, cy - s * 0.14, cx + s * 0.14, cy + s * 0.14))
    return ImageChops.subtract(m, hole)


def trophy(cv, cx, cy, s):
    m = cv.mask()
    _d(m).chord(cv.box((cx - s * 0.3, cy - s * 0.62, cx + s * 0.3, cy + s * 0.16)), 0, 180, fill=255)
    _rr(cv, m, (cx - s * 0.3, cy - s * 0.42, cx + s * 0.3, cy - s * 0.22), 2)
    w = s * 0.08
    for sgn in (-1, 1):
        _d(m).arc(cv.box((cx + sgn * s * 0.3 - s * 0.14, cy - s * 0.38, cx + sgn * s * 0.3 + s * 0.14,
                          cy - s * 0.06)), 270 if sgn > 0 else 90, 90 if sgn > 0 else 270,
                  fill=255, width=cv.s(w))
    _rr(cv, m, (cx - s * 0.06, cy - s * 0.1, cx + s * 0.06, cy + s * 0.24), 0)
    _rr(cv, m, (cx - s * 0.24, cy + s * 0.22, cx + s * 0.24, cy + s * 0.36), s * 0.04)
    return m


def medal(cv, cx, cy, s):
    m = cv.mask()
    _poly(cv, m, [(cx - s * 0.28, cy - s * 0.46), (cx - s * 0.08, cy - s * 0.46), (cx + s * 0.06, cy - s * 0.06),
                  (cx - s * 0.1, cy - s * 0.02)])
    _poly(cv, m, [(cx + s * 0.28, cy - s * 0.46), (cx + s * 0.08, cy - s * 0.46), (cx - s * 0.06, cy - s * 0.06),
                  (cx + s * 0.1, cy - s * 0.02)])
    _el(cv, m, (cx - s * 0.26, cy - s * 0.12, cx + s * 0.26, cy + s * 0.40))
    hole = cv.mask()
    _poly(cv, hole, star_points(cx, cy + s * 0.15, s * 0.16, s * 0.075))
    return ImageChops.subtract(m, hole)


def envelope(cv, cx, cy, s):
    m = cv.mask()
    b = (cx - s * 0.4, cy - s * 0.27, cx + s * 0.4, cy + s * 0.29)
    _rr(cv, m, b, s * 0.06)
    cut = cv.mask()
    _stroke(cv, cut, [(b[0] + s * 0.06, b[1] + s * 0.06), (cx, cy + s * 0.06), (b[2] - s * 0.06, b[1] + s * 0.06)],
            s * 0.07)
    return ImageChops.subtract(m, cut)


def gamepad(cv, cx, cy, s):
    m = cv.mask()
    _rr(cv, m, (cx - s * 0.44, cy - s * 0.2, cx + s * 0.44, cy + s * 0.16), s * 0.16)
    _el(cv, m, (cx - s * 0.46, cy - s * 0.12, cx - s * 0.1, cy + s * 0.34))
    _el(cv, m, (cx + s * 0.1, cy - s * 0.12, cx + s * 0.46, cy + s * 0.34))
    cut = cv.mask()
    px, py = cx - s * 0.24, cy - s * 0.01
    _rr(cv, cut, (px - s * 0.12, py - s * 0.035, px + s * 0.12, py + s * 0.035), 1)
    _rr(cv, cut, (px - s * 0.035, py - s * 0.12, px + s * 0.035, py + s * 0.12), 1)
    for dx, dy in ((0.2, -0.06), (0.3, 0.04)):
        bx, by = cx + dx * s, cy + dy * s
        _el(cv, cut, (bx - s * 0.05, by - s * 0.05, bx + s * 0.05, by + s * 0.05))
    return ImageChops.subtract(m, cut)


def note(cv, cx, cy, s):
    m = cv.mask()
    w = s * 0.08
    x1, x2 = cx - s * 0.14, cx + s * 0.26
    _el(cv, m, (x1 - s * 0.2, cy + s * 0.14, x1 + s * 0.04, cy + s * 0.34))
    _el(cv, m, (x2 - s * 0.2, cy + s * 0.06, x2 + s * 0.04, cy + s * 0.26))
    _rr(cv, m, (x1 - w / 2 + s * 0.0, cy - s * 0.36, x1 + w / 2, cy + s * 0.26), 0)
    _rr(cv, m, (x2 - w / 2, cy - s * 0.44, x2 + w / 2, cy + s * 0.18), 0)
    _poly(cv, m, [(x1 - w / 2, cy - s * 0.36), (x2 + w / 2, cy - s * 0.46), (x2 + w / 2, cy - s * 0.30),
                  (x1 - w / 2, cy - s * 0.20)])
    return m


def speaker(cv, cx, cy, s, waves=True):
    m = cv.mask()
    _rr(cv, m, (cx - s * 0.38, cy - s * 0.12, cx - s * 0.2, cy + s * 0.12), s * 0.02)
    _poly(cv, m, [(cx - s * 0.24, cy - s * 0.12), (cx + s * 0.0, cy - s * 0.34), (cx + s * 0.0, cy + s * 0.34),
                  (cx - s * 0.24, cy + s * 0.12)])
    if waves:
        for r in (0.16, 0.3):
            _d(m).arc(cv.box((cx + s * 0.02 - r * s, cy - r * s, cx + s * 0.02 + r * s, cy + r * s)), -50, 50,
                      fill=255, width=cv.s(s * 0.07))
    return m


def slash(cv, cx, cy, s):
    m = cv.mask()
    _stroke(cv, m, [(cx - s * 0.36, cy - s * 0.36), (cx + s * 0.36, cy + s * 0.36)], s * 0.11)
    return m


def clock(cv, cx, cy, s):
    m = cv.mask()
    _el(cv, m, (cx - s * 0.4, cy - s * 0.34, cx + s * 0.4, cy + s * 0.46))
    _rr(cv, m, (cx - s * 0.1, cy - s * 0.5, cx + s * 0.1, cy - s * 0.4), s * 0.02)
    face = cv.mask()
    _el(cv, face, (cx - s * 0.3, cy - s * 0.24, cx + s * 0.3, cy + s * 0.36))
    hands = cv.mask()
    _stroke(cv, hands, [(cx, cy + s * 0.06), (cx, cy - s * 0.14)], s * 0.07)
    _stroke(cv, hands, [(cx, cy + s * 0.06), (cx + s * 0.14, cy + s * 0.12)], s * 0.07)
    return ImageChops.add(ImageChops.subtract(m, face), hands)


def flag(cv, cx, cy, s):
    m = cv.mask()
    _rr(cv, m, (cx - s * 0.3, cy - s * 0.44, cx - s * 0.2, cy + s * 0.46), s * 0.03)
    _poly(cv, m, [(cx - s * 0.22, cy - s * 0.42), (cx + s * 0.38, cy - s * 0.26), (cx - s * 0.22, cy - s * 0.02)])
    return m


def cards(cv, cx, cy, s):
    """Two overlapping cards."""
    m = cv.mask()
    w, h = s * 0.46, s * 0.62
    back = cv.mask()
    _rr(cv, back, (cx - s * 0.38, cy - s * 0.36, cx - s * 0.38 + w, cy - s * 0.36 + h), s * 0.07)
    back = back.rotate(10, center=(cv.s(cx), cv.s(cy)))
    front = cv.mask()
    fb = (cx - s * 0.06, cy - s * 0.26, cx - s * 0.06 + w, cy - s * 0.26 + h)
    _rr(cv, front, fb, s * 0.07)
    front = front.rotate(-8, center=(cv.s(cx), cv.s(cy)))
    gap = cv.mask()
    _rr(cv, gap, (fb[0] - s * 0.05, fb[1] - s * 0.05, fb[2] + s * 0.05, fb[3] + s * 0.05), s * 0.1)
    gap = gap.rotate(-8, center=(cv.s(cx), cv.s(cy)))
    m = ImageChops.add(ImageChops.subtract(back, gap), front)
    return m


def lock(cv, cx, cy, s):
    m = cv.mask()
    _rr(cv, m, (cx - s * 0.3, cy - s * 0.06, cx + s * 0.3, cy + s * 0.4), s * 0.06)
    _d(m).arc(cv.box((cx - s * 0.2, cy - s * 0.4, cx + s * 0.2, cy + s * 0.1)), 180, 360, fill=255,
              width=cv.s(s * 0.09))
    _rr(cv, m, (cx - s * 0.2, cy - s * 0.16, cx - s * 0.11, cy + s * 0.0), 0)
    _rr(cv, m, (cx + s * 0.11, cy - s * 0.16, cx + s * 0.2, cy + s * 0.0), 0)
    return m


def crown(cv, cx, cy, s):
    m = cv.mask()
    pts = [(-0.4, 0.25), (-0.42, -0.22), (-0.2, 0.0), (0.0, -0.34), (0.2, 0.0), (0.42, -0.22), (0.4, 0.25)]
    _poly(cv, m, [(cx + x * s, cy + y * s) for x, y in pts])
    for x, y in ((-0.42, -0.25), (0.0, -0.37), (0.42, -0.25)):
        _el(cv, m, (cx + (x - 0.07) * s, cy + (y - 0.07) * s, cx + (x + 0.07) * s, cy + (y + 0.07) * s))
    _rr(cv, m, (cx - s * 0.4, cy + s * 0.29, cx + s * 0.4, cy + s * 0.38), s * 0.02)
    return m


def equal(cv, cx, cy, s):
    m = cv.mask()
    for dy in (-0.12, 0.12):
        _stroke(cv, m, [(cx - s * 0.28, cy + dy * s), (cx + s * 0.28, cy + dy * s)], s * 0.13)
    return m


def sparkle(cv, cx, cy, s):
    m = cv.mask()
    pts = []
    for i in range(8):
        r = s * 0.5 if i % 2 == 0 else s * 0.12
        a = math.radians(-90 + i * 45)
        pts.append((cx + math.cos(a) * r, cy + math.sin(a) * r))
    _poly(cv, m, pts)
    return m


GLYPHS = {
    "pause": pause, "close": close, "plus": plus, "back": arrow_left, "down": arrow_down, "swap": swap,
    "tick": tick, "bolt": bolt, "star": star, "paw": paw, "heart": heart, "cart": cart, "person": person,
    "gift": gift, "gear": gear, "trophy": trophy, "medal": medal, "mail": envelope, "gamepad": gamepad,
    "note": note, "speaker": speaker, "slash": slash, "clock": clock, "flag": flag, "cards": cards,
    "lock": lock, "crown": crown, "equal": equal, "sparkle": sparkle,
}


def glyph(cv, name, cx, cy, s):
    return GLYPHS[name](cv, cx, cy, s)
