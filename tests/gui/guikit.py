"""Test kit for GUI tests: a real program in its own Xvfb, driven with xdotool, looked at in
screenshots (ImageMagick), with the message log of the program read back.

A test script calls run(test) with a function test(kit). run() starts a fresh Xvfb server with
a fixed 1280x1024x24 screen on a display number that the server picks itself, and exits with 77,
the skip code registered in CTest, when Xvfb, xdotool, ImageMagick or tesseract is missing. The
function gets a Kit; a failed check raises Failure, which ends the test with exit code 1. The
server and every program started by the kit end with the test, also when it fails or is killed
(they are tied to the test's process). The kit waits for conditions (a window, a title, a file,
a repaint), never for fixed times. The screenshots land in $TV_GUI_SHOTS (the build tree), and
their paths are printed.
"""

import ctypes
import ctypes.util
import os
import re
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import traceback

SKIP = 77
SCREEN = "1280x1024x24"
IMPORT = "/usr/bin/import"    # ImageMagick by full path: an early `convert` on PATH may be
CONVERT = "/usr/bin/convert"  # something else
SANITIZER_MARKS = ("ERROR: AddressSanitizer", "ERROR: LeakSanitizer", "runtime error:")
LSAN_TRACER_FAULT = "Tracer caught signal"
# Every timeout of the kit is this many times the one given: a wait ends as soon as its
# condition holds, so only a failing test waits the whole time, and tests running side by side
# under the sanitizers on a busy machine take several times longer than on an idle one.
PATIENCE = 3


class Failure(Exception):
    pass


class TracerCrash(Failure):
    """LeakSanitizer's tracer thread crashed while a program exited (seen on loaded machines):
    its leak check and exit code are lost, and run() runs the test again once."""


class Skip(Exception):
    """A tool that this test needs is missing: the test is skipped."""


def check(condition, message):
    if not condition:
        raise Failure(message)


def wait_for(predicate, timeout, interval=0.1, patience=PATIENCE):
    """Polls predicate until it returns something true; returns that, or None at the timeout
    (times patience)."""
    end = time.monotonic() + timeout * patience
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


_libc = ctypes.CDLL(None, use_errno=True)


def die_with_test():
    """Runs in a child before it starts (preexec_fn): the child is killed when the test's
    process ends, however it ends."""
    _libc.prctl(1, signal.SIGKILL, 0, 0, 0)  # PR_SET_PDEATHSIG


# ---- X11 through libX11: the close request of a window manager, the mapped pop-up windows ----

class _XWindowAttributes(ctypes.Structure):
    _fields_ = [("x", ctypes.c_int), ("y", ctypes.c_int), ("width", ctypes.c_int),
                ("height", ctypes.c_int), ("border_width", ctypes.c_int), ("depth", ctypes.c_int),
                ("visual", ctypes.c_void_p), ("root", ctypes.c_ulong), ("class_", ctypes.c_int),
                ("bit_gravity", ctypes.c_int), ("win_gravity", ctypes.c_int),
                ("backing_store", ctypes.c_int), ("backing_planes", ctypes.c_ulong),
                ("backing_pixel", ctypes.c_ulong), ("save_under", ctypes.c_int),
                ("colormap", ctypes.c_ulong), ("map_installed", ctypes.c_int),
                ("map_state", ctypes.c_int), ("all_event_masks", ctypes.c_long),
                ("your_event_mask", ctypes.c_long), ("do_not_propagate_mask", ctypes.c_long),
                ("override_redirect", ctypes.c_int), ("screen", ctypes.c_void_p)]


class _XClientMessageEvent(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong),
                ("message_type", ctypes.c_ulong), ("format", ctypes.c_int),
                ("data", ctypes.c_long * 5)]


class _XEvent(ctypes.Union):
    _fields_ = [("xclient", _XClientMessageEvent), ("pad", ctypes.c_long * 24)]


_X_ERROR_HANDLER = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)
_ignore_x_errors = _X_ERROR_HANDLER(lambda display, error: 0)  # a window gone meanwhile


class _X11:
    def __init__(self):
        x = self.lib = ctypes.CDLL(ctypes.util.find_library("X11"))
        x.XOpenDisplay.restype = ctypes.c_void_p
        x.XOpenDisplay.argtypes = [ctypes.c_char_p]
        x.XCloseDisplay.argtypes = [ctypes.c_void_p]
        x.XDefaultRootWindow.restype = ctypes.c_ulong
        x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        x.XInternAtom.restype = ctypes.c_ulong
        x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
        x.XQueryTree.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(ctypes.c_ulong),
                                 ctypes.POINTER(ctypes.c_ulong),
                                 ctypes.POINTER(ctypes.POINTER(ctypes.c_ulong)),
                                 ctypes.POINTER(ctypes.c_uint)]
        x.XGetWindowAttributes.argtypes = [ctypes.c_void_p, ctypes.c_ulong,
                                           ctypes.POINTER(_XWindowAttributes)]
        x.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long,
                                 ctypes.POINTER(_XEvent)]
        x.XFree.argtypes = [ctypes.c_void_p]
        x.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
        x.XSetErrorHandler(_ignore_x_errors)

    def _open(self):
        display = self.lib.XOpenDisplay(None)
        if not display:
            raise Failure("cannot open the display %s" % os.environ.get("DISPLAY"))
        return display

    def _mapped_children(self, wid=None, override_redirect=None):
        """The mapped children of window wid (the root when None) as (id, x, y, width, height)
        relative to it; of the given override-redirect kind when that is not None."""
        x, display = self.lib, self._open()
        try:
            root, parent = ctypes.c_ulong(), ctypes.c_ulong()
            children, count = ctypes.POINTER(ctypes.c_ulong)(), ctypes.c_uint()
            window = x.XDefaultRootWindow(display) if wid is None else int(wid)
            if not x.XQueryTree(display, window, ctypes.byref(root), ctypes.byref(parent),
                                ctypes.byref(children), ctypes.byref(count)):
                return []
            ids = [children[i] for i in range(count.value)]
            if children:
                x.XFree(children)
            found = []
            for child in ids:
                attributes = _XWindowAttributes()
                if (x.XGetWindowAttributes(display, child, ctypes.byref(attributes)) and
                        attributes.map_state == 2 and (
                            override_redirect is None or
                            bool(attributes.override_redirect) == override_redirect)):
                    found.append((child, attributes.x, attributes.y, attributes.width,
                                  attributes.height))
            return found
        finally:
            x.XCloseDisplay(display)

    def popups(self):
        """The mapped override-redirect windows at the top of the tree (menus, tooltips), as
        (id, x, y, width, height)."""
        return self._mapped_children(override_redirect=True)

    def children(self, wid):
        """The mapped child windows of a window (those the toolkit gives a native window, such
        as a 3-D canvas), as (id, x, y, width, height) relative to it."""
        return self._mapped_children(wid)

    def close_request(self, wid):
        """Sends the window the close request (WM_DELETE_WINDOW) that a window manager sends
        when the user clicks its close box or presses Alt+F4."""
        x, display = self.lib, self._open()
        try:
            event = _XEvent()
            event.xclient.type = 33  # ClientMessage
            event.xclient.window = int(wid)
            event.xclient.message_type = x.XInternAtom(display, b"WM_PROTOCOLS", 0)
            event.xclient.format = 32
            event.xclient.data[0] = x.XInternAtom(display, b"WM_DELETE_WINDOW", 0)
            event.xclient.data[1] = 0  # CurrentTime
            x.XSendEvent(display, int(wid), 0, 0, ctypes.byref(event))
            x.XSync(display, 0)
        finally:
            x.XCloseDisplay(display)


_x11 = None


def x11():
    global _x11
    if _x11 is None:
        _x11 = _X11()
    return _x11


# ---- images --------------------------------------------------------------------------------

class Image:
    """An RGB screenshot: width, height and rows of bytes (3 per pixel)."""

    def __init__(self, path, width, height, data):
        self.path, self.width, self.height, self.data = path, width, height, data

    @staticmethod
    def load(path, resize=None):
        """The image of a file; resize (an ImageMagick geometry such as "20%") scales it with a
        box filter, each pixel the mean of those it covers."""
        scaling = ["-filter", "Box", "-resize", resize] if resize else []
        ppm = subprocess.run([CONVERT, path, "-alpha", "off"] + scaling + ["-depth", "8", "ppm:-"],
                             capture_output=True, timeout=60, check=True).stdout
        # P6 header: magic, width, height, maxval, one whitespace, then the pixels
        fields = re.match(rb"P6\s+(\d+)\s+(\d+)\s+(\d+)\s", ppm)
        width, height = int(fields.group(1)), int(fields.group(2))
        return Image(path, width, height, ppm[fields.end():])

    def text(self, box, scale=4, dark_only=False, sparse=False):
        """The text in box, read by OCR (tesseract) from the box scaled up in grey; dark_only
        keeps only the near-black pixels (black labels over coloured parts), sparse reads
        scattered words rather than lines."""
        if not shutil.which("tesseract"):
            raise Skip("tesseract is not installed")
        x, y, w, h = box
        mask = ["-fuzz", "20%", "-fill", "white", "+opaque", "black"] if dark_only else []
        scaled = subprocess.run([CONVERT, self.path, "-crop", "%dx%d+%d+%d" % (w, h, x, y),
                                 "+repage"] + mask + ["-colorspace", "Gray", "-resize",
                                                      "%d%%" % (scale * 100), "png:-"],
                                capture_output=True, check=True, timeout=30).stdout
        return subprocess.run(["tesseract", "stdin", "stdout", "--psm", "11" if sparse else "6"],
                              input=scaled,
                              env=dict(os.environ, OMP_THREAD_LIMIT="1"),
                              capture_output=True, check=True, timeout=30).stdout.decode(
                                  "utf-8", "replace")

    def crop(self, box):
        """The part box = (x, y, w, h) of the image (clipped to it) as an image of its own."""
        x, y, w, h = box
        data = b"".join(self.rows(box))
        width = max(0, min(self.width, x + w) - max(0, x))
        return Image(self.path, width, len(data) // (3 * width) if width else 0, data)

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

    def has_focus(self):
        return _xdotool("getwindowfocus", check_rc=False).strip() == str(self.id)

    def focus(self):
        """Gives the window the input focus (there is no window manager) and waits until it has
        it; the pointer goes into the window too, right of its menus."""
        x, y, w, h = self.geometry()
        _xdotool("mousemove", x + w // 2, y + min(h // 2, 10))
        if not self.has_focus():
            _xdotool("windowfocus", self.id, check_rc=False)
            # best effort, not made longer: where the focus shows on a child of a dialog, the
            # keys reach the dialog all the same
            wait_for(self.has_focus, 5, 0.05, patience=1)

    def key(self, *keys, delay=0.08):
        """Sends the key combinations (xdotool names: ctrl+o, Return, F10, Down) in turn."""
        self.focus()
        _xdotool("key", "--clearmodifiers", "--delay", int(delay * 1000), *keys)

    def type(self, text):
        self.focus()
        _xdotool("type", "--delay", 8, text)

    def children(self):
        """The window's mapped native child windows as (id, x, y, width, height), relative to
        it."""
        return x11().children(self.id)

    def close(self):
        """The close request of the window's close box (no window manager here to send it)."""
        x11().close_request(self.id)

    def click(self, x, y, button=1):
        """Clicks at (x, y) relative to the window."""
        wx, wy, _, _ = self.geometry()
        _xdotool("mousemove", "--sync", wx + x, wy + y)
        _xdotool("click", button)

    def drag(self, start, end, button=1, steps=10):
        """Drags from start to end (relative to the window) in steps, at a hand's pace."""
        wx, wy, _, _ = self.geometry()
        _xdotool("mousemove", "--sync", wx + start[0], wy + start[1])
        _xdotool("mousedown", button)
        for i in range(1, steps + 1):
            time.sleep(0.03)
            _xdotool("mousemove", "--sync", wx + start[0] + (end[0] - start[0]) * i // steps,
                     wy + start[1] + (end[1] - start[1]) * i // steps)
        _xdotool("mouseup", button)

    def resize(self, width, height):
        _xdotool("windowsize", self.id, width, height)

    def move(self, x, y):
        """Moves the window's top-left corner to (x, y) on the screen and waits until it is
        there."""
        _xdotool("windowmove", self.id, x, y)
        check(wait_for(lambda: self.geometry()[:2] == (x, y), 5),
              "the window stays at %s, not at %s" % (self.geometry()[:2], (x, y)))

    def key_to_popup(self, *keys, delay=0.08):
        """Sends the keys, the last of which opens a pop-up menu, and waits until it shows."""
        before = {p[0] for p in x11().popups()}
        self.key(*keys, delay=delay)
        check(wait_for(lambda: {p[0] for p in x11().popups()} - before, 10, 0.05),
              "the keys %s opened no pop-up menu" % (keys,))

    def menu(self, menu_index, item_index, item_count=None):
        """Chooses item item_index (0-based, separators not counted) of menu menu_index of the
        window's menu bar through the keyboard: F10 opens the first menu with no item selected,
        Right moves on, Down from the top or, given the menu's item_count, Up from the bottom
        where that is shorter. Each step waits until its menu is on the screen, and the choice
        until every menu has gone."""
        if item_count is None or item_index + 1 <= item_count - item_index:
            steps = ["Down"] * (item_index + 1)
        else:
            steps = ["Up"] * (item_count - item_index)
        before = {p[0] for p in x11().popups()}

        def menus():
            return {p[0] for p in x11().popups()} - before
        opened = None
        # an F10 that reached a window still busy with an earlier command is sent again; only
        # the last try waits the kit's whole time
        for attempt in range(3):
            self.key("F10")
            opened = wait_for(menus, 10, 0.05, patience=PATIENCE if attempt == 2 else 1)
            if opened:
                break
        check(opened, "F10 opened no menu of '%s'" % self.name())
        for _ in range(menu_index):
            shown = menus()
            _xdotool("key", "Right")
            check(wait_for(lambda: menus() and menus() != shown, 10, 0.05),
                  "Right opened no further menu")
        _xdotool("key", "--delay", 50, *steps, "Return")
        check(wait_for(lambda: not menus(), 10, 0.05), "the menu stayed open")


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
                                     stdin=subprocess.DEVNULL, preexec_fn=die_with_test)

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
        check(wid, "no window '%s' within %d s" % (title_regex, timeout * PATIENCE))
        return Window(self.kit, wid)

    def wait(self, timeout=15):
        """Waits for the end; returns the exit code, or None while it still runs."""
        try:
            return self.proc.wait(timeout * PATIENCE)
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
        check(rc is not None, "%s did not end within %d s" % (self.argv[0], timeout * PATIENCE))
        err = self.stderr()
        check(not any(mark in err for mark in SANITIZER_MARKS),
              "sanitizer report from %s:\n%s" % (self.argv[0], err[-6000:]))
        # (only this process's own fatal line counts: the solver it starts shares its stderr)
        fatal = "==%d==LeakSanitizer has encountered a fatal error" % self.proc.pid
        if rc != 0 and LSAN_TRACER_FAULT in err and fatal in err:
            raise TracerCrash("%s ended with exit code %d: LeakSanitizer's tracer crashed at its "
                              "exit, so its leak check did not run:\n%s" % (
                                  self.argv[0], rc, err[-3000:]))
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

    def screenshot(self, label, quiet=False):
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
        if not quiet:
            print("screenshot: " + path, flush=True)
        return Image.load(path)

    def grab(self, box):
        """The pixels of box = (x, y, w, h) of the screen now, as bytes (no file), with the
        monotonic time by which the screen had been read: (time, bytes)."""
        x, y, w, h = box
        crop = ["-crop", "%dx%d+%d+%d" % (w, h, x, y), "+repage", "-depth", "8", "ppm:-"]
        if os.path.exists(IMPORT):
            pixels = subprocess.run([IMPORT, "-window", "root"] + crop, capture_output=True,
                                    check=True, timeout=30).stdout
            return time.monotonic(), pixels
        xwd = subprocess.run(["xwd", "-root", "-silent"], capture_output=True, check=True,
                             timeout=30).stdout
        taken = time.monotonic()
        return taken, subprocess.run([CONVERT, "xwd:-"] + crop, input=xwd, capture_output=True,
                                     check=True, timeout=30).stdout

    def screenshot_when(self, label, predicate, timeout=10, keep=True):
        """Screenshots until predicate(image) holds (a window draws after it maps); returns the
        last one either way, for the test to check (keep=False: the file is removed)."""
        end = time.monotonic() + timeout * PATIENCE
        while True:
            image = self.screenshot(label, quiet=not keep)
            done = predicate(image) or time.monotonic() >= end
            if done and keep:
                return image
            os.unlink(image.path)
            self._count -= 1
            if done:
                return image
            time.sleep(0.2)

    def screenshot_settled(self, label, box, timeout=10):
        """Screenshots until two in a row show the same box (a redraw has ended); returns the
        last one, or fails when the box kept changing."""
        last, same = [None], [False]

        def settled(image):
            same[0] = last[0] is not None and image.differs(last[0], box) < 0.001
            last[0] = image
            return same[0]
        image = self.screenshot_when(label, settled, timeout)
        check(same[0], "the screen's box %s kept changing (%s)" % (box, image.path))
        return image

    def no_popups(self, timeout=10):
        """Waits until no pop-up menu shows; true when none does."""
        return bool(wait_for(lambda: not x11().popups(), timeout, 0.05))

    def popup_shown(self, timeout=10):
        """Waits until a pop-up menu or list shows; true when one does."""
        return bool(wait_for(lambda: x11().popups(), timeout, 0.05))

    def settled(self, box, timeout=10):
        """Grabs box until two grabs in a row are the same (drawing has ended); true when they
        were within the timeout."""
        last = [None]

        def same():
            _, pixels = self.grab(box)
            done = pixels == last[0]
            last[0] = pixels
            return done
        return bool(wait_for(same, timeout, 0.05))

    def window(self, title_regex, timeout=10):
        """Any visible window whose title matches title_regex (dialogs of a program)."""
        def find():
            ids = _xdotool("search", "--onlyvisible", "--name", title_regex, check_rc=False).split()
            return ids[0] if ids else None
        wid = wait_for(find, timeout, 0.2)
        check(wid, "no window '%s' within %d s" % (title_regex, timeout * PATIENCE))
        return Window(self, wid)

    def no_window(self, title_regex):
        return not _xdotool("search", "--onlyvisible", "--name", title_regex,
                            check_rc=False).split()

    def file_dialog(self, title_regex, path, save=False):
        """Answers a file dialog (GTK file chooser) with a typed path: an open dialog in its
        location field (Ctrl+L), a save dialog in its name field. A dialog still being built
        may miss keys: the path is typed again while the dialog stays open. Returns the
        monotonic times at which the Return that closed it was sent and at which it was seen
        gone (polled every 10 ms)."""
        dialog = self.window(title_regex)
        sent = None
        for attempt in range(3):
            self.screenshot_when("file-dialog", lambda image: not image.is_uniform(
                dialog.geometry()) if dialog.exists() else True, 10, keep=False)
            if not dialog.exists():
                break
            dialog.key("ctrl+a") if save else dialog.key("ctrl+l", "ctrl+a")
            dialog.type(path)
            sent = time.monotonic()
            dialog.key("Return")
            # a dialog that took the Return for something else is typed into again soon: only
            # the last try waits the kit's whole time
            if wait_for(lambda: not dialog.exists() or self.no_window(title_regex), 10, 0.01,
                        patience=PATIENCE if attempt == 2 else 1):
                return sent, time.monotonic()
        check(not dialog.exists() or self.no_window(title_regex),
              "the file dialog '%s' did not close" % title_regex)
        return sent, time.monotonic()

    def finish(self):
        for program in self.programs:
            program.stop()


def _missing_tools():
    missing = [tool for tool in ("Xvfb", "xdotool", "tesseract") if not shutil.which(tool)]
    if not os.path.exists(CONVERT):
        missing.append(CONVERT)
    if not os.path.exists(IMPORT) and not shutil.which("xwd"):
        missing.append(IMPORT + " or xwd")
    if not ctypes.util.find_library("X11"):
        missing.append("libX11")
    return missing


class XServer:
    """A fresh Xvfb on a display number that the server picks itself (-displayfd): no probing
    for a free number, no race with servers started beside it."""

    def __init__(self, log_path):
        self._log = open(log_path, "w")
        read_end, write_end = os.pipe()
        try:
            self.proc = subprocess.Popen(
                ["Xvfb", "-displayfd", str(write_end), "-screen", "0", SCREEN, "-nolisten", "tcp",
                 "-noreset"],
                pass_fds=(write_end,), stdin=subprocess.DEVNULL, stdout=self._log,
                stderr=self._log, preexec_fn=die_with_test)
        finally:
            os.close(write_end)
        number = b""
        end = time.monotonic() + 60
        while not number.endswith(b"\n") and time.monotonic() < end:
            ready, _, _ = select.select([read_end], [], [], max(0.0, end - time.monotonic()))
            if not ready:
                break
            chunk = os.read(read_end, 16)
            if not chunk:
                break
            number += chunk
        os.close(read_end)
        if not number.strip().isdigit():
            self.stop()
            raise Failure("Xvfb gave no display number (see %s)" % log_path)
        self.display = ":" + number.decode().strip()

    def stop(self):
        if self.proc.poll() is None:
            self.proc.terminate()
            try:
                self.proc.wait(10)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()
        self._log.close()


def _attempt(test, name, last):
    """One run of test(kit) on a fresh Xvfb: 0 passed, 1 failed, 77 skipped, None for a tracer
    crash that is to be retried (last false)."""
    kit = Kit(name)
    server = XServer(os.path.join(kit.shots, "xvfb.log"))
    os.environ["DISPLAY"] = server.display
    rc = 1
    try:
        test(kit)
        rc = 0
    except Skip as skip:
        print("skipped: %s" % skip, flush=True)
        rc = SKIP
    except TracerCrash as crash:
        if last:
            print("FAILED (twice): %s" % crash, flush=True)
        else:
            print("note: %s\nrunning the test once more" % crash, flush=True)
            rc = None
    except Exception as failure:
        if isinstance(failure, Failure):
            print("FAILED: %s" % failure, flush=True)
        else:
            traceback.print_exc()
        kit.finish()
        for program in kit.programs:
            print("stderr of %s (%s):\n%s" % (program.argv[0], program.err_path,
                                              program.stderr()[-2000:]), flush=True)
    finally:
        kit.finish()
        server.stop()
    if rc is None:  # the first attempt's files stay beside the second's
        first = kit.shots + "-first"
        shutil.rmtree(first, ignore_errors=True)
        os.rename(kit.shots, first)
    return rc


def run(test):
    """Entry of a test script: runs test(kit) on a fresh Xvfb; exit 0 passed, 1 failed, 77
    skipped. A crash of LeakSanitizer's tracer at a program's exit runs the test once more on
    a fresh server; a second one fails it. The server and the programs end with the test
    whatever happens."""
    name = os.path.splitext(os.path.basename(sys.argv[0]))[0]
    missing = _missing_tools()
    if missing:
        print("skipped: not installed: " + ", ".join(missing))
        sys.exit(SKIP)
    # CTest ends a test that runs out of time with SIGTERM or SIGKILL: SIGTERM cleans up in
    # _attempt, SIGKILL takes the server and the programs along through their parent-death signal
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(1))
    start = time.monotonic()
    rc = _attempt(test, name, last=False)
    if rc is None:
        rc = _attempt(test, name, last=True)
    if rc == 0:
        print("passed in %.1f s" % (time.monotonic() - start), flush=True)
    sys.exit(rc)
