"""Number fields take a number in full: "l400", "abc" and "1.5x" in the rigid body's mass field
turn it yellow (the inertia stays open), OK is refused with a message that says why, and the
model keeps its mass; letters in the solver's end time are refused the same way instead of
becoming 0."""
import os
import re
import shutil
import sys

import guikit
import studio
from dialogs import Form
from guikit import check
from studio_dialogs import RIGID_BODY, Dialog, block, tree_command

ROW_BODY = 1
REFUSAL = ("Database info:", "The values of the yellow fields are refused; please correct them!")


def test(kit):
    model = os.path.join(kit.shots, "pendulum.tvd")
    shutil.copyfile(studio.data("studio_pendulum.tvd"), model)
    app = studio.start(kit, [sys.argv[1], model])
    app.wait_main_window("^" + re.escape(model) + "$", 20)

    tree_command(app, ROW_BODY, 1)
    body = Dialog(kit, "Rigid Body", RIGID_BODY)
    body.click("computational tab")
    kit.screenshot("computational-page")
    before = len(app.messages())
    # each text with a part that OCR reads reliably
    for typed, part in (("l400", "400"), ("abc", "ab"), ("1.5x", "1.5")):
        body.enter("mass", typed)
        shot = body.expect_colour("mass", "yellow", "mass-" + typed.replace(".", "_"))
        # the text stays as typed (not 0), and a refused mass leaves the inertia alone
        check(part in body.text_of("mass", shot, 228) and
              "0.000000" not in body.text_of("mass", shot, 228),
              "the mass field reads %r after %r" % (body.text_of("mass", shot, 228), typed))
        body.expect_colour("inertia", "white", "inertia-open-" + typed.replace(".", "_"))
    check(app.messages()[before:] == [], "typing gave messages: %r" % app.messages()[before:])
    body.click("ok")
    app.wait_message(re.escape(REFUSAL[0] + "\n" + REFUSAL[1]) + "$", after=before)
    check(not body.gone(1), "OK closed the dialog over a refused mass")
    check(app.messages()[before:] == [REFUSAL], "OK: %r" % app.messages()[before:])
    body.window.key("Escape")
    check(body.gone(), "Escape did not cancel the body's dialog")

    # the solver's end time
    app.menu("Settings", "Solver settings")
    form = Form(kit, "Solver settings")
    before = len(app.messages())
    form.fill(1, "abc")
    form.ok()
    app.wait_message(re.escape(REFUSAL[0] + "\n" + REFUSAL[1]) + "$", after=before)
    kit.screenshot("solver-end-refused")
    check(kit.window("^Solver settings$").exists(), "OK closed the solver settings")
    form.window.key("Escape")
    form.closed()

    os.utime(model, (1, 1))
    app.window.key("ctrl+s")
    check(guikit.wait_for(lambda: os.stat(model).st_mtime > 1, 10), "Save did not write the model")
    fields = block(model, "$RIGID_BODY:", "arm")
    check(fields["mass"] == "2.000000" and fields["inertia"] == "0.100000, 0.200000, 0.300000",
          "the saved body: %r" % fields)
    check("SimulationTimeEnd: 0.200000\n" in open(model).read(), "the saved end time changed")
    app.exit()


guikit.run(test)
