#!/usr/bin/env python3
"""Double spherical pendulum under HHT over a grid of solver settings. Two rods of 1 kg and
1 m (J = 0.01, 1/12, 1/12) on ball joints at the origin and at x = 1, along x at the start and
turning at 3 rad/s about z, under gravity -z: 12 J, kept by the exact motion, and no spin of a
rod about its own axis. Each run is checked at every output time:

  held   exit 2, E within [12 - 0.12, 12 + 0.01] J and the axial spin below 0.01 rad/s
  failed no exit 2 and a text in the status file (an allowed outcome)
  WRONG  anything else: a wrong result with the success code, or a failure without a text

  pendulum_sweep.py PROGRAM [--end 20] [--jobs 6] [--timeout 60] [--alpha -0.01,0]
                    [--tolerance 1e-6] [--hmax 0.02] [--modify yes] [--output 0.01]
                    [--exact yes] [--keep DIR]

Prints one line per run (sorted), then per-alpha counts and the largest wall time.
"""
import argparse
import concurrent.futures
import itertools
import os
import subprocess
import sys
import tempfile
import time

G = 9.81
J = (0.01, 1.0 / 12.0, 1.0 / 12.0)
E0 = 12.0


def model(end, tol, hmax, alpha, modify, output, exact):
    body = ("Body Rigid_EulerParameter_PAI\n\tBodyName = Body%d\n\tBodyID = %d\n"
            "\tInitialVelocityVector = %s\n\tInitialOmegaVector = 0,0,3\n\tMass = 1\n"
            "\tLocationCenterMass = %s\n\tInertia = 0.01,0.0833333333333333,0.0833333333333333\n"
            "\tOrientationPAI = 1,0,0,0,1,0,0,0,1\nEndBody\n")
    ball = ("Constraint Generic\n\tConstraintID = %s\n\tBodyIDs = %s\n\tLocation = %s\n"
            "\tdxFixed = yes\n\tdyFixed = yes\n\tdzFixed = yes\nEndConstraint\n")
    return ("Header talveroHeader\n% double spherical pendulum\nEndHeader\n" +
            body % (1, 1, "0,1.5,0", "0.5,0,0") + body % (2, 2, "0,4.5,0", "1.5,0,0") +
            ball % ("ball1", "1, 0", "0, 0, 0") + ball % ("ball2", "2, 1", "1, 0, 0") +
            "Force Gravity\n\tForceID = gravity\n\tGravityAccVector = 0, 0, -9.81\nEndForce\n"
            "Simulation Dynamic\n\t SimulationTimeEnd = %s\n\t OutputTimeStepSize = %s\n"
            "\t isExactOutputTimeEnforced = %s\n"
            "\t WriteStateResultFile = yes\n\t WriteVelocityResultFile = yes\nEndSimulation\n"
            "Solver HHT\n\t Alpha = %s\n\t MaxNumberOfInnerIterations = 10, 0\n"
            "\t GlobalErrorTolerance = %s\n\t SolverMaxTimeStep = %s\n\t ModifyNewmark = %s\n"
            "EndSolver\n" % (end, output, exact, alpha, tol, hmax, modify))


def read_result(path):
    """times and, per time, two rows of numbers"""
    with open(path) as f:
        lines = f.read().splitlines()[18:]
    rows, i = [], 0
    while i + 2 < len(lines) and len(lines[i].split()) == 1:
        rows.append((float(lines[i]), [list(map(float, lines[i + 1].split())),
                                       list(map(float, lines[i + 2].split()))]))
        i += 3
    return rows


def run(case, program, end, timeout, keep):
    tol, hmax, alpha, modify, output, exact = case
    folder = tempfile.mkdtemp(prefix="pendulum", dir=keep)
    path = os.path.join(folder, "pendulum.tvs")
    with open(path, "w") as f:
        f.write(model(end, tol, hmax, alpha, modify, output, exact))
    start = time.monotonic()
    try:
        code = subprocess.run([program, path, "SCREENANDFILE"], stdout=subprocess.DEVNULL,
                              stderr=subprocess.DEVNULL, timeout=timeout).returncode
    except subprocess.TimeoutExpired:
        code = None
    wall = time.monotonic() - start
    status = ""
    for name in os.listdir(folder):
        if name.endswith(".status"):
            with open(os.path.join(folder, name), errors="replace") as f:
                status = f.read()
    emin, emax, spin, count = E0, E0, 0.0, 0
    try:
        states = read_result(os.path.join(folder, "pendulum.srf"))
        velocities = read_result(os.path.join(folder, "pendulum.vrf"))
        for (t, xs), (_, vs) in zip(states, velocities):
            e = 0.0
            for x, v in zip(xs, vs):
                e += G * x[2] + sum(0.5 * (v[i] ** 2 + J[i] * v[3 + i] ** 2) for i in range(3))
                spin = max(spin, abs(v[3]))
            emin, emax, count = min(emin, e), max(emax, e), count + 1
    except (OSError, ValueError, IndexError):
        pass
    expected = int(round(float(end) / float(output))) + 1
    held = (code == 2 and count >= expected and emax <= E0 + 0.01 and emin >= E0 - 0.12 and
            spin < 0.01)
    text = "ERROR" in status or "WARNING" in status
    if held:
        verdict = "held"
    elif code is not None and code != 2 and text:
        verdict = "failed"
    else:
        verdict = "WRONG"
    return case, code, wall, emin, emax, spin, count, verdict


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("program")
    parser.add_argument("--end", default="20")
    parser.add_argument("--jobs", type=int, default=6)
    parser.add_argument("--timeout", type=float, default=60.0)
    parser.add_argument("--tolerance", default="1e-6,1e-8")
    parser.add_argument("--hmax", default="1e-3,5e-3,0.02")
    parser.add_argument("--alpha", default="0,-0.001,-0.005,-0.01,-0.02,-0.03,-0.1,-0.3")
    parser.add_argument("--modify", default="yes,no")
    parser.add_argument("--output", default="0.01,0.02")
    parser.add_argument("--exact", default="yes,no")
    parser.add_argument("--keep", default=None, help="folder for the runs' files (kept)")
    a = parser.parse_args()
    grid = list(itertools.product(a.tolerance.split(","), a.hmax.split(","), a.alpha.split(","),
                                  a.modify.split(","), a.output.split(","), a.exact.split(",")))
    keep = a.keep
    if keep is None:
        keep = tempfile.mkdtemp(prefix="pendulum_sweep")
    results = []
    with concurrent.futures.ThreadPoolExecutor(a.jobs) as pool:
        futures = [pool.submit(run, c, a.program, a.end, a.timeout, keep) for c in grid]
        for f in concurrent.futures.as_completed(futures):
            results.append(f.result())
    results.sort(key=lambda r: r[0])
    print("%-6s %-6s %-7s %-3s %-5s %-3s | %4s %7s %9s %9s %9s %-6s" %
          ("tol", "hmax", "alpha", "mod", "out", "ex", "exit", "wall s", "Emin-12", "Emax-12",
           "spin", "result"))
    for case, code, wall, emin, emax, spin, count, verdict in results:
        print("%-6s %-6s %-7s %-3s %-5s %-3s | %4s %7.2f %9.2e %9.2e %9.2e %-6s" %
              (case + (code if code is not None else "T/O", wall, emin - E0, emax - E0, spin,
                       verdict)))
    print()
    for alpha in a.alpha.split(","):
        rs = [r for r in results if r[0][2] == alpha]
        print("alpha %-7s held %3d failed %3d WRONG %3d  largest wall %.2f s" %
              (alpha, sum(r[7] == "held" for r in rs), sum(r[7] == "failed" for r in rs),
               sum(r[7] == "WRONG" for r in rs), max(r[2] for r in rs)))
    held = sum(r[7] == "held" for r in results)
    failed = sum(r[7] == "failed" for r in results)
    wrong = len(results) - held - failed
    print("%d runs: %d held, %d failed with a text, %d wrong; largest wall %.2f s" %
          (len(results), held, failed, wrong, max(r[2] for r in results)))
    return 1 if wrong else 0


if __name__ == "__main__":
    sys.exit(main())
