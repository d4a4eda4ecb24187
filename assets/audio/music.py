"""The looping title tune: 16 bars of 4/4 at 120 beats per minute in C major (32 s, stereo).

The tune is rendered straight into a loop buffer: every note that rings past the last bar wraps
to the start, and the reverb is a circular convolution, so the last sample runs into the first
exactly as the music runs on. The loop point needs no fade and has no click.
"""

import numpy as np

from synth import RATE, convolve_circular, place_circular, reverb_ir
from voices import e_piano, hat, kick, marimba, pluck_bass, shaker, snare, soft_pad, bell

BPM = 120
BEATS_PER_BAR = 4
BARS = 16
BEAT = RATE * 60 // BPM  # samples per beat (a whole number at 44100 Hz)
LOOP = BEAT * BEATS_PER_BAR * BARS

CHORDS = {
    "C": ([60, 64, 67], 36), "Am": ([57, 60, 64], 45), "F": ([57, 60, 65], 41),
    "G": ([59, 62, 67], 43), "Em": ([59, 64, 67], 40), "G7": ([59, 62, 65, 67], 43),
}
PROGRESSION = ["C", "Am", "F", "G", "C", "Am", "F", "G",
               "F", "G", "Em", "Am", "F", "G", "C", "G7"]

# Melody per bar: (beat, length in beats, MIDI note).
MELODY = [
    [(0, 1, 76), (1, 0.5, 79), (1.5, 0.5, 81), (2, 1, 79), (3, 1, 76)],
    [(0, 1, 72), (1, 0.5, 76), (1.5, 0.5, 79), (2, 1.5, 81), (3.5, 0.5, 79)],
    [(0, 1, 77), (1, 0.5, 81), (1.5, 0.5, 84), (2, 1, 81), (3, 1, 77)],
    [(0, 1.5, 79), (1.5, 0.5, 77), (2, 0.5, 76), (2.5, 0.5, 74), (3, 1, 71)],
    [(0, 1, 76), (1, 0.5, 79), (1.5, 0.5, 81), (2, 1, 79), (3, 1, 76)],
    [(0, 1, 72), (1, 0.5, 76), (1.5, 0.5, 79), (2, 1, 84), (3, 1, 83)],
    [(0, 0.5, 81), (0.5, 0.5, 79), (1, 0.5, 77), (1.5, 0.5, 81), (2, 1, 84), (3, 0.5, 81),
     (3.5, 0.5, 77)],
    [(0, 2, 79), (2, 0.5, 74), (2.5, 0.5, 76), (3, 1, 77)],
    [(0, 1, 81), (1, 1, 77), (2, 0.5, 81), (2.5, 0.5, 84), (3, 1, 86)],
    [(0, 1.5, 83), (1.5, 0.5, 81), (2, 1, 79), (3, 1, 74)],
    [(0, 1, 76), (1, 0.5, 79), (1.5, 0.5, 83), (2, 1, 79), (3, 1, 76)],
    [(0, 1, 81), (1, 0.5, 76), (1.5, 0.5, 72), (2, 2, 76)],
    [(0, 0.5, 77), (0.5, 0.5, 81), (1, 0.5, 84), (1.5, 0.5, 81), (2, 0.5, 77), (2.5, 0.5, 81),
     (3, 1, 84)],
    [(0, 0.5, 83), (0.5, 0.5, 79), (1, 0.5, 74), (1.5, 0.5, 79), (2, 1, 83), (3, 1, 86)],
    [(0, 1.5, 84), (1.5, 0.5, 79), (2, 1, 76), (3, 1, 72)],
    [(0, 1, 74), (1, 0.5, 77), (1.5, 0.5, 79), (2, 0.5, 83), (2.5, 0.5, 86), (3, 1, 79)],
]


def beat_index(bar, beat):
    return int(round((bar * BEATS_PER_BAR + beat) * BEAT))


def beats_to_seconds(beats):
    return beats * 60.0 / BPM


class Mix:
    """Two loop buffers (left, right) and a reverb send."""

    def __init__(self):
        self.dry = np.zeros((2, LOOP))
        self.send = np.zeros((2, LOOP))

    def add(self, sound, at, level, pan=0.0, reverb=0.2):
        left = level * np.cos((pan + 1.0) * np.pi / 4.0) * np.sqrt(2.0)
        right = level * np.sin((pan + 1.0) * np.pi / 4.0) * np.sqrt(2.0)
        for ch, g in ((0, left), (1, right)):
            place_circular(self.dry[ch], sound * g, at)
            place_circular(self.send[ch], sound * g * reverb, at)


def add_drums(mix, rng):
    kick_s = kick(0.35)
    hats = [hat(rng) for _ in range(4)]
    shakes = [shaker(rng) for _ in range(3)]
    snares = [snare(rng) for _ in range(3)]
    for bar in range(BARS):
        for beat in (0, 2):
            mix.add(kick_s, beat_index(bar, beat), 0.55, 0.0, 0.05)
        mix.add(snares[bar % 3], beat_index(bar, 1), 0.32, 0.05, 0.25)
        mix.add(snares[(bar + 1) % 3], beat_index(bar, 3), 0.32, 0.05, 0.25)
        for eighth in range(8):
            level = 0.35 if eighth % 2 else 0.2
            mix.add(hats[(bar + eighth) % 4], beat_index(bar, eighth * 0.5), level, 0.35, 0.1)
        for sixteenth in range(16):
            if sixteenth % 4 == 2:
                mix.add(shakes[sixteenth % 3], beat_index(bar, sixteenth * 0.25), 0.5, -0.4, 0.1)
        if bar in (7, 15):  # a small snare pickup into the next section
            for k, beat in enumerate((3.25, 3.5, 3.75)):
                mix.add(snares[k], beat_index(bar, beat), 0.16 + 0.05 * k, 0.05, 0.3)


def add_harmony(mix):
    for bar, name in enumerate(PROGRESSION):
        notes, root = CHORDS[name]
        # Bass: root, octave bounce, fifth, root.
        pattern = [(0, 1.0, root), (1.5, 0.5, root + 12), (2, 1.0, root + 7), (3, 0.75, root)]
        for beat, length, note in pattern:
            sound = pluck_bass(note, beats_to_seconds(length) + 0.05)
            mix.add(sound, beat_index(bar, beat), 0.42, 0.0, 0.03)
        # Off-beat piano stabs.
        for beat in (0.5, 1.5, 2.5, 3.5):
            for note in notes:
                mix.add(e_piano(note, 0.4, 0.15), beat_index(bar, beat), 0.09, -0.25, 0.3)
        # Pad under the whole bar.
        for note in notes:
            mix.add(soft_pad(note - 12 if note > 64 else note, beats_to_seconds(4) + 0.35),
                    beat_index(bar, 0), 0.035, 0.3, 0.5)


def add_melody(mix):
    for bar, phrase in enumerate(MELODY):
        second_half = bar >= 8
        for beat, length, note in phrase:
            at = beat_index(bar, beat)
            ring = beats_to_seconds(length) + 0.35
            mix.add(marimba(note, ring, 0.25 + 0.1 * length), at, 0.34, 0.1, 0.3)
            if second_half:
                mix.add(bell(note + 12, ring, 0.6, 0.25), at, 0.09, -0.2, 0.45)


def add_sparkles(mix, rng):
    """A glockenspiel arpeggio every other bar in the second half."""
    for bar in range(8, BARS, 2):
        notes, _ = CHORDS[PROGRESSION[bar]]
        for i, note in enumerate(notes + [notes[0] + 12]):
            mix.add(bell(note + 24, 0.5, 0.5, 0.15), beat_index(bar, 2 + 0.25 * i), 0.05,
                    0.5 * rng.uniform(-1.0, 1.0), 0.5)


def render(rng):
    """The loop as an (n, 2) float array, peak 0.85."""
    mix = Mix()
    add_drums(mix, rng)
    add_harmony(mix)
    add_melody(mix)
    add_sparkles(mix, rng)
    out = mix.dry.copy()
    for ch in range(2):
        ir = reverb_ir(rng, 2.2, 1.8, 6500.0, 0.02)
        out[ch] += convolve_circular(mix.send[ch], ir)
    out = out - out.mean(axis=1, keepdims=True)
    out *= 0.85 / np.max(np.abs(out))
    return out.T
