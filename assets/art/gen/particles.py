"""Particle descriptions (property lists in the usual emitter key set) and their textures."""
from PIL import ImageFilter

import icons
from draw import blur_mask, Canvas, rounded_star_mask

TEX = 64  # master texture size


def tex_star():
    cv = Canvas(TEX, TEX)
    m = rounded_star_mask(cv, TEX / 2, TEX / 2 + 1, TEX * 0.46, TEX * 0.22, round_px=1.5)
    cv.fill_mask(blur_mask(m, cv.s(3)), (255, 255, 255, 140))
    cv.fill_mask(m, (255, 255, 255, 255))
    return cv.finish()


def tex_sparkle():
    cv = Canvas(TEX, TEX)
    m = icons.sparkle(cv, TEX / 2, TEX / 2, TEX * 0.96)
    cv.fill_mask(blur_mask(m, cv.s(2)), (255, 255, 255, 200))
    cv.fill_mask(m, (255, 255, 255, 255))
    dot = cv.ellipse_mask((TEX * 0.3, TEX * 0.3, TEX * 0.7, TEX * 0.7))
    cv.fill_mask(blur_mask(dot, cv.s(5)), (255, 255, 255, 255))
    return cv.finish()


def tex_glow():
    cv = Canvas(TEX, TEX)
    m = cv.ellipse_mask((TEX * 0.12, TEX * 0.12, TEX * 0.88, TEX * 0.88))
    cv.fill_mask(blur_mask(m, cv.s(TEX * 0.12)), (255, 255, 255, 255))
    return cv.finish()


def tex_confetti():
    cv = Canvas(TEX, TEX)
    m = cv.rrect_mask((TEX * 0.2, TEX * 0.34, TEX * 0.8, TEX * 0.66), TEX * 0.08)
    cv.fill_mask(m, (255, 255, 255, 255))
    return cv.finish()


def _base(**kw):
    p = {
        "maxParticles": 120, "angle": 90.0, "angleVariance": 360.0, "duration": 0.6,
        "blendFuncSource": 770, "blendFuncDestination": 1,
        "startColorRed": 1.0, "startColorGreen": 1.0, "startColorBlue": 1.0, "startColorAlpha": 1.0,
        "startColorVarianceRed": 0.0, "startColorVarianceGreen": 0.0, "startColorVarianceBlue": 0.0,
        "startColorVarianceAlpha": 0.0,
        "finishColorRed": 1.0, "finishColorGreen": 1.0, "finishColorBlue": 1.0, "finishColorAlpha": 0.0,
        "finishColorVarianceRed": 0.0, "finishColorVarianceGreen": 0.0, "finishColorVarianceBlue": 0.0,
        "finishColorVarianceAlpha": 0.0,
        "startParticleSize": 40.0, "startParticleSizeVariance": 10.0,
        "finishParticleSize": 10.0, "finishParticleSizeVariance": 0.0,
        "sourcePositionx": 0.0, "sourcePositiony": 0.0,
        "sourcePositionVariancex": 0.0, "sourcePositionVariancey": 0.0,
        "emitterType": 0, "gravityx": 0.0, "gravityy": 0.0,
        "speed": 300.0, "speedVariance": 80.0,
        "radialAcceleration": 0.0, "radialAccelVariance": 0.0,
        "tangentialAcceleration": 0.0, "tangentialAccelVariance": 0.0,
        "maxRadius": 0.0, "maxRadiusVariance": 0.0, "minRadius": 0.0, "minRadiusVariance": 0.0,
        "rotatePerSecond": 0.0, "rotatePerSecondVariance": 0.0,
        "particleLifespan": 1.0, "particleLifespanVariance": 0.3,
        "rotationStart": 0.0, "rotationStartVariance": 180.0,
        "rotationEnd": 0.0, "rotationEndVariance": 360.0,
    }
    p.update(kw)
    return p


# Sizes, speeds, distances and accelerations are in master pixels; they scale with the art.
SCALED_KEYS = ("startParticleSize", "startParticleSizeVariance", "finishParticleSize",
               "finishParticleSizeVariance", "sourcePositionVariancex", "sourcePositionVariancey",
               "gravityx", "gravityy", "speed", "speedVariance", "radialAcceleration",
               "radialAccelVariance", "tangentialAcceleration", "tangentialAccelVariance",
               "maxRadius", "maxRadiusVariance", "minRadius", "minRadiusVariance")

EFFECTS = {
    # Result screen: golden confetti and stars bursting from the top of the panel, falling.
    "pa_win": (tex_star, _base(
        maxParticles=160, duration=0.9, angle=90.0, angleVariance=70.0, speed=900.0, speedVariance=300.0,
        gravityy=-1500.0, particleLifespan=1.8, particleLifespanVariance=0.5,
        startParticleSize=56.0, startParticleSizeVariance=24.0, finishParticleSize=30.0,
        startColorRed=1.0, startColorGreen=0.82, startColorBlue=0.25,
        startColorVarianceRed=0.2, startColorVarianceGreen=0.35, startColorVarianceBlue=0.5,
        finishColorRed=1.0, finishColorGreen=0.6, finishColorBlue=0.4, finishColorAlpha=0.0,
        blendFuncSource=770, blendFuncDestination=771, rotationEndVariance=720.0)),
    # A won star lands: a quick ring of white-gold sparkles.
    "pa_star": (tex_sparkle, _base(
        maxParticles=60, duration=0.25, speed=420.0, speedVariance=120.0, particleLifespan=0.7,
        particleLifespanVariance=0.2, startParticleSize=64.0, startParticleSizeVariance=20.0,
        finishParticleSize=8.0, startColorRed=1.0, startColorGreen=0.95, startColorBlue=0.6,
        finishColorRed=1.0, finishColorGreen=0.8, finishColorBlue=0.2, radialAcceleration=-400.0)),
    # Energy bought: violet glows swirling outwards (radial emitter).
    "pa_energy": (tex_glow, _base(
        emitterType=1, maxParticles=90, duration=0.6, angle=90.0, angleVariance=360.0,
        maxRadius=260.0, maxRadiusVariance=60.0, minRadius=10.0, rotatePerSecond=220.0,
        rotatePerSecondVariance=60.0, particleLifespan=1.0, particleLifespanVariance=0.25,
        startParticleSize=48.0, startParticleSizeVariance=16.0, finishParticleSize=6.0,
        startColorRed=0.66, startColorGreen=0.42, startColorBlue=1.0,
        startColorVarianceRed=0.15, startColorVarianceGreen=0.15, startColorVarianceBlue=0.0,
        finishColorRed=1.0, finishColorGreen=0.85, finishColorBlue=0.3, finishColorAlpha=0.0)),
    # Set bought: a burst of golden coins glints falling down.
    "pa_buy": (tex_sparkle, _base(
        maxParticles=140, duration=0.5, angle=90.0, angleVariance=180.0, speed=700.0, speedVariance=250.0,
        gravityy=-1200.0, particleLifespan=1.2, particleLifespanVariance=0.4,
        startParticleSize=52.0, startParticleSizeVariance=18.0, finishParticleSize=16.0,
        startColorRed=1.0, startColorGreen=0.84, startColorBlue=0.2,
        startColorVarianceGreen=0.1, finishColorRed=1.0, finishColorGreen=0.95,
        finishColorBlue=0.6, finishColorAlpha=0.0)),
}


def build():
    """[(name, texture master, params)]"""
    return [(name, fn(), params) for name, (fn, params) in EFFECTS.items()]


def plist_params(params, scale, texture_name):
    out = dict(params)
    for k in SCALED_KEYS:
        out[k] = round(out[k] * scale, 3)
    out["textureFileName"] = texture_name
    return out
