"""Sound effects (sox) and the background music loop (numpy, then sox), encoded with lame."""

from __future__ import annotations

import os
import subprocess
import tempfile
import wave

import numpy as np

RATE = 44100


def _sox(*args):
    # -R: repeatable noise and dither, so every build writes the same bytes
    subprocess.run(["sox", "-R", "-V1", *args], check=True)


def _synth(path, *effects):
    _sox("-n", "-r", str(RATE), "-c", "1", "-b", "16", path, "synth", *effects)


def _mix(out, layers, *effects):
    """Mixes (file, delay seconds) layers into ``out`` and applies ``effects``."""
    with tempfile.TemporaryDirectory() as tmp:
        padded = []
        for i, (f, delay) in enumerate(layers):
            p = os.path.join(tmp, f"p{i}.wav")
            _sox(f, p, "pad", f"{delay:.3f}", "0")
            padded.append(p)
        if len(padded) == 1:
            _sox(padded[0], "-b", "16", out, *effects)
        else:
            _sox("-m", *padded, "-b", "16", out, *effects)


def _effects(tmp):
    """Returns {file name: wav path} for the short effects."""
    t = lambda n: os.path.join(tmp, n)  # noqa: E731
    out = {}

    # button tap: a short round pop
    _synth(t("pop.wav"), "0.07", "sine", "1500/620", "fade", "p", "0", "0.07", "0.06")
    _synth(t("click.wav"), "0.015", "pinknoise", "fade", "0", "0.015", "0.014", "gain", "-16")
    _mix(t("tap_button.wav"), [(t("pop.wav"), 0), (t("click.wav"), 0)], "norm", "-4", "pad", "0", "0.02")
    out["tap button.mp3"] = t("tap_button.wav")

    # tile tap: a wooden tock
    _synth(t("tock1.wav"), "0.14", "pluck", "784", "fade", "p", "0", "0.14", "0.12")
    _synth(t("tock2.wav"), "0.06", "sine", "1568", "fade", "p", "0", "0.06", "0.055", "gain", "-9")
    _mix(t("tap_tile.wav"), [(t("tock1.wav"), 0), (t("tock2.wav"), 0)], "highpass", "200", "norm", "-4")
    out["Tap (2).mp3"] = t("tap_tile.wav")

    # three of a kind vanish: a quick rising sparkle
    notes = [("1047", 0.0), ("1319", 0.05), ("1568", 0.10), ("2093", 0.15)]
    layers = []
    for i, (f, d) in enumerate(notes):
        p = t(f"cut{i}.wav")
        _synth(p, "0.16", "pluck", f, "fade", "p", "0", "0.16", "0.13")
        layers.append((p, d))
    _synth(t("shimmer.wav"), "0.4", "sine", "3136", "tremolo", "18", "80", "fade", "p", "0.02", "0.4", "0.34",
           "gain", "-14")
    layers.append((t("shimmer.wav"), 0.12))
    _mix(t("cut.wav"), layers, "pad", "0", "0.25", "reverb", "30", "50", "40", "norm", "-3")
    out["Tile_Cut.mp3"] = t("cut.wav")

    # level won: an arpeggio up to a held major chord
    layers = []
    for i, f in enumerate(["523.25", "659.25", "783.99", "1046.5"]):
        p = t(f"arp{i}.wav")
        _synth(p, "0.3", "pluck", f, "fade", "p", "0", "0.3", "0.25")
        layers.append((p, 0.12 * i))
    for i, f in enumerate(["523.25", "659.25", "783.99", "1046.5", "1318.5"]):
        p = t(f"chord{i}.wav")
        _synth(p, "1.1", "pluck", f, "fade", "p", "0", "1.1", "0.9", "gain", "-3")
        layers.append((p, 0.5))
        q = t(f"chordpad{i}.wav")
        _synth(q, "1.1", "sine", f, "fade", "p", "0.05", "1.1", "0.8", "gain", "-16")
        layers.append((q, 0.5))
    _mix(t("complete.wav"), layers, "pad", "0", "0.5", "reverb", "40", "50", "60", "norm", "-2")
    out["Level Complete.mp3"] = t("complete.wav")

    # popups: a soft swoosh up when opening, down when closing
    for name, sweep in (("PopupOpenSound.mp3", "320/960"), ("PopupCloseSound.mp3", "900/300")):
        a, b = t(name + "a.wav"), t(name + "b.wav")
        _synth(a, "0.22", "sine", sweep, "fade", "p", "0.03", "0.22", "0.12", "gain", "-2")
        _synth(b, "0.22", "pinknoise", "fade", "p", "0.06", "0.22", "0.12", "gain", "-24")
        w = t(name + ".wav")
        _mix(w, [(a, 0), (b, 0)], "norm", "-5")
        out[name] = w
    return out


# -- music --------------------------------------------------------------------------------

BPM = 100
BEAT = 60.0 / BPM
BAR = 4 * BEAT

NOTE = {"C": -9, "D": -7, "E": -5, "F": -4, "G": -2, "A": 0, "B": 2}


def hz(name: str) -> float:
    """'A4' -> 440.0"""
    semis = NOTE[name[0]] + 12 * (int(name[-1]) - 4)
    return 440.0 * 2 ** (semis / 12)


CHORDS = ["C", "G", "Am", "F", "C", "G", "F", "G", "Am", "F", "C", "G", "F", "G", "C", "G"]
CHORD_NOTES = {"C": ["C", "E", "G"], "G": ["G", "B", "D"], "Am": ["A", "C", "E"], "F": ["F", "A", "C"],
               "Em": ["E", "G", "B"]}

MELODY = [
    [(0, 1, "E5"), (1, 1, "G5"), (2, 1.5, "C6"), (3.5, 0.5, "A5")],
    [(0, 1.5, "G5"), (1.5, 0.5, "E5"), (2, 2, "D5")],
    [(0, 1, "C5"), (1, 1, "E5"), (2, 1, "A5"), (3, 1, "G5")],
    [(0, 2, "A5"), (2, 1, "G5"), (3, 1, "E5")],
    [(0, 1, "E5"), (1, 1, "G5"), (2, 1.5, "C6"), (3.5, 0.5, "D6")],
    [(0, 1.5, "D6"), (1.5, 0.5, "B5"), (2, 2, "G5")],
    [(0, 1, "A5"), (1, 1, "C6"), (2, 1, "A5"), (3, 1, "F5")],
    [(0, 2, "G5"), (2, 1, "D5"), (3, 1, "G5")],
    [(0, 1, "E5"), (1, 0.5, "D5"), (1.5, 0.5, "C5"), (2, 2, "A4")],
    [(0, 1, "C5"), (1, 1, "F5"), (2, 2, "A5")],
    [(0, 1, "G5"), (1, 1, "E5"), (2, 1, "C5"), (3, 1, "E5")],
    [(0, 3, "D5"), (3, 1, "G5")],
    [(0, 1, "A5"), (1, 1, "G5"), (2, 1, "F5"), (3, 1, "A5")],
    [(0, 1, "G5"), (1, 1, "B5"), (2, 2, "D6")],
    [(0, 3, "C6"), (3, 1, "G5")],
    [(0, 2, "D5"), (2, 1, "G5"), (3, 1, "B4")],
]


def _env(n, attack, tau):
    t = np.arange(n) / RATE
    e = np.exp(-t / tau)
    a = max(1, int(attack * RATE))
    e[:a] *= np.linspace(0, 1, a)
    return e


def _add(buf, start, sig):
    i = int(round(start * RATE))
    j = min(len(buf), i + len(sig))
    if j > i:
        buf[i:j] += sig[: j - i]


def _marimba(f, dur):
    n = int(dur * RATE)
    t = np.arange(n) / RATE
    return (np.sin(2 * np.pi * f * t) + 0.22 * np.sin(2 * np.pi * f * 3.93 * t) * _env(n, 0.001, 0.04)) \
        * _env(n, 0.003, 0.22)


def _bell(f, dur):
    n = int(dur * RATE)
    t = np.arange(n) / RATE
    index = 1.6 * _env(n, 0.001, 0.25)
    sig = np.sin(2 * np.pi * f * t + index * np.sin(2 * np.pi * 2 * f * t))
    return sig * _env(n, 0.006, 0.55 + 0.25 * dur)


def _bass(f, dur):
    n = int(dur * RATE)
    t = np.arange(n) / RATE
    return (np.sin(2 * np.pi * f * t) + 0.3 * np.sin(4 * np.pi * f * t)) * _env(n, 0.005, 0.35)


def _pad(freqs, dur):
    n = int(dur * RATE)
    t = np.arange(n) / RATE
    sig = np.zeros(n)
    for f in freqs:
        sig += np.sin(2 * np.pi * f * t) + np.sin(2 * np.pi * f * 1.004 * t)
    e = np.minimum(1.0, t / 0.35) * np.minimum(1.0, (dur - t) / 0.4).clip(0, 1)
    return sig * e / len(freqs)


def _kick(dur=0.25):
    n = int(dur * RATE)
    t = np.arange(n) / RATE
    f = 45 + 70 * np.exp(-t / 0.04)
    phase = 2 * np.pi * np.cumsum(f) / RATE
    return np.sin(phase) * _env(n, 0.002, 0.09)


def _shaker(rng, dur=0.06):
    n = int(dur * RATE)
    noise = rng.standard_normal(n)
    noise = np.diff(noise, prepend=0.0)  # brighter
    return noise * _env(n, 0.004, 0.018)


def _loop_once(buf, offset, rng):
    for bar, chord in enumerate(CHORDS):
        t0 = offset + bar * BAR
        tones = CHORD_NOTES[chord]
        root = tones[0]
        _add(buf, t0, 0.30 * _bass(hz(root + "2") * (2 if root in "CD" else 1), BEAT * 1.8))
        _add(buf, t0 + 2 * BEAT, 0.26 * _bass(hz(root + "2") * (2 if root in "CD" else 1), BEAT * 1.5))
        _add(buf, t0 + 3.5 * BEAT, 0.16 * _bass(hz(tones[2] + "2") * (2 if tones[2] in "CD" else 1), BEAT * 0.5))
        arp = [tones[0] + "4", tones[2] + "4", tones[0] + "5", tones[2] + "4",
               tones[1] + "4", tones[2] + "4", tones[0] + "5", tones[1] + "5"]
        for k, name in enumerate(arp):
            _add(buf, t0 + k * BEAT / 2, 0.10 * _marimba(hz(name), BEAT * 0.9))
        _add(buf, t0, 0.05 * _pad([hz(n + "4") for n in tones], BAR))
        for beat_start, dur, name in MELODY[bar]:
            _add(buf, t0 + beat_start * BEAT, 0.16 * _bell(hz(name), dur * BEAT + 0.4))
        for b in range(4):
            if b in (0, 2):
                _add(buf, t0 + b * BEAT, 0.30 * _kick())
            _add(buf, t0 + (b + 0.5) * BEAT, 0.035 * _shaker(rng))
            if b in (1, 3):
                _add(buf, t0 + b * BEAT, 0.05 * _shaker(rng, 0.12))


def _music(tmp):
    """The loop is rendered three times over and the middle copy kept, so the
    decays and echoes that run past its end are heard at its start: it loops
    without a seam."""
    length = len(CHORDS) * BAR
    buf = np.zeros(int(round(3 * length * RATE)) + RATE)
    rng = np.random.default_rng(7)
    for i in range(3):
        _loop_once(buf, i * length, rng)
    buf /= max(1e-9, np.abs(buf).max())
    raw = os.path.join(tmp, "music_raw.wav")
    with wave.open(raw, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes((buf * 0.7 * 32767).astype("<i2").tobytes())
    out = os.path.join(tmp, "music.wav")
    _sox(raw, "-b", "16", out, "reverb", "35", "50", "70", "trim", f"{length:.6f}", f"{length:.6f}", "norm", "-1")
    return out


def _encode(wav, mp3, kbps):
    subprocess.run(["lame", "--quiet", "-m", "m", "-b", str(kbps), "--noreplaygain", wav, mp3], check=True)


def build(dest):
    with tempfile.TemporaryDirectory() as tmp:
        for name, wav in _effects(tmp).items():
            _encode(wav, os.path.join(dest, name), 96)
        _encode(_music(tmp), os.path.join(dest, "Gralvik_BG_Music.mp3"), 64)
