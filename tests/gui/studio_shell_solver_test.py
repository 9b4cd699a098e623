"""The solver run's start and outcome with a stand-in solver beside a copy of the studio: it
gets exactly the solver-input path (a folder with blanks and dots) and "SCREENANDFILE", no shell
between; an exit code other than 2 shows the code and the status file's error lines, imports
nothing and leaves the studio running; a solver that cannot be started is named."""
import json
import os
import re
import shutil
import stat
import sys

import guikit
from guikit import check

DATA = os.path.join(os.path.dirname(os.path.abspath(__file__)), "data")

STAND_IN = """#!/usr/bin/env python3
import json, os, sys
with open(os.environ["STAND_IN_ARGS"], "w") as f:
    json.dump(sys.argv[1:], f)
with open(sys.argv[1][:-len(".tvs")] + ".status", "w") as f:
    f.write("Reading the model ...\\nERROR: stand-in failure one\\nERROR: stand-in failure two\\n"
            "Summary\\n")
sys.exit(int(os.environ["STAND_IN_CODE"]))
"""


def test(kit):
    program_folder = os.path.join(kit.shots, "studio program")
    os.makedirs(program_folder)
    studio_copy = os.path.join(program_folder, "talvero_studio")
    shutil.copy2(sys.argv[1], studio_copy)
    solver = os.path.join(program_folder, "talvero")
    with open(solver, "w") as f:
        f.write(STAND_IN)
    os.chmod(solver, os.stat(solver).st_mode | stat.S_IXUSR)

    folder = os.path.join(kit.shots, "model runs.v1 $(echo no shell)")
    os.makedirs(folder)
    model = os.path.join(folder, "pendulum.tvd")
    shutil.copyfile(os.path.join(DATA, "studio_pendulum.tvd"), model)
    args = os.path.join(kit.shots, "args.json")
    log = os.path.join(kit.shots, "messages.log")
    studio = kit.start([studio_copy, model], env={
        "TALVERO_STUDIO_MESSAGE_LOG": log, "STAND_IN_ARGS": args, "STAND_IN_CODE": "0"})
    window = studio.window("^" + re.escape(model) + "$", timeout=20)

    window.key("ctrl+r")
    check(guikit.wait_for(lambda: guikit.read_message_log(log), 10),
          "no message after the run")
    with open(args) as f:
        check(json.load(f) == [os.path.join(folder, "pendulum.tvs"), "SCREENANDFILE"],
              "the solver got %s" % open(args).read())
    caption, text = guikit.read_message_log(log)[0]
    check(caption == "Error:", "caption %r" % caption)
    check(text == "Solver terminated with error-code: 0!\n\n"
                  "ERROR: stand-in failure one\nERROR: stand-in failure two", "message %r" % text)
    kit.screenshot("failed-run")
    check(studio.running(), "the studio ended after a failed run")
    studio.stop()

    # a solver program that cannot be started: its interpreter is missing
    with open(solver, "w") as f:
        f.write("#!/no/such/interpreter\n")
    log2 = os.path.join(kit.shots, "messages-2.log")
    studio = kit.start([studio_copy, model], env={"TALVERO_STUDIO_MESSAGE_LOG": log2})
    window = studio.window("^" + re.escape(model) + "$", timeout=20)
    window.key("ctrl+r")
    check(guikit.wait_for(lambda: guikit.read_message_log(log2), 10), "no message after the run")
    check(guikit.read_message_log(log2) == [(
        "Error:", "Solver terminated with error-code: -1!\n\nThe solver program %s could not be "
                  "started." % solver)], "messages %s" % guikit.read_message_log(log2))
    check(studio.running(), "the studio ended after a failed start")
    studio.stop()


guikit.run(test)
