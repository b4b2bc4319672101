#!/usr/bin/env python3
"""Fails when an include in src/ runs back up the rooms.

Each room may include its own headers and those of the rooms listed for it;
the table is the layering of the tree, bottom-up (docs/ARCHITECTURE.md).
"""
import pathlib
import re
import sys

ROOMS = {
    "pc": [],
    "host": ["pc"],
    "frontends": ["host", "pc"],
    "core": ["host", "pc"],
    "lang": ["core", "host", "pc"],
    "ui": ["lang", "core", "host", "pc"],
    "files": ["ui", "lang", "core", "host", "pc"],
    "numerics": ["lang", "core", "host", "pc"],
    "commands": ["numerics", "files", "ui", "lang", "core", "host", "pc"],
    "editor": ["files", "ui", "lang", "core", "host", "pc"],
    "shell": ["commands", "editor", "numerics", "files", "ui", "lang", "core", "host", "pc"],
    # The grader runs torva as a child process: it reads key scripts (frontends)
    # and compares output (host), and nothing may include it.
    "grader": ["frontends", "host", "pc"],
}
# main.cpp puts the rooms together and may use any of them.
GENERATED = {"font_data.inc", "home_sizes.h", "build_info.h"}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')


def main():
    src = pathlib.Path(__file__).resolve().parent.parent / "src"
    bad = []
    for path in sorted(src.rglob("*")):
        if path.suffix not in (".h", ".cpp", ".in") or not path.is_file():
            continue
        rel = path.relative_to(src)
        room = rel.parts[0] if len(rel.parts) > 1 else None
        if room is not None and room not in ROOMS:
            bad.append(f"{rel}: room '{room}' is not in the table of scripts/check_layers.py")
            continue
        for n, line in enumerate(path.read_text(encoding="utf-8").splitlines(), 1):
            m = INCLUDE.match(line)
            if not m or m.group(1) in GENERATED:
                continue
            target = m.group(1).split("/")[0] if "/" in m.group(1) else None
            if room is None or target == room:
                continue
            if target not in ROOMS[room]:
                bad.append(f"{rel}:{n}: {room} may not include {m.group(1)}")
    for b in bad:
        print(b)
    if bad:
        print(f"{len(bad)} include(s) run against the rooms")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
