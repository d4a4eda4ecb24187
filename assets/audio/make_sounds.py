"""Renders every game sound to OGG Vorbis: python3 make_sounds.py OUTPUT_DIR [NAME ...]

Effects are mono, the title music stereo, all at 44100 Hz. Each sound has its own fixed random
seed and Ogg stream serial number, so the same recipes give the same bytes.
"""

import os
import subprocess
import sys
import tempfile
import zlib

import numpy as np

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import music  # noqa: E402
from effects import RECIPES  # noqa: E402
from synth import fade_edges, normalise, trim_silence, write_wav  # noqa: E402

MUSIC = "Music1"
QUALITY = {MUSIC: "4"}
DEFAULT_QUALITY = "3"
# Peak level per effect; quiet, frequent sounds sit lower than the rewarding ones.
PEAK = {"Button": 0.55, "Flip": 0.5, "FlipMove": 0.5, "PlaceCards": 0.55, "Winstar_CISLA": 0.5,
        "TimeAlert": 0.6, "GiftShine": 0.6}
DEFAULT_PEAK = 0.7
LEAD_IN = 192  # samples, about 4 ms


def seed_of(name):
    return zlib.crc32(name.encode("utf-8"))


def render(name):
    rng = np.random.default_rng(seed_of(name))
    if name == MUSIC:
        return music.render(rng)
    samples = RECIPES[name](rng)
    samples = trim_silence(samples - np.mean(samples))
    samples = fade_edges(normalise(samples, PEAK.get(name, DEFAULT_PEAK)), fade_in=0.003)
    # A few milliseconds of silence in front keep the encoder's pre-echo of a sharp attack
    # from landing on the very first sample as a click.
    return np.concatenate([np.zeros(LEAD_IN), samples])


def encode(wav, ogg, name):
    serial = str(seed_of(name) & 0x7FFFFFFF)
    quality = QUALITY.get(name, DEFAULT_QUALITY)
    return subprocess.Popen(["oggenc", "--quiet", "-q", quality, "-s", serial, "-o", ogg, wav])


def main(argv):
    if len(argv) < 2:
        print(__doc__, file=sys.stderr)
        return 2
    out_dir = argv[1]
    names = argv[2:] or sorted(RECIPES) + [MUSIC]
    unknown = [n for n in names if n != MUSIC and n not in RECIPES]
    if unknown:
        print("unknown sounds: " + ", ".join(unknown), file=sys.stderr)
        return 2
    os.makedirs(out_dir, exist_ok=True)
    failed = []
    with tempfile.TemporaryDirectory() as tmp:
        jobs = []
        for name in names:
            wav = os.path.join(tmp, name + ".wav")
            write_wav(wav, render(name))
            jobs.append((name, encode(wav, os.path.join(out_dir, name + ".ogg.part"), name)))
        for name, job in jobs:
            if job.wait() != 0:
                failed.append(name)
                continue
            part = os.path.join(out_dir, name + ".ogg.part")
            os.replace(part, os.path.join(out_dir, name + ".ogg"))
    if failed:
        print("oggenc failed for: " + ", ".join(failed), file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
