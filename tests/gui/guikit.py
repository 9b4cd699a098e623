"""Test kit for GUI tests: a real program in its own Xvfb, driven with xdotool, looked at in
screenshots (ImageMagick), with the message log of the program read back.

A test script calls run(test) with a function test(kit). run() re-executes the script under
xvfb-run (a fresh server with a fixed 1280x1024x24 screen) and exits with 77, the skip code
registered in CTest, when xvfb-run, xdotool, ImageMagick or tesseract is missing. Inside the
server the function gets a Kit; a failed check raises Failure, which ends the test with exit
code 1. The screenshots land in $TV_GUI_SHOTS (the build tree), and their paths are printed.
"""

import os
import random
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import traceback

SKIP = 77
NO_DISPLAY = 75  # inner exit code: a program could not open the display; the test runs again
SCREEN = "1280x1024x24"
IMPORT = "/usr/bin/import"    # ImageMagick by full path: an early `convert` on PATH may be
CONVERT = "/usr/bin/convert"  # something else
SANITIZER_MARKS = ("ERROR: AddressSanitizer", "ERROR: LeakSanitizer", "runtime error:")


class Failure(Exception):
    pass


class Skip(Exception):
    """A tool that this test needs is missing: the test is skipped."""


def check(condition, message):
    if not condition:
        raise Failure(message)


def wait_for(predicate, timeout, interval=0.1):
    """Polls predicate until it returns something true; returns that, or None at the timeout."""
    end = time.monotonic() + timeout
    while True:
        value = predicate()
        if value:
            return value
        if time.monotonic() >= end:
            return None
        time.sleep(interval)


def _xdotool(*args, check_rc=True):
    result = subprocess.run(["xdotool"] + [str(a) for a in args], capture_output=True,
                            text=True, timeout=20)
    if check_rc and result.returncode != 0:
        raise Failure("xdotool %s failed: %s" % (" ".join(map(str, args)), result.stderr.strip()))
    return result.stdout


# ---- images --------------------------------------------------------------------------------

class Image:
    """An RGB screenshot: width, height and rows of bytes (3 per pixel)."""

    def __init__(self, path, width, height, data):
        self.path, self.width, self.height, self.data = path, width, height, data

    @staticmethod
    def load(path):
        ppm = subprocess.run([CONVERT, path, "-depth", "8", "ppm:-"], capture_output=True,
                             timeout=30, check=True).stdout
        # P6 header: magic, width, height, maxval, one whitespace, then the pixels
        fields = re.match(rb"P6\s+(\d+)\s+(\d+)\s+(\d+)\s", ppm)
        width, height = int(fields.group(1)), int(fields.group(2))
        return Image(path, width, height, ppm[fields.end():])

    def text(self, box, scale=4):
        """The text in box, read by OCR (tesseract) from the box scaled up in grey."""
        if not shutil.which("tesseract"):
            raise Skip("tesseract is not installed")
        x, y, w, h = box
        scaled = subprocess.run([CONVERT, self.path, "-crop", "%dx%d+%d+%d" % (w, h, x, y),
                                 "+repage", "-colorspace", "Gray", "-resize", "%d%%" % (scale * 100),
                                 "png:-"], capture_output=True, check=True, timeout=30).stdout
        return subprocess.run(["tesseract", "stdin", "stdout", "--psm", "6"], input=scaled,
                              env=dict(os.environ, OMP_THREAD_LIMIT="1"),
                              capture_output=True, check=True, timeout=30).stdout.decode(
                                  "utf-8", "replace")

    def pixel(self, x, y):
        i = 3 * (y * self.width + x)
        return tuple(self.data[i:i + 3])

    def rows(self, box):
        """The rows of box = (x, y, w, h), clipped to the image, as bytes (3 per pixel)."""
        x, y, w, h = box
        x0, y0 = max(0, x), max(0, y)
        x1, y1 = min(self.width, x + w), min(self.height, y + h)
        for row in range(y0, y1):
            start = 3 * (row * self.width + x0)
            yield self.data[start:start + 3 * max(0, x1 - x0)]

    def pixels(self, box, step=1):
        """The pixels of box, every step-th in each direction."""
        for n, line in enumerate(self.rows(box)):
            if n % step == 0:
                for i in range(0, len(line), 3 * step):
                    yield line[i], line[i + 1], line[i + 2]

    def colours(self, box):
        """Count of each distinct colour in box."""
        counts = {}
        for p in self.pixels(box):
            counts[p] = counts.get(p, 0) + 1
        return counts

    def fraction(self, box, predicate, step=2):
        """Share of the pixels in box for which predicate(r, g, b) holds (sampled on every
        step-th pixel in each direction)."""
        total = hits = 0
        for r, g, b in self.pixels(box, step):
            total += 1
            hits += 1 if predicate(r, g, b) else 0
        return hits / total if total else 0.0

    def is_uniform(self, box, spread=0.995):
        """True when one colour covers at least `spread` of box (blank, black or one fill)."""
        counts = self.colours(box)
        total = sum(counts.values())
        return total == 0 or max(counts.values()) >= spread * total

    def differs(self, other, box, tolerance=24):
        """Share of the pixels in box that differ between two images by more than tolerance."""
        total = changed = 0
        for line, other_line in zip(self.rows(box), other.rows(box)):
            total += len(line) // 3
            if line == other_line:
                continue
            for i in range(0, len(line), 3):
                if (abs(line[i] - other_line[i]) > tolerance or
                        abs(line[i + 1] - other_line[i + 1]) > tolerance or
                        abs(line[i + 2] - other_line[i + 2]) > tolerance):
                    changed += 1
        return changed / total if total else 0.0


def near(rgb, tolerance=12):
    """Predicate: a pixel within tolerance of rgb in each channel."""
    return lambda r, g, b: (abs(r - rgb[0]) <= tolerance and abs(g - rgb[1]) <= tolerance
                            and abs(b - rgb[2]) <= tolerance)


# ---- windows -------------------------------------------------------------------------------

class Window:
    def __init__(self, kit, wid):
        self.kit, self.id = kit, wid

    def name(self):
        return _xdotool("getwindowname", self.id, check_rc=False).strip()

    def geometry(self):
        """(x, y, width, height) on the screen."""
        out = _xdotool("getwindowgeometry", "--shell", self.id)
        values = dict(line.split("=", 1) for line in out.split() if "=" in line)
        return (int(values["X"]), int(values["Y"]), int(values["WIDTH"]), int(values["HEIGHT"]))

    def exists(self):
        return subprocess.run(["xdotool", "getwindowgeometry", str(self.id)],
                              capture_output=True, timeout=20).returncode == 0

    def focus(self):
        # no window manager: move the pointer in and give the window the input focus directly
        x, y, w, h = self.geometry()
        _xdotool("mousemove", x + w // 2, y + min(h // 2, 10))
        _xdotool("windowfocus", self.id, check_rc=False)
        time.sleep(0.1)

    def key(self, *keys, delay=0.08):
        """Sends the key combinations (xdotool names: ctrl+o, Return, F10, Down) in turn."""
        self.focus()
        _xdotool("key", "--clearmodifiers", "--delay", int(delay * 1000), *keys)
        time.sleep(0.1)

    def type(self, text):
        self.focus()
        _xdotool("type", "--delay", 8, text)

    def click(self, x, y, button=1):
        """Clicks at (x, y) relative to the window."""
        wx, wy, _, _ = self.geometry()
        _xdotool("mousemove", wx + x, wy + y)
        time.sleep(0.1)
        _xdotool("click", button)
        time.sleep(0.1)

    def drag(self, start, end, button=1, steps=10):
        """Drags from start to end (relative to the window) in steps, as a hand would."""
        wx, wy, _, _ = self.geometry()
        _xdotool("mousemove", wx + start[0], wy + start[1])
        time.sleep(0.1)
        _xdotool("mousedown", button)
        for i in range(1, steps + 1):
            time.sleep(0.03)
            _xdotool("mousemove", wx + start[0] + (end[0] - start[0]) * i // steps,
                     wy + start[1] + (end[1] - start[1]) * i // steps)
        time.sleep(0.1)
        _xdotool("mouseup", button)
        time.sleep(0.1)

    def resize(self, width, height):
        _xdotool("windowsize", self.id, width, height)

    def menu(self, menu_index, item_index, item_count=None):
        """Chooses item item_index (0-based, separators not counted) of menu menu_index of the
        window's menu bar through the keyboard: F10 opens the first menu with no item selected,
        Right moves on, Down from the top or, given the menu's item_count, Up from the bottom
        where that is shorter."""
        if item_count is None or item_index + 1 <= item_count - item_index:
            steps = ["Down"] * (item_index + 1)
        else:
            steps = ["Up"] * (item_count - item_index)
        self.key("F10", *(["Right"] * menu_index), *steps, "Return", delay=0.05)


# ---- programs ------------------------------------------------------------------------------

class Program:
    """A program started by the kit: its output goes to files beside the screenshots."""

    def __init__(self, kit, argv, env, cwd, label):
        self.kit, self.argv = kit, argv
        self.out_path = os.path.join(kit.shots, label + ".out.txt")
        self.err_path = os.path.join(kit.shots, label + ".err.txt")
        self._out = open(self.out_path, "w")
        self._err = open(self.err_path, "w")
        self.proc = subprocess.Popen(argv, env=env, cwd=cwd, stdout=self._out, stderr=self._err,
                                     stdin=subprocess.DEVNULL)

    def running(self):
        return self.proc.poll() is None

    def window(self, title_regex, timeout=15):
        """The first visible window of this program whose title matches title_regex."""
        def find():
            if not self.running():
                raise Failure("%s ended (exit code %s) before a window '%s' showed:\n%s" % (
                    self.argv[0], self.proc.returncode, title_regex, self.stderr()[-3000:]))
            out = _xdotool("search", "--all", "--onlyvisible", "--pid", self.proc.pid, "--name",
                           title_regex, check_rc=False)
            ids = out.split()
            return ids[0] if ids else None
        wid = wait_for(find, timeout, 0.2)
        check(wid, "no window '%s' within %d s" % (title_regex, timeout))
        return Window(self.kit, wid)

    def wait(self, timeout=15):
        """Waits for the end; returns the exit code, or None while it still runs."""
        try:
            return self.proc.wait(timeout)
        except subprocess.TimeoutExpired:
            return None

    def stop(self):
        if self.running():
            self.proc.send_signal(signal.SIGTERM)
            if self.wait(5) is None:
                self.proc.kill()
                self.proc.wait()
        self._out.close()
        self._err.close()

    def stdout(self):
        if not self._out.closed:
            self._out.flush()
        with open(self.out_path, errors="replace") as f:
            return f.read()

    def stderr(self):
        if not self._err.closed:
            self._err.flush()
        with open(self.err_path, errors="replace") as f:
            return f.read()

    def expect_clean_exit(self, timeout=15):
        """The program ends by itself with exit code 0 and no sanitizer report."""
        rc = self.wait(timeout)
        check(rc is not None, "%s did not end within %d s" % (self.argv[0], timeout))
        err = self.stderr()
        check(not any(mark in err for mark in SANITIZER_MARKS),
              "sanitizer report from %s:\n%s" % (self.argv[0], err[-6000:]))
        check(rc == 0, "%s ended with exit code %d:\n%s" % (self.argv[0], rc, err[-3000:]))


def read_message_log(path):
    """The message boxes logged by the studio: a list of (caption, text), in order. Each entry
    is "--- " + caption + newline + text + newline."""
    if not os.path.exists(path):
        return []
    with open(path, encoding="utf-8", errors="replace") as f:
        content = f.read()
    entries = []
    for block in ("\n" + content).split("\n--- ")[1:]:
        caption, _, text = block.partition("\n")
        entries.append((caption, text[:-1] if text.endswith("\n") else text))
    return entries


class Kit:
    def __init__(self, name):
        self.name = name
        self.shots = os.path.abspath(os.environ.get("TV_GUI_SHOTS") or
                                     os.path.join(tempfile.gettempdir(), "tv_gui_shots"))
        self.shots = os.path.join(self.shots, name)
        shutil.rmtree(self.shots, ignore_errors=True)
        os.makedirs(self.shots)
        self.programs = []
        self._count = 0

    def start(self, argv, env=None, cwd=None):
        """Starts a program with the kit's environment (plus env) on the kit's display."""
        full_env = dict(os.environ)
        full_env.setdefault("LANG", "C.UTF-8")
        full_env["NO_AT_BRIDGE"] = "1"     # no accessibility bus to wait for
        full_env["GTK_A11Y"] = "none"
        full_env["GSETTINGS_BACKEND"] = "memory"   # no dconf service here
        # Mesa's software renderer starts a thread per core by default; tests run side by side
        full_env.setdefault("LP_NUM_THREADS", "2")
        supp = os.environ.get("TV_GUI_LSAN_SUPP")
        if supp and os.path.exists(supp):
            lsan = full_env.get("LSAN_OPTIONS", "")
            full_env["LSAN_OPTIONS"] = (lsan + ":" if lsan else "") + "suppressions=" + supp
        full_env.update(env or {})
        label = "%02d-%s" % (len(self.programs) + 1, os.path.basename(argv[0]))
        program = Program(self, [str(a) for a in argv], full_env, cwd, label)
        self.programs.append(program)
        return program

    def screenshot(self, label):
        """Grabs the whole screen into <shots>/<n>-<label>.png, prints the path, returns it as an
        Image."""
        self._count += 1
        path = os.path.join(self.shots, "%02d-%s.png" % (self._count, label))
        if os.path.exists(IMPORT):
            subprocess.run([IMPORT, "-window", "root", path], check=True, timeout=30)
        else:
            xwd = subprocess.run(["xwd", "-root", "-silent"], capture_output=True, check=True,
                                 timeout=30).stdout
            subprocess.run([CONVERT, "xwd:-", path], input=xwd, check=True, timeout=30)
        print("screenshot: " + path, flush=True)
        return Image.load(path)

    def screenshot_when(self, label, predicate, timeout=10):
        """Screenshots until predicate(image) holds (a window draws after it maps); returns the
        last one either way, for the test to check."""
        end = time.monotonic() + timeout
        while True:
            image = self.screenshot(label)
            if predicate(image) or time.monotonic() >= end:
                return image
            os.unlink(image.path)
            self._count -= 1
            time.sleep(0.3)

    def window(self, title_regex, timeout=10):
        """Any visible window whose title matches title_regex (dialogs of a program)."""
        def find():
            ids = _xdotool("search", "--onlyvisible", "--name", title_regex, check_rc=False).split()
            return ids[0] if ids else None
        wid = wait_for(find, timeout, 0.2)
        check(wid, "no window '%s' within %d s" % (title_regex, timeout))
        return Window(self, wid)

    def no_window(self, title_regex):
        return not _xdotool("search", "--onlyvisible", "--name", title_regex,
                            check_rc=False).split()

    def file_dialog(self, title_regex, path, save=False):
        """Answers a file dialog (GTK file chooser) with a typed path: an open dialog in its
        location field (Ctrl+L), a save dialog in its name field."""
        dialog = self.window(title_regex)
        time.sleep(0.3)
        dialog.key("ctrl+a") if save else dialog.key("ctrl+l", "ctrl+a")
        dialog.type(path)
        time.sleep(0.2)
        dialog.key("Return")
        check(wait_for(lambda: not dialog.exists() or self.no_window(title_regex), 5),
              "the file dialog '%s' did not close" % title_regex)

    def finish(self):
        for program in self.programs:
            program.stop()


def _missing_tools():
    missing = [tool for tool in ("xvfb-run", "xdotool", "tesseract") if not shutil.which(tool)]
    if not os.path.exists(CONVERT):
        missing.append(CONVERT)
    if not os.path.exists(IMPORT) and not shutil.which("xwd"):
        missing.append(IMPORT + " or xwd")
    return missing


def run(test):
    """Entry of a test script: runs test(kit) inside a fresh Xvfb; exit 0 passed, 1 failed,
    77 skipped."""
    name = os.path.splitext(os.path.basename(sys.argv[0]))[0]
    if os.environ.get("TV_GUI_INNER") != "1":
        missing = _missing_tools()
        if missing:
            print("skipped: not installed: " + ", ".join(missing))
            sys.exit(SKIP)
        # xvfb-run -a probes for a free display from -n on; parallel tests start at random
        # numbers, and a start lost to a race is tried again
        for attempt in range(4):
            marker = tempfile.NamedTemporaryFile(prefix="tv_gui_", delete=False)
            marker.close()
            os.unlink(marker.name)
            env = dict(os.environ, TV_GUI_INNER="1", TV_GUI_STARTED=marker.name)
            rc = subprocess.call(["xvfb-run", "-a", "-n", str(random.randint(100, 30000)),
                                  "-s", "-screen 0 " + SCREEN,
                                  sys.executable] + sys.argv, env=env)
            started = os.path.exists(marker.name)
            if started:
                os.unlink(marker.name)
                if rc != NO_DISPLAY or attempt == 3:
                    sys.exit(1 if rc == NO_DISPLAY else rc)
                print("the test's X server refused its program, attempt %d" % (attempt + 1))
                continue
            print("xvfb-run did not start the test (exit code %d), attempt %d" % (rc, attempt + 1))
        sys.exit(1)

    open(os.environ["TV_GUI_STARTED"], "w").close()
    kit = Kit(name)
    start = time.monotonic()
    try:
        test(kit)
    except Skip as skip:
        print("skipped: %s" % skip, flush=True)
        kit.finish()
        sys.exit(SKIP)
    except Exception as failure:
        if isinstance(failure, Failure):
            print("FAILED: %s" % failure, flush=True)
        else:
            traceback.print_exc()
        kit.finish()
        for program in kit.programs:
            print("stderr of %s (%s):\n%s" % (program.argv[0], program.err_path,
                                              program.stderr()[-2000:]), flush=True)
        # now and then, with many servers starting at once, a program finds no display
        if any("Unable to initialize GTK" in program.stderr() for program in kit.programs):
            sys.exit(NO_DISPLAY)
        sys.exit(1)
    kit.finish()
    print("passed in %.1f s" % (time.monotonic() - start), flush=True)
    sys.exit(0)
