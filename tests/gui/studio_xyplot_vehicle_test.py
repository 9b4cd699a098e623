"""The XY plot window after a run of the vehicle (four wheels on tyres, braked) from the studio:
with velocity results and without acceleration results the bodies list CM_position,
CM_velocity and CM_omega; the tyres and torques are listed with their channels; the vertical
force of the first tyre over time, read at the force slot after the four torques, is drawn
where the force result file puts it; on a second page its lateral force against the wheel's
lateral velocity is drawn in black, the legend naming it, and Apply renames it and draws it
cyan."""
import os
import sys

import guikit
import xyplot
from guikit import check
from xyplot import is_dark

TYRE_FILE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "mbs", "tire",
                         "tyrelib", "test", "data", "mf61_205_60R15.tir")


def test(kit):
    app, folder = xyplot.run_model(kit, sys.argv[1], "xy_vehicle.tvd", "vehicle",
                                   [("TYRE_PROPERTY_FILE", os.path.abspath(TYRE_FILE))])
    srf = os.path.join(folder, "vehicle.srf")
    app.menu("Display", "XYPlot")
    plot = xyplot.XYPlot(kit, srf)
    shot = kit.screenshot_when("vehicle-tree", lambda i: "tire (4)" in plot.tree_text(i), 8)
    tree = plot.tree_text(shot)
    for label in ("Rigid Bodies (5)", "Forces/Torques (0)", "forces generic (0)",
                  "torques generic (4)", "tire (4)", "contact (0)", "Measures (0)"):
        check(label in tree, "the result tree lacks %r: %r (%s)" % (label, tree, shot.path))

    # page 1: F_Vertical of tyre1 over time
    shot = plot.choose(["Down"] * 5 + ["plus", "Down", "plus", "Down", "Down", "Down"])
    tree = plot.tree_text(shot)
    # the chosen F_Vertical is drawn selected, the long name cut at the column's edge
    for label in ("tyre2", "tyre3", "tyre4", "F_Longitudinal", "F_Lateral", "M_Overturning",
                  "M_ReactionTorque", "M_AligningTorque"):
        check(label.replace("_", " ") in tree, "tyre1 lacks %r: %r" % (label, tree))
    plot.click("Add Layer")
    picture = plot.save(os.path.join(kit.shots, "vertical.png"))
    # the force file: gravity on, 21 header lines; torques 1-4, then tyres 5-8; entry 5 is the
    # vertical force on the wheel
    times, rows = xyplot.result_rows(os.path.join(folder, "vehicle.frf"), 21, 8)
    vertical = [row[4][5] for row in rows]
    check(max(vertical) - min(vertical) > 1.0, "the vertical force is constant: %s" % vertical)
    mapping = xyplot.Mapping(picture.width, picture.height, times, vertical)
    missed = mapping.missed(picture, times, vertical)
    check(not missed, "the curve misses the force samples %s (%s)" % (missed[:5], picture.path))

    # page 2: F_Lateral of tyre1 against the lateral velocity of Wheel1
    plot.click("New Plot")
    plot.choose(["Down"] * 5 + ["Down", "Down", "Down"])       # tyre1 > F_Lateral
    shot = plot.choose(["plus", "Down", "plus", "Down", "Down", "plus", "Down", "Down"],
                       as_x=True)                               # Wheel1 > CM_velocity > Y
    tree = plot.tree_text(shot)
    groups = [g for g in ("CM position", "CM velocity", "CM acceleration", "CM omega",
                          "CM alpha") if g in tree]
    check(groups == ["CM position", "CM velocity", "CM omega"],
          "Wheel1's groups read %s: %r" % (groups, tree))
    plot.click("Add Layer")
    chart = plot.box(110, 100, 720, 480)
    page2 = kit.screenshot_when("lateral", lambda i: i.fraction(chart, is_dark, 1) > 0.0005, 5)
    check(page2.fraction(chart, is_dark, 1) > 0.0005, "no curve on page 2 (%s)" % page2.path)
    legend = plot.legend(page2).replace("_", " ").lower()
    check("tyre1/f lateral" in legend, "the legend reads %r" % legend)
    tabs = plot.tabs(page2)
    check("Plot (1)" in tabs and "Plot (2)" in tabs, "the tabs read %r" % tabs)

    # the layer's appearance: picked in the Layer choice, renamed and drawn cyan
    plot.click(xyplot.LAYER_CHOICE)
    plot.click(xyplot.LAYER_CHOICE)  # the popup's item under the pointer
    plot.click(xyplot.COLOUR_CHOICE)
    # the popup opens with no item lit: the first Down lights "black", the fifth "cyan"
    plot.window.key("Down", "Down", "Down", "Down", "Down", "Return")
    plot.click(xyplot.LAYER_NAME_FIELD)
    plot.window.type("lateral force")
    plot.click("Apply")
    cyan = lambda r, g, b: r < 90 and g > 200 and b > 200
    styled = kit.screenshot_when("applied", lambda i: i.fraction(chart, cyan, 1) > 0.0005, 5)
    check(styled.fraction(chart, cyan, 1) > 0.0005, "the curve is not cyan (%s)" % styled.path)
    check(styled.fraction(chart, is_dark, 1) < 0.0002, "a black curve is left (%s)" % styled.path)
    legend = plot.legend(styled).lower()
    check("lateral force" in legend, "the legend reads %r after Apply" % legend)
    check(not [m for m in app.messages() if m[0] == "Error!"], "messages: %r" % app.messages())
    app.exit()


guikit.run(test)
