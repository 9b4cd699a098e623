"""A vehicle at rest on its four tyres under gravity, played back seen from the side: the tyre
force arrows stand up from the road at the wheels, not down into it."""
import os
import re
import sys

import guikit
import studio
import vehicle_model
from guikit import check
from studio_postprocessing_test import Dialog, status_step

RED = lambda r, g, b: r > 150 and g < 60 and b < 60
BLUE = guikit.near((80, 80, 200), 60)


def model_text():
    # at rest: the tyres take their standstill law
    vehicle_model.VELOCITY = "0, 0, 0"
    text = "".join(vehicle_model.body(*b[:2], "0, 0, 0", *b[3:]) for b in vehicle_model.BODIES)
    for i, (name, centre, _, axes) in enumerate(vehicle_model.WHEELS):
        text += vehicle_model.axle("axle%d" % (i + 1), name, centre, axes)
    for i in range(1, 5):
        text += ("$FORCE_TireForce:\nname: tyre%d\nbody1: Wheel%d\npath2par: %s\nunit: meter\n\n"
                 % (i, i, os.path.abspath(vehicle_model.TYRE_FILE)))
    # gravity on; arrows 0.2 mm per newton, markers small
    return text + vehicle_model.settings().replace(
        "gravity_vector: 0.000, 0.000, 0.000", "gravity_vector: 0.000, 0.000, -9.810").replace(
        "force icon scale: 25.000000", "force icon scale: 0.000200").replace(
        "COG marker scale: 25.000000", "COG marker scale: 0.1").replace(
        "constraint icon scale: 25.000000", "constraint icon scale: 0.1")


def test(kit):
    folder = studio.model_folder(kit, "at_rest", [])
    model = os.path.join(folder, "vehicle.tvd")
    with open(model, "w") as f:
        f.write(model_text())
    app = studio.start(kit, [sys.argv[1], model])
    app.wait_main_window("^" + re.escape(model) + "$", 30)
    app.menu("Display", "XZ Plane")  # x to the right, z up
    app.menu("Solver", "Run")
    app.wait_message("^Info\nImport of results successful$", timeout=120)
    app.menu("Display", "Postprocessing")
    dialog = Dialog(kit, app)
    skip = dialog.window.geometry()
    x, y, w, h = app.window.geometry()
    # the view without its lower corners (orientation axes, gravity arrow) and the dialog
    view = (x + 4, y + 60, w - 8, (h - 100) * 80 // 100)

    def rows_of(image, predicate):
        found = []
        for py in range(view[1], view[1] + view[3], 2):
            for px in range(view[0], view[0] + view[2], 2):
                inside = skip[0] <= px < skip[0] + skip[2] and skip[1] <= py < skip[1] + skip[3]
                if not inside and predicate(*image.pixel(px, py)):
                    found.append(py)
        return found

    dialog.window.key("End")
    last = [None]

    def settled(image):
        reds = rows_of(image, RED) if status_step(app, image) == 5 else []
        same = len(reds) > 20 and last[0] == len(reds)
        last[0] = len(reds)
        return same
    shot = kit.screenshot_when("last-step", settled, 20)
    check(status_step(app, shot) == 5, "status bar: %r" % shot.text(app.status_box()))
    reds, blues = rows_of(shot, RED), rows_of(shot, BLUE)
    check(len(reds) > 20 and blues, "no arrows or no vehicle (%s)" % shot.path)
    # the road is at the wheels' lowest pixels; the arrows stand above it
    road = max(blues)
    above = sum(1 for r in reds if r < road - 3)
    check(above > 0.8 * len(reds), "%d of %d arrow pixels above the road at y %d (%s)" % (
        above, len(reds), road, shot.path))
    check(min(reds) < road - 40, "the arrows reach only y %d above the road at %d (%s)" % (
        min(reds), road, shot.path))
    dialog.window.close()
    check(guikit.wait_for(lambda: kit.no_window("^Postprocessing$"), 10), "the dialog stays")
    app.exit()


guikit.run(test)
