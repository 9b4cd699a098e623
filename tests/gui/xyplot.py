"""The studio's XY plot window under the GUI test kit: its buttons and fields at the default
layout, channels chosen in its result tree through the keyboard and its context menu, pictures
saved through File > Save, and the mapping of data to the pixels of a saved page."""
import os
import re
import subprocess

import guikit
import studio
from guikit import check

# places in the XY plot window (1280 x 900) at its default layout, relative to the window
BUTTONS = {"Add Layer": (451, 680), "New Plot": (451, 724), "Delete Plot": (451, 768),
           "Apply": (1211, 680), "Show/Hide Layer": (1211, 724), "Delete Layer": (1211, 768),
           "Delete all Layer": (1211, 812)}
TITLE_FIELD = (841, 704)
LAYER_CHOICE = (841, 744)
LAYER_NAME_FIELD = (841, 859)
COLOUR_CHOICE = (1066, 847)
TREE_CLICK = (1180, 40)
MARGINS = {"top": 35, "right": 20, "bottom": 50, "left": 100}
LEGEND_LEFT = 840  # the legend box stands at x 850 of the page
DARK = 110


def is_dark(r, g, b):
    return r < DARK and g < DARK and b < DARK


def is_red(r, g, b):
    return r > 180 and g < 110 and b < 110


def is_selection(r, g, b):
    """The tree's highlight of its selected item."""
    return b > 180 and r < 110 and 90 < g < 180


def dark_near(image, point, reach=3, predicate=is_dark):
    x, y = point
    box = (x - reach, y - reach, 2 * reach + 1, 2 * reach + 1)
    return any(predicate(r, g, b) for r, g, b in image.pixels(box))


def result_rows(path, header_lines, elements):
    """Times and, per output step, the value lists of the elements of a result file."""
    with open(path) as f:
        rows = [line.strip() for line in f.read().splitlines()[header_lines:] if line.strip()]
    times, values = [], []
    for i in range(0, len(rows), elements + 1):
        times.append(float(rows[i]))
        values.append([[float(v) for v in row.split()] for row in rows[i + 1:i + 1 + elements]])
    return times, values


class Mapping:
    """Data to pixels of a saved page: the x range without margin, y widened by a tenth of each
    end, inside the chart's margins."""

    def __init__(self, width, height, xs, ys):
        self.x0, self.x1 = min(xs), max(xs)
        lo, hi = min(ys), max(ys)
        self.y0, self.y1 = lo - abs(0.1 * lo), hi + abs(0.1 * hi)
        self.left, self.top = MARGINS["left"], MARGINS["top"]
        self.w = width - MARGINS["left"] - MARGINS["right"]
        self.h = height - MARGINS["top"] - MARGINS["bottom"]

    def pixel(self, x, y):
        return (round(self.left + (x - self.x0) / (self.x1 - self.x0) * self.w),
                round(self.top + (self.y1 - y) / (self.y1 - self.y0) * self.h))

    def missed(self, image, xs, ys):
        """The samples left of the legend with no curve pixel near their place."""
        return [(x, y) for x, y in zip(xs, ys)
                if self.pixel(x, y)[0] < LEGEND_LEFT and not dark_near(image, self.pixel(x, y))]


class XYPlot:
    def __init__(self, kit, srf):
        """The XY plot window, titled with the state result path, once Display > XYPlot
        showed it."""
        self.kit = kit
        self.title = "^" + re.escape(srf) + "$"
        self.window = kit.window(self.title, 10)
        check(self.window.geometry()[2:] == (1280, 900),
              "the XY plot window is %s" % (self.window.geometry(),))
        self.x, self.y, self.w, self.h = self.window.geometry()

    def click(self, place):
        self.window.click(*(BUTTONS[place] if isinstance(place, str) else place))

    def box(self, x, y, w, h):
        """A box of the window as a box of the screen."""
        return (self.x + x, self.y + y, w, h)

    def tree_text(self, image):
        """The tree's text as OCR reads it; underscores read as blanks."""
        return studio.counts_text(image.text(self.box(self.w - 200, 25, 200, 430), scale=3)
                                  ).replace("_", " ")

    def choose(self, keys, as_x=False):
        """Selects a tree item by keys from the tree's first item ("plus" expands an item and
        stays on it) and takes it as Y (or X) through the context menu; waits for the click's
        selection before the keys and until the data field shows the new path, and goes
        through the keys again when they were lost (a loaded machine). Returns the
        screenshot."""
        field = self.box(60, 686, 100, 26) if as_x else self.box(280, 686, 100, 26)
        tree = self.box(self.w - 200, 25, 200, 610)
        before = self.kit.screenshot("before-choice")
        after = before
        for _ in range(3):
            self.click(TREE_CLICK)
            self.kit.screenshot_when("tree-clicked", lambda i: i.fraction(tree, is_selection, 1)
                                     > 0.001, 10)
            self.window.key("Home", *keys)
            self.window.key("shift+F10")
            self.window.key(*(["Down", "Down", "Return"] if as_x else ["Down", "Return"]))
            after = self.kit.screenshot_when("chosen", lambda i: i.differs(before, field) > 0.01,
                                             10)
            if after.differs(before, field) > 0.01:
                return after
        check(False, "the tree's menu did not set the %s data (%s)" % ("X" if as_x else "Y",
                                                                     after.path))

    def save(self, path, shot=False):
        """File > Save into path; returns the picture once written."""
        self.window.menu(0, 0, 2)
        if shot:
            self.kit.window("^Save a screenshot$")
            self.kit.screenshot("save-dialog")
        self.kit.file_dialog("^Save a screenshot$", path, save=True)
        # the picture may still be being written: it counts once its size holds between two
        # looks and it reads as a whole
        sizes = [-1]

        def complete():
            size = os.path.getsize(path) if os.path.exists(path) else 0
            steady, sizes[0] = size == sizes[0], size
            if size == 0 or not steady:
                return None
            try:
                return guikit.Image.load(path)
            except subprocess.CalledProcessError:
                return None
        picture = guikit.wait_for(complete, 15, 0.3)
        check(picture, "no complete picture %s" % path)
        return picture

    def legend(self, image):
        return image.text(self.box(845, 115, 230, 120), scale=3)

    def tabs(self, image):
        return image.text(self.box(5, 30, 400, 30), scale=3)


def run_model(kit, program, fixture, name, substitutions=()):
    """Copies a model into a fresh folder (with the given text substitutions), opens it in the
    studio, runs the solver and waits for the import; returns (studio, folder)."""
    folder = studio.model_folder(kit, "xy runs", [])
    model = os.path.join(folder, name + ".tvd")
    with open(studio.data(fixture)) as f:
        text = f.read()
    for old, new in substitutions:
        text = text.replace(old, new)
    with open(model, "w") as f:
        f.write(text)
    app = studio.start(kit, [program, model])
    app.wait_main_window("^" + re.escape(model) + "$", 30)
    app.menu("Solver", "Run")
    caption, text = app.wait_message("Import of results", timeout=120)
    check((caption, text) == ("Info", "Import of results successful"),
          "run and import: %r" % app.messages())
    return app, folder
