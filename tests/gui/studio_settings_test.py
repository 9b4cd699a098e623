"""The display settings dialog on a loaded model: a size that is no finite number above 0 and
box dimensions of another form or not finite turn their field yellow, and OK stays open over
them; accepted values turn it white and reach the saved model."""
import os
import sys

import guikit
import studio
from guikit import check
from studio_dialogs import Dialog

SETTINGS = {"box radio": (21, 139), "dimensions": (187, 174), "forces": (208, 471),
            "ok": (215, 517)}


def test(kit):
    folder = studio.model_folder(kit, "model", [(studio.data("geared_wheels.tvd"), "gears.tvd")])
    model = os.path.join(folder, "gears.tvd")
    app = studio.start(kit, [sys.argv[1], model])
    app.wait_main_window("^" + guikit.re.escape(model) + "$")
    app.menu("Settings", "Display")
    dialog = Dialog(kit, "Display settings", SETTINGS)
    kit.screenshot("settings")
    for text in ("nan", "inf", "1e400", "0", "-1"):
        dialog.enter("forces", text)
        dialog.expect_colour("forces", "yellow", "forces " + text)
    dialog.click("ok")
    check(not dialog.gone(2), "OK closed the dialog over a refused size")
    dialog.enter("forces", "0.5")
    dialog.expect_colour("forces", "white", "forces accepted")

    dialog.click("box radio")
    for text in ("1,2", "1,2,3,4", "nan,1,2", "1,inf,2"):
        dialog.enter("dimensions", text)
        dialog.expect_colour("dimensions", "yellow", "dimensions " + text)
    dialog.enter("dimensions", "10,20,30")
    # (the field is narrower than "10.0, 20.0, 30.0": the saved model shows the values)
    dialog.expect_colour("dimensions", "white", "dimensions accepted")
    dialog.click("ok")
    check(dialog.gone(), "OK left the dialog open")

    os.utime(model, (1, 1))
    app.menu("Project", "Save")
    check(guikit.wait_for(lambda: os.stat(model).st_mtime > 1, 10), "Save did not write")
    saved = open(model).read()
    check("force icon scale: 0.500000\n" in saved and "bounding mode: 1\n" in saved and
          "box dim: 10.000000, 20.000000, 30.000000\n" in saved, "the saved settings:\n" + saved)
    app.exit()


if __name__ == "__main__":
    guikit.run(test)
