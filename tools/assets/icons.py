"""White glyphs for buttons, drawn as masks in display units."""

from __future__ import annotations

import math

from PIL import ImageChops, ImageDraw, ImageFilter

from draw import SUPER, WHITE, Canvas, _odd, rgba


def _d(m):
    return ImageDraw.Draw(m)


def _pt(x, y):
    return (x * SUPER, y * SUPER)


def _line(m, pts, w):
    d = _d(m)
    d.line([_pt(*p) for p in pts], fill=255, width=round(w * SUPER), joint="curve")
    r = w / 2
    for x, y in (pts[0], pts[-1]):
        d.ellipse([(x - r) * SUPER, (y - r) * SUPER, (x + r) * SUPER, (y + r) * SUPER], fill=255)


def _arrow_head(m, tip, direction_deg, size):
    a = math.radians(direction_deg)
    fx, fy = math.cos(a), math.sin(a)
    px, py = -fy, fx
    x, y = tip
    base = (x - fx * size, y - fy * size)
    pts = [(x + fx * size * 0.15, y + fy * size * 0.15),
           (base[0] + px * size * 0.75, base[1] + py * size * 0.75),
           (base[0] - px * size * 0.75, base[1] - py * size * 0.75)]
    _d(m).polygon([_pt(*p) for p in pts], fill=255)


def _arc(m, cx, cy, r, start, end, w):
    """Thick arc from ``start`` to ``end`` degrees (clockwise on screen, 0 = right)."""
    d = _d(m)
    d.arc([(cx - r) * SUPER, (cy - r) * SUPER, (cx + r) * SUPER, (cy + r) * SUPER], start, end,
          fill=255, width=round(w * SUPER))
    for ang in (start,):
        a = math.radians(ang)
        x, y = cx + (r - w / 2) * math.cos(a), cy + (r - w / 2) * math.sin(a)
        d.ellipse([(x - w / 2) * SUPER, (y - w / 2) * SUPER, (x + w / 2) * SUPER, (y + w / 2) * SUPER], fill=255)


def glyph(c: Canvas, m, colour=WHITE, outline=(0, 0, 0, 90), outline_width=2.0, shadow=True):
    """Paints a glyph mask: soft shadow, dark rim, then the glyph colour."""
    if shadow:
        c.shadow(m, dy=2.0, blur=1.5, alpha=0.35)
    if outline_width > 0:
        rim = m.filter(ImageFilter.MaxFilter(_odd(2 * outline_width * SUPER + 1)))
        c.fill(rim, outline)
    c.fill(m, rgba(colour))


def play(c: Canvas, cx, cy, s):
    m = c.mask()
    pts = [(cx - s * 0.32, cy - s * 0.42), (cx + s * 0.45, cy), (cx - s * 0.32, cy + s * 0.42)]
    _d(m).polygon([_pt(*p) for p in pts], fill=255)
    return m.filter(ImageFilter.MaxFilter(_odd(s * 0.08 * SUPER)))


def close(c: Canvas, cx, cy, s):
    m = c.mask()
    k = s * 0.34
    _line(m, [(cx - k, cy - k), (cx + k, cy + k)], s * 0.2)
    _line(m, [(cx - k, cy + k), (cx + k, cy - k)], s * 0.2)
    return m


def back(c: Canvas, cx, cy, s):
    m = c.mask()
    w = s * 0.2
    _line(m, [(cx - s * 0.1, cy), (cx + s * 0.38, cy)], w)
    _arrow_head(m, (cx - s * 0.42, cy), 180, s * 0.4)
    return m


def restart(c: Canvas, cx, cy, s):
    """A circular arrow, turning clockwise."""
    m = c.mask()
    r = s * 0.4
    w = s * 0.16
    _arc(m, cx, cy, r, 20, 290, w)
    a = math.radians(290)
    tip = (cx + (r - w / 2) * math.cos(a), cy + (r - w / 2) * math.sin(a))
    _arrow_head(m, (tip[0] + s * 0.16, tip[1] + s * 0.08), 25, s * 0.3)
    return m


def undo(c: Canvas, cx, cy, s):
    """A hooked arrow pointing back to the left."""
    m = c.mask()
    w = s * 0.17
    r = s * 0.27
    ax, ay = cx + s * 0.1, cy + s * 0.06
    _d(m).arc([(ax - r) * SUPER, (ay - r) * SUPER, (ax + r) * SUPER, (ay + r) * SUPER], -90, 80,
              fill=255, width=round(w * SUPER))
    a = math.radians(80)
    ex, ey = ax + (r - w / 2) * math.cos(a), ay + (r - w / 2) * math.sin(a)
    _d(m).ellipse([(ex - w / 2) * SUPER, (ey - w / 2) * SUPER, (ex + w / 2) * SUPER, (ey + w / 2) * SUPER], fill=255)
    top = ay - r + w / 2
    _line(m, [(ax - s * 0.2, top), (ax, top)], w)
    _arrow_head(m, (ax - s * 0.5, top), 180, s * 0.32)
    return m


def shuffle(c: Canvas, cx, cy, s):
    """Two crossing arrows."""
    m = c.mask()
    w = s * 0.14
    x0, x1 = cx - s * 0.42, cx + s * 0.24
    y0, y1 = cy - s * 0.22, cy + s * 0.22

    def curve(ya, yb):
        pts = []
        for i in range(21):
            t = i / 20
            e = (1 - math.cos(math.pi * t)) / 2
            pts.append((x0 + (x1 - x0) * t, ya + (yb - ya) * e))
        return pts

    _line(m, curve(y1, y0), w)
    _line(m, curve(y0, y1), w)
    _arrow_head(m, (cx + s * 0.46, y0), 0, s * 0.3)
    _arrow_head(m, (cx + s * 0.46, y1), 0, s * 0.3)
    return m


def bulb(c: Canvas, cx, cy, s):
    m = c.mask()
    d = _d(m)
    r = s * 0.3
    by = cy - s * 0.1
    d.ellipse([(cx - r) * SUPER, (by - r) * SUPER, (cx + r) * SUPER, (by + r) * SUPER], fill=255)
    neck = [(cx - r * 0.62, by + r * 0.6), (cx + r * 0.62, by + r * 0.6), (cx + r * 0.45, cy + s * 0.26),
            (cx - r * 0.45, cy + s * 0.26)]
    d.polygon([_pt(*p) for p in neck], fill=255)
    d.rounded_rectangle([(cx - r * 0.5) * SUPER, (cy + s * 0.29) * SUPER, (cx + r * 0.5) * SUPER,
                         (cy + s * 0.36) * SUPER], radius=s * 0.03 * SUPER, fill=255)
    d.rounded_rectangle([(cx - r * 0.35) * SUPER, (cy + s * 0.39) * SUPER, (cx + r * 0.35) * SUPER,
                         (cy + s * 0.46) * SUPER], radius=s * 0.03 * SUPER, fill=255)
    # rays
    for ang in (-150, -120, -90, -60, -30):
        a = math.radians(ang)
        r0, r1 = r * 1.3, r * 1.62
        _line(m, [(cx + r0 * math.cos(a), by + r0 * math.sin(a)), (cx + r1 * math.cos(a), by + r1 * math.sin(a))],
              s * 0.07)
    return m


def gear(c: Canvas, cx, cy, s):
    m = c.mask()
    d = _d(m)
    r = s * 0.3
    teeth = 8
    for i in range(teeth):
        a = 2 * math.pi * i / teeth
        tw, tl = s * 0.1, s * 0.44
        ca, sa = math.cos(a), math.sin(a)
        pts = []
        for (u, v) in ((-tw, 0), (tw, 0), (tw * 0.8, tl), (-tw * 0.8, tl)):
            pts.append((cx + u * -sa + v * ca, cy + u * ca + v * sa))
        d.polygon([_pt(*p) for p in pts], fill=255)
    d.ellipse([(cx - r) * SUPER, (cy - r) * SUPER, (cx + r) * SUPER, (cy + r) * SUPER], fill=255)
    hole = s * 0.12
    d.ellipse([(cx - hole) * SUPER, (cy - hole) * SUPER, (cx + hole) * SUPER, (cy + hole) * SUPER], fill=0)
    return m


def home(c: Canvas, cx, cy, s):
    m = c.mask()
    d = _d(m)
    roof = [(cx - s * 0.46, cy - s * 0.02), (cx, cy - s * 0.42), (cx + s * 0.46, cy - s * 0.02)]
    _line(m, roof, s * 0.14)
    body = [(cx - s * 0.3, cy - s * 0.08), (cx, cy - s * 0.32), (cx + s * 0.3, cy - s * 0.08),
            (cx + s * 0.3, cy + s * 0.4), (cx - s * 0.3, cy + s * 0.4)]
    d.polygon([_pt(*p) for p in body], fill=255)
    d.rounded_rectangle([(cx - s * 0.09) * SUPER, (cy + s * 0.12) * SUPER, (cx + s * 0.09) * SUPER,
                         (cy + s * 0.42) * SUPER], radius=s * 0.04 * SUPER, fill=0)
    return m


def speaker(c: Canvas, cx, cy, s, on=True):
    m = c.mask()
    d = _d(m)
    x = cx - s * 0.22
    body = [(x - s * 0.22, cy - s * 0.13), (x - s * 0.05, cy - s * 0.13), (x + s * 0.16, cy - s * 0.34),
            (x + s * 0.16, cy + s * 0.34), (x - s * 0.05, cy + s * 0.13), (x - s * 0.22, cy + s * 0.13)]
    d.polygon([_pt(*p) for p in body], fill=255)
    if on:
        for r in (s * 0.2, s * 0.36):
            d.arc([(x + s * 0.16 - r) * SUPER, (cy - r) * SUPER, (x + s * 0.16 + r + s * 0.06) * SUPER,
                   (cy + r) * SUPER], -50, 50, fill=255, width=round(s * 0.08 * SUPER))
    else:
        k = s * 0.13
        ox = cx + s * 0.24
        _line(m, [(ox - k, cy - k), (ox + k, cy + k)], s * 0.09)
        _line(m, [(ox - k, cy + k), (ox + k, cy - k)], s * 0.09)
    return m


def note(c: Canvas, cx, cy, s):
    m = c.mask()
    d = _d(m)
    for hx, hy in ((cx - s * 0.22, cy + s * 0.27), (cx + s * 0.22, cy + s * 0.17)):
        d.ellipse([(hx - s * 0.14) * SUPER, (hy - s * 0.1) * SUPER, (hx + s * 0.14) * SUPER,
                   (hy + s * 0.1) * SUPER], fill=255)
    w = s * 0.07
    _line(m, [(cx - s * 0.1, cy + s * 0.26), (cx - s * 0.1, cy - s * 0.3)], w)
    _line(m, [(cx + s * 0.34, cy + s * 0.16), (cx + s * 0.34, cy - s * 0.4)], w)
    beam = [(cx - s * 0.135, cy - s * 0.3), (cx + s * 0.375, cy - s * 0.4), (cx + s * 0.375, cy - s * 0.26),
            (cx - s * 0.135, cy - s * 0.16)]
    d.polygon([_pt(*p) for p in beam], fill=255)
    return m


def slash(c: Canvas, m, cx, cy, s):
    """Strikes a glyph through: cuts a gap, then draws the bar."""
    k = s * 0.42
    gap = c.mask()
    _line(gap, [(cx - k, cy - k), (cx + k, cy + k)], s * 0.22)
    m = ImageChops.subtract(m, gap)
    _line(m, [(cx - k, cy - k), (cx + k, cy + k)], s * 0.1)
    return m


def video(c: Canvas, cx, cy, s):
    m = c.mask()
    d = _d(m)
    d.rounded_rectangle([(cx - s * 0.46) * SUPER, (cy - s * 0.32) * SUPER, (cx + s * 0.46) * SUPER,
                         (cy + s * 0.32) * SUPER], radius=s * 0.12 * SUPER, fill=255)
    tri = [(cx - s * 0.12, cy - s * 0.17), (cx + s * 0.2, cy), (cx - s * 0.12, cy + s * 0.17)]
    d.polygon([_pt(*p) for p in tri], fill=0)
    return m


def grid(c: Canvas, cx, cy, s):
    m = c.mask()
    d = _d(m)
    k = s * 0.2
    g = s * 0.05
    for ix in (-1, 1):
        for iy in (-1, 1):
            x, y = cx + ix * (k + g), cy + iy * (k + g)
            d.rounded_rectangle([(x - k) * SUPER, (y - k) * SUPER, (x + k) * SUPER, (y + k) * SUPER],
                                radius=k * 0.4 * SUPER, fill=255)
    return m


def check(c: Canvas, cx, cy, s):
    m = c.mask()
    _line(m, [(cx - s * 0.36, cy + s * 0.02), (cx - s * 0.1, cy + s * 0.28), (cx + s * 0.4, cy - s * 0.3)], s * 0.2)
    return m


def padlock(c: Canvas, cx, cy, s):
    m = c.mask()
    d = _d(m)
    d.arc([(cx - s * 0.25) * SUPER, (cy - s * 0.5) * SUPER, (cx + s * 0.25) * SUPER, (cy + s * 0.0) * SUPER],
          180, 360, fill=255, width=round(s * 0.11 * SUPER))
    for x in (cx - s * 0.25 + s * 0.055, cx + s * 0.25 - s * 0.055):
        _line(m, [(x, cy - s * 0.25), (x, cy - s * 0.02)], s * 0.11)
    d.rounded_rectangle([(cx - s * 0.36) * SUPER, (cy - s * 0.06) * SUPER, (cx + s * 0.36) * SUPER,
                         (cy + s * 0.44) * SUPER], radius=s * 0.08 * SUPER, fill=255)
    d.ellipse([(cx - s * 0.07) * SUPER, (cy + s * 0.08) * SUPER, (cx + s * 0.07) * SUPER, (cy + s * 0.22) * SUPER],
              fill=0)
    d.rectangle([(cx - s * 0.03) * SUPER, (cy + s * 0.15) * SUPER, (cx + s * 0.03) * SUPER, (cy + s * 0.32) * SUPER],
                fill=0)
    return m
