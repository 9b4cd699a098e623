"""Start-up with a splash, then a model named on the command line by a relative path, in a
folder whose name has blanks and dots: the title is its absolute path, the model tree lists
its elements with the category counts, the 3-D view shows its bodies, fitted in view (also when
opened again); Run starts the solver on it, whose results are imported into the model and
summarised in the status bar (first and last output time, step count) until another model is
opened; closing the window with the postprocessing dialog open ends the program cleanly."""
import os
import sys
import time

import guikit
import studio
from guikit import check

TREE = ["Rigid Bodies (2)", "wheel one", "wheel2", "Flexible Bodies (0)", "Constraints (4)",
        "generic (2)", "motion (1)", "drive", "gear (1)", "pair", "Forces/Torques (0)",
        "Measures (1)", "turn", "Data Object (0)"]


def test(kit):
    folder = studio.model_folder(kit, "model runs.v2", [(studio.data("geared_wheels.tvd"),
                                                         "geared.wheels.tvd")])
    model = os.path.join(folder, "geared.wheels.tvd")
    # started from another folder with a path relative to it
    app = studio.start(kit, [sys.argv[1], os.path.join("model runs.v2", "geared.wheels.tvd")],
                       cwd=kit.shots)
    # the splash first; the main window not before three seconds have passed
    app.program.window(studio.SPLASH, 10)
    splash_shown = time.monotonic()
    kit.screenshot("splash")
    app.wait_main_window("^" + guikit.re.escape(model) + "$")
    check(time.monotonic() - splash_shown > 2.0,
          "the main window came %.1f s after the splash" % (time.monotonic() - splash_shown))
    shot = app.expect_tree("model-loaded", TREE)
    bar = shot.text(app.menu_bar_box())
    for title in studio.MENUS:
        check(title in bar, "menu '%s' missing from the menu bar: %r" % (title, bar))
    # the two bodies' boxes in their colour (10, 20, 30) at transparency 40 over white
    check(shot.fraction(app.view_box(), lambda r, g, b: r < 200 and g < 200 and b < 200) > 0.02,
          "the bodies are not drawn in the 3-D view")
    # the camera was fitted before the view was first drawn: the model is in view all the same
    app.expect_model_in_view("model-in-view")

    app.menu("Solver", "Run")
    caption, text = app.wait_message("Import of results", timeout=20)
    check(caption == "Info" and text == "Import of results successful",
          "run and import: %r %r; all messages: %r" % (caption, text, app.messages()))
    for name in ("geared.wheels.tvs", "geared.wheels.srf", "geared.wheels.status"):
        check(os.path.exists(os.path.join(folder, name)), "no %s in %s" % (name, folder))
    # the import's summary of the state results: first and last output time, step count
    with open(os.path.join(folder, "geared.wheels.srf")) as f:
        lines = [line.strip() for line in f.read().splitlines()]
    bodies = len(lines[14].split())
    times = [float(t) for t in [line for line in lines[18:] if line][::bodies + 1]]
    summary = ("solver import summary ->  start_time: %f    end_time: %f    time_steps: %d" %
               (times[0], times[-1], len(times)))
    status = app.status_box()

    def words(text):  # OCR reads some blanks where there are none
        return "".join(text.split())
    shot = kit.screenshot_when("imported", lambda image: "summary" in image.text(status), 10)
    check(words(summary) in words(shot.text(status)),
          "the status bar reads %r after the import, not %r" % (shot.text(status), summary))

    # the model opened again: its status bar no longer speaks of the results it has dropped
    before = len(app.messages())
    app.menu("Project", "Open")
    app.wait_message("\nDo you really want to clear current database\\?$", after=before)
    kit.file_dialog("^Select Talvero Model Database File$", model)
    app.expect_tree("reopened", TREE)
    app.expect_model_in_view("reopened-in-view")
    shot = kit.screenshot_when("reopened-status",
                               lambda image: "summary" not in image.text(status), 10)
    check("summary" not in shot.text(status),
          "after Open the status bar still reads %r" % shot.text(status))
    before = len(app.messages())
    app.menu("Solver", "Import results")
    kit.file_dialog("^select Talvero Solver Result File$",
                    os.path.join(folder, "geared.wheels.srf"))
    app.wait_message("^Info\nImport of results successful$", after=before)

    # with results the postprocessing dialog opens; the window is closed over it
    app.menu("Display", "Postprocessing")
    kit.window("^Postprocessing$")
    # the mode hides the model tree: the 3-D view's white takes its place
    tree = app.tree_box()
    shown = kit.screenshot_when("postprocessing",
                                lambda image: image.is_uniform(tree, 0.97), 5)
    check(shown.is_uniform(tree, 0.97), "the model tree stays in the postprocessing mode")
    app.exit()


guikit.run(test)
