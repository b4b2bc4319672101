#!/usr/bin/env python3
"""Line and branch coverage of each folder of src/ from gcovr's JSON summary.

Usage: scripts/coverage.py SUMMARY.json
"""
import json
import sys
from collections import defaultdict


def main(path):
    with open(path) as f:
        files = json.load(f)["files"]
    totals = defaultdict(lambda: [0, 0, 0, 0])  # lines covered, lines, branches covered, branches
    for entry in files:
        name = entry["filename"]
        if not name.startswith("src/"):
            continue
        parts = name.split("/")
        folder = "/".join(parts[:2]) if len(parts) > 2 else "src/*.cpp"
        for key in (folder, "all of src"):
            t = totals[key]
            t[0] += entry["line_covered"]
            t[1] += entry["line_total"]
            t[2] += entry["branch_covered"]
            t[3] += entry["branch_total"]

    def pct(done, total):
        return "   -  " if total == 0 else f"{100.0 * done / total:5.1f}%"

    print(f"{'folder':<16} {'lines':>16} {'':>6} {'branches':>16} {'':>6}")
    for key in sorted(totals, key=lambda k: (k == "all of src", k)):
        lc, lt, bc, bt = totals[key]
        print(f"{key:<16} {lc:>7} of {lt:<6} {pct(lc, lt)} {bc:>7} of {bt:<6} {pct(bc, bt)}")


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    main(sys.argv[1])
