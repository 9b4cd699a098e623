"""A model folder copied elsewhere, opened from another working folder: the mesh path stored
relative to the model file is read against the model's folder (the plate is drawn); a body whose
mesh file is gone is kept with all its data, drawn as a placeholder box, and the message says
so; Save writes both bodies and the joint that uses the kept one back as they were."""
import os
import re
import shutil
import sys

import guikit
import studio
from guikit import check
from studio_dialogs import block

AXES = ("x_axis: 1.00000000, 0.00000000, 0.00000000\ny_axis: 0.00000000, 1.00000000, 0.00000000\n"
        "z_axis:0.00000000, 0.00000000, 1.00000000\n")
PRINCIPAL = ("i1_axis: 1.00000000, 0.00000000, 0.00000000\n"
             "i2_axis: 0.00000000, 1.00000000, 0.00000000\n"
             "i3_axis: 0.00000000, 0.00000000, 1.00000000\n\n")


def body(name, geometry, position, colour, mass, inertia):
    return ("$RIGID_BODY:\nname: %s\ngeometry: %s\nposition: %s\n" % (name, geometry, position) +
            AXES + "color: %s   255\ntransparency: 0\n" % colour +
            "initial velocity: 0.000000, 0.000000, 0.000000\n"
            "initial omega: 0.000000, 0.000000, 0.000000\nconsider vel inertia forces: 1\n"
            "mass: %s\nCOG: %s\ninertia: %s\n" % (mass, position, inertia) + PRINCIPAL)


MODEL = (body("hull", "parts/hull.stl", "0.000000, 0.000000, 0.000000", "255 0 0", "12.500000",
              "1.000000, 2.000000, 3.000000") +
         body("plate", "plate.obj", "3.000000, 0.000000, 0.000000", "255 255 0", "1.000000",
              "0.100000, 0.100000, 0.100000") +
         "$CONSTRAINT:\nname: pivot\nbody1: hull\nbody2: GROUND\ndx: 1\ndy: 1\ndz: 1\nax: 0\n"
         "ay: 0\naz: 0\nposition: 0.000000, 0.000000, 0.000000\n" +
         AXES.replace("z_axis:", "z_axis: ") + "\n" +
         "$SETTINGS:\nbackground color: 255 255 255   255\nbounding mode: 0\n"
         "COG marker scale: 1.000000\nconstraint icon scale: 0.500000\n"
         "force icon scale: 0.500000\ngravity_vector: 0.000, 0.000, -9.810\n"
         "End of activation period: 0.000000\n\n")


def test(kit):
    folder = studio.model_folder(kit, "copied project", [(studio.data("plate.obj"), "plate.obj")])
    model = os.path.join(folder, "hull.tvd")
    with open(model, "w") as f:
        f.write(MODEL)
    elsewhere = os.path.join(kit.shots, "elsewhere")
    os.makedirs(elsewhere, exist_ok=True)
    app = studio.start(kit, [sys.argv[1], model], cwd=elsewhere)
    app.wait_main_window("^" + re.escape(model) + "$", 20)

    caption, text = app.wait_message("placeholder", timeout=20)
    mesh = os.path.join(folder, "parts", "hull.stl")
    check(caption == "Error while opening:" and
          text == "Unable to open the mesh file >>%s<< of the body hull! The body is kept with "
          "all its data and drawn as a placeholder box." % mesh, "message %r, %r" % (caption, text))
    app.expect_tree("tree", ["Rigid Bodies (2)", "hull", "plate", "pivot"])
    # the placeholder (red wire box) and the plate read from beside the model (yellow)
    red = lambda r, g, b: r > 150 and g < 90 and b < 90
    yellow = lambda r, g, b: r > 150 and g > 150 and b < 90
    drawn = lambda image: (image.fraction(app.view_box(), red) > 0.0005 and
                           image.fraction(app.view_box(), yellow) > 0.0001)
    shot = kit.screenshot_when("placeholder-and-plate", drawn, 10)
    check(drawn(shot), "the view lacks the placeholder or the plate (%s)" % shot.path)
    check(len(app.messages()) == 1, "messages: %r" % app.messages())

    # Save: both bodies and the joint come back as the file had them
    os.utime(model, (1, 1))
    app.menu("Project", "Save")
    check(guikit.wait_for(lambda: os.stat(model).st_mtime > 1, 10), "Save did not write the model")
    original = os.path.join(kit.shots, "original.tvd")
    with open(original, "w") as f:
        f.write(MODEL)
    for word, name in (("$RIGID_BODY:", "hull"), ("$RIGID_BODY:", "plate"),
                       ("$CONSTRAINT:", "pivot")):
        check(block(model, word, name) == block(original, word, name),
              "the saved %s differs:\n%r\n%r" % (name, block(model, word, name),
                                                 block(original, word, name)))

    # the saved file opened again still holds the body
    again = os.path.join(folder, "again.tvd")
    shutil.copyfile(model, again)
    before = len(app.messages())
    app.menu("Project", "Open")
    kit.file_dialog("^Select Talvero Model Database File$", again)
    check(guikit.wait_for(lambda: app.window.name() == again, 10), "title: %r" % app.window.name())
    app.wait_message("of the body hull! The body is kept", after=before, timeout=10)
    app.expect_tree("reopened", ["Rigid Bodies (2)", "hull", "plate", "pivot"])
    app.exit()


guikit.run(test)
