"""Drawing primitives: supersampled shapes, outlines, shadows, gradients and emoji glyphs.

Every picture is drawn once at master size (the art of a 2048-pixel-high screen) on a canvas
that is SS times larger, then reduced; the pipeline scales the master to each resolution.
"""
import colorsys
import functools
import math

from PIL import Image, ImageChops, ImageDraw, ImageFilter, ImageFont

SS = 3  # supersampling factor of every canvas
EMOJI_FONT = "/usr/share/fonts/truetype/noto/NotoColorEmoji.ttf"


def rgb(hexstr, alpha=255):
    hexstr = hexstr.lstrip("#")
    return (int(hexstr[0:2], 16), int(hexstr[2:4], 16), int(hexstr[4:6], 16), alpha)


def shade(color, factor):
    """Darker (factor < 1) or lighter (factor > 1, towards white) version of a colour."""
    r, g, b = color[:3]
    a = color[3] if len(color) > 3 else 255
    if factor <= 1.0:
        return (int(r * factor), int(g * factor), int(b * factor), a)
    t = factor - 1.0
    return (int(r + (255 - r) * t), int(g + (255 - g) * t), int(b + (255 - b) * t), a)


def with_alpha(color, alpha):
    return (color[0], color[1], color[2], alpha)


def desaturate(img, keep=0.12, lighten=1.0):
    """Grey ("bw") variant: luminance with a trace of the original colour."""
    alpha = img.getchannel("A")
    grey = img.convert("L").convert("RGB")
    mixed = Image.blend(grey, img.convert("RGB"), keep)
    if lighten != 1.0:
        mixed = mixed.point(lambda v: min(255, int(v * lighten)))
    out = mixed.convert("RGBA")
    out.putalpha(alpha)
    return out


def hsv_color(h, s, v, alpha=255):
    r, g, b = colorsys.hsv_to_rgb(h % 1.0, s, v)
    return (int(r * 255), int(g * 255), int(b * 255), alpha)


class Canvas:
    """A master-size picture drawn at SS times its size; coordinates are master pixels."""

    def __init__(self, w, h):
        self.w, self.h = int(w), int(h)
        self.img = Image.new("RGBA", (self.w * SS, self.h * SS), (0, 0, 0, 0))

    # -- helpers -------------------------------------------------------------------------
    @staticmethod
    def s(v):
        return int(round(v * SS))

    def box(self, b):
        return [self.s(b[0]), self.s(b[1]), self.s(b[2]) - 1, self.s(b[3]) - 1]

    def pts(self, points):
        return [(self.s(x), self.s(y)) for x, y in points]

    def mask(self):
        return Image.new("L", self.img.size, 0)

    def layer(self):
        return Image.new("RGBA", self.img.size, (0, 0, 0, 0))

    def put(self, layer):
        self.img = Image.alpha_composite(self.img, layer)

    # -- masks ---------------------------------------------------------------------------
    def rrect_mask(self, b, r):
        m = self.mask()
        ImageDraw.Draw(m).rounded_rectangle(self.box(b), radius=self.s(r), fill=255)
        return m

    def ellipse_mask(self, b):
        m = self.mask()
        ImageDraw.Draw(m).ellipse(self.box(b), fill=255)
        return m

    def poly_mask(self, points):
        m = self.mask()
        ImageDraw.Draw(m).polygon(self.pts(points), fill=255)
        return m

    # -- painting ------------------------------------------------------------------------
    # Every operation works on the bounding box of its mask only: big canvases stay fast.
    def fill_mask(self, m, color):
        bb = m.getbbox()
        if bb is None:
            return
        a = color[3] if len(color) > 3 else 255
        mm = m.crop(bb)
        if a != 255:
            mm = mm.point(lambda v: v * a // 255)
        lay = Image.new("RGBA", mm.size, tuple(color[:3]) + (0,))
        lay.putalpha(mm)
        region = Image.alpha_composite(self.img.crop(bb), lay)
        self.img.paste(region, bb[:2])

    def gradient_mask(self, m, top, bottom, y0=0, y1=None):
        """Vertical gradient from colour top (at y0) to bottom (at y1) inside the mask."""
        bb = m.getbbox()
        if bb is None:
            return
        y1 = self.h if y1 is None else y1
        grad = vertical_gradient((bb[2] - bb[0], bb[3] - bb[1]), top, bottom, self.s(y0) - bb[1],
                                 self.s(y1) - bb[1])
        alpha = ImageChops.multiply(grad.getchannel("A"), m.crop(bb))
        grad.putalpha(alpha)
        region = Image.alpha_composite(self.img.crop(bb), grad)
        self.img.paste(region, bb[:2])

    def shadow(self, m, dx=0, dy=6, blur=8, color=(60, 30, 10, 110)):
        sh = blur_mask(m, self.s(blur), self.s(dx), self.s(dy))
        self.fill_mask(sh, color)

    def glow(self, m, blur, color):
        self.fill_mask(blur_mask(m, self.s(blur)), color)

    def line(self, points, color, width):
        lay = self.layer()
        d = ImageDraw.Draw(lay)
        d.line(self.pts(points), fill=color, width=self.s(width), joint="curve")
        r = self.s(width) / 2.0
        for x, y in self.pts(points):
            d.ellipse([x - r, y - r, x + r, y + r], fill=color)
        self.put(lay)

    def stroke_mask(self, points, width, closed=False):
        m = self.mask()
        d = ImageDraw.Draw(m)
        p = self.pts(points)
        if closed:
            p = p + [p[0]]
        d.line(p, fill=255, width=self.s(width), joint="curve")
        r = self.s(width) / 2.0
        for x, y in p:
            d.ellipse([x - r, y - r, x + r, y + r], fill=255)
        return m

    def paste(self, img, x, y, w=None, h=None):
        """Composite a master-size picture with its top-left corner at (x, y)."""
        if w is not None:
            img = img.resize((self.s(w), self.s(h)), Image.LANCZOS)
        else:
            img = img.resize((img.width * SS, img.height * SS), Image.LANCZOS)
        lay = self.layer()
        lay.paste(img, (self.s(x), self.s(y)))
        self.put(lay)

    def finish(self):
        return self.img.resize((self.w, self.h), Image.LANCZOS)


def vertical_gradient(size, top, bottom, y0, y1):
    """An image of the given size: colour top above row y0, bottom below row y1, blended between."""
    w, h = size
    span = max(1, y1 - y0)
    col = Image.new("RGBA", (1, h))
    px = col.load()
    for y in range(h):
        t = min(1.0, max(0.0, (y - y0) / float(span)))
        px[0, y] = tuple(int(top[k] + (bottom[k] - top[k]) * t) for k in range(4))
    return col.resize((w, h))


def blur_mask(m, radius, dx=0, dy=0):
    """Gaussian-blurred (and shifted) copy of a mask, computed on its bounding box only."""
    bb = m.getbbox()
    out = Image.new("L", m.size, 0)
    if bb is None:
        return out
    pad = int(radius * 3) + 2
    box = (max(0, bb[0] - pad), max(0, bb[1] - pad), min(m.size[0], bb[2] + pad), min(m.size[1], bb[3] + pad))
    part = m.crop(box)
    if radius > 0:
        part = part.filter(ImageFilter.GaussianBlur(radius))
    out.paste(part, (box[0] + dx, box[1] + dy))
    return out


def styled_shape(cv, m, color, rim=0.035, rim_px=None, shadow=True, gloss=True,
                 gradient=True, shadow_dy=5, shadow_blur=6):
    """Paints a shape the house way: soft shadow, darker rim, gradient body, top gloss."""
    if shadow:
        cv.shadow(m, dy=shadow_dy, blur=shadow_blur)
    cv.fill_mask(m, shade(color, 0.80))
    bbox = m.getbbox()
    if not bbox:
        return
    size = min(bbox[2] - bbox[0], bbox[3] - bbox[1])
    rim_w = rim_px * SS if rim_px is not None else max(2 * SS, size * rim)
    inner = inset_mask(m, rim_w)
    top_y = bbox[1] / SS
    bot_y = bbox[3] / SS
    if gradient:
        cv.gradient_mask(inner, shade(color, 1.12), shade(color, 0.94), top_y, bot_y)
    else:
        cv.fill_mask(inner, color)
    if gloss:
        gm = Image.new("L", m.size, 0)
        gh = (bbox[3] - bbox[1]) * 0.45
        ImageDraw.Draw(gm).rectangle([0, 0, m.size[0], bbox[1] + gh], fill=255)
        gm = ImageChops.multiply(gm, inset_mask(inner, rim_w * 0.6))
        gm = blur_mask(gm, rim_w * 0.5)
        cv.fill_mask(gm, (255, 255, 255, 60))


def inset_mask(m, px):
    """The mask shrunk by about px (supersampled) pixels: a blur kept only where fully inside."""
    if px <= 0:
        return m
    b = blur_mask(m, px / 2.1)
    return b.point(lambda v: max(0, min(255, (v - 238) * 15)))


@functools.lru_cache(maxsize=None)
def _emoji_font():
    return ImageFont.truetype(EMOJI_FONT, 109, layout_engine=ImageFont.Layout.RAQM)


@functools.lru_cache(maxsize=512)
def emoji(text):
    """The colour glyph of an emoji (sequence) as a tightly cropped RGBA picture."""
    font = _emoji_font()
    im = Image.new("RGBA", (200, 160), (0, 0, 0, 0))
    ImageDraw.Draw(im).text((10, 10), text, font=font, embedded_color=True)
    bb = im.getbbox()
    if bb is None:
        raise ValueError("emoji %r has no glyph" % text)
    return im.crop(bb)


def emoji_fit(text, w, h):
    """The glyph scaled to fit w x h master pixels (keeping proportions); returns img, size."""
    g = emoji(text)
    k = min(w / g.width, h / g.height)
    return g, (g.width * k, g.height * k)


def paw_points(cx, cy, size):
    """Ellipses (boxes) of a paw print: a pad and four toes, size = overall height."""
    s = size
    pad = (cx - 0.30 * s, cy - 0.02 * s, cx + 0.30 * s, cy + 0.44 * s)
    toes = []
    for ang, dist, rx, ry in ((-62, 0.40, 0.12, 0.15), (-22, 0.46, 0.12, 0.155),
                              (22, 0.46, 0.12, 0.155), (62, 0.40, 0.12, 0.15)):
        a = math.radians(ang)
        tx = cx + math.sin(a) * dist * s
        ty = cy + 0.06 * s - math.cos(a) * dist * s
        toes.append((tx - rx * s, ty - ry * s, tx + rx * s, ty + ry * s))
    return [pad] + toes


def paw_mask(cv, cx, cy, size, angle=0.0, into=None):
    """Mask of a paw print; drawn on a small tile and pasted into `into` (or a new mask)."""
    m = into if into is not None else cv.mask()
    half = size * 0.75
    tile = Image.new("L", (cv.s(2 * half), cv.s(2 * half)), 0)
    d = ImageDraw.Draw(tile)
    for b in paw_points(half, half, size):
        d.ellipse([cv.s(b[0]), cv.s(b[1]), cv.s(b[2]) - 1, cv.s(b[3]) - 1], fill=255)
    if angle:
        tile = tile.rotate(angle, resample=Image.BICUBIC)
    m.paste(255, (cv.s(cx - half), cv.s(cy - half)), tile)
    return m


def star_points(cx, cy, r_out, r_in, n=5, rot=-90.0):
    pts = []
    for i in range(n * 2):
        r = r_out if i % 2 == 0 else r_in
        a = math.radians(rot + i * 180.0 / n)
        pts.append((cx + math.cos(a) * r, cy + math.sin(a) * r))
    return pts


def rounded_star_mask(cv, cx, cy, r_out, r_in, n=5, rot=-90.0, round_px=4):
    m = cv.poly_mask(star_points(cx, cy, r_out, r_in, n, rot))
    if round_px:
        m = blur_mask(m, cv.s(round_px))
        m = m.point(lambda v: 255 if v > 140 else (0 if v < 100 else (v - 100) * 6))
    return m
