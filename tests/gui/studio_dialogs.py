"""The studio's element dialogs under the GUI test kit: the model tree's commands by row, the
dialogs' fields by their place in the dialog, the colour a field shows, and the blocks of a
saved model database file."""
import re

import guikit
from guikit import check

YELLOW = (255, 255, 0)
WHITE = (255, 255, 255)

# Places (x, y) of the controls, relative to each dialog's top-left corner at its default size.
RIGID_BODY = {
    "visual tab": (95, 23), "computational tab": (273, 23),
    "name": (320, 67), "geometry": (255, 107), "browse": (-60, 107), "simple": (215, 151),
    "position": (320, 192), "x axis": (320, 229), "y axis": (320, 266), "z axis": (320, 303),
    "x radio": (222, 345), "z radio": (378, 345),
    "mass": (300, 67), "cog": (300, 104), "inertia": (367, 174), "i1 axis": (367, 211),
    "i2 axis": (367, 248), "i3 axis": (367, 285), "velocity": (346, 391), "omega": (346, 428),
    "ok": (-60, 526), "cancel": (-152, 526),
}
SIMPLE_GEOMETRY = {"type": (150, 27), "diameter": (150, 67), "length": (150, 105),
                   "width": (150, 141), "height": (150, 178), "cancel": (58, 223), "ok": (150, 223)}
CONSTRAINT = {
    "name": (225, 41), "body1": (254, 113), "body2": (254, 157),
    "dx": (119, 205), "dy": (175, 205), "dz": (232, 205), "ax": (288, 205), "ay": (345, 205),
    "az": (400, 205), "position": (280, 277), "x axis": (280, 358), "y axis": (280, 395),
    "z axis": (280, 432), "x radio": (221, 474), "ok": (-60, -23), "cancel": (-152, -23),
}
GEAR = {"name": (200, 41), "body1": (255, 113), "body2": (255, 157), "rot1": (255, 198),
        "rot2": (255, 235), "pos1": (255, 272), "pos2": (255, 309), "ratio": (150, 356),
        "ok": (-60, -23), "cancel": (-152, -23)}
MOTION = {"name": (340, 22), "body1": (340, 63), "body2": (340, 107), "point1": (340, 148),
          "point2": (340, 185), "measure": (340, 222), "expression": (340, 259),
          "activation": (340, 296), "ok": (-60, -23), "cancel": (-152, -23)}


class Dialog:
    """An open element dialog and the places of its controls."""

    def __init__(self, kit, title, places, timeout=10):
        self.kit, self.title, self.places = kit, title, places
        self.window = kit.window("^" + re.escape(title) + "$", timeout)
        check(kit.settled(self.window.geometry(), timeout), "%s: the dialog keeps redrawing" % title)

    def point(self, control):
        x, y = self.places[control]
        _, _, w, h = self.window.geometry()
        return (x if x >= 0 else w + x, y if y >= 0 else h + y)

    def box(self, control, half_width=60, half_height=6):
        """A screen box inside the control, for its colour."""
        wx, wy, _, _ = self.window.geometry()
        x, y = self.point(control)
        return (wx + x - half_width, wy + y - half_height, 2 * half_width, 2 * half_height)

    def click(self, control):
        self.window.click(*self.point(control))

    def enter(self, control, text):
        """Types the text into the field, replacing its content, and presses Enter."""
        self.click(control)
        self.window.key("ctrl+a")
        if text.startswith("-"):  # xdotool would take it for an option
            self.window.key("minus")
            text = text[1:]
        if text:
            self.window.type(text)
        else:
            self.window.key("BackSpace")
        self.window.key("Return")
        check(self.kit.settled(self.window.geometry()), "%s: the dialog keeps redrawing" % self.title)

    def choose(self, control, downs):
        """Opens the choice and picks entry `downs` of its list (1 the top one); the pop-up list
        wraps around at its ends, so the count starts from its first entry (Home)."""
        self.click(control)
        check(self.kit.popup_shown(), "%s: the list of '%s' does not open" % (self.title, control))
        self.window.key("Home", *(["Down"] * (downs - 1)), "Return", delay=0.05)
        check(self.kit.no_popups(), "%s: the list of '%s' stays open" % (self.title, control))

    def colour_of(self, control, label):
        """'yellow', 'white' or 'other': what the field's background shows."""
        box = self.box(control)
        image = self.kit.screenshot(label)
        if image.fraction(box, guikit.near(YELLOW, 30)) > 0.3:
            return "yellow"
        if image.fraction(box, guikit.near(WHITE, 8)) > 0.3:
            return "white"
        return "other"

    def expect_colour(self, control, colour, label):
        box = self.box(control)
        near = guikit.near(YELLOW if colour == "yellow" else WHITE, 30 if colour == "yellow" else 8)
        shot = self.kit.screenshot_when(label, lambda image: image.fraction(box, near) > 0.3, 4)
        check(shot.fraction(box, near) > 0.3,
              "%s: the field '%s' is not %s (%s)" % (self.title, control, colour, shot.path))
        return shot

    def text_of(self, control, image, half_width=197):
        return image.text(self.box(control, half_width, 11)).strip()

    def gone(self, timeout=5):
        return guikit.wait_for(lambda: self.kit.no_window("^" + re.escape(self.title) + "$"),
                               timeout)


def tree_command(app, row, entry):
    """Chooses entry `entry` (1 create or modify, 2 delete) of the context menu of the tree's
    row `row` (0 the first category)."""
    # an earlier pop-up menu has given the pointer back
    check(app.kit.no_popups(), "a pop-up menu stays open")
    _, _, w, _ = app.window.geometry()
    app.window.click(w - 130, 40)
    app.window.key("Home", *(["Down"] * row), "Menu", delay=0.05)
    app.window.key(*(["Down"] * entry), "Return", delay=0.05)


def blocks(path):
    """The blocks of a model database file: a list of (block word, {key: value})."""
    result = []
    with open(path) as f:
        for line in f.read().splitlines():
            if line.startswith("$"):
                result.append((line.strip(), {}))
            elif ":" in line and result:
                key, _, value = line.partition(":")
                result[-1][1][key.strip()] = value.strip()
    return result


def block(path, word, name):
    for found, fields in blocks(path):
        if found == word and fields.get("name") == name:
            return fields
    raise guikit.Failure("no %s block named %s in %s" % (word, name, path))


def expect_fields(fields, expected, what):
    wrong = {key: (fields.get(key), value) for key, value in expected.items()
             if fields.get(key) != value}
    check(not wrong, "%s: (found, expected) %r" % (what, wrong))
