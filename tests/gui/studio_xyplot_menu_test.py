"""The XY plot after a pendulum run: a right-click on a channel of the result tree opens its
menu, whose "Add as Y-Layer" takes the channel; a second layer is drawn red and stays red
through two Apply that change only the page's title."""
import os
import sys

import guikit
import xyplot
from guikit import check
from xyplot import is_dark, is_red, is_selection


def selected_row(image, tree):
    """Screen (x, y) of the middle of the tree's highlighted item, or None."""
    x, y, w, h = tree
    xs, ys = [], []
    for dy, line in enumerate(image.rows(tree)):
        hits = [x + i // 3 for i in range(0, len(line), 3) if is_selection(*line[i:i + 3])]
        if len(hits) > 3:
            xs += hits
            ys.append(y + dy)
    return ((min(xs) + max(xs)) // 2, (ys[0] + ys[-1]) // 2) if ys else None


def test(kit):
    app, folder = xyplot.run_model(kit, sys.argv[1], "xy_pendulum.tvd", "pendulum")
    app.menu("Display", "XYPlot")
    plot = xyplot.XYPlot(kit, os.path.join(folder, "pendulum.srf"))
    xy = plot.window
    kit.screenshot_when("xy-window", lambda i: "Forces/Torques (0)" in plot.tree_text(i), 8)

    # Bob > CM_position > X selected by keys, then right-clicked where it is highlighted
    tree = plot.box(plot.w - 200, 25, 200, 610)
    field = plot.box(280, 686, 100, 26)
    plot.click(xyplot.TREE_CLICK)
    kit.screenshot_when("tree-clicked", lambda i: selected_row(i, tree) is not None, 10)
    xy.key("Home", "plus", "Down", "plus", "Down", "plus", "Down", delay=0.05)
    row = [None]

    def on_channel(image):
        found = selected_row(image, tree)
        done = found is not None and found == row[0] and found[1] > tree[1] + 40
        row[0] = found
        return done
    shot = kit.screenshot_when("channel-selected", on_channel, 10)
    check(on_channel(shot), "no channel highlighted (%s)" % shot.path)
    check(kit.no_popups(), "a pop-up menu shows before the click")
    xy.click(row[0][0] - plot.x, row[0][1] - plot.y, button=3)
    check(kit.popup_shown(), "the right-click opened no menu")
    menu = kit.screenshot("menu")
    xy.key("Down", "Return")
    chosen = kit.screenshot_when("chosen", lambda i: i.differs(menu, field) > 0.01, 10)
    check(chosen.differs(menu, field) > 0.01, "Add as Y-Layer set no Y data (%s)" % chosen.path)
    plot.click("Add Layer")
    # the layer is added once the Y data field is cleared; the next choice compares with that
    added = kit.screenshot_when("added", lambda i: i.differs(chosen, field) > 0.01, 10)
    check(added.differs(chosen, field) > 0.01, "Add Layer kept the Y data (%s)" % added.path)

    # a second channel, Bob > CM_position > Z, drawn red
    plot.choose(["plus", "Down", "plus", "Down", "plus", "Down", "Down", "Down"])
    plot.click("Add Layer")
    chart = plot.box(110, 100, 720, 480)
    red = kit.screenshot_when("red", lambda i: i.fraction(chart, is_red, 1) > 0.0005, 10)
    check(red.fraction(chart, is_red, 1) > 0.0005, "the second layer is not red (%s)" % red.path)
    for title in ("Apply one", "Apply two"):
        plot.click(xyplot.TITLE_FIELD)
        xy.key("ctrl+a")
        xy.type(title)
        plot.click("Apply")
        shot = kit.screenshot_when(title, lambda i: title in i.text(plot.box(300, 60, 500, 45),
                                                                     scale=2), 10)
        check(title in shot.text(plot.box(300, 60, 500, 45), scale=2),
              "the title %r was not applied (%s)" % (title, shot.path))
        check(shot.fraction(chart, is_red, 1) > 0.0005 and shot.fraction(chart, is_dark, 1) >
              0.0005, "after %s the curves are not red and black (%s)" % (title, shot.path))
    check(app.program.running(), "the studio ended")
    check(not [m for m in app.messages() if m[0] == "Error!"], "messages: %r" % app.messages())
    app.exit()


guikit.run(test)
