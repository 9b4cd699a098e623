"""Solver runs that fail, in one studio program copied into a folder of its own with the
solver beside it: a model the solver refuses shows its exit code and the status file's error
text; once the solver is gone, Run shows a failed run naming the missing program, without the
earlier run's status text. Neither imports anything or ends the program. With the boxes shown
for real, "Open solver status file" with a missing editor says that it was not found."""
import os
import re
import shutil
import sys
import time

import guikit
import studio
from guikit import check
from studio import cancel_until_ended


def answer_box(kit, title_regex, expected, key, other_than=None):
    """Waits for the message box whose title matches (not the window other_than) to show the
    expected text (a regex, on the text read from it with blanks joined), answers it with the
    key and waits until it has gone; returns the text read."""
    def find():
        ids = guikit._xdotool("search", "--onlyvisible", "--name", title_regex,
                              check_rc=False).split()
        ids = [i for i in ids if other_than is None or i != str(other_than.id)]
        return ids[0] if ids else None
    wid = guikit.wait_for(find, 20, 0.1)
    check(wid, "no message box '%s'" % title_regex)
    box = guikit.Window(kit, wid)

    def read(image):
        return " ".join(image.text(box.geometry(), scale=2).split())
    shot = kit.screenshot_when("box", lambda image: re.search(expected, read(image)), 15)
    text = read(shot)
    check(re.search(expected, text), "the box '%s' reads %r (%s)" % (title_regex, text, shot.path))
    box.key(key)
    check(guikit.wait_for(lambda: not box.exists(), 10), "the box '%s' stays" % title_regex)
    return text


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

    # the boxes shown for real: "Open solver status file" with an editor that is not there
    # says so in a box of its own
    editor = os.path.join(kit.shots, "no such editor")
    real = kit.start([program, model], env={"TALVERO_EDITOR": editor})
    window = real.window("^" + re.escape(model) + "$", 20)
    check(guikit.wait_for(lambda: kit.no_window(studio.SPLASH), 10), "the splash stays")
    window.menu(list(studio.MENUS).index("Solver"), 1, 3)
    answer_box(kit, "^Error:$", "error-code", "alt+o")
    answer_box(kit, "^Error:$", "Unable to open the solver status file.*not found", "Return")
    check(real.running(), "the studio ended")
    window.menu(0, 5, 6)  # Project > Exit: Yes, Yes, then the Save As dialog cancelled
    answer_box(kit, "^" + re.escape(model) + "$", "really want to exit", "Return",
               other_than=window)
    answer_box(kit, "^" + re.escape(model) + "$", "Save Model", "Return", other_than=window)
    cancel_until_ended(real, kit.window("^Save As$"))
    real.expect_clean_exit(15)


guikit.run(test)
