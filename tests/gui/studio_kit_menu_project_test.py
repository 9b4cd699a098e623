"""The commands of the Project menu and Write input file, on a model opened from the command
line, one after the other: Write input file, Save without a dialog, Save Picture (five times the
view), New (asked, then an empty model titled Talvero), Open with a typed path (no question on
a model without bodies)."""
import os
import struct
import sys

import guikit
import studio
from guikit import check


def title_is(window, title):
    return guikit.wait_for(lambda: window.name() == title, 5)


def png_size(path):
    with open(path, "rb") as f:
        head = f.read(24)
    check(head[:8] == b"\x89PNG\r\n\x1a\n", "%s is no PNG file" % path)
    return struct.unpack(">II", head[16:24])


def test(kit):
    folder = studio.model_folder(kit, "project", [(studio.data("geared_wheels.tvd"), "gears.tvd")])
    model = os.path.join(folder, "gears.tvd")
    picture = os.path.join(folder, "view.png")
    app = studio.start(kit, [sys.argv[1], model])
    window = app.wait_main_window("^" + guikit.re.escape(model) + "$")

    # Write input file: the solver-input file beside the model, no message
    app.menu("Solver", "Write input file")
    check(guikit.wait_for(lambda: os.path.exists(os.path.join(folder, "gears.tvs")), 5),
          "Write input file wrote no gears.tvs")

    # Save: back into the model's own file, without a dialog
    os.utime(model, (1, 1))
    app.menu("Project", "Save")
    check(guikit.wait_for(lambda: os.stat(model).st_mtime > 1, 5), "Save did not write the model")
    check(kit.no_window("^Save As$"), "Save on a model with a file asked for a name")

    # Save Picture: the 3-D view five times magnified
    app.menu("Project", "Save Picture")
    kit.file_dialog("^Save file as$", os.path.basename(picture), save=True)
    check(guikit.wait_for(lambda: os.path.exists(picture) and os.path.getsize(picture) > 0, 10),
          "Save Picture wrote no picture")
    width, height = png_size(picture)
    _, _, view_w, view_h = app.view_box()
    check(width > 4 * view_w and height > 4 * view_h,
          "the picture is %dx%d for a view of about %dx%d" % (width, height, view_w, view_h))

    # New: asks with the model path as caption, then an empty model titled Talvero
    before = len(app.messages())
    app.menu("Project", "New")
    app.wait_message("^" + guikit.re.escape(model) +
                     "\nDo you really want to clear current database\\?$", after=before)
    check(title_is(window, "Talvero"), "title after New: %r" % window.name())
    app.expect_tree("new", ["Rigid Bodies (0)", "Constraints (0)", "Measures (0)"])

    # Open: no bodies, so no question; the typed file is loaded
    before = len(app.messages())
    app.menu("Project", "Open")
    kit.file_dialog("^Select Talvero Model Database File$", model)
    check(title_is(window, model), "title after Open: %r" % window.name())
    check(len(app.messages()) == before, "Open asked: %r" % app.messages()[before:])
    app.expect_tree("opened", ["Rigid Bodies (2)", "Constraints (4)", "Measures (1)"])
    app.exit()


guikit.run(test)
