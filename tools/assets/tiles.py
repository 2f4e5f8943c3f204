"""The tile box, its shade and the 65 tile pictures."""

from __future__ import annotations

from draw import Canvas, emoji, mix, outlined

# Kind k is drawn from TILE_EMOJI[k - 1].  A level uses up to 16 consecutive
# kinds, so neighbours in this list cycle through colours and shapes: red,
# green, yellow, blue, purple, orange, pink, black-and-white, and things that
# share a colour are kept at least a dozen places apart.
TILE_EMOJI = [
    ("apple", "\U0001F34E"), ("frog", "\U0001F438"), ("star", "\u2B50"), ("whale", "\U0001F433"),
    ("grapes", "\U0001F347"), ("fox", "\U0001F98A"), ("doughnut", "\U0001F369"), ("panda", "\U0001F43C"),
    ("cactus", "\U0001F335"), ("car", "\U0001F697"), ("banana", "\U0001F34C"), ("butterfly", "\U0001F98B"),
    ("eggplant", "\U0001F346"), ("carrot", "\U0001F955"), ("pig", "\U0001F437"), ("kite", "\U0001FA81"),
    ("strawberry", "\U0001F353"), ("clover", "\U0001F340"), ("bee", "\U0001F41D"), ("gem", "\U0001F48E"),
    ("octopus", "\U0001F419"), ("basketball", "\U0001F3C0"), ("blossom", "\U0001F338"), ("penguin", "\U0001F427"),
    ("cherries", "\U0001F352"), ("kiwi", "\U0001F95D"), ("sunflower", "\U0001F33B"), ("fish", "\U0001F420"),
    ("crystal ball", "\U0001F52E"), ("giraffe", "\U0001F992"), ("flamingo", "\U0001F9A9"), ("8-ball", "\U0001F3B1"),
    ("ladybird", "\U0001F41E"), ("turtle", "\U0001F422"), ("crown", "\U0001F451"), ("snowflake", "\u2744"),
    ("unicorn", "\U0001F984"), ("pumpkin", "\U0001F383"), ("lollipop", "\U0001F36D"), ("cow", "\U0001F42E"),
    ("rose", "\U0001F339"), ("avocado", "\U0001F951"), ("cheese", "\U0001F9C0"), ("cap", "\U0001F9E2"),
    ("alien", "\U0001F47E"), ("lion", "\U0001F981"), ("rabbit", "\U0001F430"), ("top hat", "\U0001F3A9"),
    ("watermelon", "\U0001F349"), ("dinosaur", "\U0001F996"), ("bell", "\U0001F514"), ("dolphin", "\U0001F42C"),
    ("mushroom", "\U0001F344"), ("parrot", "\U0001F99C"), ("cupcake", "\U0001F9C1"), ("koala", "\U0001F428"),
    ("rocket", "\U0001F680"), ("corn", "\U0001F33D"), ("chicken", "\U0001F414"), ("guitar", "\U0001F3B8"),
    ("lemon", "\U0001F34B"), ("monkey", "\U0001F435"), ("rainbow", "\U0001F308"), ("crab", "\U0001F980"),
    ("cookie", "\U0001F36A"),
]

BOX = 100  # file size of the tile box; the covering rule and the layouts assume it
ICON = 80  # file size of a tile picture, drawn at 0.8 inside the box
SQUEEZE = 0.8  # the board is shown at (1.2, 0.96): pictures are drawn 0.8 as high
FACE_RAISE = 3.0  # the face sits this far above the box centre (its lower rim is thicker)
ICON_MARGIN = 3.0  # clear units round a tile picture's sticker: its edges stay transparent
ICON_SHADOW = 2.0  # the sticker's shadow lies this far below it

FACE_TOP = (255, 253, 246)
FACE_BOTTOM = (247, 236, 212)
SIDE = (214, 168, 104)
SIDE_DARK = (170, 118, 60)


def _box_outline(c: Canvas):
    return c.rrect_mask(1.0, 0.8, c.dw - 1.0, c.dh - 0.8, 15)


def tile_box():
    c = Canvas(BOX, BOX, SQUEEZE)
    outer = _box_outline(c)
    c.fill_vgradient(outer, SIDE, SIDE_DARK)
    face = c.rrect_mask(3.2, 2.6, c.dw - 3.2, c.dh - 2 * FACE_RAISE - 2.0, 12.5)
    c.fill_vgradient(face, FACE_TOP, FACE_BOTTOM, 2, c.dh - 8)
    inner = c.rrect_mask(6.5, 5.2, c.dw - 6.5, c.dh - 2 * FACE_RAISE - 4.6, 10)
    c.fill_vgradient(inner, mix(FACE_TOP, (255, 255, 255), 0.6), FACE_TOP, 5, c.dh - 10)
    return c.finish()


def tile_shade():
    c = Canvas(BOX, BOX, SQUEEZE)
    c.fill(_box_outline(c), (24, 16, 40, 132))
    return c.finish()


def tile_icon(kind: int):
    name, ch = TILE_EMOJI[kind - 1]
    c = Canvas(ICON, ICON, SQUEEZE)
    pic = outlined(emoji(ch), 4, (255, 255, 255, 255))
    # the sticker, its white outline and its shadow stay ICON_MARGIN units inside the canvas
    # (the face's middle, FACE_RAISE / 0.8 above the canvas's, would cut the sticker's top)
    w, h = ICON - 2 * ICON_MARGIN, c.dh - 2 * ICON_MARGIN - ICON_SHADOW
    cy = ICON_MARGIN + h / 2
    sh = pic.copy()
    sh.putalpha(sh.getchannel("A").point(lambda v: v * 0.3))
    c.paste(_tint_black(sh), c.dw / 2, cy + ICON_SHADOW, w, h)
    c.paste(pic, c.dw / 2, cy, w, h)
    return c.finish()


def _tint_black(im):
    black = im.copy()
    a = black.getchannel("A")
    black.paste((40, 24, 10, 255), (0, 0, black.width, black.height))
    black.putalpha(a)
    return black
