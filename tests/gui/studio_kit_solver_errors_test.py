"""Solver runs that fail: a model the solver refuses shows its exit code and the status file's
error text; a studio program without the solver beside it shows a failed run naming the missing
program. Neither imports anything or ends the program."""
import os
import shutil
import sys

import guikit
import studio
from guikit import check


def run_failing(kit, program, folder, label):
    model = os.path.join(folder, "failing_motion.tvd")
    app = studio.start(kit, [program, model])
    app.wait_main_window("^" + guikit.re.escape(model) + "$")
    app.menu("Solver", "Run")
    caption, text = app.wait_message("^Error:\n", timeout=20)
    kit.screenshot(label)
    check(app.program.running(), "the studio ended after a failed run")
    check(not any("Import of results" in t for _, t in app.messages()),
          "a failed run imported results: %r" % app.messages())
    return app, text


def test(kit):
    folder = studio.model_folder(kit, "failing", [(studio.data("failing_motion.tvd"),
                                                   "failing_motion.tvd")])
    app, text = run_failing(kit, sys.argv[1], folder, "solver-error")
    check(text.startswith("Solver terminated with error-code: 3!"), "message: %r" % text)
    check("Invalid function expression <2*simtime[]+nosuchthing>" in text,
          "the solver's error text is not shown: %r" % text)
    app.exit()

    # the same program alone in a folder: no solver beside it
    alone = os.path.join(kit.shots, "no solver")
    os.makedirs(alone)
    lonely = os.path.join(alone, "talvero_studio")
    shutil.copy2(sys.argv[1], lonely)
    fresh = studio.model_folder(kit, "failing again", [(studio.data("failing_motion.tvd"),
                                                        "failing_motion.tvd")])
    app, text = run_failing(kit, lonely, fresh, "solver-missing")
    check(text.startswith("Solver terminated with error-code: "), "message: %r" % text)
    check(os.path.join(alone, "talvero") in text, "the missing program is not named: %r" % text)
    app.exit()


guikit.run(test)
