#!/usr/bin/env python3
"""Independent evaluation of the MF 6.1 or PAC2002 tyre at a table of wheel states, compared
with the results that the tyre library prints for the same states (TIR_TyreStates).

Usage: mf61_reference.py <TIR_TyreStates program> <tyre.tir> <states.txt> [equations module]
       mf61_reference.py --wheels <tyre.tir> <wheels.txt> [equations module]
       mf61_reference.py --grid <TIR_TyreStates program> <tyre.tir> <module> [KEY=VALUE ...]

The third form compares at a grid of wheel states (longitudinal slip -0.2 to 0.2, slip angle
-10 to 10 degrees, combined slips with a turn, camber -3, 0 and 3 degrees, two loads, two
speeds) for the property file with the coefficients given set to other values (added to the
file's scaling section where it has no such key).

The second form evaluates moving tyres at wheel states as the solver's result files give them,
one line each: name, x y z, the rotation matrix column by column, the velocity and the
body-fixed angular velocity; it prints per line the name, the contact-patch force and torque.

Own property-file reading, wheel kinematics (complex-step time derivatives of the contact point
and the heading), fixed-point loop to convergence and result frames; the force and moment
equations are those of mf61_equations.py, written from the published Magic Formula (or of the
module named, pac2002_equations.py for PAC2002). Exits 1 when a force differs by more than
1e-7 of the load, or a moment by more than 1e-7 of the load times the unloaded radius."""

import cmath
import importlib
import math
import os
import subprocess
import sys
import tempfile

GRID = sys.argv[1] == "--grid"
EQUATIONS = importlib.import_module(
    sys.argv[4] if GRID else sys.argv[4] if len(sys.argv) > 4 else "mf61_equations")
DEFAULTS = EQUATIONS.DEFAULTS

# below this speed (m/s) the slips divide by it, and VC is at least this
LOW_SPEED = 1.0


def read_tir(path):
    values = {}
    in_section = False
    with open(path, encoding="latin-1") as f:
        for raw in f:
            line = raw.strip()
            if not line or line.startswith("$"):
                continue
            if line.startswith("["):
                in_section = True
                continue
            if in_section and "=" in line:
                key, value = line.split("=", 1)
                value = value.split("$", 1)[0].strip()
                try:
                    values.setdefault(key.strip(), float(value))
                except ValueError:
                    pass
    for key, value in DEFAULTS.items():
        values.setdefault(key, value)
    # PAC2002 files commonly spell the load scale with the letter O
    if EQUATIONS.LOAD_SCALE == "LFZ0" and "LFZ0" not in values and "LFZO" in values:
        values["LFZ0"] = values["LFZO"]
    return values


# --- wheel kinematics -------------------------------------------------------------------

def dot(a, b): return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]
def cross(a, b): return [a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]]
def norm(a): return math.sqrt(dot(a, a))


def spin_axis(e):
    e0, e1, e2, e3 = e
    return [2 * (e1 * e2 - e0 * e3), 1 - 2 * (e1 * e1 + e3 * e3), 2 * (e2 * e3 + e0 * e1)]


def contact(position, e, road_height):
    """Contact axes and point of the wheel plane with the flat road z = road_height."""
    s = spin_axis(e)
    n = [0.0, 0.0, 1.0]
    c = [position[0], position[1], road_height]
    ns = dot(n, s)
    length = cmath.sqrt(dot(cross(n, s), cross(n, s)))
    x = [v / length for v in cross(n, s)]
    y = [(dot(n, n) * s[k] - ns * n[k]) / length for k in range(3)]
    d = [dot(s, s) * n[k] - ns * s[k] for k in range(3)]
    t = dot(n, [c[k] - position[k] for k in range(3)]) / dot(n, d)
    return x, y, [position[k] + t * d[k] for k in range(3)], s, n


def kinematics(q):
    position, e, v, edot = q[0:3], q[3:7], q[7:10], q[10:14]
    x, y, P, s, n = contact(position, e, 0.0)
    x = [v_.real for v_ in x]
    y = [v_.real for v_ in y]
    P = [v_.real for v_ in P]
    # time derivatives of the contact point and of the heading by a complex step along the rates
    h = 1e-30
    xs, _, Pc, _, _ = contact([position[k] + 1j * h * v[k] for k in range(3)],
                              [e[k] + 1j * h * edot[k] for k in range(4)], 0.0)
    Pdot = [p.imag / h for p in Pc]
    xdot = [c.imag / h for c in xs]
    r = [P[k] - position[k] for k in range(3)]
    rdot = [Pdot[k] - v[k] for k in range(3)]
    e0, e1, e2, e3 = e
    G = [[-e1, e0, -e3, e2], [-e2, e3, e0, -e1], [-e3, -e2, e1, e0]]
    omega = [2 * sum(G[i][j] * edot[j] for j in range(4)) for i in range(3)]
    # the heading turns about the road normal at psi_dot; the rest of the wheel's rotation is
    # its spin about the spin axis s (pointing to the right of the heading) and its camber rate
    psi_dot = dot(cross(x, xdot), n)
    spin_right = dot(omega, s) - psi_dot * dot(n, s)
    k = {
        "GAMMASTAR": -dot(n, s),
        "VX": dot(v, x), "VC": max(norm(Pdot), LOW_SPEED), "VCX": dot(Pdot, x),
        "OMEGA": dot(omega, s), "PSIH": psi_dot, "SPIN": -spin_right,
        "RL": norm(r), "RLDOT": dot(rdot, n),
    }
    k["GAMMA"] = math.asin(k["GAMMASTAR"])
    geometry = dict(v=v, x=x, y=y, P=P, Pdot=Pdot, r=r, rdot=rdot, omega=omega, n=n, s=s)
    return k, geometry


def slips(k, g, Re):
    RL = k["RL"]
    v_eff = [g["v"][i] + Re / RL * g["rdot"][i] for i in range(3)]
    w_r = cross(g["omega"], g["r"])
    v_slip = [g["v"][i] + Re / RL * w_r[i] for i in range(3)]
    Vx = dot(v_eff, g["x"])
    divisor = Vx if abs(Vx) >= LOW_SPEED else math.copysign(LOW_SPEED, Vx) if Vx < 0 else LOW_SPEED
    k["KAPPA"] = -dot(v_slip, g["x"]) / abs(divisor)
    T = -dot(g["Pdot"], g["y"]) / divisor
    k["ALPHA"] = math.atan(T)
    k["ALPHASTAR"] = (1.0 if Vx > 0 else -1.0 if Vx < 0 else 0.0) * T


def tyre(p, q, standstill, start):
    """Contact-patch force and torque, global force and torque."""
    k, g = kinematics(q)
    if standstill:
        stiffness, R0 = p["VERTICAL_STIFFNESS"], p["UNLOADED_RADIUS"]
        if not R0 - q[2] > 0.0:
            return [0.0] * 3, [0.0] * 3, [0.0] * 3, [0.0] * 3
        F = [(start[0] - q[0]) * stiffness * 1e-5, (start[1] - q[1]) * 1e-5 * stiffness,
             (R0 - q[2]) * stiffness]
        # the contact-patch force: the global law in the patch axes x, y, -n
        Fc = [dot(axis, F) for axis in (g["x"], g["y"], [-v for v in g["n"]])]
        return Fc, [0.0] * 3, F, [0.0] * 3
    E = EQUATIONS
    # the coupled Fx, Fy, Fz, dfz and Re by fixed-point iteration to convergence
    Fx, Fy, Fz = 0.0, 0.0, p["FNOMIN"]
    Re = p["UNLOADED_RADIUS"]
    loaded = False
    for _ in range(200):
        Fz_new = E.normal_load(p, k, Fx, Fy)
        if not Fz_new > 0.0:
            loaded = False
            break
        loaded = True
        dfz = E.load_increment(p, Fz_new)
        Re_new = E.effective_radius(p, k, Fz_new)
        slips(k, g, Re_new)
        Fx_new = E.longitudinal(p, k, Fz_new, dfz)
        Fy_new = E.lateral(p, k, Fz_new, dfz)
        change = max(abs(Fx_new - Fx), abs(Fy_new - Fy), abs(Fz_new - Fz), abs(Re_new - Re) * 1e6)
        Fx, Fy, Fz, Re = Fx_new, Fy_new, Fz_new, Re_new
        if change < 1e-12 * p["FNOMIN"]:
            break
    if loaded:
        dfz = E.load_increment(p, Fz)
        Mx = E.overturning(p, k, Fz, Fy)
        My = E.rolling_resistance(p, k, Fz, Fx)
        Mz = E.aligning(p, k, Fz, dfz, Fx, Fy)
        # contact-patch frame: x forward, y to the right, z into the road
        Fc, Mc = [Fx, -Fy, -Fz], [Mx, My, -Mz]
    else:
        Fc, Mc = [0.0] * 3, [0.0] * 3
    # global: columns x_c, y_c, z_c = -n; torque about the wheel centre
    axes = [g["x"], g["y"], [-v for v in g["n"]]]
    F = [sum(axes[j][i] * Fc[j] for j in range(3)) for i in range(3)]
    M = [sum(axes[j][i] * Mc[j] for j in range(3)) for i in range(3)]
    M = [M[i] + cross(g["r"], F)[i] for i in range(3)]
    return Fc, Mc, F, M


def rotation_x(a):
    return [[1, 0, 0], [0, math.cos(a), -math.sin(a)], [0, math.sin(a), math.cos(a)]]


def rotation_z(a):
    return [[math.cos(a), -math.sin(a), 0], [math.sin(a), math.cos(a), 0], [0, 0, 1]]


def product(A, B):
    return [[sum(A[i][k] * B[k][j] for k in range(3)) for j in range(3)] for i in range(3)]


def grid_state(kappa, alpha, camber, deflection, speed, yaw_rate, R0):
    """Wheel coordinates: moving along +x at the speed, heading turned by alpha about the road
    normal, tilted by the camber about the heading, spinning at (1 + kappa) times the rolling
    spin of a radius near the loaded one, its heading turning at the yaw rate."""
    A = product(rotation_z(alpha), product(rotation_x(camber), [[-1, 0, 0], [0, -1, 0], [0, 0, 1]]))
    e = euler_parameters(A)
    s = [A[i][1] for i in range(3)]
    forward_spin = speed * math.cos(alpha) * (1.0 + kappa) / (R0 - 0.01)
    omega = [-forward_spin * s[i] + (yaw_rate if i == 2 else 0.0) for i in range(3)]
    e0, e1, e2, e3 = e
    G = [[-e1, e0, -e3, e2], [-e2, e3, e0, -e1], [-e3, -e2, e1, e0]]
    edot = [0.5 * sum(G[i][j] * omega[i] for i in range(3)) for j in range(4)]
    z = (R0 - deflection) * math.cos(camber)
    return [0.0, 0.0, z] + e + [speed, 0.0, 0.0] + edot


def grid(program, tir, settings):
    p = read_tir(tir)
    R0 = p["UNLOADED_RADIUS"]
    degree = math.pi / 180.0
    slips = [(k, 0.0, 0.0) for k in (-0.2, -0.1, -0.03, 0.0, 0.03, 0.1, 0.2)]
    slips += [(0.0, a * degree, 0.0) for a in (-10, -5, -2, 2, 5, 10)]
    slips += [(k, a * degree, 0.3) for k, a in ((-0.1, 5), (0.1, -5), (0.05, 8), (-0.2, -10))]
    with tempfile.TemporaryDirectory() as folder:
        return grid_in(program, tir, settings, folder, slips, R0, degree)


def grid_in(program, tir, settings, folder, slips, R0, degree):
    with open(tir, encoding="latin-1") as f:
        lines = f.read().split("\n")
    for setting in settings:
        key, value = setting.split("=")
        if any(line.split("=")[0].strip() == key for line in lines):
            lines = [key + " = " + value if line.split("=")[0].strip() == key else line for line in lines]
        else:
            at = [line.strip() for line in lines].index("[SCALING_COEFFICIENTS]")
            lines.insert(at + 1, key + " = " + value)
    tir = os.path.join(folder, "grid.tir")
    with open(tir, "w", encoding="latin-1") as f:
        f.write("\n".join(lines))
    states = os.path.join(folder, "grid_states.txt")
    with open(states, "w") as f:
        for camber in (-3.0 * degree, 0.0, 3.0 * degree):
            for deflection in (0.012, 0.028):
                for speed in (5.0, 20.0):
                    for kappa, alpha, yaw in slips:
                        name = "k%g_a%g_g%g_d%g_v%g" % (kappa, alpha / degree, camber / degree, deflection, speed)
                        q = grid_state(kappa, alpha, camber, deflection, speed, yaw, R0)
                        f.write(name + " 0 " + " ".join("%.17g" % v for v in q) + "\n")
    return compare(program, tir, states)


def main():
    program, tir, states_path = sys.argv[1:4]
    return compare(program, tir, states_path)


def compare(program, tir, states_path):
    p = read_tir(tir)
    printed = subprocess.run([program, tir, states_path], check=True, capture_output=True,
                             text=True).stdout.split("\n")
    results = {line.split()[0]: [float(v) for v in line.split()[1:]] for line in printed if line}
    labels = ["Fx_c", "Fy_c", "Fz_c", "Mx_c", "My_c", "Mz_c", "Fx", "Fy", "Fz", "Mx", "My", "Mz"]
    failed = False
    worst = (0.0, "")
    with open(states_path) as f:
        for line in f:
            if not line.strip() or line.startswith("#"):
                continue
            words = line.split()
            name, which, q = words[0], int(words[1]), [float(v) for v in words[2:16]]
            Fc, Mc, F, M = tyre(p, q, which == 1, q[0:3])
            expected = Fc + Mc + F + M
            got = results[name]
            load = max(1.0, abs(Fc[2]))
            for i, (label, a, b) in enumerate(zip(labels, expected, got[:12])):
                tolerance = 1e-7 * load * (p["UNLOADED_RADIUS"] if i % 6 >= 3 else 1.0)
                difference = abs(a - b) / tolerance
                if difference > worst[0]:
                    worst = (difference, "%s %s" % (name, label))
                if not difference <= 1.0:
                    failed = True
                    print("MISMATCH %-14s %-5s reference %.15g library %.15g" % (name, label, a, b))
            print("%-14s Fc %11.3f %11.3f %11.3f  Mc %9.3f %9.3f %9.3f" % (name, *Fc, *Mc))
    print("largest difference %.3g of the tolerance (%s)" % worst)
    return 1 if failed else 0


def euler_parameters(A):
    """Euler parameters of the rotation matrix A (rows), by the largest of their squares."""
    trace = A[0][0] + A[1][1] + A[2][2]
    squares = [1 + trace, 1 + 2 * A[0][0] - trace, 1 + 2 * A[1][1] - trace, 1 + 2 * A[2][2] - trace]
    i = squares.index(max(squares))
    e = [0.0] * 4
    e[i] = 0.5 * math.sqrt(squares[i])
    f = 4 * e[i]
    # the products 4 e_i e_j of the matrix entries
    pairs = {(0, 1): A[2][1] - A[1][2], (0, 2): A[0][2] - A[2][0], (0, 3): A[1][0] - A[0][1],
             (1, 2): A[0][1] + A[1][0], (1, 3): A[0][2] + A[2][0], (2, 3): A[1][2] + A[2][1]}
    for j in range(4):
        if j != i:
            e[j] = pairs[(min(i, j), max(i, j))] / f
    return e


def wheels(tir, path):
    p = read_tir(tir)
    with open(path) as f:
        for line in f:
            words = line.split()
            if not words:
                continue
            name, v = words[0], [float(w) for w in words[1:19]]
            A = [[v[3 + 3 * c + r] for c in range(3)] for r in range(3)]
            e = euler_parameters(A)
            e0, e1, e2, e3 = e
            # e-dot = G-bar^T w-bar / 2
            G = [[-e1, e0, e3, -e2], [-e2, -e3, e0, e1], [-e3, e2, -e1, e0]]
            edot = [0.5 * sum(G[i][j] * v[15 + i] for i in range(3)) for j in range(4)]
            q = v[0:3] + e + v[12:15] + edot
            Fc, Mc, _, _ = tyre(p, q, False, q[0:3])
            print(name, *("%.15g" % x for x in Fc + Mc))
    return 0


if __name__ == "__main__":
    if GRID:
        sys.exit(grid(sys.argv[2], sys.argv[3], sys.argv[5:]))
    sys.exit(wheels(sys.argv[2], sys.argv[3]) if sys.argv[1] == "--wheels" else main())
