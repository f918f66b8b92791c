#!/usr/bin/env python3
"""Mean depth and seconds a move of each engine over PGN files of
scripts/match.py (its {score/depth time} comments), for tune/strength.md.

    tune/depths.py nm3-fm.pgn base-fm.pgn
"""
import re, sys, collections
tot = collections.defaultdict(lambda: [0, 0, 0.0])
for path in sys.argv[1:]:
    text = open(path).read()
    for chunk in re.split(r"\n(?=\[Event )", text):
        tags = dict(re.findall(r'^\[(\w+) "(.*)"\]$', chunk, re.M))
        if "Result" not in tags: continue
        body = chunk.split("\n\n", 1)[-1]
        body = re.sub(r"\{opening:[^}]*\}", "", body)
        # The engines' comments alternate, from the side to move after the
        # opening.
        # Every move has a comment, "{score/depth time}" or "{time}" alone
        # (no depth: left out); the last comment is the game's ending.
        toks = [re.match(r"(?:([+-]?[\d.]+)/(\d+) )?([\d.]+)s$", c) for c in re.findall(r"\{([^}]*)\}", body)]
        black_first = bool(re.search(r"^\s*\d+\.\.\.", body.strip()))
        first = tags["Black"] if black_first else tags["White"]
        second = tags["White"] if black_first else tags["Black"]
        for i, t in enumerate(toks):
            if t is None or t.group(2) is None:
                continue
            name = first if i % 2 == 0 else second
            e = tot[name]; e[0] += 1; e[1] += int(t.group(2)); e[2] += float(t.group(3))
for name, (n, d, t) in sorted(tot.items()):
    print(f"{name}: {n} moves, mean depth {d/n:.2f}, {t/n:.2f} s a move")
