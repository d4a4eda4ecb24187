"""Instrument voices shared by the effects and the title music. Each returns a mono float array."""

import numpy as np

from synth import (RATE, additive, env_adsr, env_perc, filtered_noise, fm, glide, midi_hz,
                   seconds, sine)


def bell(note, length, brightness=1.0, decay=0.35):
    """Glassy FM bell: inharmonic 3.5 ratio, index falling quickly, plus a soft octave partial."""
    n = seconds(length)
    f = midi_hz(note)
    body = fm(f, n, 3.5, 2.2 * brightness, index_decay=0.08)
    octave = 0.25 * sine(2.0 * f, n) * env_perc(n, 0.001, decay * 0.5)
    return (body * env_perc(n, 0.002, decay) + octave) * 0.6


def marimba(note, length, decay=0.28):
    """Wooden mallet: fundamental, a 4x partial that dies fast and a tiny strike click."""
    n = seconds(length)
    f = midi_hz(note)
    tone = additive(f, n, [(1, 1.0, decay), (4.0, 0.35, decay * 0.18), (10.0, 0.08, 0.01)])
    return tone * env_perc(n, 0.002, 10.0)


def e_piano(note, length, decay=0.6):
    """Soft electric piano: FM ratio 1 with a falling index, a slight tine at ratio 14."""
    n = seconds(length)
    f = midi_hz(note)
    body = fm(f, n, 1.0, 1.2, index_decay=0.25)
    tine = 0.12 * fm(f, n, 14.0, 0.6, index_decay=0.02) * env_perc(n, 0.001, 0.03)
    return (body + tine) * env_perc(n, 0.003, decay)


def pluck_bass(note, length, decay=0.35):
    """Round bass with a second and third harmonic so it carries on small speakers."""
    n = seconds(length)
    f = midi_hz(note)
    tone = additive(f, n, [(1, 1.0, None), (2, 0.45, decay * 0.6), (3, 0.2, decay * 0.3)])
    return tone * env_adsr(n, 0.004, decay, 0.35, 0.05, max(length - 0.06, 0.01))


def soft_pad(note, length, attack=0.25):
    """Warm sustained pad: gently detuned harmonic stacks with a slow swell."""
    n = seconds(length)
    f = midi_hz(note)
    partials = [(k, 1.0 / k**1.6, None) for k in range(1, 8)]
    tone = additive(f * 1.003, n, partials) + additive(f * 0.997, n, partials)
    return 0.5 * tone * env_adsr(n, attack, 0.5, 0.8, 0.3, max(length - 0.3, 0.01))


def brass(note, length, bright=1.0):
    """Fanfare brass: harmonics whose brightness swells with the attack, light vibrato."""
    n = seconds(length)
    f = midi_hz(note)
    t = np.arange(n) / RATE
    vib = 1.0 + 0.004 * np.sin(2.0 * np.pi * 5.5 * t) * np.clip((t - 0.15) / 0.2, 0.0, 1.0)
    freq = f * vib
    swell = np.clip(t / 0.05, 0.0, 1.0)
    tone = np.zeros(n)
    for k in range(1, 12):
        if f * k > RATE * 0.45:
            break
        weight = (1.0 / k) * (0.35 + 0.65 * swell) ** (k * 0.6 / bright)
        tone += weight * np.sin(2.0 * np.pi * np.cumsum(freq * k) / RATE)
    return tone * env_adsr(n, 0.03, 0.25, 0.75, 0.12, max(length - 0.12, 0.01))


def coin(rng, note, length=0.45):
    """Metallic coin ping: two close inharmonic partials beating, bright strike."""
    n = seconds(length)
    f = midi_hz(note)
    tone = (sine(f, n) + 0.6 * sine(f * 2.76, n) + 0.3 * sine(f * 5.4, n)) * env_perc(n, 0.001, 0.12)
    tone += 0.5 * sine(f * 1.005, n) * env_perc(n, 0.001, 0.2)
    strike = filtered_noise(rng, n, 5000.0, 14000.0) * env_perc(n, 0.0005, 0.004) * 0.3
    return (tone + strike) * 0.45


def kick(length=0.3):
    """Soft round kick: a sine falling from 120 to 45 Hz."""
    n = seconds(length)
    return sine(glide(120.0, 45.0, n, 0.35), n) * env_perc(n, 0.001, 0.09)


def snare(rng, length=0.22):
    """Light clap-snare: band noise with a short body tone."""
    n = seconds(length)
    noise = filtered_noise(rng, n, 1200.0, 9000.0) * env_perc(n, 0.001, 0.05)
    body = sine(glide(260.0, 180.0, n), n) * env_perc(n, 0.001, 0.03)
    return 0.35 * noise + 0.4 * body


def hat(rng, length=0.06, decay=0.012):
    n = seconds(length)
    return filtered_noise(rng, n, 7000.0, 16000.0) * env_perc(n, 0.0005, decay) * 0.25


def shaker(rng, length=0.09):
    n = seconds(length)
    return filtered_noise(rng, n, 4000.0, 12000.0) * env_perc(n, 0.015, 0.02) * 0.2


def wood_tick(note, length=0.12):
    """Wood block tick for clocks and counters."""
    n = seconds(length)
    f = midi_hz(note)
    tone = additive(f, n, [(1, 1.0, 0.025), (2.7, 0.4, 0.01), (5.1, 0.15, 0.005)])
    return tone * env_perc(n, 0.0008, 10.0)


def sparkle(rng, length, count, low=84, high=108, level=0.25):
    """Scattered tiny high bells, like glitter."""
    n = seconds(length)
    out = np.zeros(n)
    for _ in range(count):
        at = int(rng.uniform(0.0, 0.8) * n)
        note = rng.uniform(low, high)
        ping = bell(note, 0.25, brightness=0.6, decay=0.06) * rng.uniform(0.4, 1.0)
        end = min(n, at + len(ping))
        out[at:end] += ping[: end - at]
    return out * level
