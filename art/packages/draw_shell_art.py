#!/usr/bin/env python3
"""Draws the screen shell's art packages as package sources.

Writes art/packages/<name>/<name>.json (and the files beside it) for the
preloader, the intro, the game assets and the section screens. Everything is
vector drawing made here; the intro's chime is synthesised. Run it from any
folder after changing the drawing, then rebuild:

    python3 art/packages/draw_shell_art.py [--preview DIR]

--preview also writes copies into DIR/all, in which every panel and tip that
the game hides at start is shown, and DIR/room, in which the player boutique
is shown as a room without the wardrobe, to look at whole screens at once.
"""
import colorsys
import json
import math
import os
import random
import struct
import sys
import wave

HERE = os.path.dirname(os.path.abspath(__file__))

# ---------------------------------------------------------------- palette
NIGHT = "#2B1538"
PLUM = "#3A1F4D"
GRAPE = "#5B2E6E"
ORCHID = "#8E4A9E"
PINK = "#E83E8C"
HOT = "#FF5FA2"
BLUSH = "#FFD1E6"
CREAM = "#FFF6FA"
GOLD = "#F7C548"
AMBER = "#E59A1A"
TEAL = "#4FB0C6"
MINT = "#5CC9A7"
INK = "#4A2343"
WHITE = "#FFFFFF"
BLACK = "#000000"
SKIN = "#F3C9A8"


def rgb(c):
    c = c.lstrip("#")
    return tuple(int(c[i:i + 2], 16) for i in (0, 2, 4))


def hexc(r, g, b):
    return "#%02X%02X%02X" % tuple(max(0, min(255, int(round(v)))) for v in (r, g, b))


def mix(a, b, t):
    ra, rb = rgb(a), rgb(b)
    return hexc(*(x + (y - x) * t for x, y in zip(ra, rb)))


def lighter(c, t=0.2):
    return mix(c, WHITE, t)


def darker(c, t=0.2):
    return mix(c, BLACK, t)


def hsv(h, s, v):
    r, g, b = colorsys.hsv_to_rgb(h % 1.0, s, v)
    return hexc(r * 255, g * 255, b * 255)


# ---------------------------------------------------------------- drawing commands
def F(color, alpha=1.0):
    d = {"op": "beginFill", "color": color}
    if alpha != 1.0:
        d["alpha"] = round(alpha, 3)
    return d


E = {"op": "endFill"}
NOLINE = {"op": "lineStyleNone"}


def L(thickness, color, alpha=1.0):
    d = {"op": "lineStyle", "thickness": thickness, "color": color}
    if alpha != 1.0:
        d["alpha"] = round(alpha, 3)
    return d


def n(v):
    v = round(v, 2)
    return int(v) if v == int(v) else v


def R(x, y, w, h):
    return {"op": "rect", "x": n(x), "y": n(y), "width": n(w), "height": n(h)}


def RR(x, y, w, h, r):
    r = max(0, min(r, w, h))
    return {"op": "roundRect", "x": n(x), "y": n(y), "width": n(w), "height": n(h),
            "ellipseWidth": n(r), "ellipseHeight": n(r)}


def C(x, y, r):
    return {"op": "circle", "x": n(x), "y": n(y), "radius": n(r)}


def EL(x, y, w, h):
    return {"op": "ellipse", "x": n(x), "y": n(y), "width": n(w), "height": n(h)}


def M(x, y):
    return {"op": "moveTo", "x": n(x), "y": n(y)}


def LT(x, y):
    return {"op": "lineTo", "x": n(x), "y": n(y)}


def CT(cx, cy, x, y):
    return {"op": "curveTo", "cx": n(cx), "cy": n(cy), "x": n(x), "y": n(y)}


def BZ(c1x, c1y, c2x, c2y, x, y):
    return {"op": "cubicTo", "c1x": n(c1x), "c1y": n(c1y), "c2x": n(c2x), "c2y": n(c2y), "x": n(x), "y": n(y)}


def poly(points):
    out = [M(*points[0])]
    out += [LT(*p) for p in points[1:]]
    out.append(LT(*points[0]))
    return out


def shifted(cmds, dx, dy):
    out = []
    for c in cmds:
        c = dict(c)
        for k in ("x", "c1x", "c2x", "cx"):
            if k in c:
                c[k] = n(c[k] + dx)
        for k in ("y", "c1y", "c2y", "cy"):
            if k in c:
                c[k] = n(c[k] + dy)
        out.append(c)
    return out


def fill(color, cmds, alpha=1.0):
    return [F(color, alpha)] + (cmds if isinstance(cmds, list) else [cmds]) + [E]


def star_points(cx, cy, r_out, r_in, points=5, turn=-90):
    pts = []
    for i in range(points * 2):
        r = r_out if i % 2 == 0 else r_in
        a = math.radians(turn + i * 180.0 / points)
        pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return pts


def sky_bands(w, h, top, bottom, bands=12):
    g = []
    for i in range(bands):
        g += fill(mix(top, bottom, i / (bands - 1)), R(0, h * i / bands, w, h / bands + 1))
    return g


def P(symbol, name=None, x=0, y=0, **kw):
    d = {"symbol": symbol}
    if name:
        d["name"] = name
    if x:
        d["x"] = n(x)
    if y:
        d["y"] = n(y)
    for k, v in kw.items():
        d[k] = n(v) if isinstance(v, float) else v
    return d


STOP = {"do": "stop"}


# ---------------------------------------------------------------- package builder
class Pkg:
    def __init__(self, name, root, width=804, height=555, rate=120, color=PLUM):
        self.name, self.root = name, root
        self.stage = {"width": width, "height": height, "frameRate": rate, "color": color}
        self.symbols = {}
        self.fonts, self.bitmaps, self.sounds = [], [], []
        self.counter = 0
        self.cache = {}

    def add(self, name, body):
        if name in self.symbols:
            raise ValueError("%s: symbol %s twice" % (self.name, name))
        self.symbols[name] = body
        return name

    def auto(self, base):
        self.counter += 1
        return "%s_%d" % (base, self.counter)

    def shape(self, name, graphics):
        return self.add(name or self.auto("shape"), {"type": "shape", "graphics": graphics})

    def clip(self, name, children=None, graphics=None, frames=None, cls=None, flags=None):
        body = {"type": "clip"}
        if cls:
            body["class"] = cls
        if flags:
            body["flags"] = flags
        if graphics:
            body["graphics"] = graphics
        if frames is None:
            frames = [{"children": children}] if children else []
        if frames:
            body["frames"] = frames
        return self.add(name or self.auto("clip"), body)

    def text(self, name, text, size=14, color=INK, width=100, height=None, align="left",
             font="gill_sans_bold", bold=True, html=False, wrap=False, input_field=False, leading=None):
        body = {"type": "text", ("html" if html else "text"): text, "font": font, "size": size,
                "bold": bold, "color": color, "align": align, "width": n(width),
                "height": n(height if height is not None else math.ceil(size * 1.45) + 4),
                "selectable": input_field}
        if wrap:
            body["wordWrap"] = True
            body["multiline"] = True
        if input_field:
            body["fieldType"] = "input"
        if leading is not None:
            body["leading"] = leading
        return self.add(name or self.auto("txt"), body)

    def memo(self, key, make):
        if key not in self.cache:
            self.cache[key] = make()
        return self.cache[key]

    def write(self, folder, extra_files=None):
        os.makedirs(folder, exist_ok=True)
        head = {"format": "svart", "version": 1, "name": self.name, "root": self.root, "stage": self.stage}
        if self.fonts:
            head["fonts"] = self.fonts
        if self.bitmaps:
            head["bitmaps"] = self.bitmaps
        if self.sounds:
            head["sounds"] = self.sounds
        lines = ["{"]
        for k, v in head.items():
            lines.append("  %s: %s," % (json.dumps(k), json.dumps(v)))
        lines.append('  "symbols": {')
        items = list(self.symbols.items())
        for i, (k, v) in enumerate(items):
            lines.append("    %s: %s%s" % (json.dumps(k), json.dumps(v, separators=(", ", ": ")),
                                          "," if i + 1 < len(items) else ""))
        lines.append("  }")
        lines.append("}")
        with open(os.path.join(folder, self.name + ".json"), "w") as f:
            f.write("\n".join(lines) + "\n")
        for fname, data in (extra_files or {}).items():
            with open(os.path.join(folder, fname), "wb") as f:
                f.write(data)


# Preview copies: None (the packages), "all" (everything hidden at start is
# shown) or "room" (the player boutique as a room, without the wardrobe).
PREVIEW = None


def hidden():
    return {} if PREVIEW == "all" else {"visible": False}


def mode_only():
    """For controls that only one use of a shared screen shows."""
    return {} if PREVIEW in ("all", "room") else {"visible": False}


# ---------------------------------------------------------------- widgets
def label_at(pkg, text, w, h, size, color=WHITE, font="gill_sans_bold", bold=True, align="center"):
    """A text symbol sized to sit centred in a w x h box, and its y offset."""
    key = ("label", text, w, h, size, color, font, bold, align)
    sym = pkg.memo(key, lambda: pkg.text(None, text, size=size, color=color, width=w, align=align,
                                         font=font, bold=bold))
    return sym, (h - (size * 1.2 + 4)) / 2


def face(pkg, w, h, color, state, radius=None, outline=None):
    """A button face in one of three states: 1 off, 2 over, 3 on/pressed."""
    r = radius if radius is not None else min(h, 26)
    key = ("face", w, h, color, state, r, outline)

    def make():
        base = {1: color, 2: lighter(color, 0.18), 3: darker(color, 0.18)}[state]
        rim = outline or darker(color, 0.35)
        g = fill(BLACK, RR(1, 3, w, h, r), 0.28)
        g += fill(rim, RR(0, 0, w, h, r))
        g += fill(base, RR(2, 2, w - 4, h - 4, max(0, r - 2)))
        gloss = {1: 0.24, 2: 0.34, 3: 0.1}[state]
        g += fill(WHITE, RR(5, 3, w - 10, (h - 4) * 0.46, max(0, r - 5)), gloss)
        if state == 2:
            g += [L(2, GOLD, 0.9), RR(-2, -2, w + 4, h + 4, r + 4), NOLINE]
        if state == 3:
            g += fill(BLACK, RR(4, h - 8, w - 8, 4, 4), 0.15)
        return pkg.shape(pkg.auto("face"), g)
    return pkg.memo(key, make)


def button(pkg, name, text, w, h, color=PINK, size=None, tcolor=WHITE, radius=None, icon=None, frames=3):
    """A clip of three stopped frames (off, over, on) with a label or an icon."""
    size = size or max(10, min(20, int(h * 0.42)))
    key = ("button", text, w, h, color, size, tcolor, radius, icon, frames)

    def make():
        top = []
        if text:
            lbl, dy = label_at(pkg, text, w, h, size, tcolor)
            top.append(P(lbl, y=dy))
        if icon:
            top.append(P(icon, x=w / 2, y=h / 2))
        fr = []
        for st in range(1, frames + 1):
            fr.append({"children": [P(face(pkg, w, h, color, st, radius))] + top, "actions": [STOP]})
        return pkg.clip(name or pkg.auto("btn"), frames=fr)
    return pkg.memo(key, make)


def bg_button(pkg, name, text, w, h, color=PINK, size=None, tcolor=WHITE):
    """A button whose three frames are on its child `bg`, under its label."""
    size = size or max(10, min(16, int(h * 0.42)))
    key = ("bgbutton", text, w, h, color, size, tcolor)

    def make():
        bg = pkg.clip(pkg.auto("bg_frames"),
                      frames=[{"children": [P(face(pkg, w, h, color, st))], "actions": [STOP]} for st in (1, 2, 3)])
        lbl, dy = label_at(pkg, text, w, h, size, tcolor)
        return pkg.clip(name or pkg.auto("bgbtn"), [P(bg, "bg"), P(lbl, y=dy)])
    return pkg.memo(key, make)


def two_frame_button(pkg, text1, text2, w, h, color1=PINK, color2=MINT, size=None):
    size = size or max(10, min(16, int(h * 0.42)))
    key = ("two", text1, text2, w, h, color1, color2, size)

    def make():
        fr = []
        for text, col in ((text1, color1), (text2, color2)):
            lbl, dy = label_at(pkg, text, w, h, size)
            fr.append({"children": [P(face(pkg, w, h, col, 1)), P(lbl, y=dy)], "actions": [STOP]})
        return pkg.clip(pkg.auto("toggle"), frames=fr)
    return pkg.memo(key, make)


def panel_back(pkg, w, h, title=None, body=CREAM, header=PINK, title_size=18, radius=22, header_h=None):
    key = ("panel", w, h, title, body, header, title_size, radius, header_h)

    def make():
        hh = header_h if header_h is not None else (title_size + 18 if title else 0)
        g = fill(BLACK, RR(4, 6, w, h, radius), 0.3)
        g += fill(darker(header, 0.25), RR(0, 0, w, h, radius))
        g += fill(body, RR(3, 3, w - 6, h - 6, radius - 3))
        if hh:
            g += fill(header, RR(3, 3, w - 6, hh, radius - 3))
            g += fill(header, R(3, 3 + hh / 2, w - 6, hh / 2))
            g += fill(WHITE, RR(8, 5, w - 16, hh * 0.42, radius - 8), 0.22)
            g += fill(darker(header, 0.2), R(3, 3 + hh, w - 6, 2))
        kids = []
        if title:
            lbl, dy = label_at(pkg, title, w, hh + 6, title_size)
            kids.append(P(lbl, y=dy))
        return pkg.clip(pkg.auto("panel"), kids, graphics=g)
    return pkg.memo(key, make)


def bubble(pkg, name, text, w, h, point="down", color=WHITE, tcolor=INK, size=13, extra=None):
    """A tip bubble: a rounded box with a pointer and its text; it grows to fit the text."""
    if text is not None:
        per_line = max(1, int((w - 16) / (size * 0.66)))
        words, lines, cur = text.split(), 1, 0
        for wd in words:
            if cur and cur + 1 + len(wd) > per_line:
                lines, cur = lines + 1, len(wd)
            else:
                cur = cur + (1 if cur else 0) + len(wd)
        h = max(h, int(lines * size * 1.25 + 16))
    g = fill(BLACK, RR(2, 4, w, h, 18), 0.25)
    g += [L(2, PINK)] + fill(color, RR(0, 0, w, h, 18)) + [NOLINE]
    mid = w / 2
    if point == "down":
        g += [L(2, PINK)] + fill(color, [M(mid - 10, h - 1), LT(mid, h + 12), LT(mid + 10, h - 1)]) + [NOLINE]
        g += fill(color, R(mid - 9, h - 4, 18, 4))
    elif point == "up":
        g += [L(2, PINK)] + fill(color, [M(mid - 10, 1), LT(mid, -12), LT(mid + 10, 1)]) + [NOLINE]
        g += fill(color, R(mid - 9, 0, 18, 4))
    elif point == "left":
        g += [L(2, PINK)] + fill(color, [M(1, h / 2 - 10), LT(-12, h / 2), LT(1, h / 2 + 10)]) + [NOLINE]
        g += fill(color, R(0, h / 2 - 9, 4, 18))
    elif point == "right":
        g += [L(2, PINK)] + fill(color, [M(w - 1, h / 2 - 10), LT(w + 12, h / 2), LT(w - 1, h / 2 + 10)]) + [NOLINE]
        g += fill(color, R(w - 4, h / 2 - 9, 4, 18))
    kids = []
    if text is not None:
        t = pkg.text(None, text, size=size, color=tcolor, width=w - 16, height=h - 8, align="center", wrap=True)
        kids.append(P(t, x=8, y=7))
    kids += extra or []
    return pkg.clip(name or pkg.auto("bubble"), kids, graphics=g)


def arrow_icon(pkg, direction, size=14, color=WHITE):
    key = ("arrow", direction, size, color)

    def make():
        s = size
        pts = {"left": [(s * .45, -s * .6), (-s * .45, 0), (s * .45, s * .6)],
               "right": [(-s * .45, -s * .6), (s * .45, 0), (-s * .45, s * .6)],
               "up": [(-s * .6, s * .4), (0, -s * .5), (s * .6, s * .4)],
               "down": [(-s * .6, -s * .4), (0, s * .5), (s * .6, -s * .4)]}[direction]
        return pkg.shape(pkg.auto("arrow"), fill(color, poly(pts)))
    return pkg.memo(key, make)


def empty(pkg, name=None):
    return pkg.memo(("empty", name), lambda: pkg.clip(name or pkg.auto("holder")))


def clock_box(pkg, title, w=160):
    """A small clock: a caption and its `timer_txt`."""
    back = pkg.memo(("clockback", w), lambda: pkg.shape(pkg.auto("clock_back"),
                    fill(PLUM, RR(0, 0, w, 46, 14)) + fill(WHITE, RR(3, 3, w - 6, 16, 10), 0.12)))
    cap = pkg.text(None, title, size=9, color=BLUSH, width=w, align="center")
    txt = pkg.memo(("timertxt", w), lambda: pkg.text(pkg.auto("timer_txt"), "0d 00:00:00", size=15,
                                                      color=GOLD, width=w, align="center"))
    return pkg.clip(None, [P(back), P(cap, y=2), P(txt, "timer_txt", y=18)])


def swatch(pkg, color, size=22):
    return pkg.memo(("swatch", color, size), lambda: pkg.shape(
        pkg.auto("swatch"), fill(BLACK, RR(1, 2, size, size, 8), 0.25) + fill(WHITE, RR(0, 0, size, size, 8))
        + fill(color, RR(2, 2, size - 4, size - 4, 6))))


def logo_text(pkg, w, size, color=WHITE, shadow=PINK, text="Stylvane GlamDuel"):
    main = pkg.text(None, text, size=size, color=color, width=w, align="center", font="frankfurter")
    back = pkg.text(None, text, size=size, color=shadow, width=w, align="center", font="frankfurter")
    return pkg.clip(None, [P(back, x=3, y=4), P(main)])


# ---------------------------------------------------------------- the directory panel
def directory_panel(pkg):
    """The directory clip: a pull-out strip of thumbs with two lists."""
    w, h = 128, 430
    back = panel_back(pkg, w, h, None, body=CREAM, header=GRAPE, radius=20, header_h=28)
    well = pkg.shape("directory_well", fill(darker(BLUSH, 0.08), RR(10, 94, 108, 306, 12)))
    mask = pkg.shape("directory_window", fill(WHITE, R(0, 0, 100, 298), 0.6))
    tabs = []
    tab_off = pkg.shape("list_tab_off", fill(GRAPE, RR(0, 0, 54, 30, 12)) + fill(WHITE, RR(3, 2, 48, 12, 8), 0.2))
    hl = pkg.shape("list_tab_on", [L(2, GOLD)] + fill(HOT, RR(0, 0, 54, 30, 12)) + [NOLINE]
                   + fill(WHITE, RR(3, 2, 48, 12, 8), 0.3))
    shops_lbl, dy = label_at(pkg, "SHOPS", 54, 30, 11)
    alist_lbl, _ = label_at(pkg, "A-LIST", 54, 30, 11)
    hl_clip = pkg.clip("list_highlight", [P(hl)])
    btn_shops = pkg.clip("tab_shops", [P(tab_off), P(shops_lbl, y=dy)])
    btn_alist = pkg.clip("tab_alist", [P(tab_off), P(alist_lbl, y=dy)])
    up = button(pkg, "scroll_up", None, 44, 26, ORCHID, icon=arrow_icon(pkg, "up", 12))
    down = button(pkg, "scroll_down", None, 44, 26, ORCHID, icon=arrow_icon(pkg, "down", 12))
    title = pkg.text(None, "DIRECTORY", size=12, color=WHITE, width=w, align="center")
    in_tab = button(pkg, "tab_in", None, 24, 70, GRAPE, radius=12, icon=arrow_icon(pkg, "left", 12))
    out_tab = button(pkg, "tab_out", None, 24, 70, GRAPE, radius=12, icon=arrow_icon(pkg, "right", 12))
    ui = pkg.clip("directory_ui", [
        P(back), P(title, y=8), P(well),
        P(hl_clip, "boutique_highlight", x=10, y=34), P(hl_clip, "a_list_highlight", x=64, y=34, visible=False),
        P(btn_shops, "boutiques_btn", x=10, y=34), P(btn_alist, "a_list_btn", x=64, y=34),
        P(mask, "directory_mask", x=14, y=98), P(empty(pkg, "thumb_container"), "container", x=14, y=98),
        P(up, "up_btn", x=42, y=68), P(down, "down_btn", x=42, y=402),
        P(in_tab, "in_tab", x=w - 4, y=180),
    ])
    return pkg.clip("directory_panel", [P(ui, "ui"), P(out_tab, "out_tab", x=-2, y=180, visible=False)])


# ---------------------------------------------------------------- preloader
def preloader():
    pkg = Pkg("preloader_1_20", "preloader", 1104, 690, 24, PLUM)
    veil = pkg.shape("veil", fill(NIGHT, R(0, 0, 1104, 690), 0.62))
    w, h = 320, 170
    back = panel_back(pkg, w, h, "LOADING", body=CREAM, header=PINK, title_size=20)
    track_back = pkg.shape("progress_track", fill(darker(BLUSH, 0.1), RR(0, 0, 176, 16, 16)))
    glint = pkg.shape("progress_glint", fill(HOT, RR(0, 2, 50, 12, 12)) + fill(WHITE, RR(3, 3, 44, 5, 5), 0.35))
    track = pkg.clip("progress_shimmer", frames=[
        {"span": 2, "children": [P(track_back), P(glint, key="g", x=2 + k * 15.5)]} for k in range(9)])
    # A ring of dots with a bright one going round.
    dots = []
    for i in range(8):
        a = math.radians(i * 45 - 90)
        dots += fill(ORCHID, C(22 * math.cos(a), 22 * math.sin(a), 5), 0.35)
    ring = pkg.shape("spinner_ring", dots)
    lit = pkg.shape("spinner_lit", fill(HOT, C(0, -22, 6.5)) + fill(WHITE, C(-2, -24, 2.2), 0.7)
                    + fill(HOT, C(15.6, -15.6, 5), 0.6))
    frames = []
    for i in range(8):
        frames.append({"span": 3, "children": [P(ring), P(lit, key="lit", rotation=i * 45)]})
    spinner = pkg.clip("spinner", frames=frames)
    pct = pkg.text("percent_text", "0%", size=26, color=INK, width=120, align="center", font="frankfurter")
    hint = pkg.text(None, "Getting your looks ready...", size=12, color=ORCHID, width=w, align="center", bold=False)
    clip = pkg.clip("loading_panel", [
        P(back), P(spinner, "spinner", x=70, y=98), P(pct, "pre_txt", x=120, y=66),
        P(track, x=112, y=112), P(hint, y=138)])
    pkg.clip("preloader", frames=[{"children": [P(veil, "veil"),
                                                P(clip, "preLoaderClip", x=552 - w / 2, y=345 - h / 2)]}])
    return pkg


# ---------------------------------------------------------------- intro
def chime_wav():
    rate = 11025
    notes = [(659.25, 0.0), (783.99, 0.16), (987.77, 0.32), (1318.5, 0.48)]
    total = int(rate * 1.6)
    samples = []
    for i in range(total):
        t = i / rate
        v = 0.0
        for f, start in notes:
            if t >= start:
                dt = t - start
                v += math.sin(2 * math.pi * f * dt) * math.exp(-dt * 3.2) * 0.22
        samples.append(int(max(-1, min(1, v)) * 127 + 128))
    import io
    buf = io.BytesIO()
    with wave.open(buf, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(1)
        w.setframerate(rate)
        w.writeframes(bytes(samples))
    return buf.getvalue()


def skyline(pkg, name, w, h, base_y, color, lit, seed, min_h=60, max_h=200, step=(30, 70), windows=True):
    rnd = random.Random(seed)
    g = []
    x = -10
    while x < w:
        bw = min(rnd.randint(*step), w - x)
        bh = rnd.randint(min_h, max_h)
        if bw < 12:
            break
        g += fill(color, R(x, base_y - bh, bw, bh + 2))
        if rnd.random() < 0.3:
            g += fill(color, R(x + bw * 0.35, base_y - bh - 18, bw * 0.3, 20))
        if windows:
            for wy in range(int(base_y - bh + 10), int(base_y - 12), 16):
                for wx in range(int(x + 6), int(x + bw - 8), 12):
                    if rnd.random() < 0.42:
                        g += fill(lit, R(wx, wy, 5, 7), 0.75)
        x += bw + rnd.randint(0, 8)
    return pkg.shape(name, g)


def mannequin(pkg, name, dress=PINK, trim=GOLD, scale=1.0):
    """A dress on a dress form, drawn about its foot at (0, 0)."""
    s = scale
    g = fill(darker(GRAPE, 0.3), R(-3 * s, -60 * s, 6 * s, 60 * s))
    g += fill(darker(GRAPE, 0.3), EL(-30 * s, -8 * s, 60 * s, 12 * s))
    # bodice and skirt
    g += fill(dress, [M(-22 * s, -230 * s), BZ(-30 * s, -200 * s, -18 * s, -175 * s, -16 * s, -160 * s),
                      BZ(-50 * s, -120 * s, -70 * s, -80 * s, -78 * s, -62 * s),
                      CT(0, -48 * s, 78 * s, -62 * s),
                      BZ(70 * s, -80 * s, 50 * s, -120 * s, 16 * s, -160 * s),
                      BZ(18 * s, -175 * s, 30 * s, -200 * s, 22 * s, -230 * s),
                      CT(0, -236 * s, -22 * s, -230 * s)])
    g += fill(darker(dress, 0.2), [M(-16 * s, -160 * s), CT(0, -150 * s, 16 * s, -160 * s), LT(14 * s, -152 * s),
                                   CT(0, -142 * s, -14 * s, -152 * s)])
    g += fill(trim, R(-17 * s, -163 * s, 34 * s, 6 * s))
    g += fill(WHITE, [M(-12 * s, -225 * s), CT(-20 * s, -200 * s, -8 * s, -170 * s), LT(-4 * s, -172 * s),
                      CT(-12 * s, -200 * s, -6 * s, -226 * s)], 0.35)
    g += fill(lighter(dress, 0.25), [M(-60 * s, -70 * s), CT(-30 * s, -120 * s, -12 * s, -150 * s),
                                     LT(-6 * s, -148 * s), CT(-24 * s, -110 * s, -40 * s, -60 * s)], 0.5)
    # form neck and knob
    g += fill(darker(GRAPE, 0.3), RR(-8 * s, -252 * s, 16 * s, 20 * s, 6 * s))
    g += fill(trim, C(0, -256 * s, 6 * s))
    return pkg.shape(name, g)


def sparkle_shape(pkg, name, r=10, color=WHITE):
    return pkg.shape(name, fill(color, poly(star_points(0, 0, r, r * 0.28, 4, -90))) + fill(color, C(0, 0, r * 0.18)))


def intro():
    pkg = Pkg("intro_4_5", "intro", 1104, 690, 24, "#FF99CC")
    pkg.sounds.append({"id": "intro_chime", "format": "wav", "file": "intro_chime.wav"})
    W, H = 1104, 690
    g = sky_bands(W, H, "#3A1450", "#F06BA8", 16)
    # spotlights from the top
    for cx, spread in ((240, 170), (552, 220), (864, 170)):
        g += fill(WHITE, poly([(cx - 18, 0), (cx + 18, 0), (cx + spread, 600), (cx - spread, 600)]), 0.07)
    bg = pkg.shape("intro_sky", g)
    city = skyline(pkg, "intro_skyline", W, H, 560, "#2A0F3A", "#FFD27A", 7, 80, 260, (40, 90))
    stage_g = fill("#24102F", R(0, 540, W, 150))
    stage_g += fill("#3B1A4C", poly([(420, 690), (684, 690), (600, 470), (504, 470)]))
    stage_g += fill(HOT, poly([(430, 690), (440, 690), (511, 470), (508, 470)]), 0.7)
    stage_g += fill(HOT, poly([(674, 690), (664, 690), (593, 470), (596, 470)]), 0.7)
    for i in range(14):
        y = 480 + i * 15
        t = (y - 470) / 220.0
        g2 = 48 + t * 132
        stage_g += fill(GOLD, C(552 - g2, y, 2 + t * 2), 0.8)
        stage_g += fill(GOLD, C(552 + g2, y, 2 + t * 2), 0.8)
    runway = pkg.shape("intro_runway", stage_g)
    # crowd heads along the bottom
    rnd = random.Random(3)
    crowd = []
    for row, (y, r, col) in enumerate(((640, 17, "#1A0A22"), (668, 20, "#12061A"))):
        x = r * 1.5 + row * 14
        while x < W - r * 1.5:
            crowd += fill(col, C(x, y, r)) + fill(col, EL(x - r * 1.5, y + r * 0.7, r * 3, min(r * 3, H - y - r * 0.7)))
            x += r * 2.1 + rnd.randint(0, 6)
    crowd_s = pkg.shape("intro_crowd", crowd)
    card_back = panel_back(pkg, 560, 250, None, body=WHITE, header=PINK, radius=40)
    title = logo_text(pkg, 560, 44, color=PINK, shadow=GRAPE)
    welcome = pkg.text(None, "WELCOME TO THE SHOW!", size=22, color=PINK, width=560, align="center")
    sub = pkg.text(None, "Dress your model, shop two cities, walk the runway and win the GlamDuel.",
                   size=15, color=INK, width=460, align="center", bold=False, wrap=True, height=46)
    card = pkg.clip("welcome_card", [P(card_back, alpha=0.92), P(welcome, y=24), P(title, y=62), P(sub, x=50, y=150)])
    # The play button: off, over, on, with a big triangle.
    tri = pkg.shape("play_icon", fill(WHITE, poly([(-10, -14), (16, 0), (-10, 14)])))
    play_lbl, dy = label_at(pkg, "PLAY", 150, 72, 30)
    pfr = []
    for st in (1, 2, 3):
        pfr.append({"children": [P(face(pkg, 220, 72, PINK, st, 36, outline="#A0185A")), P(tri, x=56, y=36),
                                 P(play_lbl, x=58, y=dy)], "actions": [STOP]})
    play_btn = pkg.clip("play_button", frames=pfr)
    # vText: the blinking hint beside the button.
    hint = pkg.text("hint_text", "Tap PLAY to start!", size=15, color=WHITE, width=180, align="center")
    pill = pkg.shape("hint_pill", fill(GRAPE, RR(0, 0, 180, 30, 30), 0.85) + [L(2, HOT), RR(0, 0, 180, 30, 30),
                                                                              NOLINE])
    vtext = pkg.clip("hint_clip", frames=[{"span": 16, "children": [P(pill, key="p"), P(hint, key="t", y=4)]},
                                           {"span": 8, "children": [P(pill, key="p"), P(hint, key="t", y=4,
                                                                                         alpha=0.35)]}])
    # Sound button: frame 1 sound on, frame 2 sound off.
    spk = [F(WHITE), M(-12, -5), LT(-5, -5), LT(4, -13), LT(4, 13), LT(-5, 5), LT(-12, 5), LT(-12, -5), E]
    on_icon = pkg.shape("speaker_on", spk + [L(2.5, WHITE), M(9, -7), CT(14, 0, 9, 7), M(13, -11),
                                             CT(20, 0, 13, 11), NOLINE])
    off_icon = pkg.shape("speaker_off", spk + [L(3, "#FFE0EC"), M(9, -6), LT(19, 6), M(19, -6), LT(9, 6), NOLINE])
    test_btn = pkg.clip("sound_button", frames=[
        {"children": [P(face(pkg, 52, 52, ORCHID, 1, 26)), P(on_icon, x=24, y=26)], "actions": [STOP]},
        {"children": [P(face(pkg, 52, 52, GRAPE, 1, 26)), P(off_icon, x=24, y=26)], "actions": [STOP]}])
    on_t = pkg.text(None, "SOUND ON", size=13, color=WHITE, width=100, align="center")
    off_t = pkg.text(None, "SOUND OFF", size=13, color=BLUSH, width=100, align="center")
    pill_on = pkg.shape("sound_pill_on", fill(MINT, RR(0, 0, 100, 24, 24)) + fill(WHITE, RR(4, 2, 92, 9, 9), 0.25))
    pill_off = pkg.shape("sound_pill_off", fill(GRAPE, RR(0, 0, 100, 24, 24)))
    mc_test = pkg.clip("sound_indicator", frames=[
        {"children": [P(pill_on), P(on_t, y=2)], "actions": [STOP]},
        {"children": [P(pill_off), P(off_t, y=2)], "actions": [STOP]}])
    # Twinkles.
    spark = sparkle_shape(pkg, "twinkle", 12)
    sp_frames = []
    spots = [(140, 110), (980, 150), (330, 60), (770, 90), (90, 300), (1010, 330)]
    for k in range(6):
        kids = []
        for i, (x, y) in enumerate(spots):
            s = 0.35 + 0.65 * abs(math.sin((k + i * 1.7) * 0.9))
            kids.append(P(spark, key="s%d" % i, x=x, y=y, scaleX=round(s, 2), scaleY=round(s, 2),
                          alpha=round(0.4 + 0.6 * s, 2)))
        sp_frames.append({"span": 4, "children": kids})
    twinkles = pkg.clip("twinkles", frames=sp_frames)
    version = pkg.text(None, "version 4.5", size=11, color=BLUSH, width=120, align="right", bold=False)
    pkg.clip("intro", frames=[{
        "children": [P(bg, "bg"), P(city), P(twinkles, "twinkles"), P(runway), P(crowd_s),
                     P(mannequin(pkg, "intro_form_left", TEAL, GOLD, 0.95), x=245, y=600),
                     P(mannequin(pkg, "intro_form_right", GOLD, PINK, 0.95), x=860, y=600),
                     P(card, "welcome_mc", x=272, y=70),
                     P(play_btn, "play_btn", x=442, y=370),
                     P(vtext, "vText", x=462, y=452),
                     P(test_btn, "test_btn", x=1030, y=18), P(mc_test, "mc_test", x=922, y=32),
                     P(version, x=970, y=665)],
        "sound": "intro_chime"}])
    return pkg, {"intro_chime.wav": chime_wav()}


# ---------------------------------------------------------------- game assets
HAIR_COLOURS = ["#2B1B17", "#5A3825", "#8B5A2B", "#C68642", "#E8C07A", "#F2E0A8", "#B5322E", "#D9D9D9",
                "#E06AA8", "#6B5BD6"]
EYE_COLOURS = ["#5B3A1E", "#3C7A3A", "#2F6FB3", "#7A5A2B", "#6F7F8F", "#2A2A2A", "#9B4FC0", "#1E9C9C"]


def hair_thumb(pkg, k):
    col = HAIR_COLOURS[(k - 1) % len(HAIR_COLOURS)]
    hl = lighter(col, 0.3)
    style = (k - 1) % 8
    g = fill(WHITE, RR(0, 0, 100, 100, 20), 0.0)
    back = []
    if style in (1, 5, 7):  # long
        back += fill(col, [M(22, 40), CT(14, 92, 30, 96), LT(70, 96), CT(86, 92, 78, 40)])
    if style == 3:  # curls
        for cx, cy in ((26, 40), (22, 58), (28, 74), (74, 40), (78, 58), (72, 74), (50, 18), (34, 22), (66, 22)):
            back += fill(col, C(cx, cy, 12))
    if style == 2:  # bun
        back += fill(col, C(50, 12, 13)) + fill(hl, C(46, 9, 4), 0.6)
    if style == 5:  # ponytail
        back += fill(col, [M(70, 30), CT(98, 44, 88, 86), CT(80, 60, 66, 44)])
    face_g = fill(SKIN, EL(31, 30, 38, 48)) + fill("#E8A07A", EL(38, 60, 6, 4), 0.0)
    front = []
    if style == 4:  # pixie
        front += fill(col, [M(28, 48), CT(26, 18, 50, 18), CT(76, 18, 72, 48), CT(60, 30, 40, 34), CT(30, 38, 28, 48)])
    elif style == 6:  # waves
        front += fill(col, [M(26, 70), CT(18, 20, 50, 18), CT(82, 20, 74, 70), CT(70, 44, 62, 34),
                            CT(46, 40, 36, 34), CT(30, 44, 26, 70)])
    else:
        front += fill(col, [M(28, 54), CT(24, 16, 50, 17), CT(76, 16, 72, 54), CT(68, 34, 50, 30),
                            CT(36, 30, 28, 54)])
    front += fill(hl, [M(38, 24), CT(50, 19, 62, 24), CT(50, 23, 40, 28)], 0.7)
    eyes = fill(INK, C(43, 54, 2)) + fill(INK, C(57, 54, 2)) + fill(PINK, EL(45, 64, 10, 4))
    return pkg.shape("thumb_hair_%d" % k, g + back + face_g + front + eyes)


def eye_thumb(pkg, k):
    iris = EYE_COLOURS[(k - 1) % len(EYE_COLOURS)]
    lashes = 3 + (k - 1) % 4
    lid = hsv(0.85 + 0.05 * (k % 5), 0.35, 0.95)
    g = fill(lid, [M(12, 52), CT(50, 12, 88, 52), CT(50, 38, 12, 52)], 0.8)
    g += fill(WHITE, [M(14, 54), CT(50, 24, 86, 54), CT(50, 82, 14, 54)])
    g += fill(iris, C(50, 54, 15)) + fill(darker(iris, 0.5), C(50, 54, 7)) + fill(WHITE, C(45, 49, 3.5))
    g += [L(3, INK), M(14, 54), CT(50, 24, 86, 54), NOLINE]
    for i in range(lashes):
        x = 30 + i * (40.0 / max(1, lashes - 1))
        y = 40 - 6 * math.sin(math.pi * (x - 14) / 72)
        g += [L(2.5, INK), M(x, y + 2), LT(x + (x - 50) * 0.18, y - 9), NOLINE]
    return pkg.shape("thumb_eye_%d" % k, g)


def lips_thumb(pkg, k):
    col = hsv(0.93 + (k * 0.037) % 0.14 - 0.07, 0.55 + (k % 4) * 0.1, 0.55 + (k % 5) * 0.09)
    g = fill(darker(col, 0.1), [M(18, 50), CT(32, 30, 44, 38), CT(50, 34, 56, 38), CT(68, 30, 82, 50),
                                CT(50, 46, 18, 50)])
    g += fill(col, [M(18, 50), CT(50, 56, 82, 50), CT(66, 76, 50, 76), CT(34, 76, 18, 50)])
    g += fill(WHITE, EL(40, 58, 16, 5), 0.35)
    return pkg.shape("thumb_lips_%d" % k, g)


def brow_thumb(pkg, k):
    col = HAIR_COLOURS[(k - 1) % 6]
    arch = 10 + (k % 6) * 4
    thick = 4 + (k % 4) * 2
    g = fill(SKIN, RR(10, 34, 80, 40, 20), 0.55)
    g += fill(col, [M(16, 62), CT(46, 62 - arch * 1.6, 84, 52), LT(84, 52 + thick * 0.4),
                    CT(48, 62 - arch * 1.6 + thick * 1.8, 18, 66)])
    g += fill(INK, [M(30, 74), CT(50, 66, 70, 74), CT(50, 70, 30, 74)], 0.4)
    return pkg.shape("thumb_eyebrows_%d" % k, g)


def game_assets():
    pkg = Pkg("game_assets_4_13", "asset_sheet", 1104, 690, 24, PLUM)
    pkg.fonts = [
        {"name": "frankfurter", "family": "DejaVu Sans", "bold": True, "italic": False},
        {"name": "agent_orange", "family": "DejaVu Sans Condensed", "bold": True, "italic": False},
        {"name": "arial_narrow_bold", "family": "Liberation Sans Narrow", "bold": True, "italic": False},
        {"name": "gill_sans_bold", "family": "DejaVu Sans", "bold": True, "italic": False},
        {"name": "gill_sans_light", "family": "DejaVu Sans Light", "bold": False, "italic": False},
    ]
    # Pellets, centred on their origin.
    coin = fill(darker(AMBER, 0.2), C(0, 1.5, 16)) + fill(GOLD, C(0, 0, 15)) + fill(lighter(GOLD, 0.35), C(0, 0, 11))
    coin += fill(AMBER, poly([(-6, -7), (6, -7), (6, -4), (-2, 4), (6, 4), (6, 7), (-6, 7), (-6, 4), (2, -4),
                              (-6, -4)]))
    coin += fill(WHITE, EL(-9, -11, 8, 5), 0.7)
    pkg.clip("pellet_fcash", [P(pkg.shape("pellet_fcash_art", coin))])
    xp = fill(darker(TEAL, 0.3), poly(star_points(0, 1.5, 17, 8))) + fill(TEAL, poly(star_points(0, 0, 16, 7.5)))
    xp += fill(WHITE, poly(star_points(0, 0, 9, 4.2)), 0.45)
    pkg.clip("pellet_xp", [P(pkg.shape("pellet_xp_art", xp))])
    one_back = pkg.text(None, "+1", size=30, color="#A0185A", width=60, align="center", font="frankfurter")
    one = pkg.text(None, "+1", size=30, color=GOLD, width=60, align="center", font="frankfurter")
    pkg.clip("plus_one", [P(one_back, x=-28, y=-19), P(one, x=-30, y=-21)])
    # The free-item popup, placed by its own origin in the game area.
    pw, ph = 360, 340
    px, py = (804 - pw) / 2, 100
    back = panel_back(pkg, pw, ph, "DAILY FREE ITEM", body=CREAM, header=PINK, title_size=20)
    frame = pkg.shape("free_item_frame", fill(WHITE, RR(0, 0, 170, 170, 20)) + [L(3, BLUSH), RR(0, 0, 170, 170, 20),
                                                                            NOLINE])
    ribbon = pkg.shape("free_item_ribbon", fill(GOLD, poly([(0, 0), (80, 0), (70, 14), (80, 28), (0, 28)]))
                       + fill(WHITE, R(0, 2, 78, 8), 0.3))
    ribbon_t = pkg.text(None, "FREE!", size=14, color=INK, width=70, align="center")
    item_txt = pkg.text("free_item_text", "FREE! Item.", size=16, color=INK, width=300, align="center", wrap=True,
                        height=44)
    accept = button(pkg, "accept_button", "ACCEPT", 160, 46, MINT, 20)
    pkg.clip("free_item_popup", [
        P(back, x=px, y=py), P(frame, x=px + 95, y=py + 58),
        P(empty(pkg, "free_item_holder"), "item_image", x=px + 99, y=py + 62),
        P(ribbon, x=px + 4, y=py + 56), P(ribbon_t, x=px + 4, y=py + 58),
        P(item_txt, "item_txt", x=px + 30, y=py + 236), P(accept, "accept_btn", x=px + 100, y=py + 282)])
    # A friend's picture: a 50 x 50 frame with a silhouette under the picture.
    fr = fill(WHITE, RR(-2, -2, 54, 54, 10)) + fill(BLUSH, RR(0, 0, 50, 50, 8))
    fr += fill(lighter(ORCHID, 0.3), C(25, 19, 9)) + fill(lighter(ORCHID, 0.3), EL(9, 30, 32, 26))
    pkg.clip("friend_img_loader", [P(pkg.shape("friend_picture_frame", fr))])
    # Directory thumbs.
    bw, bh = 96, 72
    tb = fill(BLACK, RR(1, 3, bw, bh, 14), 0.25) + fill(WHITE, RR(0, 0, bw, bh, 14)) + fill(BLUSH, RR(4, 4, bw - 8,
                                                                                                  bh - 8, 10))
    ring = pkg.shape("thumb_highlight_ring", [L(4, GOLD)] + [RR(-1, -1, bw + 2, bh + 2, 16), NOLINE])
    lock = fill(darker(GRAPE, 0.2), RR(-11, -2, 22, 18, 5)) + [L(3.5, darker(GRAPE, 0.2)), M(-6, -2), LT(-6, -8),
                                                               CT(0, -17, 6, -8), LT(6, -2), NOLINE]
    lock += fill(GOLD, C(0, 6, 3))
    name_txt = pkg.text("box_name_text", "Boutique", size=12, color=INK, width=120, align="center", font="gill_sans_light",
                        bold=False)
    tip = bubble(pkg, "boutique_name_bubble", None, 136, 30, "down", extra=[P(name_txt, "name_txt", x=8, y=6)])
    short = pkg.text("short_name_text", "", size=10, color=INK, width=bw, align="center")
    click = pkg.clip("thumb_click_area", [P(short, "txtShortname", visible=False)],
                     graphics=fill(WHITE, R(0, 0, bw, bh), 0.0))
    pkg.clip("boutique_box", [
        P(pkg.shape("boutique_box_frame", tb)), P(empty(pkg, "thumb_picture"), "pic", x=4, y=4),
        P(pkg.clip("thumb_highlight", [P(ring)]), "highlight", visible=False),
        P(pkg.clip("thumb_lock", [P(pkg.shape("padlock", lock))]), "lock", x=bw - 16, y=bh - 20, visible=False),
        P(click, "mc_click"), P(tip, "boutique_name_tip", x=-20, y=-36, visible=False)])

    def action_thumb(name, lines, color, icon_g):
        w, h = 86, 66
        g = fill(BLACK, RR(1, 3, w, h, 14), 0.25) + fill(color, RR(0, 0, w, h, 14))
        g += fill(WHITE, RR(4, 3, w - 8, h * 0.4, 10), 0.2)
        t = pkg.text(None, lines, size=9, color=WHITE, width=w - 6, align="center", wrap=True, height=34)
        pkg.clip(name, [P(pkg.shape(name + "_art", g)), P(pkg.shape(name + "_icon", icon_g), x=w / 2, y=16,
                                                          scaleX=0.8, scaleY=0.8),
                        P(t, x=3, y=30)])
    action_thumb("launch_boutique_thumb", "LAUNCH YOUR BOUTIQUE!", PINK,
                 fill(WHITE, poly([(0, -13), (6, 0), (3, 0), (3, 10), (-3, 10), (-3, 0), (-6, 0)])))
    action_thumb("design_boutique_thumb", "DESIGN YOUR BOUTIQUE", ORCHID,
                 fill(WHITE, poly([(-10, 10), (-10, 4), (6, -12), (12, -6), (-4, 10)])))
    action_thumb("see_more_boutiques_thumb", "SEE MORE BOUTIQUES", TEAL,
                 fill(WHITE, C(-10, 0, 4)) + fill(WHITE, C(0, 0, 4)) + fill(WHITE, C(10, 0, 4)))

    # Blinking arrows for the wide street.
    def blink_arrow(name, left):
        pts = [(40, 0), (0, 35), (40, 70), (40, 50), (22, 35), (40, 20)] if left else \
              [(0, 0), (40, 35), (0, 70), (0, 50), (18, 35), (0, 20)]
        back = fill(BLACK, poly([(x + 2, y + 3) for x, y in pts]), 0.3) + fill(GOLD, poly(pts))
        art = pkg.shape(name + "_art", back)
        pkg.clip(name, frames=[{"span": 12, "children": [P(art, key="a")]},
                               {"span": 12, "children": [P(art, key="a", alpha=0.45)]}])
    blink_arrow("arrow_left_blinking", True)
    blink_arrow("arrow_right_blinking", False)
    # Wardrobe cells and thumbnails.
    cell = fill(BLACK, RR(1, 3, 115, 118, 16), 0.2) + fill(WHITE, RR(0, 0, 115, 118, 16))
    cell += [L(2, BLUSH), RR(3, 3, 109, 112, 13), NOLINE]
    pkg.clip("closet_item_outline", [P(pkg.shape("closet_cell_art", cell))])
    st = fill(darker(AMBER, 0.2), poly(star_points(9, 10, 11, 5))) + fill(GOLD, poly(star_points(9, 9, 10, 4.5)))
    st += fill(WHITE, poly(star_points(9, 9, 5, 2.2)), 0.5)
    pkg.clip("premium_star", [P(pkg.shape("premium_star_art", st))])
    thumbs = {}
    for k in range(1, 59):
        thumbs["thumb_hair_%d" % k] = hair_thumb(pkg, k)
    for k in range(1, 22):
        thumbs["thumb_eye_%d" % k] = eye_thumb(pkg, k)
    for k in range(1, 30):
        thumbs["thumb_lips_%d" % k] = lips_thumb(pkg, k)
    for k in range(1, 25):
        thumbs["thumb_eyebrows_%d" % k] = brow_thumb(pkg, k)
    # The thumbnails are clips (the wardrobe adds stars and tooltips to them).
    for name, shape in thumbs.items():
        pkg.symbols[name + "_art"] = pkg.symbols.pop(name)
        pkg.clip(name, [P(name + "_art")])
    # The transform box's parts, centred on their origin. A white rim keeps
    # each of them readable on light and dark decor alike.
    handle = fill(BLACK, R(-6, -5, 12, 12), 0.3) + fill(WHITE, R(-6, -6, 12, 12)) + fill(PINK, R(-4.5, -4.5, 9, 9))
    handle += fill(WHITE, R(-1.5, -1.5, 3, 3), 0.85)
    pkg.clip("transformer_handle", [P(pkg.shape("handle_art", handle))])

    def round_button(colour, mark):
        g = fill(BLACK, C(0, 1.5, 12.5), 0.3) + fill(WHITE, C(0, 0, 12.5)) + fill(darker(colour, 0.25), C(0, 0, 10.5))
        g += fill(colour, C(0, -0.5, 9.5)) + fill(WHITE, EL(-6, -8, 12, 6), 0.25)
        return g + mark
    dele = round_button("#E0413A", [L(2.5, WHITE), M(-4, -4), LT(4, 4), M(4, -4), LT(-4, 4), NOLINE])
    pkg.clip("delete_btn", [P(pkg.shape("delete_art", dele))])
    rs = round_button(TEAL, [L(2.5, WHITE), M(4.5, -3.5), CT(3, -6, 0, -6), CT(-5.5, -6, -5.5, 0), CT(-5.5, 5.5, 0, 5.5),
                             CT(4.5, 5.5, 5.5, 1.5), NOLINE] + fill(WHITE, poly([(2.5, -8), (7.5, -2.5), (0.5, -1.5)])))
    pkg.clip("reset_btn", [P(pkg.shape("reset_art", rs))])
    cur = poly([(-13, -13), (-4, -13), (-7, -10), (10, 7), (13, 4), (13, 13), (4, 13), (7, 10), (-10, -7), (-13, -4)])
    pkg.clip("scale_cursor", [P(pkg.shape("scale_cursor_art", [L(2, BLACK)] + fill(WHITE, cur) + [NOLINE]))])
    # Decor browser tiles: 100 x 100.
    tile = fill(BLACK, RR(1, 3, 100, 100, 16), 0.2) + fill(WHITE, RR(0, 0, 100, 100, 16))
    tile += fill(BLUSH, RR(4, 4, 92, 92, 12), 0.5)
    pkg.clip("decor_outline", [P(pkg.shape("decor_tile_art", tile))])
    corners = []
    for cx, cy, sx, sy in ((0, 0, 1, 1), (100, 0, -1, 1), (0, 100, 1, -1), (100, 100, -1, -1)):
        corners += fill(PINK, poly([(cx, cy + 14 * sy), (cx, cy), (cx + 14 * sx, cy), (cx + 14 * sx, cy + 4 * sy),
                                    (cx + 4 * sx, cy + 4 * sy), (cx + 4 * sx, cy + 14 * sy)]))
    pkg.clip("decor_corners", [P(pkg.shape("decor_corners_art", corners))])
    badge_t = pkg.text("badge_text", "0", size=12, color=WHITE, width=26, align="center")
    pkg.clip("decor_badge", [P(pkg.shape("decor_badge_art", fill(WHITE, C(87, 13, 13)) + fill(PINK, C(87, 13, 11)))),
                             P(badge_t, "label", x=74, y=3)])
    # The sliding tooltip's class, with its look.
    tt_t = pkg.text(None, "TOOLTIP", size=12, color=INK, width=90, align="center")
    pkg.clip("Tooltip", [P(pkg.shape("tooltip_art", [L(2, "#CC0066")] + fill(WHITE, RR(0, 0, 90, 24, 10), 0.95)
                                     + [NOLINE])), P(tt_t, y=3)], cls="Tooltip")

    # The sheet: the package's root, a look at everything above.
    sheet_bg = pkg.shape("sheet_bg", sky_bands(1104, 690, PLUM, GRAPE, 10))
    kids = [P(sheet_bg), P(logo_text(pkg, 1104, 30, text="Stylvane GlamDuel - game assets"), y=10)]

    def card(x, y, w, h, title):
        kids.append(P(panel_back(pkg, w, h, title, body=CREAM, header=PINK, title_size=12, radius=16), x=x, y=y))
    card(20, 60, 250, 150, "REWARDS")
    kids += [P("pellet_fcash", x=70, y=140), P("pellet_xp", x=135, y=140), P("plus_one", x=205, y=140)]
    card(290, 60, 400, 150, "DIRECTORY")
    kids += [P("boutique_box", x=305, y=100), P("launch_boutique_thumb", x=410, y=104),
             P("design_boutique_thumb", x=502, y=104), P("see_more_boutiques_thumb", x=594, y=104)]
    card(710, 60, 370, 150, "BOUTIQUE TOOLS")
    kids += [P("decor_outline", x=725, y=98), P("decor_corners", x=725, y=98), P("decor_badge", x=725, y=98),
             P("transformer_handle", x=860, y=120), P("delete_btn", x=900, y=120), P("reset_btn", x=940, y=120),
             P("scale_cursor", x=985, y=120), P("friend_img_loader", x=1015, y=100),
             P("arrow_left_blinking", x=860, y=140, scaleX=0.8, scaleY=0.8),
             P("arrow_right_blinking", x=910, y=140, scaleX=0.8, scaleY=0.8),
             P("Tooltip", x=965, y=160)]
    card(20, 225, 760, 445, "WARDROBE THUMBNAILS")
    x0, y0 = 40, 262
    sample = ["thumb_hair_%d" % k for k in range(1, 9)] + ["thumb_hair_%d" % k for k in range(51, 59)] + \
             ["thumb_eye_%d" % k for k in (1, 2, 3, 5, 8, 12, 17, 21)] + \
             ["thumb_lips_%d" % k for k in (1, 4, 7, 10)] + ["thumb_eyebrows_%d" % k for k in (1, 5, 9, 24)]
    for i, name in enumerate(sample):
        cx, cy = x0 + (i % 8) * 90, y0 + (i // 8) * 98
        kids.append(P("closet_item_outline", x=cx, y=cy, scaleX=0.72, scaleY=0.72))
        kids.append(P(name, x=cx + 6, y=cy + 6, scaleX=0.72, scaleY=0.72))
    kids.append(P("premium_star", x=x0 + 62, y=y0 + 2))
    card(800, 225, 280, 445, "FREE ITEM POPUP")
    kids.append(P("free_item_popup", x=800 + 140 - 402 * 0.7, y=262 - 100 * 0.7, scaleX=0.7, scaleY=0.7))
    pkg.clip("asset_sheet", kids)
    return pkg


# ---------------------------------------------------------------- shop fronts and cities
def shop_front(pkg, name, title, w, h, color, awning=WHITE, door=True, sign_size=14, window_dress=PINK):
    g = fill(BLACK, R(4, 6, w, h), 0.25)
    g += fill(darker(color, 0.15), R(0, 0, w, h))
    g += fill(color, R(3, 3, w - 6, h - 3))
    g += fill(darker(color, 0.3), R(-4, 0, w + 8, 10))
    # upper windows
    for i in range(3):
        wx = 10 + i * (w - 20) / 3
        g += fill(darker(color, 0.35), RR(wx + 3, 18, (w - 20) / 3 - 6, h * 0.2, 8))
        g += fill("#FFE9A8", RR(wx + 5, 20, (w - 20) / 3 - 10, h * 0.2 - 4, 6), 0.85)
    # sign
    sy = 22 + h * 0.2
    g += fill(darker(color, 0.45), RR(8, sy, w - 16, 28, 8))
    g += fill(WHITE, RR(10, sy + 2, w - 20, 24, 6), 0.95)
    # awning scallops
    ay = sy + 32
    stripes = 8
    sw = (w + 8) / stripes
    for i in range(stripes):
        col = awning if i % 2 == 0 else color
        g += fill(col, R(-4 + i * sw, ay, sw + 0.5, 18))
        g += fill(col, EL(-4 + i * sw, ay + 10, sw, 14))
    # shop window and door
    wy = ay + 28
    wh = h - wy - 8
    dw = w * 0.22 if door else 0
    g += fill(darker(color, 0.4), R(8, wy, w - 16, wh))
    g += fill("#BFE6F2", R(11, wy + 3, w - 22 - dw - 4, wh - 6))
    g += fill(WHITE, poly([(14, wy + wh - 10), (30, wy + 6), (44, wy + 6), (24, wy + wh - 10)]), 0.35)
    # a little dress in the window
    mx = 11 + (w - 22 - dw - 4) / 2
    g += fill(window_dress, [M(mx - 6, wy + 14), LT(mx + 6, wy + 14), LT(mx + 14, wy + wh - 10),
                             LT(mx - 14, wy + wh - 10)])
    g += fill(darker(window_dress, 0.3), R(mx - 6, wy + 10, 12, 6))
    if door:
        g += fill(darker(color, 0.55), R(w - 11 - dw, wy + 3, dw, wh - 3))
        g += fill(GOLD, C(w - 11 - dw + 6, wy + wh / 2, 2))
    t = pkg.text(None, title, size=sign_size, color=darker(color, 0.4), width=w - 20, align="center")
    return pkg.clip(name, [P(t, x=10, y=sy + (28 - sign_size * 1.2 - 4) / 2 + 1)], graphics=g)


def sign_post(pkg, name, lines, w, h, color, post=True, size=16, rows=2):
    g = []
    if post:
        g += fill(darker(GRAPE, 0.3), R(w / 2 - 5, h - 4, 10, 70))
    g += fill(BLACK, RR(3, 5, w, h, 18), 0.3) + fill(darker(color, 0.3), RR(0, 0, w, h, 18))
    g += fill(color, RR(4, 4, w - 8, h - 8, 14)) + fill(WHITE, RR(8, 6, w - 16, h * 0.35, 10), 0.22)
    for i in range(int(w / 16)):
        g += fill(GOLD, C(12 + i * 16, 3, 2.5))
    t = pkg.text(None, lines, size=size, color=WHITE, width=w - 12, align="center", wrap=True, height=h - 8)
    return pkg.clip(name, [P(t, x=6, y=(h - rows * size * 1.2) / 2 - 1)], graphics=g)


def city():
    pkg = Pkg("city_10_26", "asset", 804, 555, 120, "#7FC8E8")
    sky = pkg.shape("ny_sky", sky_bands(804, 555, "#63B7E6", "#FFD9EC", 14)
                    + fill(WHITE, EL(60, 50, 140, 34), 0.8) + fill(WHITE, EL(110, 36, 90, 36), 0.8)
                    + fill(WHITE, EL(520, 70, 160, 30), 0.7) + fill(WHITE, EL(580, 56, 80, 30), 0.7))
    far = skyline(pkg, "ny_skyline_far", 804, 555, 300, "#9C8FC9", "#FFFFFF", 11, 90, 230, (36, 70))
    street = fill("#5D5170", R(0, 505, 804, 50)) + fill("#D8CFE6", R(0, 490, 804, 16))
    for i in range(12):
        street += fill(WHITE, R(20 + i * 70, 528, 40, 6), 0.8)
    street += fill("#CFC3DE", R(0, 300, 804, 12))
    ground = pkg.shape("ny_street", street)
    # Shop fronts: a back row and a front row.
    back_row = [("dresses", "Dresses", PINK), ("separates", "Separates", TEAL), ("emporio", "Emporio", ORCHID),
                ("jewelry", "Jewelry", AMBER), ("accessories", "Accessories", "#D9534F"), ("shoes", "Shoes", MINT)]
    front_row = [("gift_store", "Gift Store", "#C0392B"), ("perfumerie", "Perfumerie", "#9B59B6"),
                 ("pets", "Pets", "#3FA796"), ("coming_soon", "Coming Soon", "#8A8A9A")]
    kids = []
    x = 8
    for short, title, col in back_row:
        kids.append(P(shop_front(pkg, "front_" + short, title, 122, 170, col, sign_size=13), short, x=x, y=132))
        x += 132
    dr = shop_front(pkg, "front_dressing_room", "Dressing Room", 170, 200, "#F06292", GOLD, sign_size=15,
                    window_dress=GOLD)
    mb = shop_front(pkg, "front_my_boutique", "My Boutique", 170, 200, GRAPE, BLUSH, sign_size=15, window_dress=HOT)
    kids.append(P(dr, "dressing_room", x=8, y=292))
    x = 186
    for short, title, col in front_row:
        kids.append(P(shop_front(pkg, "front_" + short, title, 104, 170, col, sign_size=11), short, x=x, y=322))
        x += 108
    kids.append(P(mb, "my_boutique", x=626, y=292))
    vip = sign_post(pkg, "paris_sign", "FLY TO DUDAZAZ ODUZU", 150, 56, "#2F6FB3", True, 13)
    kids.append(P(vip, "vip_button", x=640, y=30))
    city_clip = pkg.clip("ny_street_layer", kids)
    runway_sign = sign_post(pkg, "runway_sign", "RUNWAY - VOTE & COMPETE!", 160, 56, PINK, True, 13)
    # plane with a banner
    pl = fill(WHITE, [M(0, 14), CT(10, 4, 60, 6), CT(80, 8, 84, 14), CT(80, 20, 60, 22), CT(10, 24, 0, 14)])
    pl += fill("#2F6FB3", poly([(30, 10), (48, -8), (56, -8), (46, 10)])) + fill("#2F6FB3", poly([(4, 12), (0, -2),
                                                                                                  (8, -2), (14, 12)]))
    pl += fill("#2F6FB3", poly([(30, 18), (48, 34), (56, 34), (46, 18)]))
    for i in range(4):
        pl += fill("#BFE6F2", C(58 - i * 9, 13, 2.4))
    pl += [L(1.5, "#6B5B7B"), M(0, 14), LT(-16, 14), NOLINE]
    pl += fill(GOLD, poly([(-16, 4), (-126, 4), (-120, 14), (-126, 24), (-16, 24)]))
    plane = pkg.clip("plane", [P(pkg.shape("plane_art", pl)),
                               P(pkg.text(None, "DUDAZAZ ODUZU", size=9, color=INK, width=104, align="center"), x=-122, y=7)])
    free_cash = sign_post(pkg, "free_cash_sign", "FREE ZD", 90, 40, AMBER, False, 13, 1)
    gift = fill(BLACK, RR(2, 4, 84, 70, 16), 0.3) + fill(PINK, RR(0, 0, 84, 70, 16))
    gift += fill(HOT, RR(10, 18, 64, 40, 6)) + fill(GOLD, R(38, 18, 8, 40)) + fill(GOLD, R(10, 32, 64, 8))
    gift += fill(GOLD, EL(24, 8, 18, 12)) + fill(GOLD, EL(42, 8, 18, 12))
    free_item = pkg.clip("free_item_button", [P(pkg.shape("free_item_gift", gift)),
                                              P(pkg.text(None, "FREE ITEM!", size=11, color=WHITE, width=84,
                                                         align="center"), y=56)])
    pkg.clip("asset", [P(sky, "sky"), P(far), P(ground), P(city_clip, "city"),
                       P(runway_sign, "runway_mc", x=420, y=30), P(plane, "plane_btn", x=300, y=60),
                       P(free_cash, "free_cash_btn", x=10, y=40, **hidden()), P(free_item, "free_item_btn", x=12, y=30)])
    return pkg


def tower(pkg, name, h=300):
    g = []
    col = "#4A3A6A"
    g += fill(col, poly([(-60, 0), (-22, -h * 0.45), (22, -h * 0.45), (60, 0), (40, 0), (0, -h * 0.3), (-40, 0)]))
    g += fill(col, poly([(-22, -h * 0.45), (-6, -h * 0.92), (6, -h * 0.92), (22, -h * 0.45)]))
    g += fill(col, R(-30, -h * 0.47, 60, 8))
    g += fill(col, R(-14, -h * 0.72, 28, 6))
    g += fill(col, poly([(-3, -h * 0.92), (0, -h), (3, -h * 0.92)]))
    g += fill(GOLD, poly(star_points(0, -h - 8, 10, 4))) + fill(GOLD, C(0, -h - 8, 16), 0.2)
    for i in range(10):
        y = -h * 0.05 - i * h * 0.085
        g += fill(GOLD, C(0, y, 2), 0.8)
    return pkg.shape(name, g)


def paris():
    pkg = Pkg("paris_2_1", "asset", 804, 555, 120, "#1F2656")
    SW = 1600
    sky = pkg.shape("paris_sky_art", sky_bands(1100, 555, "#141A46", "#C46BA8", 14)
                    + sum((fill(WHITE, C(random.Random(i).randint(0, 1100), random.Random(i + 99).randint(0, 260),
                                         1.5), 0.8) for i in range(60)), [])
                    + fill("#FFF4D0", C(880, 90, 34)) + fill("#141A46", C(896, 80, 30), 0.35))
    sky_clip = pkg.clip("paris_sky", [P(sky)])
    # Fireworks: bursts that open and fade, over and over.
    bursts = [(160, 120, HOT), (520, 90, GOLD), (860, 150, TEAL), (1180, 100, "#B388FF")]
    fw_frames = []
    for k in range(8):
        kids = []
        for i, (x, y, col) in enumerate(bursts):
            phase = (k + i * 2) % 8
            sym = pkg.memo(("burst", col), lambda col=col: pkg.shape(pkg.auto("burst"), sum(
                (fill(col, C(34 * math.cos(math.radians(a)), 34 * math.sin(math.radians(a)), 3)) +
                 fill(col, C(20 * math.cos(math.radians(a + 15)), 20 * math.sin(math.radians(a + 15)), 2), 0.8)
                 for a in range(0, 360, 30)), [])))
            s = 0.3 + phase * 0.12
            kids.append(P(sym, key="b%d" % i, x=x, y=y, scaleX=round(s, 2), scaleY=round(s, 2),
                          alpha=round(max(0.05, 1 - phase * 0.12), 2)))
        fw_frames.append({"span": 5, "children": kids})
    fireworks = pkg.clip("paris_fireworks", frames=fw_frames)
    far = skyline(pkg, "paris_roofs", SW, 555, 330, "#2E2450", "#FFD27A", 21, 50, 120, (50, 90))
    street = fill("#4B3F63", R(0, 500, SW, 55)) + fill("#D9C8E6", R(0, 486, SW, 16))
    for i in range(0, SW, 40):
        street += fill("#3C3152", R(i, 500, 2, 55))
    lamps = []
    for x in range(60, SW, 220):
        lamps += fill("#2A2140", R(x - 2, 400, 4, 88)) + fill("#FFE9A8", C(x, 398, 8)) + fill("#FFE9A8", C(x, 398, 18),
                                                                                              0.2)
    ground = pkg.shape("paris_street", street + lamps)
    kids = [P(far), P(tower(pkg, "paris_tower", 330), x=800, y=330), P(ground)]
    fronts = [("giorgios", "Giorgio's", "#B03A5B"), ("resort", "Resort", "#2FA7B8"),
              ("couture", "Haute Couture", "#6C4AB6"), ("gift_store", "Gift Store", "#C0392B"),
              ("perfumerie", "Perfumerie", "#9B59B6")]
    xs = [80, 300, 960, 1180, 1390]
    for (short, title, col), x in zip(fronts, xs):
        kids.append(P(shop_front(pkg, "front_" + short, title, 180, 200, col, CREAM, sign_size=15), short, x=x, y=290))
    # The dressing room and My Boutique: a picture that grows, and a button over it.
    dr_pic = shop_front(pkg, "paris_dressing_room", "Dressing Room", 150, 180, "#F06292", GOLD, sign_size=13,
                        window_dress=GOLD)
    mb_pic = shop_front(pkg, "paris_my_boutique", "My Boutique", 150, 180, GRAPE, BLUSH, sign_size=13,
                        window_dress=HOT)
    kids.append(P(dr_pic, "dressing_room_mc", x=500, y=310))
    kids.append(P(mb_pic, "my_boutique_mc", x=660, y=310))
    hit = pkg.clip("front_hit_area", graphics=fill(WHITE, R(0, 0, 150, 180), 0.0))
    kids.append(P(hit, "dressing_room_btn", x=500, y=310))
    kids.append(P(hit, "my_boutique_btn", x=660, y=310))
    kids.append(P(sign_post(pkg, "paris_runway_sign", "RUNWAY - VOTE & COMPETE!", 160, 56, PINK, True, 13),
                  "runway_mc", x=870, y=120))
    welcome = sign_post(pkg, "paris_welcome_sign", "DUDAZAZ ODUZU", 220, 48, "#2F6FB3", False, 18, 1)
    kids.append(P(welcome, x=290, y=40))
    street_clip = pkg.clip("paris_street_layer", kids)
    pkg.clip("asset", [P(sky_clip, "sky"), P(fireworks, "fireworks"), P(street_clip, "city")])
    return pkg


def paris_zoom():
    pkg = Pkg("paris_zoom_2_1", "asset", 804, 555, 120, "#141A46")
    sky = pkg.shape("zoom_sky", sky_bands(804, 555, "#141A46", "#E27BB0", 14))
    roofs = skyline(pkg, "zoom_roofs", 804, 555, 553, "#2E2450", "#FFD27A", 5, 40, 110, (40, 80))
    tw = tower(pkg, "zoom_tower", 300)
    cloud = pkg.shape("zoom_cloud", fill(WHITE, EL(0, 20, 160, 50), 0.85) + fill(WHITE, EL(40, 0, 90, 60), 0.85)
                      + fill(WHITE, EL(100, 14, 80, 46), 0.85))
    pl = fill(WHITE, [M(0, 14), CT(10, 4, 60, 6), CT(80, 8, 84, 14), CT(80, 20, 60, 22), CT(10, 24, 0, 14)])
    pl += fill(PINK, poly([(30, 10), (48, -8), (56, -8), (46, 10)])) + fill(PINK, poly([(4, 12), (0, -2), (8, -2),
                                                                                        (14, 12)]))
    pl += fill(PINK, poly([(30, 18), (48, 34), (56, 34), (46, 18)]))
    for i in range(4):
        pl += fill("#BFE6F2", C(58 - i * 9, 13, 2.4))
    plane = pkg.shape("zoom_plane", pl)
    title = pkg.text(None, "Welcome to Dudazaz Oduzu!", size=30, color=WHITE, width=804, align="center",
                     font="frankfurter")
    shadow = pkg.text(None, "Welcome to Dudazaz Oduzu!", size=30, color=PINK, width=804, align="center",
                      font="frankfurter")
    frames = []
    runs = 24
    for k in range(runs):
        t = k / (runs - 1.0)
        z = 1 + 1.6 * t * t
        kids = [P(sky, key="sky"),
                P(tw, key="tower", x=402, y=555, scaleX=round(0.5 * z, 3), scaleY=round(0.5 * z, 3)),
                P(roofs, key="roofs", y=round(553 * (0.9 * t * t) * -1, 1), scaleY=round(1 + 0.9 * t * t, 3)),
                P(cloud, key="c1", x=round(60 - 60 * t, 1), y=round(80 - 60 * t, 1), scaleX=round(1 + 0.3 * t, 2),
                  scaleY=round(1 + 0.3 * t, 2), alpha=round(1 - t, 2)),
                P(cloud, key="c2", x=round(560 + 20 * t, 1), y=round(160 + 40 * t, 1), scaleX=round(1 + 0.3 * t, 2),
                  scaleY=round(1 + 0.3 * t, 2), alpha=round(1 - t, 2)),
                P(plane, key="plane", x=round(10 + 480 * t, 1), y=round(300 - 220 * t, 1),
                  scaleX=round(1.6 - 1.1 * t, 2), scaleY=round(1.6 - 1.1 * t, 2), alpha=round(1 - 0.7 * t * t, 2))]
        if k >= runs - 8:
            kids += [P(shadow, key="ts", x=3, y=63, alpha=round((k - runs + 9) / 8.0, 2)),
                     P(title, key="t", y=60, alpha=round((k - runs + 9) / 8.0, 2))]
        frames.append({"span": 3, "children": kids})
    last = dict(frames[-1])
    last = {"children": frames[-1]["children"], "actions": [STOP, {"do": "dispatch", "event": "zoom_complete"}]}
    frames.append(last)
    pkg.clip("asset", frames=frames)
    return pkg


# ---------------------------------------------------------------- catalog shop
SHOP_NAMES = {1: "Dresses", 2: "Separates", 3: "Emporio", 4: "Jewelry", 5: "Accessories", 6: "Pets", 7: "Shoes",
              8: "Dressing Room", 9: "My Boutique", 10: "Coming Soon", 11: "Giorgio's", 12: "Resort",
              13: "Haute Couture", 20: "The Gift Store", 21: "Perfumerie"}
SHOP_COUNT = 21


def shine_clip(pkg, name, w):
    """A sparkle that runs along a button's top edge, then rests (105 frames)."""
    sp = sparkle_shape(pkg, name + "_sparkle", 9)
    frames = [{"actions": [{"do": "stop", "if": "no_repeat"}]}]
    for k in range(20):
        t = k / 19.0
        s = round(0.4 + 0.8 * math.sin(math.pi * t), 2)
        frames.append({"span": 4, "children": [P(sp, key="s", x=round(8 + (w - 16) * t, 1), y=4, scaleX=s, scaleY=s,
                                                 alpha=round(0.3 + 0.7 * math.sin(math.pi * t), 2))]})
    frames.append({"span": 23})
    frames.append({"actions": [{"do": "stop", "if": "do_not_repeat"},
                               {"do": "setFlag", "flag": "no_repeat", "value": True, "if": "do_not_repeat"}]})
    return pkg.clip(name, frames=frames, cls=name, flags={"do_not_repeat": False, "no_repeat": False})


def item_panel(pkg, name, title, menus, w=560, h=420, extra=None):
    """A catalog panel: close, previous and next, a masked grid, and menus of three-frame buttons."""
    back = panel_back(pkg, w, h, title, body=CREAM, header=PINK, title_size=18)
    close = button(pkg, "close_button", "X", 34, 34, "#E0413A", 16, radius=34)
    def pager(name, d):
        return pkg.memo(name, lambda: pkg.clip(name, frames=[
            {"children": [P(face(pkg, 40, 60, ORCHID, 1, 16)), P(arrow_icon(pkg, d, 16), x=20, y=30)],
             "actions": [STOP]},
            {"children": [P(face(pkg, 40, 60, "#B9AFC4", 1, 16)), P(arrow_icon(pkg, d, 16, "#E6E0EC"), x=20, y=30)],
             "actions": [STOP]}]))
    prev, nxt = pager("page_prev", "left"), pager("page_next", "right")
    grid = pkg.memo(("gridmask", w), lambda: pkg.shape(pkg.auto("grid_window"),
                                                       fill(WHITE, RR(0, 0, w - 120, h - 150, 16), 0.85)))
    kids = [P(back), P(close, "close_mc", x=w - 44, y=8), P(prev, "prev_mc", x=12, y=h / 2 - 10),
            P(nxt, "next_mc", x=w - 52, y=h / 2 - 10), P(grid, "mask_mc", x=60, y=100)]
    for index, (mname, entries, my) in enumerate(menus):
        bw = min(100, (w - 40) / max(1, len(entries)) - 4)
        mk = []
        for i, (child, label) in enumerate(entries):
            mk.append(P(button(pkg, None, label, bw, 28, ORCHID, 11), child, x=i * (bw + 4)))
        total = len(entries) * (bw + 4) - 4
        shown = PREVIEW == "room" and index == 0
        kids.append(P(pkg.clip(pkg.auto(mname), mk), mname, x=(w - total) / 2, y=my, **({} if shown else hidden())))
    kids += extra or []
    return pkg.clip(name, kids)


def boutique():
    pkg = Pkg("boutique_4_10", "asset", 804, 555, 120, "#F6E3EC")
    # The shop interior.
    g = sky_bands(804, 555, "#FBE3EE", "#F3C6DA", 8)
    for i in range(0, 804, 46):
        g += fill(WHITE, R(i, 0, 20, 400), 0.18)
    g += fill("#C98B6B", R(0, 400, 804, 155)) + fill("#B57858", R(0, 400, 804, 8))
    for i in range(0, 804, 80):
        g += fill("#B57858", R(i, 408, 2, 147))
    g += fill(GOLD, R(0, 392, 804, 8))
    # racks with clothes
    for rx in (150, 660):
        g += fill("#8A6A4A", R(rx, 190, 140, 6)) + fill("#8A6A4A", R(rx + 4, 190, 5, 210)) \
            + fill("#8A6A4A", R(rx + 131, 190, 5, 210))
        for i, col in enumerate((PINK, TEAL, GOLD, ORCHID, MINT)):
            x = rx + 16 + i * 25
            g += [L(1.5, "#8A6A4A"), M(x + 10, 196), LT(x + 10, 204), NOLINE]
            g += fill(col, [M(x + 2, 204), LT(x + 18, 204), LT(x + 22, 290 - (i % 2) * 20), LT(x - 2, 290 - (i % 2) * 20)])
    # platforms where the shop's models stand
    for cx, cy in ((400, 520), (620, 530)):
        g += fill(BLACK, EL(cx - 92, cy - 14, 184, 40), 0.18) + fill("#F3E6EE", EL(cx - 90, cy - 20, 180, 36))
        g += fill(WHITE, EL(cx - 80, cy - 18, 160, 24))
    # a mirror on the back wall
    g += fill(GOLD, EL(462, 120, 96, 180)) + fill("#DDF3FA", EL(470, 128, 80, 164))
    g += fill(WHITE, poly([(484, 240), (510, 150), (517, 152), (492, 246)]), 0.5)
    # chandelier
    g += fill(GOLD, R(400, 0, 3, 40)) + fill(GOLD, EL(370, 38, 64, 16))
    for i in range(5):
        g += fill("#FFF4C2", C(376 + i * 13, 56, 4))
    room = pkg.shape("shop_room", g)
    # shop sign with a frame per shop id
    sign_frames = []
    for sid in range(1, SHOP_COUNT + 1):
        t = pkg.text(None, SHOP_NAMES.get(sid, "Boutique"), size=22, color=WHITE, width=300, align="center",
                     font="frankfurter")
        sign_frames.append({"children": [P(pkg.memo("signboard", lambda: pkg.shape("shop_signboard", fill(
            BLACK, RR(3, 5, 320, 54, 26), 0.3) + fill(darker(PINK, 0.3), RR(0, 0, 320, 54, 26)) + fill(
            PINK, RR(4, 4, 312, 46, 22)) + fill(WHITE, RR(10, 6, 300, 18, 12), 0.25)))), P(t, x=10, y=12)],
            "actions": [STOP]})
    shop_btn = pkg.clip("shop_sign", frames=sign_frames)
    arrow = pkg.clip("shop_pointer", frames=[{"span": 8, "children": [P(arrow_icon(pkg, "down", 26, GOLD), key="a")]},
                                             {"span": 8, "children": [P(arrow_icon(pkg, "down", 26, GOLD), key="a",
                                                                        y=8)]}])
    city_txt = pkg.text("city_tip_text", "BACK TO THE CITY", size=12, color=INK, width=124, align="center")
    city_tip = bubble(pkg, "city_tip", None, 140, 30, "down", extra=[P(city_txt, "city_txt", x=8, y=6)])
    city_btn = pkg.clip("city_button", [P(button(pkg, None, "CITY", 90, 40, TEAL, 16), "face_btn"),
                                        P(city_tip, "tip", x=-50, y=-44, **hidden())])
    dr_tip = bubble(pkg, "dressing_tip", "TRY ON YOUR NEW CLOTHES!", 150, 44, "down", size=11)
    dr_btn = pkg.clip("dressing_room_button", [P(button(pkg, None, "DRESSING ROOM", 150, 40, PINK, 14), "face_btn"),
                                               P(dr_tip, "tip", x=0, y=-58, **hidden())])
    # tips
    name_txt = pkg.text("tip_name_text", "Welcome!", size=14, color=INK, width=220, align="center")
    tip1_frames = []
    for sid in range(1, SHOP_COUNT + 1):
        tip1_frames.append({"children": [P(pkg.memo("tip1back", lambda: bubble(pkg, "tip1_bubble", None, 240, 70,
                                                                               "down")))] +
                                        [P(pkg.memo(("tip1cap", sid), lambda sid=sid: pkg.text(
                                            None, "WELCOME TO %s!" % SHOP_NAMES.get(sid, "THE BOUTIQUE").upper(),
                                            size=11, color=PINK, width=220, align="center")), x=10, y=8),
                                         P(name_txt, "name_txt", x=10, y=32)], "actions": [STOP]})
    tip1 = pkg.clip("shop_welcome_tip", frames=tip1_frames)
    tip1_alt = pkg.clip("shop_welcome_tip_alt", frames=tip1_frames)
    ok = button(pkg, "ok_button", "OK", 70, 30, MINT, 14)
    gift_tip1 = bubble(pkg, "gift_tip_first", "PICK A GIFT FOR A FRIEND!", 200, 80, "down",
                       extra=[P(ok, "ok_btn", x=65, y=42)])
    tips = [
        P(tip1, "tip1", x=280, y=130, **hidden()), P(tip1_alt, "tip1_alt", x=280, y=130, **hidden()),
        P(bubble(pkg, "shop_tip2", "TAP AN ITEM TO SEE IT ON THE MODEL", 200, 50, "down"), "tip2", x=300, y=200,
          **hidden()),
        P(bubble(pkg, "shop_tip3", "USE THE ARROWS FOR MORE ITEMS", 200, 50, "left"), "tip3", x=600, y=260, **hidden()),
        P(bubble(pkg, "shop_tip4", "BUY IT TO ADD IT TO YOUR CLOSET", 200, 50, "down"), "tip4", x=300, y=300,
          **hidden()),
        P(bubble(pkg, "shop_nav_tip", "VISIT THE OTHER SHOPS HERE", 180, 50, "left"), "nav_tip", x=150, y=150,
          **hidden()),
        P(bubble(pkg, "shop_catalog_tip", "OPEN THE CATALOG!", 170, 40, "down"), "catalog_tip", x=560, y=400,
          **hidden()),
        P(bubble(pkg, "shop_model_tip", "TAP THE MODEL TO SEE HER LOOK", 190, 50, "down"), "model_tip", x=300, y=120,
          **hidden()),
        P(gift_tip1, "gift_tip1", x=300, y=140, **hidden()),
        P(bubble(pkg, "gift_tip_second", "CHOOSE THE FRIEND", 170, 40, "down"), "gift_tip2", x=300, y=160, **hidden()),
        P(bubble(pkg, "gift_tip_third", "SEND IT WITH LOVE!", 170, 40, "down"), "gift_tip3", x=300, y=180, **hidden()),
    ]
    item_ui = item_panel(pkg, "item_panel", "CATALOG", [
        ("jewelry_menu", [(k, k.upper()) for k in ("earrings", "bracelets", "rings", "necklaces", "tiaras")], 60),
        ("accessories_menu", [(k, k.upper()) for k in ("purses", "hats", "scarves", "belts", "gloves", "glasses",
                                                        "masks")], 60),
        ("resort_menu", [(k, k.replace("_", " ").upper()) for k in (
            "bathing_suits", "glasses", "scarves", "shoes", "bracelets", "earrings", "necklaces", "coats", "hats",
            "rings")], 60),
        ("separates_menu", [("tops", "TOPS"), ("bottoms", "BOTTOMS")], 60),
        ("emporio_menu", [(k, k.upper()) for k in ("tops", "bottoms", "accessories", "shoes", "jewelry")], 60),
        ("tops_menu", [(k, k.replace("_", " ").upper()) for k in ("blouses", "coats", "jackets", "bathing_suits")],
         94),
        ("bottoms_menu", [(k, k.upper()) for k in ("pants", "skirts", "tights", "shorts")], 94),
    ])
    look_ui = item_panel(pkg, "look_panel", "LOOKS", [("dresses_menu", [("long", "LONG"), ("short", "SHORT")], 60)])
    gift_ui = item_panel(pkg, "gift_panel", "GIFTS", [])
    pets_ui = item_panel(pkg, "pets_panel", "PETS", [], extra=[
        P(button(pkg, None, "DOGS", 90, 30, ORCHID, 13), "dogs", x=150, y=60),
        P(button(pkg, None, "CATS", 90, 30, ORCHID, 13), "cats", x=245, y=60),
        P(button(pkg, None, "EXOTICS", 90, 30, ORCHID, 13), "exotics", x=340, y=60)])
    # Symbols the shops build from.
    cellg = fill(BLACK, RR(1, 3, 110, 120, 16), 0.2) + fill(WHITE, RR(0, 0, 110, 120, 16))
    box = pkg.shape("item_box_art", [L(2, BLUSH)] + [RR(4, 4, 102, 112, 12), NOLINE])
    pkg.clip("item_outline", [P(pkg.shape("item_outline_art", cellg)), P(pkg.clip("item_box", [P(box)]), "mc_Box")])
    lookg = fill(BLACK, RR(1, 3, 150, 230, 18), 0.2) + fill(WHITE, RR(0, 0, 150, 230, 18)) + [L(2, BLUSH),
                                                                                              RR(4, 4, 142, 222, 14),
                                                                                              NOLINE]
    pkg.clip("look_outline", [P(pkg.shape("look_outline_art", lookg))])
    pkg.clip("dressing_room_bubble", [P(bubble(pkg, "dressing_bubble_art", "SEE IT IN THE DRESSING ROOM!", 170, 44,
                                               "down", size=11))])
    gift_t = pkg.text("gift_label", "Gift", size=12, color=INK, width=110, align="center")
    pkg.clip("gift_outline", [P(pkg.clip("gift_outline_ring", [P(pkg.shape("gift_ring_art", [L(3, GOLD)]
                                                                            + [RR(0, 0, 110, 120, 16), NOLINE]))]),
                                "outline"),
                              P(pkg.shape("gift_cell_art", cellg)), P(pkg.clip("gift_box", [P(box)]), "mc_Box"),
                              P(gift_t, "gift_txt", y=96)])
    shine_clip(pkg, "buttonshine_22", 150)
    pkg.clip("asset", [P(room, "room"), P(shop_btn, "shop_btn", x=242, y=14), P(arrow, "shop_arrow", x=402, y=88,
                                                                               **hidden()),
                       P(directory_panel(pkg), "directory", x=6, y=70),
                       P(city_btn, "city_btn", x=690, y=490), P(dr_btn, "dressing_room_btn", x=520, y=490),
                       P(item_ui, "item_ui", x=180, y=80, **({} if PREVIEW == "room" else hidden())), P(look_ui, "look_ui", x=180, y=80, **hidden()),
                       P(gift_ui, "gift_ui", x=180, y=80, **hidden()), P(pets_ui, "pets_ui", x=180, y=80, **hidden()),
                       ] + tips)
    return pkg


# ---------------------------------------------------------------- runway
def runway():
    pkg = Pkg("runway_3_14", "asset", 804, 555, 120, "#1B0F26")
    # Backdrop: `top` sweeps its lights, `logo` above the stage.
    back = sky_bands(804, 555, "#1B0F26", "#4A1F5C", 10)
    backdrop = pkg.shape("runway_backdrop", back + fill("#2A1238", R(120, 40, 564, 250)) +
                         fill(PINK, R(120, 286, 564, 6)) + sum((fill(WHITE, C(130 + i * 20, 48, 2), 0.6)
                                                                for i in range(28)), []))
    beam = pkg.shape("light_beam", fill(WHITE, poly([(-12, 0), (12, 0), (90, 420), (-90, 420)]), 0.09))
    top_frames = []
    for k in range(12):
        a = 16 * math.sin(k / 12.0 * 2 * math.pi)
        top_frames.append({"span": 4, "children": [P(beam, key="l", x=200, rotation=round(a, 1)),
                                                   P(beam, key="r", x=604, rotation=round(-a, 1))]})
    top = pkg.clip("runway_lights", frames=top_frames)
    logo = pkg.clip("runway_logo", [P(logo_text(pkg, 564, 28, text="RUNWAY"), y=2)])
    bg = pkg.clip("runway_bg", [P(backdrop), P(top, "top"), P(logo, "logo", x=120, y=60)])
    stage_g = fill("#12081A", R(0, 380, 804, 175))
    stage_g += fill("#3B1A4C", poly([(300, 555), (504, 555), (456, 300), (348, 300)]))
    stage_g += fill(HOT, poly([(306, 555), (314, 555), (352, 300), (350, 300)]), 0.7)
    stage_g += fill(HOT, poly([(498, 555), (490, 555), (452, 300), (454, 300)]), 0.7)
    catwalk = pkg.shape("catwalk", stage_g)
    rnd = random.Random(9)
    crowd = []
    for y, r, col in ((468, 14, "#24112F"), (494, 17, "#1A0B22"), (522, 19, "#12061A")):
        x = -10
        while x < 804 - r * 1.4:
            if not (290 < x < 514) and x > r * 1.4:
                crowd += fill(col, C(x, y, r)) + fill(col, EL(x - r * 1.4, y + r * 0.7, r * 2.8,
                                                              min(r * 3, 555 - y - r * 0.7)))
                if rnd.random() < 0.12:
                    crowd += fill(WHITE, poly(star_points(x + 8, y - 8, 9, 2, 4)), 0.8)
            x += r * 2 + rnd.randint(0, 5)
    audience = pkg.shape("audience", crowd)

    def panel_clip(name, title, w, h, body, extra_children):
        return pkg.clip(name, [P(panel_back(pkg, w, h, title, body=CREAM, header=PINK, title_size=18))] +
                        [P(pkg.text(None, body, size=13, color=INK, width=w - 40, align="center", wrap=True, height=60,
                                    bold=False), "content_text", x=20, y=50)] + extra_children)
    welcome = panel_clip("welcome_panel", "WELCOME TO THE RUNWAY", 420, 260,
                         "Vote for the best looks or enter your own look in this week's contest!",
                         [P(clock_box(pkg, "TODAY'S CONTEST ENDS IN"), "timer", x=40, y=118),
                          P(clock_box(pkg, "THIS WEEK ENDS IN"), "timer_week", x=220, y=118),
                          P(button(pkg, "vote_button", "VOTE", 150, 46, TEAL, 20), "vote_btn", x=50, y=190),
                          P(button(pkg, "enter_button", "ENTER A LOOK", 150, 46, PINK, 16), "enter_btn", x=220,
                            y=190)])
    challenge = panel_clip("challenge_panel", "THIS WEEK'S CHALLENGE", 420, 260,
                           "Style a look for the challenge and win ZuzadivIder!",
                           [P(clock_box(pkg, "TODAY'S CONTEST ENDS IN"), "timer", x=40, y=118),
                            P(clock_box(pkg, "THIS WEEK ENDS IN"), "timer_week", x=220, y=118),
                            P(button(pkg, "ok_button", "OK", 120, 46, MINT, 20), "ok_btn", x=150, y=190)])
    contest_txt = pkg.text("contest_text", "GLAMDUEL: PICK THE BETTER LOOK!", size=12, color=INK, width=280,
                           align="center")
    contest_tip = bubble(pkg, "contest_bubble", None, 300, 34, "down", extra=[P(contest_txt, "contest_txt", x=10,
                                                                                   y=7)])
    clock_g = fill(BLACK, C(2, 3, 26), 0.3) + fill(GOLD, C(0, 0, 26)) + fill(WHITE, C(0, 0, 21))
    clock_g += [L(3, INK), M(0, 0), LT(0, -14), M(0, 0), LT(9, 4), NOLINE] + fill(PINK, C(0, 0, 3))
    timer = pkg.clip("runway_clock", [P(pkg.shape("clock_art", clock_g))])
    buy_tip = bubble(pkg, "buy_bubble", "LIKE THIS LOOK? TAP AN ITEM TO BUY IT!", 200, 50, "left", size=11)
    # The mode tray.
    modes = [("all_btn", "ALL LOOKS"), ("top_btn", "TOP LOOKS"), ("a_list_btn", "A-LIST"), ("your_btn", "MY LOOKS"),
             ("team_btn", "TEAM"), ("glamduel_btn", "GLAMDUEL")]
    tray_back = pkg.shape("tray_back", fill(BLACK, RR(2, 4, 130, 300, 20), 0.3) + fill(GRAPE, RR(0, 0, 130, 300, 20))
                          + fill(WHITE, RR(5, 4, 120, 40, 16), 0.12))
    tray_kids = [P(tray_back), P(pkg.text(None, "SHOW ME", size=12, color=BLUSH, width=130, align="center"), y=8)]
    for i, (child, lbl) in enumerate(modes):
        tray_kids.append(P(button(pkg, None, lbl, 110, 36, HOT if child == "glamduel_btn" else ORCHID, 12), child,
                           x=10, y=30 + i * 42))
    tray_kids.append(P(button(pkg, "tray_in", None, 22, 60, GRAPE, radius=11, icon=arrow_icon(pkg, "left", 10)),
                       "in_tab", x=126, y=120))
    tray_ui = pkg.clip("tray_ui", tray_kids)
    tray = pkg.clip("tray", [P(tray_ui, "ui"), P(button(pkg, "tray_out", None, 22, 60, GRAPE, radius=11,
                                                        icon=arrow_icon(pkg, "right", 10)), "out_tab", x=0, y=120,
                                                 visible=False)])
    # The look panel.
    star_off = pkg.shape("vote_star_off", fill(darker(GRAPE, 0.2), poly(star_points(18, 18, 18, 8)))
                         + fill(lighter(GRAPE, 0.3), poly(star_points(18, 17, 15, 6.5))))
    star_on = pkg.shape("vote_star_on", fill(darker(AMBER, 0.2), poly(star_points(18, 18, 18, 8)))
                        + fill(GOLD, poly(star_points(18, 17, 15, 6.5))) + fill(WHITE, poly(star_points(18, 16, 7, 3)),
                                                                                0.5))
    num = pkg.text("star_number", "1", size=11, color=WHITE, width=36, align="center")
    star = pkg.clip("vote_star", [P(star_off), P(pkg.clip("star_gold", [P(star_on)]), "gold_mc", visible=False),
                                  P(num, "num_txt", y=10, visible=False)])
    info_back = pkg.shape("info_back", fill(BLACK, RR(2, 4, 200, 110, 18), 0.3) + fill(CREAM, RR(0, 0, 200, 110, 18)))
    t = lambda name, s, size=12, col=INK, w=120: pkg.text(name, s, size=size, color=col, width=w)
    team_icon = pkg.clip("team_icon_holder", graphics=fill(BLUSH, RR(0, 0, 45, 45, 10)))
    vote_display = pkg.clip("vote_counts", [P(t("today_votes", "Today: 0", 11, ORCHID, 90), "today_txt"),
                                            P(t("week_votes", "Week: 0", 11, ORCHID, 90), "week_txt", x=92)])
    top_vote = pkg.clip("top_vote_counts", [P(t("top_today_votes", "Votes today: 0", 11, ORCHID, 150), "today_txt")])
    info = pkg.clip("look_info", [P(info_back), P(team_icon, "team_icon", x=10, y=10),
                                  P(t("owner_name", "Model Name", 15, INK, 140), "name_txt", x=60, y=12),
                                  P(t("vote_total", "0 votes", 12, PINK, 140), "vote_txt", x=60, y=36),
                                  P(vote_display, "vote_display", x=10, y=80),
                                  P(top_vote, "top_vote_display", x=10, y=80, visible=False)])
    rank_back = pkg.shape("rank_back", fill(darker(AMBER, 0.2), C(26, 26, 26)) + fill(GOLD, C(26, 26, 23)))
    rank = pkg.clip("rank_badge", [P(rank_back), P(pkg.text("rank_text", "#1", size=18, color=INK, width=52,
                                                            align="center"), "rank_txt", y=13)])
    ui_kids = []
    for k in range(1, 6):
        ui_kids.append(P(star, "star%d" % k, x=250 + (k - 1) * 42, y=440))
    ui_kids += [P(button(pkg, "look_next", None, 50, 70, ORCHID, radius=20, icon=arrow_icon(pkg, "right", 22)),
                  "next_btn", x=600, y=220),
                P(button(pkg, "look_prev", None, 50, 70, ORCHID, radius=20, icon=arrow_icon(pkg, "left", 22)),
                  "prev_btn", x=154, y=220),
                P(button(pkg, "photo_button", "PHOTO", 90, 34, TEAL, 13), "photo_btn", x=690, y=330),
                P(button(pkg, "name_button", "PROFILE", 90, 34, ORCHID, 13), "name_btn", x=690, y=372),
                P(info, "info_mc", x=590, y=70),
                P(two_frame_button(pkg, "+ A-LIST", "ON A-LIST", 90, 34, PINK, MINT, 12), "a_list_btn", x=690, y=414),
                P(button(pkg, "visit_button", "VISIT", 90, 34, GRAPE, 13), "visit_btn", x=690, y=456),
                P(rank, "rank_mc", x=420, y=100, visible=False),
                P(two_frame_button(pkg, "ZOOM IN", "ZOOM OUT", 90, 34, ORCHID, GRAPE, 12), "zoom_btn", x=690,
                  y=288)]
    ui = pkg.clip("look_panel", ui_kids)
    # The glamduel panel.

    def side(name, flip):
        bx = 0
        back_s = pkg.memo("sideback", lambda: pkg.shape("duel_side_back", fill(BLACK, RR(2, 4, 160, 200, 18), 0.3)
                                                        + fill(CREAM, RR(0, 0, 160, 200, 18))))
        ti = pkg.clip(pkg.auto("duel_team"), [P(empty(pkg, "team_pic"), "pic", x=2, y=2)],
                      graphics=fill(BLUSH, RR(0, 0, 45, 45, 10)))
        return pkg.clip(name, [P(back_s), P(ti, "team_icon", x=10, y=10),
                               P(t(name + "_name", "Player", 14, INK, 100), "name_txt", x=60, y=20),
                               P(button(pkg, "duel_photo", "PHOTO", 140, 28, TEAL, 12), "photo_btn", x=10, y=66),
                               P(button(pkg, "duel_profile", "PROFILE", 140, 28, ORCHID, 12), "name_btn", x=10, y=98),
                               P(two_frame_button(pkg, "+ A-LIST", "ON A-LIST", 140, 28, PINK, MINT, 12), "a_list_btn",
                                 x=10, y=130),
                               P(button(pkg, "duel_visit", "VISIT", 140, 28, GRAPE, 12), "visit_btn", x=10, y=162)])
    vs = pkg.clip("versus", [P(pkg.shape("vs_back", fill(darker(PINK, 0.3), C(0, 0, 34)) + fill(PINK, C(0, 0, 30)))),
                             P(pkg.text(None, "VS", size=24, color=WHITE, width=60, align="center",
                                        font="frankfurter"), x=-30, y=-18)])
    glam = pkg.clip("glamduel_panel", [
        P(side("left_side", False), "left_avatar_ui", x=10, y=80),
        P(side("right_side", True), "right_avatar_ui", x=634, y=80),
        P(button(pkg, "pick_left", "THIS LOOK!", 150, 44, PINK, 16), "left_look_btn", x=170, y=460),
        P(button(pkg, "pick_right", "THIS LOOK!", 150, 44, PINK, 16), "right_look_btn", x=484, y=460),
        P(vs, x=402, y=260),
        P(bubble(pkg, "choose_bubble", "WHICH LOOK IS HOTTER? PICK ONE!", 220, 40, "down"), "glamduel_choose_tip",
          x=292, y=400)])
    see = button(pkg, "see_challenge", "SEE CHALLENGE", 140, 36, HOT, 13)
    daily = button(pkg, "daily_button", "DAILY TOP 10", 140, 36, TEAL, 13)
    pkg.clip("asset", [P(bg, "bg"), P(catwalk, "catwalk"), P(audience, "audience"),
                       P(tray, "tray", x=0, y=120), P(ui, "ui"), P(glam, "glamduel_ui", **hidden()),
                       P(timer, "timer", x=740, y=40), P(buy_tip, "buy_tip", x=600, y=240, **hidden()),
                       P(contest_tip, "contest_tip", x=252, y=20, **hidden()),
                       P(see, "btn_seeChallenge", x=12, y=12), P(daily, "daily_btn", x=12, y=56),
                       P(welcome, "welcome_mc", x=166, y=140),
                       P(challenge, "challange_mc", x=166, y=140, **hidden())])
    return pkg


# ---------------------------------------------------------------- player boutique room and wardrobe
CLOSET_MENUS = [
    ("dresses", "DRESSES", ["dress_short", "dress_long"]),
    ("tops", "TOPS", ["blouses", "coats", "jackets", "bathing_suits", "wing_coats"]),
    ("bottoms", "BOTTOMS", ["pants", "skirts", "tights", "shorts"]),
    ("accessories", "ACCESSORIES", ["purses", "hats", "scarves", "belts", "gloves", "glasses", "masks", "wigs"]),
    ("shoes", "SHOES", []),
    ("jewelry", "JEWELRY", ["earrings", "necklaces", "rings", "bracelets", "tiaras"]),
    ("pets", "PETS", ["dogs", "cats", "exotics"]),
]
SUB_LABELS = {"dress_short": "SHORT", "dress_long": "LONG", "bathing_suits": "SWIM", "wing_coats": "WINGS"}
COLOUR_GROUPS = [("skin_tone_colors", "mc_SkinHeader", "SKIN", 9), ("hair_colors", "mc_HairHeader", "HAIR", 9),
                 ("eye_colors", "mc_EyeHeader", "EYES", 16), ("eye_shades", "mc_EyeShadowHeader", "EYE SHADOW", 47),
                 ("lip_colors", "mc_LipHeader", "LIPS", 20), ("blush_colors", "mc_BlushHeader", "BLUSH", 6)]


def group_colour(group, i, count):
    if group == "skin_tone_colors":
        return mix("#FBE1CF", "#5A3A28", i / (count - 1.0))
    if group == "hair_colors":
        return HAIR_COLOURS[i % len(HAIR_COLOURS)]
    if group == "eye_colors":
        return hsv(i / count, 0.6, 0.7)
    if group == "eye_shades":
        return hsv(i / count * 1.0, 0.45 + 0.3 * (i % 3) / 2.0, 0.6 + 0.35 * ((i // 3) % 2))
    if group == "lip_colors":
        return hsv(0.9 + 0.12 * i / count, 0.6 + 0.3 * (i % 2), 0.5 + 0.45 * i / count)
    return hsv(0.95 + 0.06 * i / count, 0.35 + 0.1 * i, 0.95)


def wardrobe(pkg):
    """The wardrobe panel `model_ui`, drawn in room coordinates."""
    px, py, pw, ph = 404, 14, 392, 528
    kids = [P(panel_back(pkg, pw, ph, "WARDROBE", body=CREAM, header=PINK, title_size=18), x=px, y=py)]
    # closet_bg: frame 1 make-up mode, frame 2 otherwise.
    cb1 = pkg.shape("closet_bg_makeup", fill(lighter(BLUSH, 0.3), RR(0, 0, 372, 384, 18)) + fill(
        PINK, RR(0, 0, 372, 6, 6), 0.4))
    cb2 = pkg.shape("closet_bg_closet", fill(WHITE, RR(0, 0, 372, 384, 18)) + fill(TEAL, RR(0, 0, 372, 6, 6), 0.4))
    closet_bg = pkg.clip("closet_backing", frames=[{"children": [P(cb1)], "actions": [STOP]},
                                                   {"children": [P(cb2)], "actions": [STOP]}])
    # The wardrobe's help text while no menu is open, under the menus' backing.
    hint = pkg.text(None, "Open your CLOSET to dress your model, try MAKE-UP, or SHOP for new items!", size=15,
                    color=ORCHID, width=300, align="center", wrap=True, height=80, bold=False)
    kids.append(P(hint, x=px + 46, y=py + 230))
    kids.append(P(closet_bg, "closet_bg", x=px + 10, y=py + 96, **hidden()))
    kids.append(P(pkg.shape("closet_window", fill(WHITE, R(0, 0, 360, 369), 0.01)), "closet_mask", x=px + 16,
                  y=py + 104))
    kids.append(P(empty(pkg, "closet_grid"), "item_container", x=px + 16, y=py + 104))
    # mode buttons
    for i, (child, lbl, col) in enumerate((("closet_btn", "CLOSET", PINK), ("makeup_btn", "MAKE-UP", ORCHID),
                                           ("shop_btn", "SHOP", TEAL))):
        kids.append(P(button(pkg, None, lbl, 116, 36, col, 14), child, x=px + 14 + i * 124, y=py + 52))
    # the closet menu with its sub-menus
    menu_kids = []
    bw = 50
    for i, (child, lbl, subs) in enumerate(CLOSET_MENUS):
        menu_kids.append(P(bg_button(pkg, None, lbl[:5] if len(lbl) > 7 else lbl, bw, 26, ORCHID, 9), child,
                           x=i * (bw + 3)))
        menu_kids.append(P(bubble(pkg, pkg.auto("tip_" + child), lbl, 100, 26, "down", size=10), "tip_" + child,
                           x=i * (bw + 3) - 25, y=-36, **hidden()))
        if subs:
            sk = []
            sw = min(64, 368.0 / len(subs) - 3)
            for j, key in enumerate(subs):
                sl = SUB_LABELS.get(key, key.upper())
                sk.append(P(bg_button(pkg, None, sl, sw, 24, HOT, 9 if len(sl) > 6 else 10), key, x=j * (sw + 3)))
                sk.append(P(bubble(pkg, pkg.auto("tip_" + key), key.replace("_", " ").upper(), 110, 26, "down",
                                   size=10), "tip_" + key, x=j * (sw + 3) - 25, y=-36, **hidden()))
            visible = {} if child == "dresses" else {"visible": False}
            menu_kids.append(P(pkg.clip(pkg.auto(child + "_menu"), sk), child + "_menu", y=30, **visible))
    kids.append(P(pkg.clip("closet_menu_art", menu_kids), "closet_menu", x=px + 14, y=py + 94, **hidden()))
    mk = []
    for i, key in enumerate(("hair", "eyes", "lips", "eyebrows", "colors")):
        mk.append(P(bg_button(pkg, None, key.upper(), 70, 26, ORCHID, 10), key, x=i * 73))
    kids.append(P(pkg.clip("makeup_menu_art", mk), "makeup_menu", x=px + 14, y=py + 94, **hidden()))
    # colour swatches
    cg_kids = []
    gy = 0
    hl = pkg.clip("swatch_highlight", [P(pkg.shape("swatch_ring", [L(3, GOLD), RR(-3, -3, 25, 25, 10), NOLINE]))])
    for group, header, title, count in COLOUR_GROUPS:
        gk = [P(pkg.clip(pkg.auto("colour_header"), [P(pkg.text(None, title, size=11, color=PINK, width=200))]), header)]
        per_row = 16
        for i in range(count):
            gk.append(P(pkg.clip(pkg.auto("swatch_clip"), [P(swatch(pkg, group_colour(group, i, count), 19))]),
                        "mc_%d" % (i + 1), x=(i % per_row) * 21.5, y=15 + (i // per_row) * 21))
        gk.append(P(hl, "high_lighter_mc", y=15))
        cg_kids.append(P(pkg.clip(pkg.auto(group), gk), group, y=gy))
        gy += 17 + ((count + per_row - 1) // per_row) * 21
    kids.append(P(pkg.clip("colors_panel", cg_kids), "colors_mc", x=px + 24, y=py + 134, **hidden()))
    # page buttons with glows
    glow = pkg.clip("arrow_glow", [P(pkg.shape("arrow_glow_art", fill(GOLD, RR(-4, -4, 48, 68, 20), 0.45)))])
    for child, d, x in (("prev_btn", "left", px - 30), ("next_btn", "right", px + pw - 10)):
        b = pkg.clip(pkg.auto("page_" + d), frames=[
            {"children": [P(glow, "glow", visible=False), P(face(pkg, 40, 60, ORCHID, st, 16)),
                          P(arrow_icon(pkg, d, 16), x=20, y=30)], "actions": [STOP]} for st in (1, 2, 3)])
        kids.append(P(b, child, x=x, y=py + 250, **hidden()))
    kids.append(P(button(pkg, "closet_close", "X", 34, 34, "#E0413A", 16, radius=34), "close_btn", x=px + pw - 42,
                  y=py + 8, **hidden()))
    kids.append(P(button(pkg, "more_items", "MORE ITEMS", 130, 30, TEAL, 12), "more_btn", x=px + 130, y=py + 486,
                  **hidden()))
    kids.append(P(button(pkg, "reset_look", "RESET", 80, 30, GRAPE, 12), "reset_btn", x=px + 14, y=py + 486,
                  **hidden()))
    info_name = pkg.text("info_name", "Item name", size=13, color=INK, width=160, align="center")
    info_cost = pkg.text("info_cost", "0 ZD", size=12, color=PINK, width=160, align="center")
    kids.append(P(bubble(pkg, "info_bubble_art", None, 176, 56, "down", extra=[P(info_name, "name_txt", x=8, y=6),
                                                                              P(info_cost, "cost_txt", x=8, y=28)]),
                  "info_bubble", x=px + 110, y=py + 150, **hidden()))
    # action buttons along the bottom and side
    kids.append(P(button(pkg, "enter_look", "ENTER LOOK", 180, 50, PINK, 18), "enter_look_btn", x=20, y=486))
    for i, (child, lbl, col) in enumerate((("zoom_btn", "ZOOM", ORCHID), ("camera_btn", "PHOTO", TEAL),
                                           ("fcity_btn", "NEW YORK", GRAPE), ("paris_btn", "DUDAZAZ", "#2F6FB3"))):
        kids.append(P(button(pkg, None, lbl, 86, 32, col, 12), child, x=px + 10 + i * 94, y=py + 440))
    return pkg.clip("wardrobe_panel", kids)


def user_boutique():
    pkg = Pkg("user_boutique_4_17", "asset", 804, 555, 120, "#F3D6E4")
    # The room: wallpaper, windows, floor.
    g = fill("#F7DCE8", R(0, 0, 804, 380))
    for i in range(0, 780, 40):
        g += fill(WHITE, R(i, 0, 16, 380), 0.35)
        for j in range(20, 380, 60):
            g += fill(PINK, C(i + 28, j + (i // 40 % 2) * 30, 3), 0.25)
    g += fill("#E9B8CE", R(0, 330, 804, 50)) + fill(WHITE, R(0, 326, 804, 6))
    for wx in (60, 600):
        g += fill(WHITE, RR(wx - 6, 50, 152, 200, 80)) + fill("#A8DDF0", RR(wx, 56, 140, 188, 74))
        g += fill(WHITE, R(wx + 68, 56, 5, 188)) + fill(WHITE, R(wx, 150, 140, 5))
        g += fill(WHITE, poly([(wx + 20, 220), (wx + 60, 80), (wx + 66, 80), (wx + 30, 220)]), 0.35)
        g += fill("#E83E8C", R(wx - 20, 40, 18, 230), 0.85) + fill("#E83E8C", R(wx + 142, 40, 18, 230), 0.85)
    wall = pkg.shape("room_wall", g)
    # The floor runs on under the bottom bar: the dressing room, whose bar
    # is lowered, shows the room the whole height of the screen.
    f = fill("#D9A27E", R(0, 380, 804, 310))
    for i in range(16):
        f += fill("#C98E6A", R(0, 380 + i * 20, 804, 2))
    for i in range(0, 804, 90):
        f += fill("#C98E6A", R(i + (i // 90 % 2) * 45, 380, 2, 310))
    floor = pkg.shape("room_floor", f)
    rug = pkg.shape("room_rug", fill(PINK, EL(220, 440, 360, 90), 0.8) + fill(BLUSH, EL(250, 452, 300, 66), 0.8))
    mirror = pkg.shape("room_mirror", fill(GOLD, EL(350, 60, 104, 170)) + fill("#DDF3FA", EL(358, 68, 88, 154))
                       + fill(WHITE, poly([(372, 170), (400, 90), (408, 92), (382, 176)]), 0.5))
    lamp = pkg.shape("room_lights", fill(GOLD, R(401, 0, 3, 26)) + fill("#FFF4C2", EL(380, 24, 44, 18))
                     + fill("#FFF4C2", EL(340, 10, 124, 60), 0.18))
    # The room as drawn, behind the named containers, which stay empty for
    # the decor the screens place (and move and scale) themselves.
    backdrop = pkg.clip("room_backdrop", [P(wall), P(floor), P(rug), P(mirror), P(lamp)])
    kids = [P(backdrop, "room_backdrop"),
            P(pkg.clip("wall_layer"), "wallContainer"),
            P(pkg.clip("floor_layer"), "floorContainer"),
            P(pkg.clip("rug_layer"), "rugContainer"),
            P(pkg.clip("mirror_layer"), "mirrorContainer"),
            P(pkg.clip("decor_layer"), "decorContainer"),
            P(pkg.clip("lights_layer"), "lightsContainer")]
    # Floor panel.
    floor_back = pkg.shape("floor_panel_back", fill(BLACK, RR(2, 4, 96, 110, 18), 0.3) + fill(GRAPE, RR(0, 0, 96, 110,
                                                                                                       18)))

    def floor_btn(name, d):
        return pkg.clip(name, frames=[
            {"children": [P(face(pkg, 40, 28, ORCHID, 1, 14)), P(arrow_icon(pkg, d, 12), x=20, y=14)],
             "actions": [STOP]},
            {"label": "on", "children": [P(face(pkg, 40, 28, HOT, 2, 14)), P(arrow_icon(pkg, d, 12), x=20, y=14)],
             "actions": [STOP]}])
    floor_ui = pkg.clip("floor_panel", [
        P(floor_back), P(pkg.text(None, "FLOOR", size=11, color=BLUSH, width=96, align="center"), y=6),
        P(pkg.text("floor_number", "1", size=26, color=WHITE, width=96, align="center", font="frankfurter"),
          "floor_txt", y=22),
        P(floor_btn("floor_up", "up"), "up_btn", x=6, y=74), P(floor_btn("floor_down", "down"), "down_btn", x=50, y=74)])
    visits_back = pkg.shape("visits_back", fill(BLACK, RR(2, 4, 130, 50, 18), 0.3) + fill(CREAM, RR(0, 0, 130, 50, 18)))
    visits_ui = pkg.clip("visits_panel", [
        P(visits_back), P(pkg.text(None, "VISITS", size=10, color=ORCHID, width=130, align="center"), y=4),
        P(pkg.text("visits_number", "0", size=18, color=PINK, width=130, align="center"), "all_visits_txt", y=18)])
    heart_g = [M(0, 8), BZ(-2, -6, -22, -4, -20, 10), BZ(-18, 22, -4, 28, 0, 34), BZ(4, 28, 18, 22, 20, 10),
               BZ(22, -4, 2, -6, 0, 8)]
    heart_glow = pkg.clip("heart_glow", [P(pkg.shape("heart_glow_art", fill(GOLD, [M(0, 2), BZ(-3, -14, -30, -10, -27,
                                                                                              10), BZ(-24, 28, -6,
                                                                                                      36, 0, 42),
                                                                                   BZ(6, 36, 24, 28, 27, 10),
                                                                                   BZ(30, -10, 3, -14, 0, 2)], 0.45)))])
    heart_art = fill(BLACK, C(32, 33, 28), 0.25) + fill(WHITE, C(30, 30, 28)) + fill(PINK, shifted(heart_g, 30, 14))
    heart = pkg.clip("heart_button", [P(heart_glow, "glow", x=30, y=26, visible=False),
                                      P(pkg.shape("heart_art", heart_art))])
    loading_back = pkg.shape("room_loading_art", fill(BLACK, RR(0, 0, 200, 44, 22), 0.45))
    preloader_spin = pkg.clip("room_loading", frames=[
        {"span": 6, "children": [P(loading_back),
                                 P(pkg.text(None, "Loading your boutique" + "." * (k + 1), size=13, color=WHITE,
                                            width=200, align="center"), key="t%d" % k, y=12)]} for k in range(3)])
    # Each first-visit tip beside what it points at, never over it: tip1 at
    # the wardrobe's CLOSET button, tip2 at its category menu, makeup_tip
    # down at MAKE-UP, tip3 at the page arrow, enter_contest_tip at ENTER LOOK.
    dl = [("tip1", "WELCOME! OPEN YOUR CLOSET TO DRESS YOUR MODEL", 230, 56, 172, 56, "right"),
          ("tip2", "PICK A CATEGORY, THEN TAP AN ITEM TO TRY IT ON", 230, 56, 172, 93, "right"),
          ("makeup_tip", "NOW TRY SOME MAKE-UP!", 200, 44, 500, 10, "down"),
          ("tip3", "USE THE ARROWS TO SEE MORE", 200, 44, 200, 280, "right"),
          ("enter_contest_tip", "LOVE YOUR LOOK? ENTER IT IN THE CONTEST!", 220, 56, 20, 410, "down")]
    room_tips = [P(bubble(pkg, pkg.auto(n + "_bubble"), text, w, h, pt, size=11), n, x=x, y=y, **hidden())
                 for n, text, w, h, x, y, pt in dl]
    room_tips += [
        P(bubble(pkg, "floor_tip_bubble", None, 180, 44, "down",
                 extra=[P(pkg.text("floor_tip_text", "GO UP OR DOWN A FLOOR", size=11, color=INK, width=164,
                                   align="center", wrap=True, height=34), "tip_txt", x=8, y=6)]),
          "floor_tip", x=560, y=386, **hidden()),
        P(bubble(pkg, "visits_tip_bubble", "EVERY VISIT TO YOUR BOUTIQUE COUNTS!", 180, 44, "down", size=11),
          "visits_tip", x=590, y=10, **hidden()),
        P(bubble(pkg, "heart_tip_bubble", "LIKE THIS BOUTIQUE!", 150, 36, "right", size=11), "tip_heart", x=560,
          y=470, **hidden()),
        P(bubble(pkg, "decorate_tip_bubble", "DECORATE YOUR BOUTIQUE HERE!", 170, 44, "down", size=11),
          "decorate_btn_tip", x=610, y=420, **hidden()),
        P(bubble(pkg, "befriend_tip_bubble", "ADD THE OWNER AS A FRIEND!", 170, 44, "down", size=11), "tip_befriend",
          x=400, y=420, **hidden()),
    ]
    kids += [
        P(directory_panel(pkg), "directory", x=6, y=60, **hidden()),
        P(pkg.clip("deal_spot"), "deal_spot_container", x=680, y=60),
        P(floor_ui, "floor_ui", x=700, y=290), P(visits_ui, "visits_ui", x=664, y=10),
        P(button(pkg, "befriend_button", "ADD FRIEND", 120, 36, ORCHID, 13), "befriend_btn", x=150, y=504,
          **mode_only()),
        P(button(pkg, "room_photo", "PHOTO", 100, 36, TEAL, 14), "photo_btn", x=278, y=504, **mode_only()),
        P(two_frame_button(pkg, "+ A-LIST", "ON A-LIST", 110, 36, PINK, MINT, 13), "a_list_btn", x=386, y=504,
          **mode_only()),
        P(button(pkg, "star_button", "MAKE ME A STAR", 150, 36, GOLD, 13, tcolor=INK), "star_btn", x=326, y=14,
          **mode_only()),
        P(heart, "heart_btn", x=520, y=484),
        P(button(pkg, "decorate_button", "DECORATE", 130, 40, PINK, 16), "decorate_btn", x=660, y=500),
        P(preloader_spin, "preloader", x=302, y=250),
        P(wardrobe(pkg), "model_ui", **({"visible": False} if PREVIEW == "room" else {})),
    ] + room_tips
    shine_clip(pkg, "buttonshine_90", 180)
    pkg.clip("asset", kids)
    return pkg


# ---------------------------------------------------------------- main
BUILDERS = [preloader, intro, game_assets, city, paris, paris_zoom, boutique, runway, user_boutique]


def build_all(out_root):
    for make in BUILDERS:
        result = make()
        pkg, files = result if isinstance(result, tuple) else (result, None)
        pkg.write(os.path.join(out_root, pkg.name), files)
        print("wrote %s (%d symbols)" % (pkg.name, len(pkg.symbols)))


def main(argv):
    global PREVIEW
    build_all(HERE)
    if len(argv) > 2 and argv[1] == "--preview":
        for mode in ("all", "room"):
            PREVIEW = mode
            build_all(os.path.join(argv[2], mode))
        PREVIEW = None


if __name__ == "__main__":
    main(sys.argv)
