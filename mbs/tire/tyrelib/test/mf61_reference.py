#!/usr/bin/env python3
"""Independent evaluation of the MF 6.1 or PAC2002 tyre at a table of wheel states, compared
with the results that the tyre library prints for the same states (TIR_TyreStates).

Usage: mf61_reference.py <TIR_TyreStates program> <tyre.tir> <states.txt> [equations module]
       mf61_reference.py --wheels <tyre.tir> <wheels.txt> [equations module]

The second form evaluates moving tyres at wheel states as the solver's result files give them,
one line each: name, x y z, the rotation matrix column by column, the velocity and the
body-fixed angular velocity; it prints per line the name, the contact-patch force and torque.

Own property-file reading, wheel kinematics (complex-step time derivatives of the contact
point), fixed-point loop and moments; the node equations come from mf61_equations.py (or the
module named, pac2002_equations.py for PAC2002) and are
evaluated by Python's arithmetic. Exits 1 when a value differs by more than the tolerance."""

import cmath
import importlib
import math
import subprocess
import sys

EQUATIONS = importlib.import_module(sys.argv[4] if len(sys.argv) > 4 else "mf61_equations")
PARTS, DEFAULTS = EQUATIONS.PARTS, EQUATIONS.DEFAULTS

NAN = float("nan")
# below this speed (m/s) the slips divide by it, and VC is at least this
LOW_SPEED = 1.0
INF = float("inf")


def guarded(f):
    def g(*args):
        try:
            return f(*args)
        except (ValueError, OverflowError, ZeroDivisionError):
            return NAN
    return g


class X(float):
    """A float with IEEE division: x/0 is +-inf, 0/0 is NaN."""

    def __truediv__(self, other):
        return X(ieee_div(float(self), float(other)))

    def __rtruediv__(self, other):
        return X(ieee_div(float(other), float(self)))

    def __add__(self, o): return X(float(self) + float(o))
    __radd__ = __add__
    def __sub__(self, o): return X(float(self) - float(o))
    def __rsub__(self, o): return X(float(o) - float(self))
    def __mul__(self, o): return X(float(self) * float(o))
    __rmul__ = __mul__
    def __neg__(self): return X(-float(self))


def ieee_div(a, b):
    if b != 0.0:
        return a / b
    if a == 0.0 or math.isnan(a):
        return NAN
    return math.copysign(INF, a) * math.copysign(1.0, b)


def ieee_pow(a, b):
    try:
        return X(math.pow(a, b))
    except (ValueError, OverflowError):
        return X(NAN)


FUNCTIONS = {
    "IF": lambda c, a, b: a if c else b,
    "pow": ieee_pow,
    "sqrt": lambda x: X(guarded(math.sqrt)(x)),
    "exp": lambda x: X(guarded(math.exp)(x)),
    "sin": lambda x: X(guarded(math.sin)(x)),
    "cos": lambda x: X(guarded(math.cos)(x)),
    "atan": lambda x: X(math.atan(x)),
    "acos": lambda x: X(guarded(math.acos)(x)),
    "Tan": lambda x: X(guarded(math.tan)(x)),
    "sec": lambda x: X(1.0) / guarded(math.cos)(x),
    "Sec": lambda x: X(1.0) / guarded(math.cos)(x),
    "csc": lambda x: X(1.0) / guarded(math.sin)(x),
    "pi": X(math.pi),
}

COMPILED = {part: [(name, compile(formula.replace("if(", "IF("), name, "eval"))
                   for name, formula in nodes] for part, nodes in PARTS.items()}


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
    # time derivatives of the contact point and of r = P - W by a complex step along the rates
    h = 1e-30
    _, _, Pc, _, _ = contact([position[k] + 1j * h * v[k] for k in range(3)],
                             [e[k] + 1j * h * edot[k] for k in range(4)], 0.0)
    Pdot = [p.imag / h for p in Pc]
    r = [P[k] - position[k] for k in range(3)]
    rdot = [Pdot[k] - v[k] for k in range(3)]
    e0, e1, e2, e3 = e
    G = [[-e1, e0, -e3, e2], [-e2, e3, e0, -e1], [-e3, -e2, e1, e0]]
    omega = [2 * sum(G[i][j] * edot[j] for j in range(4)) for i in range(3)]
    zc = [-v_ for v_ in n]
    k = {
        "GAMMASTAR": -dot(n, s),
        "VX": dot(v, x), "VC": max(norm(Pdot), LOW_SPEED), "VCX": dot(Pdot, x),
        "OMEGA": dot(omega, s), "PSIDOT": dot(omega, zc),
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


def evaluate(part, p, k, inputs):
    scope = dict(FUNCTIONS)
    scope.update({name: X(v) for name, v in p.items()})
    scope.update({name: X(v) for name, v in k.items()})
    scope.update({name: X(v) for name, v in inputs.items()})
    value = None
    for name, code in COMPILED[part]:
        if name in inputs:
            continue
        value = X(eval(code, scope))
        scope[name] = value
    return float(value)


def tyre(p, q, standstill, start):
    """Contact-patch force and torque, global force and torque, passes."""
    k, g = kinematics(q)
    if standstill:
        stiffness, R0 = p["VERTICAL_STIFFNESS"], p["UNLOADED_RADIUS"]
        F = [(start[0] - q[0]) * stiffness * 1e-5, (start[1] - q[1]) * 1e-5 * stiffness,
             (R0 - q[2]) * stiffness]
        return F, [0.0] * 3, F, [0.0] * 3, 0
    it = {"Fx": 0.0, "Fy": 0.0, "Fz": p["FNOMIN"], "DfZ": 0.0, "Reff": p["UNLOADED_RADIUS"]}
    passes = 0
    Fz = Fx = Fy = DfZ = None
    for _ in range(100):
        passes += 1
        Fz = evaluate("NormalLoad", p, k, {"Fx": it["Fx"], "Fy": it["Fy"]})
        DfZ = evaluate("NormedNormalLoad", p, k, {"Fz": it["Fz"]})
        Reff = evaluate("EffectiveRadius", p, k, {"Fz": it["Fz"]})
        slips(k, g, it["Reff"])
        if not Fz > 0.0:
            break
        Fx = evaluate("LongitudinalForce", p, k, {"DfZ": it["DfZ"], "Fz": it["Fz"]})
        Fy = evaluate("LateralForce", p, k, {"DfZ": it["DfZ"], "Fz": it["Fz"]})
        new = {"Fx": Fx, "Fy": Fy, "Fz": Fz, "DfZ": DfZ, "Reff": Reff}
        change = math.sqrt(sum((new[n] - it[n]) ** 2 for n in it))
        it = new
        if not change > 0.1:
            break
    if Fz > 0.0:
        Mx = evaluate("OverturningCouple", p, k, {"Fy": Fy, "Fz": Fz})
        Mz = evaluate("AligningTorque", p, k, {"DfZ": DfZ, "Fx": Fx, "Fy": Fy, "Fz": Fz})
        My = evaluate("My", p, k, {"Fx": Fx, "Fz": Fz})
        Fc, Mc = [Fx, -Fy, -Fz], [Mx, My, -Mz]
    else:
        Fc, Mc = [0.0] * 3, [0.0] * 3
    # global: columns x_c, y_c, z_c = -n; torque about the wheel centre
    axes = [g["x"], g["y"], [-v for v in g["n"]]]
    F = [sum(axes[j][i] * Fc[j] for j in range(3)) for i in range(3)]
    M = [sum(axes[j][i] * Mc[j] for j in range(3)) for i in range(3)]
    M = [M[i] + cross(g["r"], F)[i] for i in range(3)]
    return Fc, Mc, F, M, passes


def main():
    program, tir, states_path = sys.argv[1:4]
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
            Fc, Mc, F, M, passes = tyre(p, q, which == 1, q[0:3])
            expected = Fc + Mc + F + M
            got = results[name]
            scale = max(1.0, max(abs(v) for v in expected))
            for label, a, b in zip(labels, expected, got[:12]):
                difference = abs(a - b)
                if difference > worst[0]:
                    worst = (difference, "%s %s" % (name, label))
                if not difference <= 1e-9 * scale:
                    failed = True
                    print("MISMATCH %-14s %-5s reference %.15g library %.15g" % (name, label, a, b))
            if int(got[12]) != passes:
                failed = True
                print("MISMATCH %-14s passes reference %d library %d" % (name, passes, int(got[12])))
            print("%-14s Fc %11.3f %11.3f %11.3f  Mc %9.3f %9.3f %9.3f  passes %d" %
                  (name, *Fc, *Mc, passes))
    print("largest difference %.3g (%s)" % worst)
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
            Fc, Mc, _, _, _ = tyre(p, q, False, q[0:3])
            print(name, *("%.15g" % x for x in Fc + Mc))
    return 0


if __name__ == "__main__":
    sys.exit(wheels(sys.argv[2], sys.argv[3]) if sys.argv[1] == "--wheels" else main())
