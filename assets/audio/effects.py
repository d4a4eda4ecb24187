"""Recipes of the short sound effects. Each takes a seeded random generator, returns mono samples."""

import numpy as np

from synth import (RATE, env_perc, fade_edges, filtered_noise, glide, place, seconds, sine,
                   sweep_noise, with_room)
from voices import bell, brass, coin, kick, marimba, snare, sparkle, wood_tick


def buffer(length):
    return np.zeros(seconds(length))


def at(t):
    return seconds(t)


def button(rng):
    """Soft, short pop: a sine dropping in pitch with a tiny tick on top."""
    n = seconds(0.09)
    pop = sine(glide(950.0, 520.0, n, 0.5), n) * env_perc(n, 0.001, 0.022)
    tick = filtered_noise(rng, n, 2500.0, 8000.0) * env_perc(n, 0.0003, 0.003) * 0.15
    return with_room(rng, pop + tick, wet=0.08, length=0.15, decay=0.12)


def flip(rng):
    """A card turning: a soft rising air swish with a light paper tap."""
    n = seconds(0.16)
    swish = sweep_noise(rng, n, 900.0, 3200.0, 1.2) * np.sin(np.linspace(0.0, np.pi, n)) ** 2 * 0.22
    tap = filtered_noise(rng, n, 600.0, 3000.0) * env_perc(n, 0.0005, 0.006) * 0.2
    return with_room(rng, swish + tap, wet=0.1, length=0.2, decay=0.15)


def flip_match(rng):
    """A bright match: two quick bell notes up a fifth with a little glitter."""
    out = buffer(0.7)
    place(out, bell(84, 0.6, 1.0, 0.25), 0)
    place(out, bell(91, 0.6, 1.0, 0.3), at(0.08))
    out += sparkle(rng, 0.7, 5, 96, 108, 0.15)
    return with_room(rng, out)


def arpeggio(rng, notes, gap, length, shimmer):
    out = buffer(length)
    for i, note in enumerate(notes):
        place(out, bell(note, 0.7, 1.1, 0.3) * (0.8 + 0.1 * i), at(i * gap))
        place(out, marimba(note - 12, 0.4) * 0.4, at(i * gap))
    out += sparkle(rng, length, shimmer, 96, 110, 0.18)
    return with_room(rng, out, wet=0.22)


def double(rng):
    """Combo of two: three notes climbing a major chord."""
    return arpeggio(rng, [84, 88, 91], 0.07, 0.8, 6)


def triple(rng):
    """Combo of three: four notes up to the octave, brighter and longer."""
    return arpeggio(rng, [84, 88, 91, 96], 0.065, 1.0, 10)


def mega_power(rng):
    """Combo of four: a whooshing climb that bursts into a full chord and glitter."""
    out = buffer(1.5)
    n = seconds(0.45)
    climb = sweep_noise(rng, n, 400.0, 6000.0, 1.0) * np.linspace(0.0, 1.0, n) ** 2 * 0.25
    climb += 0.3 * sine(glide(220.0, 1760.0, n, 1.5), n) * np.linspace(0.0, 1.0, n) ** 1.5
    place(out, climb, 0)
    for i, note in enumerate([72, 76, 79, 84, 88, 91, 96]):
        place(out, bell(note, 1.0, 1.2, 0.45) * 0.45, at(0.45 + 0.012 * i))
    place(out, kick(0.35) * 0.6, at(0.45))
    place(out, sparkle(rng, 1.0, 18, 96, 112, 0.3), at(0.45))
    return with_room(rng, out, wet=0.25, length=0.7, decay=0.6)


def flip_move(rng):
    """A card sliding across the table: a low airy slide."""
    n = seconds(0.3)
    slide = sweep_noise(rng, n, 500.0, 1400.0, 1.5) * np.sin(np.linspace(0.0, np.pi, n)) ** 1.5 * 0.25
    return with_room(rng, slide, wet=0.1, length=0.2, decay=0.15)


def buy_particle_1(rng):
    """A purchase: the classic two-step coin ping."""
    out = buffer(0.6)
    place(out, coin(rng, 95), 0)
    place(out, coin(rng, 100), at(0.07))
    return with_room(rng, out, wet=0.15)


def buy_particle_2(rng):
    """Coins pouring: a run of coin pings at scattered pitches."""
    out = buffer(1.0)
    t = 0.0
    for i in range(11):
        place(out, coin(rng, rng.uniform(92, 103)) * (1.0 - 0.05 * i), at(t))
        t += rng.uniform(0.035, 0.07)
    return with_room(rng, out, wet=0.2)


def win_star(rng, notes, length, glitter):
    out = buffer(length)
    n = seconds(0.12)
    whoosh = sweep_noise(rng, n, 1500.0, 7000.0, 1.0) * np.linspace(0.0, 1.0, n) * 0.15
    place(out, whoosh, 0)
    for i, note in enumerate(notes):
        place(out, bell(note, length - 0.12, 1.0, 0.4) * (0.7 if i else 1.0), at(0.12 + 0.015 * i))
    place(out, sparkle(rng, length - 0.12, glitter, 98, 112, 0.22), at(0.12))
    return with_room(rng, out, wet=0.25, length=0.6, decay=0.5)


def win_star_1(rng):
    return win_star(rng, [84, 96], 0.8, 4)


def win_star_2(rng):
    return win_star(rng, [88, 100], 0.85, 6)


def win_star_3(rng):
    return win_star(rng, [91, 96, 103], 1.1, 12)


def counting(rng):
    """Numbers counting up: quick soft ticks rising in pitch."""
    out = buffer(0.95)
    for i in range(14):
        place(out, wood_tick(79 + i, 0.06) * 0.5 + bell(91 + i, 0.06, 0.5, 0.02) * 0.15, at(0.06 * i))
    return fade_edges(with_room(rng, out, wet=0.08, length=0.15, decay=0.12))


def fanfare(rng):
    """Winning fanfare: a triplet pickup into a held major chord, with a drum hit."""
    out = buffer(2.4)
    beat = 0.16
    for i, note in enumerate([67, 67, 67]):
        place(out, brass(note, beat * 0.9, 1.0) * 0.9, at(i * beat))
    start = 3 * beat
    place(out, brass(72, 0.4, 1.1) * 0.85, at(start))
    place(out, brass(76, 0.4, 1.1) * 0.85, at(start + 0.3))
    held = start + 0.6
    for note, level in [(72, 0.32), (76, 0.28), (79, 0.28), (84, 0.36)]:
        place(out, brass(note, 1.3, 1.2) * level, at(held))
    place(out, kick(0.4) * 0.7, at(held))
    place(out, snare(rng, 0.3) * 0.6, at(held))
    place(out, sparkle(rng, 1.2, 14, 96, 110, 0.2), at(held))
    return with_room(rng, out, wet=0.28, length=0.8, decay=0.7)


def arrival(rng):
    """Something arrives: a soft swoosh that lands on a gentle chime."""
    out = buffer(0.9)
    n = seconds(0.3)
    swoosh = sweep_noise(rng, n, 600.0, 4000.0, 1.2) * np.sin(np.linspace(0.0, np.pi * 0.9, n)) ** 2 * 0.2
    place(out, swoosh, 0)
    place(out, bell(88, 0.6, 0.8, 0.3) * 0.6, at(0.25))
    place(out, bell(95, 0.6, 0.8, 0.3) * 0.4, at(0.25))
    return with_room(rng, out, wet=0.22)


def gift_shine(rng):
    """Cards moving on the board: a light shimmer running up and down."""
    out = buffer(0.8)
    for i, note in enumerate([96, 100, 103, 108, 103, 100]):
        place(out, bell(note, 0.3, 0.5, 0.08) * 0.35, at(0.05 * i))
    out += sparkle(rng, 0.8, 10, 100, 112, 0.15)
    n = seconds(0.5)
    place(out, sweep_noise(rng, n, 5000.0, 9000.0, 1.0) * np.sin(np.linspace(0, np.pi, n)) * 0.04, 0)
    return with_room(rng, out, wet=0.25)


def difficulty_set(rng):
    """A game starts: a confident two-note "ready, go" with a thump."""
    out = buffer(0.7)
    place(out, marimba(79, 0.3) * 0.6 + bell(79, 0.3, 0.7, 0.1) * 0.3, 0)
    place(out, marimba(84, 0.5) * 0.7 + bell(84, 0.5, 0.9, 0.2) * 0.4, at(0.11))
    place(out, kick(0.3) * 0.5, at(0.11))
    return with_room(rng, out, wet=0.18)


def place_cards(rng):
    """A new board being dealt: a quick run of soft card taps."""
    out = buffer(0.8)
    for i in range(7):
        n = seconds(0.05)
        tap = filtered_noise(rng, n, 900.0 + 60.0 * i, 5000.0) * env_perc(n, 0.0008, 0.01)
        place(out, tap * (0.3 + 0.02 * i), at(0.075 * i + rng.uniform(0.0, 0.01)))
    return with_room(rng, out, wet=0.12, length=0.25, decay=0.2)


def coin_minus(rng):
    """Coins spent: a coin ping that steps down, with a dull thud."""
    out = buffer(0.55)
    place(out, coin(rng, 100), 0)
    place(out, coin(rng, 93) * 0.8, at(0.08))
    n = seconds(0.15)
    place(out, sine(glide(180.0, 90.0, n), n) * env_perc(n, 0.001, 0.04) * 0.3, at(0.08))
    return with_room(rng, out, wet=0.15)


def time_alert(rng):
    """Time is running out: a gentle tick-tock with a soft bell under it."""
    out = buffer(0.7)
    place(out, wood_tick(84, 0.12) * 0.6, 0)
    place(out, wood_tick(79, 0.12) * 0.6, at(0.25))
    place(out, bell(88, 0.6, 0.4, 0.25) * 0.25, 0)
    return with_room(rng, out, wet=0.15)


def title(rng):
    """A title picture pops in: a springy upward boing."""
    n = seconds(0.32)
    t = np.arange(n) / RATE
    freq = glide(300.0, 760.0, n, 0.4) * (1.0 + 0.03 * np.sin(2.0 * np.pi * 18.0 * t))
    boing = (sine(freq, n) + 0.3 * sine(freq * 2.0, n)) * env_perc(n, 0.002, 0.09) * 0.7
    pop = filtered_noise(rng, n, 1500.0, 6000.0) * env_perc(n, 0.0005, 0.005) * 0.2
    return with_room(rng, boing + pop, wet=0.15, length=0.3, decay=0.25)


# Sound file name (without ".ogg") -> recipe.
RECIPES = {
    "Button": button,
    "Flip": flip,
    "FlipMatch": flip_match,
    "Double": double,
    "Triple": triple,
    "MegaPower": mega_power,
    "FlipMove": flip_move,
    "BuyParticle_1": buy_particle_1,
    "BuyParticle_2": buy_particle_2,
    "WinStar_1HVEZDA": win_star_1,
    "WinStar_2HVEZDY": win_star_2,
    "WinStar_3HVEZDY": win_star_3,
    "Winstar_CISLA": counting,
    "Winstar_FANFARA": fanfare,
    "WinStar_PRIJETI": arrival,
    "GiftShine": gift_shine,
    "DificultySet": difficulty_set,
    "PlaceCards": place_cards,
    "CoinMinus": coin_minus,
    "TimeAlert": time_alert,
    "Title": title,
}
