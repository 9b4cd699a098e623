"""The model tree's context menu driven by keyboard: create on a category checks the rigid
bodies it needs or opens the kind's dialog; modify opens the element's dialog;
delete on an element asks with the element's name as caption and removes it from the tree and
its counts."""
import os
import re
import shutil
import sys

import guikit
from guikit import check
from studio import cancel_until_ended, counts_text, tree_pane

STUDIO = sys.argv[1]
DATA = os.path.join(os.path.dirname(os.path.abspath(__file__)), "data")

# rows of the pendulum model's tree, from the top
ROWS = {"arm": 1, "gear": 7, "measures": 14}


def test(kit):
    model = os.path.join(kit.shots, "pendulum.tvd")
    shutil.copyfile(os.path.join(DATA, "studio_pendulum.tvd"), model)
    log = os.path.join(kit.shots, "messages.log")
    studio = kit.start([STUDIO, model], env={"TALVERO_STUDIO_MESSAGE_LOG": log})
    window = studio.window("^" + re.escape(model) + "$", timeout=20)
    x, y, w, h = window.geometry()
    tx, _, tw, _ = tree_pane(window)
    tree = (tx, y + 28, tw, 400)

    # (row, menu entry from the top, the message)
    commands = [
        ("gear", 1, ("Database info:", "Two rigid bodies are needed for a gear constraint!\n"
                                       "Unable to apply a constraint to the system.")),
        # create on the measures opens a new measure's dialog, modify the body's; Escape closes
        ("measures", 1, "Measure"),
        ("arm", 1, "Rigid Body"),
        # the joint that uses the body is named
        ("arm", 2, ("arm", "arm is used by pivot; they will name an element that no longer "
                           "exists.\nDo you really want to delete this rigid body?")),
    ]
    count = 0
    for step, (row, entry, message) in enumerate(commands, 1):
        check(kit.no_popups(), "a pop-up menu stays open")
        window.click(w - 130, 40)
        window.key_to_popup("Home", *(["Down"] * ROWS[row]), "Menu", delay=0.05)
        kit.screenshot("menu-%d-%s" % (step, row.replace(" ", "-")))
        window.key(*(["Down"] * entry), "Return", delay=0.05)
        if isinstance(message, str):
            dialog = kit.window("^%s$" % message, 10)
            dialog.key("Escape")
            check(guikit.wait_for(lambda: kit.no_window("^%s$" % message), 5),
                  "Escape left the %s dialog open" % message)
            continue
        count += 1
        check(guikit.wait_for(lambda: len(guikit.read_message_log(log)) >= count, 5),
              "%s, entry %d: messages %s" % (row, entry, guikit.read_message_log(log)))
        check(guikit.read_message_log(log)[-1] == message,
              "%s, entry %d gave %s" % (row, entry, guikit.read_message_log(log)[-1]))

    # the delete was answered Yes: the body and its count are gone, the rest stays (the
    # selection moves to the last row, whose highlight the text reader cannot read)
    for _ in range(3):  # an End that reached the tree before the delete had ended is sent again
        window.key("End")
        shot = kit.screenshot_when("deleted", lambda image: "Rigid Bodies (0)" in
                                   counts_text(image.text(tree)), timeout=5)
        if "Rigid Bodies (0)" in counts_text(shot.text(tree)):
            break
    text = counts_text(shot.text(tree))
    check("Rigid Bodies (0)" in text and "arm" not in text, "after delete the tree reads:\n" + text)
    check("Constraints (1)" in text and "pivot" in text, "delete took more:\n" + text)
    studio.stop()


guikit.run(test)
