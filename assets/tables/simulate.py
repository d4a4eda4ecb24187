#!/usr/bin/env python3
"""Plays many games with model players to balance kqstars.csv, kqwinscore.csv and kqsettings.csv.

Model player: remembers the last `memory` cards it has seen (position and face). Each move it
turns a remembered pair if it knows one; otherwise an unseen card, then the partner if it
remembers it, otherwise another unseen card. Gravity (difficulty 2) makes it forget the cards
that slid; swapping (difficulty 3) makes it forget the two cards that changed places.
Time per move: a base think time plus the animations of the board.
Deterministic: fixed seed. Run: /usr/bin/python3 assets/tables/simulate.py
"""
import random
import statistics

BOARDS = {1: (3, 4), 2: (4, 5), 3: (5, 6)}
PLAYERS = {"casual": 4, "average": 7, "good": 11}


def play(rng, difficulty, board, memory):
    cols, rows = BOARDS[board]
    n = cols * rows
    faces = [i // 2 for i in range(n)]
    rng.shuffle(faces)
    on_board = set(range(n))
    seen = []  # remembered positions, oldest first

    def remember(pos):
        if pos in seen:
            seen.remove(pos)
        seen.append(pos)
        while len(seen) > memory:
            seen.pop(0)

    def forget(pos):
        if pos in seen:
            seen.remove(pos)

    def swap():
        if difficulty != 3 or len(on_board) < 7:
            return 0.0
        down = sorted(on_board)
        a, b = rng.choice(down), rng.choice(down)
        faces[a], faces[b] = faces[b], faces[a]
        forget(a)
        forget(b)
        return 0.0

    good = bad = 0
    seconds = 0.0
    while on_board:
        known = {}
        pair = None
        for p in seen:
            if p in on_board:
                f = faces[p]
                if f in known and known[f] != p:
                    pair = (known[f], p)
                    break
                known[f] = p
        if pair:
            first, second = pair
        else:
            unseen = [p for p in on_board if p not in seen]
            first = rng.choice(unseen) if unseen else rng.choice(sorted(on_board))
            swap()
            remember(first)
            partner = [p for p in seen if p != first and p in on_board and faces[p] == faces[first]]
            if partner:
                second = partner[0]
            else:
                rest = [p for p in on_board if p not in seen and p != first]
                second = rng.choice(rest) if rest else rng.choice(sorted(on_board - {first}))
        swap()
        remember(first)
        remember(second)
        if faces[first] == faces[second]:
            good += 1
            on_board -= {first, second}
            forget(first)
            forget(second)
            seconds += 1.7
            if difficulty == 2:
                # cards above the gaps slide down: the player loses track of them
                c1, c2 = first % cols, second % cols
                for p in list(seen):
                    if p % cols in (c1, c2) and rng.random() < 0.5:
                        forget(p)
                seconds += 0.4
        else:
            bad += 1
            seconds += 2.1
        if difficulty == 3:
            seconds += 0.3
    return good, bad, seconds


def main():
    rng = random.Random(20240601)
    print("mode  player   p50%  p75%  p90%  t50s  t90s")
    for difficulty in (1, 2, 3):
        for board in (1, 2, 3):
            for name, memory in PLAYERS.items():
                ps, ts = [], []
                for _ in range(3000):
                    g, b, s = play(rng, difficulty, board, memory)
                    ps.append(round(100 * b / g))
                    ts.append(s)
                q = statistics.quantiles(ps, n=20)
                qt = statistics.quantiles(ts, n=20)
                print(f"dfc{difficulty}{board} {name:8} {q[9]:5.0f} {q[14]:5.0f} {q[17]:5.0f} "
                      f"{qt[9]:5.0f} {qt[17]:5.0f}")


if __name__ == "__main__":
    main()
