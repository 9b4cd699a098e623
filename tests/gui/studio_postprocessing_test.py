"""A pendulum run from the studio and its results played back: the run's results import; in the
Postprocessing dialog the slider shows the bob where the state results put it (three steps,
one screen mapping), Play runs to the last step, Rewind and Record write one frame picture per
step that differ, Reload imports the run again; closing the dialog puts the bob back; Save
Picture writes PNG, TIFF and JPEG pictures; result files of another run or broken ones are
refused with their messages, files with "\r\n" line ends read as with "\n"."""
import os
import re
import shutil
import subprocess
import sys

import guikit
import studio
from guikit import check

MAGENTA = lambda r, g, b: r > 120 and b > 120 and g < 90 and abs(r - b) < 60


def read_states(path):
    """(time, x, z) of the one body at each output step of a state result file."""
    with open(path) as f:
        lines = f.read().splitlines()[18:]
    states = []
    for i in range(0, len(lines) - 1, 2):
        values = lines[i + 1].split()
        states.append((float(lines[i]), float(values[0]), float(values[2])))
    return states


def find_word(image, box, word):
    """Screen centre of the first word in box that OCR reads as `word`, or None."""
    x, y, w, h = box
    scaled = subprocess.run([guikit.CONVERT, image.path, "-crop", "%dx%d+%d+%d" % (w, h, x, y),
                             "+repage", "-colorspace", "Gray", "-resize", "300%", "png:-"],
                            capture_output=True, check=True, timeout=30).stdout
    tsv = subprocess.run(["tesseract", "stdin", "stdout", "--psm", "11", "tsv"], input=scaled,
                         env=dict(os.environ, OMP_THREAD_LIMIT="1"), capture_output=True,
                         check=True, timeout=30).stdout.decode("utf-8", "replace")
    for row in tsv.splitlines()[1:]:
        cells = row.split("\t")
        if len(cells) == 12 and cells[11].strip() == word:
            left, top, width, height = (int(c) / 3 for c in cells[6:10])
            return int(x + left + width / 2), int(y + top + height / 2)
    return None


class Dialog:
    """The Postprocessing dialog, moved to the screen's lower right corner, off the bob's way."""

    def __init__(self, kit, app):
        self.kit, self.app = kit, app
        self.window = kit.window("^Postprocessing$")
        _, _, w, h = self.window.geometry()
        guikit._xdotool("windowmove", self.window.id, 1280 - w, 1024 - h)
        check(guikit.wait_for(lambda: self.window.geometry()[:2] == (1280 - w, 1024 - h), 5),
              "the dialog did not move")

    def click(self, word):
        box = self.window.geometry()
        where = [None]

        def found(image):
            where[0] = find_word(image, box, word)
            return where[0]
        self.kit.screenshot_when("dialog-" + word.strip("!").lower(), found, 10, keep=False)
        check(where[0], "no button '%s' in the dialog" % word)
        guikit._xdotool("mousemove", "--sync", *where[0])
        guikit._xdotool("click", 1)


def status_step(app, image):
    found = re.search(r"selected time step: (\d+) at ([0-9.]+)", image.text(app.status_box()))
    return int(found.group(1)) if found else None


def bob_centre(image, box, skip):
    """Centroid of the bob's magenta pixels in box, leaving out the box skip (the dialog)."""
    xs = ys = n = 0
    x0, y0, w, h = box
    sx, sy, sw, sh = skip
    for y in range(y0, y0 + h, 2):
        for x in range(x0, x0 + w, 2):
            if sx <= x < sx + sw and sy <= y < sy + sh:
                continue
            if MAGENTA(*image.pixel(x, y)):
                xs, ys, n = xs + x, ys + y, n + 1
    return (xs / n, ys / n) if n > 20 else None


def near_place(a, b):
    """Two bob centres within 2 pixels of each other."""
    return a and b and abs(a[0] - b[0]) + abs(a[1] - b[1]) < 2


def settled(app, step, view, skip):
    """Predicate: the status bar shows the step and the bob stands where it stood in the last
    screenshot (the view has rendered that step)."""
    last = [None]

    def done(image):
        centre = bob_centre(image, view, skip) if status_step(app, image) == step else None
        same = near_place(centre, last[0])
        last[0] = centre
        return same
    return done


def test(kit):
    folder = studio.model_folder(kit, "pendulum run.v1", [(studio.data("post_pendulum.tvd"),
                                                           "pendulum.tvd")])
    model = os.path.join(folder, "pendulum.tvd")
    app = studio.start(kit, [sys.argv[1], model])
    app.wait_main_window("^" + re.escape(model) + "$", 30)
    app.menu("Display", "XZ Plane")  # x to the right, z up
    app.menu("Solver", "Run")
    app.wait_message("^Info\nImport of results successful$", timeout=60)
    states = read_states(os.path.join(folder, "pendulum.srf"))
    check(len(states) == 51, "%d output steps" % len(states))

    app.menu("Display", "Postprocessing")
    dialog = Dialog(kit, app)
    skip = dialog.window.geometry()
    x, y, w, h = app.window.geometry()
    view = (x + 4, y + 60, w - 8, h - 100)

    # the slider has the keys: Home, 25 steps on, End
    centres = {}
    for keys, step in ((["Home"], 0), (["Right"] * 25, 25), (["End"], 50)):
        dialog.window.key(*keys, delay=0.03)
        shot = kit.screenshot_when("step-%d" % step, settled(app, step, view, skip), 15)
        check(status_step(app, shot) == step, "status bar after %s: %r" % (
            keys[0], shot.text(app.status_box())))
        centres[step] = bob_centre(shot, view, skip)
        check(centres[step], "no bob at step %d (%s)" % (step, shot.path))
    # one screen mapping for all three: parallel projection, x to the right and z up
    (_, xa, za), (_, xb, zb), (_, xm, zm) = states[0], states[50], states[25]
    check(xb - xa > 0.5 and centres[50][0] - centres[0][0] > 50,
          "the bob moved from %s to %s on the screen, from x %.2f to %.2f" % (
              centres[0], centres[50], xa, xb))
    scale = (centres[50][0] - centres[0][0]) / (xb - xa)
    expected = (centres[0][0] + scale * (xm - xa), centres[0][1] - scale * (zm - za))
    check(abs(expected[0] - centres[25][0]) < 8 and abs(expected[1] - centres[25][1]) < 8,
          "at step 25 the bob is at %s on the screen, the results put it at %s" % (
              centres[25], expected))

    # Play from the first step runs to the last one
    dialog.window.key("Home")
    shot = kit.screenshot_when("rewound", lambda i: status_step(app, i) == 0, 10)
    check(status_step(app, shot) == 0, "Home did not show step 0 (%r)" % shot.text(
        app.status_box()))
    dialog.click("Play!")
    seen = set()

    def played(image):
        seen.add(status_step(app, image))
        return 50 in seen
    kit.screenshot_when("played", played, 30, keep=False)
    check(50 in seen and len(seen - {None, 0, 50}) >= 1,
          "Play showed the steps %s" % sorted(s for s in seen if s is not None))

    # Rewind, then Record into a folder: one frame per step, numbered from 1
    dialog.click("Rewind")
    shot = kit.screenshot_when("rewind", settled(app, 0, view, skip), 15)
    check(status_step(app, shot) == 0 and near_place(bob_centre(shot, view, skip), centres[0]),
          "Rewind does not show step 0 with the bob at %s: %r, the bob at %s (%s)" % (
              centres[0], shot.text(app.status_box()), bob_centre(shot, view, skip), shot.path))
    frames = os.path.join(kit.shots, "frames")
    os.makedirs(frames)
    dialog.click("Record")
    kit.file_dialog("^select output directory for PNG frames$", frames)
    last = os.path.join(frames, "frame_0051.png")
    check(guikit.wait_for(lambda: os.path.exists(last), 60), "no frame_0051.png in %s: %s" % (
        frames, sorted(os.listdir(frames))))
    shot = kit.screenshot_when("recorded", lambda i: status_step(app, i) == 50, 10)
    check(status_step(app, shot) == 50, "after Record the status bar reads %r (%s)" % (
        shot.text(app.status_box()), shot.path))
    check(sorted(os.listdir(frames)) == ["frame_%04d.png" % k for k in range(1, 52)],
          "frames %s" % sorted(os.listdir(frames)))
    first, middle = (guikit.Image.load(os.path.join(frames, name))
                     for name in ("frame_0001.png", "frame_0026.png"))
    whole = (0, 0, first.width, first.height)
    check(first.differs(middle, whole) > 0.002, "frames 1 and 26 are alike")
    check(bob_centre(first, whole, (0, 0, 0, 0)), "no bob in frame 1")

    # Reload imports the run again and shows its first step
    before = len(app.messages())
    dialog.click("Reload")
    app.wait_message("^Info\nImport of results successful$", after=before, timeout=20)
    shot = kit.screenshot_when("reloaded", settled(app, 0, view, skip), 15)
    check(status_step(app, shot) == 0 and near_place(bob_centre(shot, view, skip), centres[0]),
          "Reload does not show step 0 with the bob at %s: %r, the bob at %s (%s)" % (
              centres[0], shot.text(app.status_box()), bob_centre(shot, view, skip), shot.path))

    # closing the dialog: the bob back where it was modelled, the tree again
    dialog.window.close()
    check(guikit.wait_for(lambda: kit.no_window("^Postprocessing$"), 10), "the dialog stays")
    # (the tree pane narrows the view: the bob stands at its modelled height, z = 0)
    def modelled(image):
        centre = bob_centre(image, view, (0, 0, 0, 0))
        return centre and abs(centre[1] - centres[0][1]) < 6
    shot = kit.screenshot_when("closed", modelled, 10)
    check(modelled(shot), "after closing the bob is not at its modelled place (%s)" % shot.path)

    # Save Picture: PNG, TIFF and JPEG by the name
    for name in ("view.png", "view.tiff", "view.jpg"):
        path = os.path.join(kit.shots, name)
        app.menu("Project", "Save Picture")
        kit.file_dialog("^Save file as$", path, save=True)
        # the picture is complete once it reads as one
        kind = guikit.wait_for(lambda: os.path.exists(path) and subprocess.run(
            ["/usr/bin/identify", "-format", "%m", path], capture_output=True, text=True,
            timeout=30).stdout, 20)
        check(kind and kind.startswith({"png": "PNG", "tiff": "TIFF", "jpg": "JPEG"}[name[5:]]),
              "%s is %r" % (name, kind))
        picture = guikit.Image.load(path, resize="20%")
        check(not picture.is_uniform((0, 0, picture.width, picture.height), 0.999),
              "%s shows nothing" % name)

    # result files of another run or broken ones
    with open(os.path.join(folder, "pendulum.srf")) as f:
        state = f.read()
    with open(os.path.join(folder, "pendulum.vrf")) as f:
        velocity = f.read()
    with open(os.path.join(folder, "pendulum.frf")) as f:
        force = f.read()
    lines = state.splitlines(True)
    crlf = lambda text: text.replace("\n", "\r\n")
    success = "^Info\nImport of results successful$"
    cases = [
        ("shorter", {".srf": state, ".vrf": "".join(velocity.splitlines(True)[:-4])},
         ["^Error!\nshorter.vrf holds 49 output steps, the state results 51: it is left from "
          "another run.\nImport was terminated.$", success]),
        ("bodies", {".srf": "".join(lines[:14] + ["1 2\n"] + lines[15:])},
         ["^Error!\nNumber of Bodies does not match database!\nImport was terminated.$",
          "^Error!\nCould not import results!\nOperation was terminated.$"]),
        ("cut", {".srf": "".join(lines[:-1])},
         ["^Error!\ncut.srf ends inside output step 51.\nImport was terminated.$",
          "^Error!\nCould not import results!\nOperation was terminated.$"]),
        ("forces cut", {".srf": state, ".frf": "".join(force.splitlines(True)[:-1])},
         ["^Error!\n" + re.escape("forces cut.frf ends inside output step 51.\nImport of "
                                  "ForceResultFile (*.frf) was terminated.") + "$", success]),
        ("other body", {".srf": state, ".vrf": "".join(
            velocity.splitlines(True)[:14] + ["7\n"] + velocity.splitlines(True)[15:])},
         ["^Error!\nother body.vrf names other bodies than the state results: it is left from "
          "another run.\nImport was terminated.$", success]),
        ("crlf", {".srf": crlf(state), ".vrf": crlf(velocity), ".frf": crlf(force)}, [success]),
    ]
    for base, files, expected in cases:
        for ext, content in files.items():
            with open(os.path.join(folder, base + ext), "w") as f:
                f.write(content)
        before = len(app.messages())
        app.menu("Solver", "Import results")
        kit.file_dialog("^select Talvero Solver Result File$", os.path.join(folder, base + ".srf"))
        for pattern in expected:
            app.wait_message(pattern, after=before, timeout=20)
        check(len(app.messages()) - before == len(expected), "%s: messages %r" % (
            base, app.messages()[before:]))
    check(app.program.running(), "the studio ended")
    app.exit()


if __name__ == "__main__":
    guikit.run(test)
