"""Rebuilds every file of resources/ from Debian packages and this folder's code.

Run through generate.sh, which installs the packages first.  The output is
the same bytes on every run with the same package versions.
"""

from __future__ import annotations

import os
import shutil
import subprocess
import sys
import tempfile
from concurrent.futures import ProcessPoolExecutor

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

import art  # noqa: E402
import audio  # noqa: E402
import particles  # noqa: E402
import scenes  # noqa: E402
from draw import EMOJI_FILE, FONT_FILE  # noqa: E402

FONT_NAME = "PellwinRounded-Bold.ttf"
SPLASH_SQUEEZE = 0.663  # the splash shows its picture a second time, at 0.663 of its height


def _save(img, path):
    # Pictures stay 8-bit truecolour (RGB when fully opaque, else RGBA), so any
    # PNG reader takes them; optipng below is told not to turn them into palettes.
    if img.mode == "RGBA" and img.getchannel("A").getextrema()[0] == 255:
        img = img.convert("RGB")
    img.save(path, optimize=True)


def _scene(name, dest):
    if name.startswith("QX_BG_"):
        img = scenes.BACKGROUNDS[int(name[6]) - 1]()
    elif name == "QX_LS_BG.png":
        img = scenes.level_list_backdrop()
    else:
        logo = art.logo(600, 300, 1.0)
        row = art.tile_row([1, 2, 3, 4, 5])
        portrait = name == "SpaceScreenPortrait.png"
        img = scenes.splash(logo, row, portrait, 1 / SPLASH_SQUEEZE if portrait else 1.0)
    _save(img, os.path.join(dest, name))
    return name


def _picture(job, dest):
    name, fn, args, kwargs = job
    _save(fn(*args, **kwargs), os.path.join(dest, name))
    return name


def _optimise(dest):
    pngs = sorted(f for f in os.listdir(dest) if f.endswith(".png"))
    cmd = "xargs -0 -n 4 -P {} optipng -quiet -o2 -strip all -nc -nb".format(os.cpu_count() or 4)
    subprocess.run(cmd, shell=True, cwd=dest, check=True, input=b"\0".join(p.encode() for p in pngs))


def _licences(dest):
    lic = os.path.join(dest, "LICENSES")
    os.makedirs(lic)
    shutil.copyfile("/usr/share/doc/fonts-quicksand/copyright", os.path.join(lic, "Quicksand-OFL-1.1.txt"))
    shutil.copyfile("/usr/share/common-licenses/Apache-2.0", os.path.join(lic, "NotoColorEmoji-Apache-2.0.txt"))
    shutil.copyfile("/usr/share/doc/fonts-noto-color-emoji/copyright",
                    os.path.join(lic, "NotoColorEmoji-debian-copyright.txt"))
    shutil.copyfile(os.path.join(HERE, "LICENSES.README.txt"), os.path.join(lic, "README.txt"))


def build(dest):
    scene_names = [f"QX_BG_{i}.png" for i in range(1, 7)] + ["QX_LS_BG.png", "SpaceScreenPortrait.png",
                                                               "SpaceScreenLandscape.png"]
    with ProcessPoolExecutor() as pool:
        list(pool.map(_scene, scene_names, [dest] * len(scene_names)))
        jobs = art.tasks([os.path.join(dest, f"QX_BG_{i}.png") for i in range(1, 7)])
        list(pool.map(_picture, jobs, [dest] * len(jobs), chunksize=2))
    _optimise(dest)
    audio.build(dest)
    for name, data in particles.build().items():
        with open(os.path.join(dest, name), "wb") as f:
            f.write(data)
    shutil.copyfile(FONT_FILE, os.path.join(dest, FONT_NAME))
    assert os.path.exists(EMOJI_FILE)
    names = sorted(f for f in os.listdir(dest) if os.path.isfile(os.path.join(dest, f)))
    with open(os.path.join(dest, "manifest.txt"), "w") as f:
        f.write("".join(n + "\n" for n in names))
    _licences(dest)


def main():
    target = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(HERE, "..", "..", "resources"))
    parent = os.path.dirname(target)
    with tempfile.TemporaryDirectory(dir=parent, prefix=".resources-") as stage:
        out = os.path.join(stage, "resources")
        os.makedirs(out)
        build(out)
        if os.path.isdir(target):
            shutil.rmtree(target)
        os.rename(out, target)
    total = sum(os.path.getsize(os.path.join(d, f)) for d, _, fs in os.walk(target) for f in fs)
    print(f"resources: {len(os.listdir(target))} entries, {total / 1e6:.2f} MB in {target}")


if __name__ == "__main__":
    main()
