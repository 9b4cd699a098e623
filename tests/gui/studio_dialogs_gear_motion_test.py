"""A gear pair built only through the dialogs: two bodies on revolute joints to the ground (the
body choices picked from their lists) and a gear between them, whose refused axes and ratios
turn yellow and whose OK says when a field is wrong. Run solves and imports it. Then a motion
with its messages in the order its OK checks the fields, a rename of the motion and the gear
through modify, a cancelled new gear, and the saved and written files field by field."""
import os
import re
import shutil
import subprocess
import sys

import guikit
import studio
from guikit import check
from studio_dialogs import (CONSTRAINT, GEAR, MOTION, RIGID_BODY, Dialog, block, blocks,
                            expect_fields, tree_command)

EXAMPLE_EXPRESSION = ("0.0%sin(2*pi/PARVAL[periodDuration]*SIMTIME[]) + "
                      "AKISPL[SIMTIME[],mySpline]*STEP[SIMTIME[],t0,f0,t1,f1,hard/polynomial/cosine]")


def test(kit):
    model = os.path.join(kit.shots, "gears.tvd")
    shutil.copyfile(studio.data("studio_empty_short.tvd"), model)
    app = studio.start(kit, [sys.argv[1], model])
    app.wait_main_window("^" + re.escape(model) + "$", 20)

    def expect_message(pattern, action):
        before = len(app.messages())
        action()
        return app.wait_message(pattern, after=before)

    # ---- two wheels, each on a revolute joint about z ----
    for name, x in (("wheel_a", "0"), ("wheel_b", "1")):
        tree_command(app, 0, 1)
        body = Dialog(kit, "Rigid Body", RIGID_BODY)
        body.enter("name", name)
        body.enter("position", x + ",0,0")
        body.click("computational tab")
        body.enter("cog", x + ",0,0")
        body.click("ok")
        check(body.gone(), "the body %s was not added: %r" % (name, app.messages()))
    # rows: bodies 0-2, flexible 3, constraints 4, generic 5
    for index, (name, x) in enumerate((("axle_a", "0"), ("axle_b", "1"))):
        tree_command(app, 5, 1)
        joint = Dialog(kit, "Generic Constraint", CONSTRAINT)
        joint.choose("body1", index + 1)
        if index == 0:
            joint.choose("body2", 2)  # wheel_a again
            app.wait_message("^Error!\nBody 1 and Body 2 must be different$")
        joint.choose("body2", 1)  # GROUND
        joint.enter("name", name)
        joint.click("az")
        joint.enter("position", x + ",0,0")
        joint.click("ok")
        check(joint.gone(), "the joint %s was not added: %r" % (name, app.messages()))
    # rows: generic 5, axles 6-7, motion 8, gear 9

    # ---- the gear ----
    tree_command(app, 9, 1)
    gear = Dialog(kit, "Gear Constraint", GEAR)
    gear.click("name")
    shot = kit.screenshot("gear")
    check("wheel_a" in gear.text_of("body1", shot, 110) and "wheel_b" in gear.text_of("body2", shot, 110),
          "the proposed bodies: %r %r" % (gear.text_of("body1", shot, 110), gear.text_of("body2", shot, 110)))
    expect_message("^Database info:\nOne of the fields is not field correct!$", lambda: gear.click("ok"))
    gear.expect_colour("rot1", "yellow", "zero-axis-at-ok")
    gear.enter("rot1", "0,0,0")
    gear.expect_colour("rot1", "yellow", "zero-axis")
    gear.enter("rot1", "0,0,2")
    shot = gear.expect_colour("rot1", "white", "axis-normalised")
    check(gear.text_of("rot1", shot, 120).endswith("0.000000, 1.000000"),
          "the axis reads %r" % gear.text_of("rot1", shot, 120))
    gear.enter("rot2", "0,0,1")
    gear.enter("pos2", "1,0,0")
    for typed in ("2,0", "1.5"):
        gear.enter("ratio", typed)
        gear.expect_colour("ratio", "yellow", "ratio-refused")
    gear.enter("ratio", "1,2")
    gear.expect_colour("ratio", "white", "ratio-accepted")
    gear.enter("name", "pair gear")
    gear.click("ok")
    check(gear.gone(), "OK did not close the gear dialog: %r" % app.messages())
    app.expect_tree("gear-added", ["pair_gear"])

    # a new gear cancelled leaves nothing
    tree_command(app, 9, 1)
    gear = Dialog(kit, "Gear Constraint", GEAR)
    gear.window.key("Escape")
    check(gear.gone(), "Escape did not cancel the new gear")

    before = len(app.messages())
    app.menu("Solver", "Run")
    caption, text = app.wait_message("Import of results", after=before, timeout=60)
    check(text == "Import of results successful", "run: %r %r" % (caption, app.messages()))
    tvs = os.path.join(kit.shots, "gears.tvs")
    solver = os.path.join(os.path.dirname(sys.argv[1]), "talvero")
    rc = subprocess.run([solver, tvs, "SCREENANDFILE"], capture_output=True, timeout=120).returncode
    check(rc == 2, "talvero ended the gear pair with exit code %d" % rc)
    written = open(tvs).read()
    for line in ("Constraint Gear", "VectorBody1 =  0.000000, 0.000000, 1.000000",
                 "LocationBody2 =  1.000000, 0.000000, 0.000000", "Multiplier =  1.000000, 2.000000",
                 "BodyIDs = 1, 2"):
        check(line in written, "the solver-input file lacks %r" % line)

    # ---- a motion: OK names the first wrong field ----
    tree_command(app, 8, 1)
    motion = Dialog(kit, "Motion Constraint", MOTION)
    kit.screenshot("motion")
    expect_message("^Database info:\nError in body1 selection!$", lambda: motion.click("ok"))
    motion.choose("body1", 1)
    expect_message("^Error!\nBody 1 and Body 2 must be different$", lambda: motion.choose("body2", 1))
    motion.choose("body2", 3)  # GROUND, the last entry
    expect_message("^Error!\nApp. point body 1: Three double values are requested separated by a "
                   "comma$", lambda: motion.enter("point1", "1 2 3"))
    motion.expect_colour("point1", "yellow", "point-refused")
    motion.enter("point1", "0,0,0")
    expect_message("^Database info:\nError in measure field! Please insert a measure name.$",
                   lambda: motion.click("ok"))
    motion.enter("measure", "turn")
    motion.enter("activation", "-0.5")
    motion.expect_colour("activation", "yellow", "activation-refused")
    expect_message("^Database info:\nError in activation field!$", lambda: motion.click("ok"))
    motion.enter("activation", "0")
    motion.enter("name", "front motion")
    motion.click("ok")
    check(motion.gone(), "OK did not close the motion dialog: %r" % app.messages())
    app.expect_tree("motion-added", ["front_motion"])

    # ---- renames through modify: motion row 9, gear row 11 ----
    tree_command(app, 9, 1)
    motion = Dialog(kit, "Motion Constraint", MOTION)
    motion.enter("name", "drive")
    motion.click("ok")
    check(motion.gone(), "OK did not close the modified motion: %r" % app.messages())
    tree_command(app, 11, 1)
    gear = Dialog(kit, "Gear Constraint", GEAR)
    gear.enter("name", "pair")
    gear.click("ok")
    check(gear.gone(), "OK did not close the modified gear: %r" % app.messages())
    app.expect_tree("renamed", ["drive", "gear (1)"])  # the selected "pair" does not read

    app.window.key("ctrl+s")
    check(guikit.wait_for(lambda: "drive" in open(model).read(), 5), "Save did not write the model")
    check(sum(1 for word, _ in blocks(model) if word == "$GEAR:") == 1, "not one gear in the file")
    expect_fields(block(model, "$GEAR:", "pair"), {
        "body1": "wheel_a", "body2": "wheel_b", "positionBody1": "0.000000, 0.000000, 0.000000",
        "positionBody2": "1.000000, 0.000000, 0.000000",
        "RotVectorBody1": "0.000000, 0.000000, 1.000000",
        "RotVectorBody2": "0.000000, 0.000000, 1.000000", "GearRatio": "1.000000, 2.000000"},
        "saved gear")
    expect_fields(block(model, "$MOTION:", "drive"), {
        "body1": "wheel_a", "body2": "GROUND", "measure": "turn",
        "PointOfApplication_Body1": "0.000000, 0.000000, 0.000000",
        "MotionExpression": EXAMPLE_EXPRESSION, "ActivationPeriod": "0.000000"}, "saved motion")
    expect_fields(block(model, "$CONSTRAINT:", "axle_b"), {
        "body1": "wheel_b", "body2": "GROUND", "az": "0", "ax": "1",
        "position": "1.000000, 0.000000, 0.000000"}, "saved joint")
    os.unlink(tvs)
    app.menu("Solver", "Write input file")
    check(guikit.wait_for(lambda: os.path.exists(tvs), 5), "no solver-input file written")
    written = open(tvs).read()
    for line in ("Constraint TimeMotion", "Measure = turn", "BodyIDs = 1, 0"):
        check(line in written, "the solver-input file lacks %r" % line)
    app.exit()


guikit.run(test)
