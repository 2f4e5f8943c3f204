"""Drawing helpers shared by the picture generators.

Every picture is drawn on a Canvas in *display units*: the size the picture
has on screen after the node scale the game gives it.  Most buttons and popup
contents are shown squeezed vertically (the game's vertical factor 0.8 on
buttons, popup roots scaled (1.2, 0.96) or (1.3, 1.04), the board scaled
(1.2, 0.96)), so a canvas made with ``squeeze=0.8`` is drawn 0.8 times as high
as the final file and stretched back when saved: circles drawn on it look
round in the game.  Drawing happens at SUPER times the resolution and is
scaled down once at the end, which gives smooth edges.
"""

from __future__ import annotations

import math
from functools import lru_cache

from PIL import Image, ImageChops, ImageDraw, ImageFilter, ImageFont

SUPER = 4
FONT_FILE = "/usr/share/fonts/truetype/quicksand/Quicksand-Bold.ttf"
EMOJI_FILE = "/usr/share/fonts/truetype/noto/NotoColorEmoji.ttf"
EMOJI_SIZE = 109  # the one size the colour bitmaps of the emoji font come in

# The game's palette: bright candy colours with darker rims.
WHITE = (255, 255, 255, 255)
CREAM = (255, 248, 230, 255)
CREAM_DARK = (246, 226, 186, 255)
BROWN = (66, 34, 6, 255)  # the colour the game gives text on panels
RIM = (150, 82, 30, 255)
GOLD = (255, 204, 64, 255)

BUTTON_COLOURS = {
    # name: (top, bottom, rim, text outline)
    "green": ((128, 222, 72), (42, 160, 40), (20, 100, 26), (18, 92, 24)),
    "orange": ((255, 184, 64), (242, 118, 20), (168, 70, 10), (150, 60, 8)),
    "blue": ((100, 196, 255), (30, 120, 230), (16, 70, 160), (14, 62, 140)),
    "red": ((255, 120, 110), (222, 50, 56), (140, 20, 30), (120, 16, 26)),
    "purple": ((200, 130, 255), (130, 62, 220), (80, 30, 150), (70, 24, 130)),
    "gold": ((255, 228, 96), (250, 170, 20), (176, 104, 10), (150, 84, 6)),
    "teal": ((96, 224, 214), (20, 156, 160), (10, 96, 104), (8, 84, 92)),
    "grey": ((200, 206, 214), (128, 138, 150), (78, 86, 98), (70, 76, 88)),
    "pink": ((255, 160, 214), (236, 76, 150), (160, 30, 96), (140, 26, 84)),
}


def rgba(c, a=None):
    c = tuple(c)
    if len(c) == 3:
        c = c + (255,)
    if a is not None:
        c = c[:3] + (a,)
    return c


def mix(a, b, t):
    a, b = rgba(a), rgba(b)
    return tuple(round(a[i] + (b[i] - a[i]) * t) for i in range(4))


@lru_cache(maxsize=None)
def font(size: float) -> ImageFont.FreeTypeFont:
    return ImageFont.truetype(FONT_FILE, max(1, round(size)))


class Canvas:
    """A picture of ``w`` x ``h`` file pixels, drawn in display units."""

    def __init__(self, w: int, h: int, squeeze: float = 1.0, sup: int = SUPER):
        self.sup = sup
        self.w, self.h = w, h
        self.dw, self.dh = float(w), h * squeeze  # display units
        self.img = Image.new("RGBA", (round(self.dw * self.sup), round(self.dh * self.sup)), (0, 0, 0, 0))

    # -- coordinates -------------------------------------------------------
    def box(self, x0, y0, x1, y1):
        return [x0 * self.sup, y0 * self.sup, x1 * self.sup, y1 * self.sup]

    def layer(self) -> Image.Image:
        return Image.new("RGBA", self.img.size, (0, 0, 0, 0))

    def mask(self) -> Image.Image:
        return Image.new("L", self.img.size, 0)

    def put(self, layer: Image.Image):
        self.img = Image.alpha_composite(self.img, layer)

    def finish(self) -> Image.Image:
        return self.img.resize((self.w, self.h), Image.LANCZOS)

    # -- masks -------------------------------------------------------------
    def rrect_mask(self, x0, y0, x1, y1, r):
        m = self.mask()
        ImageDraw.Draw(m).rounded_rectangle(self.box(x0, y0, x1, y1), radius=r * self.sup, fill=255)
        return m

    def ellipse_mask(self, x0, y0, x1, y1):
        m = self.mask()
        ImageDraw.Draw(m).ellipse(self.box(x0, y0, x1, y1), fill=255)
        return m

    def polygon_mask(self, points):
        m = self.mask()
        ImageDraw.Draw(m).polygon([(x * self.sup, y * self.sup) for x, y in points], fill=255)
        return m

    # -- filling -------------------------------------------------------------
    def fill(self, m: Image.Image, colour, alpha: float = 1.0):
        layer = Image.new("RGBA", self.img.size, rgba(colour))
        if alpha != 1.0 or rgba(colour)[3] != 255:
            a = rgba(colour)[3] * alpha / 255.0
            m = m.point(lambda v: round(v * a))
        layer.putalpha(m)
        self.put(layer)

    def fill_vgradient(self, m: Image.Image, top, bottom, y0=None, y1=None):
        y0 = 0 if y0 is None else y0
        y1 = self.dh if y1 is None else y1
        self.fill_image(m, vgradient(self.img.size, top, bottom, y0 * self.sup, y1 * self.sup))

    def fill_image(self, m: Image.Image, image: Image.Image):
        layer = image.copy()
        a = ImageChops.multiply(layer.getchannel("A"), m)
        layer.putalpha(a)
        self.put(layer)

    def shadow(self, m: Image.Image, dx=0.0, dy=4.0, blur=4.0, alpha=0.35, colour=(0, 0, 0)):
        """A soft shadow of ``m``, moved by (dx, dy) and blurred.

        The shadow fades out inside the picture: where it would still show on
        the outermost pixels, its offset and blur are scaled down together, as
        little as needed.  A side that the shape itself reaches, or that is
        already opaque (a background), is left alone.
        """
        a = rgba(colour)[3] * alpha / 255.0
        sm = self._shadow_mask(m, dx, dy, blur, a)
        sides = _clear_sides(m) - _opaque_sides(self.img.getchannel("A"))
        if sides and not sides <= _clear_sides(self._small_alpha(sm)):
            lo, hi = 0.0, 1.0  # lo: the largest scale found to fit; at 0 the shadow lies under the shape
            for _ in range(8):
                k = (lo + hi) / 2
                if sides <= _clear_sides(self._small_alpha(self._shadow_mask(m, dx * k, dy * k, blur * k, a))):
                    lo = k
                else:
                    hi = k
            sm = self._shadow_mask(m, dx * lo, dy * lo, blur * lo, a)
        layer = Image.new("RGBA", self.img.size, rgba(colour))
        layer.putalpha(sm)
        self.put(layer)

    def _shadow_mask(self, m, dx, dy, blur, a):
        sm = Image.new("L", m.size, 0)
        sm.paste(m, (round(dx * self.sup), round(dy * self.sup)))
        if blur > 0:
            sm = sm.filter(ImageFilter.GaussianBlur(blur * self.sup))
        return sm.point(lambda v: round(v * a))

    def _small_alpha(self, a: Image.Image) -> Image.Image:
        """An alpha channel scaled down to file pixels, as finish() scales the picture."""
        return a.resize((self.w, self.h), Image.LANCZOS)

    def glow(self, m: Image.Image, radius, colour, alpha=0.8):
        g = m.filter(ImageFilter.MaxFilter(_odd(radius * self.sup))) if radius > 0 else m
        g = g.filter(ImageFilter.GaussianBlur(radius * self.sup * 0.6))
        self.fill(g, colour, alpha)

    # -- text ----------------------------------------------------------------
    def text(self, cx, cy, s, size, fill=WHITE, outline=None, width=0.0, shadow=0.0,
             anchor="mm", max_width=None):
        """Draws ``s`` centred on (cx, cy) in display units with the game's font."""
        size = float(size)
        if max_width is not None:
            while size > 8 and _text_width(s, size) + 2 * width > max_width:
                size -= 1
        f = font(size * self.sup)
        sw = round(width * self.sup)
        if shadow:
            layer = self.layer()
            ImageDraw.Draw(layer).text((cx * self.sup, (cy + shadow) * self.sup), s, font=f, anchor=anchor,
                                       fill=(0, 0, 0, 90), stroke_width=sw, stroke_fill=(0, 0, 0, 90))
            self.put(layer)
        layer = self.layer()
        ImageDraw.Draw(layer).text((cx * self.sup, cy * self.sup), s, font=f, anchor=anchor, fill=rgba(fill),
                                   stroke_width=sw, stroke_fill=rgba(outline or fill))
        self.put(layer)
        return size

    def paste(self, im: Image.Image, cx, cy, w=None, h=None):
        """Places ``im`` centred on (cx, cy), fitted inside w x h display units."""
        iw, ih = im.size
        if w is None and h is None:
            w, h = iw / self.sup, ih / self.sup
        k = min((w or 1e9) * self.sup / iw, (h or 1e9) * self.sup / ih)
        nw, nh = max(1, round(iw * k)), max(1, round(ih * k))
        im = im.resize((nw, nh), Image.LANCZOS)
        layer = self.layer()
        layer.alpha_composite(im, (round(cx * self.sup - nw / 2), round(cy * self.sup - nh / 2)))
        self.put(layer)


def _clear_sides(a: Image.Image):
    """The sides (0 top, 1 bottom, 2 left, 3 right) on which the alpha channel ``a`` is all clear."""
    return {i for i, s in enumerate(_border(a)) if s.getextrema()[1] == 0}


def _border(a: Image.Image):
    w, h = a.size
    return a.crop((0, 0, w, 1)), a.crop((0, h - 1, w, h)), a.crop((0, 0, 1, h)), a.crop((w - 1, 0, w, h))


def _opaque_sides(a: Image.Image):
    return {i for i, s in enumerate(_border(a)) if s.getextrema()[0] == 255}


def _odd(v):
    v = max(1, int(round(v)))
    return v if v % 2 else v + 1


def _text_width(s, size):
    f = font(size * SUPER)
    b = f.getbbox(s)
    return (b[2] - b[0]) / SUPER


def vgradient(size, top, bottom, y0=0.0, y1=None):
    w, h = size
    y1 = h if y1 is None else y1
    col = Image.new("RGBA", (1, h))
    px = col.load()
    top, bottom = rgba(top), rgba(bottom)
    span = max(1.0, y1 - y0)
    for y in range(h):
        t = min(1.0, max(0.0, (y - y0) / span))
        px[0, y] = mix(top, bottom, t)
    return col.resize((w, h))


@lru_cache(maxsize=None)
def emoji(ch: str) -> Image.Image:
    """The colour emoji ``ch`` cropped to its drawn pixels."""
    f = ImageFont.truetype(EMOJI_FILE, EMOJI_SIZE)
    im = Image.new("RGBA", (200, 170), (0, 0, 0, 0))
    ImageDraw.Draw(im).text((20, 20), ch, font=f, embedded_color=True)
    bbox = im.getchannel("A").point(lambda v: 255 if v > 8 else 0).getbbox()
    if bbox is None:
        raise ValueError(f"emoji font draws nothing for {ch!r}")
    return im.crop(bbox)


def outlined(im: Image.Image, width: float, colour=(255, 255, 255, 255)) -> Image.Image:
    """``im`` with a solid border of ``width`` pixels of its own size around its shape."""
    pad = int(math.ceil(width)) + 2
    big = Image.new("RGBA", (im.width + 2 * pad, im.height + 2 * pad), (0, 0, 0, 0))
    big.alpha_composite(im, (pad, pad))
    a = big.getchannel("A").filter(ImageFilter.MaxFilter(_odd(2 * width + 1)))
    a = a.filter(ImageFilter.GaussianBlur(0.8))
    border = Image.new("RGBA", big.size, rgba(colour))
    border.putalpha(a)
    border.alpha_composite(big)
    return border


# -- shapes drawn straight onto a canvas --------------------------------------

def button(c: Canvas, x0, y0, x1, y1, colour: str, radius=None, depth=None, shadow_blur=None):
    """A glossy candy button body; returns the mask of its face.

    The shadow falls ``depth * 0.6`` below it, blurred by ``shadow_blur`` (``depth * 0.7``
    unless given): a tighter blur leaves a full shadow on a button close to its picture's edges.
    """
    top, bottom, rim, _ = BUTTON_COLOURS[colour]
    h = y1 - y0
    r = h * 0.42 if radius is None else radius
    depth = max(3.0, h * 0.09) if depth is None else depth
    outer = c.rrect_mask(x0, y0, x1, y1, r)
    c.shadow(outer, dy=depth * 0.6, blur=depth * 0.7 if shadow_blur is None else shadow_blur, alpha=0.35)
    c.fill(outer, rim)
    face = c.rrect_mask(x0 + 2.5, y0 + 2.5, x1 - 2.5, y1 - depth, max(1, r - 2.5))
    c.fill_vgradient(face, mix(top, WHITE, 0.1), bottom, y0, y1 - depth)
    gloss = c.rrect_mask(x0 + h * 0.12, y0 + 4.5, x1 - h * 0.12, y0 + (h - depth) * 0.46,
                         max(1, (h - depth) * 0.22))
    c.fill_vgradient(gloss, (255, 255, 255, 150), (255, 255, 255, 25), y0, y0 + (h - depth) * 0.46)
    return face


def round_button(c: Canvas, cx, cy, r, colour: str):
    """A round glossy button; returns (face centre y, face radius)."""
    top, bottom, rim, _ = BUTTON_COLOURS[colour]
    depth = max(3.0, r * 0.14)
    outer = c.ellipse_mask(cx - r, cy - r, cx + r, cy + r)
    c.shadow(outer, dy=depth * 0.6, blur=depth * 0.8, alpha=0.35)
    c.fill(outer, rim)
    fr = r - 3
    fcy = cy - depth / 2
    # the face sits high on the rim, but never above it: a 2 px rim shows at the top
    face = c.ellipse_mask(cx - fr, max(fcy - fr + 1 - depth / 2, cy - r + 2), cx + fr, fcy + fr - depth / 2)
    c.fill_vgradient(face, mix(top, WHITE, 0.1), bottom, cy - r, cy + r)
    g = c.ellipse_mask(cx - fr * 0.72, fcy - fr * 0.92, cx + fr * 0.72, fcy - fr * 0.05)
    c.fill_vgradient(g, (255, 255, 255, 150), (255, 255, 255, 10), fcy - fr, fcy)
    return fcy - depth / 2, fr


def panel(c: Canvas, x0, y0, x1, y1, radius=36, body=CREAM, body2=CREAM_DARK, rim=RIM, rim_width=9):
    """A cream popup panel with a brown rim and soft shadow."""
    outer = c.rrect_mask(x0, y0, x1, y1, radius)
    c.shadow(outer, dy=8, blur=10, alpha=0.4)
    c.fill_vgradient(outer, mix(rim, WHITE, 0.15), mix(rim, (0, 0, 0), 0.2), y0, y1)
    inner = c.rrect_mask(x0 + rim_width, y0 + rim_width, x1 - rim_width, y1 - rim_width, radius - rim_width * 0.6)
    c.fill_vgradient(inner, body, body2, y0, y1)
    # a thin light line inside the rim
    line = ImageChops.subtract(inner, c.rrect_mask(x0 + rim_width + 3, y0 + rim_width + 3, x1 - rim_width - 3,
                                                   y1 - rim_width - 3, radius - rim_width * 0.6 - 3))
    c.fill(line, WHITE, 0.55)
    return inner


def ribbon(c: Canvas, cx, cy, w, h, colour: str, text: str, size=None):
    """A banner with folded ends carrying a title."""
    top, bottom, rim, outline = BUTTON_COLOURS[colour]
    tail = h * 0.55
    for side in (-1, 1):
        ex = cx + side * (w / 2 - tail * 0.2)
        pts = [(ex, cy - h * 0.2), (ex + side * tail * 1.3, cy - h * 0.2), (ex + side * tail * 0.9, cy + h * 0.3),
               (ex + side * tail * 1.3, cy + h * 0.8), (ex, cy + h * 0.8)]
        m = c.polygon_mask(pts)
        c.shadow(m, dy=3, blur=3, alpha=0.3)
        c.fill_vgradient(m, mix(bottom, (0, 0, 0), 0.15), mix(rim, (0, 0, 0), 0.1), cy - h * 0.2, cy + h * 0.8)
    body = c.rrect_mask(cx - w / 2, cy - h / 2, cx + w / 2, cy + h / 2, h * 0.18)
    c.shadow(body, dy=4, blur=4, alpha=0.35)
    c.fill(body, rim)
    face = c.rrect_mask(cx - w / 2 + 3, cy - h / 2 + 3, cx + w / 2 - 3, cy + h / 2 - 6, h * 0.15)
    c.fill_vgradient(face, mix(top, WHITE, 0.15), bottom, cy - h / 2, cy + h / 2)
    gloss = c.rrect_mask(cx - w / 2 + 10, cy - h / 2 + 6, cx + w / 2 - 10, cy - h * 0.05, h * 0.12)
    c.fill(gloss, WHITE, 0.22)
    c.text(cx, cy - 2, text, size or h * 0.56, WHITE, outline, width=max(2.0, h * 0.06),
           max_width=w - h * 0.4)


def star_points(cx, cy, r_out, r_in, n=5, rot=-90.0):
    pts = []
    for i in range(2 * n):
        r = r_out if i % 2 == 0 else r_in
        a = math.radians(rot + i * 180.0 / n)
        pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return pts


def star(c: Canvas, cx, cy, r, fill=GOLD, rim=(196, 120, 10), alpha=1.0):
    outer = c.polygon_mask(star_points(cx, cy, r, r * 0.5))
    outer = outer.filter(ImageFilter.MaxFilter(_odd(r * 0.18 * c.sup)))
    c.fill(outer, rim, alpha)
    inner = c.polygon_mask(star_points(cx, cy, r * 0.82, r * 0.41))
    c.fill_vgradient(inner, mix(fill, WHITE, 0.45), fill, cy - r, cy + r)


def text_mask(c: Canvas, cx, cy, s, size, width=0.0, anchor="mm"):
    m = c.mask()
    ImageDraw.Draw(m).text((cx * c.sup, cy * c.sup), s, font=font(size * c.sup), anchor=anchor, fill=255,
                           stroke_width=round(width * c.sup), stroke_fill=255)
    return m


def fancy_text(c: Canvas, cx, cy, s, size, top, bottom, outline, width=None, white_rim=True, max_width=None):
    """Big title lettering: gradient fill, dark outline, white outer rim, shadow."""
    if max_width is not None:
        while size > 8 and _text_width(s, size) + 2 * (width or size * 0.1) > max_width:
            size -= 1
    width = size * 0.1 if width is None else width
    fill = text_mask(c, cx, cy, s, size)
    dark = text_mask(c, cx, cy, s, size, width)
    if white_rim:
        rim = dark.filter(ImageFilter.MaxFilter(_odd(width * 0.9 * c.sup)))
        c.shadow(rim, dy=size * 0.06, blur=size * 0.04, alpha=0.4)
        c.fill(rim, WHITE)
    else:
        c.shadow(dark, dy=size * 0.05, blur=size * 0.03, alpha=0.4)
    c.fill(dark, outline)
    y0 = cy - size * 0.45
    c.fill_vgradient(fill, top, bottom, y0, cy + size * 0.35)
    shine = ImageChops.multiply(fill, c.polygon_mask([(0, 0), (c.dw, 0), (c.dw, cy - size * 0.08),
                                                      (0, cy - size * 0.02)]))
    c.fill(shine, WHITE, 0.25)
    return size
