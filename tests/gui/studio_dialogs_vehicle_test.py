"""The four-wheel vehicle of examples/vehicle.tvs finished in the studio: its chassis, wheels and
axle joints come from a model file, the gravity from the Settings menu, the four tyres and the
four brake torques from the model tree. The first dialog of each kind refuses bad entries with
its message (read from the message log) and stays open; the saved model and the solver input
hold what was entered, and the solver runs that input to its end (exit code 2)."""
import os
import re
import subprocess
import sys

import guikit
import studio
import vehicle_model
from dialogs import Form, refused, tree_create
from guikit import check
from studio_dialogs import block, expect_fields

STUDIO, TALVERO = sys.argv[1:3]

# rows of the model tree: 5 bodies, 4 joints; a new element goes below its category
ROW = {"torques generic": 17, "tire": 18}


def test(kit):
    folder = studio.model_folder(kit, "vehicle", [(vehicle_model.TYRE_FILE, "mf61_205_60R15.tir")])
    model = os.path.join(folder, "vehicle.tvd")
    vehicle_model.write(model)
    tyre = os.path.join(folder, "mf61_205_60R15.tir")
    app = studio.start(kit, [STUDIO, model])
    app.wait_main_window("^" + re.escape(model) + "$", 20)

    # ---- gravity: refusals keep the dialog open, also against Escape ----
    app.menu("Settings", "Gravity")
    form = Form(kit, "Gravity")
    kit.screenshot("gravity")
    refused(app, form, lambda: form.fill(1, "-1"),
            ("Database info:", "Only values larger than zero are allowed!"))
    form.fill(0, "0,0,-9.81,1", enter=False)
    form.ok()
    form.fill(0, "nan,0,-9.81", enter=False)
    form.window.key("Escape")
    form.fill(0, "1e400,0,0", enter=False)
    form.ok()
    check(form.window.exists(), "the gravity dialog closed on a refused vector")
    form.fill(1, "0.01")
    form.fill(0, "0, 0, -9.80665")
    kit.screenshot("gravity-accepted")
    form.window.key("Escape")      # Escape runs OK
    form.closed()

    # ---- tyres, one per wheel ----
    for i, (wheel, *_rest) in enumerate(vehicle_model.WHEELS):
        tree_create(app, ROW["tire"])
        form = Form(kit, "Tire Force")
        if i == 0:
            kit.screenshot("tire-force")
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
            kit.screenshot("generic-torque")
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
    for i, (wheel, *_rest) in enumerate(vehicle_model.WHEELS):
        expect_fields(block(model, "$FORCE_TireForce:", "tyre_%d" % (i + 1)),
                      {"body1": wheel, "path2par": tyre, "unit": "meter"}, "tyre %d" % (i + 1))
        expect_fields(block(model, "$FORCE_GenericTorque:", "brake_%d" % (i + 1)),
                      {"body1": wheel, "body2": "Chassis", "mode": "Body fixed",
                       "direction": "0.000000, 1.000000, 0.000000",
                       "TorqueExpression": "-parval[brake]"}, "brake %d" % (i + 1))
    with open(tvs) as f:
        solver_input = f.read()
    for piece in ["GravityAccVector = 0.000000, 0.000000, -9.807000\n",
                  "\t BodyIDs = 2, 0\n\t Path2TirePar = %s\n\t UnitSystem = meter\n" % tyre,
                  "\t BodyIDs = 2,1\n\t AxisType = BodyFixed\n\t Axis = 0.000000,1.000000,"
                  "0.000000\n\t TorqueExpression = -parval[brake]\n"]:
        check(piece in solver_input, "the solver input lacks %r:\n%s" % (piece, solver_input))

    run = subprocess.run([TALVERO, tvs, "SCREENANDFILE"], cwd=folder, capture_output=True,
                         text=True, timeout=120)
    check(run.returncode == 2, "talvero ended with %d:\n%s" % (run.returncode,
                                                             (run.stdout + run.stderr)[-3000:]))
    check(os.path.exists(os.path.join(folder, "vehicle.srf")), "talvero wrote no state results")
    app.program.stop()


guikit.run(test)
