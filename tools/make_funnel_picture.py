#!/usr/bin/python3
"""Plays 50 players with the autoplay, headless, each in a save folder of its
own, sends each one's events.jsonl through a running collector, and draws the
level funnel from what the collector stored:

    tools/make_funnel_picture.py [--players 50] [--png docs/funnel.png] [--db WHERE]

Each player plays a few levels (more for most, fewer for some), fails every
K-th one for a K of its own (or never), and about one in five quits in the
middle of a level (the run stops after a random number of frames). The
choices come from a fixed seed, so the picture comes out the same. WHERE is
where the collector keeps the events: a scratch SQLite file unless given
(a PostgreSQL URL works the same way)."""
import argparse
import os
import random
import re
import shutil
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--players", type=int, default=50)
    parser.add_argument("--png", default=os.path.join(ROOT, "docs", "funnel.png"))
    parser.add_argument("--db")
    parser.add_argument("--suntan", default=os.path.join(ROOT, "build", "src", "app", "suntan"))
    parser.add_argument("--collector", default=os.path.join(ROOT, "build", "tools", "suntan-collector"))
    args = parser.parse_args()
    work = tempfile.mkdtemp(prefix="suntan-funnel-")
    db = args.db or "sqlite:" + os.path.join(work, "events.sqlite")
    env = dict(os.environ, SUNTAN_COLLECTOR_DB=db)
    server = subprocess.Popen([args.collector, "serve", "--listen", "127.0.0.1:0"], env=env,
                              stdout=subprocess.PIPE, text=True)
    try:
        found = re.search(r"listening on (http://127\.0\.0\.1:\d+/events)", server.stdout.readline())
        if not found:
            sys.exit("the collector did not start")
        url = found.group(1)
        chance = random.Random(37)
        for player in range(args.players):
            save = os.path.join(work, "player-%02d" % player)
            levels = chance.choice([1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 8])
            fail_every = chance.choice([0, 0, 2, 3, 3, 4, 5])
            command = [args.suntan, "--autoplay", "--headless", "--levels", str(levels),
                       "--save-dir", save]
            if fail_every:
                command += ["--fail-every", str(fail_every)]
            # A few quit in the middle of a level: the run just stops.
            if chance.random() < 0.2:
                command += ["--frames", str(chance.randint(300, 900 * levels))]
            subprocess.run(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=False)
            subprocess.run([args.collector, "send", "--to", url, os.path.join(save, "events.jsonl")],
                           stdout=subprocess.DEVNULL, check=True)
        subprocess.run([args.collector, "funnel", "--png", args.png], env=env, check=True)
    finally:
        server.terminate()
        server.wait()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
