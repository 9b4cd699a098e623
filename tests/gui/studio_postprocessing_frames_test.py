"""Recorded frames look like the view: a half-transparent bob in a frame, laid on a white page,
has the colour and size it has on the screen, and the frame has no transparent pixel; a frame
that cannot be written stops the recording with a message naming it."""
import os
import re
import subprocess
import sys

import guikit
import studio
from guikit import check
from studio_postprocessing_test import Dialog, status_step

# the bob, magenta at 50 % transparency over the white background
PINK = lambda r, g, b: r > 150 and b > 150 and abs(r - b) < 40 and g < r - 25


def bob_look(image, box, skip=(0, 0, 0, 0)):
    """(pixel count, mean green) of the bob's pixels in box, leaving out the box skip."""
    n = green = 0
    x0, y0, w, h = box
    sx, sy, sw, sh = skip
    for y in range(y0, y0 + h):
        for x in range(x0, x0 + w):
            if sx <= x < sx + sw and sy <= y < sy + sh:
                continue
            r, g, b = image.pixel(x, y)
            if PINK(r, g, b):
                n, green = n + 1, green + g
    return n, (green / n if n else None)


def test(kit):
    with open(studio.data("post_pendulum.tvd")) as f:
        model_text = f.read().replace("transparency: 0", "transparency: 50")
    folder = studio.model_folder(kit, "frames model", [])
    model = os.path.join(folder, "pendulum.tvd")
    with open(model, "w") as f:
        f.write(model_text)
    app = studio.start(kit, [sys.argv[1], model])
    app.wait_main_window("^" + re.escape(model) + "$", 30)
    app.menu("Display", "XZ Plane")
    app.menu("Solver", "Run")
    app.wait_message("^Info\nImport of results successful$", timeout=60)
    app.menu("Display", "Postprocessing")
    dialog = Dialog(kit, app)
    skip = dialog.window.geometry()

    # Record from the first step; the screen then shows the last one, frame 51
    dialog.click("Rewind")
    kit.screenshot_when("rewound", lambda i: status_step(app, i) == 0, 10)
    frames = os.path.join(kit.shots, "frames")
    os.makedirs(frames)
    dialog.click("Record")
    kit.file_dialog("^select output directory for PNG frames$", frames)
    last = os.path.join(frames, "frame_0051.png")
    check(guikit.wait_for(lambda: os.path.exists(last), 60), "no frame_0051.png in %s: %s" % (
        frames, sorted(os.listdir(frames))))
    x, y, w, h = app.window.geometry()
    view = (x + 4, y + 60, w - 8, h - 100)
    looks = []

    def steady(image):
        looks.append(bob_look(image, view, skip) if status_step(app, image) == 50 else None)
        return len(looks) > 1 and looks[-1] and looks[-1] == looks[-2]
    screen = kit.screenshot_when("last-step", steady, 15)
    on_screen = bob_look(screen, view, skip)
    check(on_screen[0] > 500, "no bob on the screen (%s)" % screen.path)

    def identify(fmt, path):
        return subprocess.run(["/usr/bin/identify", "-format", fmt, path], capture_output=True,
                              text=True, timeout=30).stdout
    # written whole before it is read
    check(guikit.wait_for(lambda: identify("%m", last) == "PNG", 10), "frame 51 is no PNG")
    check(identify("%[opaque]", last).lower() == "true", "frame 51 has transparent pixels")
    page = os.path.join(kit.shots, "frame-on-white.png")
    subprocess.run([guikit.CONVERT, last, "-background", "white", "-flatten", page], check=True,
                   timeout=30)
    frame = guikit.Image.load(page)
    in_frame = bob_look(frame, (0, 0, frame.width, frame.height))
    check(abs(in_frame[0] - on_screen[0]) < 0.1 * on_screen[0] and
          abs(in_frame[1] - on_screen[1]) < 12,
          "the bob has %d pixels of mean green %.0f in the frame, %d of %.0f on the screen "
          "(%s, %s)" % (in_frame[0], in_frame[1] or -1, on_screen[0], on_screen[1], page,
                        screen.path))

    # a folder where the first frame cannot be written, whoever runs the test (its name is a
    # link into a folder that does not exist): one message, no later frame
    blocked = os.path.join(kit.shots, "blocked")
    os.makedirs(blocked)
    os.symlink(os.path.join(kit.shots, "no such folder", "frame.png"),
               os.path.join(blocked, "frame_0001.png"))
    dialog.click("Rewind")
    kit.screenshot_when("rewound-again", lambda i: status_step(app, i) == 0, 10)
    before = len(app.messages())
    dialog.click("Record")
    kit.file_dialog("^select output directory for PNG frames$", blocked)
    app.wait_message("^Error:\nThe frame >>" + re.escape(os.path.join(blocked, "frame_0001.png"))
                     + "<< could not be written!\nRecording was stopped.$", after=before,
                     timeout=20)
    shot = kit.screenshot("stopped")
    check(status_step(app, shot) == 0, "the recording went on: %r" % shot.text(app.status_box()))
    # (the writer takes away the link of the frame it could not write)
    check(set(os.listdir(blocked)) <= {"frame_0001.png"} and not os.path.exists(
        os.path.join(kit.shots, "no such folder")), "frames %s" % os.listdir(blocked))
    check(len(app.messages()) - before == 1, "messages %r" % app.messages()[before:])
    check(app.program.running(), "the studio ended")
    dialog.window.close()
    check(guikit.wait_for(lambda: kit.no_window("^Postprocessing$"), 10), "the dialog stays")
    app.exit()


guikit.run(test)
