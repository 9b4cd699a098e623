#!/usr/bin/env python3
"""Horizontal chains of N uniform links (1 kg, 1 m) on revolutes about the vertical axis under
vertical gravity: nothing moves, the joints carry the weight. Writes each model, runs the solver
program on it and checks the exit code, the positions and the reactions against
m g (N - k + 1) and m g (N - k + 1)^2 / 2 at joint k.

  chain_sweep.py PROGRAM [--links 10-320,500,1000] [--alpha -0.3] [--iterations "10, 0"]
                 [--modify no] [--end 0.01] [--static] [--keep DIR]

Prints one line per N and a closing "N passed, N failed" line.
"""
import argparse
import os
import subprocess
import sys
import tempfile

G = 9.81
J = "0.01,0.0833333333333333,0.0833333333333333"


def chain_model(n, solver_block, end_time, output_step):
    parts = ["Header talveroHeader\n% horizontal chain\nEndHeader\n"]
    for k in range(1, n + 1):
        parts.append(
            "Body Rigid_EulerParameter_PAI\n\tBodyName = Link%d\n\tBodyID = %d\n"
            "\tInitialVelocityVector = 0,0,0\n\tInitialOmegaVector = 0,0,0\n\tMass = 1\n"
            "\tLocationCenterMass = %.1f,0,0\n\tInertia = %s\n"
            "\tOrientationPAI = 1,0,0,0,1,0,0,0,1\nEndBody\n" % (k, k, k - 0.5, J))
    for k in range(1, n + 1):
        parts.append(
            "Constraint Generic\n\tConstraintID = joint%d\n\tBodyIDs = %d, %d\n"
            "\tLocation = %d, 0, 0\n\tdxFixed = yes\n\tdyFixed = yes\n\tdzFixed = yes\n"
            "\taxFixed = yes\n\tayFixed = yes\nEndConstraint\n" % (k, k, k - 1, k - 1))
    parts.append("Force Gravity\n\tForceID = gravity\n\tGravityAccVector = 0, 0, -%g\nEndForce\n"
                 % G)
    parts.append(
        "Simulation %s\n\t SimulationTimeEnd = %s\n\t OutputTimeStepSize = %s\n"
        "\t WriteStateResultFile = yes\n\t WriteConstraintForceResultFile = yes\n"
        "EndSimulation\n" % ("Static" if solver_block.startswith("Solver NEWTON") else "Dynamic",
                             end_time, output_step))
    parts.append(solver_block)
    return "".join(parts)


def hht_block(alpha, iterations, modify, debug):
    return ("Solver HHT\n\t Alpha = %s\n\t MaxNumberOfInnerIterations = %s\n"
            "\t GlobalErrorTolerance = 1e-5\n\t SolverMinTimeStep = 1e-14\n"
            "\t SolverMaxTimeStep = 1e-3\n\t ModifyNewmark = %s\n"
            "\t MaxNumOfTimeStepsUsingSameFactorizedJacobian = 0\n"
            "\t UsePardisoScalingAndMatching = no\n\t DebugLevel = %d\n"
            "\t DebugTimeBegin = 0\n\t DebugTimeEnd = 10\nEndSolver\n"
            % (alpha, iterations, modify, 1 if debug else 0))


STATIC_BLOCK = ("Solver NEWTON\n\t Mode = pardiso\n\t EpsForNormOfForceResiduum = 1e-5\n"
                "\t EpsForNormOfConstraintResiduum = 1e-5\n\t MaxNumberOfIterations = 10\n"
                "\t MaxNumberOfStepSizeReductions = 10\nEndSolver\n")


def numbers(line):
    try:
        return [float(x) for x in line.split()]
    except ValueError:
        return None


def read_result(path, elements):
    """Rows after the 18 header lines: [(time, [row per element])]."""
    with open(path) as f:
        lines = f.read().splitlines()[18:]
    rows, i = [], 0
    while i < len(lines):
        t = numbers(lines[i])
        if t is None or len(t) != 1:
            break
        rows.append((t[0], [numbers(x) for x in lines[i + 1:i + 1 + elements]]))
        i += 1 + elements
    return rows


def check(program, n, args, work):
    block = STATIC_BLOCK if args.static else hht_block(args.alpha, args.iterations, args.modify,
                                                       args.debug)
    path = os.path.join(work, "chain%d.tvs" % n)
    with open(path, "w") as f:
        f.write(chain_model(n, block, args.end, args.end))
    with open(os.path.join(work, "console%d.txt" % n), "w") as console:
        code = subprocess.call([program, path, "SCREENANDFILE"], stdout=console,
                               stderr=subprocess.STDOUT)
    if code != 2:
        return "exit code %d" % code
    states = read_result(os.path.join(work, "chain%d.srf" % n), n)
    moved = 0.0
    for _, rows in states:
        for k, s in enumerate(rows):
            moved = max(moved, abs(s[0] - (k + 0.5)), abs(s[1]), abs(s[2]))
    # the rows of joint k: its locks in the order dx, ax, dy, ay, dz, each with the force and
    # torque on body 1 (and on body 2)
    reactions = read_result(os.path.join(work, "chain%d.crf" % n), 5 * n)
    if not reactions:
        return "no reactions"
    rows = reactions[-1][1]
    worst = 0.0
    for k in range(1, n + 1):
        force = rows[5 * (k - 1) + 4]   # dz of joint k
        moment = rows[5 * (k - 1) + 3]  # ay of joint k
        f_exact = G * (n - k + 1)
        m_exact = G * (n - k + 1) ** 2 / 2
        worst = max(worst, abs(abs(force[args.force_column]) - f_exact) / f_exact,
                    abs(abs(moment[args.moment_column]) - m_exact) / m_exact)
    verdict = "ok" if moved <= 1e-6 and worst <= 1e-6 else "wrong"
    return "%s moved %.2e, reactions off by %.2e (rel), end t %.4g" % (
        verdict, moved, worst, states[-1][0] if states else -1)


def links(text):
    out = []
    for part in text.split(","):
        if "-" in part:
            a, b = part.split("-")
            out.extend(range(int(a), int(b) + 1))
        else:
            out.append(int(part))
    return out


def main():
    p = argparse.ArgumentParser()
    p.add_argument("program")
    p.add_argument("--links", default="10-320,500,1000")
    p.add_argument("--alpha", default="-0.3")
    p.add_argument("--iterations", default="10, 0")
    p.add_argument("--modify", default="no")
    p.add_argument("--end", default="0.01")
    p.add_argument("--static", action="store_true")
    p.add_argument("--debug", action="store_true")
    p.add_argument("--keep")
    p.add_argument("--force-column", type=int, default=5)
    p.add_argument("--moment-column", type=int, default=10)
    args = p.parse_args()
    work = args.keep or tempfile.mkdtemp(prefix="chain")
    os.makedirs(work, exist_ok=True)
    passed = failed = 0
    for n in links(args.links):
        result = check(args.program, n, args, work)
        ok = result.startswith("ok")
        passed += ok
        failed += not ok
        print("N = %4d: %s" % (n, result), flush=True)
    print("chains: %d passed, %d failed" % (passed, failed))
    return 0 if failed == 0 else 1


if __name__ == "__main__":
    sys.exit(main())
