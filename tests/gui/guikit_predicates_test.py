"""The kit's own verdicts on small images and texts with known answers: every GUI test's checks
rest on them. No display is needed."""
import os
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import guikit  # noqa: E402
import studio  # noqa: E402

WHITE, BLACK, RED = (255, 255, 255), (0, 0, 0), (200, 30, 30)


def image(width, height, fill=WHITE, spots=()):
    """An image of one colour with the pixels of spots ((x, y, colour), ...) set."""
    data = bytearray(bytes(fill) * (width * height))
    for x, y, colour in spots:
        i = 3 * (y * width + x)
        data[i:i + 3] = bytes(colour)
    return guikit.Image("memory", width, height, bytes(data))


class ImagePredicates(unittest.TestCase):
    def test_differs(self):
        base = image(10, 10)
        # (other image, box, tolerance, share of the box's pixels that differ)
        cases = [
            (image(10, 10), (0, 0, 10, 10), 24, 0.0),
            (image(10, 10, spots=[(3, 4, BLACK)]), (0, 0, 10, 10), 24, 0.01),
            (image(10, 10, spots=[(3, 4, BLACK)]), (0, 0, 5, 5), 24, 1 / 25),
            (image(10, 10, spots=[(3, 4, BLACK)]), (5, 5, 5, 5), 24, 0.0),
            # one channel beyond the tolerance is enough; at the tolerance is no difference
            (image(10, 10, spots=[(0, 0, (255, 230, 255))]), (0, 0, 10, 10), 24, 0.01),
            (image(10, 10, spots=[(0, 0, (255, 231, 255))]), (0, 0, 10, 10), 24, 0.0),
            (image(10, 10, spots=[(0, 0, (231, 231, 231))]), (0, 0, 10, 10), 24, 0.0),
            (image(10, 10, spots=[(0, 0, (230, 255, 255))]), (0, 0, 10, 10), 0, 0.01),
            # a box reaching out of the image counts only its inside
            (image(10, 10, spots=[(9, 9, BLACK)]), (8, 8, 10, 10), 24, 0.25),
            (image(10, 10, spots=[(9, 9, BLACK)]), (20, 20, 5, 5), 24, 0.0),
            (image(10, 10, BLACK), (0, 0, 10, 10), 24, 1.0),
        ]
        for other, box, tolerance, share in cases:
            with self.subTest(box=box, tolerance=tolerance, share=share):
                self.assertAlmostEqual(base.differs(other, box, tolerance), share)
                self.assertAlmostEqual(other.differs(base, box, tolerance), share)

    def test_fraction(self):
        # a red left half (x < 4) of an 8 x 4 image
        half = image(8, 4, spots=[(x, y, RED) for x in range(4) for y in range(4)])
        red = guikit.near(RED)
        # (box, step, share)
        cases = [((0, 0, 8, 4), 1, 0.5), ((0, 0, 8, 4), 2, 0.5), ((0, 0, 4, 4), 1, 1.0),
                 ((4, 0, 4, 4), 1, 0.0), ((2, 0, 4, 4), 1, 0.5), ((3, 0, 2, 1), 1, 0.5),
                 # every 3rd pixel from the box's corner: x 0 and 3 red, 6 not
                 ((0, 0, 8, 4), 3, 2 / 3), ((-4, -4, 8, 8), 1, 1.0), ((10, 10, 4, 4), 1, 0.0)]
        for box, step, share in cases:
            with self.subTest(box=box, step=step):
                self.assertAlmostEqual(half.fraction(box, red, step), share)

    def test_near(self):
        # (pixel, tolerance, near RED)
        cases = [(RED, 0, True), ((212, 18, 42), 12, True), ((213, 30, 30), 12, False),
                 ((200, 30, 17), 12, False), ((188, 42, 18), 12, True)]
        for pixel, tolerance, expected in cases:
            with self.subTest(pixel=pixel, tolerance=tolerance):
                self.assertEqual(guikit.near(RED, tolerance)(*pixel), expected)

    def test_is_uniform(self):
        one_off = image(20, 10, spots=[(5, 5, BLACK)])  # 199 of 200 white
        # (image, box, spread, uniform)
        cases = [(image(20, 10), (0, 0, 20, 10), 0.995, True),
                 (image(20, 10, BLACK), (0, 0, 20, 10), 0.995, True),
                 (one_off, (0, 0, 20, 10), 0.995, True),
                 (one_off, (0, 0, 20, 10), 0.999, False),
                 (one_off, (0, 0, 10, 10), 0.995, False),
                 (one_off, (10, 0, 10, 10), 0.999, True),
                 (image(2, 1, spots=[(0, 0, BLACK)]), (0, 0, 2, 1), 0.5, True),
                 (image(3, 1, spots=[(0, 0, BLACK), (1, 0, RED)]), (0, 0, 3, 1), 0.5, False),
                 (one_off, (30, 30, 5, 5), 0.995, True)]
        for picture, box, spread, uniform in cases:
            with self.subTest(box=box, spread=spread, uniform=uniform):
                self.assertEqual(picture.is_uniform(box, spread), uniform)

    def test_colours_crop_pixel(self):
        picture = image(4, 3, spots=[(1, 1, RED), (3, 2, BLACK)])
        self.assertEqual(picture.colours((0, 0, 4, 3)), {WHITE: 10, RED: 1, BLACK: 1})
        self.assertEqual(picture.pixel(1, 1), RED)
        self.assertEqual(picture.pixel(3, 2), BLACK)
        part = picture.crop((1, 1, 10, 10))  # clipped to the image
        self.assertEqual((part.width, part.height), (3, 2))
        self.assertEqual(part.pixel(0, 0), RED)
        self.assertEqual(part.pixel(2, 1), BLACK)
        self.assertEqual(list(picture.pixels((0, 0, 4, 3), step=2)),
                         [WHITE, WHITE, WHITE, WHITE])

    def test_load_reads_the_pixels_of_a_file(self):
        if not os.path.exists(guikit.CONVERT):
            self.skipTest("ImageMagick is not installed")
        with tempfile.TemporaryDirectory() as folder:
            path = os.path.join(folder, "spots.png")
            ppm = b"P6\n3 2\n255\n" + bytes(RED + WHITE + BLACK + BLACK + WHITE + RED)
            subprocess.run([guikit.CONVERT, "ppm:-", path], input=ppm, check=True, timeout=30)
            picture = guikit.Image.load(path)
            self.assertEqual((picture.width, picture.height), (3, 2))
            self.assertEqual([picture.pixel(x, y) for y in range(2) for x in range(3)],
                             [RED, WHITE, BLACK, BLACK, WHITE, RED])
            # a box filter averages what each pixel covers
            path = os.path.join(folder, "halves.png")
            ppm = b"P6\n2 1\n255\n" + bytes(BLACK + WHITE)
            subprocess.run([guikit.CONVERT, "ppm:-", path], input=ppm, check=True, timeout=30)
            grey = guikit.Image.load(path, resize="50%").pixel(0, 0)
            self.assertTrue(all(127 <= c <= 128 for c in grey), grey)


class StudioView:
    """A studio whose window stands at (0, 0), 400 x 300, with the 3-D view's own window at
    (0, 32), 200 x 246: the view's box inside its edges is (4, 34, 192, 236)."""

    def __init__(self):
        class Window:
            def geometry(self):
                return (0, 0, 400, 300)

            def children(self):
                return [(1, 0, 32, 200, 246), (2, -1, -1, 1, 1)]
        self.app = studio.Studio(None, None, None)
        self.app.window = Window()


class DrawnExtent(unittest.TestCase):
    def test_extent(self):
        app = StudioView().app
        corner = 236 * 16 // 100  # the markers' corners, 37 px
        # (spots, extent)
        cases = [([], None),
                 ([(50, 60, BLACK)], (50, 60, 50, 60)),
                 ([(50, 60, BLACK), (120, 200, RED)], (50, 60, 120, 200)),
                 # near-white counts as background; a grey does not
                 ([(50, 60, (248, 250, 252))], None),
                 ([(50, 60, (247, 255, 255))], (50, 60, 50, 60)),
                 # the lower corners hold the markers; outside the view does not count
                 ([(4, 269, BLACK), (195, 269, BLACK)], None),
                 ([(4 + corner, 269, BLACK)], (4 + corner, 269, 4 + corner, 269)),
                 ([(4, 269 - corner, BLACK)], (4, 269 - corner, 4, 269 - corner)),
                 ([(3, 100, BLACK), (196, 100, BLACK), (100, 33, BLACK)], None)]
        for spots, extent in cases:
            with self.subTest(spots=spots):
                self.assertEqual(app.drawn_extent(image(400, 300, spots=spots)), extent)


class Panes(unittest.TestCase):
    def test_view_and_tree(self):
        # (the window's native children, view box, tree pane box): the view is the largest
        # child of some size, the tree pane the rest of the window right of it
        cases = [([(1, 0, 32, 200, 246), (2, -1, -1, 1, 1)], (0, 32, 200, 246),
                  (200, 32, 200, 246)),
                 ([(2, -1, -1, 1, 1), (1, 0, 32, 150, 246)], (0, 32, 150, 246),
                  (150, 32, 250, 246)),
                 ([(1, 0, 32, 400, 246)], (0, 32, 400, 246), (400, 32, 0, 246))]
        for children, view, tree in cases:
            with self.subTest(children=children):
                window = StudioView().app.window
                window.children = lambda: children
                self.assertEqual(studio.panes(window), (view, tree))


class Texts(unittest.TestCase):
    def test_counts_text(self):
        # (OCR text, read)
        cases = [("Rigid Bodies (O)", "Rigid Bodies (0)"), ("Forces (1O)", "Forces (10)"),
                 ("gear (Q) and (D)", "gear (0) and (0)"), ("Other (o2)", "Other (02)"),
                 ("Oval (Bob)", "Oval (Bob)"), ("(2) O", "(2) O"), ("()", "()")]
        for ocr, read in cases:
            with self.subTest(ocr=ocr):
                self.assertEqual(studio.counts_text(ocr), read)

    def test_read_message_log(self):
        # (log file's content, entries)
        cases = [("", []),
                 ("--- Info\nImport of results successful\n",
                  [("Info", "Import of results successful")]),
                 ("--- Error!\nfirst line\nsecond line\n--- Info\n\n",
                  [("Error!", "first line\nsecond line"), ("Info", "")]),
                 ("--- Error!\nno end of line", [("Error!", "no end of line")]),
                 ("--- Error!\na --- b\n", [("Error!", "a --- b")])]
        with tempfile.TemporaryDirectory() as folder:
            path = os.path.join(folder, "messages.log")
            self.assertEqual(guikit.read_message_log(path), [])  # no file yet
            for content, entries in cases:
                with self.subTest(content=content):
                    with open(path, "w") as f:
                        f.write(content)
                    self.assertEqual(guikit.read_message_log(path), entries)


if __name__ == "__main__":
    unittest.main()
