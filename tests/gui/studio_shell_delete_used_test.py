"""Deleting a body that a joint and a force use names them in the question; once it is deleted,
the joint's dialog refuses OK naming the missing body, and Run writes no solver input but names
the element and the body that is gone."""
import os
import re
import shutil
import sys

import guikit
import studio
from guikit import check
from studio_dialogs import CONSTRAINT, Dialog, tree_command

FORCE = ("$FORCE_GenericForce:\nname: push\nbody1: arm\nbody2: GROUND\n"
         "PointOfApplication_Body1: 1.000000, 0.000000, 0.000000\n"
         "PointOfApplication_Body2: 0.000000, 0.000000, 0.000000\nmode: Space fixed\n"
         "direction: 0.000000, 0.000000, 1.000000\nForceExpression: 1\n\n")
ROW_BODY = 1
ROW_JOINT_AFTER = 4  # Rigid Bodies, Flexible Bodies, Constraints, generic, pivot


def test(kit):
    folder = studio.model_folder(kit, "used body", [])
    model = os.path.join(folder, "pendulum.tvd")
    with open(studio.data("studio_pendulum.tvd")) as f:
        text = f.read()
    with open(model, "w") as f:
        f.write(text.replace("$DATAOBJECT_PARAMETER:", FORCE + "$DATAOBJECT_PARAMETER:", 1))
    app = studio.start(kit, [sys.argv[1], model])
    app.wait_main_window("^" + re.escape(model) + "$", 20)
    app.expect_tree("opened", ["Rigid Bodies (1)", "arm", "pivot", "push"])

    before = len(app.messages())
    tree_command(app, ROW_BODY, 2)
    caption, question = app.wait_message("delete this rigid body", after=before)
    check(caption == "arm" and question == "arm is used by pivot, push; they will name an element "
          "that no longer exists.\nDo you really want to delete this rigid body?",
          "the question: %r, %r" % (caption, question))
    # the selected category line does not read; the body's line is gone
    shot = app.expect_tree("deleted", ["Flexible Bodies (0)", "pivot", "push"])
    check("arm" not in app.tree_lines(shot), "the tree still lists arm: %r" % app.tree_lines(shot))

    # the joint's dialog opens without its body and says so at OK
    tree_command(app, ROW_JOINT_AFTER, 1)
    joint = Dialog(kit, "Generic Constraint", CONSTRAINT)
    kit.screenshot("joint-without-body")
    before = len(app.messages())
    joint.click("ok")
    app.wait_message("^Database info:\nPlease select body 1!$", after=before)
    check(not joint.gone(1), "OK closed the joint's dialog without a body")
    joint.window.key("Escape")
    check(joint.gone(), "Escape did not close the joint's dialog")

    # Run: no solver input, a text naming the joint and the body
    before = len(app.messages())
    app.menu("Solver", "Run")
    caption, text = app.wait_message("which is not in the model", after=before)
    check(caption == "Error:" and text == "The element pivot names the body >>arm<<, which is "
          "not in the model! No solver-input file was written.", "message %r, %r" % (caption, text))
    kit.screenshot("run-refused")
    check(not os.path.exists(os.path.join(folder, "pendulum.tvs")),
          "a solver input was written: %s" % sorted(os.listdir(folder)))
    app.exit()


guikit.run(test)
