#!/usr/bin/env python3
"""Writes the screen transition's frames, shut0.svg (open) to shut6.svg
(closed): two dark shoji panels with a gold edge slide in from the sides,
eased in and out. The ScreenTransition template plays them forward to close
and backward to open.

    python3 assets/sprites/ui/transition/make_shutters.py
"""

import os

HERE = os.path.dirname(os.path.abspath(__file__))
W, H = 1280, 720  # the reference canvas
FRAMES = 7
LATTICE = 80  # canvas pixels between the lattice's bars
PANEL, BAR, EDGE = "#1a1428", "#2e2342", "#e0a526"


def frame(i):
    t = i / (FRAMES - 1)
    half = W / 2 * t * t * (3 - 2 * t)
    parts = [f'<svg xmlns="http://www.w3.org/2000/svg" width="{W}" height="{H}" viewBox="0 0 {W} {H}">']
    if half > 0.5:
        for left in (True, False):
            x = 0 if left else W - half
            parts.append(f'<rect x="{x:.1f}" y="0" width="{half:.1f}" height="{H}" fill="{PANEL}"/>')
            k = 0
            while k * LATTICE < half:
                px = x + k * LATTICE if left else W - k * LATTICE
                parts.append(f'<rect x="{px - 2:.1f}" y="0" width="4" height="{H}" fill="{BAR}"/>')
                k += 1
            for y in range(90, H, 90):
                parts.append(f'<rect x="{x:.1f}" y="{y - 2}" width="{half:.1f}" height="4" fill="{BAR}"/>')
            edge = x + half if left else x
            parts.append(f'<rect x="{edge - 5:.1f}" y="0" width="10" height="{H}" fill="{EDGE}"/>')
    parts.append("</svg>")
    return "\n".join(parts) + "\n"


for i in range(FRAMES):
    with open(os.path.join(HERE, f"shut{i}.svg"), "w") as f:
        f.write(frame(i))
