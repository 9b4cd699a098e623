"""The model tree's pane is as wide as its longest label: every category and a long element
name read in full at the window's default size. A width the user gives it by dragging its sash
holds when the labels change."""
import os
import re
import sys

import guikit
import studio
from guikit import check

STUDIO = sys.argv[1]
PIVOT = "pivot of the arm at the ceiling"
LABELS = ["Rigid Bodies (1)", "arm", "Flexible Bodies (0)", "Constraints (1)", "generic (1)",
          PIVOT, "motion (0)", "gear (0)", "Forces/Torques (0)", "forces generic (0)",
          "torques generic (0)", "tire (0)", "force contact (0)", "external subroutine (0)",
          "Measures (0)", "Data Object (1)", "parameter (1)", "len", "spline (0)"]


def test(kit):
    folder = studio.model_folder(kit, "labels", [])
    model = os.path.join(folder, "pendulum.tvd")
    with open(studio.data("studio_pendulum.tvd")) as source:
        text = source.read()
    check("name: pivot\n" in text, "the pendulum model names no pivot")
    with open(model, "w") as target:
        target.write(text.replace("name: pivot\n", "name: %s\n" % PIVOT))
    app = studio.start(kit, [STUDIO, model])
    window = app.wait_main_window("^" + re.escape(model) + "$", 20)
    app.expect_tree("full-labels", LABELS)
    x, _, w, _ = window.geometry()
    tx, ty, tw, th = studio.tree_pane(window)
    check(200 < tw <= w // 2, "the tree pane is %d of %d pixels wide" % (tw, w))

    # the sash on the pane's left edge, dragged 80 pixels to the right; New shortens the labels
    # but the pane keeps the user's width
    middle = ty + th // 2 - window.geometry()[1]
    window.drag((tx - x + 1, middle), (tx - x + 81, middle))
    check(guikit.wait_for(lambda: abs(studio.tree_pane(window)[2] - (tw - 80)) <= 4, 5),
          "after the drag the tree pane is %d pixels wide, not about %d" % (
              studio.tree_pane(window)[2], tw - 80))
    dragged = studio.tree_pane(window)[2]
    app.menu("Project", "New")
    app.wait_message("\nDo you really want to clear current database\\?$")
    app.expect_tree("new-after-drag", ["Rigid Bodies (0)", "Constraints (0)", "tire (0)"])
    kit.screenshot_settled("new-settled", app.tree_box())
    check(studio.tree_pane(window)[2] == dragged, "New changed the dragged pane from %d to %d "
          "pixels" % (dragged, studio.tree_pane(window)[2]))
    app.exit()


guikit.run(test)
