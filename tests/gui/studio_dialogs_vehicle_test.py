"""The four-wheel vehicle of examples/vehicle.tvs built in the studio from a model with only a
parameter and solver settings: the gravity from the Settings menu (its arrow follows each
accepted vector), the chassis and wheels through the rigid-body dialog, the axle joints through
the constraint dialog, then the four tyres, the four brake torques and a measure from the model
tree. The first dialog of each kind refuses bad entries with its message (read from the message
log) and stays open; the saved model and the solver input hold what was entered, and the solver
runs that input to its end (exit code 2) without warnings, to the poses of a run of the example
itself."""
import os
import re
import subprocess
import sys

import guikit
import studio
import vehicle_model
from dialogs import Form, refused, tree_create
from guikit import check
from studio_dialogs import (CONSTRAINT, RIGID_BODY, SIMPLE_GEOMETRY, Dialog, block, expect_fields,
                            tree_command)

STUDIO, TALVERO = sys.argv[1:3]
EXAMPLE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "examples",
                       "vehicle.tvs")

# rows of the model tree once the 5 bodies and 4 joints are there; a new element goes below its
# category
ROW = {"rigid bodies": 0, "generic": 8, "torques generic": 17, "tire": 18}
ROW["measures"] = ROW["tire"] + 4 + 1 + 2 + 4  # tyres; contact and external; brakes above


def final_poses(path):
    """The rows (position and rotation matrix of each body) of a state result file's last
    time."""
    with open(path) as f:
        lines = f.read().split("Data\n-----------------------------------\n", 1)[1].splitlines()
    last = max(i for i, line in enumerate(lines) if len(line.split()) == 1)
    return [[float(x) for x in line.split()] for line in lines[last + 1:] if line.strip()]


def build_body(app, kit, number, name, centre, omega, axes, mass, inertia, box):
    """A rigid body through its dialog: the frame, the mass properties and the initial
    velocities; the chassis gets a box from the simple-geometry dialog."""
    tree_command(app, ROW["rigid bodies"], 1)
    body = Dialog(kit, "Rigid Body", RIGID_BODY)
    body.enter("name", name)
    if number == 0:
        body.click("simple")
        simple = Dialog(kit, "Simple Geometry", SIMPLE_GEOMETRY)
        simple.choose("type", 4)  # Box
        for control, value in zip(("length", "width", "height"), box):
            simple.enter(control, value)
        simple.click("ok")
        check(simple.gone(), "the simple-geometry dialog stays")
    body.enter("position", centre)
    body.enter("x axis", axes[0])
    body.enter("y axis", axes[1])
    if number == 0:
        shot = kit.screenshot("rigid-body-%s" % name)
        check("Box 3.000000 1.500000 0.400000" in body.text_of("geometry", shot, 130),
              "the geometry reads %r" % body.text_of("geometry", shot, 130))
    body.click("computational tab")
    for control, value in (("mass", mass), ("cog", centre), ("inertia", inertia),
                           ("i1 axis", axes[0]), ("i2 axis", axes[1]),
                           ("velocity", vehicle_model.VELOCITY), ("omega", omega)):
        body.enter(control, value)
    if number == 1:  # a wheel: the steered frame
        body.expect_colour("i2 axis", "white", "rigid-body-%s-computational" % name)
    body.click("ok")
    check(body.gone(), "the body %s was not added: %r" % (name, app.messages()))


def build_axle(app, kit, number, wheel, centre, axes):
    """A revolute joint of the wheel on the chassis, free about the wheel's y axis."""
    tree_command(app, ROW["generic"], 1)
    joint = Dialog(kit, "Generic Constraint", CONSTRAINT)
    joint.enter("name", "axle%d" % (number + 1))
    joint.choose("body1", number + 2)  # Chassis, Wheel1, ...
    joint.choose("body2", 2)  # GROUND, Chassis, ...
    joint.click("ay")
    joint.enter("position", centre)
    joint.enter("x axis", axes[0])
    joint.enter("y axis", axes[1])
    if number == 0:
        shot = kit.screenshot("constraint-axle1")
        # the reader may take the 1 for an l
        check(re.search(wheel.replace("1", "[1lI|]"), joint.text_of("body1", shot)) and
              "Chassis" in joint.text_of("body2", shot),
              "the bodies: %r, %r" % (joint.text_of("body1", shot), joint.text_of("body2", shot)))
    joint.click("ok")
    check(joint.gone(), "the joint axle%d was not added: %r" % (number + 1, app.messages()))


def expect_axes(fields, typed, what):
    """The axes as typed, stored normalised to all digits."""
    for key, text in typed.items():
        stored = [float(v) for v in fields.get(key, "").split(",")]
        check(len(stored) == 3 and max(abs(a - float(b)) for a, b in zip(
            stored, text.split(","))) < 1e-7, "%s: %s %r, typed %r" % (what, key,
                                                                    fields.get(key), text))


def dialog_shot(kit, form, label):
    """A screenshot of the dialog once it is drawn: the pop-up menu that opened it gone and its
    OK button readable."""
    check(kit.no_popups(), "a pop-up menu stays open over the %s dialog" % form.title)
    drawn = lambda image: "OK" in image.text(form.window.geometry())
    shot = kit.screenshot_when(label, drawn, 10)
    check(drawn(shot), "the %s dialog is not drawn (%s)" % (form.title, shot.path))
    return shot


def test(kit):
    folder = studio.model_folder(kit, "vehicle", [(vehicle_model.TYRE_FILE, "mf61_205_60R15.tir")])
    model = os.path.join(folder, "vehicle.tvd")
    vehicle_model.write_settings(model)
    tyre = os.path.join(folder, "mf61_205_60R15.tir")
    app = studio.start(kit, [STUDIO, model])
    app.wait_main_window("^" + re.escape(model) + "$", 20)

    # ---- gravity: refusals keep the dialog open, also against Escape; the arrow in the view's
    # lower right corner follows each accepted vector ----
    x, y, w, h = app.view_box()
    corner = (x + w * 85 // 100, y + h * 85 // 100, w * 15 // 100, h * 15 // 100)
    black = guikit.near((0, 0, 0), 60)
    arrow = lambda image: image.fraction(corner, black, 1) > 0.002
    painted = lambda image: image.fraction(app.view_box(), guikit.near((255, 255, 255), 8)) > 0.5
    start = kit.screenshot_when("no-gravity", painted, 10)
    check(painted(start) and not arrow(start), "an arrow for a zero gravity (%s)" % start.path)
    app.menu("Settings", "Gravity")
    form = Form(kit, "Gravity")
    dialog_shot(kit, form, "gravity")
    refused(app, form, lambda: form.fill(1, "-1"),
            ("Database info:", "Only values larger than zero are allowed!"))
    form.fill(0, "9.81,0,0")
    along_x = kit.screenshot_when("gravity-arrow-x", arrow, 5)
    check(arrow(along_x), "no gravity arrow in the view's corner (%s)" % along_x.path)
    form.fill(0, "0,0,0")
    hidden = kit.screenshot_when("gravity-arrow-hidden", lambda image: not arrow(image), 5)
    check(not arrow(hidden), "the arrow stays for a zero gravity (%s)" % hidden.path)
    form.fill(0, "0,0,-9.81,1", enter=False)
    form.ok()
    form.fill(0, "nan,0,-9.81", enter=False)
    form.window.key("Escape")
    form.fill(0, "1e400,0,0", enter=False)
    form.ok()
    check(form.window.exists(), "the gravity dialog closed on a refused vector")
    form.fill(1, "0.01")
    form.fill(0, "0, 0, -9.80665")
    down = kit.screenshot_when("gravity-accepted", lambda image: arrow(image) and image.differs(
        along_x, corner) > 0.002, 5)
    check(arrow(down) and down.differs(along_x, corner) > 0.002,
          "the arrow does not turn from +x to -z (%s, %s)" % (along_x.path, down.path))
    form.window.key("Escape")  # Escape runs OK
    form.closed()

    # ---- the chassis and the wheels, each wheel on its axle joint ----
    for number, values in enumerate(vehicle_model.BODIES):
        build_body(app, kit, number, *values)
    for number, (wheel, centre, _, axes) in enumerate(vehicle_model.WHEELS):
        build_axle(app, kit, number, wheel, centre, axes)
    app.expect_tree("bodies-joints", ["Rigid Bodies (5)", "Wheel4", "Constraints (4)", "axle4"])

    # ---- tyres, one per wheel ----
    for i, (wheel, *_rest) in enumerate(vehicle_model.WHEELS):
        tree_create(app, ROW["tire"])
        form = Form(kit, "Tire Force")
        if i == 0:
            dialog_shot(kit, form, "tire-force")
            refused(app, form, form.ok, ("Database info:", "Please select body 1!"))
        form.fill(0, "tyre %d" % (i + 1))
        form.choose(1, i + 1)
        if i == 0:
            refused(app, form, form.ok,
                    ("Database info:", "Please select a tire parameter file!"))
            wrong = os.path.join(folder, "front.TIR")
            refused(app, form, lambda: form.fill(2, wrong),
                    ("Error while choosing parameter-file:",
                     "Only *.tir-Files are valid >>%s<< !" % wrong))
            refused(app, form, lambda: form.fill(2, os.path.join(folder, "100%", "x.tir")),
                    ("Error while choosing parameter-file:",
                     "A path must not contain \"%\" or control characters!"))
        form.fill(2, tyre, enter=False)
        form.choose(4, 1)          # meter
        if i == 0:
            kit.screenshot("tire-force-filled")
        form.ok()
        form.closed()
    tree_create(app, ROW["tire"])
    form = Form(kit, "Tire Force")
    form.fill(0, "tyre 1", enter=False)
    refused(app, form, form.ok, ("Database info:", "Force name is already used in database!"),
            ("Database info:", "Set a name which is not already used!"))
    form.window.key("Escape")
    form.closed()

    # ---- brake torques, one per wheel against the chassis ----
    for i, (wheel, *_rest) in enumerate(vehicle_model.WHEELS):
        tree_create(app, ROW["torques generic"])
        form = Form(kit, "Generic Torque")
        if i == 0:
            dialog_shot(kit, form, "generic-torque")
            refused(app, form, form.ok, ("Database info:", "Please select body 1!"))
            refused(app, form, lambda: form.fill(0, "brake%1"),
                    ("Database info:", "A name must not contain \"%\" or control characters!"))
        form.fill(0, "brake %d" % (i + 1))
        form.choose(1, i + 1)
        if i == 0:
            refused(app, form, lambda: form.choose(2, i + 1),
                    ("Error!", "Body 1 and Body 2 must be different"))
            form.choose(2, 0, current=i + 1)
        else:
            form.choose(2, 0)
        form.choose(3, 1)          # Body fixed
        if i == 0:
            for text in ["1,2", "nan,0,1", "0,1e400,0"]:
                refused(app, form, lambda: form.fill(4, text),
                        ("Error!", "Direction: Three double values are requested separated "
                                   "by a comma"))
            refused(app, form, lambda: form.fill(4, "0,0,0"),
                    ("Error!", "It is not possible to set the three double values of the axis "
                               "vector to zero"))
            refused(app, form, form.ok,
                    ("Error!", "It is not possible to set the three double values of the axis "
                               "vector to zero"))
            form.goto(5)
            refused(app, form, lambda: form.window.key("ctrl+a", "BackSpace", "Return"),
                    ("Database info:", "Please define an expression!"))
        form.fill(4, "0, 5, 0")
        form.fill(5, "-parval[brake]", enter=False)
        if i == 0:
            kit.screenshot("generic-torque-filled")
        form.ok()
        form.closed()

    # ---- a measure: the chassis speed ----
    tree_create(app, ROW["measures"])
    form = Form(kit, "Measure")
    dialog_shot(kit, form, "measure")
    form.fill(0, "chassis speed")
    form.choose(1, 0)              # Chassis
    form.choose(2, 0)              # GROUND
    form.choose(3, 1)              # velocity
    kit.screenshot("measure-filled")
    form.window.key("ctrl+Next")   # the settings page; the focus on its first field
    form.at = 0
    form.fill(0, "0,0,0.5")
    form.fill(1, "0,0,0", enter=False)
    kit.screenshot("measure-translational")
    form.ok()
    form.closed()

    # (the selected category is beyond the text reader)
    app.expect_tree("tree", ["Forces/Torques (8)", "brake_4", "tire (4)"])
    # the first tyre and brake opened again: OK without a change keeps the saved model
    def saved():
        stamp = os.stat(model).st_mtime_ns
        app.menu("Project", "Save")
        check(guikit.wait_for(lambda: os.stat(model).st_mtime_ns != stamp, 10),
              "Save wrote no model")
        with open(model, "rb") as f:
            return f.read()

    first = saved()
    for title, row in [("Tire Force", ROW["tire"] + 4 + 1), ("Generic Torque",
                                                            ROW["torques generic"] + 1)]:
        tree_create(app, row)      # an element's menu begins with "modify"
        form = Form(kit, title)
        form.ok()
        form.closed()
    check(saved() == first, "modify and OK changed the saved tyre or brake")

    before = len(app.messages())
    app.menu("Solver", "Write input file")
    tvs = os.path.join(folder, "vehicle.tvs")
    check(guikit.wait_for(lambda: os.path.exists(tvs), 10),
          "no %s; messages %r" % (tvs, app.messages()[before:]))
    with open(model) as f:
        saved = f.read()
    check("gravity_vector: 0.000, 0.000, -9.807\nEnd of activation period: 0.010000\n" in saved,
          "the saved gravity:\n%s" % saved[-400:])
    for name, centre, omega, (x_axis, y_axis), mass, inertia, _ in vehicle_model.BODIES:
        fields = block(model, "$RIGID_BODY:", name)
        expect_fields(fields, {
            "position": centre, "initial velocity": vehicle_model.VELOCITY,
            "initial omega": omega, "mass": mass, "COG": centre, "inertia": inertia}, name)
        expect_axes(fields, {"x_axis": x_axis, "y_axis": y_axis, "i1_axis": x_axis,
                             "i2_axis": y_axis}, name)
    check(block(model, "$RIGID_BODY:", "Chassis")["geometry"] == "Box 3.000000 1.500000 0.400000",
          "the chassis' geometry: %r" % block(model, "$RIGID_BODY:", "Chassis")["geometry"])
    for i, (wheel, centre, _, (x_axis, y_axis)) in enumerate(vehicle_model.WHEELS):
        expect_fields(block(model, "$CONSTRAINT:", "axle%d" % (i + 1)), {
            "body1": wheel, "body2": "Chassis", "dx": "1", "dy": "1", "dz": "1", "ax": "1",
            "ay": "0", "az": "1", "position": centre}, "axle%d" % (i + 1))
        expect_axes(block(model, "$CONSTRAINT:", "axle%d" % (i + 1)),
                    {"x_axis": x_axis, "y_axis": y_axis}, "axle%d" % (i + 1))
        # the tyre file beside the model is stored relative to it
        expect_fields(block(model, "$FORCE_TireForce:", "tyre_%d" % (i + 1)),
                      {"body1": wheel, "path2par": os.path.basename(tyre), "unit": "meter"},
                      "tyre %d" % (i + 1))
        expect_fields(block(model, "$FORCE_GenericTorque:", "brake_%d" % (i + 1)),
                      {"body1": wheel, "body2": "Chassis", "mode": "Body fixed",
                       "direction": "0.000000, 1.000000, 0.000000",
                       "TorqueExpression": "-parval[brake]"}, "brake %d" % (i + 1))
    expect_fields(block(model, "$MEASURE:", "chassis_speed"),
                  {"body1": "Chassis", "body2": "GROUND", "type": "velocity", "component": "1"},
                  "chassis speed")
    with open(tvs) as f:
        solver_input = f.read()
    for piece in ["GravityAccVector = 0.000000, 0.000000, -9.807000\n",
                  "\t BodyIDs = 2, 0\n\t Path2TirePar = %s\n\t UnitSystem = meter\n" % tyre,
                  "\t BodyIDs = 2,1\n\t AxisType = BodyFixed\n\t Axis = 0.000000,1.000000,"
                  "0.000000\n\t TorqueExpression = -parval[brake]\n",
                  "\t BodyIDs = 1,0\n\t MeasureMode = vel\n\t MeasureCoordinate = X\n"]:
        check(piece in solver_input, "the solver input lacks %r:\n%s" % (piece, solver_input))
    for header, count in [("Body Rigid_EulerParameter_PAI", 5), ("Constraint Generic", 4),
                          ("Force TireForce", 4), ("Force GenericTorque", 4),
                          ("Force Gravity", 1), ("Measure Translational", 1)]:
        check(solver_input.count("\n%s\n" % header) == count,
              "the solver input has not %d of %r" % (count, header))

    run = subprocess.run([TALVERO, tvs, "SCREENANDFILE"], cwd=folder, capture_output=True,
                         text=True, timeout=120)
    check(run.returncode == 2, "talvero ended with %d:\n%s" % (run.returncode,
                                                             (run.stdout + run.stderr)[-3000:]))
    check("WARNING" not in run.stdout, "talvero warns about the studio's input:\n%s" % run.stdout)
    check(os.path.exists(os.path.join(folder, "vehicle.mrf")), "talvero wrote no measure results")

    # the example, with the same end time and gravity, run beside it: the same poses at the end
    with open(EXAMPLE) as f:
        example = f.read()
    for old, new in [("SimulationTimeEnd = 0.2", "SimulationTimeEnd = 0.05"),
                     ("GravityAccVector = 0, 0, -9.81",
                      "GravityAccVector = 0, 0, -9.807\n\tActivationTime = 0.01"),
                     ("../../mbs/tire/tyrelib/test/data/mf61_205_60R15.tir", tyre)]:
        check(old in example, "the example lacks %r" % old)
        example = example.replace(old, new)
    os.makedirs(os.path.join(folder, "example"))
    with open(os.path.join(folder, "example", "vehicle.tvs"), "w") as f:
        f.write(example)
    reference = subprocess.run([TALVERO, "vehicle.tvs", "SCREENANDFILE"],
                               cwd=os.path.join(folder, "example"), capture_output=True,
                               text=True, timeout=120)
    check(reference.returncode == 2, "the example ended with %d" % reference.returncode)
    built = final_poses(os.path.join(folder, "vehicle.srf"))
    expected = final_poses(os.path.join(folder, "example", "vehicle.srf"))
    check(len(built) == len(expected) == 5, "%d and %d bodies" % (len(built), len(expected)))
    worst = max(abs(a - b) for row, other in zip(built, expected) for a, b in zip(row, other))
    # the solver settings the studio writes differ a little from the example's defaults
    check(worst < 1e-3, "the built vehicle ends %g away from the example:\n%r\n%r"
          % (worst, built, expected))
    app.program.stop()


guikit.run(test)
