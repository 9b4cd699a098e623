"""The runs of a model are named after its own file: a model saved under a second name beside
the first runs under that name and leaves the first model's solver input and results as they
were; a run whose analysis name would reuse the first model's files asks first (No by default);
after Project > New the next model's solver input takes that model's file name."""
import os
import re
import sys

import guikit
import studio
from dialogs import Form
from guikit import check

RUN_FILES = ("tvs", "srf", "status")


def snapshot(folder, base):
    """The bytes and modification time of each run file of base."""
    files = {}
    for ext in RUN_FILES:
        path = os.path.join(folder, "%s.%s" % (base, ext))
        with open(path, "rb") as f:
            files[path] = (f.read(), os.stat(path).st_mtime_ns)
    return files


def unchanged(files):
    return [path for path, (content, mtime) in files.items()
            if not os.path.exists(path) or os.stat(path).st_mtime_ns != mtime
            or open(path, "rb").read() != content]


def test(kit):
    folder = studio.model_folder(kit, "two models",
                                 [(studio.data("studio_pendulum.tvd"), "pendulum.tvd")])
    first = os.path.join(folder, "pendulum.tvd")
    app = studio.start(kit, [sys.argv[1], first])
    window = app.wait_main_window("^" + re.escape(first) + "$", 20)

    def run(label):
        before = len(app.messages())
        app.menu("Solver", "Run")
        app.wait_message("^Info\nImport of results successful", after=before, timeout=40)
        kit.screenshot(label)

    run("first-model-run")
    pendulum = snapshot(folder, "pendulum")

    # the same model saved as spring.tvd beside it runs as spring
    second = os.path.join(folder, "spring.tvd")
    app.menu("Project", "Save As")
    kit.file_dialog("^Save As$", second, save=True)
    check(guikit.wait_for(lambda: window.name() == second, 10), "title: %r" % window.name())
    run("second-model-run")
    for ext in RUN_FILES:
        check(os.path.exists(os.path.join(folder, "spring." + ext)), "no spring.%s in %s: %s"
              % (ext, folder, sorted(os.listdir(folder))))
    check(not unchanged(pendulum), "the second model's run changed %s" % unchanged(pendulum))

    # an analysis name that is the first model's: Run asks, the default answer keeps the files
    app.menu("Settings", "Solver settings")
    form = Form(kit, "Solver settings")
    form.fill(0, "pendulum")
    form.ok()
    form.closed()
    before = len(app.messages())
    app.menu("Solver", "Run")
    caption, text = app.wait_message("Do you really want to overwrite them\\?$", after=before)
    check(caption == second and text == 'The run files of the analysis "pendulum" belong to the '
          'model >>%s<<.\nDo you really want to overwrite them?' % first,
          "the question: %r, %r" % (caption, text))
    kit.screenshot("run-refused")
    # nothing else follows the question: no run, no import
    check(not guikit.wait_for(lambda: len(app.messages()) > before + 1, 3),
          "after the question: %r" % app.messages()[before:])
    check(not unchanged(pendulum), "the refused run changed %s" % unchanged(pendulum))

    # New, then a model saved under a third name: its solver input takes that name
    app.menu("Project", "New")
    app.wait_message("\nDo you really want to clear current database\\?$", after=before)
    check(guikit.wait_for(lambda: window.name() == "Talvero", 10), "title: %r" % window.name())
    spring = snapshot(folder, "spring")
    third = os.path.join(folder, "empty.tvd")
    app.menu("Project", "Save As")
    kit.file_dialog("^Save As$", third, save=True)
    check(guikit.wait_for(lambda: window.name() == third, 10), "title: %r" % window.name())
    app.menu("Solver", "Write input file")
    check(guikit.wait_for(lambda: os.path.exists(os.path.join(folder, "empty.tvs")), 10),
          "Write input file after New wrote %s" % sorted(os.listdir(folder)))
    kit.screenshot("new-model-written")
    check(not unchanged(spring) and not unchanged(pendulum),
          "the new model's input changed %s" % (unchanged(spring) + unchanged(pendulum)))
    app.exit()


guikit.run(test)
