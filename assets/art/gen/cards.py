"""Card sets: the back "top<id>", the faces and the set icon "set<id>"."""
import json
import math
import os

from PIL import Image, ImageDraw, ImageFilter

from draw import (blur_mask, Canvas, emoji, hsv_color, paw_mask, rgb, shade, styled_shape, with_alpha,
                  inset_mask)

CARD_W, CARD_H = 300, 316
CARD_BOX = (7, 5, 293, 305)
CARD_R = 34
ICON = 340

HERE = os.path.dirname(os.path.abspath(__file__))


def load_sets():
    with open(os.path.join(HERE, "..", "sets.json"), encoding="utf-8") as f:
        return json.load(f)["sets"]


def face_frame_name(set_id, index):
    return "s%d_%02d" % (set_id, index + 1)


def disc_color(index):
    """Pastel disc colours: hues spread by the golden ratio so neighbours never look alike."""
    h = (0.07 + index * 0.618034) % 1.0
    s = 0.34 if index % 2 == 0 else 0.46
    v = 0.99 if index % 3 else 0.93
    return hsv_color(h, s, v)


def _card_body(cv, rim_color, top, bottom):
    m = cv.rrect_mask(CARD_BOX, CARD_R)
    cv.shadow(m, dy=3, blur=3.5, color=(40, 20, 10, 120))
    cv.fill_mask(m, rim_color)
    inner = cv.rrect_mask((CARD_BOX[0] + 6, CARD_BOX[1] + 6, CARD_BOX[2] - 6, CARD_BOX[3] - 6),
                          CARD_R - 6)
    cv.gradient_mask(inner, top, bottom, CARD_BOX[1], CARD_BOX[3])
    return inner


def draw_face(glyph, set_color, index):
    cv = Canvas(CARD_W, CARD_H)
    _card_body(cv, shade(set_color, 0.85), rgb("#fffbf2"), rgb("#f5e9d4"))
    cx, cy = CARD_W / 2.0, (CARD_BOX[1] + CARD_BOX[3]) / 2.0
    r = 118
    col = disc_color(index)
    disc = cv.ellipse_mask((cx - r, cy - r, cx + r, cy + r))
    cv.fill_mask(disc, shade(col, 0.90))
    inner = cv.ellipse_mask((cx - r + 5, cy - r + 5, cx + r - 5, cy + r - 5))
    cv.gradient_mask(inner, shade(col, 1.25), col, cy - r, cy + r)
    hl = cv.ellipse_mask((cx - r * 0.70, cy - r * 0.86, cx + r * 0.25, cy - r * 0.25))
    cv.fill_mask(blur_mask(hl, cv.s(14)), (255, 255, 255, 90))
    g = emoji(glyph)
    k = min(196.0 / g.width, 184.0 / g.height)
    gw, gh = g.width * k, g.height * k
    gx, gy = cx - gw / 2.0, cy - gh / 2.0
    big = g.resize((cv.s(gw), cv.s(gh)), Image.LANCZOS)
    sh = Image.new("L", cv.img.size, 0)
    sh.paste(big.getchannel("A"), (cv.s(gx + 2), cv.s(gy + 6)))
    cv.fill_mask(blur_mask(sh, cv.s(4)), (60, 30, 10, 70))
    lay = cv.layer()
    lay.paste(big, (cv.s(gx), cv.s(gy)))
    cv.put(lay)
    return cv.finish()


def draw_back(set_color):
    cv = Canvas(CARD_W, CARD_H)
    inner = _card_body(cv, shade(set_color, 0.72), shade(set_color, 1.18), shade(set_color, 0.92))
    # Paw-print pattern in the set's colour, clipped to the card.
    pat = cv.mask()
    step = 62
    row = 0
    y = CARD_BOX[1] + 18
    while y < CARD_BOX[3]:
        x = CARD_BOX[0] + 20 + (step / 2 if row % 2 else 0)
        col = 0
        while x < CARD_BOX[2]:
            ang = 25 if (row + col) % 2 == 0 else -20
            paw_mask(cv, x, y, 34, ang, into=pat)
            x += step
            col += 1
        y += step * 0.86
        row += 1
    from PIL import ImageChops
    pat = ImageChops.multiply(pat, inner)
    cv.fill_mask(pat, with_alpha(shade(set_color, 1.5), 130))
    # Inner frame line.
    frame = cv.rrect_mask((CARD_BOX[0] + 16, CARD_BOX[1] + 16, CARD_BOX[2] - 16, CARD_BOX[3] - 16),
                          CARD_R - 14)
    ring = ImageChops.subtract(frame, inset_mask(frame, cv.s(4)))
    cv.fill_mask(ring, (255, 255, 255, 150))
    # Centre badge: a cream medallion with a big paw in the set colour.
    cx, cy = CARD_W / 2.0, (CARD_BOX[1] + CARD_BOX[3]) / 2.0
    r = 74
    med = cv.ellipse_mask((cx - r, cy - r, cx + r, cy + r))
    cv.shadow(med, dy=4, blur=5, color=(30, 10, 0, 90))
    cv.fill_mask(med, shade(set_color, 0.78))
    med2 = cv.ellipse_mask((cx - r + 6, cy - r + 6, cx + r - 6, cy + r - 6))
    cv.gradient_mask(med2, rgb("#fffbf2"), rgb("#f3e3c8"), cy - r, cy + r)
    cv.fill_mask(paw_mask(cv, cx, cy - 4, 96), shade(set_color, 0.92))
    return cv.finish()


def draw_set_icon(set_color, back, face):
    """The set's button: a tile in the set colour with its back and first face fanned out."""
    cv = Canvas(ICON, ICON)
    tile = cv.rrect_mask((14, 12, ICON - 14, ICON - 18), 64)
    styled_shape(cv, tile, set_color, rim_px=7 * 3, shadow_dy=6, shadow_blur=6)
    # Soft rays behind the cards.
    glow = cv.ellipse_mask((60, 50, ICON - 60, ICON - 70))
    cv.fill_mask(blur_mask(glow, cv.s(26)), (255, 255, 255, 90))
    for img, angle, dx, dy in ((back, 14, -48, 6), (face, -9, 40, -4)):
        k = 0.66
        w, h = CARD_W * k, CARD_H * k
        big = img.resize((cv.s(w), cv.s(h)), Image.LANCZOS)
        rot = big.rotate(angle, resample=Image.BICUBIC, expand=True)
        x = ICON / 2.0 + dx - rot.width / (2.0 * 3)
        y = (ICON - 6) / 2.0 + dy - rot.height / (2.0 * 3)
        lay = cv.layer()
        lay.paste(rot, (cv.s(x), cv.s(y)))
        cv.put(lay)
    return cv.finish()


def draw_borderset():
    """Highlight ring drawn around a set icon that was just unlocked."""
    cv = Canvas(ICON, ICON)
    outer = cv.rrect_mask((4, 2, ICON - 4, ICON - 8), 74)
    inner = cv.rrect_mask((20, 18, ICON - 20, ICON - 24), 60)
    from PIL import ImageChops
    ring = ImageChops.subtract(outer, inner)
    cv.fill_mask(blur_mask(ring, cv.s(6)), rgb("#fff3a0", 255))
    cv.fill_mask(ring, rgb("#ffd23c", 230))
    return cv.finish()


def build_set(s):
    """Master frames of one card set: [(name, image)], back first, faces in sheet order."""
    color = rgb(s["color"])
    back = draw_back(color)
    frames = [("top%d" % s["id"], back)]
    for i, glyph in enumerate(s["faces"]):
        frames.append((face_frame_name(s["id"], i), draw_face(glyph, color, i)))
    # A set of the player's own photos has no packaged faces: its icon shows a stand-in face.
    icon_face = frames[1][1] if len(frames) > 1 else draw_face(s["icon_face"], color, 0)
    icon = draw_set_icon(color, back, icon_face)
    return frames, icon
