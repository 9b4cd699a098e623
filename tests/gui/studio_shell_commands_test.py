"""The studio on a new model: start-up shows the window, the model tree with empty categories
and the 3-D view; the menu commands that need a saved model or results say so; Exit asks its
two questions and ends the program."""
import os
import re
import sys

import guikit
from guikit import check
from studio import cancel_until_ended, counts_text, tree_pane

STUDIO = sys.argv[1]

# menu positions: (menu, item), separators not counted
RUN, WRITE_INPUT = (3, 1), (3, 2)
SOLVER_SETTINGS = (1, 2)
POSTPROCESSING, XY_PLOT = (2, 6), (2, 7)
EXIT = (0, 5)


def splash_shown(program):
    return bool(guikit._xdotool("search", "--all", "--onlyvisible", "--pid", program.proc.pid, "--name",
                                "^Starting Talvero", check_rc=False).split())


def test(kit):
    log = os.path.join(kit.shots, "messages.log")
    studio = kit.start([STUDIO], env={"TALVERO_STUDIO_MESSAGE_LOG": log})
    window = studio.window("^Talvero$", timeout=20)
    check(guikit.wait_for(lambda: not splash_shown(studio), 10), "the splash window stays")
    x, y, w, h = window.geometry()
    tx, _, tw, _ = tree_pane(window)
    tree = (tx, y + 28, tw, 400)
    # the 3-D view's lower corners: orientation axes on the left, gravity arrow on the right
    axes = (x + 20, y + h - 200, 200, 150)
    arrow = (tx - 300, y + h - 200, 280, 150)
    shot = kit.screenshot_when("started", lambda image: not image.is_uniform(axes) and
                               not image.is_uniform(arrow))
    check(not shot.is_uniform(axes), "no orientation axes in the 3-D view")
    check(not shot.is_uniform(arrow), "no gravity arrow in the 3-D view")
    text = counts_text(shot.text(tree))
    for label in ("Rigid Bodies (0)", "Constraints (0)", "Forces/Torques (0)", "Measures (0)",
                  "Data Object (0)"):
        check(label in text, "the tree does not show %r:\n%s" % (label, text))

    # (command, the messages it adds)
    table = [
        (RUN, [("Database not saved!", "Please save database before starting a simulation!")]),
        (WRITE_INPUT, [("Database not saved!", "Please save database before starting a simulation!"),
                       ("Error:", "Failed writing solver input file!")]),
        (POSTPROCESSING, [("Information:", "Unable to switch to postprocessing mode!\n"
                                           "No solver results found in database.")]),
        (XY_PLOT, [("Information:", "Unable to switch to XY Plot mode!\n"
                                    "No solver results found in database.")]),
    ]
    expected = []
    for (menu, item), messages in table:
        window.menu(menu, item)
        expected += messages
        check(guikit.wait_for(lambda: len(guikit.read_message_log(log)) >= len(expected), 5),
              "menu %d item %d: messages %s" % (menu, item, guikit.read_message_log(log)))
        check(guikit.read_message_log(log) == expected,
              "menu %d item %d gave %s" % (menu, item, guikit.read_message_log(log)[-2:]))

    # the solver settings open in their own dialog; Escape closes it with nothing said
    window.menu(*SOLVER_SETTINGS)
    solver = studio.window("^Solver settings$", timeout=10)
    solver.key("Escape")
    check(guikit.wait_for(lambda: not solver.exists() or kit.no_window("^Solver settings$"), 5),
          "Escape leaves the solver settings open")

    # Exit: both questions (answered Yes), then the Save As dialog, cancelled
    window.menu(*EXIT)
    expected += [("new model", "Do you really want to exit?"), ("new model", "Save Model?")]
    check(guikit.wait_for(lambda: len(guikit.read_message_log(log)) >= len(expected), 5),
          "Exit asked %s" % guikit.read_message_log(log)[-2:])
    check(guikit.read_message_log(log)[-2:] == expected[-2:],
          "Exit asked %s" % guikit.read_message_log(log)[-2:])
    save_as = studio.window("^Save As$", timeout=10)
    kit.screenshot("save-as")
    cancel_until_ended(studio, save_as)
    studio.expect_clean_exit(15)
    check(guikit.read_message_log(log) == expected, "more messages: %s" % guikit.read_message_log(log))


guikit.run(test)
