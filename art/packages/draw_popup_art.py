#!/usr/bin/env python3
"""Draws the popups, tips, notices and both top bars as package sources.

Writes art/packages/<name>/<name>.json for "popups_4_18" (one symbol per
popup key), "popups_intro_2_7" (the tutorial tips), "notifications_4_11"
(the notices), "topMenu_left" and "topMenu_right" (the two side bars). The
drawing helpers are the screen shell's (draw_shell_art.py). Run it from any
folder after changing the drawing, then rebuild:

    python3 art/packages/draw_popup_art.py [--preview DIR]

--preview also writes DIR/<name>/<name>.json copies in which everything the
game hides at start is shown, and DIR/sheets/sheet_N/sheet_N.json packages
whose root lays out every popup, tip and notice, a few to a page, to look at
them with `stylvane --headless --art <sheet>.svart --step 'shot out.png'`
after packing them with sv-artpack.
"""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import draw_shell_art as shell  # noqa: E402
from draw_shell_art import (  # noqa: E402
    F, AMBER, BLACK, BLUSH, CREAM, E, GOLD, GRAPE, HOT, INK, MINT, NIGHT, NOLINE, ORCHID, PINK, PLUM, SKIN, STOP,
    TEAL, WHITE, BZ, C, CT, EL, LT, M, P, Pkg, R, RR, L, arrow_icon, bubble, button, darker, empty, face, fill,
    label_at, lighter, mix, panel_back, poly, shifted, sky_bands, star_points)

HERE = os.path.dirname(os.path.abspath(__file__))

# None (the packages) or "all" (everything hidden at start is shown).
PREVIEW = None


def hidden():
    return {} if PREVIEW == "all" else {"visible": False}


# ---------------------------------------------------------------- icons (centred on their origin)
def coin_g(r=15):
    s = r / 15.0
    g = fill(darker(AMBER, 0.2), C(0, 1.5 * s, r + 1 * s)) + fill(GOLD, C(0, 0, r)) + fill(lighter(GOLD, 0.35),
                                                                                         C(0, 0, r * 0.73))
    z = [(-6, -7), (6, -7), (6, -4), (-2, 4), (6, 4), (6, 7), (-6, 7), (-6, 4), (2, -4), (-6, -4)]
    g += fill(AMBER, poly([(x * s, y * s) for x, y in z]))
    g += fill(WHITE, EL(-9 * s, -11 * s, 8 * s, 5 * s), 0.7)
    return g


def coin_icon(pkg, r=15):
    return pkg.memo(("coin", r), lambda: pkg.shape(pkg.auto("coin_icon"), coin_g(r)))


def star_icon(pkg, r=16, color=TEAL):
    def make():
        g = fill(darker(color, 0.3), poly(star_points(0, 1.5, r + 1, r * 0.47)))
        g += fill(color, poly(star_points(0, 0, r, r * 0.47)))
        g += fill(WHITE, poly(star_points(0, 0, r * 0.56, r * 0.26)), 0.45)
        return pkg.shape(pkg.auto("star_icon"), g)
    return pkg.memo(("star", r, color), make)


def clock_g(r=14, color=WHITE, hand=PINK):
    g = fill(darker(GRAPE, 0.2), C(0, 1, r + 1)) + fill(color, C(0, 0, r)) + fill(lighter(BLUSH, 0.4), C(0, 0, r - 3))
    for i in range(12):
        a = math.radians(i * 30)
        g += fill(GRAPE, C((r - 5) * math.cos(a), (r - 5) * math.sin(a), 1.1 if i % 3 else 1.7))
    g += [L(2.2, INK), M(0, 0), LT(0, -(r - 6)), M(0, 0), LT(r * 0.45, r * 0.15), NOLINE]
    g += fill(hand, C(0, 0, 2.4))
    g += fill(GOLD, RR(-4, -r - 5, 8, 5, 3))
    return g


def clock_icon(pkg, r=14):
    return pkg.memo(("clock", r), lambda: pkg.shape(pkg.auto("clock_icon"), clock_g(r)))


def lock_g(s=1.0, color=None):
    col = color or darker(GRAPE, 0.2)
    g = [L(4 * s, col), M(-7 * s, -2 * s), LT(-7 * s, -9 * s), CT(0, -20 * s, 7 * s, -9 * s), LT(7 * s, -2 * s),
         NOLINE]
    g += fill(col, RR(-13 * s, -3 * s, 26 * s, 21 * s, 6 * s)) + fill(GOLD, C(0, 6 * s, 3.5 * s))
    g += fill(GOLD, R(-1.2 * s, 6 * s, 2.4 * s, 7 * s))
    return g


def heart_path(s=1.0, dx=0, dy=0):
    h = [M(0, -8), BZ(-2, -22, -22, -20, -20, -6), BZ(-18, 6, -4, 12, 0, 18), BZ(4, 12, 18, 6, 20, -6),
         BZ(22, -20, 2, -22, 0, -8)]
    out = []
    for c in h:
        c = dict(c)
        for k in ("x", "c1x", "c2x", "cx"):
            if k in c:
                c[k] = shell.n(c[k] * s + dx)
        for k in ("y", "c1y", "c2y", "cy"):
            if k in c:
                c[k] = shell.n(c[k] * s + dy)
        out.append(c)
    return out


def medallion(pkg, key, inner, color=PINK, r=40):
    """A round badge with a ring and a picture on it; the badge is shared by every picture of its colour."""
    def ring():
        g = fill(BLACK, C(2, 4, r), 0.25) + fill(darker(color, 0.25), C(0, 0, r)) + fill(color, C(0, 0, r - 4))
        g += fill(WHITE, EL(-r * 0.62, -r * 0.8, r * 1.24, r * 0.7), 0.22)
        for i in range(16):
            a = math.radians(i * 22.5)
            g += fill(GOLD, C((r - 2) * math.cos(a), (r - 2) * math.sin(a), 1.8))
        return pkg.shape(pkg.auto("medal_ring"), g)

    def make():
        back = pkg.memo(("ring", color, r), ring)
        pic = pkg.memo(("medalpic", key, r), lambda: pkg.shape(pkg.auto("medal_" + key), inner))
        return pkg.clip(pkg.auto("medallion"), [P(back), P(pic)])
    return pkg.memo(("medal", key, color, r), make)


def icon_art(kind, s=1.0):
    """Pictures drawn about (0, 0), about 50 px across at s = 1."""
    g = []
    if kind == "coins":
        for dx, dy in ((-12, 8), (10, 8), (-1, -6)):
            g += shifted(coin_g(13 * s), dx * s, dy * s)
    elif kind == "star":
        g += fill(darker(AMBER, 0.2), poly(star_points(0, 2 * s, 25 * s, 11 * s)))
        g += fill(GOLD, poly(star_points(0, 0, 24 * s, 10.5 * s)))
        g += fill(WHITE, poly(star_points(0, 0, 12 * s, 5 * s)), 0.5)
    elif kind == "trophy":
        g += fill(darker(AMBER, 0.15), [M(-18 * s, -20 * s), LT(18 * s, -20 * s), CT(18 * s, 8 * s, 0, 10 * s),
                                        CT(-18 * s, 8 * s, -18 * s, -20 * s)])
        g += [L(4 * s, AMBER), M(-18 * s, -14 * s), CT(-30 * s, -14 * s, -26 * s, -2 * s), LT(-14 * s, 2 * s),
              M(18 * s, -14 * s), CT(30 * s, -14 * s, 26 * s, -2 * s), LT(14 * s, 2 * s), NOLINE]
        g += fill(GOLD, [M(-15 * s, -18 * s), LT(15 * s, -18 * s), CT(15 * s, 5 * s, 0, 7 * s),
                         CT(-15 * s, 5 * s, -15 * s, -18 * s)])
        g += fill(AMBER, R(-4 * s, 8 * s, 8 * s, 8 * s)) + fill(darker(AMBER, 0.2), RR(-13 * s, 15 * s, 26 * s,
                                                                                        7 * s, 3 * s))
        g += fill(WHITE, RR(-10 * s, -15 * s, 5 * s, 14 * s, 3 * s), 0.45)
    elif kind == "crown":
        pts = [(-22, 12), (-24, -12), (-12, 0), (0, -18), (12, 0), (24, -12), (22, 12)]
        g += fill(darker(AMBER, 0.2), poly([(x * s, (y + 2) * s) for x, y in pts]))
        g += fill(GOLD, poly([(x * s, y * s) for x, y in pts]))
        g += fill(PINK, C(0, 4 * s, 4 * s)) + fill(TEAL, C(-12 * s, 6 * s, 3 * s)) + fill(TEAL, C(12 * s, 6 * s, 3 * s))
        for x, y in ((-24, -12), (0, -18), (24, -12)):
            g += fill(WHITE, C(x * s, y * s, 3 * s))
    elif kind == "lock":
        g += lock_g(1.3 * s)
    elif kind == "heart":
        g += fill(darker(PINK, 0.3), heart_path(1.1 * s, 0, 2 * s)) + fill(PINK, heart_path(1.1 * s))
        g += fill(WHITE, EL(-15 * s, -18 * s, 9 * s, 6 * s), 0.5)
    elif kind == "camera":
        g += fill(darker(GRAPE, 0.2), RR(-24 * s, -14 * s, 48 * s, 32 * s, 8 * s))
        g += fill(darker(GRAPE, 0.2), RR(-10 * s, -20 * s, 20 * s, 8 * s, 4 * s))
        g += fill(WHITE, C(0, 2 * s, 11 * s)) + fill(TEAL, C(0, 2 * s, 8 * s)) + fill(WHITE, C(-3 * s, -1 * s, 2.5 * s))
        g += fill(GOLD, C(16 * s, -8 * s, 3 * s))
    elif kind == "dress":
        g += fill(PINK, [M(-8 * s, -22 * s), LT(8 * s, -22 * s), LT(10 * s, -6 * s), LT(22 * s, 22 * s),
                         CT(0, 27 * s, -22 * s, 22 * s), LT(-10 * s, -6 * s)])
        g += fill(GOLD, R(-10 * s, -8 * s, 20 * s, 4 * s)) + fill(WHITE, [M(-4 * s, -20 * s), LT(-1 * s, -20 * s),
                                                                         LT(-8 * s, 20 * s), LT(-13 * s, 20 * s)],
                                                                  0.35)
    elif kind == "hanger":
        g += [L(3.5 * s, GRAPE), M(0, -12 * s), LT(-24 * s, 6 * s), LT(24 * s, 6 * s), LT(0, -12 * s),
              M(0, -12 * s), LT(0, -16 * s), CT(0, -24 * s, 6 * s, -22 * s), NOLINE]
        g += fill(PINK, [M(-14 * s, 6 * s), LT(14 * s, 6 * s), LT(20 * s, 24 * s), LT(-20 * s, 24 * s)], 0.85)
    elif kind == "gift":
        g += fill(PINK, RR(-20 * s, -6 * s, 40 * s, 28 * s, 4 * s)) + fill(HOT, RR(-23 * s, -14 * s, 46 * s, 10 * s,
                                                                                 4 * s))
        g += fill(GOLD, R(-4 * s, -14 * s, 8 * s, 36 * s))
        g += fill(GOLD, EL(-16 * s, -26 * s, 16 * s, 12 * s)) + fill(GOLD, EL(0, -26 * s, 16 * s, 12 * s))
    elif kind == "plane":
        g += fill(WHITE, [M(-26 * s, 2 * s), CT(-26 * s, -5 * s, -16 * s, -5 * s), LT(20 * s, -5 * s),
                          CT(28 * s, -4 * s, 28 * s, 4 * s), LT(-16 * s, 5 * s), CT(-24 * s, 6 * s, -26 * s, 2 * s)])
        g += fill("#2F6FB3", poly([(-4 * s, -4 * s), (6 * s, -4 * s), (-6 * s, -22 * s), (-12 * s, -22 * s)]))
        g += fill("#2F6FB3", poly([(-4 * s, 4 * s), (6 * s, 4 * s), (-6 * s, 20 * s), (-12 * s, 20 * s)]))
        g += fill("#2F6FB3", poly([(-24 * s, -2 * s), (-18 * s, -2 * s), (-24 * s, -14 * s), (-28 * s, -14 * s)]))
        for i in range(4):
            g += fill("#A8DDF0", C((-8 + i * 6) * s, -1 * s, 1.6 * s))
    elif kind == "tower":
        g += fill(darker(GRAPE, 0.1), poly([(0, -30 * s), (4 * s, -10 * s), (12 * s, 26 * s), (6 * s, 26 * s),
                                            (0, 12 * s), (-6 * s, 26 * s), (-12 * s, 26 * s), (-4 * s, -10 * s)]))
        g += fill(GOLD, R(-7 * s, -8 * s, 14 * s, 3 * s)) + fill(GOLD, R(-10 * s, 8 * s, 20 * s, 3 * s))
        g += fill(PINK, C(0, -31 * s, 2.5 * s))
    elif kind == "shop":
        g += fill(GRAPE, R(-22 * s, -6 * s, 44 * s, 30 * s))
        for i in range(6):
            g += fill(PINK if i % 2 == 0 else WHITE, R((-24 + i * 8) * s, -16 * s, 8 * s, 10 * s))
            g += fill(PINK if i % 2 == 0 else WHITE, EL((-24 + i * 8) * s, -10 * s, 8 * s, 7 * s))
        g += fill("#BFE6F2", R(-18 * s, 0, 20 * s, 18 * s)) + fill(darker(GRAPE, 0.3), R(6 * s, 0, 12 * s, 24 * s))
        g += fill(GOLD, C(8 * s, 12 * s, 1.5 * s))
        g += fill(darker(GRAPE, 0.2), RR(-12 * s, -26 * s, 24 * s, 9 * s, 3 * s))
    elif kind == "skyline":
        for x, bw, bh, col in ((-24, 12, 30, ORCHID), (-13, 12, 42, GRAPE), (-2, 10, 52, PINK), (7, 12, 36, TEAL),
                               (18, 9, 26, ORCHID)):
            g += fill(col, R(x * s, (22 - bh) * s, bw * s, bh * s))
            for wy in range(int(22 - bh + 5), 18, 7):
                g += fill(GOLD, R((x + 3) * s, wy * s, 2.5 * s, 3 * s), 0.9)
        g += fill(darker(GRAPE, 0.3), R(-26 * s, 22 * s, 52 * s, 3 * s))
    elif kind == "plus_floor":
        g += icon_art("shop", s)
        g += fill(MINT, C(20 * s, -20 * s, 11 * s)) + fill(WHITE, R(14 * s, -22 * s, 12 * s, 4 * s))
        g += fill(WHITE, R(18 * s, -26 * s, 4 * s, 12 * s))
    elif kind == "vs":
        g += fill(PINK, poly([(-26 * s, -18 * s), (-4 * s, -18 * s), (-10 * s, 18 * s), (-30 * s, 18 * s)]))
        g += fill(TEAL, poly([(4 * s, -18 * s), (26 * s, -18 * s), (30 * s, 18 * s), (10 * s, 18 * s)]))
        g += fill(GOLD, poly([(4 * s, -26 * s), (-8 * s, 2 * s), (0, 2 * s), (-4 * s, 26 * s), (8 * s, -4 * s),
                              (0, -4 * s)]))
    elif kind == "ballot":
        g += fill(WHITE, RR(-18 * s, -22 * s, 36 * s, 44 * s, 6 * s)) + [L(2 * s, BLUSH), RR(-18 * s, -22 * s, 36 * s,
                                                                                            44 * s, 6 * s), NOLINE]
        for i in range(3):
            g += fill(BLUSH, R(-10 * s, (-12 + i * 11) * s, 20 * s, 3 * s))
        g += [L(5 * s, MINT), M(-6 * s, 8 * s), LT(2 * s, 16 * s), LT(20 * s, -6 * s), NOLINE]
    elif kind == "friends":
        for dx, col in ((-12, ORCHID), (12, TEAL), (0, PINK)):
            g += fill(col, C(dx * s, -10 * s, 8 * s)) + fill(col, [M((dx - 14) * s, 18 * s),
                                                               CT((dx - 14) * s, 0, dx * s, 0),
                                                               CT((dx + 14) * s, 0, (dx + 14) * s, 18 * s)])
    elif kind == "alert":
        g += fill(GOLD, poly([(0, -24 * s), (25 * s, 20 * s), (-25 * s, 20 * s)]))
        g += fill(INK, RR(-3 * s, -10 * s, 6 * s, 18 * s, 3 * s)) + fill(INK, C(0, 13 * s, 3 * s))
    elif kind == "calendar":
        g += fill(WHITE, RR(-22 * s, -18 * s, 44 * s, 40 * s, 6 * s)) + fill(PINK, RR(-22 * s, -18 * s, 44 * s,
                                                                                    12 * s, 6 * s))
        g += fill(PINK, R(-22 * s, -10 * s, 44 * s, 4 * s))
        for i in range(3):
            for j in range(2):
                g += fill(BLUSH, RR((-16 + i * 12) * s, (0 + j * 10) * s, 8 * s, 7 * s, 2 * s))
        g += fill(GRAPE, RR(-14 * s, -24 * s, 5 * s, 10 * s, 2 * s)) + fill(GRAPE, RR(9 * s, -24 * s, 5 * s, 10 * s,
                                                                                   2 * s))
    elif kind == "brush":
        g += fill(AMBER, poly([(-20 * s, 20 * s), (-16 * s, 22 * s), (10 * s, -6 * s), (6 * s, -10 * s)]))
        g += fill("#C0C0D0", poly([(6 * s, -10 * s), (10 * s, -6 * s), (14 * s, -10 * s), (10 * s, -14 * s)]))
        g += fill(PINK, [M(10 * s, -14 * s), CT(18 * s, -28 * s, 28 * s, -22 * s), CT(24 * s, -12 * s, 14 * s,
                                                                                   -10 * s)])
    elif kind == "reset":
        g += [L(5 * s, TEAL), M(16 * s, -8 * s), CT(8 * s, -22 * s, -10 * s, -20 * s), CT(-22 * s, -14 * s,
                                                                                      -20 * s, 4 * s),
              CT(-16 * s, 20 * s, 4 * s, 22 * s), CT(14 * s, 20 * s, 18 * s, 10 * s), NOLINE]
        g += fill(TEAL, poly([(10 * s, -18 * s), (22 * s, -2 * s), (6 * s, -2 * s)]))
    elif kind == "cake":
        g += fill(BLUSH, RR(-22 * s, 0, 44 * s, 20 * s, 4 * s)) + fill(PINK, RR(-22 * s, -2 * s, 44 * s, 8 * s, 4 * s))
        g += fill(WHITE, RR(-16 * s, -14 * s, 32 * s, 14 * s, 4 * s)) + fill(HOT, R(-16 * s, -8 * s, 32 * s, 3 * s))
        for dx in (-8, 0, 8):
            g += fill(TEAL, R((dx - 1.5) * s, -24 * s, 3 * s, 10 * s)) + fill(GOLD, EL((dx - 2.5) * s, -31 * s,
                                                                                      5 * s, 7 * s))
    elif kind == "question":
        g += [L(6 * s, WHITE), M(-9 * s, -8 * s), CT(-9 * s, -20 * s, 0, -20 * s), CT(10 * s, -20 * s, 10 * s,
                                                                                     -9 * s),
              CT(10 * s, -2 * s, 0, 0), LT(0, 6 * s), NOLINE]
        g += fill(WHITE, C(0, 15 * s, 3.8 * s))
    elif kind == "thumb":
        g += fill("#3B5998", RR(-24 * s, -16 * s, 48 * s, 32 * s, 6 * s))
        g += fill(WHITE, [M(-12 * s, 8 * s), LT(-12 * s, -2 * s), LT(-4 * s, -10 * s), LT(-2 * s, -4 * s),
                          LT(8 * s, -4 * s), CT(12 * s, -4 * s, 10 * s, 0), LT(8 * s, 8 * s)])
        g += fill(WHITE, R(-18 * s, -2 * s, 4 * s, 10 * s))
    elif kind == "floor":
        g += fill("#D9A27E", poly([(-26 * s, 10 * s), (26 * s, 10 * s), (18 * s, -6 * s), (-18 * s, -6 * s)]))
        g += fill(PINK, poly([(-18 * s, -6 * s), (18 * s, -6 * s), (18 * s, -24 * s), (-18 * s, -24 * s)]))
        g += fill(GOLD, R(-18 * s, -8 * s, 36 * s, 3 * s))
        g += fill(WHITE, RR(-6 * s, -20 * s, 12 * s, 10 * s, 4 * s), 0.7)
    return g


def medal(pkg, kind, color=PINK, r=40):
    return medallion(pkg, kind, icon_art(kind, r / 40.0 * 0.95), color, r)


def figure_g(dress=PINK, hair="#5A3825", s=1.0):
    """A stylist drawn down to the waist about her feet at (0, 0): for tips."""
    g = fill(hair, EL(-22 * s, -190 * s, 44 * s, 60 * s))
    g += fill(SKIN, R(-6 * s, -140 * s, 12 * s, 16 * s))
    g += fill(SKIN, EL(-16 * s, -182 * s, 32 * s, 42 * s))
    g += fill(hair, [M(-18 * s, -160 * s), CT(-20 * s, -192 * s, 4 * s, -190 * s), CT(22 * s, -188 * s, 18 * s,
                                                                                      -150 * s),
                     CT(10 * s, -176 * s, -4 * s, -176 * s), CT(-12 * s, -172 * s, -18 * s, -160 * s)])
    g += fill(INK, C(-6 * s, -160 * s, 1.8 * s)) + fill(INK, C(6 * s, -160 * s, 1.8 * s))
    g += fill(PINK, EL(-5 * s, -151 * s, 10 * s, 4 * s))
    g += fill(dress, [M(-26 * s, -124 * s), CT(0, -132 * s, 26 * s, -124 * s), LT(30 * s, -60 * s),
                      LT(44 * s, 0), LT(-44 * s, 0), LT(-30 * s, -60 * s)])
    g += fill(GOLD, R(-29 * s, -66 * s, 58 * s, 6 * s))
    g += fill(SKIN, [M(26 * s, -120 * s), LT(40 * s, -80 * s), LT(34 * s, -76 * s), LT(22 * s, -108 * s)])
    g += fill(SKIN, [M(-26 * s, -120 * s), LT(-44 * s, -96 * s), LT(-50 * s, -120 * s), LT(-44 * s, -124 * s),
                     LT(-40 * s, -108 * s), LT(-30 * s, -126 * s)])
    g += fill(WHITE, [M(-14 * s, -120 * s), LT(-8 * s, -120 * s), LT(-20 * s, -10 * s), LT(-28 * s, -10 * s)], 0.25)
    return g


# ---------------------------------------------------------------- controls
def close_button(pkg):
    """The round close button of every popup: off, over, pressed."""
    def make():
        x = pkg.shape("close_x", [L(4, WHITE), M(-6, -6), LT(6, 6), M(6, -6), LT(-6, 6), NOLINE])
        fr = [{"children": [P(face(pkg, 32, 32, "#D64575", st, 32, outline=WHITE)), P(x, x=16, y=16)],
               "actions": [STOP]} for st in (1, 2, 3)]
        return pkg.clip("close_button", frames=fr)
    return pkg.memo("close_button", make)


def btn(pkg, text, w=140, h=44, color=PINK, size=None, tcolor=WHITE):
    return button(pkg, None, text, w, h, color, size or (16 if w >= 120 else 14), tcolor)


def icon_btn(pkg, text, icon, w=150, h=44, color=PINK, size=15, tcolor=WHITE):
    """A three-frame button with a small picture left of its label."""
    key = ("iconbtn", text, icon, w, h, color, size, tcolor)

    def make():
        lines = text.count("\n") + 1
        lbl = pkg.text(pkg.auto("txt"), text, size=size, color=tcolor, width=w - 34, align="center",
                       height=lines * size * 1.25 + 6, wrap=lines > 1)
        dy = (h - lines * size * 1.2 - 4) / 2
        fr = []
        for st in (1, 2, 3):
            fr.append({"children": [P(face(pkg, w, h, color, st)), P(icon, x=22, y=h / 2),
                                    P(lbl, x=30, y=dy)], "actions": [STOP]})
        return pkg.clip(pkg.auto("btn"), frames=fr)
    return pkg.memo(key, make)


def price_button(pkg, label, w=230, h=52, color=MINT, placeholder="250"):
    """A buy button: the label, a coin and `price_txt`, which keeps its text across the frames."""
    key = ("pricebtn", label, w, h, color, placeholder)

    def make():
        lbl, dy = label_at(pkg, label, 92, h, 17)
        price = pkg.text(pkg.auto("price_text"), placeholder, size=22, color=WHITE, width=w - 134, align="left",
                         font="frankfurter")
        sep = pkg.memo(("pricesep", h), lambda: pkg.shape(pkg.auto("price_sep"), fill(WHITE, R(0, 0, 2, h - 18), 0.4)))
        fr = []
        for st in (1, 2, 3):
            fr.append({"children": [P(face(pkg, w, h, color, st)), P(lbl, x=4, y=dy), P(sep, x=96, y=9),
                                    P(coin_icon(pkg, 14), x=120, y=h / 2),
                                    P(price, "price_txt", x=140, y=(h - 22 * 1.2 - 4) / 2)],
                       "actions": [STOP]})
        return pkg.clip(pkg.auto("price_btn"), frames=fr)
    return pkg.memo(key, make)


def tag(pkg, text, w, h=26, color=GOLD, tcolor=INK, size=12):
    """A ribbon label."""
    def make():
        g = fill(darker(color, 0.25), poly([(-8, 4), (0, 4), (0, h + 4), (-8, h + 4), (-2, h / 2 + 4)]))
        g += fill(darker(color, 0.25), poly([(w + 8, 4), (w, 4), (w, h + 4), (w + 8, h + 4), (w + 2, h / 2 + 4)]))
        g += fill(color, RR(0, 0, w, h, 8)) + fill(WHITE, RR(4, 2, w - 8, h * 0.4, 6), 0.3)
        lbl, dy = label_at(pkg, text, w, h, size, tcolor)
        return pkg.clip(pkg.auto("tag"), [P(lbl, y=dy)], graphics=g)
    return pkg.memo(("tag", text, w, h, color, tcolor, size), make)


def well(pkg, w, h, color=WHITE, rim=BLUSH, r=14):
    return pkg.memo(("well", w, h, color, rim, r), lambda: pkg.shape(
        pkg.auto("well"), fill(color, RR(0, 0, w, h, r)) + [L(2, rim), RR(0, 0, w, h, r), NOLINE]))


def picture_frame(pkg, w=172, h=192):
    """The frame a popup shows an item's picture in, with a faint hanger while it loads."""
    def make():
        g = fill(BLACK, RR(2, 3, w, h, 16), 0.15) + fill(WHITE, RR(0, 0, w, h, 16))
        g += [L(3, BLUSH), RR(3, 3, w - 6, h - 6, 13), NOLINE]
        g += fill(lighter(BLUSH, 0.5), RR(10, 10, w - 20, h - 20, 10))
        g += shifted(icon_art("hanger", 1.3), w / 2, h / 2 - 4)
        return pkg.shape(pkg.auto("picture_frame"), g)
    return pkg.memo(("picframe", w, h), make)


# ---------------------------------------------------------------- popup builder
BOUNDS = {}  # symbol -> (x, y, w, h) of its drawing in its own coordinates, for the preview sheets


class Popup:
    """A titled panel. Children are placed in the panel's own coordinates (0, 0 its top left); the symbol's
    origin is the panel's centre, or, with `at`, the panel stands at that point of the symbol's origin."""

    def __init__(self, pkg, w, h, title=None, header=PINK, body=CREAM, at=None, title_size=20, title_text=None):
        self.pkg, self.w, self.h = pkg, w, h
        self.x0, self.y0 = at if at else (-w / 2, -h / 2)
        hh = title_size + 18 if title_text else None
        self.kids = [P(panel_back(pkg, w, h, title, body=body, header=header, title_size=title_size, header_h=hh),
                       x=self.x0, y=self.y0)]
        self.header_h = title_size + 18 if (title or title_text) else 0
        self.sparkles(header)

    def sparkles(self, header):
        sp = self.pkg.memo("sparkle", lambda: shell.sparkle_shape(self.pkg, "panel_sparkle", 7))
        for x, y, s in ((16, 14, 0.8), (self.w - 58, 10, 0.6), (30, self.h - 16, 0.5)):
            self.add(sp, x=x, y=y, scaleX=s, scaleY=s, alpha=0.7)

    def add(self, sym, name=None, x=0, y=0, **kw):
        self.kids.append(P(sym, name, x=self.x0 + x, y=self.y0 + y, **kw))
        return self

    def text(self, text, x, y, w, h=None, size=14, color=INK, name=None, align="center", wrap=True, bold=False,
             font="gill_sans_bold", html=False, input_field=False, leading=None, **kw):
        sym = self.pkg.text(self.pkg.auto("txt"), text, size=size, color=color, width=w, height=h, align=align,
                            font=font, bold=bold, html=html, wrap=wrap, input_field=input_field, leading=leading)
        return self.add(sym, name, x, y, **kw)

    def body(self, text, y, h=60, size=15, x=30, w=None):
        return self.text(text, x, y, w or self.w - 2 * x, h, size=size)

    def close(self, name="close_mc"):
        return self.add(close_button(self.pkg), name, x=self.w - 42, y=6)

    def buttons(self, specs, y, gap=14):
        """Buttons in a centred row: (name, text, width, colour) each."""
        total = sum(s[2] for s in specs) + gap * (len(specs) - 1)
        x = (self.w - total) / 2
        for name, text, w, col in specs:
            tc = INK if col in (GOLD, BLUSH) else WHITE
            self.add(btn(self.pkg, text, w, 46, col, 16 if w >= 130 else 15, tc), name, x=x, y=y)
            x += w + gap
        return self

    def done(self, key):
        BOUNDS[key] = (self.x0, self.y0, self.w, self.h)
        return self.pkg.clip(key, self.kids)


def message_popup(pkg, key, title, text, icon, buttons, w=440, h=290, header=PINK, icon_color=None, close=False,
                  text_h=70):
    p = Popup(pkg, w, h, title, header=header)
    p.add(medal(pkg, icon, icon_color or header, 36), x=w / 2, y=p.header_h + 48)
    p.body(text, p.header_h + 96, text_h)
    p.buttons(buttons, h - 66)
    if close:
        p.close()
    return p.done(key)


# ---------------------------------------------------------------- popups_4_18
SHOPS_NY = [("dresses", "Dresses", PINK), ("separates", "Separates", TEAL), ("emporio", "Emporio", ORCHID),
            ("jewelry", "Jewelry", AMBER), ("accessories", "Accessories", "#D9534F"), ("pets", "Pets", "#3FA796"),
            ("shoes", "Shoes", MINT), ("perfumerie", "Perfumerie", "#9B59B6")]
SHOPS_PARIS = [("giorgios", "Giorgio's", "#C2185B"), ("resort", "Resort", "#26A69A"),
               ("couture", "Haute Couture", "#5E35B1")]


def shop_tile(pkg, short, title, color, w=106, h=84):
    """A small shop front on the board of shops: off, over, pressed."""
    def face_g(state):
        col = {1: color, 2: lighter(color, 0.15), 3: darker(color, 0.15)}[state]
        g = fill(BLACK, RR(2, 4, w, h, 14), 0.25) + fill(darker(col, 0.3), RR(0, 0, w, h, 14))
        g += fill(col, RR(3, 3, w - 6, h - 6, 11))
        for i in range(7):
            c = WHITE if i % 2 == 0 else lighter(col, 0.25)
            g += fill(c, R(4 + i * (w - 8) / 7, 8, (w - 8) / 7 + 0.5, 12))
            g += fill(c, EL(4 + i * (w - 8) / 7, 14, (w - 8) / 7, 10))
        g += fill("#BFE6F2", RR(10, 30, w - 44, 26, 4)) + fill(darker(col, 0.45), RR(w - 30, 30, 20, 26, 3))
        g += fill(GOLD, C(w - 25, 44, 1.6))
        g += fill(PINK if color != PINK else WHITE, [M(10 + (w - 44) / 2 - 4, 34), LT(10 + (w - 44) / 2 + 4, 34),
                                                   LT(10 + (w - 44) / 2 + 9, 54), LT(10 + (w - 44) / 2 - 9, 54)])
        g += fill(WHITE, RR(6, 60, w - 12, 19, 6), 0.95)
        if state == 2:
            g += [L(2, GOLD), RR(-2, -2, w + 4, h + 4, 16), NOLINE]
        return g
    lbl = pkg.text(pkg.auto("txt"), title, size=11 if len(title) < 12 else 10, color=darker(color, 0.4), width=w - 12,
                   align="center")
    fr = []
    for st in (1, 2, 3):
        fr.append({"children": [P(pkg.shape(pkg.auto("tile_" + short), face_g(st))), P(lbl, x=6, y=61)],
                   "actions": [STOP]})
    return pkg.clip("shop_tile_" + short, frames=fr)


def shop_lock(pkg, w=106, h=84):
    def make():
        g = fill(NIGHT, RR(0, 0, w, h, 14), 0.55) + shifted(lock_g(1.2, WHITE), w / 2, h / 2 - 6)
        g += fill(WHITE, C(w / 2, h / 2 - 6 + 7, 3.5))
        t = pkg.text(None, "LOCKED", size=10, color=WHITE, width=w, align="center")
        return pkg.clip("shop_lock", [P(t, y=h - 22)], graphics=g)
    return pkg.memo("shop_lock", make)


def boutique_directory(pkg):
    w, h = 640, 420
    p = Popup(pkg, w, h, "SHOP THE BOUTIQUES", header=GRAPE)
    p.close()
    p.text("Pick a boutique to start shopping!", 20, 44, w - 40, 24, size=14, color=ORCHID, wrap=False)
    tw, th, gap = 106, 84, 12
    x0 = (w - (5 * tw + 4 * gap)) / 2
    p.add(tag(pkg, "NEW YORK", 130, 24, PINK, WHITE, 12), x=x0 + 4, y=70)
    tiles = SHOPS_NY + [(None, "Coming Soon", "#8A8A9A")]
    for i, (short, title, col) in enumerate(tiles):
        x, y = x0 + (i % 5) * (tw + gap), 100 + (i // 5) * (th + 10)
        if short is None:
            soon = pkg.shape("soon_tile", fill(BLACK, RR(2, 4, tw, th, 14), 0.2) + fill("#B8B3C4", RR(0, 0, tw, th, 14))
                             + fill("#D7D3E0", RR(3, 3, tw - 6, th - 6, 11)))
            p.add(soon, x=x, y=y)
            p.text("COMING\nSOON", x, y + 22, tw, 40, size=13, color="#6A6578", bold=True)
            continue
        p.add(shop_tile(pkg, short, title, col), short, x=x, y=y)
        p.add(shop_lock(pkg), short + "_lock", x=x, y=y, **hidden())
    px = x0 + 4
    p.add(tag(pkg, "DUDAZAZ ODUZU", 150, 24, TEAL, WHITE, 12), x=px, y=296)
    for i, (short, title, col) in enumerate(SHOPS_PARIS):
        x = x0 + i * (tw + gap)
        p.add(shop_tile(pkg, short, title, col), short, x=x, y=326)
        p.add(shop_lock(pkg), short + "_lock", x=x, y=326, **hidden())
    p.add(medal(pkg, "plane", TEAL, 30), x=x0 + 3 * (tw + gap) + 70, y=366)
    p.text("Fly to Dudazaz Oduzu for even more fashion!", x0 + 3 * (tw + gap) + 108, 340, 120, 56, size=11,
           color=INK, align="left")
    return p.done("boutique_directory")


def buy_item(pkg):
    w, h = 540, 340
    p = Popup(pkg, w, h, None, header=PINK, title_text=True)
    p.text("Glitter Gown", 50, 8, w - 100, 30, size=20, color=WHITE, name="header_text", bold=True, wrap=False)
    p.close()
    p.add(picture_frame(pkg), x=26, y=56)
    p.add(empty(pkg, "picture_holder"), "swfContainer", x=26, y=56)
    p.text("A gorgeous piece to add to your closet. Wear it to your next runway contest!", 218, 62, 296, 90,
           size=14, name="content_text", html=True, align="left")
    # Above the price tip's place, which shows on a first visit.
    p.add(well(pkg, 296, 2, BLUSH, BLUSH, 0), x=218, y=158)
    p.text("Your new items wait in your closet.", 218, 166, 296, 22, size=11, color=ORCHID, align="left",
           wrap=False)
    p.add(price_button(pkg, "BUY", 250, 54, MINT), "buy_fcash_btn", x=240, y=246)
    p.text("YOU OWN THIS ITEM!", 218, 258, 296, 30, size=18, color=TEAL, name="own_txt", bold=True, wrap=False,
           **hidden())
    added = pkg.clip("bought_badge", [
        P(face(pkg, 250, 54, GOLD, 1)),
        P(pkg.shape("bought_check", [L(5, INK), M(-10, 0), LT(-3, 8), LT(11, -8), NOLINE]), x=30, y=27),
        P(pkg.text(None, "ADDED TO CLOSET!", size=16, color=INK, width=190, align="center"), x=50, y=14)])
    p.add(added, "mc_Added", x=240, y=246, **hidden())
    p.add(bubble(pkg, "buy_tip_bubble", "PAY WITH ZUZADIVIDER!", 210, 34, "down", size=12), "buy_fcash_tip",
          x=260, y=196, **hidden())
    return p.done("buy_item")


def friend_buy(pkg):
    w, h = 580, 400
    p = Popup(pkg, w, h, None, header=TEAL, title_text=True)
    p.text("Glitter Gown", 50, 8, w - 100, 30, size=20, color=WHITE, name="header_text", bold=True, wrap=False)
    p.close()
    p.add(picture_frame(pkg), x=26, y=60)
    p.add(empty(pkg, "picture_holder"), "swfContainer", x=26, y=60)
    p.text("BUY IT AS A GIFT!", 26, 262, 172, 24, size=13, color=TEAL, bold=True, wrap=False)
    p.text("Pick a friend from your A-List:", 218, 56, 330, 22, size=14, align="left", wrap=False)
    box = pkg.clip("friend_list_box", graphics=fill(WHITE, RR(0, 0, 330, 240, 12)) + [L(2, lighter(TEAL, 0.4)),
                                                                                       RR(0, 0, 330, 240, 12), NOLINE])
    p.add(box, "list_box", x=218, y=82)
    p.add(price_button(pkg, "GIFT", 250, 54, PINK), "buy_fcash_btn", x=258, y=334)
    return p.done("friend_buy")


def friend_message_buy(pkg):
    w, h = 540, 330
    p = Popup(pkg, w, h, None, header=TEAL, title_text=True)
    p.text("Glitter Gown", 50, 8, w - 100, 30, size=20, color=WHITE, name="header_text", bold=True, wrap=False)
    p.close()
    p.add(picture_frame(pkg), x=26, y=56)
    p.add(empty(pkg, "request_picture"), "image", x=31, y=61)
    p.add(medal(pkg, "gift", TEAL, 30), x=366, y=104)
    p.text("Your friend would love this item! Buy it as a gift and it goes straight to their closet.", 218, 146,
           296, 80, size=14)
    p.add(price_button(pkg, "GIFT", 250, 54, PINK), "buy_fcash_btn", x=240, y=246)
    return p.done("friend_message_buy")


def alert(pkg):
    w, h = 420, 260
    p = Popup(pkg, w, h, "MESSAGE", header=PINK)
    p.close()
    p.add(medal(pkg, "alert", ORCHID, 30), x=w / 2, y=88)
    p.text("Oops! Something needs your attention.", 30, 126, w - 60, 66, size=15, name="content_text", html=True)
    p.buttons([("ok_mc", "OK", 130, MINT)], h - 62)
    return p.done("alert")


def level_popup(pkg, key, level):
    w, h = 460, 330
    paris = key == "level_paris"
    p = Popup(pkg, w, h, "LEVEL UP!", header=AMBER)
    burst = pkg.memo("burst", lambda: pkg.shape("level_burst", sum(
        (fill(GOLD, poly([(0, 0), (72 * math.cos(math.radians(a - 6)), 72 * math.sin(math.radians(a - 6))),
                          (72 * math.cos(math.radians(a + 6)), 72 * math.sin(math.radians(a + 6)))]), 0.25)
         for a in range(0, 360, 30)), [])))
    p.add(burst, x=w / 2, y=112)
    p.add(medal(pkg, "star", PINK, 46), x=w / 2, y=112)
    p.text(str(level), w / 2 - 40, 94, 80, 40, size=26, color=INK, font="frankfurter", wrap=False)
    if paris:
        p.add(medal(pkg, "plane", TEAL, 26), x=w / 2 + 80, y=90)
        text = "Congratulations! You reached Level 2. Dudazaz Oduzu is open: fly there for new boutiques!"
    else:
        text = "Congratulations! You reached Level %d. New items are waiting for you in the shops!" % level
    p.body(text, 174, 64)
    p.buttons([("share_mc", "SHARE", 140, TEAL), ("skip_mc", "SKIP", 120, ORCHID)], h - 68)
    return p.done(key)


def frames_clip(pkg, name, texts, w, h, size, color=INK, bold=True, font="gill_sans_bold"):
    fr = []
    for t in texts:
        sym = pkg.text(pkg.auto("txt"), t, size=size, color=color, width=w, height=h, align="center", wrap=True,
                       bold=bold, font=font)
        fr.append({"children": [P(sym)], "actions": [STOP]})
    return pkg.clip(name, frames=fr)


def level_up(pkg):
    w, h = 480, 400
    p = Popup(pkg, w, h, "STYLVANE GLAMDUEL", header=AMBER, title_size=16)
    # The set-up moves thanks_txt to y -135 of the popup's centre in the welcome.
    cy = h / 2
    p.close()
    banner = pkg.clip("congratulations_banner", [
        P(tag(pkg, "CONGRATULATIONS!", 300, 40, PINK, WHITE, 22))])
    p.add(banner, "congratulations_mc", x=(w - 300) / 2, y=cy - 150)
    welcome = pkg.clip("welcome_banner", [
        P(medal(pkg, "star", PINK, 34), x=60, y=40),
        P(tag(pkg, "WELCOME!", 220, 44, TEAL, WHITE, 24), x=110, y=18)])
    p.add(welcome, "welcome_mc", x=(w - 340) / 2, y=cy - 100, **hidden())
    p.text("You have reached Level 10 and earned 25 Zuzadiv Ider !", 40, cy - 96, w - 80, 56, size=18, bold=True,
           name="level_txt")
    p.text("Thanks for playing Stylvane GlamDuel!", 40, cy - 34, w - 80, 26, size=14, color=ORCHID,
           name="thanks_txt", wrap=False)
    for i, dx in enumerate((-90, -45, 0, 45, 90)):
        p.add(star_icon(pkg, 12 if i % 2 else 16, GOLD), x=w / 2 + dx, y=cy + 26)
    bottom = frames_clip(pkg, "level_up_bottom_text", [
        "Keep styling to reach the next level and unlock more fashion!",
        "You can now fly to Dudazaz Oduzu for brand new boutiques!",
        "Welcome back! Your boutique and your closet missed you.",
        "Welcome to Stylvane GlamDuel! Let's get you dressed for the runway."], w - 80, 48, 14, ORCHID, False)
    p.add(bottom, "bottom_text", x=40, y=cy + 54)
    p.buttons([("share_mc", "SHARE", 140, TEAL), ("skip_mc", "SKIP", 120, ORCHID)], h - 66)
    return p.done("level_up")


def level_too_low(pkg):
    w, h = 470, 330
    p = Popup(pkg, w, h, "LEVEL TOO LOW", header=GRAPE)
    p.add(medal(pkg, "lock", GOLD, 34), x=w / 2, y=90)
    lt = frames_clip(pkg, "level_too_low_wording", [
        "Your level is too low to buy this item. Skip ahead with a Fast Pass!",
        "Your level is too low to fly to Dudazaz Oduzu. Skip ahead with a Fast Pass!"], w - 60, 48, 15)
    p.add(lt, "level_txt", x=30, y=134)
    p.text("*Your Fast Pass to get to this level is 650 ZuzadivIder", 30, 190, w - 60, 44, size=14, color=PINK,
           font="arial", bold=True, name="points_txt")
    p.buttons([("buy_fast_pass", "BUY FAST PASS", 190, GOLD), ("skip_btn", "SKIP", 120, ORCHID)], h - 66)
    return p.done("level_too_low")


def level_too_low_first_time(pkg):
    w, h = 440, 300
    p = Popup(pkg, w, h, "ALMOST THERE!", header=GRAPE)
    p.add(medal(pkg, "lock", GOLD, 30), x=w / 2, y=82)
    p.text("You need to be level 4 to buy this item.", 26, 118, w - 52, 100, size=30, font="arial", bold=True,
           name="level_txt", color=INK)
    p.buttons([("ok_btn", "OK", 130, MINT)], h - 64)
    return p.done("level_too_low_first_time")


def paris_insufficient_level(pkg):
    w, h = 470, 330
    p = Popup(pkg, w, h, "FLY TO DUDAZAZ ODUZU", header="#2F6FB3")
    p.close()
    p.add(medal(pkg, "plane", TEAL, 34), x=w / 2, y=90)
    p.text("Oops, you need 150 points to\u00a0fly to\u00a0Dudazaz Oduzu!", 30, 134, w - 60, 50, size=16,
           font="arial", bold=True, name="points_txt")
    p.body("Get there now with a Fast Pass: one ZuzadivIder for every point you need.", 190, 44, 13)
    p.buttons([("buy_fast_pass", "BUY FAST PASS", 200, GOLD)], h - 66)
    return p.done("paris_insufficient_level")


def three_day_reward(pkg):
    w, h = 460, 330
    p = Popup(pkg, w, h, "DAILY REWARD", header=PINK)
    fr = []
    for d in (1, 2, 3):
        kids = []
        for i in range(3):
            on = i + 1 <= d
            col = (GOLD if i + 1 == d else MINT) if on else "#D7D3E0"
            box = pkg.memo(("daybox", col), lambda col=col: pkg.shape(pkg.auto("day_box"), fill(BLACK, RR(2, 4, 110,
                                                                                                      120, 18), 0.2)
                                                                    + fill(darker(col, 0.2), RR(0, 0, 110, 120, 18))
                                                                    + fill(col, RR(3, 3, 104, 114, 15))
                                                                    + fill(WHITE, RR(8, 6, 94, 40, 12), 0.3)))
            kids.append(P(box, key="d%d_b%d" % (d, i), x=i * 126))
            kids.append(P(pkg.memo(("daylbl", i), lambda i=i: pkg.text(pkg.auto("txt"), "DAY %d" % (i + 1), size=16,
                                                                      color=INK, width=110, align="center")),
                          key="d%d_l%d" % (d, i), x=i * 126, y=8))
            icon = coin_icon(pkg, 18) if i == 2 else star_icon(pkg, 18, PINK if on else "#A9A4B6")
            kids.append(P(icon, key="d%d_i%d" % (d, i), x=i * 126 + 55, y=66))
            if i == 2:
                kids.append(P(pkg.memo("day3amount", lambda: pkg.text(pkg.auto("txt"), "30", size=16, color=INK,
                                                                      width=110, align="center")),
                              key="d%d_a" % d, x=2 * 126, y=88))
        fr.append({"children": kids, "actions": [STOP]})
    p.add(pkg.clip("three_day_boxes", frames=fr), "bg", x=(w - 362) / 2, y=58)
    txt = frames_clip(pkg, "three_day_text", [
        "Day 1 of your streak! Come back tomorrow to keep it going.",
        "Day 2! Come back tomorrow for your big reward.",
        "Day 3! You earned 30 ZuzadivIder. Great streak!"], w - 60, 48, 15)
    p.add(txt, "text", x=30, y=192)
    p.buttons([("ok_btn", "OK", 130, MINT)], h - 66)
    return p.done("three_day_reward")


def enter_look_confirm(pkg, key):
    mb = key.endswith("_mb")
    w, h = 540, 420
    p = Popup(pkg, w, h, "LOOK ENTERED!", header=PINK)
    stage = pkg.memo("look_stage", lambda: pkg.shape("look_stage", fill(GRAPE, RR(0, 0, 200, 330, 18))
                                                        + fill(WHITE, poly([(70, 0), (130, 0), (180, 300), (20, 300)]),
                                                               0.12)
                                                        + fill(darker(GRAPE, 0.3), EL(20, 290, 160, 30))
                                                        + fill(HOT, EL(40, 296, 120, 16), 0.4)))
    p.add(stage, x=26, y=56)
    p.add(empty(pkg, "look_holder"), "model_container", x=26, y=56)
    p.add(medal(pkg, "trophy", GOLD, 32), x=384, y=110)
    p.text("Your look is in the contest! Players everywhere can vote for it on the runway.", 250, 156, 270, 70,
           size=15)
    p.text("A photo of your look is saved to your device.", 250, 232, 270, 40, size=12, color=ORCHID)
    if mb:
        p.close("close_btn")
        p.add(btn(pkg, "GO TO RUNWAY", 200, 46, TEAL, 16), "runway_btn", x=285, y=h - 80)
    else:
        p.add(btn(pkg, "CONTINUE", 180, 46, MINT, 16), "close_btn", x=295, y=h - 80)
        p.text("Next stop: the runway!", 250, h - 112, 270, 24, size=12, color=PINK, bold=True, wrap=False)
    return p.done(key)


def photo_caption(pkg, key, title):
    w, h = 480, 310
    p = Popup(pkg, w, h, title, header=TEAL)
    p.close()
    p.add(medal(pkg, "camera", PINK, 30), x=w / 2, y=86)
    p.text("Write a caption for your photo:", 30, 122, w - 60, 22, size=14, wrap=False)
    p.add(well(pkg, w - 60, 74, WHITE, lighter(TEAL, 0.3), 12), x=30, y=148)
    p.text("Check out my style on Stylvane GlamDuel!", 38, 154, w - 76, 62, size=14, name="message_txt",
           align="left", input_field=True)
    p.buttons([("share_btn", "SAVE & SHARE", 190, PINK)], h - 64)
    return p.done(key)


def select_model(pkg):
    w, h = 660, 470
    p = Popup(pkg, w, h, "WHO DO YOU WANT TO DRESS?", header=GRAPE)
    p.close()
    cw = 196
    x0 = (w - 3 * cw - 2 * 14) / 2
    glow = pkg.clip("model_highlight", [P(pkg.shape("model_highlight_art", fill(GOLD, RR(0, 0, cw, 346, 22), 0.35)
                                                    + [L(4, GOLD), RR(2, 2, cw - 4, 342, 20), NOLINE]))])
    col_back = pkg.shape("model_column", fill(lighter(BLUSH, 0.4), RR(0, 0, cw, 346, 20))
                         + fill(WHITE, EL(28, 262, cw - 56, 26)) + fill(BLUSH, EL(44, 268, cw - 88, 14)))
    form = pkg.shape("model_silhouette", fill(BLUSH, C(0, -236, 16), 0.8)
                     + fill(BLUSH, [M(-22, -214), LT(22, -214), LT(28, -150), LT(50, -10), CT(0, 4, -50, -10),
                                    LT(-28, -150)], 0.8))
    names = [("fashion_show_btn", "MY LOOK", PINK), ("my_boutique_btn", "DRESS MODEL", ORCHID),
             ("add_model_btn", "ADD MODEL", TEAL)]
    for i, (bname, label, col) in enumerate(names):
        x = x0 + i * (cw + 14)
        p.add(col_back, x=x, y=52)
        p.add(form, x=x + cw / 2, y=52 + 262)
        p.add(glow, "highlight%d" % (i + 1), x=x, y=52, **hidden())
        # The set-up scales the container to 0.65: a figure of 200 x 400 fills the column above its button.
        p.add(empty(pkg, "model_holder"), "container%d" % (i + 1), x=x + 33, y=60)
        p.add(btn(pkg, label, cw - 24, 46, col, 15), bname, x=x + 12, y=344)
    p.add(tag(pkg, "MODEL 1", 100, 24, GOLD, INK, 12), "firstModelBtn", x=x0 + cw + 14 + (cw - 100) / 2, y=302)
    p.add(tag(pkg, "MODEL 2", 100, 24, GOLD, INK, 12), "secondModelBtn", x=x0 + 2 * (cw + 14) + (cw - 100) / 2,
          y=302)
    p.text("Tap a look to dress it.", 30, h - 60, w - 60, 22, size=13, color=ORCHID, wrap=False)
    return p.done("select_model")


def weekly_challenge(pkg):
    w, h = 470, 320
    p = Popup(pkg, w, h, "NEW WEEKLY CHALLENGE", header=PINK)
    p.close()
    p.add(medal(pkg, "calendar", TEAL, 32), x=w / 2, y=88)
    p.add(well(pkg, w - 60, 150, WHITE, BLUSH, 16), x=30, y=130)
    p.text("Dress for a garden party in the spring sunshine!", 40, 138, w - 80, 134, size=20,
           font="arial_narrow_bold", bold=True, name="txt")
    p.text("Enter your look on the runway before the week runs out!", 30, h - 40, w - 60, 22, size=12, color=ORCHID,
           wrap=False)
    return p.done("weekly_challenge")


def how_to_play(pkg):
    w, h = 580, 430
    p = Popup(pkg, w, h, "HOW TO PLAY", header=PINK)
    p.close()
    steps = [("dress", BLUSH, "DRESS UP", "Pick clothes, hair and make-up for your model in the dressing room."),
             ("shop", ORCHID, "SHOP", "Spend ZuzadivIder in the boutiques of New York and Dudazaz Oduzu."),
             ("trophy", GOLD, "COMPETE", "Enter your look in the weekly runway contest and vote for others."),
             ("vs", TEAL, "GLAMDUEL", "Pick the better of two looks, earn points and climb the levels!")]
    for i, (icon, col, head, text) in enumerate(steps):
        y = 56 + i * 88
        p.add(well(pkg, w - 52, 78, WHITE, BLUSH, 16), x=26, y=y)
        p.add(medal(pkg, icon, col, 30), x=70, y=y + 39)
        p.text("%d. %s" % (i + 1, head), 114, y + 10, 400, 24, size=16, color=PINK, bold=True, align="left",
               wrap=False)
        p.text(text, 114, y + 34, w - 160, 40, size=13, align="left")
    return p.done("how_to_play")


def like_stylvane(pkg):
    w, h = 380, 270
    p = Popup(pkg, w, h, "LOVE STYLVANE?", header=PINK, at=((804 - w) / 2, 140))
    p.close()
    p.add(medal(pkg, "heart", WHITE, 36), x=w / 2, y=92)
    p.body("Like Stylvane GlamDuel and earn a reward!", 138, 50, 16)
    p.buttons([("show_btn", "LIKE", 140, PINK)], h - 66)
    return p.done("like_stylvane")


def like_container(pkg):
    w, h = 380, 230
    p = Popup(pkg, w, h, "LIKE US!", header="#3B5998", at=((804 - w) / 2, 160))
    p.close()
    p.add(well(pkg, 260, 70, WHITE, lighter("#3B5998", 0.5), 12), x=60, y=66)
    p.add(pkg.memo("thumbicon", lambda: pkg.shape("like_thumb", icon_art("thumb", 0.9))), x=104, y=101)
    p.text("Like", 136, 90, 80, 26, size=18, color="#3B5998", bold=True, wrap=False, align="left")
    p.text("Stylvane GlamDuel", 190, 84, 120, 40, size=11, color=INK, align="left")
    p.body("Thanks for the love! Tap Like to follow Stylvane GlamDuel.", 150, 50, 13)
    return p.done("like_container")


def paris_intro(pkg, key, page):
    w, h = 460, 290
    p = Popup(pkg, w, h, "DUDAZAZ ODUZU", header="#2F6FB3", at=((804 - w) / 2, 130))
    if page == 1:
        p.add(medal(pkg, "tower", BLUSH, 36), x=w / 2, y=92)
        p.body("Shop the boutiques of Dudazaz Oduzu for fashions you won't find in New York.", 138, 60)
        label = "NEXT"
    else:
        p.add(medal(pkg, "dress", BLUSH, 36), x=w / 2, y=92)
        p.body("Start at Giorgio's, the city's most glamorous dress shop!", 138, 60)
        label = "GO SHOPPING"
    for i in range(2):
        p.add(pkg.memo(("dot", i == page - 1), lambda on=(i == page - 1): pkg.shape(
            pkg.auto("page_dot"), fill(PINK if on else BLUSH, C(0, 0, 5)))), x=w / 2 - 10 + i * 20, y=h - 80)
    p.buttons([("ok_btn", label, 170, PINK)], h - 64)
    return p.done(key)


def judge(pkg, key, name, hair, dress, quote):
    w, h = 420, 320
    p = Popup(pkg, w, h, "JUDGE " + name.upper(), header=GRAPE)
    p.close()
    p.add(well(pkg, 130, 180, lighter(BLUSH, 0.3), BLUSH, 18), x=26, y=60)
    p.add(pkg.shape(pkg.auto("judge_art"), figure_g(dress, hair, 0.9)), x=91, y=238)
    p.add(tag(pkg, name, 110, 24, GOLD, INK, 12), x=36, y=250)
    p.text(quote, 176, 80, 220, 150, size=15, align="left")
    return p.done(key)


def popups(preview=False):
    pkg = Pkg("popups_4_18", "popups_sheet", 1104, 690, 24, PLUM)
    msg = lambda *a, **k: message_popup(pkg, *a, **k)  # noqa: E731
    msg("a_list_limit", "A-LIST FULL", "You've used all your free A-List additions. Add one more for 100 "
        "ZuzadivIder!", "friends", [("continue_mc", "ADD FOR 100", 170, PINK)], header=TEAL, close=True)
    p = Popup(pkg, 440, 300, "ADD A FLOOR", header=GRAPE)
    p.close()
    p.add(medal(pkg, "plus_floor", PINK, 38), x=220, y=98)
    p.body("Your boutique is ready to grow! Add another floor for more decor and more models.", 146, 60)
    p.buttons([("buy_btn", "ADD FLOOR", 170, MINT)], 234)
    p.done("add_floor")
    p = Popup(pkg, 480, 290, "NEW FLOOR!", header=GRAPE)
    p.close()
    p.add(medal(pkg, "floor", GOLD, 36), x=240, y=94)
    p.text("You've added BoutiqueLevel 2!", 16, 138, 448, 64, size=22, font="gill_sans_bold", bold=True,
           leading=2.6, name="floor_txt", color=PINK)
    p.buttons([("share_mc", "SHARE", 150, TEAL)], 224)
    p.done("add_floor_confirm")
    alert(pkg)
    msg("already_own", "YOU ALREADY OWN IT!", "This item is already in your closet. Why not buy it for a friend?",
        "hanger", [("buy_for_friend", "BUY FOR A FRIEND", 200, PINK), ("skip_mc", "NO THANKS", 140, ORCHID)],
        w=460)
    msg("already_voted", "ALREADY VOTED", "You've already voted for this look. Check out the next one!", "ballot",
        [("return_mc", "OK", 130, MINT)], header=TEAL, h=280)
    msg("best_dressed_list", "BEST DRESSED!", "Your look made the Best Dressed list! You earned 10 ZuzadivIder.",
        "crown", [("look_btn", "CREATE A NEW LOOK", 220, PINK)], header=AMBER)
    msg("birthday_dress", "NOT FOR SALE", "This special item can't be bought in the shops. Lucky you for wearing "
        "it!", "dress", [("skip_mc", "OK", 130, MINT)], header=ORCHID, h=280)
    boutique_directory(pkg)
    buy_item(pkg)
    msg("duplicate_look", "ALREADY ENTERED", "You've already entered this look. Change something and try again!",
        "hanger", [("continue_btn", "CONTINUE", 160, MINT)], h=280)
    enter_look_confirm(pkg, "enter_look_confirm")
    enter_look_confirm(pkg, "enter_look_confirm_mb")
    msg("glamduel_intro", "GLAMDUEL!", "Two looks go head to head. Pick the one you love best: every vote earns "
        "you points!", "vs", [("ok_btn", "LET'S DUEL!", 170, PINK)], header=TEAL, w=460)
    msg("first_glamduel_win", "YOU WON!", "Your look won its first GlamDuel! Keep going for even more wins.",
        "trophy", [("ok_btn", "NEXT DUEL", 160, PINK)], header=AMBER, icon_color=PINK, close=True)
    msg("friend_already_has", "YOUR FRIEND HAS IT!", "Your friend already owns this item. Pick something else "
        "to surprise them!", "gift", [("ok_btn", "OK", 130, MINT)], header=TEAL, h=280)
    friend_buy(pkg)
    msg("friend_buy_confirm", "GIFT SENT!", "Your gift is on its way to your friend's closet!", "gift",
        [("ok_btn", "OK", 130, MINT)], header=TEAL, h=280)
    friend_message_buy(pkg)
    how_to_play(pkg)
    for lv in range(3, 10):
        level_popup(pkg, "level_%d" % lv, lv)
    level_popup(pkg, "level_paris", 2)
    level_too_low(pkg)
    level_too_low_first_time(pkg)
    level_up(pkg)
    like_stylvane(pkg)
    like_container(pkg)
    p = Popup(pkg, 480, 300, "ENTRY LIMIT REACHED", header=PINK)
    p.add(medal(pkg, "trophy", GRAPE, 34), x=240, y=90)
    p.body("You've entered all your free looks for today. Enter one more for ZuzadivIder, or come back "
           "tomorrow!", 134, 60)
    p.buttons([("continue_mc", "ENTER ONE MORE", 184, PINK), ("runway_mc", "RUNWAY", 120, TEAL),
               ("city_mc", "CITY", 110, ORCHID)], 234, 12)
    p.done("looks_limit")
    msg("make_me_a_star", "MAKE ME A STAR!", "Win 50 ZuzadivIder for each NEW friend who plays! Invite your "
        "friends now.", "star", [("okBtn", "INVITE FRIENDS", 190, PINK)], header=AMBER, icon_color=PINK, close=True)
    msg("my_boutique_decorate", "DECORATE!", "Great buy! Place it in your boutique and make the room your own.",
        "brush", [("decorate_btn", "DECORATE", 160, PINK)], header=GRAPE, h=280)
    msg("my_boutique_dress_up", "DRESS YOUR MODEL", "Your boutique models need a look! Dress them up to show "
        "off your style.", "dress", [("dress_btn", "DRESS UP", 160, PINK)], header=GRAPE, h=280)
    p = Popup(pkg, 440, 300, "WELCOME BACK!", header=GRAPE)
    p.add(medal(pkg, "shop", GOLD, 34), x=220, y=88)
    p.body("While you were away, your boutique earned:", 130, 24, 14)
    p.add(coin_icon(pkg, 18), x=110, y=182)
    p.text("120 ZuzadivIder", 134, 166, 260, 34, size=22, font="arial", bold=True, name="earningsTxt",
           color=AMBER, wrap=False, align="left")
    p.buttons([("ok_btn", "OK", 130, MINT)], 236)
    p.done("my_boutique_welcome_back")
    msg("need_more_cash", "NEED MORE ZUZADIVIDER", "You don't have enough ZuzadivIder for this. Win contests, "
        "collect rewards and level up to earn more!", "coins", [], header=AMBER, icon_color=PINK, close=True,
        h=230)
    empties = [("no_looks", "NO LOOKS YET", "There are no looks here yet. Make a look and enter it in the contest!",
                "MAKE A LOOK"),
               ("no_my_looks", "NO LOOKS YET", "You haven't entered any looks yet. Head to the dressing room and "
                "create one!", "DRESS UP"),
               ("no_a_list_looks", "NO A-LIST LOOKS", "Your A-List hasn't entered any looks yet. Invite friends to "
                "join!", "INVITE FRIENDS"),
               ("no_a_lister_looks", "NO LOOKS YET", "This A-Lister hasn't entered any looks yet. Invite more "
                "friends to play!", "INVITE FRIENDS"),
               ("no_team_looks", "NO TEAM LOOKS", "Nobody on your team has entered a look this week. Invite friends "
                "to join your team!", "INVITE FRIENDS")]
    for key, title, text, label in empties:
        icon = "hanger" if key in ("no_looks", "no_my_looks") else "friends"
        msg(key, title, text, icon, [("continue_mc", label, 180, PINK), ("skip_mc", "SKIP", 110, ORCHID)],
            header=TEAL, w=460)
    paris_insufficient_level(pkg)
    p = Popup(pkg, 480, 320, "WELCOME TO DUDAZAZ ODUZU!", header="#2F6FB3")
    p.close()
    p.add(medal(pkg, "tower", BLUSH, 40), x=240, y=96)
    p.body("Bienvenue! New boutiques, new styles and haute couture are waiting for you.", 148, 60)
    p.buttons([("share_mc", "SHARE", 140, TEAL), ("skip_mc", "SKIP", 120, ORCHID)], 254)
    p.done("paris_welcome")
    paris_intro(pkg, "paris_intro_1", 1)
    paris_intro(pkg, "paris_intro_2", 2)
    photo_caption(pkg, "photo_caption_look", "SHARE YOUR LOOK")
    photo_caption(pkg, "photo_caption_runway", "SHARE FROM THE RUNWAY")
    photo_caption(pkg, "photo_caption_my_boutique", "SHARE YOUR BOUTIQUE")
    photo_caption(pkg, "photo_caption_user_boutique", "SHARE THIS BOUTIQUE")
    msg("reset_my_boutique_confirm", "RESET THIS FLOOR?", "All the decor on this floor goes back to your "
        "inventory. Are you sure?", "reset", [("continue_mc", "RESET", 140, PINK), ("skip_mc", "CANCEL", 130,
                                                                                   ORCHID)], header=GRAPE,
        icon_color=WHITE)
    select_model(pkg)
    three_day_reward(pkg)
    msg("vote_limit", "VOTE LIMIT REACHED", "You've used all your votes for today. Vote once more for "
        "ZuzadivIder?", "ballot", [("continue_voting", "VOTE AGAIN", 160, PINK), ("return_mc", "BACK TO CITY", 160,
                                                                                  ORCHID)], header=TEAL, w=460)
    weekly_challenge(pkg)
    # Symbols nothing opens: art and a close button only.
    msg("birthday_popup", "HAPPY BIRTHDAY!", "Happy birthday from Stylvane GlamDuel! Celebrate in style today.",
        "cake", [], header=PINK, close=True, h=215)
    msg("buy_decor", "BUY DECOR", "Make your boutique shine with this piece of decor.", "shop", [], header=GRAPE,
        close=True, h=215)
    msg("coming_soon", "COMING SOON", "This boutique opens its doors soon. Stay tuned!", "shop", [], header=ORCHID,
        close=True, h=215)
    msg("empty_closet", "YOUR CLOSET IS EMPTY", "Visit the boutiques to fill it with fabulous finds!", "hanger", [],
        header=PINK, close=True, h=215)
    msg("free_item_request_confirm", "REQUEST SENT!", "Your friends will get your free item request.", "gift", [],
        header=TEAL, close=True, h=215)
    msg("friend_request", "FRIEND REQUEST", "A stylist wants to join your A-List!", "friends", [], header=TEAL,
        close=True, h=215)
    msg("friend_request_confirm", "REQUEST SENT!", "Your A-List request is on its way.", "friends", [], header=TEAL,
        close=True, h=215)
    judge(pkg, "judge_brackwell", "Brackwell", "#2B1B17", "#2F6FB3",
          "\"Bold colour, clean lines. Show me a look that owns the runway!\"")
    judge(pkg, "judge_tavi", "Tavi", "#E8C07A", PINK, "\"I love a little sparkle. Don't be afraid to shine!\"")
    judge(pkg, "judge_mirsa", "Mirsa", "#B5322E", TEAL, "\"Accessories make the outfit. Finish every look!\"")
    judge(pkg, "judge_odalie", "Odalie", "#5A3825", GOLD, "\"Elegance is never out of style. Surprise me!\"")
    msg("publish_look_confirm", "LOOK PUBLISHED!", "Your look is now on the runway for everyone to see.", "trophy",
        [], header=PINK, close=True, h=215)
    # The root: a title card over a few of the popups.
    bg = pkg.shape("sheet_bg", sky_bands(1104, 690, PLUM, GRAPE, 10))
    pkg.clip("popups_sheet", [P(bg), P(shell.logo_text(pkg, 1104, 30, text="Stylvane GlamDuel - popups"), y=10),
                              P("alert", x=300, y=260, scaleX=0.8, scaleY=0.8),
                              P("buy_item", x=760, y=260, scaleX=0.8, scaleY=0.8),
                              P("level_3", x=300, y=530, scaleX=0.6, scaleY=0.6),
                              P("weekly_challenge", x=760, y=540, scaleX=0.6, scaleY=0.6)])
    return pkg


POPUP_KEYS = None  # filled by main: every symbol of popups_4_18 with bounds


# ---------------------------------------------------------------- popups_intro_2_7
def tip_panel(pkg, key, title, text, bname, label, w=470, h=250, at=None, figure=(PINK, "#5A3825"), color=PINK,
              extra=None, text_h=90):
    """A tutorial tip: the stylist beside a titled card, placed in the game area by its own origin."""
    x, y = at if at else ((804 - w) / 2 + 50, (555 - h) / 2)
    p = Popup(pkg, w, h, title, header=color, at=(x, y))
    fig = pkg.memo(("fig",) + figure, lambda: pkg.shape(pkg.auto("stylist"), figure_g(figure[0], figure[1], 1.0)))
    p.add(fig, x=-40, y=h - 6)
    # A tip with nothing else on its card has its text in the middle of the
    # room between the title and the button.
    ty = 50
    if not extra:
        per_line = max(1, int((w - 110) / (15 * 0.6)))
        lines, cur = 1, 0
        for word in text.split():
            if cur and cur + 1 + len(word) > per_line:
                lines, cur = lines + 1, len(word)
            else:
                cur += (1 if cur else 0) + len(word)
        room = (h - 64 - 8) - 46
        ty = 46 + max(0, (room - lines * 18) / 2)
    p.text(text, 90, ty, w - 110, text_h, size=15)
    for e in extra or []:
        p.kids.append(dict(e, x=shell.n(e.get("x", 0) + x), y=shell.n(e.get("y", 0) + y)))
    p.add(btn(pkg, label, 150, 46, MINT if bname == "ok_btn" else PINK, 16), bname, x=w - 176, y=h - 64)
    BOUNDS[key] = (x - 95, y, w + 95, h)
    return pkg.clip(key, p.kids)


def tips(preview=False):
    pkg = Pkg("popups_intro_2_7", "tips_sheet", 1104, 690, 24, PLUM)
    tip_panel(pkg, "welcome1", "WELCOME TO STYLVANE!", "Hi, I'm your stylist! Dress your model, shop the "
              "hottest boutiques and compete on the runway. Let's get you dressed!", "next_btn", "NEXT")
    pages = [("welcome2", "YOUR CLOSET", "Everything you own is in your closet. Mix and match to make a look."),
             ("welcome3", "THE BOUTIQUES", "Shop New York's boutiques for clothes, shoes, jewelry and more."),
             ("welcome4", "THE RUNWAY", "Enter your looks in the weekly contest and vote for your favourites.")]
    for key, title, text in pages:
        tip_panel(pkg, key, title, text, "next_btn", "NEXT")
    tip_panel(pkg, "welcome5", "YOUR DRESSING ROOM", "This is your dressing room. Open your closet and try on "
              "your very first look!", "ok_btn", "OK", figure=(TEAL, "#5A3825"))
    coins = [P(coin_icon(pkg, 16), x=110 + i * 30, y=150) for i in range(4)]
    tip_panel(pkg, "shopping_tip", "SHOPPING SPREE!", "Here are 2000 ZuzadivIder to start your shopping! Collect "
              "your coins, then let's visit the Dresses boutique.", "ok_btn", "LET'S SHOP!", extra=coins,
              figure=(GOLD, "#5A3825"), color=AMBER)
    won = frames_clip(pkg, "glamduel_result", ["YOUR LOOK WON THE GLAMDUEL!", "SO CLOSE! YOUR LOOK LOST THIS TIME."],
                      355, 26, 15, PINK, True)
    tip_panel(pkg, "glamduel_shopping_tip", "SHOPPING SPREE!", "\nHere are 2000 ZuzadivIder to shop for your "
              "next winning look. Collect your coins!", "ok_btn", "LET'S SHOP!",
              extra=[P(won, "message_txt", x=90, y=46)] + coins, figure=(GOLD, "#5A3825"), color=AMBER)
    tip_panel(pkg, "my_boutique_start", "OPEN YOUR BOUTIQUE!", "You're ready for a boutique of your own! Decorate "
              "it, dress your models and invite friends to visit.", "next_btn", "NEXT", figure=(ORCHID, "#2B1B17"),
              color=GRAPE)
    tip_panel(pkg, "my_boutique_tip", "MY BOUTIQUE", "Welcome to your boutique! Tap Decorate to place furniture and "
              "make the room your own.", "enter_btn", "ENTER", figure=(ORCHID, "#2B1B17"), color=GRAPE)
    tip_panel(pkg, "boutique_visit_tip", "VISIT A BOUTIQUE", "You're visiting a friend's boutique! Look around, "
              "like it and add the owner to your A-List.", "enter_btn", "ENTER", figure=(TEAL, "#E8C07A"),
              color=TEAL)
    tip_panel(pkg, "tutorial_end", "YOU'RE A STAR!", "You finished the tutorial! Keep styling, shopping and "
              "competing to climb the levels.", "ok_btn", "OK", figure=(PINK, "#E8C07A"), color=AMBER,
              extra=[P(star_icon(pkg, 20, GOLD), x=120, y=150), P(star_icon(pkg, 26, GOLD), x=160, y=146),
                     P(star_icon(pkg, 20, GOLD), x=200, y=150)])
    bg = pkg.shape("sheet_bg", sky_bands(1104, 690, PLUM, GRAPE, 10))
    pkg.clip("tips_sheet", [P(bg), P(shell.logo_text(pkg, 1104, 30, text="Stylvane GlamDuel - tips"), y=10),
                            P("welcome1", x=150, y=80)])
    return pkg


# ---------------------------------------------------------------- notifications_4_11
def notices(preview=False):
    pkg = Pkg("notifications_4_11", "notices_sheet", 1104, 690, 24, PLUM)

    def hint(key, title, text, icon):
        w, h = 230, 130
        g = fill(BLACK, RR(3, 5, w, h, 18), 0.3) + fill(darker(GRAPE, 0.2), RR(0, 0, w, h, 18))
        g += fill(GRAPE, RR(3, 3, w - 6, h - 6, 15)) + fill(WHITE, RR(8, 5, w - 16, 30, 12), 0.15)
        t = pkg.text(None, title, size=15, color=GOLD, width=w - 70, align="left")
        b = pkg.text(None, text, size=13, color=WHITE, width=w - 24, height=60, align="left", wrap=True, bold=False)
        BOUNDS[key] = (0, 0, w, h)
        return pkg.clip(key, [P(pkg.shape(pkg.auto("hint"), icon), x=w - 34, y=30), P(t, x=14, y=10),
                              P(b, x=14, y=48)], graphics=g)
    arrows = [L(3, WHITE), M(-14, 14), LT(14, -14), NOLINE] + fill(WHITE, poly([(14, -14), (4, -14), (14, -4)])) + \
        fill(WHITE, poly([(-14, 14), (-4, 14), (-14, 4)])) + [L(2, GOLD), RR(-18, -18, 36, 36, 4), NOLINE]
    hint("my_boutique_resize", "RESIZE IT!", "Drag a corner of your decor to make it bigger or smaller.", arrows)
    hand = fill(WHITE, [M(-6, 14), LT(-12, 0), CT(-13, -4, -8, -4), LT(-4, 2), LT(-4, -14), CT(-4, -18, 0, -18),
                        CT(4, -18, 4, -14), LT(4, -4), LT(12, -2), CT(16, -1, 15, 4), LT(12, 14)])
    hand += [L(2, GOLD), M(-18, -10), LT(-24, -10), M(18, -10), LT(24, -10), NOLINE]
    hint("my_boutique_drag", "MOVE IT!", "Drag your decor to place it anywhere in your boutique.", hand)
    # The visit welcome, centred on its origin.
    w, h = 340, 150
    g = fill(BLACK, RR(-w / 2 + 3, -h / 2 + 5, w, h, 26), 0.3) + fill(darker(PINK, 0.25), RR(-w / 2, -h / 2, w, h, 26))
    g += fill(PINK, RR(-w / 2 + 3, -h / 2 + 3, w - 6, h - 6, 23)) + fill(WHITE, RR(-w / 2 + 10, -h / 2 + 6, w - 20,
                                                                               46, 18), 0.18)
    top = pkg.text(None, "WELCOME TO", size=15, color=BLUSH, width=w, align="center")
    name = pkg.text("owner_name", "Ava's", size=30, color=WHITE, width=w - 20, align="center", font="frankfurter")
    bottom = pkg.text(None, "BOUTIQUE!", size=18, color=GOLD, width=w, align="center")
    heart = pkg.shape("welcome_heart", fill(WHITE, heart_path(0.6)))
    pkg.clip("my_boutique_visit_welcome", [P(top, x=-w / 2, y=-h / 2 + 14), P(name, "name_txt", x=-w / 2 + 10, y=-24),
                                           P(bottom, x=-w / 2, y=h / 2 - 44),
                                           P(heart, x=-w / 2 + 34, y=-h / 2 + 32), P(heart, x=w / 2 - 34,
                                                                                     y=-h / 2 + 32)], graphics=g)
    BOUNDS["my_boutique_visit_welcome"] = (-w / 2, -h / 2, w, h)
    # The general notice: top left at its position; centred it stands 122 left and 107 up of the middle.
    w, h = 244, 170
    g = fill(BLACK, RR(3, 5, w, h, 20), 0.3) + fill(darker(TEAL, 0.3), RR(0, 0, w, h, 20))
    g += fill(CREAM, RR(3, 3, w - 6, h - 6, 17)) + fill(TEAL, RR(3, 3, w - 6, 34, 17)) + fill(TEAL, R(3, 20, w - 6,
                                                                                                    17))
    cap = pkg.text(None, "NOTICE", size=14, color=WHITE, width=w, align="center")
    msg = pkg.text("notice_text", "Your look has been saved!", size=15, color=INK, width=w - 30, height=110,
                   align="center", wrap=True)
    pkg.clip("notice", [P(cap, y=9), P(shell.sparkle_shape(pkg, "notice_sparkle", 6), x=20, y=20),
                        P(msg, "message_txt", x=15, y=46)], graphics=g)
    BOUNDS["notice"] = (0, 0, w, h)
    # A one-line notice in the bottom bar.
    w, h = 420, 44
    g = fill(BLACK, RR(2, 4, w, h, 22), 0.3) + fill(darker(GRAPE, 0.2), RR(0, 0, w, h, 22))
    g += fill(GRAPE, RR(2, 2, w - 4, h - 4, 20)) + fill(WHITE, RR(8, 4, w - 16, 14, 10), 0.12)
    g += shifted(fill(MINT, C(0, 0, 12)) + [L(3, WHITE), M(-5, 0), LT(-1, 5), LT(6, -5), NOLINE], 24, 22)
    msg = pkg.text("small_notice_text", "Photo saved to your device!", size=14, color=WHITE, width=w - 60, height=36,
                   align="left", wrap=True)
    pkg.clip("small_notice", [P(msg, "message_txt", x=46, y=4)], graphics=g)
    BOUNDS["small_notice"] = (0, 0, w, h)
    bg = pkg.shape("sheet_bg", sky_bands(1104, 690, PLUM, GRAPE, 10))
    pkg.clip("notices_sheet", [P(bg), P(shell.logo_text(pkg, 1104, 30, text="Stylvane GlamDuel - notices"), y=10),
                               P("notice", x=150 + 280, y=238), P("small_notice", x=150 + 11, y=601),
                               P("my_boutique_resize", x=150 + 557, y=334),
                               P("my_boutique_visit_welcome", x=150 + 402, y=140)])
    return pkg


# ---------------------------------------------------------------- top bars
BAR_W, BAR_H = 150, 690


def bar_back(pkg, name, flip=False):
    g = sky_bands(BAR_W, BAR_H, darker(GRAPE, 0.15), NIGHT, 12)
    edge = 0 if flip else BAR_W - 4
    g += fill(PINK, R(edge, 0, 4, BAR_H), 0.9) + fill(GOLD, R(edge + (4 if flip else -2), 0, 2, BAR_H), 0.6)
    for i in range(9):
        g += fill(WHITE, C(18 + (i * 37) % 120, 560 + (i * 53) % 120, 1.5), 0.35)
    return pkg.shape(name, g)


def top_menu_left(preview=False):
    pkg = Pkg("topMenu_left", "asset", BAR_W, BAR_H, 24, NIGHT)
    kids = [P(bar_back(pkg, "left_bar_back"))]
    kids.append(P(shell.logo_text(pkg, BAR_W, 20, text="Stylvane"), y=14))
    kids.append(P(pkg.text(None, "GLAMDUEL", size=11, color=GOLD, width=BAR_W, align="center"), y=42))
    tiles = [("city_mc", "NEW YORK", "skyline", PINK), ("dress_mc", "DRESSING ROOM", "dress", ORCHID),
             ("runway_mc", "RUNWAY", "vs", TEAL), ("rederezira_mc", "MY BOUTIQUE", "shop", AMBER)]
    w, h = 126, 118
    states = []
    for i, (name, label, icon, col) in enumerate(tiles):
        def state(st, col=col):
            base = {1: darker(col, 0.05), 2: lighter(col, 0.15), 3: lighter(col, 0.3)}[st]
            g = fill(BLACK, RR(2, 4, w, h, 20), 0.35) + fill(darker(col, 0.4), RR(0, 0, w, h, 20))
            g += fill(base, RR(3, 3, w - 6, h - 6, 17)) + fill(WHITE, RR(8, 5, w - 16, 44, 14),
                                                               {1: 0.18, 2: 0.3, 3: 0.35}[st])
            if st == 2:
                g += [L(3, GOLD), RR(-2, -2, w + 4, h + 4, 22), NOLINE]
            if st == 3:
                g += [L(4, WHITE), RR(-3, -3, w + 6, h + 6, 23), NOLINE]
                g += fill(WHITE, poly([(w + 6, h / 2 - 10), (w + 16, h / 2), (w + 6, h / 2 + 10)]))
            return pkg.shape(pkg.auto("nav_face"), g)
        faces = [state(st) for st in (1, 2, 3)]
        states.append(faces)
        bg = pkg.clip(pkg.auto("nav_bg"), frames=[{"children": [P(f)], "actions": [STOP]} for f in faces])
        ring = pkg.memo("navring", lambda: pkg.shape("nav_ring", fill(WHITE, C(0, 0, 30), 0.9)))
        pic = pkg.shape(pkg.auto("nav_icon"), icon_art(icon, 0.9))
        lbl = pkg.text(None, label, size=12, color=WHITE, width=w - 8, align="center")
        btn_clip = pkg.clip(pkg.auto("nav_button"), [P(bg, "bg"), P(ring, x=w / 2, y=46), P(pic, x=w / 2, y=46),
                                                     P(lbl, x=4, y=86)])
        kids.append(P(btn_clip, name, x=(BAR_W - 4 - w) / 2, y=74 + i * 132))
    pkg.clip("asset", kids)
    if PREVIEW:
        # The button faces in their three states, beside the bar.
        pkg.root = "preview"
        rows = [P("asset")]
        for i, faces in enumerate(states):
            for j, f in enumerate(faces):
                rows.append(P(f, x=220 + j * 170, y=74 + i * 132))
        pkg.clip("preview", rows)
    return pkg


def top_menu_right(preview=False):
    pkg = Pkg("topMenu_right", "asset", BAR_W, BAR_H, 24, NIGHT)
    kids = [P(bar_back(pkg, "right_bar_back", flip=True))]
    x0, w = 12, 128
    # ZuzadivIder.
    plaque = pkg.memo("plaque", lambda: pkg.shape("bar_plaque", fill(BLACK, RR(1, 3, w, 58, 16), 0.3)
                                                  + fill(darker(GRAPE, 0.35), RR(0, 0, w, 58, 16))
                                                  + fill(PLUM, RR(2, 2, w - 4, 54, 14))
                                                  + fill(WHITE, RR(6, 4, w - 12, 18, 10), 0.1)))
    cash = pkg.clip("cash_plaque", [
        P(plaque), P(coin_icon(pkg, 16), x=24, y=30),
        P(pkg.text(None, "ZUZADIVIDER", size=9, color=BLUSH, width=w - 46, align="center"), x=44, y=6),
        P(pkg.text("cash_text", "2000", size=20, color=GOLD, width=w - 46, align="center", font="frankfurter"),
          "cash_txt", x=44, y=22)])
    kids.append(P(cash, "cash_mc", x=x0, y=14))
    # Points and level.
    pl = pkg.shape("points_plaque", fill(BLACK, RR(1, 3, w, 96, 16), 0.3) + fill(darker(GRAPE, 0.35), RR(0, 0, w, 96,
                                                                                                         16))
                   + fill(PLUM, RR(2, 2, w - 4, 92, 14)) + fill(WHITE, RR(6, 4, w - 12, 18, 10), 0.1)
                   + fill(darker(PLUM, 0.2), R(10, 52, w - 20, 2)))
    badge = pkg.shape("level_badge", fill(darker(PINK, 0.3), C(0, 1, 17)) + fill(PINK, C(0, 0, 16))
                      + fill(WHITE, EL(-10, -13, 20, 10), 0.25))
    pts = pkg.clip("points_plaque_clip", [
        P(pl), P(star_icon(pkg, 15), x=24, y=30),
        P(pkg.text(None, "POINTS", size=9, color=BLUSH, width=w - 46, align="center"), x=44, y=6),
        P(pkg.text("points_value", "1250", size=18, color=WHITE, width=w - 46, align="center", font="frankfurter"),
          "points_text", x=44, y=22),
        P(badge, x=28, y=74),
        P(pkg.text(None, "LEVEL", size=11, color=BLUSH, width=60, align="left"), x=54, y=66),
        P(pkg.text("level_value", "3", size=16, color=WHITE, width=34, align="center", font="frankfurter"),
          "level_text", x=11, y=62)])
    kids.append(P(pts, "points_mc", x=x0, y=82))
    # The weekly clock.
    kids.append(P(pkg.shape("clock_plaque", fill(BLACK, RR(1, 3, w, 56, 16), 0.3) + fill(PINK, RR(0, 0, w, 56, 16))
                            + fill(WHITE, RR(6, 4, w - 12, 18, 10), 0.2)), x=x0, y=192))
    kids.append(P(clock_icon(pkg, 11), x=x0 + 17, y=192 + 33))
    kids.append(P(pkg.text(None, "WEEK ENDS IN", size=9, color=WHITE, width=w - 32, align="center"), x=x0 + 30,
                  y=197))
    kids.append(P(pkg.text("week_clock", "6:23:59:59", size=14, color=WHITE, width=w - 32, align="center"),
                  "timer_txt", x=x0 + 30, y=215))
    # The weekly challenge strip: its pink fill (pink_mask) grows with the week.
    sw = 108
    ch_faces = []
    for st in (1, 2, 3):
        ch_faces.append(face(pkg, w, 66, TEAL, st, 16))
    track = pkg.shape("challenge_track", fill(darker(TEAL, 0.45), RR(0, 0, sw + 4, 14, 8)))
    fill_strip = pkg.clip("challenge_fill", graphics=fill(HOT, R(0, 0, sw, 10)) + fill(WHITE, R(0, 1, sw, 3), 0.35))
    challenge = pkg.clip("challenge_button", [
        P(ch_faces[0]), P(pkg.text(None, "WEEKLY", size=10, color=WHITE, width=w, align="center"), y=6),
        P(pkg.text(None, "CHALLENGE", size=14, color=WHITE, width=w, align="center"), y=19),
        P(track, x=(w - sw - 4) / 2, y=42), P(fill_strip, "pink_mask", x=(w - sw) / 2, y=44)])
    kids.append(P(challenge, "challenge_mc", x=x0, y=262))
    # Link buttons and the sound toggle.
    qmark = pkg.shape("question_icon", fill(ORCHID, C(0, 0, 12)) + icon_art("question", 0.55))
    cup = pkg.shape("trophy_icon", icon_art("trophy", 0.55))
    kids.append(P(icon_btn(pkg, "HOW TO\nPLAY", qmark, w, 50, ORCHID, 12), "how_to_play", x=x0, y=344))
    kids.append(P(icon_btn(pkg, "LAST WEEK'S\nWINNERS", cup, w, 50, AMBER, 10), "winner_last_week", x=x0, y=404))
    spk = [F(WHITE), M(-12, -5), LT(-5, -5), LT(4, -13), LT(4, 13), LT(-5, 5), LT(-12, 5), LT(-12, -5), E]
    on_icon = pkg.shape("speaker_on_icon", spk + [L(2.5, WHITE), M(9, -7), CT(14, 0, 9, 7), M(13, -11),
                                                  CT(20, 0, 13, 11), NOLINE])
    off_icon = pkg.shape("speaker_off_icon", spk + [L(3, "#FFB3D1"), M(9, -6), LT(19, 6), M(19, -6), LT(9, 6),
                                                    NOLINE])
    speaker = pkg.clip("speaker_button", [
        P(face(pkg, 52, 52, GRAPE, 1, 26)),
        P(pkg.clip("speaker_off", [P(off_icon)]), "speakerX", x=24, y=26, **hidden()),
        P(pkg.clip("speaker_on", [P(on_icon)]), "speakerFX", x=24, y=26)])
    kids.append(P(speaker, "speaker_mc_nav", x=(BAR_W - 52) / 2, y=470))
    kids.append(P(pkg.text(None, "SOUND", size=9, color=BLUSH, width=BAR_W, align="center"), y=526))
    # The challenge tip, opening to the left over the game area.
    tw, th = 300, 320
    tip_g = fill(BLACK, RR(3, 5, tw, th, 22), 0.35) + fill(darker(TEAL, 0.3), RR(0, 0, tw, th, 22))
    tip_g += fill(CREAM, RR(3, 3, tw - 6, th - 6, 19)) + fill(TEAL, RR(3, 3, tw - 6, 40, 19)) + fill(TEAL,
                                                                                                  R(3, 24, tw - 6,
                                                                                                    19))
    tip_g += fill(darker(TEAL, 0.3), poly([(tw - 1, 96), (tw + 14, 110), (tw - 1, 124)]))
    tip_g += fill(WHITE, RR(16, 206, tw - 32, 46, 12)) + fill(WHITE, RR(16, 258, tw - 32, 46, 12))
    clock_w = pkg.clip("week_clock_box", [P(pkg.text("tip_week_clock", "6:23:59:59", size=16, color=PINK,
                                                     width=130, align="right"), "timer_txt")])
    clock_d = pkg.clip("day_clock_box", [P(pkg.text("tip_day_clock", "23:59:59", size=16, color=PINK, width=130,
                                                    align="right"), "timer_txt")])
    tip = pkg.clip("challenge_tip_panel", [
        P(pkg.text(None, "THIS WEEK'S CHALLENGE", size=16, color=WHITE, width=tw - 40, align="center"), x=4, y=10),
        P(pkg.text("challenge_text", "Dress for a garden party in the spring sunshine!", size=17, color=INK,
                   width=tw - 36, height=160, align="center", wrap=True), "challenge_txt", x=18, y=50),
        P(clock_icon(pkg, 11), x=36, y=229), P(pkg.text(None, "WEEK ENDS IN", size=11, color=INK, width=110,
                                                         align="left"), x=54, y=220),
        P(clock_w, "timer_week", x=tw - 158, y=218),
        P(clock_icon(pkg, 11), x=36, y=281), P(pkg.text(None, "TODAY ENDS IN", size=11, color=INK, width=110,
                                                         align="left"), x=54, y=272),
        P(clock_d, "timer", x=tw - 158, y=270),
        P(close_button(pkg), "Close_btn", x=tw - 40, y=6)], graphics=tip_g)
    kids.append(P(tip, "challenge_tip", x=-tw - 8, y=190, **hidden()))
    pkg.clip("asset", kids)
    if PREVIEW:
        pkg.root = "preview"
        pkg.clip("preview", [P("asset", x=954)])
    return pkg


# ---------------------------------------------------------------- preview sheets
def sheets(pkg_maker, out_dir, prefix, per_row=3, rows=2):
    """Packages whose root lays out every popup of a package, a few to a page."""
    global PREVIEW
    PREVIEW = "all"
    BOUNDS.clear()
    src = pkg_maker()
    keys = [k for k in BOUNDS]
    cw, ch = 1104 / per_row, (690 - 40) / rows
    page, written = 0, []
    for start in range(0, len(keys), per_row * rows):
        page += 1
        name = "%s_%d" % (prefix, page)
        sheet = Pkg(name, "sheet", 1104, 690, 24, PLUM)
        sheet.symbols = dict(src.symbols)
        sheet.symbols["sheet_bg_" + name] = {"type": "shape", "graphics": sky_bands(1104, 690, "#6B5A78", "#4A3B57",
                                                                                    6)}
        kids = [P("sheet_bg_" + name)]
        for i, key in enumerate(keys[start:start + per_row * rows]):
            x, y, w, h = BOUNDS[key]
            s = min(0.62, (cw - 20) / w, (ch - 30) / h)
            cx, cy = (i % per_row) * cw + cw / 2, 40 + (i // per_row) * ch + (ch - 10) / 2 + 10
            sheet.symbols["cap_%d" % i] = {"type": "text", "text": key, "font": "gill_sans_bold", "size": 12,
                                           "bold": True, "color": "#FFFFFF", "align": "center", "width": int(cw),
                                           "height": 20, "selectable": False}
            kids.append(P("cap_%d" % i, x=cx - cw / 2, y=cy - h * s / 2 - 22))
            kids.append(P(key, x=cx - (x + w / 2) * s, y=cy - (y + h / 2) * s, scaleX=round(s, 3), scaleY=round(s, 3)))
        sheet.symbols["sheet"] = {"type": "clip", "frames": [{"children": kids}]}
        sheet.write(os.path.join(out_dir, name))
        written.append(name)
    PREVIEW = None
    return written


# ---------------------------------------------------------------- main
BUILDERS = [popups, tips, notices, top_menu_left, top_menu_right]


def build_all(out_root):
    for make in BUILDERS:
        pkg = make()
        pkg.write(os.path.join(out_root, pkg.name))
        print("wrote %s (%d symbols)" % (pkg.name, len(pkg.symbols)))


def main(argv):
    global PREVIEW
    build_all(HERE)
    if len(argv) > 2 and argv[1] == "--preview":
        out = argv[2]
        PREVIEW = "all"
        build_all(out)
        PREVIEW = None
        for maker, prefix in ((popups, "popups"), (tips, "tips"), (notices, "notices")):
            for name in sheets(maker, os.path.join(out, "sheets"), prefix):
                print("wrote sheet %s" % name)


if __name__ == "__main__":
    main(sys.argv)
