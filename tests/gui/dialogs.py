"""Element and settings dialogs of the studio filled through the keyboard, as a person would:
Tab from field to field, the pop-up list of a choice, Alt+O for OK; refusals read from the
message log."""
import re

import guikit
from guikit import check


class Form:
    """A dialog filled through the keyboard. The focus starts on its first control; goto moves
    it with Tab along the dialog's controls, counted in creation order."""

    def __init__(self, kit, title):
        self.kit, self.title = kit, title
        self.window = kit.window("^%s$" % re.escape(title))
        self.at = 0

    def goto(self, index):
        steps = index - self.at
        if steps:
            self.window.key(*(["Tab"] * steps if steps > 0 else ["shift+Tab"] * -steps),
                            delay=0.05)
        self.at = index

    def fill(self, index, text, enter=True):
        self.goto(index)
        self.window.key("ctrl+a")
        if text.startswith("-"):  # not an option of the typing tool
            self.window.key("minus")
            text = text[1:]
        self.window.type(text)
        if enter:
            self.window.key("Return")

    def choose(self, index, item, current=0):
        """Selects the item (0-based) of the choice at index from its pop-up list, which opens
        on the current item (the first when none is selected)."""
        self.goto(index)
        self.window.key("space")
        check(self.kit.popup_shown(), "%s: the choice's list does not open" % self.title)
        moves = ["Down"] * (item - current) if item >= current else ["Up"] * (current - item)
        self.window.key(*moves, "Return", delay=0.05)

    def ok(self):
        self.window.key("alt+o")

    def closed(self):
        check(guikit.wait_for(lambda: self.kit.no_window("^%s$" % re.escape(self.title)), 5),
              "the %s dialog stays open" % self.title)


def refused(app, form, act, *expected):
    """act() shows the expected messages (caption, text) in this order, the dialog open."""
    before = len(app.messages())
    act()
    app.wait_message(re.escape(expected[-1][0] + "\n" + expected[-1][1]) + "$", after=before)
    got = app.messages()[before:]
    check(got == list(expected), "%s: messages %r, expected %r" % (form.title, got, expected))
    check(form.window.exists(), "%s closed on a refusal" % form.title)


def tree_create(app, row):
    # a pop-up menu gone gives the pointer back
    check(app.kit.no_popups(), "a pop-up menu stays open")
    _, _, w, _ = app.window.geometry()
    app.window.click(w - 130, 40)
    app.window.key("Home", *(["Down"] * row), "Menu", delay=0.05)
    app.window.key("Down", "Return", delay=0.05)
