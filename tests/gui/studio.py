"""The studio program under the GUI test kit: start-up past the splash, the main window's parts
(menu bar, 3-D view, model tree) as screen boxes, the model tree's text and the message log."""
import os
import re
import shutil
import time

import guikit
from guikit import check


def counts_text(ocr):
    """OCR text with the digits of the counts in parentheses read as digits."""
    return re.sub(r"\(([0-9OoQD]+)\)",
                  lambda m: "(" + m.group(1).translate(str.maketrans("OoQD", "0000")) + ")", ocr)


def panes(window):
    """The screen boxes (x, y, width, height) of the 3-D view and of the model tree's pane
    right of it, however wide the tree is: the view is the main window's largest native child
    window, the pane spans from its right edge to the window's."""
    x, y, w, _ = window.geometry()
    found = guikit.wait_for(lambda: [c for c in window.children() if c[3] > 50 and c[4] > 50], 5)
    check(found, "the main window shows no 3-D view: children %r" % (window.children(),))
    _, vx, vy, vw, vh = max(found, key=lambda c: c[3] * c[4])
    return (x + vx, y + vy, vw, vh), (x + vx + vw, y + vy, w - vx - vw, vh)


def tree_pane(window):
    return panes(window)[1]


def cancel_until_ended(program, dialog):
    """Cancels the Save As dialog of Exit; a key that a dialog still being built has missed is
    sent again."""
    for _ in range(3):
        if dialog.exists():
            dialog.key("Escape")
        if program.wait(5) is not None:
            return


SPLASH = "^Starting Talvero Pre/Postprocessor$"
# menus and their items in menu-bar order, separators left out (keyboard order)
MENUS = {
    "Project": ["Open", "Save As", "Save", "New", "Save Picture", "Exit"],
    "Settings": ["Display", "Gravity", "Solver settings"],
    "Display": ["Fit View", "XY Plane", "XZ Plane", "YZ Plane", "ISO View",
                "Perspective Projection", "Postprocessing", "XYPlot"],
    "Solver": ["Import results", "Run", "Write input file"],
}
SETTLED = 0.6  # seconds of one look of the model tree after which it counts as drawn


class Studio:
    def __init__(self, kit, program, log):
        self.kit, self.program, self.log = kit, program, log
        self.window = None

    def wait_main_window(self, title_regex, timeout=15):
        """The main window, once shown and the splash gone."""
        self.window = self.program.window(title_regex, timeout)
        check(guikit.wait_for(lambda: self.kit.no_window(SPLASH), 5), "the splash stays")
        return self.window

    def messages(self):
        return guikit.read_message_log(self.log)

    def wait_message(self, pattern, after=0, timeout=10):
        """The first logged message box from index `after` on whose caption + text matches
        pattern (a regex); fails at the timeout with the messages seen."""
        def find():
            for caption, text in self.messages()[after:]:
                if re.search(pattern, caption + "\n" + text, re.S):
                    return (caption, text)
            return None
        found = guikit.wait_for(find, timeout, 0.2)
        check(found, "no message box matching %r; logged: %r" % (pattern, self.messages()))
        return found

    def exit(self):
        """Project > Exit: both questions are answered Yes, the Save As dialog that follows is
        cancelled; the program then ends cleanly."""
        before = len(self.messages())
        self.menu("Project", "Exit")
        self.wait_message("\nDo you really want to exit\\?$", after=before)
        self.wait_message("\nSave Model\\?$", after=before)
        cancel_until_ended(self.program, self.kit.window("^Save As$"))
        self.program.expect_clean_exit(15)

    def menu(self, menu, item):
        self.window.menu(list(MENUS).index(menu), MENUS[menu].index(item), len(MENUS[menu]))

    # boxes on the screen
    def tree_box(self):
        """The model tree's upper part: categories and a few elements."""
        _, y, _, h = self.window.geometry()
        tx, _, tw, _ = tree_pane(self.window)
        return (tx + 4, y + 30, tw - 4, min(h - 60, 520))

    def view_box(self):
        """The 3-D view inside its edges."""
        x, y, w, h = panes(self.window)[0]
        return (x + 4, y + 2, w - 8, h - 10)

    def drawn_extent(self, image):
        """The (left, top, right, bottom) of the pixels of the 3-D view that are not its white
        background, the corner markers (orientation and gravity) left out; None when there is
        none."""
        x, y, w, h = self.view_box()
        corner = h * 16 // 100
        found = None
        for dy, line in enumerate(image.rows((x, y, w, h))):
            if line.count(255) == len(line):
                continue
            in_corners = dy >= h - corner
            for i in range(0, len(line), 3):
                if line[i] > 247 and line[i + 1] > 247 and line[i + 2] > 247:
                    continue
                dx = i // 3
                if in_corners and (dx < corner or dx >= w - corner):
                    continue
                px, py = x + dx, y + dy
                found = (px, py, px, py) if found is None else (
                    min(found[0], px), min(found[1], py), max(found[2], px), max(found[3], py))
        return found

    def expect_model_in_view(self, label, timeout=10):
        """Screenshots until the 3-D view shows the model fitted: what it draws over its
        background touches none of its edges (no close-up cut off by them) and spans a third of
        its width or height at least (no speck); returns the screenshot."""
        x, y, w, h = self.view_box()

        def fitted(image):
            e = self.drawn_extent(image)
            return (e is not None and e[0] > x + 2 and e[1] > y + 2 and e[2] < x + w - 3 and
                    e[3] < y + h - 3 and (e[2] - e[0] >= w // 3 or e[3] - e[1] >= h // 3))
        image = self.kit.screenshot_when(label, fitted, timeout)
        check(fitted(image), "the 3-D view does not show the model fitted: it draws over %s of "
              "the view %s (%s)" % (self.drawn_extent(image), (x, y, x + w - 1, y + h - 1),
                                    image.path))
        return image

    def status_box(self):
        """The status bar's first field, at the window's bottom edge."""
        x, y, w, h = self.window.geometry()
        return (x, y + h - 26, w * 2 // 3, 26)

    def menu_bar_box(self):
        x, y, w, _ = self.window.geometry()
        return (x, y, min(w, 400), 26)

    def tree_lines(self, image):
        """The model tree's lines as OCR reads them, stripped of the tree's connecting lines."""
        lines = []
        for line in image.text(self.tree_box(), scale=2).splitlines():
            line = re.sub(r"^[^A-Za-z0-9]*", "", line).strip()
            if line:
                lines.append(line)
        return lines

    def missing_from_tree(self, image, labels):
        lines = self.tree_lines(image)
        # a category's expander and the tree's lines may be read as letters or dashes before
        # a label
        return [label for label in labels
                if not any(re.search(r"(^|[^A-Za-z0-9])" + re.escape(label) + "$", line)
                           for line in lines)], lines

    def open_model(self, path, label, tree_labels, timeout=20):
        """Project > Open of another model than the one shown, its path typed into the file
        dialog; waits until the title is the path and the model tree shows tree_labels (read
        by OCR). Returns the seconds from the Return that chose the file to the dialog's close
        and to the first look at the screen with that title and the tree as it then stays: the
        tree is grabbed over and over (no OCR in between) until it has kept one look for
        `SETTLED` seconds, and counts from the first grab that had that look."""
        tree = self.tree_box()
        _, before = self.kit.grab(tree)
        self.menu("Project", "Open")
        returned, closed = self.kit.file_dialog("^Select Talvero Model Database File$", path)
        grabs, titled = [], None
        end = time.monotonic() + timeout * guikit.PATIENCE
        while time.monotonic() < end:
            if titled is None and self.window.name() == path:
                titled = time.monotonic()
            grabs.append(self.kit.grab(tree))
            last_taken, last = grabs[-1]
            kept = [pixels for taken, pixels in grabs if taken >= last_taken - SETTLED]
            if (titled is not None and last != before and grabs[0][0] < last_taken - SETTLED
                    and all(pixels == last for pixels in kept)):
                break
        else:
            check(titled is not None, "title after Open: %r" % self.window.name())
            check(False, "the model tree did not settle within %d s of Open" % (
                timeout * guikit.PATIENCE))
        self.expect_tree(label, tree_labels, timeout)
        # the start of the last unbroken run of grabs with the final look
        first = grabs[-1][0]
        for taken, pixels in reversed(grabs):
            if pixels != grabs[-1][1]:
                break
            first = taken
        return closed - returned, max(titled, first) - returned

    def expect_tree(self, label, labels, timeout=6):
        """Screenshots until the model tree shows every label (a line ending in it), which
        allows for a repaint after a dialog; returns the screenshot."""
        read = {}

        def complete(image):
            read[image.path] = self.missing_from_tree(image, labels)
            return not read[image.path][0]
        image = self.kit.screenshot_when(label, complete, timeout)
        missing, lines = read[image.path]
        check(not missing, "the model tree lacks %s; it reads %s (%s)" % (missing, lines,
                                                                         image.path))
        return image


def start(kit, argv, cwd=None, env=None):
    """Starts talvero_studio (argv[0]) with its message log in the test's folder."""
    log = os.path.join(kit.shots, "messages-%d.log" % (len(kit.programs) + 1))
    if os.path.exists(log):
        os.unlink(log)
    full_env = {"TALVERO_STUDIO_MESSAGE_LOG": log}
    full_env.update(env or {})
    return Studio(kit, kit.start(argv, env=full_env, cwd=cwd), log)


def model_folder(kit, name, sources):
    """A fresh folder <shots>/<name> holding copies of the given files; returns its path."""
    folder = os.path.join(kit.shots, name)
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    for source, target in sources:
        shutil.copyfile(source, os.path.join(folder, target))
    return folder


def data(name):
    return os.path.join(os.path.dirname(os.path.abspath(__file__)), "data", name)
