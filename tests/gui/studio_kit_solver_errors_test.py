"""Solver runs that fail, in one studio program copied into a folder of its own with the
solver beside it: a model the solver refuses shows its exit code and the status file's error
text; once the solver is gone, Run shows a failed run naming the missing program, without the
earlier run's status text. Neither imports anything or ends the program."""
import os
import shutil
import sys
import time

import guikit
import studio
from guikit import check


def test(kit):
    folder = studio.model_folder(kit, "failing", [(studio.data("failing_motion.tvd"),
                                                   "failing_motion.tvd")])
    model = os.path.join(folder, "failing_motion.tvd")
    programs = os.path.join(kit.shots, "studio copy")
    os.makedirs(programs)
    program = os.path.join(programs, "talvero_studio")
    shutil.copy2(sys.argv[1], program)
    solver = os.path.join(programs, "talvero")
    os.symlink(os.path.join(os.path.dirname(os.path.abspath(sys.argv[1])), "talvero"), solver)

    app = studio.start(kit, [program, model])
    app.wait_main_window("^" + guikit.re.escape(model) + "$")
    app.menu("Solver", "Run")
    caption, text = app.wait_message("^Error:\n", timeout=20)
    kit.screenshot("solver-error")
    check(text.startswith("Solver terminated with error-code: 3!"), "message: %r" % text)
    check("Invalid function expression <2*simtime[]+nosuchthing>" in text,
          "the solver's error text is not shown: %r" % text)

    os.unlink(solver)
    # the studio tells an earlier run's status file by its time: make it an hour old
    status = os.path.join(folder, "failing_motion.status")
    check(os.path.exists(status), "the failed run left no %s" % status)
    hour_ago = time.time() - 3600
    os.utime(status, (hour_ago, hour_ago))
    before = len(app.messages())
    app.menu("Solver", "Run")
    caption, text = app.wait_message("^Error:\n", after=before, timeout=20)
    kit.screenshot("solver-missing")
    check(text.startswith("Solver terminated with error-code: "), "message: %r" % text)
    check(solver in text, "the missing program is not named: %r" % text)
    check("Invalid function expression" not in text,
          "the earlier run's status text is shown as this run's: %r" % text)

    check(app.program.running(), "the studio ended after a failed run")
    check(not any("Import of results" in t for _, t in app.messages()),
          "a failed run imported results: %r" % app.messages())
    app.exit()


guikit.run(test)
