"""The two particle effects, as XML property lists for the engine's emitter.

docs/assets.md tells what every key means; the emitter reads these keys only.
"""

from __future__ import annotations

import plistlib

KEYS = [
    "textureFileName", "maxParticles", "duration", "particleLifespan", "particleLifespanVariance", "angle",
    "angleVariance", "speed", "speedVariance", "gravityx", "gravityy", "sourcePositionVariancex",
    "sourcePositionVariancey", "startParticleSize", "startParticleSizeVariance", "finishParticleSize",
    "startColorRed", "startColorGreen", "startColorBlue", "startColorAlpha", "finishColorRed", "finishColorGreen",
    "finishColorBlue", "finishColorAlpha", "rotationStart", "rotationEnd", "emissionRate",
]

EFFECTS = {
    # Win popup: golden stars drift down from the top edge of the screen, without end.
    "full_particle2.plist": {
        "textureFileName": "particle_star.png",
        "maxParticles": 160,
        "duration": -1.0,
        "particleLifespan": 5.5,
        "particleLifespanVariance": 1.0,
        "angle": 270.0,
        "angleVariance": 20.0,
        "speed": 150.0,
        "speedVariance": 50.0,
        "gravityx": 0.0,
        "gravityy": -20.0,
        "sourcePositionVariancex": 400.0,
        "sourcePositionVariancey": 10.0,
        "startParticleSize": 30.0,
        "startParticleSizeVariance": 12.0,
        "finishParticleSize": 16.0,
        "startColorRed": 1.0,
        "startColorGreen": 0.86,
        "startColorBlue": 0.3,
        "startColorAlpha": 1.0,
        "finishColorRed": 1.0,
        "finishColorGreen": 0.55,
        "finishColorBlue": 0.8,
        "finishColorAlpha": 0.0,
        "rotationStart": 0.0,
        "rotationEnd": 360.0,
        "emissionRate": 26.0,
    },
    # Theme picker: a short burst of twinkles over the chosen theme, over in 0.6 s.
    "sparkles.plist": {
        "textureFileName": "particle_sparkle.png",
        "maxParticles": 60,
        "duration": 0.6,
        "particleLifespan": 0.8,
        "particleLifespanVariance": 0.3,
        "angle": 90.0,
        "angleVariance": 180.0,
        "speed": 70.0,
        "speedVariance": 40.0,
        "gravityx": 0.0,
        "gravityy": -60.0,
        "sourcePositionVariancex": 60.0,
        "sourcePositionVariancey": 80.0,
        "startParticleSize": 34.0,
        "startParticleSizeVariance": 14.0,
        "finishParticleSize": 6.0,
        "startColorRed": 1.0,
        "startColorGreen": 1.0,
        "startColorBlue": 0.85,
        "startColorAlpha": 1.0,
        "finishColorRed": 1.0,
        "finishColorGreen": 0.8,
        "finishColorBlue": 0.3,
        "finishColorAlpha": 0.0,
        "rotationStart": 0.0,
        "rotationEnd": 90.0,
        "emissionRate": 90.0,
    },
}


def build():
    """Returns {file name: bytes}."""
    out = {}
    for name, values in EFFECTS.items():
        assert sorted(values) == sorted(KEYS), name
        out[name] = plistlib.dumps(values, fmt=plistlib.FMT_XML, sort_keys=False)
    return out
