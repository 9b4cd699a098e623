"""A new model in metres: the first picture after OK of a new 0.3 m body 1 m from the origin shows
the body fitted into the view; after a joint at the origin, Fit View still shows the body large,
the joint's marker being sized to the model rather than many metres long."""
import sys

import guikit
import studio
from guikit import check
from studio_dialogs import CONSTRAINT, RIGID_BODY, SIMPLE_GEOMETRY, Dialog, tree_command

ROW_RIGID_BODIES, ROW_GENERIC = 0, 4
# the shaded grey body; the dialogs' light grey (about 242) is not counted
GREY = lambda r, g, b: 100 < r < 230 and abs(r - g) < 8 and abs(g - b) < 8
DIALOG = guikit.near((242, 241, 240), 3)


def test(kit):
    app = studio.start(kit, [sys.argv[1]])
    app.wait_main_window("^Talvero$", 20)

    tree_command(app, ROW_RIGID_BODIES, 1)
    body = Dialog(kit, "Rigid Body", RIGID_BODY)
    body.enter("name", "bob")
    body.enter("position", "-1,0,0")
    body.click("simple")
    simple = Dialog(kit, "Simple Geometry", SIMPLE_GEOMETRY)
    simple.enter("diameter", "0.3")
    simple.click("ok")
    check(simple.gone(), "the simple-geometry dialog stays")
    # the first body's principal axes are sized to the body, not many metres long: with the
    # dialog moved to the screen's right edge, Fit View shows the 0.3 m body large
    sx, sy, sw, _ = app.window.geometry()
    _, _, dw, _ = body.window.geometry()
    body.window.move(sx + sw - dw, sy + 40)
    app.menu("Display", "Fit View")
    vx, vy, _, vh = app.view_box()
    uncovered = (vx, vy, body.window.geometry()[0] - vx, vh)
    shot = kit.screenshot_when("first-body-axes",
                               lambda i: i.fraction(uncovered, GREY) > 0.01, 10)
    check(shot.fraction(uncovered, GREY) > 0.01,
          "with its principal axes the new body covers %.4f of the view (%s)" % (
              shot.fraction(uncovered, GREY), shot.path))
    body.click("computational tab")
    for control, text in (("mass", "1"), ("cog", "-1,0,0"), ("inertia", "0.01,0.01,0.01")):
        body.enter(control, text)
        body.expect_colour(control, "white", control + "-accepted")
    body.click("ok")
    check(body.gone(), "OK did not close the rigid-body dialog: %r" % app.messages())
    # the view drawn again where the dialog was
    kit.screenshot_when("dialog-gone", lambda i: i.fraction(app.view_box(), DIALOG) < 0.001, 10)
    shot = app.expect_model_in_view("body-fitted")
    check(shot.fraction(app.view_box(), GREY) > 0.02,
          "the body covers %.4f of the view (%s)" % (shot.fraction(app.view_box(), GREY),
                                                     shot.path))

    tree_command(app, ROW_GENERIC, 1)
    joint = Dialog(kit, "Generic Constraint", CONSTRAINT)
    joint.enter("name", "pivot")
    joint.enter("position", "0,0,0")
    joint.expect_colour("position", "white", "joint-position-accepted")
    joint.click("ok")
    check(joint.gone(), "OK did not close the constraint dialog: %r" % app.messages())
    app.expect_tree("joint-added", ["Constraints (1)", "pivot"])
    app.menu("Display", "Fit View")
    shot = app.expect_model_in_view("fitted-with-joint")
    # the body and the joint 1 m apart span the view: the body stays large
    check(shot.fraction(app.view_box(), GREY) > 0.005,
          "after Fit View the body covers %.4f of the view (%s)" % (
              shot.fraction(app.view_box(), GREY), shot.path))
    check(not [m for m in app.messages() if m[0] == "Error!"], "messages: %r" % app.messages())
    check(app.program.running(), "the studio ended")
    app.exit()


guikit.run(test)
