#!/usr/bin/env python3
"""Writes the ninja's flip-book SVGs: assets/sprites/ninja/ and one folder
per skin under assets/sprites/skins/.

Every pose is a little skeleton (hip, shoulder, head; thigh, shin, upper arm,
forearm angles) drawn as thick round-capped strokes over a slightly wider
dark outline, so the ninja reads as one clean silhouette on the dusk
backdrop at any size. The skins share the poses and change only colours,
which keeps the frames of every skin in step with the animator graph.

Run it from anywhere after changing a pose or a palette:
    python3 assets/sprites/skins/make_ninja.py
"""

import math
import os

HERE = os.path.dirname(os.path.abspath(__file__))
SPRITES = os.path.dirname(HERE)

SIZE = 128  # every frame shares one box, feet on the same line
GROUND = 123  # y of the soles in the frames that touch the ground

THIGH, SHIN, UPPER_ARM, FOREARM, FOOT = 19, 19, 13, 12, 8
W_THIGH, W_SHIN, W_UPPER, W_FORE, W_FOOT, W_TORSO = 10.5, 9.5, 8.5, 7.5, 7.5, 22
OUTLINE = 3.2
HEAD_R = 17

PALETTES = {
    # suit, far-side limbs, highlight, headband and sash, outline, eye slit
    "classic": dict(suit="#30334f", far="#17182a", light="#575d85", band="#e63946",
                    band_dark="#a8202c", line="#0a0a12", skin="#f2c9a0"),
    "red": dict(suit="#a8222f", far="#5e0f17", light="#cf3f4a", band="#f4c542",
                band_dark="#b98d1e", line="#1a0708", skin="#f2c9a0"),
    "white": dict(suit="#efebe0", far="#a9a291", light="#ffffff", band="#e0a526",
                  band_dark="#a8771a", line="#2b2235", skin="#f2c9a0"),
    "jade": dict(suit="#2f8f5b", far="#17502f", light="#5cc48a", band="#f2e8cf",
                 band_dark="#b8ab88", line="#08170f", skin="#f2c9a0"),
    "shadow": dict(suit="#1b1b22", far="#0b0b0f", light="#3d3d4d", band="#9b5de5",
                   band_dark="#6a30b5", line="#000000", skin="#c9a3ff"),
    "gold": dict(suit="#e0a526", far="#96670f", light="#ffd76a", band="#2a1f3a",
                 band_dark="#140e1f", line="#2b1a02", skin="#f2c9a0"),
    "sakura": dict(suit="#f49ac1", far="#b85c86", light="#ffd1e6", band="#ffffff",
                   band_dark="#d9c5d0", line="#3a1627", skin="#f2c9a0"),
}

# The shipped classic frames live in ninja/ (the default look, used where no
# skin applies) and again in skins/classic/ beside the other skins.
OUTPUTS = [("ninja", "classic")] + [("skins/" + name, name) for name in PALETTES]


def direction(angle_deg):
    """A unit vector for an angle measured from straight down, positive toward
    the running direction (+x), in SVG coordinates (y down)."""
    a = math.radians(angle_deg)
    return math.sin(a), math.cos(a)


def along(p, angle, length):
    dx, dy = direction(angle)
    return p[0] + dx * length, p[1] + dy * length


class Pose:
    def __init__(self, hip, lean, near_leg, far_leg, near_arm, far_arm, tail_phase, ground=True,
                 torso_len=24):
        self.hip = hip
        self.lean = lean  # torso angle from vertical, forward positive
        self.near_leg, self.far_leg = near_leg, far_leg  # (thigh, shin) angles
        self.near_arm, self.far_arm = near_arm, far_arm  # (upper, fore) angles
        self.tail_phase = tail_phase
        self.ground = ground
        self.torso_len = torso_len


def leg_points(hip, leg):
    knee = along(hip, leg[0], THIGH)
    ankle = along(knee, leg[1], SHIN)
    # The foot points forward, square to the shin.
    fa = leg[1] + 90
    toe = along(ankle, fa, FOOT)
    return knee, ankle, toe


def settle(pose):
    """Shifts a grounded pose so its lowest sole sits on the ground line."""
    if not pose.ground:
        return pose
    lowest = 0
    for leg in (pose.near_leg, pose.far_leg):
        knee, ankle, toe = leg_points(pose.hip, leg)
        lowest = max(lowest, ankle[1] + W_SHIN / 2, toe[1] + W_FOOT / 2)
    pose.hip = (pose.hip[0], pose.hip[1] + (GROUND - lowest))
    return pose


def fmt(v):
    return ("%.1f" % v).rstrip("0").rstrip(".")


def line(points, width, colour, cap="round"):
    d = "M" + " L".join(fmt(x) + " " + fmt(y) for x, y in points)
    return ('<path d="%s" fill="none" stroke="%s" stroke-width="%s" stroke-linecap="%s" '
            'stroke-linejoin="round"/>' % (d, colour, fmt(width), cap))


def limb(parts, colour, pal):
    """parts: list of (points, width). Outline first, then the colour."""
    out = [line(pts, w + 2 * OUTLINE, pal["line"]) for pts, w in parts]
    out += [line(pts, w, colour) for pts, w in parts]
    return out


def draw_leg(hip, leg, colour, pal):
    knee, ankle, toe = leg_points(hip, leg)
    return limb([([hip, knee], W_THIGH), ([knee, ankle], W_SHIN), ([ankle, toe], W_FOOT)], colour, pal)


def draw_arm(shoulder, arm, colour, pal):
    elbow = along(shoulder, arm[0], UPPER_ARM)
    hand = along(elbow, arm[1], FOREARM)
    return limb([([shoulder, elbow], W_UPPER), ([elbow, hand], W_FORE)], colour, pal)


def band_polygon(cx, cy, r, y1, y2):
    def half(y):
        return math.sqrt(max(0.0, r * r - (y - cy) ** 2))
    pts = [(cx - half(y1), y1), (cx + half(y1), y1), (cx + half(y2), y2), (cx - half(y2), y2)]
    return " ".join(fmt(x) + "," + fmt(y) for x, y in pts)


def tails(knot, phase, pal):
    """The two headband tails streaming back in the wind; phase shifts the wave."""
    kx, ky = knot
    out = []
    for i, (length, width, lift) in enumerate(((34, 5.5, -3), (27, 4.5, 5))):
        wave = 5 * math.sin(phase + i * 1.7)
        mid = (kx - length * 0.5, ky + lift + wave)
        end = (kx - length, ky + lift * 1.6 - wave * 0.8)
        d = "M%s %s Q%s %s %s %s" % (fmt(kx), fmt(ky), fmt(mid[0]), fmt(mid[1]), fmt(end[0]), fmt(end[1]))
        out.append('<path d="%s" fill="none" stroke="%s" stroke-width="%s" stroke-linecap="round"/>'
                   % (d, pal["line"], fmt(width + 2 * OUTLINE - 1)))
        out.append('<path d="%s" fill="none" stroke="%s" stroke-width="%s" stroke-linecap="round"/>'
                   % (d, pal["band"] if i == 0 else pal["band_dark"], fmt(width)))
    return out


def render(pose, pal):
    pose = settle(pose)
    hip = pose.hip
    shoulder = along(hip, 180 - pose.lean, pose.torso_len)  # up the torso
    neck_dir = direction(180 - pose.lean)
    head = (shoulder[0] + neck_dir[0] * 14 + 2, shoulder[1] + neck_dir[1] * 14)
    cx, cy = head
    knot = (cx - HEAD_R + 2, cy - 8)

    svg = []
    # Far side first: it sits behind the body.
    svg += draw_arm(shoulder, pose.far_arm, pal["far"], pal)
    svg += draw_leg(hip, pose.far_leg, pal["far"], pal)
    svg += tails(knot, pose.tail_phase, pal)
    # Torso and head as one outlined silhouette.
    svg.append(line([hip, shoulder], W_TORSO + 2 * OUTLINE, pal["line"]))
    svg.append('<circle cx="%s" cy="%s" r="%s" fill="%s"/>' % (fmt(cx), fmt(cy), fmt(HEAD_R + OUTLINE), pal["line"]))
    svg.append(line([hip, shoulder], W_TORSO, pal["suit"]))
    svg.append('<circle cx="%s" cy="%s" r="%s" fill="%s"/>' % (fmt(cx), fmt(cy), fmt(HEAD_R), pal["suit"]))
    # A rim of light along the front of the torso and the crown.
    nx, ny = direction(90 - pose.lean)  # square to the torso, forward
    off = W_TORSO / 2 - 3
    svg.append(line([(hip[0] + nx * off, hip[1] + ny * off + 2), (shoulder[0] + nx * off, shoulder[1] + ny * off)],
                    3, pal["light"]))
    svg.append('<path d="M%s %s A%s %s 0 0 1 %s %s" fill="none" stroke="%s" stroke-width="3" stroke-linecap="round"/>'
               % (fmt(cx - 6), fmt(cy - HEAD_R + 3), fmt(HEAD_R - 3), fmt(HEAD_R - 3), fmt(cx + HEAD_R - 4),
                  fmt(cy - 4), pal["light"]))
    # Sash at the waist.
    s1 = along(hip, 180 - pose.lean, 3)
    s2 = along(hip, 180 - pose.lean, 8)
    svg.append(line([s1, s2], W_TORSO + 0.5, pal["band"], cap="butt"))
    # Headband across the forehead, knot at the back.
    svg.append('<polygon points="%s" fill="%s"/>' % (band_polygon(cx, cy, HEAD_R, cy - 13, cy - 7), pal["band"]))
    svg.append('<circle cx="%s" cy="%s" r="4" fill="%s" stroke="%s" stroke-width="1.5"/>'
               % (fmt(knot[0]), fmt(knot[1]), pal["band_dark"], pal["line"]))
    # Eye slit with a big readable eye looking ahead.
    svg.append('<rect x="%s" y="%s" width="17.5" height="9" rx="4.2" fill="%s"/>' % (fmt(cx - 1.5), fmt(cy - 5), pal["skin"]))
    svg.append('<ellipse cx="%s" cy="%s" rx="4.3" ry="3.6" fill="#ffffff"/>' % (fmt(cx + 9.5), fmt(cy - 0.6)))
    svg.append('<circle cx="%s" cy="%s" r="2.3" fill="#111111"/>' % (fmt(cx + 11.2), fmt(cy - 0.4)))
    # Near side last.
    svg += draw_leg(hip, pose.near_leg, pal["suit"], pal)
    svg += draw_arm(shoulder, pose.near_arm, pal["suit"], pal)

    body = "\n  ".join(svg)
    return ('<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" viewBox="0 0 %d %d">\n  %s\n</svg>\n'
            % (SIZE, SIZE, SIZE, SIZE, body))


# Leg (thigh, shin) and arm (upper, fore) angles; the run is two strides,
# the second the mirror of the first with the near and far limbs swapped.
STRIDE_FRONT, STRIDE_BACK = (38, 12), (-38, -80)
PASS_SUPPORT, PASS_KNEE = (-6, -10), (58, -25)
ARM_FORWARD, ARM_BACK = (45, 125), (-60, 15)


def poses():
    return {
        "run1": Pose((60, 80), 14, STRIDE_FRONT, STRIDE_BACK, ARM_BACK, ARM_FORWARD, 0.0),
        "run2": Pose((60, 76), 12, PASS_SUPPORT, PASS_KNEE, (-20, 60), (20, 110), 1.6),
        "run3": Pose((60, 80), 14, STRIDE_BACK, STRIDE_FRONT, ARM_FORWARD, ARM_BACK, 3.1),
        "run4": Pose((60, 76), 12, PASS_KNEE, PASS_SUPPORT, (20, 110), (-20, 60), 4.7),
        # Tucked knees and a reaching arm on the way up...
        "jump": Pose((60, 74), 8, (75, -5), (20, -70), (95, 118), (-70, -30), 2.2, ground=False),
        # ... legs reaching for the ground and arms out on the way down.
        "fall": Pose((60, 72), 2, (28, 8), (-14, -35), (110, 70), (-110, -140), 5.3, ground=False),
        # Low and forward: one knee up, the other shin along the ground.
        "crouch": Pose((50, 104), 72, (84, -2), (30, -88), (80, 75), (-30, 50), 0.8, torso_len=20),
    }


def main():
    for folder, palette in OUTPUTS:
        pal = PALETTES[palette]
        target = os.path.join(SPRITES, folder)
        os.makedirs(target, exist_ok=True)
        for name, pose in poses().items():
            with open(os.path.join(target, name + ".svg"), "w") as f:
                f.write(render(pose, pal))


if __name__ == "__main__":
    main()
