"""Small synthesis kit: oscillators, envelopes, noise shaping, reverb and WAV output.

Everything is plain numpy on float64 arrays at RATE samples per second. Randomness always comes
from a numpy Generator that the caller seeds, so a recipe renders the same samples every time.
"""

import struct

import numpy as np

RATE = 44100


def seconds(n):
    """Sample count of a duration in seconds."""
    return int(round(n * RATE))


def time_axis(duration):
    return np.arange(seconds(duration)) / RATE


def midi_hz(note):
    return 440.0 * 2.0 ** ((note - 69) / 12.0)


# --- envelopes -------------------------------------------------------------------------------


def env_perc(n, attack, decay):
    """Linear attack then exponential decay (time constant `decay` seconds)."""
    t = np.arange(n) / RATE
    a = max(attack, 1.0 / RATE)
    rise = np.clip(t / a, 0.0, 1.0)
    fall = np.exp(-np.maximum(t - a, 0.0) / decay)
    return rise * fall


def env_adsr(n, attack, decay, sustain, release, hold):
    """Attack, decay to sustain, hold until `hold` seconds, then release; n samples long."""
    t = np.arange(n) / RATE
    a = max(attack, 1.0 / RATE)
    e = np.where(t < a, t / a, sustain + (1.0 - sustain) * np.exp(-(t - a) / max(decay, 1e-4)))
    after = t > hold
    level_at_hold = np.interp(hold, t, e) if n else 0.0
    e[after] = level_at_hold * np.exp(-(t[after] - hold) / max(release, 1e-4))
    return e


def fade_edges(x, fade_in=0.002, fade_out=0.01):
    """Short linear ramps so a one-shot starts and ends at silence."""
    x = x.copy()
    i = min(len(x), seconds(fade_in))
    o = min(len(x), seconds(fade_out))
    if i:
        x[:i] *= np.linspace(0.0, 1.0, i)
    if o:
        x[-o:] *= np.linspace(1.0, 0.0, o)
    return x


# --- oscillators -----------------------------------------------------------------------------


def phase_of(freq, n):
    """Phase in cycles for a constant or per-sample frequency."""
    f = np.broadcast_to(np.asarray(freq, dtype=np.float64), (n,))
    return np.cumsum(f) / RATE


def sine(freq, n, phase0=0.0):
    return np.sin(2.0 * np.pi * (phase_of(freq, n) + phase0))


def additive(freq, n, partials):
    """Sum of harmonics given as (multiple, amplitude, decay-or-None); band-limited below Nyquist."""
    ph = phase_of(freq, n)
    f_max = float(np.max(np.broadcast_to(freq, (n,)))) if n else 0.0
    t = np.arange(n) / RATE
    out = np.zeros(n)
    for mult, amp, decay in partials:
        if f_max * mult >= RATE * 0.45:
            continue
        part = amp * np.sin(2.0 * np.pi * ph * mult)
        if decay is not None:
            part *= np.exp(-t / decay)
        out += part
    return out


def saw_bl(freq, n, harmonics=24, rolloff=1.0):
    """Band-limited sawtooth; `rolloff` > 1 darkens it."""
    return additive(freq, n, [(k, 1.0 / k**rolloff, None) for k in range(1, harmonics + 1)])


def fm(freq, n, ratio, index, index_decay=None, phase0=0.0):
    """Two-operator FM: carrier at freq, modulator at freq*ratio, index optionally decaying."""
    ph = phase_of(freq, n)
    t = np.arange(n) / RATE
    idx = index * (np.exp(-t / index_decay) if index_decay else 1.0)
    return np.sin(2.0 * np.pi * (ph + phase0) + idx * np.sin(2.0 * np.pi * ph * ratio))


def glide(f0, f1, n, curve=1.0):
    """Per-sample frequency moving from f0 to f1 (geometric, shaped by curve)."""
    if n == 0:
        return np.zeros(0)
    u = np.linspace(0.0, 1.0, n) ** curve
    return f0 * (f1 / f0) ** u


# --- noise -----------------------------------------------------------------------------------


def band_mask(freqs, lo, hi, soft=0.25):
    """Smooth band-pass gain over frequency bins (edges spread by `soft` octaves)."""
    f = np.maximum(freqs, 1.0)
    lo_gain = 1.0 / (1.0 + (lo / f) ** (4.0 / max(soft, 1e-3))) if lo > 0 else 1.0
    hi_gain = 1.0 / (1.0 + (f / hi) ** (4.0 / max(soft, 1e-3))) if hi > 0 else 1.0
    return lo_gain * hi_gain


def filtered_noise(rng, n, lo, hi, soft=0.25):
    """White noise band-limited between lo and hi Hz, normalised to unit RMS."""
    if n == 0:
        return np.zeros(0)
    spectrum = np.fft.rfft(rng.standard_normal(n))
    spectrum *= band_mask(np.fft.rfftfreq(n, 1.0 / RATE), lo, hi, soft)
    x = np.fft.irfft(spectrum, n)
    rms = np.sqrt(np.mean(x * x)) or 1.0
    return x / rms


def sweep_noise(rng, n, centre0, centre1, width_oct=1.0, frame=1024):
    """Noise whose pass band glides from centre0 to centre1 Hz (short-time overlap-add)."""
    hop = frame // 4
    window = np.hanning(frame)
    out = np.zeros(n + frame)
    freqs = np.fft.rfftfreq(frame, 1.0 / RATE)
    frames = max(1, (n + hop - 1) // hop)
    for i in range(frames):
        u = i / max(frames - 1, 1)
        c = centre0 * (centre1 / centre0) ** u
        lo, hi = c / 2 ** (width_oct / 2), c * 2 ** (width_oct / 2)
        mag = band_mask(freqs, lo, hi, 0.4)
        ph = rng.uniform(0.0, 2.0 * np.pi, len(freqs))
        seg = np.fft.irfft(mag * np.exp(1j * ph), frame) * window
        out[i * hop : i * hop + frame] += seg
    out = out[:n]
    rms = np.sqrt(np.mean(out * out)) or 1.0
    return out / rms


# --- space -----------------------------------------------------------------------------------


def reverb_ir(rng, length, decay, damping_hz=6000.0, predelay=0.01):
    """Exponentially decaying noise impulse response that grows darker as it decays."""
    n = seconds(length)
    t = np.arange(n) / RATE
    bright = filtered_noise(rng, n, 200.0, damping_hz, 0.5)
    dark = filtered_noise(rng, n, 150.0, damping_hz / 4.0, 0.5)
    mix = np.clip(t / length, 0.0, 1.0)
    ir = ((1.0 - mix) * bright + mix * dark) * np.exp(-t * 6.9 / decay)
    pre = seconds(predelay)
    ir = np.concatenate([np.zeros(pre), ir])
    return ir / np.sqrt(np.sum(ir * ir))


def convolve(x, ir):
    """Linear convolution; the result is longer than x by the impulse response's tail."""
    n = len(x) + len(ir) - 1
    size = 1 << (n - 1).bit_length()
    y = np.fft.irfft(np.fft.rfft(x, size) * np.fft.rfft(ir, size), size)
    return y[:n]


def convolve_circular(x, ir):
    """Convolution on a loop: the tail that runs past the end comes back in at the start."""
    n = len(x)
    h = np.zeros(n)
    if len(ir) > n:
        raise ValueError("impulse response longer than the loop")
    h[: len(ir)] = ir
    return np.fft.irfft(np.fft.rfft(x) * np.fft.rfft(h), n)


def with_room(rng, x, wet=0.18, length=0.5, decay=0.45, damping_hz=7000.0):
    """Dry signal plus a small room, the tail appended."""
    ir = reverb_ir(rng, length, decay, damping_hz)
    y = convolve(x, ir) * wet
    y[: len(x)] += x
    return y


# --- mixing and output -----------------------------------------------------------------------


def place(buffer, sound, at):
    """Adds sound into buffer from sample index `at` (clipped to the buffer's end)."""
    end = min(len(buffer), at + len(sound))
    if end > at:
        buffer[at:end] += sound[: end - at]


def place_circular(buffer, sound, at):
    """Adds sound into a loop buffer; whatever runs past the end wraps to the start."""
    n = len(buffer)
    pos = at % n
    rest = sound
    while len(rest):
        take = min(len(rest), n - pos)
        buffer[pos : pos + take] += rest[:take]
        rest = rest[take:]
        pos = 0


def trim_silence(x, threshold=1e-3, keep=0.01):
    """Cuts a trailing tail that stays below threshold (relative to the peak)."""
    peak = np.max(np.abs(x)) or 1.0
    loud = np.nonzero(np.abs(x) > threshold * peak)[0]
    if len(loud) == 0:
        return x
    return x[: min(len(x), loud[-1] + seconds(keep))]


def normalise(x, peak):
    top = np.max(np.abs(x))
    return x * (peak / top) if top > 0 else x


def write_wav(path, samples):
    """16-bit PCM WAV; samples is (n,) for mono or (n, 2) for stereo, floats in [-1, 1]."""
    data = np.asarray(samples)
    channels = 1 if data.ndim == 1 else data.shape[1]
    pcm = np.clip(np.round(data * 32767.0), -32768, 32767).astype("<i2").tobytes()
    header = b"RIFF" + struct.pack("<I", 36 + len(pcm)) + b"WAVE"
    header += b"fmt " + struct.pack("<IHHIIHH", 16, 1, channels, RATE, RATE * 2 * channels, 2 * channels, 16)
    header += b"data" + struct.pack("<I", len(pcm))
    with open(path, "wb") as f:
        f.write(header + pcm)
