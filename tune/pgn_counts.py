#!/usr/bin/env python3
"""The counts of scripts/match.py PGN files in the runner's JSON form, so
that a match stopped before its end (no JSON written), or one played in
pieces over opening files of their own, can still be added up with
match.py --combine.

Games pair up by their opening comment; only pairs with both games count in
the pentanomial, every finished game counts in W/D/L.  --skip N leaves out
the first N games (of an earlier run appended to the same file);
--exclude FILE leaves out games from the openings listed in FILE (played
again elsewhere).

    tune/pgn_counts.py --first Tarvo --tc "level 40 1 0" --skip 8 \
        --exclude tail.txt fm200.pgn > fm200.json
    scripts/match.py --combine fm200.json fm-tail.json
"""

import argparse
import json
import re
import sys


def games_of(path):
    """(tags, opening moves, ending) of each game of a PGN file, in file
    order; the ending is the comment before the result."""
    text = open(path).read()
    for chunk in re.split(r"\n(?=\[Event )", text):
        tags = dict(re.findall(r'^\[(\w+) "(.*)"\]$', chunk, re.M))
        if "Result" not in tags:
            continue
        m = re.search(r"\{opening: ([^}]*)\}", chunk)
        end = re.search(r"\{([^{}]*)\}\s*(?:1-0|0-1|1/2-1/2)\s*$", chunk)
        yield tags, " ".join(m.group(1).split()) if m else "", end.group(1) if end else tags.get("Termination", "?")


def opening_lines(path):
    out = set()
    for line in open(path):
        line = line.split("#", 1)[0].strip()
        if line:
            out.add(" ".join(line.split()))
    return out


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--first", required=True, help="the engine whose points are counted (its PGN name)")
    ap.add_argument("--tc", default="?", help="the time control, as the runner names it")
    ap.add_argument("--skip", type=int, default=0)
    ap.add_argument("--exclude", help="an opening file whose openings are left out")
    ap.add_argument("pgn", nargs="+")
    args = ap.parse_args()
    excluded = opening_lines(args.exclude) if args.exclude else set()
    records = [g for path in args.pgn for g in games_of(path)][args.skip:]
    wdl, terms, pairs, seconds = [0, 0, 0], {}, {}, set()
    for tags, opening, why in records:
        if opening in excluded or tags["Result"] not in ("1-0", "0-1", "1/2-1/2"):
            continue
        if args.first not in (tags["White"], tags["Black"]):
            raise SystemExit(f"{args.first!r} plays neither side of {tags['White']!r} - {tags['Black']!r}")
        points = {"1-0": 1.0, "0-1": 0.0, "1/2-1/2": 0.5}[tags["Result"]]
        if tags["White"] != args.first:
            points = 1 - points
            seconds.add(tags["White"])
        else:
            seconds.add(tags["Black"])
        wdl[{1.0: 0, 0.5: 1, 0.0: 2}[points]] += 1
        terms[why] = terms.get(why, 0) + 1
        pairs.setdefault(opening, []).append(points)
    penta = [0] * 5
    for ps in pairs.values():
        if len(ps) == 2:
            penta[int(round(sum(ps) * 2))] += 1
    json.dump({"first": args.first, "second": ", ".join(sorted(seconds)), "tc": args.tc,
               "shard": " ".join(args.pgn), "seed": 1, "sprt": None,
               "wdl": wdl, "penta": penta, "terminations": terms}, sys.stdout, indent=1)
    print()
    print(f"{sum(wdl)} games, {sum(penta)} complete pairs", file=sys.stderr)


if __name__ == "__main__":
    main()
