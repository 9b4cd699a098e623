"""Playback after a body was deleted: a model of a free block listed before a pendulum's bob is
run and imported, the block is deleted, and the bob is played back from its own result rows
(it swings to the right as its rows say, not falling straight down as the block's rows do)."""
import math
import os
import re
import sys

import guikit
import studio
from guikit import check
from studio_dialogs import tree_command
from studio_postprocessing_test import Dialog, bob_centre, settled, status_step

BLOCK = """$RIGID_BODY:
name: Block
geometry: Box 0.400000 0.400000 0.400000
position: 2.000000, 0.000000, 0.000000
x_axis: 1.00000000, 0.00000000, 0.00000000
y_axis: 0.00000000, 1.00000000, 0.00000000
z_axis: 0.00000000, 0.00000000, 1.00000000
color: 0 160 0   255
transparency: 0
initial velocity: 0.000000, 0.000000, 0.000000
initial omega: 0.000000, 0.000000, 0.000000
consider vel inertia forces: 1
mass: 1.000000
COG: 2.000000, 0.000000, 0.000000
inertia: 0.010000, 0.010000, 0.010000
i1_axis: 1.00000000, 0.00000000, 0.00000000
i2_axis: 0.00000000, 1.00000000, 0.00000000
i3_axis: 0.00000000, 0.00000000, 1.00000000

"""


def rows_of(path, body):
    """(x, z) of body (0 the first) at each output step of a two-body state result file."""
    with open(path) as f:
        lines = f.read().splitlines()
    check(lines[14].split() == ["1", "2"], "identifiers %r" % lines[14])
    data = lines[18:]
    return [(float(data[i + 1 + body].split()[0]), float(data[i + 1 + body].split()[2]))
            for i in range(0, len(data) - 2, 3)]


def test(kit):
    with open(studio.data("post_pendulum.tvd")) as f:
        text = BLOCK + f.read()
    folder = studio.model_folder(kit, "rows", [])
    model = os.path.join(folder, "two.tvd")
    with open(model, "w") as f:
        f.write(text)
    app = studio.start(kit, [sys.argv[1], model])
    app.wait_main_window("^" + re.escape(model) + "$", 30)
    app.expect_tree("two bodies", ["Rigid Bodies (2)", "Block", "Bob"])
    app.menu("Display", "XZ Plane")
    app.menu("Solver", "Run")
    app.wait_message("^Info\nImport of results successful$", timeout=60)
    srf = os.path.join(folder, "two.srf")
    bob, block = rows_of(srf, 1), rows_of(srf, 0)
    check(len(bob) == 51 and bob[50][0] - bob[0][0] > 0.5 and abs(block[50][0] - 2) < 1e-6,
          "the run's rows: bob %s .. %s, block at %s" % (bob[0], bob[-1], block[-1]))

    before = len(app.messages())
    tree_command(app, 1, 2)  # Block > delete
    app.wait_message("^Block\nDo you really want to delete this rigid body\\?$", after=before)
    app.expect_tree("block deleted", ["Rigid Bodies (1)"])

    app.menu("Display", "Postprocessing")
    dialog = Dialog(kit, app)
    skip = dialog.window.geometry()
    x, y, w, h = app.window.geometry()
    view = (x + 4, y + 60, w - 8, h - 100)
    centres = {}
    for keys, step in ((["Home"], 0), (["End"], 50)):
        dialog.window.key(*keys)
        shot = kit.screenshot_when("step-%d" % step, settled(app, step, view, skip), 15)
        check(status_step(app, shot) == step, "status bar: %r" % shot.text(app.status_box()))
        centres[step] = bob_centre(shot, view, skip)
        check(centres[step], "no bob at step %d (%s)" % (step, shot.path))
    # the screen's way from step 0 to 50 (z up) along the bob's rows
    moved = (centres[50][0] - centres[0][0], centres[0][1] - centres[50][1])
    rows = (bob[50][0] - bob[0][0], bob[50][1] - bob[0][1])
    angle = math.degrees(math.atan2(moved[1], moved[0]) - math.atan2(rows[1], rows[0]))
    check(math.hypot(*moved) > 50 and abs(angle) < 10,
          "the bob moved by %s pixels on the screen, its rows by %s m" % (moved, rows))
    check(not [m for m in app.messages() if m[0] == "Error!"], "messages: %r" % app.messages())
    dialog.window.close()
    check(guikit.wait_for(lambda: kit.no_window("^Postprocessing$"), 10), "the dialog stays")
    app.exit()


guikit.run(test)
