"""The VTK canvas in a frame: nothing rendered before the frame shows, then a cone on the
background; a drag turns the camera; keys reach the interaction style ('w' wireframe, 's'
surface; 'q' and 'e' end nothing); a resize renders at the new size; the menu quits. A VTK
repeating timer runs its ticks on the canvas' timers and stops when destroyed."""
import sys

import guikit
from guikit import check, near

BACKGROUND = (26, 51, 102)   # the demo's background (0.1, 0.2, 0.4)


def is_cone(r, g, b):
    # the lit orange faces of the cone
    return r > 100 and r > 2 * g and b < 60


def test(kit):
    demo = kit.start([sys.argv[1]])
    window = demo.window("^talvero canvas demo$")
    check(guikit.wait_for(lambda: "rendering ready before show: no" in demo.stdout(), 5),
          "the canvas rendered before it was shown: " + demo.stdout())
    x, y, w, h = window.geometry()
    # the canvas: below the menu bar, the frame's client area
    canvas = (x + 5, y + 40, w - 10, h - 45)

    first = kit.screenshot_when("shown", lambda image: not image.is_uniform(canvas))
    check(not first.is_uniform(canvas), "the 3-D view is blank")
    check("File" in first.text((x, y, 120, 24)), "no menu bar above the view")
    check(first.fraction(canvas, near(BACKGROUND)) > 0.3, "no background colour in the view")
    cone_share = first.fraction(canvas, is_cone)
    check(cone_share > 0.05, "no cone in the view (%.3f of the pixels)" % cone_share)

    window.drag((w // 2, h // 2), (w // 2 + 150, h // 2 + 10))
    turned = kit.screenshot_settled("after-drag", canvas)
    check(turned.differs(first, canvas) > 0.02, "a drag across the view did not turn the camera")
    check(turned.fraction(canvas, near(BACKGROUND)) > 0.3, "background lost after the drag")

    # keys go to the interaction style: wireframe shows less of the cone, surface all of it
    window.click(w // 2, h - 20)
    window.key("w")
    wire = kit.screenshot_when("wireframe", lambda image: image.differs(turned, canvas) > 0.01, 5)
    check(wire.fraction(canvas, is_cone) < 0.5 * turned.fraction(canvas, is_cone),
          "'w' did not switch to wireframe")
    window.key("s", "q", "e")
    surface = kit.screenshot_when("surface", lambda image: image.differs(turned, canvas) < 0.01, 5)
    check(surface.differs(turned, canvas) < 0.01, "'s' did not switch back to surfaces")
    check(demo.running(), "the style's exit keys ended the program")

    window.resize(500, 400)
    check(guikit.wait_for(lambda: window.geometry()[2:] == (500, 400), 5),
          "the frame did not take the new size: %s" % (window.geometry(),))
    inner = (x + 5, y + 40, 490, 355)
    small = kit.screenshot_when("resized", lambda image: image.differs(turned, inner) > 0.02)
    check(small.fraction(inner, near(BACKGROUND)) > 0.3, "the resized view is not drawn")
    check(small.fraction(inner, lambda r, g, b: r > 100 and r > 2 * g) > 0.02,
          "no cone in the resized view")
    # the corner of the canvas is drawn at the new size
    check(near(BACKGROUND)(*small.pixel(x + 490, y + 390)),
          "the lower right corner of the resized view is %s" % (small.pixel(x + 490, y + 390),))

    window.menu(0, 0)   # File > Quit
    demo.expect_clean_exit(10)

    # five ticks of a repeating VTK timer, each turning the camera by 10 degrees
    turning = kit.start([sys.argv[1], "--turn"])
    window = turning.window("^talvero canvas demo$")
    check(guikit.wait_for(lambda: "turned 5 times" in turning.stdout(), 10),
          "the VTK timer did not tick five times: " + turning.stdout())
    ticked = kit.screenshot("turned-by-timer")
    check(ticked.differs(first, canvas) > 0.02, "the timer's ticks did not turn the camera")
    window.menu(0, 0)
    turning.expect_clean_exit(10)


guikit.run(test)
