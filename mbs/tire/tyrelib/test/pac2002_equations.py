"""PAC2002 steady-state force and moment equations, written from the published Magic Formula of
PAC2002 (Pacejka, Tire and Vehicle Dynamics, 2nd ed., chapter 4 and its appendix) in its own
notation, for the independent evaluation of mf61_reference.py. The wheel quantities are those
of mf61_equations.py; PAC2002 has no turn slip. Camber enters as the PAC2002 equations write
it: the angle, scaled by LGAX, LGAY and LGAZ in the pure-slip longitudinal, lateral and aligning
terms, unscaled in the combined-slip DVyk and the arm s. The choices that the tyre library makes
beyond the published text are kept: the slips and speeds floored at a low speed, the rolling
resistance's sign ramp, no limit on the curvature factors; the MF 6.1 terms the library admits
(PEY5, PKY5, RBX3, RBY4, QDZ10, QDZ11, zero unless a file sets them) take the scaled angle of
their force."""

import math

from mf61_equations import magic, sgn

DEFAULTS = {"PDX3": 0.0, "RBX3": 0.0, "PEY5": 0.0, "PKY4": 2.0, "PKY5": 0.0, "PKY6": 0.0,
            "PKY7": 0.0, "RBY4": 0.0, "QDZ10": 0.0, "QDZ11": 0.0, "QREO": 1.0,
            "LGAX": 1.0, "LGAY": 1.0, "LGAZ": 1.0}
DEFAULTS.update({"QSX%d" % i: 0.0 for i in range(4, 15)})
LOAD_SCALE = "LFZ0"


def normal_load(p, k, Fx, Fy):
    R0, Fz0 = p["UNLOADED_RADIUS"], p["FNOMIN"]
    rho = R0 * (1.0 + p["QV1"] * (k["OMEGA"] * R0 / p["LONGVL"]) ** 2) - k["RL"]
    if not rho > 0.0:
        return 0.0
    stiffness = (1.0 + p["QV2"] * abs(k["OMEGA"]) * R0 / p["LONGVL"]
                 - (p["QFCX1"] * Fx / Fz0) ** 2 - (p["QFCY1"] * Fy / Fz0) ** 2)
    return (p["QFZ1"] * rho / R0 + p["QFZ2"] * (rho / R0) ** 2) * stiffness * Fz0 + p["VERTICAL_DAMPING"] * k["RLDOT"]


def load_increment(p, Fz):
    Fz0 = p["FNOMIN"] * p[LOAD_SCALE]
    return (Fz - Fz0) / Fz0


def effective_radius(p, k, Fz):
    R0, Fz0 = p["UNLOADED_RADIUS"], p["FNOMIN"]
    free = R0 * (p["QREO"] + p["QV1"] * (k["OMEGA"] * R0 / p["LONGVL"]) ** 2)
    return free - Fz0 / p["VERTICAL_STIFFNESS"] * (
        p["DREFF"] * math.atan(p["BREFF"] * Fz / Fz0) + p["FREFF"] * Fz / Fz0)


def longitudinal(p, k, Fz, dfz):
    kappa, gx = k["KAPPA"], k["GAMMA"] * p["LGAX"]
    C = p["PCX1"] * p["LCX"]
    D = (p["PDX1"] + p["PDX2"] * dfz) * (1.0 - p["PDX3"] * gx ** 2) * p["LMUX"] * Fz
    K = Fz * (p["PKX1"] + p["PKX2"] * dfz) * math.exp(p["PKX3"] * dfz)
    SH = (p["PHX1"] + p["PHX2"] * dfz) * p["LHX"]
    SV = Fz * (p["PVX1"] + p["PVX2"] * dfz) * p["LVX"] * p["LMUX"]
    x = kappa + SH
    E = (p["PEX1"] + p["PEX2"] * dfz + p["PEX3"] * dfz ** 2) * (1.0 - p["PEX4"] * sgn(x)) * p["LEX"]
    Fx0 = magic(K / (C * D), C, D, E, x) + SV
    Bxa = (p["RBX1"] + p["RBX3"] * gx ** 2) * p["LXAL"] / math.sqrt(1.0 + (p["RBX2"] * kappa) ** 2)
    Cxa, Exa, SHxa = p["RCX1"], p["REX1"] + p["REX2"] * dfz, p["RHX1"]
    weight = lambda a: math.cos(Cxa * math.atan(Bxa * a - Exa * (Bxa * a - math.atan(Bxa * a))))
    return Fx0 * weight(k["ALPHASTAR"] + SHxa) / weight(SHxa)


def camber_y(p, k):
    return k["GAMMA"] * p["LGAY"]


def cornering_stiffness(p, Fz, gy):
    Fz0s = p["FNOMIN"] * p[LOAD_SCALE]
    return (p["PKY1"] * Fz0s * math.sin(p["PKY4"] * math.atan(Fz / ((p["PKY2"] + p["PKY5"] * gy ** 2) * Fz0s)))
            * (1.0 - p["PKY3"] * abs(gy)))


def lateral_pure(p, k, Fz, dfz):
    gy = camber_y(p, k)
    C = p["PCY1"] * p["LCY"]
    mu = (p["PDY1"] + p["PDY2"] * dfz) * (1.0 - p["PDY3"] * gy ** 2) * p["LMUY"]
    D = mu * Fz
    Kya = cornering_stiffness(p, Fz, gy)
    # the camber shift of PAC2002: PHY3 gamma_y
    SH = (p["PHY1"] + p["PHY2"] * dfz) * p["LHY"] + p["PHY3"] * gy
    SV = Fz * ((p["PVY1"] + p["PVY2"] * dfz) * p["LVY"] + (p["PVY3"] + p["PVY4"] * dfz) * gy * p["LKYC"]) * p["LMUY"]
    x = k["ALPHASTAR"] + SH
    E = (p["PEY1"] + p["PEY2"] * dfz) * (1.0 + p["PEY5"] * gy ** 2 - (p["PEY3"] + p["PEY4"] * gy) * sgn(x)) * p["LEY"]
    B = Kya / (C * D)
    return dict(Fy0=magic(B, C, D, E, x) + SV, mu=mu, B=B, C=C, SH=SH, SV=SV)


def combined_lateral(p, k, Fz, dfz, mu):
    gy = camber_y(p, k)
    Byk = (p["RBY1"] + p["RBY4"] * gy ** 2) * p["LYKA"] / math.sqrt(1.0 + (p["RBY2"] * (k["ALPHASTAR"] - p["RBY3"])) ** 2)
    Cyk, Eyk, SHyk = p["RCY1"], p["REY1"] + p["REY2"] * dfz, p["RHY1"] + p["RHY2"] * dfz
    weight = lambda x: math.cos(Cyk * math.atan(Byk * x - Eyk * (Byk * x - math.atan(Byk * x))))
    DVyk = mu * Fz * (p["RVY1"] + p["RVY2"] * dfz + p["RVY3"] * k["GAMMA"]) / math.sqrt(1.0 + (p["RVY4"] * k["ALPHASTAR"]) ** 2)
    SVyk = DVyk * math.sin(p["RVY5"] * math.atan(p["RVY6"] * k["KAPPA"])) * p["LVYKA"]
    return weight(k["KAPPA"] + SHyk) / weight(SHyk), SVyk


def lateral(p, k, Fz, dfz):
    y = lateral_pure(p, k, Fz, dfz)
    G, SVyk = combined_lateral(p, k, Fz, dfz, y["mu"])
    return y["Fy0"] * G + SVyk


def overturning(p, k, Fz, Fy):
    return p["UNLOADED_RADIUS"] * Fz * (p["QSX1"] - p["QSX2"] * k["GAMMA"] + p["QSX3"] * Fy / p["FNOMIN"]) * p["LMX"]


def rolling_resistance(p, k, Fz, Fx):
    R0, Fz0, v = p["UNLOADED_RADIUS"], p["FNOMIN"], k["VX"] / p["LONGVL"]
    direction = max(-1.0, min(1.0, -k["OMEGA"] * R0))
    return direction * Fz * R0 * (p["QSY1"] + p["QSY2"] * Fx / Fz0 + p["QSY3"] * abs(v) + p["QSY4"] * v ** 4)


def aligning(p, k, Fz, dfz, Fx, Fy):
    R0, Fz0s = p["UNLOADED_RADIUS"], p["FNOMIN"] * p[LOAD_SCALE]
    gamma, alpha, kappa = k["GAMMA"], k["ALPHA"], k["KAPPA"]
    gz = gamma * p["LGAZ"]
    y = lateral_pure(p, k, Fz, dfz)
    _, SVyk = combined_lateral(p, k, Fz, dfz, y["mu"])
    Kxk = Fz * (p["PKX1"] + p["PKX2"] * dfz) * math.exp(p["PKX3"] * dfz)
    Kya = cornering_stiffness(p, Fz, camber_y(p, k))
    SHt = p["QHZ1"] + p["QHZ2"] * dfz + (p["QHZ3"] + p["QHZ4"] * dfz) * gz
    at = k["ALPHASTAR"] + SHt
    at_eq = math.sqrt(at ** 2 + (Kxk / Kya * kappa) ** 2) * sgn(at)
    Bt = (p["QBZ1"] + p["QBZ2"] * dfz + p["QBZ3"] * dfz ** 2) * (1.0 + p["QBZ4"] * gz + p["QBZ5"] * abs(gz))
    Ct = p["QCZ1"]
    Dt = Fz * R0 / Fz0s * (p["QDZ1"] + p["QDZ2"] * dfz) * (1.0 + p["QDZ3"] * gz + p["QDZ4"] * gz ** 2) * p["LTR"] * sgn(k["VCX"])
    Et = (p["QEZ1"] + p["QEZ2"] * dfz + p["QEZ3"] * dfz ** 2) * (
        1.0 + (p["QEZ4"] + p["QEZ5"] * gz) * 2.0 / math.pi * math.atan(Bt * Ct * at_eq))
    t = Dt * math.cos(Ct * math.atan(Bt * at_eq - Et * (Bt * at_eq - math.atan(Bt * at_eq)))) * math.cos(alpha)
    # Fy' of the trail: the lateral force less its slip-induced shift
    Fyp = Fy - SVyk
    By = Kya / (y["C"] * y["mu"] * Fz)
    Br = p["QBZ9"] / p["LMUY"] + p["QBZ10"] * By * y["C"]
    # the residual moment's peak as the tyre library has it, with cos(alpha) in Dr and in Mzr
    Dr = Fz * R0 * (p["QDZ6"] + p["QDZ7"] * dfz + (p["QDZ8"] + p["QDZ9"] * dfz + (p["QDZ10"] + p["QDZ11"] * dfz) * abs(gz)) * gz) \
        * p["LMUY"] * sgn(k["VCX"]) * math.cos(alpha)
    SHf = y["SH"] + y["SV"] / Kya
    ar = k["ALPHASTAR"] + SHf
    ar_eq = math.sqrt(ar ** 2 + (Kxk / Kya * kappa) ** 2) * sgn(ar)
    Mzr = Dr * math.cos(math.atan(Br * ar_eq)) * math.cos(alpha)
    s = R0 * (p["SSZ1"] + p["SSZ2"] * Fy / Fz0s + (p["SSZ3"] + p["SSZ4"] * dfz) * gamma) * p["LS"]
    return -t * Fyp + Mzr + s * Fx
