"""The splash closed by the user before its three seconds end; a model of a box, a sphere, a
cylinder (all of size 1) and an OBJ plate opened through the file dialog: the tree and the
title show it soon after the dialog closes (the figures are printed), the view is fitted to it,
the three solids are equally wide in the XY view, the plate is drawn, the key
"3" leaves the colours alone and a selected body shows its principal axes I1, I2, I3; a
flexible body whose modal data is not read keeps its interface nodes through Open, Save and
Save As, and a Save As name without extension gets ".tvd"."""
import os
import re
import sys

import guikit
import studio
from guikit import check

# body name: pixel class of its colour (lit and shaded; the edges of round bodies go dark)
CLASSES = {
    "block": lambda r, g, b: r > 40 and g < 0.4 * r and b < 0.4 * r,
    "ball": lambda r, g, b: g > 40 and r < 0.4 * g and b < 0.4 * g,
    "drum": lambda r, g, b: b > 40 and r < 0.4 * b and g < 0.4 * b,
    "plate": lambda r, g, b: r > 40 and g > 0.8 * r and b < 0.4 * r,
}

FLEX_MODEL = """$FLEX_BODY:
name: beam
mtx: {folder}/beam.mtx
mesh: {folder}/beam.txt
position: 0.000000, 0.000000, 1.000000
x_axis: 1.00000000, 0.00000000, 0.00000000
y_axis: 0.00000000, 1.00000000, 0.00000000
z_axis: 0.00000000, 0.00000000, 1.00000000
color: 200 200 200   200
transparency: 50
show as wireframe: 0
use fast formulation: 1
use quadratic terms: 0
int_nodes: 1:2 5 
max deformation [mm]: 0.100000
deformation_scale: 1.000000
modal_damping: 0.020000

$CONSTRAINT:
name: clamp
body1: GROUND
body2: beam
dx: 1
dy: 1
dz: 1
ax: 1
ay: 1
az: 1
position: 0.000000, 0.000000, 0.000000
int_node: 5
x_axis: 1.00000000, 0.00000000, 0.00000000
y_axis: 0.00000000, 1.00000000, 0.00000000
z_axis: 0.00000000, 0.00000000, 1.00000000

"""


def extents(image, box):
    """Per body, the (left, top, right, bottom) of the pixels of its colour class in box."""
    found = {}
    x0, y0 = max(0, box[0]), max(0, box[1])
    for dy, line in enumerate(image.rows(box)):
        for i in range(0, len(line), 3):
            r, g, b = line[i], line[i + 1], line[i + 2]
            if r > 200 and g > 200 and b > 200:
                continue  # the background
            for name, member in CLASSES.items():
                if member(r, g, b):
                    x, y = x0 + i // 3, y0 + dy
                    e = found.get(name)
                    found[name] = (x, y, x, y) if e is None else (
                        min(e[0], x), min(e[1], y), max(e[2], x), max(e[3], y))
                    break
    return found


def widths(image, box):
    return {name: e[2] - e[0] + 1 for name, e in extents(image, box).items()}


def opened(app, path, label, tree_labels):
    """Opens a model through Project > Open; the tree and the title show it soon after the file
    dialog closes (the dialog's own time after the Return is the toolkit's)."""
    dialog, shown = app.open_model(path, label, tree_labels)
    print("Open of %s: the file dialog closed %.2f s after the Return; the title and the tree "
          "showed the model %.2f s after the Return, %.2f s after the dialog closed" % (
              os.path.basename(path), dialog, shown, shown - dialog), flush=True)
    check(shown - dialog < 3.0, "the title and the tree showed %s only %.2f s after the file "
          "dialog closed" % (os.path.basename(path), shown - dialog))


def test(kit):
    folder = studio.model_folder(kit, "shapes", [(studio.data("shapes.tvd"), "shapes.tvd"),
                                                 (studio.data("plate.obj"), "plate.obj")])
    model = os.path.join(folder, "shapes.tvd")
    # the plate's geometry path is relative: it counts from the working folder
    app = studio.start(kit, [sys.argv[1]], cwd=folder)

    # the splash closed by its close request while it shows: the program goes on
    splash = app.program.window(studio.SPLASH, 20)
    splash.close()
    check(guikit.wait_for(lambda: kit.no_window(studio.SPLASH), 10), "the splash did not close")
    window = app.wait_main_window("^Talvero$", 20)
    check(app.program.running(), "the program ended with the splash")

    opened(app, model, "shapes-opened", ["Rigid Bodies (4)", "ball", "block", "drum", "plate"])
    app.expect_model_in_view("shapes-in-view")

    # XY view: box 1, sphere 1, cylinder 1 (seen across its axis) are equally wide
    app.menu("Display", "XY Plane")
    x, y, w, h = app.view_box()
    view = (x, y, w, h * 4 // 5)  # above the corner markers, which have the bodies' colours

    def equally_wide(image):
        width = widths(image, view)
        return len(width) == 4 and all(abs(width[name] - width["block"]) <=
                                       0.05 * width["block"] + 2 for name in width)
    shot = kit.screenshot_when("xy-plane", equally_wide, 10)
    check(equally_wide(shot), "widths of the box, sphere, cylinder and OBJ plate of size 1: %r "
          "(%s)" % (widths(shot, view), shot.path))

    # the key "3" (then "r", the camera reset, which shows that the keys were taken, after a
    # zoom) leaves every body in its own colour
    wx, wy, _, _ = window.geometry()
    window.click(x - wx + w - 40, y - wy + 40)  # the empty view takes the keyboard
    fitted = widths(shot, view)["block"]

    def block_width(image):
        return widths(image, view).get("block", 0)
    zoomed = None
    for _ in range(3):  # a wheel turn that a busy program missed is turned again
        window.click(x - wx + w // 2, y - wy + h // 2, button=5)
        zoomed = kit.screenshot_when("zoomed", lambda image: abs(block_width(image) - fitted) > 4,
                                     5)
        if abs(block_width(zoomed) - fitted) > 4:
            break
    check(abs(block_width(zoomed) - fitted) > 4, "the wheel did not zoom (%s)" % zoomed.path)
    window.key("3", "r")
    after = kit.screenshot_when("key-3", lambda image: abs(block_width(image) - fitted) <= 2, 10)
    check(abs(block_width(after) - fitted) <= 2,
          "after the keys 3 and r the red box is not back at %d px: the bodies read %r (%s)" % (
              fitted, widths(after, view), after.path))
    for name, (left, top, right, bottom) in extents(shot, view).items():
        body = (left, top, right - left + 1, bottom - top + 1)
        check(after.differs(shot, body) < 0.02, "after the key 3 %s is drawn in other colours "
              "(%s against %s)" % (name, after.path, shot.path))

    # the box selected in the tree shows its principal axes, labelled I1, I2, I3 (seen in the
    # ISO view, where no label hides another)
    window.click(window.geometry()[2] - 130, 40)
    window.key("Home", "Down", "Down")
    app.menu("Display", "ISO View")

    def labels(image):
        return image.text(view, scale=3, dark_only=True, sparse=True)

    def labelled(image):
        # the reader often takes the I of a label for | or [, or drops it where it stands close
        # to the digit
        words = labels(image).split()
        return all(any(re.fullmatch(r"[Il|\[]?%d\]?" % axis, word) for word in words)
                   for axis in (1, 2, 3))
    marked = kit.screenshot_when("principal-axes", labelled, 15)
    text = labels(marked)
    check(labelled(marked) and not re.search(r"[XYZ]", text),
          "the principal axes read %r (%s)" % (text, marked.path))

    # a flexible body without modal data (the face list is no .rpt file): its stored interface
    # nodes come back unchanged from Open and Save, also under Save As; its paths, in the model's
    # folder, are stored relative to it
    for name in ("beam.mtx", "beam.txt"):
        open(os.path.join(folder, name), "w").close()
    flex = os.path.join(folder, "beam.tvd")
    text = FLEX_MODEL.format(folder=folder)
    with open(flex, "w") as f:
        f.write(text)
    opened(app, flex, "flex-opened", ["Flexible Bodies (1)", "beam", "clamp"])
    os.utime(flex, (1, 1))
    app.menu("Project", "Save")
    check(guikit.wait_for(lambda: os.stat(flex).st_mtime > 1, 10), "Save did not write the model")
    with open(flex) as f:
        saved = f.read()
    for line in ("int_nodes: 1:2 5 \n", "mtx: beam.mtx\n", "mesh: beam.txt\n", "int_node: 5\n"):
        check(line in saved, "the saved model lacks %r:\n%s" % (line, saved))

    app.menu("Project", "Save As")
    kit.file_dialog("^Save As$", "beam copy", save=True)
    copy = os.path.join(folder, "beam copy.tvd")
    check(guikit.wait_for(lambda: os.path.exists(copy), 10),
          "Save As without extension wrote %s" % sorted(os.listdir(folder)))
    check(guikit.wait_for(lambda: window.name() == copy, 10), "title: %r" % window.name())
    with open(copy) as f:
        check(f.read() == saved, "Save As wrote another model than Save")
    app.exit()


guikit.run(test)
