"""A flexible body made in its dialog from a generated beam: the reports of its units and centre
of mass, the mesh in the 3-D view, the mode list and a mode moving; OK puts it into the tree, the
model saves and reloads with it, and its solver-input file runs. Cancel in create and modify mode
leaves the saved model as it was."""
import os
import re
import shutil
import subprocess
import sys

import guikit
import studio
from guikit import check
from studio_dialogs import Dialog, tree_command

ROW_FLEXIBLE_BODIES, ROW_BODY = 1, 2

FLEX_BODY = {"name": (342, 40), "mtx browse": (-31, 80), "position": (342, 246),
             "mode": (300, 205), "animate": (-56, 205), "ok": (-58, -17), "cancel": (-149, -17)}


def test(kit):
    studio_program, solver, generator = sys.argv[1:4]
    model = os.path.join(kit.shots, "flex.tvd")
    shutil.copyfile(studio.data("studio_empty_short.tvd"), model)
    beam = os.path.join(kit.shots, "beam.mtx")
    frequencies = [float(f) for f in subprocess.run(
        [generator, beam], check=True, capture_output=True, text=True).stdout.split()]
    skewed = os.path.join(kit.shots, "skewed.mtx")
    subprocess.run([generator, skewed, "0.5"], check=True, capture_output=True)
    app = studio.start(kit, [studio_program, model])
    app.wait_main_window("^" + re.escape(model) + "$", 20)
    x, y, w, h = app.view_box()
    left = (x + 10, y + 40, 300, h - 120)  # the view beside the dialog
    empty = kit.screenshot("empty-view")

    def pick_mtx(dialog, path):
        before = len(app.messages())
        dialog.click("mtx browse")
        kit.file_dialog("^Select Adams MTX File:$", path)
        app.wait_message("center of mass are", after=before)
        return app.messages()[before:]

    # ---- a new body from the beam ----
    tree_command(app, ROW_FLEXIBLE_BODIES, 1)
    dialog = Dialog(kit, "Flexible Body", FLEX_BODY)
    shot = kit.screenshot("flexbody-new")
    text = shot.text(dialog.window.geometry()).replace("flexbody 0", "flexbody_0")
    for label in ("Name:", "MTX file:", "Mesh file:", "Interface nodes:", "Animate mode:",
                  "Position:", "Z-Axis:", "auto compute selected axis:", "Modal damping",
                  "Use mass coupling", "Transparency:", "Max deformation:", "Deformation scale:",
                  "Show as wire frame model", "new_flexbody", "0.050000"):
        check(label in text, "the new dialog's %r is unreadable:\n%s" % (label, text))

    reports = pick_mtx(dialog, beam)
    units, centre = reports[-2], reports[-1]
    check(units[0] == "Information" and "Mass: KILOGRAM\nLength: METER\nTime: SECOND\n"
          "Force: NEWTON" in units[1] and "consistent set of units" in units[1],
          "unit report %r" % (units,))
    check(centre[0] == "Information" and "buckens" not in centre[1], "centre report %r" % (centre,))
    shown = kit.screenshot_when("mesh-shown", lambda image: image.differs(empty, left), 10)
    check(shown.differs(empty, left), "the beam does not show in the view (%s)" % shown.path)
    status = kit.screenshot_when("mode-status", lambda image: "Mode ID" in image.text(
        app.status_box()), 10)
    line = status.text(app.status_box())
    check(re.search(r"Mode ID: \d+ @ freq\. %d\.\d+ \[Hz\]" % int(frequencies[0]), line),
          "the status bar reads %r; frequencies %r" % (line, frequencies))

    # the first mode moves
    dialog.click("animate")
    first = kit.screenshot("mode-moving-1")
    second = kit.screenshot_when("mode-moving-2", lambda image: image.differs(first, left), 5)
    check(second.differs(first, left), "the mode does not move (%s, %s)" % (first.path,
                                                                            second.path))
    dialog.click("animate")

    dialog.click("ok")
    check(dialog.gone(), "OK left the dialog open")
    app.expect_tree("tree-with-body", ["new_flexbody_0"])  # the selected category is unreadable
    app.menu("Project", "Save")
    check(guikit.wait_for(lambda: "FLEX_BODY" in open(model).read(), 10), "Save wrote no body")
    saved = open(model).read()
    # the modal file beside the model is stored relative to it
    check("mtx: %s\n" % os.path.basename(beam) in saved and "int_nodes: " in saved, "the saved body:\n" + saved)

    # ---- Cancel in modify and in create mode keeps the model ----
    tree_command(app, ROW_BODY, 1)
    dialog = Dialog(kit, "Flexible Body", FLEX_BODY)
    kit.screenshot("flexbody-modify")
    dialog.enter("position", "1,2,3")
    dialog.click("cancel")
    check(dialog.gone(), "Cancel left the dialog open")
    tree_command(app, ROW_FLEXIBLE_BODIES, 1)
    dialog = Dialog(kit, "Flexible Body", FLEX_BODY)
    reports = pick_mtx(dialog, skewed)
    centre = reports[-1]
    check(centre[0] == "Information concerning the center of mass" and
          "violation of the buckens frame condition" in centre[1], "centre report %r" % (centre,))
    kit.screenshot("flexbody-skewed")
    dialog.click("cancel")
    check(dialog.gone(), "Cancel left the dialog open")
    os.utime(model, (1, 1))
    app.menu("Project", "Save")
    check(guikit.wait_for(lambda: os.stat(model).st_mtime > 1, 10), "Save did not write")
    check(open(model).read() == saved, "Cancel changed the model:\n" + open(model).read())

    # ---- a new name relabels the tree item ----
    tree_command(app, ROW_BODY, 1)
    dialog = Dialog(kit, "Flexible Body", FLEX_BODY)
    dialog.enter("name", "beam one")
    kit.screenshot("flexbody-renamed")
    dialog.click("ok")
    check(dialog.gone(), "OK left the dialog open")
    kit.screenshot("renamed")  # the selected item is beyond the text reader; the reload reads it
    app.menu("Project", "Save")
    check(guikit.wait_for(lambda: "name: beam_one\n" in open(model).read(), 10),
          "the new name was not saved")

    # ---- the solver input runs ----
    tvs = os.path.join(kit.shots, "flex.tvs")
    app.menu("Solver", "Write input file")
    check(guikit.wait_for(lambda: os.path.exists(tvs), 10), "no %s" % tvs)
    app.exit()
    run = subprocess.run([solver, tvs, "SCREENANDFILE"], cwd=kit.shots, capture_output=True,
                         text=True, timeout=120)
    check(run.returncode == 2, "talvero ended with %d:\n%s" % (run.returncode,
                                                               run.stdout[-2000:]))

    # ---- the saved model reloads with its body ----
    app = studio.start(kit, [studio_program, model])
    app.wait_main_window("^" + re.escape(model) + "$", 20)
    app.expect_tree("reloaded", ["Flexible Bodies (1)", "beam_one"])
    reloaded = kit.screenshot_when("reloaded-view", lambda image: image.differs(empty, left), 10)
    check(reloaded.differs(empty, left), "the reloaded beam does not show (%s)" % reloaded.path)
    app.exit()


guikit.run(test)
