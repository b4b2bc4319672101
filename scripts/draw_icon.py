#!/usr/bin/env python3
"""Draws torva's icon, a 32x32 picture in the 16 text colours (a monitor
showing a program in yellow on blue, as the about screen does), as an SVG
of square pixels: data/icons/torva.svg. The PNG sizes are rendered from it
at build time. Usage: scripts/draw_icon.py [OUTPUT]"""
import pathlib
import sys

PALETTE = ["#000000", "#0000AA", "#00AA00", "#00AAAA", "#AA0000", "#AA00AA", "#AA5500", "#AAAAAA",
           "#555555", "#5555FF", "#55FF55", "#55FFFF", "#FF5555", "#FF55FF", "#FFFF55", "#FFFFFF"]
SIZE = 32


def draw():
    px = {}

    def rect(x0, y0, x1, y1, c):
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                px[(x, y)] = c

    def frame(x0, y0, x1, y1, c):
        rect(x0, y0, x1, y0, c)
        rect(x0, y1, x1, y1, c)
        rect(x0, y0, x0, y1, c)
        rect(x1, y0, x1, y1, c)

    rect(1, 2, 30, 24, 7)      # the case
    frame(1, 2, 30, 24, 8)
    rect(3, 4, 28, 21, 1)      # the screen, blue
    frame(4, 5, 27, 20, 14)    # a yellow frame, as the logo has
    rect(6, 7, 25, 7, 3)       # the title row
    # program lines: a command word in yellow, its operands in grey and light cyan
    for y, word, rest, tail in ((9, 4, 7, 3), (11, 4, 4, 6), (13, 2, 9, 0), (15, 4, 3, 5), (17, 3, 6, 0)):
        rect(6, y, 5 + word, y, 14)
        rect(7 + word, y, 6 + word + rest, y, 7)
        if tail:
            rect(8 + word + rest, y, 7 + word + rest + tail, y, 11)
    rect(6, 19, 7, 19, 15)     # the cursor
    rect(26, 22, 27, 22, 10)   # the power light
    rect(13, 25, 18, 26, 8)    # the stand
    rect(8, 27, 23, 28, 7)
    rect(8, 29, 23, 29, 8)
    return px


def svg(px):
    out = ['<?xml version="1.0" encoding="UTF-8"?>',
           f'<svg xmlns="http://www.w3.org/2000/svg" width="256" height="256" viewBox="0 0 {SIZE} {SIZE}"'
           ' shape-rendering="crispEdges">',
           '  <title>torva</title>']
    # One path a colour, a run of pixels of a row as one rectangle.
    for c in range(16):
        runs = []
        for y in range(SIZE):
            x = 0
            while x < SIZE:
                if px.get((x, y)) == c:
                    start = x
                    while x < SIZE and px.get((x, y)) == c:
                        x += 1
                    runs.append(f"M{start} {y}h{x - start}v1h-{x - start}z")
                else:
                    x += 1
        if runs:
            out.append(f'  <path fill="{PALETTE[c]}" d="{"".join(runs)}"/>')
    out.append("</svg>")
    return "\n".join(out) + "\n"


def main():
    target = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else
                          pathlib.Path(__file__).resolve().parent.parent / "data/icons/torva.svg")
    target.write_text(svg(draw()), encoding="utf-8")


if __name__ == "__main__":
    main()
