"""Every element of a model opened in its dialog from the model tree, and the solver settings
(a static run with tolerances too small for six decimals) from the Settings menu: OK without a
change leaves the saved model byte for byte as it was, and so does Cancel after edits. A
renamed parameter then takes its new name in the tree and in the saved model, and a generic
force set to "In-line-of-sight" its direction from the two points."""
import os
import re
import sys
import time

import guikit
import studio
from dialogs import Form, tree_create
from guikit import check

STUDIO = sys.argv[1]

# element rows of the model tree, from the top
ELEMENTS = [("Generic Force", 11), ("Contact Force", 15), ("External Subroutine Force", 17),
            ("Parameter", 22), ("Spline", 24)]


def tree_modify(app, row):
    tree_create(app, row)  # an element's menu begins with "modify"


def test(kit):
    folder = studio.model_folder(kit, "kinds", [(studio.data("studio_all_kinds.tvd"),
                                                 "kinds.tvd")])
    model = os.path.join(folder, "kinds.tvd")
    app = studio.start(kit, [STUDIO, model])
    app.wait_main_window("^" + re.escape(model) + "$", 20)

    def saved():
        stamp = os.stat(model).st_mtime_ns if os.path.exists(model) else 0
        app.menu("Project", "Save")
        check(guikit.wait_for(lambda: os.stat(model).st_mtime_ns != stamp, 10),
              "Save wrote no model")
        with open(model, "rb") as f:
            return f.read()

    original = saved()
    check(b"EpsForNormOfConstraintResiduum: 2.500000e-09\n" in original,
          "the model was read without its tolerances")

    app.menu("Settings", "Solver settings")
    form = Form(kit, "Solver settings")
    kit.screenshot("solver-modify")
    form.window.key("ctrl+Next")
    kit.screenshot("solver-newton-page")
    form.ok()
    form.closed()
    for title, row in ELEMENTS:
        tree_modify(app, row)
        form = Form(kit, title)
        kit.screenshot("modify-" + title.lower().replace(" ", "-"))
        form.ok()
        form.closed()
    after_ok = saved()
    check(after_ok == original, "OK without changes changed the model:\n%s" %
          "\n".join(line for line in after_ok.decode().splitlines()
                    if line.encode() not in original.splitlines()))

    # edits given up with Cancel (Escape)
    tree_modify(app, 22)
    form = Form(kit, "Parameter")
    form.fill(1, "7")
    form.window.key("Escape")
    form.closed()
    app.menu("Settings", "Solver settings")
    form = Form(kit, "Solver settings")
    form.fill(1, "3")
    form.window.key("Escape")
    form.closed()
    check(saved() == original, "Cancel changed the model")

    tree_modify(app, 22)
    form = Form(kit, "Parameter")
    form.fill(0, "gain factor")
    form.fill(1, "-1e3")
    form.ok()
    form.closed()
    # the selection moves to the last row, whose highlight the text reader cannot read
    _, _, w, _ = app.window.geometry()
    app.window.click(w - 130, 40)
    app.window.key("End")
    app.expect_tree("renamed", ["parameter (1)", "gain_factor"])
    renamed = saved().decode()
    check("$DATAOBJECT_PARAMETER:\nname: gain_factor\nInitialValue: -1000.000000\n" in renamed,
          "the renamed parameter was not saved:\n" + renamed)
    # in line of sight the direction runs from the point on body 1 (0, 0, 1) to the one on
    # body 2 (0, 0, 0)
    tree_modify(app, 11)
    form = Form(kit, "Generic Force")
    form.choose(3, 0, current=1)
    kit.screenshot("generic-force-line-of-sight")
    form.ok()
    form.closed()
    sight = saved().decode()
    check("mode: In-line-of-sight\ndirection: 0.000000, 0.000000, -1.000000\n" in sight,
          "the line-of-sight force was not saved:\n" + sight)
    app.program.stop()


guikit.run(test)
