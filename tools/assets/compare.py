"""Compares two resources folders after a generator change.

    /usr/bin/python3 tools/assets/compare.py OLD_DIR NEW_DIR

Lists every file that differs, with the largest alpha on the outermost pixels
of each changed picture and the shadow it keeps below its shape (the largest
alpha 2 to 4 rows below the shape's flat bottom: the lowest row of opaque
pixels, over the columns where it lies; "-" when nothing in it is opaque),
before and after, and fails when a picture changed
its pixel size or a file appeared or went away: sizes set node sizes and
touch areas, so a redraw keeps them.
"""

from __future__ import annotations

import filecmp
import os
import sys

from PIL import Image


def _files(root):
    return sorted(os.path.relpath(os.path.join(d, f), root) for d, _, fs in os.walk(root) for f in fs)


def _edge_alpha(path):
    im = Image.open(path)
    if im.mode != "RGBA":
        return 255
    a = im.getchannel("A")
    w, h = a.size
    return max(a.crop(b).getextrema()[1] for b in ((0, 0, w, 1), (0, h - 1, w, h), (0, 0, 1, h), (w - 1, 0, w, h)))


def _shadow_below(path):
    im = Image.open(path)
    if im.mode != "RGBA":
        return "-"
    a = im.getchannel("A")
    w, h = a.size
    px = a.load()
    bottoms = {}
    for x in range(w):
        for y in range(h - 1, -1, -1):
            if px[x, y] >= 250:
                bottoms[x] = y
                break
    if not bottoms:
        return "-"
    low = max(bottoms.values())
    # row low + 1 still holds the shape's smoothed edge; the shadow is judged under it
    rows = range(low + 2, min(h, low + 5))
    return max((px[x, y] for x, b in bottoms.items() if b == low for y in rows), default=0)


def main(old, new):
    before, after = _files(old), _files(new)
    faults = [f"only in {old}: {f}" for f in sorted(set(before) - set(after))]
    faults += [f"only in {new}: {f}" for f in sorted(set(after) - set(before))]
    changed = [f for f in sorted(set(before) & set(after))
               if not filecmp.cmp(os.path.join(old, f), os.path.join(new, f), shallow=False)]
    for f in changed:
        line = f
        if f.endswith(".png"):
            a, b = Image.open(os.path.join(old, f)), Image.open(os.path.join(new, f))
            if a.size != b.size:
                faults.append(f"{f}: {a.size[0]} x {a.size[1]} became {b.size[0]} x {b.size[1]}")
            line += f"  {b.size[0]} x {b.size[1]}  edge alpha {_edge_alpha(os.path.join(old, f))} -> " \
                    f"{_edge_alpha(os.path.join(new, f))}  shadow {_shadow_below(os.path.join(old, f))} -> " \
                    f"{_shadow_below(os.path.join(new, f))}"
        print(line)
    print(f"{len(changed)} changed, {len(before)} before, {len(after)} after")
    for f in faults:
        print("FAULT:", f)
    return 1 if faults else 0


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    sys.exit(main(sys.argv[1], sys.argv[2]))
