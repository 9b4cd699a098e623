"""A vehicle on four tyres run from the studio and played back: the tyre forces show as red
arrows at the wheels; at the last step the chassis has driven off on the screen,
and with "Body To Follow:" set to the chassis, Play keeps it at the view's centre."""
import os
import sys

import guikit
import studio
from guikit import check
from studio_postprocessing_test import Dialog, status_step

TYRE_FILE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "mbs", "tire",
                         "tyrelib", "test", "data", "mf61_205_60R15.tir")
CYAN = lambda r, g, b: r < 40 and g > 70 and b > 70 and abs(g - b) < 20
RED = lambda r, g, b: r > 150 and g < 60 and b < 60
XYZ_AXES = "x_axis: %s\ny_axis: %s\nz_axis: 0, 0, 1\n"


def body(name, geometry, position, axes, colour, velocity, omega, mass, inertia):
    return ("$RIGID_BODY:\nname: %s\ngeometry: %s\nposition: %s\n" % (name, geometry, position) +
            XYZ_AXES % axes + "color: %s   255\ntransparency: 0\n" % colour +
            "initial velocity: %s\ninitial omega: %s\nconsider vel inertia forces: 1\n"
            "mass: %s\nCOG: %s\ninertia: %s\n" % (velocity, omega, mass, position, inertia) +
            "i1_axis: %s\ni2_axis: %s\ni3_axis: 0, 0, 1\n\n" % axes)


def vehicle_model():
    """Chassis and four wheels (spin axis y, turned so that it points left for the tyres),
    each on a revolute joint, rolling at 10 m/s on its tyre."""
    text = body("Chassis", "Box 3.0 1.4 0.4", "0, 0, 0.5", ("1, 0, 0", "0, 1, 0"), "0 190 190",
                "10, 0, 0", "0, 0, 0", 1400, "400, 1600, 1800")
    wheels = [(1.3, 0.75), (1.3, -0.75), (-1.3, 0.75), (-1.3, -0.75)]
    for i, (x, y) in enumerate(wheels, 1):
        text += body("Wheel%d" % i, "Cylinder 0.6 0.2", "%g, %g, 0.295" % (x, y),
                     ("-1, 0, 0", "0, -1, 0"), "40 40 40", "10, 0, 0", "0, 32.786885, 0", 15,
                     "0.5, 0.8, 0.5")
    for i, (x, y) in enumerate(wheels, 1):
        text += ("$CONSTRAINT:\nname: axle%d\nbody1: Wheel%d\nbody2: Chassis\ndx: 1\ndy: 1\n"
                 "dz: 1\nax: 1\nay: 0\naz: 1\nposition: %g, %g, 0.295\n" % (i, i, x, y) +
                 XYZ_AXES % ("-1, 0, 0", "0, -1, 0") + "\n")
    for i in range(1, 5):
        text += ("$FORCE_TireForce:\nname: tyre%d\nbody1: Wheel%d\npath2par: %s\nunit: meter\n\n"
                 % (i, i, os.path.abspath(TYRE_FILE)))
    text += ("$SOLVER:\nSimulationTimeBegin: 0\nSimulationTimeEnd: 0.3\nOutputTimeBegin: 0\n"
             "OutputTimeStepSize: 0.01\nSimulationMinTimeStep: 1e-14\n"
             "SimulationMaxTimeStep: 5e-3\nisExactOutputTimeEnforced: 1\n"
             "WriteConstraintForceResultFile: 0\nWriteForceResultFile: 1\n"
             "WriteStateResultFile: 1\nWriteVelocityResultFile: 0\n"
             "WriteAccelerationResultFile: 0\nWriteExtConstraintLagrangeResultFile: 0\n"
             "WriteMeasureResultFile: 0\nDebugLevel: 0\nDebugTimeBegin: 0\nDebugTimeEnd: 10\n"
             "useSimTimeInterval: 1\nIsInitialPositionFromFileUsed: 0\n"
             "IsInitialVelocityFromFileUsed: 0\nAlpha: -0.3\nMaxNumberOfInnerIterations: 10, 4\n"
             "GlobalErrorTolerance: 1e-05\nModifyNewmark: 1\n"
             "MaxNumOfTimeStepsUsingSameFactorizedJacobian: 0\nUsePardisoScalingAndMatching: 0\n"
             # arrows 0.4 mm per newton: standing up from the road, they reach above the wheels
             "\n$SETTINGS:\nbackground color: 255 255 255   255\nbounding mode: 0\n"
             "COG marker scale: 0.2\nconstraint icon scale: 0.2\nforce icon scale: 0.0004\n"
             "gravity_vector: 0.000, 0.000, -9.810\nEnd of activation period: 0.000000\n")
    return text


def test(kit):
    folder = studio.model_folder(kit, "vehicle run", [])
    model = os.path.join(folder, "vehicle.tvd")
    with open(model, "w") as f:
        f.write(vehicle_model())
    app = studio.start(kit, [sys.argv[1], model])
    app.wait_main_window("^" + guikit.re.escape(model) + "$", 30)
    app.menu("Display", "ISO View")
    app.menu("Solver", "Run")
    app.wait_message("^Info\nImport of results successful$", timeout=120)

    app.menu("Display", "Postprocessing")
    dialog = Dialog(kit, app)
    skip = dialog.window.geometry()
    x, y, w, h = app.window.geometry()
    view = (x + 4, y + 60, w - 8, h - 100)

    def chassis(image):
        xs = ys = n = 0
        for px in range(view[0], view[0] + view[2], 3):
            for py in range(view[1], view[1] + view[3], 3):
                inside = skip[0] <= px < skip[0] + skip[2] and skip[1] <= py < skip[1] + skip[3]
                if not inside and CYAN(*image.pixel(px, py)):
                    xs, ys, n = xs + px, ys + py, n + 1
        return (xs / n, ys / n) if n > 30 else None

    def at(step, label):
        last = [None]

        def settled(image):
            centre = chassis(image) if status_step(app, image) == step else None
            same = centre and last[0] and abs(centre[0] - last[0][0]) < 2
            last[0] = centre
            return same
        shot = kit.screenshot_when(label, settled, 15)
        check(status_step(app, shot) == step and chassis(shot), "no chassis at step %d (%s)" % (
            step, shot.path))
        return shot

    dialog.window.key("Home")
    start = at(0, "first-step")
    centre = chassis(start)
    arrows = start.fraction(view, RED, 2)
    check(arrows > 0.0005, "no tyre force arrows: %.5f of the view red (%s)" % (arrows, start.path))
    dialog.window.key("End")
    end = at(30, "last-step")
    moved = chassis(end)
    check(abs(moved[0] - centre[0]) + abs(moved[1] - centre[1]) > 60,
          "the chassis stayed at %s (from %s)" % (moved, centre))

    # the camera follows the chassis: Tab to "Body To Follow:", its list (GROUND, then the
    # bodies in model order), the chassis
    dialog.window.key("Home")
    at(0, "rewound")
    dialog.window.key("Tab", "Tab", "Tab", "space")
    check(kit.popup_shown(), "the list of bodies does not open")
    guikit._xdotool("key", "--delay", 80, "Down", "Return")
    check(kit.no_popups(10), "the list of bodies stays open")
    shot = kit.screenshot_when("chosen", lambda i: "Chassis" in i.text(skip), 10)
    check("Chassis" in shot.text(skip), "the chassis is not chosen (%s)" % shot.path)
    dialog.click("Play!")
    followed = at(30, "followed")
    check(abs(chassis(followed)[0] - centre[0]) < 25 and abs(chassis(followed)[1] - centre[1]) < 25,
          "the followed chassis is at %s, it started at %s (%s)" % (chassis(followed), centre,
                                                                  followed.path))
    app.exit()


guikit.run(test)
