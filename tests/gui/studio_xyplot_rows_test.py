"""A force deleted after the import: the pendulum with a second force listed before "side" is
run and imported, that force is deleted, and the XY plot draws side's Body1_FY from side's own
rows of the force file (rising with t), not from the deleted force's (falling) rows. File >
Save onto that picture asks first: No keeps the file byte for byte, Yes writes the page."""
import os
import sys

import guikit
import xyplot
from guikit import check
from studio_dialogs import tree_command
from xyplot import Mapping

FIRST = ("$FORCE_GenericForce:\nname: first\nbody1: Bob\nbody2: GROUND\n"
         "PointOfApplication_Body1: 1.000000, 0.000000, 0.000000\n"
         "PointOfApplication_Body2: 1.000000, 0.000000, 0.000000\nmode: Space fixed\n"
         "direction: 0.000000, 1.000000, 0.000000\nForceExpression: 2-SIMTIME[]\n\n")
ROW_FIRST = 10  # bodies, Bob, flexible, constraints, generic, pivot, motion, gear, forces, generic
FRF_HEADER = 21  # gravity on


def windows(app):
    """The ids of the studio's visible windows."""
    return set(guikit._xdotool("search", "--all", "--onlyvisible", "--pid", app.program.proc.pid,
                               "--name", "", check_rc=False).split())


def test(kit):
    app, folder = xyplot.run_model(
        kit, sys.argv[1], "xy_pendulum.tvd", "pendulum",
        [("$FORCE_GenericForce:", FIRST + "$FORCE_GenericForce:"),
         ("ForceExpression: 0.5", "ForceExpression: 0.5*SIMTIME[]")])
    times, rows = xyplot.result_rows(os.path.join(folder, "pendulum.frf"), FRF_HEADER, 2)
    first, side = [step[0][4] for step in rows], [step[1][4] for step in rows]
    check(abs(side[-1] - 0.5 * times[-1]) < 1e-6 and abs(first[-1] - (2 - times[-1])) < 1e-6,
          "the force file's rows: first %s .. %s, side %s .. %s" % (first[0], first[-1], side[0],
                                                                    side[-1]))

    before = len(app.messages())
    tree_command(app, ROW_FIRST, 2)
    caption, _ = app.wait_message("delete this force element", after=before)
    check(caption == "first", "the delete question names %r" % caption)
    # the selected line does not read; the deleted force's line is gone
    shot = app.expect_tree("first deleted", ["forces generic (1)", "tire (0)"])
    check("first" not in app.tree_lines(shot), "the tree still lists first: %r" %
          app.tree_lines(shot))

    app.menu("Display", "XYPlot")
    plot = xyplot.XYPlot(kit, os.path.join(folder, "pendulum.srf"))
    kit.screenshot_when("xy-window", lambda i: "forces generic (1)" in plot.tree_text(i), 8)
    plot.choose(["Down"] * 3 + ["plus", "Down", "plus", "Down", "Down"])  # side > Body1_FY
    before = len(app.messages())
    plot.click("Add Layer")
    chart = plot.box(110, 100, 720, 480)
    kit.screenshot_when("layer", lambda i: i.fraction(chart, xyplot.is_dark, 1) > 0.0005, 10)
    picture = plot.save(os.path.join(kit.shots, "side.png"))
    mapping = Mapping(picture.width, picture.height, times, side)
    off = mapping.missed(picture, times[::5], side[::5])
    check(not off, "the curve misses side's rows at %s (%s)" % (off[:5], picture.path))
    legend = plot.legend(kit.screenshot("legend"))
    check("/side/body1" in legend.lower(), "the legend reads %r" % legend)

    # Save onto an existing file asks first: No keeps the file byte for byte, Yes writes it
    path = os.path.join(kit.shots, "side.png")
    kept = b"not a picture: kept as it was\n"
    with open(path, "wb") as f:
        f.write(kept)
    for answer in ("No", "Yes"):
        plot.window.menu(0, 0, 2)
        dialog = kit.window("^Save a screenshot$")
        with open(path, "rb") as f:  # the command before has ended: this one's dialog is up
            check(f.read() == kept, "No wrote over %s" % path)
        kit.screenshot_when("save-dialog", lambda i: not i.is_uniform(dialog.geometry()), 10)
        shown = windows(app)
        dialog.key("ctrl+a")
        dialog.type(path)
        found = None
        for attempt in range(3):  # a Return that a completion pop-up took is sent again
            dialog.key("Return")
            found = guikit.wait_for(lambda: windows(app) - shown, 10 if attempt == 2 else 3,
                                    patience=guikit.PATIENCE if attempt == 2 else 1)
            if found:
                break
        if not found:
            check(False, "Save onto %s asked nothing (%s)" % (path, kit.screenshot("unasked").path))
        question = guikit.Window(kit, sorted(found)[0])
        shot = kit.screenshot_when("asked-" + answer, lambda i: "already exists" in i.text(
            question.geometry(), scale=2), 10)
        check("already exists" in shot.text(question.geometry(), scale=2),
              "the question reads %r" % shot.text(question.geometry(), scale=2))
        if answer == "No":
            question.key("Escape")  # Cancel: back in the file dialog, which is cancelled too
            check(guikit.wait_for(lambda: not question.exists(), 10), "the question stays")
            dialog.key("Escape")
            check(guikit.wait_for(lambda: kit.no_window("^Save a screenshot$"), 10),
                  "the file dialog stays")
        else:
            question.key("alt+r")  # Replace
            check(guikit.wait_for(lambda: open(path, "rb").read(4) == b"\x89PNG", 15),
                  "Yes did not write %s" % path)
    written = guikit.Image.load(path)
    off = mapping.missed(written, times[::5], side[::5])
    check(not off, "the picture written over the file misses side's rows at %s" % off[:5])
    check(not [m for m in app.messages()[before:] if m[0] == "Error!"],
          "messages: %r" % app.messages()[before:])
    app.exit()


guikit.run(test)
