"""A pendulum built only through the dialogs: a rigid body (refused names, vectors and axes turn
their fields yellow, accepted ones white; a simple geometry; the orthogonality of the principal
axes at OK) and a generic constraint to the ground with one rotation free. The saved model file
holds what was entered, Run solves the written solver-input file and imports the results. Then
the body is modified: a small mass keeps its value, a mesh file is previewed, and Cancel puts
every value of the opening back."""
import difflib
import os
import re
import shutil
import subprocess
import sys

import guikit
import studio
from guikit import check
from studio_dialogs import (CONSTRAINT, RIGID_BODY, SIMPLE_GEOMETRY, Dialog, block, expect_fields,
                            tree_command)

# tree rows once the body is there
ROW_RIGID_BODIES, ROW_BODY, ROW_GENERIC = 0, 1, 4

TETRAHEDRON = """solid t
facet normal 0 0 -1
outer loop
vertex 0 0 0
vertex 0.4 0 0
vertex 0 0.4 0
endloop
endfacet
facet normal 0 -1 0
outer loop
vertex 0 0 0
vertex 0 0 0.4
vertex 0.4 0 0
endloop
endfacet
endsolid t
"""


def test(kit):
    model = os.path.join(kit.shots, "pendulum.tvd")
    shutil.copyfile(studio.data("studio_empty_short.tvd"), model)
    mesh = os.path.join(kit.shots, "tetra.stl")
    with open(mesh, "w") as f:
        f.write(TETRAHEDRON)
    app = studio.start(kit, [sys.argv[1], model])
    app.wait_main_window("^" + re.escape(model) + "$", 20)

    def messages_since(count):
        return app.messages()[count:]

    # ---- a new rigid body ----
    tree_command(app, ROW_RIGID_BODIES, 1)
    body = Dialog(kit, "Rigid Body", RIGID_BODY)
    body.click("position")  # the name's text unselected
    shot = kit.screenshot("rigid-body-visual")
    check("new_body_0" in body.text_of("name", shot), "the proposed name: %r" % body.text_of("name", shot))
    for label in ("Name:", "Geometry file:", "Position:", "Y-Axis:", "auto compute selected axis:"):
        check(label in shot.text(body.window.geometry()), "label %s unreadable" % label)

    # names: the ground's name in any case, '%', then a name with a blank
    for typed, expected in (("ground", "the name of the ground"), ("arm 1%", "must not contain")):
        before = len(app.messages())
        body.enter("name", typed)
        app.wait_message(expected, after=before)
        body.expect_colour("name", "yellow", "name-refused")
    body.enter("name", "arm one")
    body.expect_colour("name", "white", "name-accepted")

    # vectors: a wrong comma count and the zero, nan and huge axes are refused without a message
    before = len(app.messages())
    for control, typed in (("position", "1 2 3"), ("x axis", "0,0,0"), ("x axis", "nan,0,0"),
                           ("x axis", "1e999,0,0")):
        body.enter(control, typed)
        body.expect_colour(control, "yellow", control.replace(" ", "-") + "-refused")
    body.enter("position", "0.5,0,0")
    body.expect_colour("position", "white", "position-accepted")
    body.enter("x axis", "2,0,0")
    shot = body.expect_colour("x axis", "white", "x-axis-accepted")
    check("1.00000000, 0.00000000, 0.00000000" in body.text_of("x axis", shot),
          "the x axis reads %r" % body.text_of("x axis", shot))
    check(messages_since(before) == [], "vectors gave messages: %r" % messages_since(before))

    # a sphere from the simple-geometry dialog; a second press raises the open one
    body.click("simple")
    simple = Dialog(kit, "Simple Geometry", SIMPLE_GEOMETRY)
    kit.screenshot("simple-geometry")
    simple.enter("diameter", "10")
    body.click("simple")
    check(len(guikit._xdotool("search", "--onlyvisible", "--name", "^Simple Geometry$",
                              check_rc=False).split()) == 1, "a second simple-geometry dialog")
    simple.click("ok")
    check(simple.gone(), "the simple-geometry dialog stays")
    shot = kit.screenshot("sphere-chosen")
    check("Sphere 10.000000" in body.text_of("geometry", shot, 130),
          "the geometry reads %r" % body.text_of("geometry", shot, 130))

    # the computational page: negative mass and moments, sheared principal axes
    body.click("computational tab")
    kit.screenshot("rigid-body-computational")
    body.enter("mass", "-2")
    body.expect_colour("mass", "yellow", "mass-refused")
    body.enter("mass", "2")
    body.expect_colour("mass", "white", "mass-accepted")
    body.enter("cog", "0.5,0,0")
    body.enter("inertia", "0.01,-1,0.01")
    body.expect_colour("inertia", "yellow", "inertia-refused")
    body.enter("inertia", "0.01,0.01,0.01")
    body.expect_colour("inertia", "white", "inertia-accepted")
    body.enter("i2 axis", "0.001,1,0")
    body.expect_colour("i2 axis", "yellow", "sheared-axes")
    before = len(app.messages())
    body.click("ok")
    app.wait_message("^Database info:\nMain axes of inertia must be orthogonal!$", after=before)
    check(not body.gone(1), "OK closed the dialog over sheared principal axes")
    body.enter("i2 axis", "0,1,0")
    body.expect_colour("i2 axis", "white", "axes-orthogonal")
    body.click("ok")
    check(body.gone(), "OK did not close the rigid-body dialog: %r" % app.messages())
    app.expect_tree("body-added", ["arm_one"])  # the selected category line does not read
    grey = lambda r, g, b: 120 < r < 245 and abs(r - g) < 8 and abs(g - b) < 8
    drawn = lambda image: image.fraction(app.view_box(), grey) > 0.005
    check(drawn(kit.screenshot_when("sphere-drawn", drawn, 5)), "the sphere is not drawn in the 3-D view")

    # ---- the joint: a generic constraint to the ground, free about y ----
    tree_command(app, ROW_GENERIC, 1)
    joint = Dialog(kit, "Generic Constraint", CONSTRAINT)
    shot = kit.screenshot("constraint")
    check("arm_one" in joint.text_of("body1", shot) and "GROUND" in joint.text_of("body2", shot),
          "the proposed bodies: %r, %r" % (joint.text_of("body1", shot), joint.text_of("body2", shot)))
    joint.enter("name", "pivot")
    joint.click("ay")
    joint.enter("position", "1,2")
    joint.expect_colour("position", "yellow", "joint-position-refused")
    joint.enter("position", "0,0,0")
    joint.expect_colour("position", "white", "joint-position-accepted")
    joint.enter("y axis", "0,0,0")
    joint.expect_colour("y axis", "yellow", "joint-axis-refused")
    joint.enter("y axis", "0,3,0")
    joint.expect_colour("y axis", "white", "joint-axis-accepted")
    joint.click("ok")
    check(joint.gone(), "OK did not close the constraint dialog: %r" % app.messages())
    app.expect_tree("joint-added", ["Constraints (1)", "pivot"])
    red = lambda r, g, b: r > 150 and g < 80 and b < 80
    x, y, w, h = app.view_box()
    # right of the orientation axes in the lower left corner, whose x axis is red too
    beside = (x + w * 16 // 100, y, w - w * 16 // 100, h)
    marked = lambda image: image.fraction(beside, red) > 0.001
    check(marked(kit.screenshot_when("marker-drawn", marked, 5)), "no marker of the joint in the 3-D view")

    # ---- saved and run ----
    app.window.key("ctrl+s")
    check(guikit.wait_for(lambda: "pivot" in open(model).read(), 5), "Save did not write the model")
    expect_fields(block(model, "$RIGID_BODY:", "arm_one"), {
        "geometry": "Sphere 10.000000", "position": "0.500000, 0.000000, 0.000000",
        "x_axis": "1.00000000, 0.00000000, 0.00000000", "z_axis": "0.00000000, 0.00000000, 1.00000000",
        "color": "200 200 200   200", "transparency": "50", "mass": "2.000000",
        "COG": "0.500000, 0.000000, 0.000000", "inertia": "0.010000, 0.010000, 0.010000",
        "i2_axis": "0.00000000, 1.00000000, 0.00000000", "consider vel inertia forces": "0"},
        "saved body")
    expect_fields(block(model, "$CONSTRAINT:", "pivot"), {
        "body1": "arm_one", "body2": "GROUND", "dx": "1", "dy": "1", "dz": "1", "ax": "1",
        "ay": "0", "az": "1", "position": "0.000000, 0.000000, 0.000000",
        "y_axis": "0.00000000, 1.00000000, 0.00000000"}, "saved constraint")
    before = len(app.messages())
    app.menu("Solver", "Run")
    caption, text = app.wait_message("Import of results", after=before, timeout=60)
    check(text == "Import of results successful", "run: %r %r" % (caption, app.messages()))
    # the solver program on its own gives the same verdict: exit code 2, success
    solver = os.path.join(os.path.dirname(sys.argv[1]), "talvero")
    rc = subprocess.run([solver, os.path.join(kit.shots, "pendulum.tvs"), "SCREENANDFILE"],
                        capture_output=True, timeout=120).returncode
    check(rc == 2, "talvero ended the pendulum with exit code %d" % rc)
    tvs = open(os.path.join(kit.shots, "pendulum.tvs")).read()
    for line in ("BodyName = arm_one", "Mass = 2.000000", "LocationCenterMass = 0.500000,0.000000,0.000000",
                 "Constraint Generic", "ayFixed = no", "azFixed = yes"):
        check(line in tvs, "the solver-input file lacks %r" % line)

    # ---- modify: a small mass is kept, a mesh is previewed, Cancel restores ----
    tree_command(app, ROW_BODY, 1)
    body = Dialog(kit, "Rigid Body", RIGID_BODY)
    body.click("computational tab")
    body.enter("mass", "1e-9")
    body.click("cog")
    shot = body.expect_colour("mass", "white", "small-mass")
    check(re.search("[1l]e-09", body.text_of("mass", shot, 228)), "the mass reads %r" % body.text_of("mass", shot, 228))
    body.click("ok")
    check(body.gone(), "OK did not close the modified body: %r" % app.messages())

    tree_command(app, ROW_BODY, 1)
    body = Dialog(kit, "Rigid Body", RIGID_BODY)
    body.click("computational tab")
    shot = kit.screenshot("small-mass-reopened")
    check(re.search("[1l]e-09", body.text_of("mass", shot, 228)),
          "the mass reopens as %r" % body.text_of("mass", shot, 228))
    body.click("visual tab")
    # the simple-geometry dialog starts from the body's sphere; its Cancel puts the text back
    body.click("simple")
    simple = Dialog(kit, "Simple Geometry", SIMPLE_GEOMETRY)
    simple.enter("diameter", "3")
    shot = kit.screenshot("simple-geometry-prefilled")
    check("Sphere 3.000000" in body.text_of("geometry", shot, 130),
          "the simple geometry wrote %r" % body.text_of("geometry", shot, 130))
    simple.click("cancel")
    check(simple.gone(), "Cancel left the simple-geometry dialog open")
    shot = kit.screenshot("simple-geometry-cancelled")
    check("Sphere 10.000000" in body.text_of("geometry", shot, 130),
          "Cancel left %r" % body.text_of("geometry", shot, 130))
    body.enter("position", "3,3,3")
    body.click("browse")
    kit.file_dialog("^Select a file containing geometry mesh info:$", mesh)
    # the picker shows the start of the long path (OCR may misread a character of it)
    def shown(image):
        start = body.text_of("geometry", image, 130)[:22]
        return difflib.SequenceMatcher(None, start, mesh[:20]).ratio() >= 0.85
    shot = kit.screenshot_when("mesh-chosen", shown, 5)
    check(shown(shot), "the picker reads %r" % body.text_of("geometry", shot, 130))
    body.window.key("Escape")
    check(body.gone(), "Escape did not cancel the body's dialog")
    # the joint renamed through modify (row 5, under generic)
    tree_command(app, 5, 1)
    joint = Dialog(kit, "Generic Constraint", CONSTRAINT)
    joint.enter("name", "hinge")
    joint.click("ok")
    check(joint.gone(), "OK did not close the modified joint: %r" % app.messages())
    app.window.key("ctrl+s")
    check(guikit.wait_for(lambda: "hinge" in open(model).read(), 5), "Save did not write the model")
    check("tetra" not in open(model).read(), "Cancel kept the mesh")
    saved = block(model, "$RIGID_BODY:", "arm_one")
    expect_fields(saved, {"geometry": "Sphere 10.000000", "position": "0.500000, 0.000000, 0.000000"},
                  "after Cancel")
    expect_fields(block(model, "$CONSTRAINT:", "hinge"), {"body1": "arm_one", "ay": "0", "az": "1"},
                  "renamed joint")
    check("pivot" not in open(model).read(), "the old joint name stays in the file")
    app.exit()


guikit.run(test)
