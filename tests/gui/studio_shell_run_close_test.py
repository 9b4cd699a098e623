"""A close request during a long solver run: the status bar says a run is going on; the close
asks whether to stop the run, and Yes stops it and closes the studio with its usual question,
leaving no solver behind and no error message of the stopped run. The session's end (a
hang-up) during a run closes without asking about the run: the run is stopped, and the studio
ends cleanly once it has ended."""
import os
import re
import signal
import sys

import guikit
import studio
from guikit import check
from studio import cancel_until_ended


def solvers_running(input_path):
    """Process ids whose command line names input_path."""
    found = []
    for pid in filter(str.isdigit, os.listdir("/proc")):
        try:
            with open("/proc/%s/cmdline" % pid, "rb") as f:
                if input_path.encode() in f.read().split(b"\0"):
                    found.append(int(pid))
        except OSError:
            pass
    return found


def start_run(kit, model, label):
    """The studio on the model with its run going on; returns (studio, solver input path)."""
    app = studio.start(kit, [sys.argv[1], model])
    app.wait_main_window("^" + re.escape(model) + "$", 30)
    app.menu("Solver", "Run")
    running = kit.screenshot_when(label, lambda i: "Solver run in progress" in i.text(
        app.status_box()), 30)
    check("Solver run in progress" in running.text(app.status_box()),
          "the status bar reads %r" % running.text(app.status_box()))
    tvs = os.path.splitext(model)[0] + ".tvs"
    check(solvers_running(tvs), "no solver runs on %s" % tvs)
    return app, tvs


def test(kit):
    with open(studio.data("post_pendulum.tvd")) as f:
        text = f.read().replace("SimulationTimeEnd: 1.000000", "SimulationTimeEnd: 100000.0")
    text = text.replace("OutputTimeStepSize: 2.000000e-02", "OutputTimeStepSize: 100.0")
    folder = studio.model_folder(kit, "long run", [])
    model = os.path.join(folder, "long.tvd")
    with open(model, "w") as f:
        f.write(text)
    app, tvs = start_run(kit, model, "running")

    before = len(app.messages())
    app.window.close()
    app.wait_message("\nA solver run is going on.\nStop the run and close\\?$", after=before)
    app.wait_message("\nSave Model\\?$", after=before, timeout=30)
    cancel_until_ended(app.program, kit.window("^Save As$"))
    app.program.expect_clean_exit(15)
    check(guikit.wait_for(lambda: not solvers_running(tvs), 10), "the solver still runs")
    captions = [m[1] for m in app.messages()[before:]]
    check(captions == ["A solver run is going on.\nStop the run and close?", "Save Model?"],
          "messages %r" % app.messages()[before:])

    # the session ends (a hang-up): a close that cannot be vetoed stops the run unasked, and
    # the studio closes once the run has ended, with its usual question and nothing of the run
    app, tvs = start_run(kit, model, "running-again")
    before = len(app.messages())
    os.kill(app.program.proc.pid, signal.SIGHUP)
    app.wait_message("\nSave Model\\?$", after=before, timeout=30)
    cancel_until_ended(app.program, kit.window("^Save As$"))
    app.program.expect_clean_exit(15)
    check(not solvers_running(tvs), "the solver still runs after the studio ended")
    captions = [m[1] for m in app.messages()[before:]]
    check(captions == ["Save Model?"], "messages %r" % app.messages()[before:])


guikit.run(test)
