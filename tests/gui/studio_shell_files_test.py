"""The studio's file commands on a model in a folder whose name has blanks and dots: Open
cancelled in its file dialog keeps the model; Run writes the solver input beside the model and
imports the results; Import results takes a typed path; Save As writes the model under a typed
path and shows it as the title."""
import os
import re
import shutil
import sys

import guikit
from guikit import check
from studio import cancel_until_ended, counts_text, tree_pane

STUDIO = sys.argv[1]
DATA = os.path.join(os.path.dirname(os.path.abspath(__file__)), "data")


def test(kit):
    folder = os.path.join(kit.shots, "runs with blanks.v2")
    os.makedirs(folder)
    model = os.path.join(folder, "pendulum.model.tvd")
    shutil.copyfile(os.path.join(DATA, "studio_pendulum.tvd"), model)
    log = os.path.join(kit.shots, "messages.log")
    messages = lambda: guikit.read_message_log(log)

    seen = [0]

    def expect(new, timeout=10):
        """The next messages after those already expected are `new`."""
        seen[0] += len(new)
        count = seen[0]
        check(guikit.wait_for(lambda: len(messages()) >= count, timeout),
              "expected %s; logged %s" % (new, messages()))
        check(messages()[-len(new):] == new, "expected %s; logged %s" % (new, messages()[-3:]))

    studio = kit.start([STUDIO, model], env={"TALVERO_STUDIO_MESSAGE_LOG": log})
    window = studio.window("^" + re.escape(model) + "$", timeout=20)
    x, y, w, h = window.geometry()
    tx, _, tw, _ = tree_pane(window)
    tree = (tx, y + 28, tw, 400)

    # Open, confirmed, then cancelled in the file dialog: the model stays
    window.key("ctrl+o")
    expect([(model, "Do you really want to clear current database?")])
    studio.window("^Select Talvero Model Database File$").key("Escape")
    check(guikit.wait_for(lambda: not guikit._xdotool(
        "search", "--all", "--onlyvisible", "--pid", studio.proc.pid, "--name",
        "^Select Talvero", check_rc=False).strip(), 5), "the file dialog stays")
    # the main window repaints where the dialog was
    shot = kit.screenshot_when("open-cancelled",
                               lambda image: "Rigid Bodies" in image.text(tree), timeout=5)
    text = counts_text(shot.text(tree))
    for label in ("Rigid Bodies (1)", "arm", "Constraints (1)", "pivot", "Data Object (1)", "len"):
        check(label in text, "after a cancelled Open the tree lacks %r:\n%s" % (label, text))
    check(window.name() == model, "title after a cancelled Open: %r" % window.name())

    # Run: the solver input and results beside the model, named by its analysis name
    window.key("ctrl+r")
    expect([("Info", "Import of results successful")], timeout=20)
    for name in ("pendulum.model.tvs", "pendulum.model.srf", "pendulum.model.status"):
        check(os.path.exists(os.path.join(folder, name)), "no %s in %s" % (name, folder))

    # Import results of a typed path: only the file name's last extension is cut
    os.unlink(os.path.join(folder, "pendulum.model.tvs"))
    window.key("ctrl+i")
    kit.file_dialog("^select Talvero Solver Result File$",
                    os.path.join(folder, "pendulum.model.srf"))
    expect([("Info", "Import of results successful")])

    # Save As under a typed path
    saved = os.path.join(kit.shots, "saved.models", "copy of pendulum.tvd")
    os.makedirs(os.path.dirname(saved))
    window.menu(0, 1)
    kit.file_dialog("^Save As$", saved, save=True)
    check(guikit.wait_for(lambda: window.name() == saved, 10),
          "title after Save As: %r" % window.name())
    with open(saved) as copy, open(model) as original:
        check(copy.read() == original.read(), "the saved model differs from the opened one")
    kit.screenshot("saved")

    window.menu(0, 5)
    expect([(saved, "Do you really want to exit?"), (saved, "Save Model?")])
    cancel_until_ended(studio, studio.window("^Save As$"))
    studio.expect_clean_exit(15)


guikit.run(test)
