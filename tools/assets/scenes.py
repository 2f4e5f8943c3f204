"""Full-screen pictures: the six theme backgrounds, the level list backdrop, the splash."""

from __future__ import annotations

import math
import random

from PIL import Image, ImageChops, ImageDraw, ImageFilter

from draw import WHITE, Canvas, mix, star_points

W, H = 768, 1024
SUP = 2

THEMES = ["Meadow", "Ocean", "Sunset", "Candy", "Night", "Snow"]


def _sky(c: Canvas, stops):
    w, h = c.img.size
    col = Image.new("RGBA", (1, h))
    px = col.load()
    for y in range(h):
        t = y / (h - 1)
        for i in range(len(stops) - 1):
            t0, c0 = stops[i]
            t1, c1 = stops[i + 1]
            if t0 <= t <= t1:
                px[0, y] = mix(c0, c1, (t - t0) / max(1e-6, t1 - t0))
                break
    c.put(col.resize((w, h)))


def _glow(c: Canvas, x, y, r, colour, alpha=0.8):
    m = c.ellipse_mask(x - r * 0.6, y - r * 0.6, x + r * 0.6, y + r * 0.6)
    m = m.filter(ImageFilter.GaussianBlur(r * 0.45 * c.sup))
    c.fill(m, colour, alpha)


def _hill_mask(c: Canvas, base, amp, waves, phase, bottom=None):
    bottom = c.dh if bottom is None else bottom
    pts = []
    n = 96
    for i in range(n + 1):
        x = c.dw * i / n
        y = base
        for k, (a, f) in enumerate(waves):
            y -= amp * a * math.sin(2 * math.pi * f * x / c.dw + phase * (k + 1))
        pts.append((x, y))
    pts += [(c.dw, bottom + 2), (0, bottom + 2)]
    return c.polygon_mask(pts), pts[: n + 1]


def _hill(c: Canvas, base, amp, waves, phase, top, bottom, rim=None):
    m, ridge = _hill_mask(c, base, amp, waves, phase)
    c.shadow(m, dy=-6, blur=10, alpha=0.12)
    c.fill_vgradient(m, top, bottom, base - amp, c.dh)
    if rim:
        line = c.mask()
        ImageDraw.Draw(line).line([(x * c.sup, (y + 2) * c.sup) for x, y in ridge], fill=255, width=4 * c.sup)
        c.fill(line.filter(ImageFilter.GaussianBlur(c.sup)), rim, 0.6)
    return ridge


def _cloud(c: Canvas, x, y, s, alpha=0.95):
    m = c.mask()
    d = ImageDraw.Draw(m)
    for dx, dy, r in ((-0.55, 0.1, 0.38), (-0.15, -0.18, 0.5), (0.35, -0.05, 0.42), (0.7, 0.15, 0.3),
                      (0.05, 0.18, 0.42)):
        d.ellipse(c.box(x + (dx - r) * s, y + (dy - r) * s, x + (dx + r) * s, y + (dy + r) * s), fill=255)
    d.rounded_rectangle(c.box(x - 0.85 * s, y + 0.05 * s, x + 0.95 * s, y + 0.45 * s), radius=0.2 * s * c.sup,
                        fill=255)
    c.shadow(m, dy=8, blur=8, alpha=0.12, colour=(40, 80, 160))
    c.fill(m, WHITE, alpha)
    under = c.ellipse_mask(x - 0.8 * s, y + 0.18 * s, x + 0.9 * s, y + 0.5 * s)
    c.fill(under, (214, 230, 250), 0.5 * alpha)


def _dots(c: Canvas, rng, count, y0, y1, rmin, rmax, colour, alpha, blur=0.0):
    m = c.mask()
    d = ImageDraw.Draw(m)
    for _ in range(count):
        x, y, r = rng.uniform(0, c.dw), rng.uniform(y0, y1), rng.uniform(rmin, rmax)
        d.ellipse(c.box(x - r, y - r, x + r, y + r), fill=255)
    if blur:
        m = m.filter(ImageFilter.GaussianBlur(blur * c.sup))
    c.fill(m, colour, alpha)


def meadow():
    c = Canvas(W, H, 1.0, SUP)
    rng = random.Random(1)
    _sky(c, [(0, (96, 190, 255)), (0.55, (190, 232, 255)), (1, (225, 246, 255))])
    _glow(c, 620, 150, 260, (255, 250, 200), 0.9)
    sun = c.ellipse_mask(560, 90, 680, 210)
    c.fill(sun, (255, 236, 140))
    for x, y, s in ((150, 250, 90), (560, 380, 70), (330, 120, 60), (700, 560, 55), (90, 520, 50)):
        _cloud(c, x, y, s)
    _hill(c, 690, 40, [(1, 1.3), (0.5, 2.7)], 0.4, (170, 228, 120), (120, 196, 90), (220, 250, 180))
    _hill(c, 790, 36, [(1, 0.9), (0.4, 2.1)], 1.7, (128, 210, 92), (84, 170, 66), (190, 240, 150))
    ridge = _hill(c, 890, 26, [(1, 1.6), (0.3, 3.3)], 2.9, (96, 192, 76), (58, 146, 54), (170, 230, 130))
    m = c.mask()
    d = ImageDraw.Draw(m)
    flowers = []
    for _ in range(70):
        x = rng.uniform(0, W)
        ry = min(p[1] for p in ridge if abs(p[0] - x) < 10)
        y = rng.uniform(ry + 20, H - 10)
        flowers.append((x, y, rng.choice([(255, 255, 255), (255, 220, 80), (255, 150, 190), (200, 160, 255)])))
    for x, y, col in flowers:
        f = c.mask()
        fd = ImageDraw.Draw(f)
        for k in range(5):
            a = 2 * math.pi * k / 5
            px, py = x + 4.5 * math.cos(a), y + 4.5 * math.sin(a)
            fd.ellipse(c.box(px - 3.5, py - 3.5, px + 3.5, py + 3.5), fill=255)
        c.fill(f, col, 0.9)
        d.ellipse(c.box(x - 2.2, y - 2.2, x + 2.2, y + 2.2), fill=255)
    c.fill(m, (255, 200, 60))
    return c.finish()


def ocean():
    c = Canvas(W, H, 1.0, SUP)
    rng = random.Random(2)
    _sky(c, [(0, (110, 226, 240)), (0.45, (36, 150, 214)), (1, (14, 64, 150))])
    for x0, w in ((80, 60), (260, 90), (470, 70), (640, 100)):
        m = c.polygon_mask([(x0, -10), (x0 + w, -10), (x0 + w * 2.6 - 120, H * 0.8), (x0 - 160, H * 0.8)])
        m = m.filter(ImageFilter.GaussianBlur(18 * c.sup))
        c.fill(m, WHITE, 0.16)
    _hill(c, 940, 22, [(1, 1.2), (0.4, 2.6)], 1.0, (246, 220, 160), (222, 186, 120))
    for i in range(9):
        x = 40 + i * 88 + rng.uniform(-20, 20)
        h = rng.uniform(120, 230)
        col = rng.choice([(40, 170, 100), (30, 140, 90), (90, 190, 90)])
        pts = []
        for k in range(21):
            t = k / 20
            pts.append((x + 14 * math.sin(t * 7 + i), H - 40 - h * t))
        m = c.mask()
        ImageDraw.Draw(m).line([(px * c.sup, py * c.sup) for px, py in pts], fill=255, width=16 * c.sup,
                               joint="curve")
        c.fill(m, col, 0.95)
    _hill(c, 1000, 12, [(1, 2.0)], 0.3, (236, 204, 140), (214, 170, 110))
    for _ in range(45):
        x, y, r = rng.uniform(0, W), rng.uniform(60, 900), rng.uniform(5, 20)
        ring = c.ellipse_mask(x - r, y - r, x + r, y + r)
        hole = c.ellipse_mask(x - r + 2.5, y - r + 2.5, x + r - 2.5, y + r - 2.5)
        c.fill(ImageChops.subtract(ring, hole), WHITE, 0.55)
        c.fill(hole, WHITE, 0.1)
        c.fill(c.ellipse_mask(x - r * 0.55, y - r * 0.6, x - r * 0.1, y - r * 0.2), WHITE, 0.7)
    return c.finish()


def sunset():
    c = Canvas(W, H, 1.0, SUP)
    _sky(c, [(0, (250, 104, 150)), (0.38, (255, 160, 96)), (0.62, (255, 206, 118)), (1, (255, 226, 160))])
    _glow(c, 384, 650, 420, (255, 240, 170), 0.9)
    c.fill(c.ellipse_mask(264, 530, 504, 770), (255, 230, 120))
    for y, w in ((160, 260), (250, 180), (380, 220)):
        m = c.rrect_mask(384 - w + (y % 7) * 30, y, 384 + w - 80, y + 16, 8)
        c.fill(m, (255, 210, 200), 0.45)
    _hill(c, 700, 50, [(1, 0.8), (0.3, 2.2)], 0.2, (220, 120, 140), (190, 96, 130))
    _hill(c, 800, 44, [(1, 1.1), (0.4, 2.4)], 1.4, (180, 84, 128), (150, 66, 118))
    _hill(c, 915, 34, [(1, 0.7), (0.3, 1.9)], 2.6, (128, 52, 108), (100, 40, 96))
    for x, base, s in ((120, 750, 1.0), (640, 770, 0.8)):
        m = c.mask()
        d = ImageDraw.Draw(m)
        d.rounded_rectangle(c.box(x - 9 * s, base - 90 * s, x + 9 * s, base + 30), radius=9 * s * c.sup, fill=255)
        d.rounded_rectangle(c.box(x - 34 * s, base - 60 * s, x - 22 * s, base - 20 * s), radius=6 * s * c.sup,
                            fill=255)
        d.rounded_rectangle(c.box(x - 34 * s, base - 30 * s, x, base - 18 * s), radius=6 * s * c.sup, fill=255)
        d.rounded_rectangle(c.box(x + 22 * s, base - 74 * s, x + 34 * s, base - 36 * s), radius=6 * s * c.sup,
                            fill=255)
        d.rounded_rectangle(c.box(x, base - 48 * s, x + 34 * s, base - 36 * s), radius=6 * s * c.sup, fill=255)
        c.fill(m, (120, 50, 100), 0.9)
    return c.finish()


def candy():
    c = Canvas(W, H, 1.0, SUP)
    rng = random.Random(4)
    _sky(c, [(0, (255, 186, 222)), (0.6, (236, 180, 255)), (1, (200, 170, 255))])
    m = c.mask()
    d = ImageDraw.Draw(m)
    for row in range(14):
        for col in range(9):
            x = col * 96 + (48 if row % 2 else 0)
            y = row * 84 + 20
            d.ellipse(c.box(x - 14, y - 14, x + 14, y + 14), fill=255)
    c.fill(m, WHITE, 0.22)
    _hill(c, 760, 30, [(1, 1.5), (0.5, 3.0)], 0.6, (160, 236, 214), (110, 210, 190), (230, 255, 245))
    ridge = _hill(c, 880, 26, [(1, 1.1), (0.4, 2.8)], 2.0, (255, 250, 252), (255, 214, 234), WHITE)
    colours = [(255, 90, 120), (255, 200, 60), (90, 200, 255), (140, 220, 90), (190, 120, 255)]
    for _ in range(120):
        x = rng.uniform(0, W)
        ry = min(p[1] for p in ridge if abs(p[0] - x) < 10)
        y = rng.uniform(ry + 14, H - 6)
        a = rng.uniform(0, math.pi)
        dx, dy = 7 * math.cos(a), 7 * math.sin(a)
        sm = c.mask()
        ImageDraw.Draw(sm).line([((x - dx) * c.sup, (y - dy) * c.sup), ((x + dx) * c.sup, (y + dy) * c.sup)],
                                fill=255, width=5 * c.sup)
        c.fill(sm, rng.choice(colours))
    for x, y, r in ((110, 640, 46), (660, 610, 40)):
        stick = c.rrect_mask(x - 5, y, x + 5, y + 150, 5)
        c.fill(stick, WHITE)
        disc = c.ellipse_mask(x - r, y - r, x + r, y + r)
        c.shadow(disc, dy=5, blur=5, alpha=0.2)
        c.fill(disc, (255, 120, 170))
        sw = c.mask()
        sd = ImageDraw.Draw(sw)
        for k in range(4):
            rr = r * (0.25 + 0.2 * k)
            sd.arc(c.box(x - rr, y - rr, x + rr, y + rr), k * 90, k * 90 + 220, fill=255, width=int(6 * c.sup))
        c.fill(sw, WHITE, 0.9)
    return c.finish()


def night():
    c = Canvas(W, H, 1.0, SUP)
    rng = random.Random(5)
    _sky(c, [(0, (18, 22, 66)), (0.55, (56, 40, 120)), (1, (104, 58, 150))])
    _dots(c, rng, 200, 0, 760, 0.8, 2.2, WHITE, 0.85)
    for _ in range(16):
        x, y, r = rng.uniform(20, W - 20), rng.uniform(20, 700), rng.uniform(6, 11)
        m = c.polygon_mask(star_points(x, y, r, r * 0.25, 4))
        c.glow(m, 4, (200, 210, 255), 0.5)
        c.fill(m, WHITE)
    _glow(c, 590, 190, 230, (220, 220, 255), 0.45)
    moon = ImageChops.subtract(c.ellipse_mask(520, 120, 660, 260), c.ellipse_mask(560, 100, 700, 240))
    c.fill(moon, (255, 244, 196))
    _hill(c, 760, 40, [(1, 1.0), (0.4, 2.5)], 0.9, (70, 48, 130), (56, 38, 110))
    _hill(c, 860, 34, [(1, 1.4), (0.3, 3.1)], 2.2, (48, 34, 100), (38, 26, 84))
    _hill(c, 950, 22, [(1, 0.9)], 0.1, (30, 22, 70), (22, 16, 56))
    _dots(c, rng, 26, 720, 980, 2.5, 4.0, (255, 240, 120), 0.9, 1.2)
    return c.finish()


def snow():
    c = Canvas(W, H, 1.0, SUP)
    rng = random.Random(6)
    _sky(c, [(0, (130, 190, 240)), (0.6, (196, 226, 250)), (1, (232, 244, 255))])
    _hill(c, 700, 46, [(1, 1.2), (0.4, 2.3)], 0.5, (236, 246, 255), (200, 222, 244), WHITE)
    ridge = _hill(c, 810, 38, [(1, 0.8), (0.4, 2.0)], 1.9, (248, 252, 255), (210, 230, 248), WHITE)
    for i in range(7):
        x = 50 + i * 112 + rng.uniform(-25, 25)
        ry = min(p[1] for p in ridge if abs(p[0] - x) < 10)
        s = rng.uniform(0.8, 1.2)
        base = ry + 30
        trunk = c.rrect_mask(x - 6 * s, base - 20 * s, x + 6 * s, base + 4, 3)
        c.fill(trunk, (120, 80, 50))
        for k, (wk, hk) in enumerate(((46, 40), (36, 36), (26, 32))):
            yb = base - 16 * s - k * 26 * s
            tri = c.polygon_mask([(x - wk * s, yb), (x + wk * s, yb), (x, yb - hk * s * 1.6)])
            c.fill(tri, (34, 120, 90))
            cap = c.polygon_mask([(x - wk * 0.45 * s, yb - hk * s * 0.9), (x + wk * 0.45 * s, yb - hk * s * 0.9),
                                  (x, yb - hk * s * 1.6)])
            c.fill(cap, WHITE)
    _hill(c, 920, 28, [(1, 1.3), (0.3, 2.9)], 3.0, (255, 255, 255), (220, 236, 250), WHITE)
    _dots(c, rng, 160, 0, H, 1.5, 4.5, WHITE, 0.85, 0.6)
    return c.finish()


BACKGROUNDS = [meadow, ocean, sunset, candy, night, snow]


def level_list_backdrop():
    c = Canvas(W, H, 1.0, SUP)
    rng = random.Random(7)
    _sky(c, [(0, (92, 176, 255)), (0.5, (126, 140, 246)), (1, (170, 110, 230))])
    m = c.mask()
    d = ImageDraw.Draw(m)
    for k in range(-8, 14):
        x = k * 90
        d.polygon([(x * c.sup, 0), ((x + 40) * c.sup, 0), ((x + 40 + 500) * c.sup, H * c.sup),
                   ((x + 500) * c.sup, H * c.sup)], fill=255)
    c.fill(m, WHITE, 0.06)
    for _ in range(22):
        x, y, r = rng.uniform(0, W), rng.uniform(0, H), rng.uniform(20, 70)
        c.fill(c.ellipse_mask(x - r, y - r, x + r, y + r), WHITE, 0.07)
    return c.finish()


def splash(logo: Image.Image, tile_row: Image.Image, portrait: bool, stretch: float):
    """The start picture: vertical stripes (they survive a vertical squeeze) and the logo.

    The splash draws this picture at full size and a second time over it,
    squeezed to ``1 / stretch`` of its height about the centre, so the logo is
    drawn ``stretch`` times as high as it should look.
    """
    w, h = (W, H) if portrait else (H, W)
    c = Canvas(w, h, 1.0, SUP)
    edge, centre = (64, 36, 140), (150, 96, 236)
    row = Image.new("RGBA", (c.img.width, 1))
    px = row.load()
    for x in range(c.img.width):
        t = abs(x / (c.img.width - 1) - 0.5) * 2
        px[x, 0] = mix(centre, edge, t * t)
    c.put(row.resize(c.img.size))
    m = c.mask()
    d = ImageDraw.Draw(m)
    for k in range(0, w // 48 + 1):
        x = k * 48
        d.rectangle([x * c.sup, 0, (x + 24) * c.sup, h * c.sup], fill=255)
    c.fill(m, WHITE, 0.05)
    pic = c.finish()
    lw = round(min(w * 0.78, h * 0.95))
    lh = round(logo.height * lw / logo.width)
    tw = round(lw * 0.8)
    th = round(tile_row.height * tw / tile_row.width)
    gap = round(lh * 0.08)
    top = (h - round((lh + gap + th) * stretch)) // 2
    logo = logo.resize((lw, round(lh * stretch)), Image.LANCZOS)
    pic.alpha_composite(logo, ((w - lw) // 2, top))
    row = tile_row.resize((tw, round(th * stretch)), Image.LANCZOS)
    pic.alpha_composite(row, ((w - tw) // 2, top + round((lh + gap) * stretch)))
    return pic


def theme_thumbnail(bg: Image.Image, w: int, h: int) -> Image.Image:
    """The middle of a background, cropped to w x h proportions."""
    bw, bh = bg.size
    ch = round(bw * h / w)
    if ch > bh:
        cw = round(bh * w / h)
        box = ((bw - cw) // 2, 0, (bw + cw) // 2, bh)
    else:
        top = round(bh * 0.52 - ch / 2)
        top = max(0, min(bh - ch, top))
        box = (0, top, bw, top + ch)
    return bg.crop(box).resize((w, h), Image.LANCZOS)
