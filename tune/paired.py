#!/usr/bin/env python3
"""Paired comparison of two option files against the same peers on the same
games: each game of the new file is matched with the old file's game from
the same opening, the same peer and the same colours; the mean difference of
the scores and its 95% interval (normal, over the matched games), mapped to
Elo at the old file's mean score.

    tune/paired.py nm3-fm.pgn nm3-hoi.pgn -- base-fm.pgn base-hoi.pgn
"""
import re, sys, math
def games(path):
    text = open(path).read()
    for chunk in re.split(r"\n(?=\[Event )", text):
        tags = dict(re.findall(r'^\[(\w+) "(.*)"\]$', chunk, re.M))
        if "Result" not in tags: continue
        m = re.search(r"\{opening: ([^}]*)\}", chunk)
        tarvo_white = tags["White"].startswith("Tarvo")
        peer = tags["Black"] if tarvo_white else tags["White"]
        r = tags["Result"]
        s = {"1-0": 1.0, "0-1": 0.0, "1/2-1/2": 0.5}.get(r)
        if s is None: continue
        if not tarvo_white: s = 1 - s
        yield (peer, " ".join(m.group(1).split()), tarvo_white), s
def load(paths):
    d = {}
    for p in paths:
        for k, s in games(p): d[k] = s
    return d
args = sys.argv[1:]; i = args.index("--")
new, old = load(args[:i]), load(args[i+1:])
keys = sorted(set(new) & set(old))
diffs = [new[k] - old[k] for k in keys]
n = len(diffs); m = sum(diffs) / n; var = sum((x - m) ** 2 for x in diffs) / (n - 1)
se = math.sqrt(var / n)
so = sum(old[k] for k in keys) / n; sn = sum(new[k] for k in keys) / n
elo = lambda s: -400 * math.log10(1 / min(max(s, 1e-6), 1 - 1e-6) - 1)
slope = 400 / math.log(10) / (so * (1 - so))
print(f"{n} matched games: new {100*sn:.1f}%, old {100*so:.1f}%; difference {100*m:+.1f} points +/- {196*se:.1f}; "
      f"Elo {elo(sn)-elo(so):+.1f} (95%: {elo(so+m-1.96*se)-elo(so):+.1f} to {elo(so+m+1.96*se)-elo(so):+.1f})")
