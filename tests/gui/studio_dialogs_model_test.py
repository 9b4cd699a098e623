"""A model finished through the studio's dialogs: the solver settings from the Settings menu,
then a spline, a parameter, an external subroutine force from the example plug-in, a contact
force between two mesh surfaces and a generic force whose formula uses the parameter and the
spline, each from the model tree. Every dialog first refuses bad entries with its message (read
from the message log) and keeps its window open; the saved model and the solver input written
from it hold the blocks, and the solver runs that input to its end (exit code 2)."""
import os
import re
import subprocess
import sys

import guikit
import studio
from dialogs import Form, refused, tree_create
from guikit import check

STUDIO, TALVERO, PLUGIN = sys.argv[1:4]

# rows of the model tree, from the top, at the moment each element is created (bottom first,
# so that a new element does not move the rows above it)
ROW = {"spline": 19, "parameter": 18, "external subroutine": 14, "force contact": 13,
       "forces generic": 10}


def test(kit):
    folder = studio.model_folder(kit, "blocks", [
        (studio.data("studio_blocks.tvd"), "blocks.tvd"), (studio.data("cube.obj"), "cube.obj"),
        (studio.data("ramp.txt"), "ramp.txt"), (studio.data("push.txt"), "push.txt")])
    model = os.path.join(folder, "blocks.tvd")
    path = lambda name: os.path.join(folder, name)
    app = studio.start(kit, [STUDIO, model])
    app.wait_main_window("^" + re.escape(model) + "$", 20)

    # ---- solver settings ----
    app.menu("Settings", "Solver settings")
    form = Form(kit, "Solver settings")
    kit.screenshot("solver-simulation-page")
    form.fill(0, "../up")          # the solver input would leave the model folder
    form.fill(1, "0")              # an end time must be above 0
    form.ok()
    form.fill(0, "blocks_run")
    form.fill(1, "0.1")
    form.goto(13)                  # "Use initial states from file"
    form.window.key("space")
    refused(app, form, form.ok, ("Error!", "no file *.srf has been selected!"))
    form.window.key("space")
    form.choose(6, 1)              # STATIC (NEWTON): its page takes the second tab
    x, y, w, h = form.window.geometry()
    shot = kit.screenshot_when("solver-newton-tab", lambda image: "NEWTON Settings" in image.text(
        (x, y, w, 40), scale=2), 10)
    tabs = shot.text((x, y, w, 40), scale=2)
    check("NEWTON Settings" in tabs and "HHT" not in tabs, "the tabs read %r" % tabs)
    form.choose(6, 0, current=1)   # back to DYNAMIC (HHT)
    form.window.key("ctrl+Next")
    kit.screenshot("solver-hht-page")
    form.window.key("ctrl+Next")
    kit.screenshot("solver-debug-page")
    form.ok()
    form.closed()

    # ---- spline ----
    tree_create(app, ROW["spline"])
    form = Form(kit, "Spline")
    kit.screenshot("spline")
    form.fill(0, "ramp table")
    refused(app, form, form.ok, ("Database info:", "Please select a txt-file!"))
    refused(app, form, lambda: form.fill(1, path("cube.obj"), enter=False),
            ("Error while choosing txt-file:", "Only *.txt-Files are valid >>%s<< !"
             % path("cube.obj")))
    form.fill(1, path("ramp.txt"), enter=False)
    form.fill(3, "-1")
    refused(app, form, form.ok, ("Database info:", "Set number of header lines in txt-file!"))
    form.fill(3, "1")
    form.fill(4, "0")
    refused(app, form, form.ok, ("Database info:", "Set X-Data column index in txt-file!"))
    form.fill(4, "1")
    form.ok()
    form.closed()

    # ---- parameter ----
    tree_create(app, ROW["parameter"])
    form = Form(kit, "Parameter")
    kit.screenshot("parameter")
    form.fill(0, "amp")
    form.fill(1, "1,5", enter=False)
    refused(app, form, form.ok, ("Database info:", "Set initial value for the parameter!"))
    form.fill(1, "2", enter=False)
    form.ok()
    form.closed()

    # ---- external subroutine force ----
    tree_create(app, ROW["external subroutine"])
    form = Form(kit, "External Subroutine Force")
    kit.screenshot("external-subroutine-force")
    form.fill(0, "push")
    refused(app, form, form.ok, ("Database info:", "Please select body 1!"))
    form.choose(1, 1)              # block
    form.choose(2, 2)              # GROUND
    form.fill(4, "0, 0, 1")
    form.fill(5, "1 2 3", enter=False)
    refused(app, form, form.ok, ("Error!", "App. point body 2: Three double values are "
                                           "requested separated by a comma"))
    form.fill(5, "0,0,0", enter=False)
    refused(app, form, form.ok, ("Database info:", "Please select a dll!"),
            ("Database info:", "Please select a parameter file (*.txt)!"),
            ("Error!", "Insert measue names"))
    form.fill(6, PLUGIN, enter=False)
    form.fill(9, path("push.txt"), enter=False)
    form.fill(11, "2")
    refused(app, form, lambda: form.fill(12, "height,"),
            ("Error!", "Measure names must not be empty!"))
    form.fill(11, "1")
    form.fill(12, "height", enter=False)
    form.ok()
    form.closed()

    # ---- contact force: the two bodies are proposed ----
    tree_create(app, ROW["force contact"])
    form = Form(kit, "Contact Force")
    kit.screenshot("contact-force-general")
    form.fill(0, "touch")
    refused(app, form, form.ok, ("Error while choosing OBJ Body 1:",
                                 "Only *.obj-Files are valid >><< !"))
    form.window.key("ctrl+Next")   # the focus moves to the page's first field
    form.at = 0
    kit.screenshot("contact-force-computational")
    form.fill(1, "1e-7")           # shown as 1e-07, not as 0.000000
    refused(app, form, lambda: form.fill(7, path("ramp.txt"), enter=False),
            ("Error while choosing OBJ Body 1:", "Only *.obj-Files are valid >>%s<< !"
             % path("ramp.txt")))
    form.fill(7, path("cube.obj"), enter=False)
    form.fill(12, path("cube.obj"), enter=False)
    form.ok()
    form.closed()

    # ---- generic force ----
    tree_create(app, ROW["forces generic"])
    form = Form(kit, "Generic Force")
    kit.screenshot("generic-force")
    form.fill(0, "lift")
    refused(app, form, form.ok, ("Database info:", "Please select body 1!"))
    form.choose(1, 1)              # block
    refused(app, form, lambda: form.choose(2, 1), ("Error!", "Body 1 and Body 2 must be different"))
    form.choose(2, 2, current=1)   # GROUND
    refused(app, form, lambda: form.fill(4, "1,2"),
            ("Error!", "App. point body 1: Three double values are requested separated by a "
                       "comma"))
    form.fill(4, "0,0,1")
    refused(app, form, form.ok, ("Error!", "It is not possible to set the three double values "
                                           "of the direction vector to zero"))
    form.fill(6, "0,0,5")
    form.fill(7, "PARVAL[amp]*AKISPL[SIMTIME[],ramp_table]", enter=False)
    form.ok()
    form.closed()

    # (the selected category and the underscores are beyond the text reader)
    app.expect_tree("tree", ["Forces/Torques (3)", "lift", "force contact (1)", "touch", "push",
                             "parameter (1)", "amp", "spline (1)"])
    before = len(app.messages())
    app.menu("Project", "Save")
    app.menu("Solver", "Write input file")
    tvs = path("blocks_run.tvs")
    check(guikit.wait_for(lambda: os.path.exists(tvs), 10),
          "no %s; messages %r" % (tvs, app.messages()[before:]))
    with open(model) as f:
        saved = f.read()
    with open(tvs) as f:
        solver_input = f.read()
    # files beside the model are stored relative to it, others (the plug-in) as they are
    for block in ["$DATAOBJECT_SPLINE_1D:\nname: ramp_table\nPathToSplineData: ramp.txt\n"
                  "NumberOfHeaderLines: 1\nColumnXData: 1\nColumnYData: 2\n",
                  "$DATAOBJECT_PARAMETER:\nname: amp\nInitialValue: 2.000000\n",
                  "direction: 0.000000, 0.000000, 1.000000\n"
                  "ForceExpression: PARVAL[amp]*AKISPL[SIMTIME[],ramp_table]\n",
                  "path2dll: %s\nIsPath2ParUsed:  1\npath2par: %s\nnumofmea: 1\nheight\n"
                  % (PLUGIN, "push.txt"),
                  "SimulationTimeEnd: 0.100000\n"]:
        check(block in saved, "the saved model lacks %r:\n%s" % (block, saved))
    for block in ["Force RigidContact\n", "\t Path2ContactSurface2 =  %s\n" % path("cube.obj"),
                  "Force ExternalSubroutine\n", "\t Measure_0 = height\n",
                  "\t ColumnXData = 0\n\t ColumnYData = 1\n", "\t SimulationTimeEnd = 0.100000\n",
                  "\t ForceDirection = 0.000000,0.000000,1.000000\n"]:
        check(block in solver_input, "the solver input lacks %r:\n%s" % (block, solver_input))

    run = subprocess.run([TALVERO, tvs, "SCREENANDFILE"], cwd=folder, capture_output=True,
                         text=True, timeout=60)
    check(run.returncode == 2, "talvero ended with %d:\n%s" % (run.returncode,
                                                             (run.stdout + run.stderr)[-3000:]))
    check(os.path.exists(path("blocks_run.srf")), "talvero wrote no state results")
    app.program.stop()


guikit.run(test)
