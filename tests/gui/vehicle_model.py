"""The chassis, four wheels and four axle joints of examples/vehicle.tvs, as values to enter in
the studio's dialogs and as a studio model database, with a parameter "brake" and short solver
settings; the tyres, the gravity, the brakes and the measures are left to the dialogs."""
import os

STEERED = "-0.99955003, -0.02999550, 0.00000000", "0.02999550, -0.99955003, 0.00000000"
STRAIGHT = "-1.00000000, 0.00000000, 0.00000000", "0.00000000, -1.00000000, 0.00000000"
# name, centre, initial omega, x and y axis
WHEELS = [("Wheel1", "1.300000, 0.750000, 0.295000", "-0.983459, 32.772132, 0.000000", STEERED),
          ("Wheel2", "1.300000, -0.750000, 0.295000", "-0.983459, 32.772132, 0.000000", STEERED),
          ("Wheel3", "-1.300000, 0.750000, 0.295000", "0.000000, 32.786885, 0.000000", STRAIGHT),
          ("Wheel4", "-1.300000, -0.750000, 0.295000", "0.000000, 32.786885, 0.000000", STRAIGHT)]
# name, centre, initial omega, x and y axis, mass, moments of inertia, box length, width, height
BODIES = [("Chassis", "0.000000, 0.000000, 0.500000", "0.000000, 0.000000, 0.000000",
           ("1.00000000, 0.00000000, 0.00000000", "0.00000000, 1.00000000, 0.00000000"),
           "1400.000000", "400.000000, 1600.000000, 1800.000000", ("3.000000", "1.500000",
                                                                  "0.400000"))]
BODIES += [wheel + ("15.000000", "0.500000, 0.800000, 0.500000", ("0.600000", "0.200000",
                                                                  "0.600000"))
           for wheel in WHEELS]
VELOCITY = "10.000000, 0.000000, 0.000000"
TYRE_FILE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "mbs", "tire",
                         "tyrelib", "test", "data", "mf61_205_60R15.tir")


def body(name, centre, omega, axes, mass, inertia, box):
    x, y = axes
    z = "0.00000000, 0.00000000, 1.00000000"
    return ("$RIGID_BODY:\nname: %s\ngeometry: Box %s\nposition: %s\nx_axis: %s\ny_axis: %s\n"
            "z_axis: %s\ncolor: 80 80 200   255\ntransparency: 0\n"
            "initial velocity: %s\ninitial omega: %s\n"
            "consider vel inertia forces: 0\nmass: %s\nCOG: %s\ninertia: %s\n"
            "i1_axis: %s\ni2_axis: %s\ni3_axis: %s\n\n"
            % (name, " ".join(box), centre, x, y, z, VELOCITY, omega, mass, centre, inertia, x, y,
               z))


def axle(name, wheel, centre, axes):
    x, y = axes
    return ("$CONSTRAINT:\nname: %s\nbody1: %s\nbody2: Chassis\ndx: 1\ndy: 1\ndz: 1\nax: 1\n"
            "ay: 0\naz: 1\nposition: %s\nx_axis: %s\ny_axis: %s\n"
            "z_axis: 0.00000000, 0.00000000, 1.00000000\n\n" % (name, wheel, centre, x, y))


def settings():
    """The parameter "brake", the solver settings and no gravity."""
    text = "$DATAOBJECT_PARAMETER:\nname: brake\nInitialValue: 100.000000\n\n"
    text += ("$SOLVER:\nSimulationTimeBegin: 0.000000\nSimulationTimeEnd: 0.050000\n"
             "OutputTimeBegin: 0.000000\nOutputTimeStepSize: 1.000000e-02\n"
             "SimulationMinTimeStep: 1.000000e-08\nSimulationMaxTimeStep: 5.000000e-03\n"
             "isExactOutputTimeEnforced: 1\nWriteConstraintForceResultFile: 0\n"
             "WriteForceResultFile: 1\nWriteStateResultFile: 1\nWriteVelocityResultFile: 1\n"
             "WriteAccelerationResultFile: 0\nWriteExtConstraintLagrangeResultFile: 0\n"
             "WriteMeasureResultFile: 1\nDebugLevel: 0\nDebugTimeBegin: 0.000000\n"
             "DebugTimeEnd: 0.000000\nuseSimTimeInterval: 0\nIsInitialPositionFromFileUsed:  0\n"
             "IsInitialVelocityFromFileUsed:  0\nAlpha: -0.300000\n"
             "MaxNumberOfInnerIterations: 10, 4\nGlobalErrorTolerance: 1.000000e-05\n"
             "ModifyNewmark: 1\nMaxNumOfTimeStepsUsingSameFactorizedJacobian: 0\n"
             "UsePardisoScalingAndMatching: 0\n\n")
    text += ("$SETTINGS:\nbackground color: 255 255 255   255\nbounding mode: 0\n"
             "COG marker scale: 25.000000\nconstraint icon scale: 25.000000\n"
             "force icon scale: 25.000000\ngravity_vector: 0.000, 0.000, 0.000\n"
             "End of activation period: 0.000000\n\n")
    return text


def write_settings(path):
    with open(path, "w") as f:
        f.write(settings())


def write(path):
    text = "".join(body(*b) for b in BODIES)
    for i, (name, centre, _, axes) in enumerate(WHEELS):
        text += axle("axle%d" % (i + 1), name, centre, axes)
    with open(path, "w") as f:
        f.write(text + settings())
