"""Buttons with words and glyphs, in the game's one style."""

from __future__ import annotations

import icons
from draw import BUTTON_COLOURS, WHITE, Canvas, _text_width, button, emoji, round_button

SQUEEZE = 0.8  # buttons and popup contents are shown 0.8 as high as wide


def text_button(w, h, colour, label, glyph=None, emoji_char=None, size=None, squeeze=SQUEEZE):
    """A pill button filling a w x h file, with a word and an optional glyph before it."""
    c = Canvas(w, h, squeeze)
    m = 3.0
    # 5 px from the sides and 6 units up from the bottom: room for a full, tight shadow that
    # fades out inside the picture
    top, bottom = m, c.dh - 2 * m
    bh = bottom - top
    depth = max(3.0, bh * 0.09)
    button(c, m + 2, top, c.dw - m - 2, bottom, colour, shadow_blur=depth * 0.35)
    outline = BUTTON_COLOURS[colour][3]
    cy = top + (bh - depth) / 2 + 1
    size = size or bh * 0.5
    lead = 0.0
    if glyph or emoji_char:
        lead = bh * 0.62
    text_w = c.dw - 2 * m - bh * 0.5 - lead
    while size > 8 and _text_width(label, size) + 2 * max(2.0, size * 0.09) > text_w:
        size -= 1
    tw = _text_width(label, size)
    total = tw + lead
    x0 = c.dw / 2 - total / 2
    if glyph:
        gm = glyph(c, x0 + lead * 0.42, cy, bh * 0.52)
        icons.glyph(c, gm, WHITE, outline + (255,), 1.6)
    elif emoji_char:
        c.paste(emoji(emoji_char), x0 + lead * 0.42, cy, bh * 0.56, bh * 0.56)
    c.text(x0 + lead + tw / 2, cy - size * 0.06, label, size, WHITE, outline + (255,), width=max(2.0, size * 0.09),
           shadow=1.5)
    return c.finish()


def round_icon_button(w, h, colour, glyph, caption=None, squeeze=SQUEEZE, glyph_scale=0.62):
    """A round button with a white glyph and an optional small word under it."""
    c = Canvas(w, h, squeeze)
    r = min(c.dw, c.dh) / 2 - 5
    cx, cy = c.dw / 2, c.dh / 2 - 1.5
    fcy, fr = round_button(c, cx, cy, r, colour)
    outline = BUTTON_COLOURS[colour][3] + (255,)
    if caption:
        gm = glyph(c, cx, fcy - fr * 0.16, fr * glyph_scale * 1.1)
        icons.glyph(c, gm, WHITE, outline, 1.6)
        c.text(cx, fcy + fr * 0.56, caption, fr * 0.34, WHITE, outline, width=2.0, max_width=fr * 1.5)
    else:
        gm = glyph(c, cx, fcy, fr * glyph_scale * 2.0)
        icons.glyph(c, gm, WHITE, outline, 2.0)
    return c.finish()
