"""Every measure type the measure dialog offers, built on the vehicle model from the model
tree: the saved model keeps what was entered, the solver input carries each type with the keys
the solver reads, and the solver accepts them (exit code 2). The first dialogs refuse bad
entries with their messages (read from the message log) and stay open."""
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
MEASURES_ROW = 21  # 5 bodies and 4 joints above; a new measure goes below its category

# name, body 1 and body 2 (entries of their choices), type entry with body 2 "GROUND" (7 types)
# or not (4), fields of the settings page, arrow presses in its radio row, the saved fields and
# the solver-input lines
MEASURES = [
    ("chassis height", 0, 0, 0, ["0,0,0.5", "0, 0, 0"], 2,
     {"type": "displacement", "component": "3",
      "location_body1": "0.000000, 0.000000, 0.500000", "use_initial_value": "1"},
     "Measure Translational\n\t MeasureName = chassis_height\n\t MeasureID = 1\n"
     "\t BodyIDs = 1,0\n\t MeasureMode = disp\n\t MeasureCoordinate = Z\n"
     "\t MeasureLocation_Body1 = 0.000000,0.000000,0.500000\n"
     "\t MeasureLocation_Body2 = 0.000000,0.000000,0.000000\n"
     "\t UseInitialValueAsOffset = yes\nEndMeasure\n"),
    ("chassis speed", 0, 0, 1, ["0,0,0.5", "0,0,0"], 0,
     {"type": "velocity", "component": "1"},
     "\t MeasureMode = vel\n\t MeasureCoordinate = X\n"),
    ("chassis heave acc", 0, 0, 4, ["0,0,0.5", "0,0,0"], 2,
     {"type": "acceleration", "component": "3"},
     "\t MeasureMode = acc\n\t MeasureCoordinate = Z\n"),
    ("wheel spin", 1, 1, 2, ["1,0,0", "1,0,0", "0,0,1"], 0,
     {"type": "angle", "vector_body1": "1.000000, 0.000000, 0.000000",
      "vector2_body2": "0.000000, 0.000000, 1.000000", "use_initial_value": "0"},
     "Measure Rotational\n\t MeasureName = wheel_spin\n\t MeasureID = 4\n\t BodyIDs = 2,1\n"
     "\t MeasureCoordinate = Angle\n\t MeasureVec = 1.000000,0.000000,0.000000\n"
     "\t MeasurePlaneVec1 = 1.000000,0.000000,0.000000\n"
     "\t MeasurePlaneVec2 = 0.000000,0.000000,1.000000\n"
     "\t UseInitialValueAsOffset = no\nEndMeasure\n"),
    ("wheel spin rate", 1, 1, 3, ["1,0,0", "1,0,0", "0,0,1"], 0,
     {"type": "angular velocity"}, "\t MeasureCoordinate = AngleVel\n"),
    ("chassis e1", 0, 0, 5, [], 1, {"type": "euler parameter", "EulerParameterIndex": "1"},
     "Measure EP\n\t MeasureName = chassis_e1\n\t MeasureID = 6\n\t BodyIDs = 1,0\n"
     "\t EulerParameterIndex = 1\n\t IsStateMeasure  = yes\nEndMeasure\n"),
    ("chassis e3 rate", 0, 0, 6, [], 3,
     {"type": "time der. euler parameter", "EulerParameterIndex": "3"},
     "\t EulerParameterIndex = 3\n\t IsStateMeasure  = no\nEndMeasure\n"),
]


def test(kit):
    folder = studio.model_folder(kit, "measures", [])
    model = os.path.join(folder, "vehicle.tvd")
    vehicle_model.write(model)
    app = studio.start(kit, [STUDIO, model])
    app.wait_main_window("^" + re.escape(model) + "$", 20)

    for number, (name, body1, body2, kind, fields, moves, _, _) in enumerate(MEASURES):
        tree_create(app, MEASURES_ROW)
        form = Form(kit, "Measure")
        first = number == 0
        if first:
            kit.screenshot("measure-general")
            refused(app, form, form.ok, ("Database info:", "Please select body 1!"))
        form.fill(0, name, enter=number != 1)
        if number == 1:            # the name of the first measure
            form.fill(0, "chassis height", enter=False)
            refused(app, form, form.ok,
                    ("Database info:", "Measure name is already used in database!"),
                    ("Database info:", "Set a name which is not already used!"))
            form.fill(0, name)
        form.choose(1, body1)
        if first:
            refused(app, form, form.ok, ("Database info:", "Please select body 2!"))
            refused(app, form, lambda: form.choose(2, 1),
                    ("Error!", "Body 1 and Body 2 must be different"))
            refused(app, form, form.ok, ("Database info:", "Please select body 1!"))
            form.choose(2, 0, current=1)
        else:
            form.choose(2, body2)
        form.choose(3, kind)
        if number == 3:
            form.goto(4)
            form.window.key("space")   # no offset
        if first:
            kit.screenshot("measure-general-filled")
        form.window.key("ctrl+Next")   # the settings page; the focus on its first field
        form.at = 0
        if first:
            refused(app, form, lambda: form.fill(0, "1,2", enter=False) or form.ok(),
                    ("Database info:", "Please define a point on body 1!"))
        if number == 3:
            form.fill(0, fields[0])
            form.fill(1, fields[1])
            refused(app, form, lambda: form.fill(2, "0,0,0", enter=False) or form.ok(),
                    ("Database info:", "Please define a vector on body 2!"))
            form.fill(2, "0.0002,0,1", enter=False)
            refused(app, form, form.ok,
                    ("Database info:",
                     "Vector 1 and vector2 on body 2 must be perpendicular to each other!"))
        for index, text in enumerate(fields):
            form.fill(index, text, enter=index != len(fields) - 1)
        if moves:
            form.goto(len(fields))
            form.window.key(*(["Right"] * moves), delay=0.1)
        if number in (0, 3, 5):
            kit.screenshot("measure-%s" % name.replace(" ", "-"))
        form.ok()
        form.closed()

    def saved():
        stamp = os.stat(model).st_mtime_ns
        app.menu("Project", "Save")
        check(guikit.wait_for(lambda: os.stat(model).st_mtime_ns != stamp, 10),
              "Save wrote no model")
        with open(model, "rb") as f:
            return f.read()

    # each measure opened again and OK without a change keeps the saved model byte for byte
    first = saved()
    for row in range(MEASURES_ROW + 1, MEASURES_ROW + 1 + len(MEASURES)):
        tree_create(app, row)      # an element's menu begins with "modify"
        form = Form(kit, "Measure")
        form.ok()
        form.closed()
    check(saved() == first, "modify and OK changed the saved measures")

    before = len(app.messages())
    app.menu("Solver", "Write input file")
    tvs = os.path.join(folder, "vehicle.tvs")
    check(guikit.wait_for(lambda: os.path.exists(tvs), 10),
          "no %s; messages %r" % (tvs, app.messages()[before:]))
    with open(tvs) as f:
        solver_input = f.read()
    for name, body1, body2, _, _, _, saved, written in MEASURES:
        stored = name.replace(" ", "_")
        expect_fields(block(model, "$MEASURE:", stored),
                      dict(saved, body1=["Chassis", "Wheel1"][body1],
                           body2=["GROUND", "Chassis"][body2]), stored)
        at = solver_input.find("\t MeasureName = %s\n" % stored)
        check(at >= 0, "no measure %s in the solver input:\n%s" % (stored, solver_input))
        written_block = solver_input[solver_input.rfind("\nMeasure ", 0, at) + 1:
                                     solver_input.find("EndMeasure\n", at) + len("EndMeasure\n")]
        check(written in written_block, "measure %s is written without %r:\n%s"
              % (stored, written, written_block))

    run = subprocess.run([TALVERO, tvs, "SCREENANDFILE"], cwd=folder, capture_output=True,
                         text=True, timeout=120)
    check(run.returncode == 2, "talvero ended with %d:\n%s" % (run.returncode,
                                                             (run.stdout + run.stderr)[-3000:]))
    # every key the studio writes is one the solver knows
    check("WARNING" not in run.stdout, "talvero warns about the studio's input:\n%s" % run.stdout)
    check(os.path.exists(os.path.join(folder, "vehicle.mrf")), "talvero wrote no measure results")
    app.program.stop()


guikit.run(test)
