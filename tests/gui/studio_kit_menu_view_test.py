"""The commands of the Display and Settings menus, chosen through the menu bar with the keyboard,
on a loaded model before any run: each view command redraws the 3-D view differently; the
result modes without results and the settings commands answer as a table says."""
import os
import sys

import guikit
import studio
from guikit import check

NO_RESULTS = "\nNo solver results found in database."
# (menu, item, what follows): "view" the 3-D view changes; ("message", caption, text) one
# message box; ("dialog", title) a modal dialog that Escape closes
TABLE = [
    ("Display", "ISO View", "view"),
    ("Display", "XY Plane", "view"),
    ("Display", "XZ Plane", "view"),
    ("Display", "YZ Plane", "view"),
    ("Display", "Perspective Projection", "view"),
    ("Display", "Perspective Projection", "view"),
    ("Display", "Postprocessing",
     ("message", "Information:", "Unable to switch to postprocessing mode!" + NO_RESULTS)),
    ("Display", "XYPlot",
     ("message", "Information:", "Unable to switch to XY Plot mode!" + NO_RESULTS)),
    ("Settings", "Gravity", ("dialog", "^Gravity$")),
    ("Settings", "Display", ("dialog", "^Display settings$")),
]


def test(kit):
    folder = studio.model_folder(kit, "model", [(studio.data("geared_wheels.tvd"), "gears.tvd")])
    model = os.path.join(folder, "gears.tvd")
    app = studio.start(kit, [sys.argv[1], model])
    app.wait_main_window("^" + guikit.re.escape(model) + "$")
    view = app.view_box()
    last = kit.screenshot_when("loaded", lambda image: not image.is_uniform(view))
    check(not last.is_uniform(view), "the model is not drawn (%s)" % last.path)
    # the view below the menus: a menu just closed may stay on the screen until the view redraws
    x, y, w, h = view
    below = (x, y + 260, w, h - 260)
    failures = []
    for menu, item, effect in TABLE:
        label = "%s > %s" % (menu, item)
        before = len(app.messages())
        app.menu(menu, item)
        if effect == "view":
            shot = kit.screenshot_when(item.replace(" ", "-"),
                                       lambda image: image.differs(last, below) > 0.002, 5)
            if shot.differs(last, below) <= 0.002:
                failures.append("%s: the 3-D view did not change (%s)" % (label, shot.path))
            last = shot
        elif effect[0] == "message":
            found = guikit.wait_for(lambda: app.messages()[before:], 5)
            if found != [effect[1:]]:
                failures.append("%s: messages %r, expected %r" % (label, found, [effect[1:]]))
        else:
            dialog = kit.window(effect[1], 5)
            shot = kit.screenshot_when(item.replace(" ", "-"),
                                       lambda image: not image.is_uniform(dialog.geometry()), 3)
            if shot.is_uniform(dialog.geometry()):
                failures.append("%s: the dialog is not drawn (%s)" % (label, shot.path))
            dialog.key("Escape")
            if not guikit.wait_for(lambda: kit.no_window(effect[1]), 5):
                failures.append("%s: Escape did not close the dialog" % label)
        if not app.program.running():
            failures.append("%s: the program ended" % label)
            break

    # a zoom with the mouse wheel, then Fit View brings back the view before the zoom
    before = kit.screenshot_settled("before-zoom", view)
    app.window.click(w // 2, h // 2 + 30, button=5)
    app.window.click(w // 2, h // 2 + 30, button=5)
    zoomed = kit.screenshot_when("zoomed", lambda image: image.differs(before, view) > 0.002, 5)
    check(zoomed.differs(before, view) > 0.002, "the mouse wheel did not zoom (%s)" % zoomed.path)
    app.menu("Display", "Fit View")
    fitted = kit.screenshot_when("Fit-View", lambda image: image.differs(before, view) < 0.001, 5)
    if fitted.differs(before, view) >= 0.001:
        failures.append("Display > Fit View: the view (%s) is not the one before the zoom (%s)" % (
            fitted.path, before.path))
    check(not failures, "\n".join(failures))
    app.exit()


guikit.run(test)
