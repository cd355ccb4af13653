#!/usr/bin/env python3
"""Draws the message rows of the message center's package.

Adds to art/packages/message_center_3_29/message_center_3_29.json one row
symbol per kind of message ("a_list_add", "boutique_earnings",
"daily_free_item", "item_request", "free_item", "free_item_request",
"friend_greeting", "friend_joined", "friend_purchase", "perfume_gift",
"join_team", "joined_team", "launch_boutique", "plain_message",
"fashion_earnings", "thank_you_gift") and the busy overlay "sending_ol".
Every other symbol of the package (the welcome center and what it is made
of) is kept as it stands in the file. The drawing helpers are the screen
shell's (draw_shell_art.py). Run it from any folder after changing the
drawing, then rebuild:

    python3 art/packages/draw_message_art.py [--preview DIR]

--preview also writes DIR/message_rows/message_rows.json, a package whose
root stacks every row in two columns, the busy overlay over the last, to look at them with
`stylvane --headless --art <package>.svart --step 'shot out.png'` after
packing it with sv-artpack.

Each row is 520 by 76 pixels: the sender's picture frame on the left, the
sender's name over the message text, for most kinds the attachment's
picture frame and name, the answer button and the delete button on the
right. Its `bg` has two frames, the two stripe colours of a list.
"""
import json
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import draw_shell_art as shell  # noqa: E402
from draw_shell_art import (  # noqa: E402
    BLACK, BLUSH, CREAM, GOLD, GRAPE, INK, MINT, NOLINE, ORCHID, PINK, PLUM, TEAL, WHITE, AMBER, C, EL, L, LT, M, P,
    Pkg, R, RR, STOP, button, darker, fill, lighter, mix, poly, star_points)

HERE = os.path.dirname(os.path.abspath(__file__))
NAME = "message_center_3_29"
PART = "row_part_"

ROW_W, ROW_H = 520, 76
PIC = 50           # the pictures are fitted into 50 by 50
FRAME = PIC + 6    # their frames
TEXT_X = 74
ITEM_X = 300
BTN_W, BTN_H = 74, 26
BTN_X, BTN_Y = ROW_W - BTN_W - 8, ROW_H - BTN_H - 9

# kind: (button child, its label, attachment line, default sender name, ribbon colour)
ROWS = [
    ("a_list_add", "add_btn", "ACCEPT", True, "Stylvane GlamDuel", GOLD),
    ("boutique_earnings", "accept_btn", "COLLECT", False, "Your Boutique", MINT),
    ("daily_free_item", "accept_btn", "GET IT", True, "Tavi Vennholt", PINK),
    ("item_request", "buy_btn", "BUY", True, "Stylvane GlamDuel", ORCHID),
    ("free_item", "accept_btn", "ACCEPT", True, "Stylvane GlamDuel", PINK),
    ("free_item_request", "give_btn", "GIVE", True, "Stylvane GlamDuel", ORCHID),
    ("friend_greeting", "share_heart_btn", "SHARE", True, "Stylvane GlamDuel", PINK),
    ("friend_joined", "greet_btn", "GREET", True, "Stylvane GlamDuel", TEAL),
    ("friend_purchase", "accept_btn", "ACCEPT", True, "Stylvane GlamDuel", PINK),
    ("perfume_gift", "thanks_btn", "THANK", True, "Stylvane GlamDuel", ORCHID),
    ("join_team", "join_btn", "JOIN", False, "DerizodIzeds", TEAL),
    ("joined_team", "share_btn", "SHARE", True, "Tavi Vennholt", TEAL),
    ("launch_boutique", "launch_btn", "LAUNCH", False, "Your Boutique", MINT),
    ("plain_message", None, None, False, "Stylvane GlamDuel", GRAPE),
    ("fashion_earnings", "okay_btn", "OKAY", False, "Tavi Vennholt", GOLD),
    ("thank_you_gift", "accept_btn", "ACCEPT", True, "Stylvane GlamDuel", PINK),
]
OVERLAY = "sending_ol"

BUTTON_COLOURS = {"add_btn": AMBER, "accept_btn": PINK, "buy_btn": ORCHID, "give_btn": ORCHID,
                  "share_heart_btn": PINK, "greet_btn": TEAL, "thanks_btn": ORCHID, "join_btn": TEAL,
                  "share_btn": TEAL, "launch_btn": MINT, "okay_btn": GRAPE}


class RowPkg(Pkg):
    """Names every helper symbol with one prefix, so that a second run finds and replaces its own."""

    def auto(self, base):
        self.counter += 1
        return "%s%s_%d" % (PART, base, self.counter)


def row_bg(pkg):
    """The row's background: frame 1 and frame 2 are the two stripes of a list."""
    def make():
        frames = []
        for body in (CREAM, mix(BLUSH, WHITE, 0.45)):
            g = fill(BLACK, RR(1, 2, ROW_W, ROW_H, 14), 0.12)
            g += fill(darker(BLUSH, 0.12), RR(0, 0, ROW_W, ROW_H, 14))
            g += fill(body, RR(1.5, 1.5, ROW_W - 3, ROW_H - 3, 12))
            g += fill(WHITE, RR(6, 3, ROW_W - 12, 14, 8), 0.35)
            shape = pkg.shape(None, g)
            frames.append({"children": [P(shape)], "actions": [STOP]})
        return pkg.clip(pkg.auto("bg"), frames=frames)
    return pkg.memo("row_bg", make)


def ribbon(pkg, colour):
    return pkg.memo(("ribbon", colour), lambda: pkg.shape(
        None, fill(colour, RR(0, 8, 5, ROW_H - 16, 4)) + fill(WHITE, R(1, 12, 1.5, ROW_H - 28), 0.4)))


def picture_frame(pkg, kind):
    """A white frame with a soft placeholder: a silhouette for people, a gift box for attachments."""
    def make():
        g = fill(BLACK, RR(1, 2, FRAME, FRAME, 10), 0.18)
        g += fill(PINK if kind == "person" else GOLD, RR(0, 0, FRAME, FRAME, 10))
        g += fill(WHITE, RR(2, 2, FRAME - 4, FRAME - 4, 8))
        g += fill(mix(BLUSH, WHITE, 0.5), RR(3, 3, PIC, PIC, 6))
        cx = FRAME / 2
        if kind == "person":
            g += fill(lighter(ORCHID, 0.55), C(cx, 21, 9))
            g += fill(lighter(ORCHID, 0.55), [M(cx - 17, 52), shell.CT(cx - 16, 32, cx, 32), shell.CT(cx + 16, 32,
                                                                                                    cx + 17, 52)])
        else:
            g += fill(lighter(PINK, 0.5), RR(cx - 14, 24, 28, 22, 3))
            g += fill(lighter(GOLD, 0.3), R(cx - 3, 24, 6, 22))
            g += fill(lighter(PINK, 0.35), RR(cx - 16, 18, 32, 8, 3))
            g += fill(lighter(GOLD, 0.3), R(cx - 3, 18, 6, 8))
            g += fill(lighter(GOLD, 0.2), EL(cx - 12, 11, 11, 8)) + fill(lighter(GOLD, 0.2), EL(cx + 1, 11, 11, 8))
        return pkg.shape(pkg.auto("frame"), g)
    return pkg.memo(("frame", kind), make)


def holder(pkg):
    return pkg.memo("holder", lambda: pkg.clip(pkg.auto("holder")))


def delete_button(pkg):
    def make():
        frames = []
        for state in (1, 2, 3):
            base = {1: mix(GRAPE, WHITE, 0.35), 2: PINK, 3: darker(PINK, 0.2)}[state]
            g = fill(BLACK, C(9, 10, 9), 0.2) + fill(base, C(9, 9, 9))
            g += [L(2.2, WHITE), M(5.5, 5.5), LT(12.5, 12.5), M(12.5, 5.5), LT(5.5, 12.5), NOLINE]
            if state == 2:
                g += [L(1.5, GOLD, 0.9), C(9, 9, 10.5), NOLINE]
            frames.append({"children": [P(pkg.shape(None, g))], "actions": [STOP]})
        return pkg.clip(pkg.auto("delete"), frames=frames)
    return pkg.memo("delete", make)


def badge(pkg, kind, colour):
    """A small sign in the sender's frame corner, telling the kind at a glance."""
    def make():
        g = fill(BLACK, C(8, 9, 8), 0.2) + fill(colour, C(8, 8, 8)) + fill(WHITE, C(8, 8, 6), 0.25)
        if kind in ("a_list_add", "friend_joined", "join_team", "joined_team"):
            g += fill(WHITE, poly(star_points(8, 8.5, 5.5, 2.4)))
        elif kind in ("boutique_earnings", "fashion_earnings", "launch_boutique"):
            g += fill(WHITE, C(8, 8, 4)) + fill(colour, R(7, 5, 2, 6))
        elif kind in ("friend_greeting",):
            g += fill(WHITE, [M(8, 12.5), shell.CT(2, 8, 5, 5), shell.CT(7, 4, 8, 6.5), shell.CT(9, 4, 11, 5),
                              shell.CT(14, 8, 8, 12.5)])
        elif kind == "plain_message":
            g += fill(WHITE, R(4, 5, 8, 6)) + [L(1, colour), M(4, 5), LT(8, 8.5), LT(12, 5), NOLINE]
        else:
            g += fill(WHITE, R(4.5, 7, 7, 5.5)) + fill(WHITE, R(3.5, 5, 9, 2.5)) + fill(colour, R(7.4, 5, 1.2, 7.5))
        return pkg.shape(pkg.auto("badge"), g)
    return pkg.memo(("badge", kind, colour), make)


def texts(pkg, default_name, wide):
    name = pkg.text(pkg.auto("name"), default_name, size=13, color=darker(PINK, 0.15), width=210, height=18)
    width = (BTN_X - 8 - TEXT_X) if wide else (ITEM_X - 6 - TEXT_X)
    message = pkg.text(pkg.auto("message"), "", size=11, color=INK, width=width, height=46, wrap=True,
                       font="gill_sans_light", bold=False)
    return name, message


def row(pkg, kind, control, label, attachment, default_name, colour):
    kids = [P(row_bg(pkg), "bg"), P(ribbon(pkg, colour), x=4)]
    kids.append(P(picture_frame(pkg, "person"), x=12, y=10))
    kids.append(P(holder(pkg), "sender_pic", x=15, y=13))
    kids.append(P(badge(pkg, kind, colour), x=56, y=4))
    name, message = texts(pkg, default_name, not attachment)
    kids.append(P(name, "name_txt", x=TEXT_X, y=8))
    kids.append(P(message, "message_txt", x=TEXT_X, y=26))
    if attachment:
        kids.append(P(picture_frame(pkg, "item"), x=ITEM_X, y=10))
        kids.append(P(holder(pkg), "item_pic", x=ITEM_X + 3, y=13))
        # Above the answer button, clear of the delete button: three lines.
        item_name = pkg.memo("item_name", lambda: pkg.text(pkg.auto("item_name"), "", size=10, color=GRAPE,
                                                            width=ROW_W - 26 - (ITEM_X + FRAME + 5), height=36,
                                                            wrap=True))
        kids.append(P(item_name, "item_name_txt", x=ITEM_X + FRAME + 5, y=7))
    if control:
        face = button(pkg, None, label, BTN_W, BTN_H, color=BUTTON_COLOURS[control], size=12, radius=13)
        kids.append(P(face, control, x=BTN_X, y=BTN_Y))
    kids.append(P(delete_button(pkg), "delete_btn", x=ROW_W - 24, y=6))
    return pkg.clip(kind, kids)


def overlay(pkg):
    """The busy overlay: the row veiled, with a word and three dots, over every child of the row."""
    g = fill(WHITE, RR(0, 0, ROW_W, ROW_H, 14), 0.78)
    g += fill(PLUM, RR(ROW_W / 2 - 80, ROW_H / 2 - 17, 160, 34, 17), 0.9)
    for i in range(3):
        g += fill(GOLD if i == 0 else lighter(GOLD, 0.3 * i), C(ROW_W / 2 + 48 + i * 10, ROW_H / 2, 3))
    word = pkg.text(pkg.auto("sending"), "Sending...", size=14, color=WHITE, width=110, align="center")
    return pkg.clip(OVERLAY, [P(word, x=ROW_W / 2 - 78, y=ROW_H / 2 - 11)], graphics=g)


def draw():
    pkg = RowPkg(NAME, "asset")
    for fields in ROWS:
        row(pkg, *fields)
    overlay(pkg)
    return pkg.symbols


def ours(name):
    return name.startswith(PART) or name == OVERLAY or any(name == r[0] for r in ROWS)


def main():
    path = os.path.join(HERE, NAME, NAME + ".json")
    with open(path) as f:
        package = json.load(f)
    kept = {k: v for k, v in package["symbols"].items() if not ours(k)}
    drawn = draw()
    clash = set(kept) & set(drawn)
    if clash:
        raise SystemExit("symbols drawn here and kept from the file: %s" % ", ".join(sorted(clash)))
    # The package's root stays last, where the file has it.
    root = package["root"]
    symbols = {k: v for k, v in kept.items() if k != root}
    symbols.update(drawn)
    if root in kept:
        symbols[root] = kept[root]
    package["symbols"] = symbols
    with open(path, "w") as f:
        f.write(json.dumps(package, indent=2) + "\n")
    print("wrote %s (%d row symbols and %s)" % (path, len(ROWS), OVERLAY))


def preview(folder):
    pkg = RowPkg("message_rows", "sheet", width=1104, height=690, color=PLUM)
    for fields in ROWS:
        row(pkg, *fields)
    overlay(pkg)
    kids = []
    for i, fields in enumerate(ROWS):
        x, y = 24 + (i // 8) * (ROW_W + 20), 24 + (i % 8) * (ROW_H + 5)
        kids.append(P(fields[0], fields[0], x=x, y=y))
    last = len(ROWS) - 1
    kids.append(P(OVERLAY, OVERLAY, x=24 + (last // 8) * (ROW_W + 20), y=24 + (last % 8) * (ROW_H + 5)))
    pkg.clip("sheet", kids)
    pkg.write(os.path.join(folder, "message_rows"))
    print("wrote preview %s" % os.path.join(folder, "message_rows"))


if __name__ == "__main__":
    main()
    if len(sys.argv) > 2 and sys.argv[1] == "--preview":
        preview(sys.argv[2])
