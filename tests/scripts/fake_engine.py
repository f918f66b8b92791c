#!/usr/bin/env python3
"""A scripted xboard engine for the match runner's tests.

Its arguments are what it does on each of its turns, in order:
  a move such as e2e4  plays it ("move e2e4");
  SLEEP:S              waits S seconds first (the same turn goes on);
  POST:TEXT            prints TEXT (a thinking line) and goes on;
  SAY:TEXT             prints TEXT instead of a move (a claim, a refusal);
  EXIT                 dies at once.
It takes its turn after "go" and after each move it is sent while out of
force mode, as a real engine does."""

import sys
import time

script = sys.argv[1:]
playing = False


def turn():
    while script:
        step = script.pop(0)
        if step.startswith("SLEEP:"):
            time.sleep(float(step[6:]))
        elif step.startswith("POST:"):
            print(step[5:], flush=True)  # a thinking line; the turn goes on
        elif step.startswith("SAY:"):
            print(step[4:], flush=True)
            return
        elif step == "EXIT":
            sys.exit(3)
        else:
            print("move " + step, flush=True)
            return


for line in sys.stdin:
    words = line.split()
    if not words:
        continue
    if words[0] == "protover":
        print("feature setboard=1 usermove=0 done=1", flush=True)
    elif words[0] == "quit":
        break
    elif words[0] in ("new", "force"):
        playing = False
    elif words[0] == "go":
        playing = True
        turn()
    elif len(words[0]) in (4, 5) and words[0][0] in "abcdefgh" and words[0][1].isdigit():
        if playing:
            turn()
