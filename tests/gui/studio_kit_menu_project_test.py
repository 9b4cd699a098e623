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


def png_complete(path):
    """The file is a PNG file written to its end (its last chunk, IEND)."""
    if not os.path.exists(path):
        return False
    with open(path, "rb") as f:
        data = f.read()
    return data[:8] == b"\x89PNG\r\n\x1a\n" and data[-12:-4] == b"\x00\x00\x00\x00IEND"


def png_size(path):
    with open(path, "rb") as f:
        head = f.read(24)
    check(head[:8] == b"\x89PNG\r\n\x1a\n", "%s is no PNG file" % path)
    return struct.unpack(">II", head[16:24])


def view_origin(small, screen, window):
    """Where on the screen the view shows that small (the picture scaled down to the view's
    size) shows: the window's client area holds it at its left edge, under the menu bar and the
    toolbar."""
    wx, wy, _, _ = window.geometry()
    rows = [small.height // 4, small.height // 2, 3 * small.height // 4]
    best = None
    for dy in range(0, 121):
        for dx in range(0, 9):
            score = 0
            for row in rows:
                if wy + dy + row >= screen.height:
                    score = None
                    break
                a = next(small.rows((0, row, small.width, 1)))
                b = next(screen.rows((wx + dx, wy + dy + row, small.width, 1)))
                score += sum(abs(a[i] - b[i]) for i in range(0, min(len(a), len(b)), 12))
            if score is not None and (best is None or score < best[0]):
                best = (score, wx + dx, wy + dy)
    return best[1], best[2]


def mismatched_regions(small, screen, window, cells=4, tolerance=40, share=0.04):
    """The (column, row) cells of a cells x cells grid in which more than share of the pixels
    of small and of the view on the screen differ by more than tolerance."""
    x, y = view_origin(small, screen, window)
    view = screen.crop((x, y, small.width, small.height))
    bad = []
    for row in range(cells):
        for column in range(cells):
            box = (column * small.width // cells, row * small.height // cells,
                   small.width // cells, small.height // cells)
            if small.differs(view, box, tolerance) > share:
                bad.append((column, row))
    return bad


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
    check(guikit.wait_for(lambda: png_complete(picture), 20), "Save Picture wrote no picture")
    width, height = png_size(picture)
    check(width % 5 == 0 and height % 5 == 0, "the picture is %dx%d" % (width, height))
    # one picture of the view at five times its resolution, not the view repeated: scaled back
    # down it is the view on the screen, region by region
    small = guikit.Image.load(picture, resize="20%")
    check((small.width, small.height) == (width // 5, height // 5),
          "scaled picture %dx%d" % (small.width, small.height))
    screen = kit.screenshot_when("view-on-screen",
                                 lambda image: not mismatched_regions(small, image, window), 10)
    bad = mismatched_regions(small, screen, window)
    check(not bad, "the picture (%s) scaled down differs from the view on the screen (%s) in "
          "the regions %s" % (picture, screen.path, bad))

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
