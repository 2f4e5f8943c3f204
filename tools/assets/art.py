"""Every interface picture of the game, by file name.

Sizes that the game's rules depend on are named constants here and are
checked by tests/resources/resources_test.cpp:
  tile box 100 x 100, dimmer at least 384 x 586, level buttons one size with
  width <= 124 and height 117..175, boosters and their lock at most 88 high,
  pause buttons at most 80 high, theme items at most 150 x 214.
"""

from __future__ import annotations

import math

import numpy as np
from PIL import Image, ImageChops, ImageDraw, ImageFilter

import icons
import scenes
import tiles
from draw import (BROWN, BUTTON_COLOURS, GOLD, WHITE, Canvas, _odd, _text_width, button, emoji, fancy_text, mix,
                  outlined, panel, ribbon, round_button, star, star_points, text_mask)
from widgets import SQUEEZE, round_icon_button, text_button

GIFT = "\U0001F381"
HAND = "\U0001F446"
PADLOCK = "\U0001F512"

BOOSTER_W, BOOSTER_H = 96, 88
LEVEL_W, LEVEL_H = 114, 140
THEME_W, THEME_H = 140, 190
MENU_ROUND = (120, 150)
POPUP_BUTTON = (250, 90)
PAUSE_BUTTON = (260, 70)

BOOSTERS = {
    # name: (file, colour, glyph, word)
    "undo": ("QX_PA_Undo.png", "blue", icons.undo, "Undo"),
    "hint": ("QX_PA_Hint.png", "gold", icons.bulb, "Hint"),
    "shuffle": ("QX_PA_Replay.png", "green", icons.shuffle, "Shuffle"),
}


# -- play area -----------------------------------------------------------------

HUD_TOP = (122, 78, 214)
HUD_BOTTOM = (84, 48, 172)
HUD_RIM = (50, 26, 120)


def top_bar():
    """Header band across the top; the level label sits on its plaque at (382, 307) from the bottom."""
    w, h = 768, 388
    c = Canvas(w, h, 1.0)
    band = 132
    m = c.rrect_mask(-40, -60, w + 40, band, 46)
    c.shadow(m, dy=6, blur=8, alpha=0.3)
    c.fill(m, HUD_RIM)
    face = c.rrect_mask(-40, -60, w + 40, band - 6, 42)
    c.fill_vgradient(face, HUD_TOP, HUD_BOTTOM, 0, band)
    c.fill(c.rrect_mask(-40, band - 16, w + 40, band - 10, 3), WHITE, 0.18)
    cx, cy = 382, h - 307
    pw, ph = 290, 56
    plaque = c.rrect_mask(cx - pw / 2, cy - ph / 2, cx + pw / 2, cy + ph / 2, ph / 2)
    c.fill(plaque.filter(ImageFilter.MaxFilter(_odd(6 * c.sup))), (255, 255, 255, 120))
    c.fill_vgradient(plaque, (44, 20, 104), (70, 40, 150), cy - ph / 2, cy + ph / 2)
    for side in (-1, 1):
        star(c, cx + side * (pw / 2 - 24), cy, 13)
    return c.finish()


def bottom_bar():
    """Shelf behind the three boosters; only its upper 207 pixels are on screen."""
    w, h = 768, 340
    c = Canvas(w, h, 1.0)
    top = 14
    m = c.rrect_mask(-30, top, w + 30, h + 60, 52)
    c.shadow(m, dy=-5, blur=8, alpha=0.28)
    c.fill(m, HUD_RIM)
    face = c.rrect_mask(-30, top + 6, w + 30, h + 60, 48)
    c.fill_vgradient(face, HUD_TOP, HUD_BOTTOM, top, 207)
    c.fill(c.rrect_mask(-30, top + 12, w + 30, top + 18, 3), WHITE, 0.2)
    return c.finish()


def tray_bar():
    """The seven-slot tray; slot s is centred at x = 58 + 70 (s - 1), 3 px below the middle."""
    w, h = 540, 100
    c = Canvas(w, h, SQUEEZE)
    # 5 units up from the bottom: room below for a short shadow that fades out inside the picture
    outer = c.rrect_mask(5, 3, c.dw - 5, c.dh - 5, 24)
    c.shadow(outer, dy=3, blur=1.5, alpha=0.35)
    c.fill(outer, (120, 62, 24))
    face = c.rrect_mask(8, 5, c.dw - 8, c.dh - 9, 21)
    c.fill_vgradient(face, (236, 150, 70), (196, 102, 40), 4, c.dh - 7)
    c.fill(c.rrect_mask(14, 7, c.dw - 14, 14, 4), WHITE, 0.25)
    sy = (h / 2 + 3) * SQUEEZE
    for s in range(7):
        x = 58 + 70 * s
        slot = c.rrect_mask(x - 32, sy - 28, x + 32, sy + 28, 12)
        c.fill(slot, (110, 52, 18))
        inner = c.rrect_mask(x - 31, sy - 25, x + 31, sy + 28, 11)
        c.fill_vgradient(inner, (140, 72, 30), (176, 98, 46), sy - 28, sy + 28)
    return c.finish()


def booster(colour, glyph, word):
    c = Canvas(BOOSTER_W, BOOSTER_H, SQUEEZE)
    _booster_body(c, colour, glyph, word)
    # The count label is centred at (79, 72) from the lower-left corner and may show two digits:
    # the white face holds its whole line box (about 22 x 25 px at size 20), rounded square so
    # the digits' corners stay on white. The red rim shows at the sides and below; at the top,
    # 3.5 px under the picture's edge, it is a thin line.
    bx, by = 79, (BOOSTER_H - 72) * SQUEEZE
    fw, fh = 11.5, 9.6  # the face's half width and half height
    badge = c.rrect_mask(bx - fw - 2, by - fh - 0.4, bx + fw + 2, by + fh + 3, 8)
    c.shadow(badge, dy=1.5, blur=1.0, alpha=0.35)
    c.fill(badge, (220, 40, 60))
    c.fill(c.rrect_mask(bx - fw, by - fh, bx + fw, by + fh, 6), WHITE)
    return c.finish()


def _booster_body(c, colour, glyph, word):
    x0, y0, x1, y1 = 4, 5, 84, 67
    button(c, x0, y0, x1, y1, colour, radius=20, depth=5)
    outline = BUTTON_COLOURS[colour][3] + (255,)
    cx = (x0 + x1) / 2
    gm = glyph(c, cx, y0 + 23, 34)
    icons.glyph(c, gm, WHITE, outline, 1.6)
    c.text(cx, y0 + 48, word, 15, WHITE, outline, width=2.2, max_width=x1 - x0 - 8)


def booster_locked():
    c = Canvas(BOOSTER_W, BOOSTER_H, SQUEEZE)
    _booster_body(c, "grey", icons.padlock, "Locked")
    return c.finish()


def settings_button():
    return round_icon_button(84, 105, "blue", icons.gear)


def gift_button():
    c = Canvas(90, 112, SQUEEZE)
    pic = outlined(emoji(GIFT), 5)
    c.shadow(c.ellipse_mask(14, 62, 76, 84), blur=4, alpha=0.3)
    c.paste(pic, 45, 43, 80, 78)
    return c.finish()


def rays(size, colour, count=14, alpha=0.85):
    """Soft light rays for the spinning backdrops of gifts."""
    c = Canvas(size, size, 1.0)
    cx = cy = size / 2
    r = size / 2
    m = c.mask()
    d = ImageDraw.Draw(m)
    for k in range(count):
        a0 = 2 * math.pi * k / count
        a1 = a0 + math.pi / count * 0.9
        pts = [(cx * c.sup, cy * c.sup)]
        for t in range(9):
            a = a0 + (a1 - a0) * t / 8
            pts.append(((cx + r * math.cos(a)) * c.sup, (cy + r * math.sin(a)) * c.sup))
        d.polygon(pts, fill=255)
    fade = Image.new("L", m.size, 0)
    fd = ImageDraw.Draw(fade)
    steps = 40
    for i in range(steps):
        t = i / steps
        rr = r * (1 - t) * c.sup
        fd.ellipse([cx * c.sup - rr, cy * c.sup - rr, cx * c.sup + rr, cy * c.sup + rr], fill=round(255 * t ** 0.7))
    m = ImageChops.multiply(m, fade).filter(ImageFilter.GaussianBlur(2 * c.sup))
    c.fill(m, colour, alpha)
    core = c.ellipse_mask(cx - r * 0.35, cy - r * 0.35, cx + r * 0.35, cy + r * 0.35)
    c.fill(core.filter(ImageFilter.GaussianBlur(r * 0.2 * c.sup)), colour, 0.6)
    return c.finish()


def play_overlay():
    """Drawn over the whole play scene: clear, but for a faint shade in the far corners."""
    w, h = 768, 1024
    y, x = np.mgrid[0:h, 0:w]
    r = np.hypot((x + 0.5 - w / 2) / (w / 2), (y + 0.5 - h / 2) / (h / 2))  # 1 at the edge midpoints
    alpha = (np.clip((r - 1.0) / 0.42, 0, 1) ** 2 * 56).round().astype(np.uint8)
    img = Image.new("RGBA", (w, h), (20, 10, 40, 0))
    img.putalpha(Image.fromarray(alpha, "L"))
    return img


def hand(frame):
    """Tutorial hand: the fingertip is 55 px above the picture's centre; frame 2 presses down."""
    c = Canvas(100, 120, SQUEEZE)
    pic = outlined(emoji(HAND), 5)
    if frame == 1:
        c.paste(pic, 50, 48, 84, 90)
    else:
        ring = ImageChops.subtract(c.ellipse_mask(14, 3, 66, 23), c.ellipse_mask(19, 6.5, 61, 19.5))
        c.fill(ring, WHITE, 0.85)
        c.paste(pic, 50, 52, 78, 84)
    return c.finish()


# -- popups ----------------------------------------------------------------------

def dimmer():
    img = Image.new("RGBA", (400, 600), (0, 0, 0, 150))
    return img


def spinner():
    c = Canvas(100, 100, 1.0)
    n = 12
    for k in range(n):
        a = 2 * math.pi * k / n - math.pi / 2
        x, y = 50 + 36 * math.cos(a), 50 + 36 * math.sin(a)
        r = 5 + 4.5 * (k / (n - 1))
        m = c.ellipse_mask(x - r, y - r, x + r, y + r)
        c.shadow(m, dy=1.5, blur=1.5, alpha=0.3)
        c.fill(m, mix((140, 200, 255), WHITE, k / (n - 1)), 0.25 + 0.75 * k / (n - 1))
    return c.finish()


def popup_panel(w, h, title, colour, body_top=30):
    """A cream panel with a title ribbon across its top edge; returns the canvas."""
    c = Canvas(w, h, SQUEEZE)
    panel(c, 6, body_top, c.dw - 6, c.dh - 6, radius=34)
    ribbon(c, c.dw / 2, body_top + 6, c.dw * 0.74, 56, colour, title)
    return c


def win_panel():
    """Level won: label "Level N" at 170 px below the top, progress bar at 247, Next at 355."""
    c = popup_panel(480, 440, "Level Complete!", "green")
    for dx, dy, r in ((-62, 96, 20), (0, 88, 26), (62, 96, 20)):
        star(c, c.dw / 2 + dx, dy, r)
    return c.finish()


def progress_track():
    c = Canvas(350, 20, SQUEEZE)
    m = c.rrect_mask(0.5, 0.5, c.dw - 0.5, c.dh - 0.5, c.dh / 2)
    c.fill(m, (92, 48, 16))
    inner = c.rrect_mask(2, 2, c.dw - 2, c.dh - 1.5, c.dh / 2 - 2)
    c.fill_vgradient(inner, (70, 34, 10), (130, 78, 40), 0, c.dh)
    return c.finish()


def progress_fill():
    c = Canvas(342, 14, SQUEEZE)
    m = c.rrect_mask(0, 0, c.dw, c.dh, c.dh / 2)
    c.fill_vgradient(m, (190, 255, 90), (60, 190, 40), 0, c.dh)
    stripes = c.mask()
    d = ImageDraw.Draw(stripes)
    for x in range(-20, 360, 18):
        d.polygon([(x * c.sup, c.dh * c.sup), ((x + 8) * c.sup, c.dh * c.sup), ((x + 16) * c.sup, 0),
                   ((x + 8) * c.sup, 0)], fill=255)
    c.fill(ImageChops.multiply(stripes, m), WHITE, 0.22)
    c.fill(ImageChops.multiply(c.rrect_mask(4, 1.2, c.dw - 4, c.dh * 0.42, 3), m), WHITE, 0.45)
    return c.finish()


def tile_row(kinds, squeeze=1.0):
    """A few tiles side by side, as the board shows them."""
    box = tiles.tile_box()
    w = 100 * len(kinds) + 12 * (len(kinds) - 1)
    row = Image.new("RGBA", (w, 100), (0, 0, 0, 0))
    for i, k in enumerate(kinds):
        t = box.copy()
        t.alpha_composite(tiles.tile_icon(k).resize((64, 64), Image.LANCZOS), (18, 18))
        row.alpha_composite(t, (i * 112, 0))
    return row.resize((w, round(100 * 0.8 / squeeze)), Image.LANCZOS)


def small_gift():
    c = Canvas(80, 100, SQUEEZE)
    c.paste(outlined(emoji(GIFT), 5), 40, 40, 72, 70)
    return c.finish()


def loss_panel():
    """Level lost: the label "Restart the current level" sits 226 px below the top, Restart at 357."""
    c = popup_panel(480, 420, "Level Failed", "red")
    c.paste(outlined(emoji("\U0001F61F"), 5), c.dw / 2, 104, 74, 66)
    c.text(c.dw / 2, 150, "The tray is full!", 26, BROWN)
    return c.finish()


def instruction_page(kind):
    """How-to-play page of a newly unlocked booster; the Get button sits 436 px below the top."""
    _, colour, glyph, word = BOOSTERS[kind]
    text = {
        "undo": ["Sends the last tile in", "the tray back to the board."],
        "hint": ["Flies the tiles that finish", "a match into the tray."],
        "shuffle": ["Mixes up the pictures", "on the board. No tile moves."],
    }[kind]
    c = popup_panel(500, 540, "New Booster!", "purple")
    rays_img = rays(200, (255, 220, 120), alpha=0.7)
    c.paste(rays_img, c.dw / 2, 138, 200, 160)
    x0, x1, y0 = c.dw / 2 - 62, c.dw / 2 + 62, 88
    button(c, x0, y0, x1, y0 + 100, colour, radius=30, depth=7)
    outline = BUTTON_COLOURS[colour][3] + (255,)
    icons.glyph(c, glyph(c, c.dw / 2, y0 + 44, 62), WHITE, outline, 2.4)
    c.text(c.dw / 2, 222, word, 46, BROWN)
    for i, line in enumerate(text):
        c.text(c.dw / 2, 262 + i * 28, line, 25, (110, 70, 30))
    return c.finish()


def gift_title():
    c = Canvas(420, 100, SQUEEZE)
    fancy_text(c, c.dw / 2, c.dh / 2, "Free Gift!", 70, (255, 250, 160), (255, 170, 30), (170, 70, 10),
               max_width=c.dw - 20)
    return c.finish()


def reward_text(word):
    c = Canvas(360, 80, SQUEEZE)
    fancy_text(c, c.dw / 2, c.dh / 2 - 0.75, f"+1 {word}", 56, (220, 255, 150), (70, 200, 50), (20, 100, 20),
               max_width=c.dw - 16)
    return c.finish()


def gift_box(opened):
    c = Canvas(240, 300, SQUEEZE)
    pic = outlined(emoji(GIFT), 6)
    box_w, box_h = 200, 190
    k = min(box_w / pic.width, box_h / pic.height)
    pic = pic.resize((round(pic.width * k * c.sup), round(pic.height * k * c.sup)), Image.LANCZOS)
    cx, cy = c.dw / 2, c.dh / 2 + 6
    c.shadow(c.ellipse_mask(cx - 80, cy + 70, cx + 80, cy + 100), blur=6, alpha=0.3)
    x0, y0 = cx * c.sup - pic.width / 2, cy * c.sup - pic.height / 2
    if not opened:
        layer = c.layer()
        layer.alpha_composite(pic, (round(x0), round(y0)))
        c.put(layer)
        return c.finish()
    cut = round(pic.height * 0.42)
    lid, body = pic.crop((0, 0, pic.width, cut)), pic.crop((0, cut, pic.width, pic.height))
    # the light from the open box: drawn as an unmoved shadow, whose blur is kept inside the picture
    c.shadow(c.ellipse_mask(cx - 70, cy - 100, cx + 70, cy + 10), dy=0, blur=18, alpha=0.95, colour=(255, 240, 150))
    for dx, dy, r in ((-58, -62, 13), (62, -80, 11), (22, -92, 16), (-20, -34, 8), (40, -40, 9)):
        m = c.polygon_mask(star_points(cx + dx, cy + dy, r, r * 0.3, 4))
        c.glow(m, 3, (255, 255, 200), 0.7)
        c.fill(m, WHITE)
    layer = c.layer()
    layer.alpha_composite(body, (round(x0), round(y0 + cut)))
    c.put(layer)
    lid = lid.rotate(20, resample=Image.BICUBIC, expand=True)
    # the lid flies up and to the left, its top (bow, outline) 5 units under the picture's
    lid_top = lid.getchannel("A").getbbox()[1]
    layer = c.layer()
    layer.alpha_composite(lid, (round(x0 - 30 * c.sup), round(5 * c.sup) - lid_top))
    c.put(layer)
    return c.finish()


def booster_panel():
    """Counter plaque of the gift popup: the icon sits left, the count at (115, 29)."""
    c = Canvas(150, 58, SQUEEZE)
    m = c.rrect_mask(4, 3, c.dw - 4, c.dh - 3, (c.dh - 6) / 2)
    c.shadow(m, dy=2, blur=2, alpha=0.3)
    c.fill(m, (255, 255, 255, 230))
    inner = c.rrect_mask(7, 6, c.dw - 7, c.dh - 6, (c.dh - 12) / 2)
    c.fill_vgradient(inner, (70, 40, 150), (110, 70, 200), 0, c.dh)
    return c.finish()


def booster_panel_icon(kind):
    _, colour, glyph, _ = BOOSTERS[kind]
    c = Canvas(150, 58, SQUEEZE)
    cx, cy, r = 38, c.dh / 2, c.dh / 2 - 3
    fcy, fr = round_button(c, cx, cy, r, colour)
    icons.glyph(c, glyph(c, cx, fcy, fr * 1.25), WHITE, BUTTON_COLOURS[colour][3] + (255,), 1.2)
    return c.finish()


def pause_panel():
    """Pause popup: Continue, Restart, Theme and Home lie 148, 228, 308, 388 px below the top."""
    c = popup_panel(340, 470, "Paused", "blue")
    return c.finish()


def theme_panel():
    """Theme picker: two rows of three items, 243 and 457 px below the top; close at the corner."""
    c = popup_panel(520, 580, "Themes", "pink", body_top=34)
    return c.finish()


def theme_item(n, bg, selected):
    c = Canvas(THEME_W, THEME_H, SQUEEZE)
    name = scenes.THEMES[n - 1]
    frame = (255, 200, 40) if selected else WHITE
    # 6 units up from the bottom: room below for a short shadow that fades out inside the picture
    outer = c.rrect_mask(5, 3, c.dw - 5, c.dh - 6, 16)
    c.shadow(outer, dy=3, blur=1.5, alpha=0.35)
    c.fill(outer, frame)
    c.fill(ImageChops.subtract(outer, c.rrect_mask(7, 5, c.dw - 7, c.dh - 8, 14)),
           (210, 130, 0) if selected else (180, 160, 140))
    ix0, iy0, ix1, iy1 = 9, 9, c.dw - 9, c.dh - 34
    thumb = scenes.theme_thumbnail(bg, round((ix1 - ix0) * c.sup), round((iy1 - iy0) * c.sup / SQUEEZE))
    thumb = thumb.resize((round((ix1 - ix0) * c.sup), round((iy1 - iy0) * c.sup)), Image.LANCZOS)
    window = c.rrect_mask(ix0, iy0, ix1, iy1, 10)
    layer = c.layer()
    layer.paste(thumb, (round(ix0 * c.sup), round(iy0 * c.sup)))
    c.fill_image(window, layer)
    band_colour = "gold" if selected else "purple"
    c.text(c.dw / 2, c.dh - 20.5, name, 19, WHITE if selected else (80, 50, 150),
           BUTTON_COLOURS[band_colour][3] + (255,) if selected else None, width=2.0 if selected else 0)
    if selected:
        cx, cy, r = c.dw - 22, 24, 15
        fcy, fr = round_button(c, cx, cy, r, "green")
        icons.glyph(c, icons.check(c, cx, fcy, fr * 1.3), WHITE, (18, 92, 24, 255), 1.2)
    return c.finish()


def theme_lock_veil():
    """Covers a locked theme item: darkened picture and a padlock above the middle."""
    c = Canvas(THEME_W, THEME_H, SQUEEZE)
    c.fill(c.rrect_mask(9, 9, c.dw - 9, c.dh - 34, 10), (20, 10, 40), 0.55)
    c.paste(outlined(emoji(PADLOCK), 4), c.dw / 2, 46, 54, 50)
    return c.finish()


def theme_unlock_badge():
    return text_button(124, 44, "purple", "Unlock", icons.video, size=17)


def close_button():
    return round_icon_button(70, 88, "red", icons.close)


# -- main menu and level list ----------------------------------------------------------

TITLE_COLOURS = [(255, 90, 90), (255, 160, 40), (255, 210, 40), (110, 210, 70), (60, 190, 240), (90, 120, 250),
                 (180, 100, 240), (255, 110, 190)]


def logo(w=600, h=300, squeeze=SQUEEZE):
    """The game's name in candy letters over a ribbon."""
    c = Canvas(w, h, squeeze)
    name = "Corvalen"
    size = 118
    widths = [_text_width(ch, size) for ch in name]
    gap = -4
    total = sum(widths) + gap * (len(name) - 1)
    x = c.dw / 2 - total / 2
    cy = c.dh * 0.4
    rims, fills = [], []
    for i, ch in enumerate(name):
        lx = x + widths[i] / 2
        ly = cy + (-6 if i % 2 else 4)
        rims.append(text_mask(c, lx, ly, ch, size, 12))
        fills.append((text_mask(c, lx, ly, ch, size), ly, TITLE_COLOURS[i % len(TITLE_COLOURS)]))
        x += widths[i] + gap
    rim = rims[0]
    for m in rims[1:]:
        rim = ImageChops.lighter(rim, m)
    outer = rim.filter(ImageFilter.MaxFilter(_odd(10 * c.sup)))
    c.shadow(outer, dy=8, blur=5, alpha=0.35)
    c.fill(outer, WHITE)
    c.fill(rim, (70, 30, 120))
    for m, ly, col in fills:
        c.fill_vgradient(m, mix(col, WHITE, 0.35), mix(col, (0, 0, 0), 0.12), ly - size * 0.4, ly + size * 0.35)
        shine = ImageChops.multiply(m, c.rrect_mask(0, 0, c.dw, ly - size * 0.05, 0))
        c.fill(shine, WHITE, 0.22)
    ribbon(c, c.dw / 2, c.dh * 0.8, 330, 54, "purple", "TILE MATCH", 34)
    return c.finish()


def level_button(state):
    """Level button; the number label is centred at (57, 51) from the lower-left corner."""
    c = Canvas(LEVEL_W, LEVEL_H, SQUEEZE)
    colour = {"selected": "green", "open": "blue", "locked": "teal"}[state]
    top, bottom, rim, _ = BUTTON_COLOURS[colour]
    # 9 units in all round (all three states, so the grid is one size): room for the selected
    # one's halo and every button's shadow to fade out inside the picture
    x0, y0, x1, y1 = 9, 9, c.dw - 9, c.dh - 9
    if state == "selected":
        # a light halo: the shape grown by 2.5 units, blurred, in pale yellow
        c.shadow(c.rrect_mask(x0 - 2.5, y0 - 2.5, x1 + 2.5, y1 + 2.5, 26.5), dy=0, blur=1.5, alpha=0.9,
                 colour=(255, 255, 160))
    button(c, x0, y0, x1, y1, colour, radius=24, depth=7)
    ny = (LEVEL_H - 51) * SQUEEZE
    disc = c.ellipse_mask(c.dw / 2 - 35, ny - 25, c.dw / 2 + 35, ny + 25)
    c.fill(disc, (0, 0, 0), 0.12)
    if state == "locked":
        icons.glyph(c, icons.padlock(c, c.dw / 2, 27, 30), WHITE, rim + (255,), 1.4)
        c.fill(c.rrect_mask(x0 + 3, y0 + 3, x1 - 3, y1 - 9, 20), (30, 40, 50), 0.25)
    else:
        n = 3 if state == "open" else 1
        for i in range(n):
            dx = (i - (n - 1) / 2) * 28
            star(c, c.dw / 2 + dx, 26 - (0 if i == 1 or n == 1 else -3), 12 if n == 3 else 15,
                 GOLD if state == "open" else (255, 240, 120))
    return c.finish()


def level_title():
    c = Canvas(440, 120, SQUEEZE)
    ribbon(c, c.dw / 2, c.dh / 2 - 5, 340, 62, "orange", "Select Level", 40)
    return c.finish()


def play_button():
    return text_button(300, 140, "green", "PLAY", icons.play, size=50)


def sound_switch(on):
    colour = "green" if on else "red"

    def g(c, x, y, s):
        return icons.speaker(c, x, y, s, on)

    return round_icon_button(*MENU_ROUND, colour, g, "Sound")


def music_switch(on):
    colour = "green" if on else "red"

    def g(c, x, y, s):
        m = icons.note(c, x, y, s)
        return m if on else icons.slash(c, m, x, y, s)

    return round_icon_button(*MENU_ROUND, colour, g, "Music")


def more_games():
    return round_icon_button(*MENU_ROUND, "blue", icons.grid, "More")


# -- particles ------------------------------------------------------------------------

def particle_star():
    c = Canvas(64, 64, 1.0)
    m = c.polygon_mask(star_points(32, 33, 29, 13))
    m = m.filter(ImageFilter.MaxFilter(_odd(3 * c.sup))).filter(ImageFilter.GaussianBlur(0.8 * c.sup))
    c.fill(m, WHITE)
    return c.finish()


def particle_sparkle():
    c = Canvas(64, 64, 1.0)
    glow = c.ellipse_mask(12, 12, 52, 52).filter(ImageFilter.GaussianBlur(7 * c.sup))
    c.fill(glow, WHITE, 0.6)
    m = c.polygon_mask(star_points(32, 32, 31, 5, 4))
    c.fill(m.filter(ImageFilter.GaussianBlur(0.6 * c.sup)), WHITE)
    return c.finish()


# -- the whole set ----------------------------------------------------------------------

def _theme_item_from_file(n, path, selected):
    return theme_item(n, Image.open(path).convert("RGBA"), selected)


def _text_button(*args, **kwargs):
    return text_button(*args, **kwargs)


def tasks(background_files):
    """[(file name, function, args, kwargs)] for every interface picture.

    ``background_files`` are the six theme backgrounds already written, which
    the theme picker shows in miniature.
    """
    t = []

    def add(name, fn, *args, **kwargs):
        t.append((name, fn, args, kwargs))

    add("QX_PA_Box.png", tiles.tile_box)
    add("QX_PA_Black_Box.png", tiles.tile_shade)
    for k in range(1, len(tiles.TILE_EMOJI) + 1):
        add(f"QX_PA_Icon_{k}.png", tiles.tile_icon, k)
    add("QX_PA_Title_1.png", top_bar)
    add("QX_PA_Title_2.png", bottom_bar)
    add("QX_PA_Panel_2.png", tray_bar)
    for kind in BOOSTERS:
        add(BOOSTERS[kind][0], booster_for, kind)
    add("QX_PA_Lock_Item.png", booster_locked)
    add("QX_PA_Setting.png", settings_button)
    add("QX_PA_Gift.png", gift_button)
    add("QX_PA_Ray.png", rays, 200, (255, 230, 120))
    add("Ad_BlackPart_120.png", play_overlay)
    add("PA_Hand_1.png", hand, 1)
    add("PA_Hand_2.png", hand, 2)
    for i, kind in enumerate(("undo", "hint", "shuffle"), start=1):
        add(f"QX_PA_instruction_{i}.png", instruction_page, kind)
    add("QX_PA_Get.png", _text_button, *POPUP_BUTTON, "green", "Got it!", icons.check)

    add("BlackBG.png", dimmer)
    add("LF_loading.png", spinner)
    add("QX_LCS_Popup.png", win_panel)
    add("QX_LCS_ProgressBG.png", progress_track)
    add("QX_LCS_Progress.png", progress_fill)
    add("QX_LCS_Gift.png", small_gift)
    add("QX_LCS_NEXT.png", _text_button, *POPUP_BUTTON, "green", "Next", icons.play)
    add("QX_LCS_Claim.png", _text_button, *POPUP_BUTTON, "gold", "Claim", emoji_char=GIFT)
    add("QX_LF_Popup.png", loss_panel)
    add("QX_LF_Restart.png", _text_button, *POPUP_BUTTON, "orange", "Restart", icons.restart)

    add("RS_Text_1.png", gift_title)
    for i, kind in REWARD_ORDER:
        add(f"RS_Text_{i + 1}.png", reward_text, BOOSTERS[kind][3])
        add(f"RS_WatchAds_{i}.png", _text_button, 300, 90, "purple", f"Get {BOOSTERS[kind][3]}", icons.video)
        add(f"PA_Panel_Icon_{i}.png", booster_panel_icon, kind)
    add("RS_Ray.png", rays, 460, (255, 236, 150), count=18)
    add("RS_GiftBox_1.png", gift_box, False)
    add("RS_GiftBox_2.png", gift_box, True)
    add("RS_Claim.png", _text_button, *POPUP_BUTTON, "green", "Claim", icons.check)
    add("RS_Close.png", _text_button, 200, 76, "red", "Close", icons.close)
    add("PA_Panel.png", booster_panel)

    add("Setting_Popup.png", pause_panel)
    add("Setting_Continue.png", _text_button, *PAUSE_BUTTON, "green", "Continue", icons.play)
    add("Setting_Restart.png", _text_button, *PAUSE_BUTTON, "orange", "Restart", icons.restart)
    add("Setting_Theme.png", _text_button, *PAUSE_BUTTON, "pink", "Theme", emoji_char="\U0001F3A8")
    add("Setting_Home.png", _text_button, *PAUSE_BUTTON, "blue", "Home", icons.home)

    add("Theme_Popup.png", theme_panel)
    for n in range(1, 7):
        add(f"Theme_Item_{n}.png", _theme_item_from_file, n, background_files[n - 1], False)
        add(f"Theme_Item_Selected_{n}.png", _theme_item_from_file, n, background_files[n - 1], True)
    add("Theme_Lock_1.png", theme_lock_veil)
    add("Theme_Lock_2.png", theme_unlock_badge)
    add("SS_Close.png", close_button)

    add("MS_Title.png", logo)
    add("MS_Play.png", play_button)
    add("MS_Sound_ON.png", sound_switch, True)
    add("MS_Sound_Off.png", sound_switch, False)
    add("MS_Music_ON.png", music_switch, True)
    add("MS_Music_Off.png", music_switch, False)
    add("MS_MoreGame.png", more_games)

    add("QX_LS_Back.png", round_icon_button, 84, 105, "orange", icons.back)
    add("QX_LS_Title.png", level_title)
    add("QX_LS_Selected.png", level_button, "selected")
    add("QX_LS_UnLock.png", level_button, "open")
    add("QX_LS_Lock.png", level_button, "locked")

    add("particle_star.png", particle_star)
    add("particle_sparkle.png", particle_sparkle)
    return t


def booster_for(kind):
    _, colour, glyph, word = BOOSTERS[kind]
    return booster(colour, glyph, word)


# The gift popup's reward types: 1 undo, 2 shuffle, 3 hint; type i shows
# "RS_WatchAds_i.png", "PA_Panel_Icon_i.png" and the reward text "RS_Text_(i+1).png".
REWARD_ORDER = ((1, "undo"), (2, "shuffle"), (3, "hint"))

