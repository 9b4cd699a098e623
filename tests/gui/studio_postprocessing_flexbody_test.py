"""A cantilever beam, a flexible body clamped to a rigid block, run from the studio: released
undeformed under gravity it swings down. In the Postprocessing dialog the first step shows the
beam straight and in one colour, the step of the largest modal coordinates bent down and
coloured by its deformation; closing the dialog puts it back straight and grey."""
import os
import re
import subprocess
import sys

import guikit
import studio
from guikit import check
from studio_postprocessing_test import Dialog, status_step

XYZ = "x_axis: 1, 0, 0\ny_axis: 0, 1, 0\nz_axis: 0, 0, 1\n"


def cantilever(mtx):
    return (
        "$RIGID_BODY:\nname: Clamp\ngeometry: Box 0.06 0.06 0.06\nposition: -0.53, 0, 0\n" + XYZ +
        "color: 120 120 120   255\ntransparency: 0\ninitial velocity: 0, 0, 0\n"
        "initial omega: 0, 0, 0\nconsider vel inertia forces: 1\nmass: 0.5\nCOG: -0.53, 0, 0\n"
        "inertia: 0.01, 0.01, 0.01\ni1_axis: 1, 0, 0\ni2_axis: 0, 1, 0\ni3_axis: 0, 0, 1\n\n"
        "$FLEX_BODY:\nname: Beam\nmtx: %s\nmesh: no\nposition: 0, 0, 0\n" % mtx + XYZ +
        "color: 200 200 200   200\ntransparency: 0\nshow as wireframe: 0\n"
        "use fast formulation: 1\nuse quadratic terms: 1\nint_nodes: 100 \n"
        "max deformation [mm]: 0.02\ndeformation_scale: 1\nmodal_damping: 0\n\n"
        "$CONSTRAINT:\nname: ground\nbody1: Clamp\nbody2: GROUND\ndx: 1\ndy: 1\ndz: 1\nax: 1\n"
        "ay: 1\naz: 1\nposition: -0.53, 0, 0\n" + XYZ + "\n"
        "$CONSTRAINT:\nname: root\nbody1: Clamp\nbody2: Beam\ndx: 1\ndy: 1\ndz: 1\nax: 1\nay: 1\n"
        "az: 1\nposition: -0.5, 0, 0\nint_node: 100\n" + XYZ + "\n"
        "$SOLVER:\nSimulationTimeBegin: 0\nSimulationTimeEnd: 0.3\nOutputTimeBegin: 0\n"
        "OutputTimeStepSize: 0.01\nSimulationMinTimeStep: 1e-14\nSimulationMaxTimeStep: 5e-4\n"
        "isExactOutputTimeEnforced: 1\nWriteConstraintForceResultFile: 0\n"
        "WriteForceResultFile: 0\nWriteStateResultFile: 1\nWriteVelocityResultFile: 0\n"
        "WriteAccelerationResultFile: 0\nWriteExtConstraintLagrangeResultFile: 0\n"
        "WriteMeasureResultFile: 0\nDebugLevel: 0\nDebugTimeBegin: 0\nDebugTimeEnd: 10\n"
        "useSimTimeInterval: 1\nIsInitialPositionFromFileUsed: 0\n"
        "IsInitialVelocityFromFileUsed: 0\nAlpha: -0.05\nMaxNumberOfInnerIterations: 10, 4\n"
        "GlobalErrorTolerance: 1e-10\nModifyNewmark: 1\n"
        "MaxNumOfTimeStepsUsingSameFactorizedJacobian: 0\nUsePardisoScalingAndMatching: 0\n\n"
        "$SETTINGS:\nbackground color: 255 255 255   255\nbounding mode: 0\n"
        "COG marker scale: 0.05\nconstraint icon scale: 0.05\nforce icon scale: 1\n"
        "gravity_vector: 0.000, 0.000, -9.810\nEnd of activation period: 0.000000\n")


def modal_sizes(path):
    """Per output step the sum of the beam's modal coordinates' magnitudes (its line is the
    second body line)."""
    with open(path) as f:
        lines = f.read().splitlines()[18:]
    return [sum(abs(float(v)) for v in lines[i + 2].split()[12:]) for i in range(0, len(lines), 3)]


def coloured(r, g, b):
    """A colour of the deformation scale (blue over green and yellow to red), not grey."""
    return max(r, g, b) - min(r, g, b) > 90


def warm(r, g, b):
    return coloured(r, g, b) and r > b + 60


def beam_pixels(image, box, skip):
    x0, y0, w, h = box
    sx, sy, sw, sh = skip
    return [(x, y, image.pixel(x, y)) for y in range(y0, y0 + h, 2) for x in range(x0, x0 + w, 2)
            if not (sx <= x < sx + sw and sy <= y < sy + sh) and coloured(*image.pixel(x, y))]


def test(kit):
    studio_program, generator = sys.argv[1:3]
    folder = studio.model_folder(kit, "cantilever run", [])
    mtx = os.path.join(folder, "beam.mtx")
    subprocess.run([generator, mtx, "clamped"], check=True, capture_output=True)
    model = os.path.join(folder, "cantilever.tvd")
    with open(model, "w") as f:
        f.write(cantilever(mtx))
    app = studio.start(kit, [studio_program, model])
    app.wait_main_window("^" + re.escape(model) + "$", 30)
    app.menu("Display", "XZ Plane")  # x to the right, z up
    app.menu("Solver", "Run")
    app.wait_message("^Info\nImport of results successful$", timeout=120)
    modelled = kit.screenshot_settled("modelled", app.view_box())
    sizes = modal_sizes(os.path.join(folder, "cantilever.srf"))
    bent = max(range(len(sizes)), key=lambda k: sizes[k])
    check(sizes[0] == 0 and sizes[bent] > 0, "modal coordinates %r" % sizes)

    app.menu("Display", "Postprocessing")
    dialog = Dialog(kit, app)
    skip = dialog.window.geometry()
    x, y, w, h = app.window.geometry()
    view = (x + 4, y + 60, w - 8, int(h * 0.7))  # above the axes marker in the lower left

    def at(step, label, keys):
        dialog.window.key(*keys, delay=0.03)
        last = [None]

        def settled(image):
            pixels = beam_pixels(image, view, skip) if status_step(app, image) == step else None
            same = pixels and last[0] is not None and len(pixels) == len(last[0])
            last[0] = pixels
            return same
        shot = kit.screenshot_when(label, settled, 15)
        check(status_step(app, shot) == step, "the status bar after %s: %r" % (
            keys[0], shot.text(app.status_box())))
        pixels = beam_pixels(shot, view, skip)
        check(len(pixels) > 40, "no beam at step %d (%s)" % (step, shot.path))
        return shot, pixels

    first, straight = at(0, "step-0", ["Home"])
    check(not any(warm(*p) for _, _, p in straight),
          "the undeformed beam shows deformation colours (%s)" % first.path)
    shot, bent_pixels = at(bent, "step-%d" % bent, ["Right"] * bent)
    check(sum(warm(*p) for _, _, p in bent_pixels) > 10,
          "the bent beam is not coloured by its deformation (%s)" % shot.path)
    # the clamped end stays, the free end (right) goes down: the rightmost tenth of the beam
    # lies lower on the screen
    def free_end(pixels):
        right = max(px for px, _, _ in pixels)
        ys = [py for px, py, _ in pixels if px > right - 30]
        return right, sum(ys) / len(ys)
    (r0, y0), (r1, y1) = free_end(straight), free_end(bent_pixels)
    check(y1 - y0 > 20, "the free end stands at y %.0f at step 0 and %.0f at step %d (%s)" % (
        y0, y1, bent, shot.path))
    left0 = min(px for px, _, _ in straight)
    left1 = min(px for px, _, _ in bent_pixels)
    check(abs(left1 - left0) < 8, "the clamped end moved from x %d to %d" % (left0, left1))

    dialog.window.close()
    check(guikit.wait_for(lambda: kit.no_window("^Postprocessing$"), 10), "the dialog stays")
    # grey and straight where it was modelled (right of the constraint markers at the clamp)
    x, y, w, h = app.view_box()
    right = (x + w // 4, y, w - w // 4, int(h * 0.7))

    def dots(image):
        return [(px, py, image.pixel(px, py)) for py in range(right[1], right[1] + right[3], 2)
                for px in range(right[0], right[0] + right[2], 2) if sum(image.pixel(px, py)) < 700]

    def line(image):
        ys = [py for _, py, _ in dots(image)]
        return (min(ys), max(ys)) if ys else (0, 1000)
    (top, bottom) = line(modelled)

    def as_modelled(image):
        return not any(coloured(*p) for _, _, p in dots(image)) and \
            abs(line(image)[0] - top) <= 4 and abs(line(image)[1] - bottom) <= 4
    shot = kit.screenshot_when("closed", as_modelled, 10)
    check(bottom - top < 16 and as_modelled(shot),
          "after closing the beam is not as modelled (%s, %s)" % (shot.path, modelled.path))
    app.exit()


if __name__ == "__main__":
    guikit.run(test)
