"""The XY plot window after a run of the pendulum from the studio: the result tree lists the
imported channels; a body coordinate over time becomes a black curve on page 1 whose pixels
follow the state result file (it crosses zero where the .srf says), with legend and title; on a
second page a measure against a coordinate and a force over time follow in black and red;
Show/Hide and Delete act on the named layer, Enter in the title field applies it and deletes
nothing, and Save writes PNG, JPEG and BMP pictures of the page that show the curve; the grid
and the coordinate box switch; closing only hides the window; Delete Plot and New Plot number
the pages by their count."""
import os
import sys

import guikit
import xyplot
from guikit import check
from xyplot import Mapping, dark_near, is_dark, is_red


def state_results(path):
    """Times and the x coordinate of the first body, from a state result file."""
    times, rows = xyplot.result_rows(path, 18, 1)
    return times, [row[0][0] for row in rows]


def test(kit):
    app, folder = xyplot.run_model(kit, sys.argv[1], "xy_pendulum.tvd", "pendulum")
    srf = os.path.join(folder, "pendulum.srf")
    for ext in ("srf", "vrf", "arf", "frf", "mrf"):
        check(os.path.exists(os.path.join(folder, "pendulum." + ext)), "no ." + ext + " file")

    app.menu("Display", "XYPlot")
    plot = xyplot.XYPlot(kit, srf)
    xy, wx, wy, ww = plot.window, plot.x, plot.y, plot.w
    click, choose, tree_text = plot.click, plot.choose, plot.tree_text

    def field_text(image, box):
        return image.text(plot.box(*box), scale=3).strip()

    shot = kit.screenshot_when("xy-window", lambda i: "Forces/Torques (0)" in tree_text(i), 8)
    tree = tree_text(shot)
    for label in ("Rigid Bodies (1)", "Flexible Bodies (0)", "Forces/Torques (0)",
                  "forces_generic (1)", "torques generic (0)", "tire (0)", "contact (0)",
                  "Measure (1)"):
        check(label.replace("_", " ") in tree,
              "the result tree lacks %r: %r (%s)" % (label, tree, shot.path))
    # the strip's columns: X data, Y data, page buttons, representation, layer buttons
    controls = "\n".join(shot.text((wx + x0, wy + 655, x1 - x0, 240), scale=2)
                         for x0, x1 in ((0, 180), (180, 402), (397, 515), (676, 1146),
                                        (1146, 1280)))
    for label in ("X-Daten:", "Y-Data:", "Add Layer", "New Plot", "Delete Plot",
                  "Representation:", "Title:", "Continuity", "Line type:", "Line width:",
                  "Line colour:", "Y-Axis", "X-Axis", "solid", "black"):
        check(label in controls, "the control strip lacks %r: %r" % (label, controls))

    # page 1: x of Bob over time
    shot = choose(["plus", "Down", "plus", "Down", "plus", "Down"])
    tree = tree_text(shot)
    for label in ("Bob", "CM_position", "CM_velocity", "CM_acceleration", "CM_omega", "CM_alpha",
                  "magnitude"):
        check(label.replace("_", " ") in tree, "Bob's channels lack %r: %r" % (label, tree))
    # "Add as Y-Layer" names the new layer after the channel's path
    name_field = field_text(shot, (272, 720, 110, 32))
    check(name_field.startswith("Bob/CM_pos"), "the layer name field reads %r" % name_field)
    click("Add Layer")
    # Add Layer enables the layer buttons (drawn greyed out, which OCR does not read, before)
    labels = ("Apply", "Show/Hide Layer", "Delete Layer", "Delete all Layer")
    read = lambda image: image.text((wx + 1146, wy + 655, 134, 240), scale=2)
    buttons = read(kit.screenshot_when("layer-added", lambda image: all(
        label in read(image) for label in labels), 10))
    for label in ("Apply", "Show/Hide Layer", "Delete Layer", "Delete all Layer"):
        check(label in buttons, "the layer buttons read %r" % buttons)
    click(xyplot.TITLE_FIELD)
    xy.type("Pendulum swing")
    xy.key("Return")  # applies the title; deletes nothing

    def save(name):
        return plot.save(os.path.join(kit.shots, name), shot=name == "page1.png")

    times, xs = state_results(srf)
    picture = save("page1.png")
    mapping = Mapping(picture.width, picture.height, times, xs)
    check(picture.width > 900 and picture.height > 500, "page picture %dx%d" % (picture.width,
                                                                                picture.height))
    off = mapping.missed(picture, times[::4], xs[::4])
    check(not off, "the curve misses the samples %s (%s)" % (off[:5], picture.path))
    # where x changes sign the curve meets the line y = 0, and only there on that column
    crossings = [times[i] + (times[i + 1] - times[i]) * xs[i] / (xs[i] - xs[i + 1])
                 for i in range(len(xs) - 1) if xs[i] > 0 >= xs[i + 1] or xs[i] < 0 <= xs[i + 1]]
    check(crossings, "x of the pendulum never crosses zero: %s" % xs)
    for t in crossings:
        point = mapping.pixel(t, 0.0)
        check(dark_near(picture, point, 2), "no curve where x(t) crosses zero at t = %.4f, "
              "pixel %s (%s)" % (t, point, picture.path))
    t_far = times[0]  # x = 1 there: the zero line is empty at that column
    far = mapping.pixel(t_far + 0.02, 0.0)
    check(not dark_near(picture, far, 2), "curve pixels at %s where x is far from zero" % (far,))
    def title_read(image):
        return image.text((wx + 300, wy + 120, 500, 40), scale=2)
    screen = kit.screenshot_when("page1-curve", lambda i: "Pendulum" in title_read(i), 8)
    page_text = screen.text((wx + 5, wy + 60, 1060, 600), scale=2)
    legend = plot.legend(screen)
    for label, text in (("Pendulum swing", page_text), ("X-Axis", page_text),
                        ("Bob/CM_position/X", legend)):
        # OCR may read the small legend's capitals as small letters
        check(label.lower() in text.lower(),
              "page 1 lacks %r: %r (%s)" % (label, text, screen.path))
    for name in ("page1.jpg", "page1.bmp"):
        other = save(name)
        check((other.width, other.height) == (picture.width, picture.height),
              "%s is %dx%d" % (name, other.width, other.height))
        missing = mapping.missed(other, times[::10], xs[::10])
        check(not missing, "%s misses the curve at t = %s" % (name, missing[:5]))
    # the type follows the extension, ignoring case; any other extension or none gives BMP
    os.makedirs(os.path.join(kit.shots, "pictures.v1"))
    for name in ("PAGE1.PNG", "page1.JPEG", os.path.join("pictures.v1", "page1"), "page1.tif"):
        save(name)
    kinds = {"page1.bmp": b"BM", "page1.jpg": b"\xff\xd8\xff", "PAGE1.PNG": b"\x89PNG",
             "page1.png": b"\x89PNG", "page1.JPEG": b"\xff\xd8\xff",
             os.path.join("pictures.v1", "page1"): b"BM", "page1.tif": b"BM"}
    for name, magic in kinds.items():
        with open(os.path.join(kit.shots, name), "rb") as f:
            check(f.read(len(magic)) == magic, "%s is not of the type of its extension" % name)

    # View > Grid on/off: tick marks in place of the grid lines, and back
    chart1 = (wx + 110, wy + 100, 720, 480)
    grey = lambda r, g, b: r == g == b and 150 < r < 235
    with_grid = screen.fraction(chart1, grey, 1)
    xy.menu(1, 1, 2)
    ticks = kit.screenshot_when("grid-off", lambda i: i.fraction(chart1, grey, 1) < with_grid / 2, 5)
    check(ticks.fraction(chart1, grey, 1) < with_grid / 2, "the grid lines stay (%s)" % ticks.path)
    xy.menu(1, 1, 2)
    grid = kit.screenshot_when("grid-on", lambda i: i.fraction(chart1, grey, 1) > with_grid * 0.8, 5)
    check(grid.fraction(chart1, grey, 1) > with_grid * 0.8, "the grid does not come back")
    # View > Infobox on/off: the coordinate box shows the mouse position
    xy.menu(1, 0, 2)
    xy.click(500, 300)
    boxed = kit.screenshot_when("infobox", lambda i: "x =" in i.text((wx + 700, wy + 400, 380,
                                                                     250), scale=2), 5)
    check("x =" in boxed.text((wx + 700, wy + 400, 380, 250), scale=2),
          "no coordinate box (%s)" % boxed.path)

    # page 2: the measure against x, then the force over time in red
    click("New Plot")
    choose(["End", "plus", "Down", "plus", "Down"])        # Measure > Height > Value
    choose(["Down", "Down", "Down"], as_x=True)              # Bob > CM_position > X
    click("Add Layer")
    choose(["Down"] * 13 + ["plus", "Down", "plus", "Down", "Down"])  # side > Body1_FY
    click("Add Layer")
    chart = (wx + 110, wy + 100, 720, 480)
    shot = kit.screenshot_when("page2", lambda i: i.fraction(chart, is_red, 1) > 0.0005, 5)
    tabs = plot.tabs(shot)
    legend = plot.legend(shot).replace("_", " ")
    for label, text in (("Plot (1)", tabs), ("Plot (2)", tabs), ("Height/Value", legend),
                        ("side/Body1 FY", legend)):
        check(label.lower() in text.lower(),
              "page 2 lacks %r: %r (%s)" % (label, text, shot.path))
    black = is_dark
    check(shot.fraction(chart, is_red, 1) > 0.0005, "no red curve for the second layer")
    check(shot.fraction(chart, black, 1) > 0.0005, "no black curve for the first layer")

    # Show/Hide acts on the selected (second, red) layer only
    click("Show/Hide Layer")
    hidden = kit.screenshot_when("red-hidden", lambda i: i.fraction(chart, is_red, 1) == 0, 5)
    check(hidden.fraction(chart, is_red, 1) == 0, "the red layer stays shown")
    check(hidden.fraction(chart, black, 1) > 0.0005, "hiding the red layer hid the black one")
    click("Show/Hide Layer")
    shown = kit.screenshot_when("red-shown", lambda i: i.fraction(chart, is_red, 1) > 0.0005, 5)
    check(shown.fraction(chart, is_red, 1) > 0.0005, "the red layer does not come back")
    click("Delete Layer")
    deleted = kit.screenshot_when("red-deleted", lambda i: i.fraction(chart, is_red, 1) == 0, 5)
    check(deleted.fraction(chart, is_red, 1) == 0, "Delete Layer left the red layer")
    legend = plot.legend(deleted)
    check("Body1" not in legend and "Height" in legend, "legend after Delete: %r" % legend)
    check(deleted.fraction(chart, black, 1) > 0.0005, "Delete took the black layer too")

    # closing hides the window; XYPlot shows it again with its pages
    xy.menu(0, 1, 2)
    check(guikit.wait_for(lambda: kit.no_window(plot.title), 5),
          "File > Close leaves the window shown")
    app.menu("Display", "XYPlot")
    kit.window(plot.title, 10)
    again = kit.screenshot_when("shown-again", lambda i: "Plot (2)" in plot.tabs(i), 8)
    check("Plot (2)" in plot.tabs(again), "page 2 is gone: %r" % plot.tabs(again))
    check(again.fraction(chart, black, 1) > 0.0005, "page 2 lost its black layer")
    # Delete Plot takes the selected page 2; the next page is numbered by the count again
    click("Delete Plot")
    one = kit.screenshot_when("page2-deleted", lambda i: "Plot (2)" not in plot.tabs(i), 5)
    check("Plot (1)" in plot.tabs(one) and "Plot (2)" not in plot.tabs(one),
          "tabs after Delete Plot: %r" % plot.tabs(one))
    click("New Plot")
    two = kit.screenshot_when("page-added", lambda i: "Plot (2)" in plot.tabs(i), 5)
    check("Plot (2)" in plot.tabs(two), "tabs after New Plot: %r" % plot.tabs(two))
    check(two.fraction(chart, black, 1) < 0.0002, "the new page shows curves (%s)" % two.path)
    check(app.program.running(), "the studio ended")
    check(not [m for m in app.messages() if m[0] == "Error!"], "messages: %r" % app.messages())
    app.exit()


guikit.run(test)
