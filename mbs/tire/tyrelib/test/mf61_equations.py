"""MF 6.1 steady-state force and moment equations, written from the published Magic Formula
(Pacejka, Tire and Vehicle Dynamics, 3rd ed., chapter 4 and its appendix of MF 6.1 equations)
in its own notation, for the independent evaluation of mf61_reference.py.

p holds the coefficients of the property file by key; k the wheel quantities:
  KAPPA, ALPHA (tan ALPHA the lateral over the forward speed), ALPHASTAR, GAMMA, GAMMASTAR =
  sin GAMMA, VX, VC, VCX, RL, RLDOT, OMEGA (the spin about the spin axis as the frames give it,
  negative rolling forwards), PSIH (the heading's yaw rate about the upward road normal) and
  SPIN (the wheel's forward spin relative to its heading).
The choices that the tyre library makes beyond the published text are kept: slips and speeds
floored at a low speed, the rolling-resistance sign ramp, the camber forms of each factor."""

import math

DEFAULTS = {"Q_RE0": 1.0, "Q_FCY2": 0.0, "PDX3": 0.0, "RBX3": 0.0, "PEY5": 0.0, "PKY4": 2.0,
            "PKY5": 0.0, "PKY6": 0.0, "PKY7": 0.0, "RBY4": 0.0, "QDZ10": 0.0, "QDZ11": 0.0}
DEFAULTS.update({"QSX%d" % i: 0.0 for i in range(4, 15)})
LOAD_SCALE = "LFZO"


def sgn(x):
    return -1.0 if x < 0 else 1.0


def magic(B, C, D, E, x):
    """D sin(C atan(B x - E (B x - atan(B x))))"""
    return D * math.sin(C * math.atan(B * x - E * (B * x - math.atan(B * x))))


def free_radius(p, k):
    R0 = p["UNLOADED_RADIUS"]
    return R0 * (p["Q_RE0"] + p["Q_V1"] * (k["OMEGA"] * R0 / p["LONGVL"]) ** 2)


def normal_load(p, k, Fx, Fy):
    """Fz from the deflection of the loaded radius below the free radius, none without it."""
    R0, Fz0 = p["UNLOADED_RADIUS"], p["FNOMIN"]
    rho = free_radius(p, k) - k["RL"]
    if not rho > 0.0:
        return 0.0
    qfz1 = math.sqrt((p["VERTICAL_STIFFNESS"] * R0 / Fz0) ** 2 - 4.0 * p["Q_FZ2"])
    stiffness = (1.0 + p["Q_V2"] * abs(k["OMEGA"]) * R0 / p["LONGVL"]
                 - (p["Q_FCX"] * Fx / Fz0) ** 2 - (p["Q_FCY"] * Fy / Fz0) ** 2)
    spring = (qfz1 * rho / R0 + p["Q_FZ2"] * (rho / R0) ** 2) * stiffness * Fz0
    return spring + p["VERTICAL_DAMPING"] * k["RLDOT"]


def load_increment(p, Fz):
    Fz0 = p["FNOMIN"] * p[LOAD_SCALE]
    return (Fz - Fz0) / Fz0


def effective_radius(p, k, Fz):
    Fz0 = p["FNOMIN"]
    deflection = Fz0 / p["VERTICAL_STIFFNESS"] * (
        p["DREFF"] * math.atan(p["BREFF"] * Fz / Fz0) + p["FREFF"] * Fz / Fz0)
    return free_radius(p, k) - deflection


def spin(p, k, dfz):
    """Turn slip: the spin phi with the camber part (1 - eps) Omega sin gamma and the pure
    turn slip phi_t of the heading's yaw rate (4.75, 4.76)."""
    eps = p["PECP1"] * (1.0 + p["PECP2"] * dfz)
    phi = -(k["PSIH"] - (1.0 - eps) * k["SPIN"] * k["GAMMASTAR"]) / k["VC"]
    phi_t = -k["PSIH"] / k["VC"]
    return phi, phi_t, eps


def cornering_stiffness(p, Fz, gamma_star, gamma, zeta3):
    Fz0s = p["FNOMIN"] * p[LOAD_SCALE]
    return (p["PKY1"] * Fz0s * math.sin(p["PKY4"] * math.atan(Fz / ((p["PKY2"] + p["PKY5"] * gamma ** 2) * Fz0s)))
            * (1.0 - p["PKY3"] * abs(gamma_star)) * zeta3)


def longitudinal(p, k, Fz, dfz):
    R0 = p["UNLOADED_RADIUS"]
    phi, _, _ = spin(p, k, dfz)
    kappa, gamma = k["KAPPA"], k["GAMMA"]
    Bxp = p["PDXP1"] * (1.0 + p["PDXP2"] * dfz) / math.sqrt(1.0 + (p["PDXP3"] * kappa) ** 2)
    zeta1 = 1.0 / math.sqrt(1.0 + (Bxp * R0 * phi) ** 2)
    C = p["PCX1"] * p["LCX"]
    mu = (p["PDX1"] + p["PDX2"] * dfz) * (1.0 - p["PDX3"] * gamma ** 2) * p["LMUX"]
    D = mu * Fz * zeta1
    K = Fz * (p["PKX1"] + p["PKX2"] * dfz) * math.exp(p["PKX3"] * dfz)
    SH = (p["PHX1"] + p["PHX2"] * dfz) * p["LHX"]
    SV = Fz * (p["PVX1"] + p["PVX2"] * dfz) * p["LVX"] * p["LMUX"] * zeta1
    x = kappa + SH
    E = min(1.0, (p["PEX1"] + p["PEX2"] * dfz + p["PEX3"] * dfz ** 2) * (1.0 - p["PEX4"] * sgn(x)) * p["LEX"])
    Fx0 = magic(K / (C * D), C, D, E, x) + SV
    # combined slip
    Bxa = (p["RBX1"] + p["RBX3"] * k["GAMMASTAR"] ** 2) * p["LXAL"] / math.sqrt(1.0 + (p["RBX2"] * kappa) ** 2)
    Cxa, Exa, SHxa = p["RCX1"], p["REX1"] + p["REX2"] * dfz, p["RHX1"]

    def weight(a):
        return math.cos(Cxa * math.atan(Bxa * a - Exa * (Bxa * a - math.atan(Bxa * a))))
    return Fx0 * weight(k["ALPHASTAR"] + SHxa) / weight(SHxa)


def lateral_pure(p, k, Fz, dfz):
    """Fy0 and the values that the combined slip and the aligning torque take from it."""
    R0 = p["UNLOADED_RADIUS"]
    phi, _, eps = spin(p, k, dfz)
    gs, gamma = k["GAMMASTAR"], k["GAMMA"]
    Byp = p["PDYP1"] * (1.0 + p["PDYP2"] * dfz) / math.sqrt(1.0 + (p["PDYP3"] * math.tan(k["ALPHA"])) ** 2)
    zeta2 = 1.0 / math.sqrt(1.0 + (Byp * (R0 * abs(phi) + p["PDYP4"] * math.sqrt(R0 * abs(phi)))) ** 2)
    zeta3 = 1.0 / math.sqrt(1.0 + p["PKYP1"] ** 2 * (R0 * phi) ** 4)
    C = p["PCY1"] * p["LCY"]
    mu = (p["PDY1"] + p["PDY2"] * dfz) * (1.0 - p["PDY3"] * gs ** 2) * p["LMUY"]
    D = mu * Fz * zeta2
    Kya = cornering_stiffness(p, Fz, gs, gamma, zeta3)
    SVg = Fz * (p["PVY3"] + p["PVY4"] * dfz) * gs * p["LKYC"] * p["LMUY"] * zeta2
    SV = Fz * (p["PVY1"] + p["PVY2"] * dfz) * p["LVY"] * p["LMUY"] * zeta2 + SVg
    Kyg0 = Fz * (p["PKY6"] + p["PKY7"] * dfz) * p["LKYC"]
    # the turn-slip shift
    Chp, Dhp, Ehp = p["PHYP1"], (p["PHYP2"] + p["PHYP3"] * dfz) * sgn(k["VCX"]), p["PHYP4"]
    Kya0 = p["PKY1"] * p["FNOMIN"] * p[LOAD_SCALE] * zeta3 * math.sin(
        p["PKY4"] * math.atan(Fz / (p["PKY2"] * p["FNOMIN"] * p[LOAD_SCALE])))
    Kyrp0 = Kyg0 / (1.0 - eps)
    Bhp = Kyrp0 / (Chp * Dhp * Kya0)
    SHp = magic(Bhp, Chp, Dhp, Ehp, R0 * phi) * sgn(k["VX"])
    zeta4 = 1.0 + SHp - SVg / Kya
    SH = (p["PHY1"] + p["PHY2"] * dfz) * p["LHY"] + zeta4 - 1.0
    x = k["ALPHASTAR"] + SH
    E = min(1.0, (p["PEY1"] + p["PEY2"] * dfz) * (1.0 + p["PEY5"] * gamma ** 2
                                                   - (p["PEY3"] + p["PEY4"] * gs) * sgn(x)) * p["LEY"])
    B = Kya / (C * D)
    Fy0 = magic(B, C, D, E, x) + SV
    return dict(Fy0=Fy0, mu=mu, zeta2=zeta2, zeta3=zeta3, Kya=Kya, B=B, C=C, D=D, SH=SH, SV=SV,
                SVg=SVg, Kyg0=Kyg0, Kya0=Kya0, Kyrp0=Kyrp0, eps=eps, phi=phi)


def combined_lateral_weight(p, k, dfz, gs):
    Byk = (p["RBY1"] + p["RBY4"] * gs ** 2) * p["LYKA"] / math.sqrt(1.0 + (p["RBY2"] * (k["ALPHASTAR"] - p["RBY3"])) ** 2)
    Cyk, Eyk, SHyk = p["RCY1"], p["REY1"] + p["REY2"] * dfz, p["RHY1"] + p["RHY2"] * dfz

    def weight(x):
        return math.cos(Cyk * math.atan(Byk * x - Eyk * (Byk * x - math.atan(Byk * x))))
    return weight(k["KAPPA"] + SHyk) / weight(SHyk)


def lateral(p, k, Fz, dfz):
    y = lateral_pure(p, k, Fz, dfz)
    gs = k["GAMMASTAR"]
    DVyk = y["mu"] * Fz * (p["RVY1"] + p["RVY2"] * dfz + p["RVY3"] * gs) * y["zeta2"] / math.sqrt(
        1.0 + (p["RVY4"] * k["ALPHASTAR"]) ** 2)
    SVyk = DVyk * math.sin(p["RVY5"] * math.atan(p["RVY6"] * k["KAPPA"])) * p["LVYKA"]
    return y["Fy0"] * combined_lateral_weight(p, k, dfz, gs) + SVyk


def overturning(p, k, Fz, Fy):
    """The full MF 6.1 overturning couple."""
    R0, Fz0, g = p["UNLOADED_RADIUS"], p["FNOMIN"], k["GAMMA"]
    q = lambda i: p["QSX%d" % i]
    return R0 * p["LMX"] * (
        Fz * (q(1) - q(2) * g - q(12) * g * abs(g) + q(3) * Fy / Fz0
              + q(4) * math.cos(q(5) * math.atan((q(6) * Fz / Fz0) ** 2))
              * math.sin(q(7) * g + q(8) * math.atan(q(9) * Fy / Fz0))
              + q(10) * math.atan(q(11) * Fz / Fz0) * g)
        + Fy * (q(13) + q(14) * abs(g)))


def rolling_resistance(p, k, Fz, Fx):
    """Fz0 R0 (QSY1 + QSY2 Fx/Fz0 + QSY3 |Vx/Vref| + QSY4 (Vx/Vref)^4 + (QSY5 + QSY6 Fz/Fz0)
    gamma^2) (Fz/Fz0)^QSY7, against the spin, ramped below 1 m/s of rolling speed."""
    R0, Fz0, v = p["UNLOADED_RADIUS"], p["FNOMIN"], k["VX"] / p["LONGVL"]
    direction = max(-1.0, min(1.0, -k["OMEGA"] * R0))
    return direction * Fz0 * R0 * p["LMY"] * (
        p["QSY1"] + p["QSY2"] * Fx / Fz0 + p["QSY3"] * abs(v) + p["QSY4"] * v ** 4
        + (p["QSY5"] + p["QSY6"] * Fz / Fz0) * k["GAMMA"] ** 2) * (Fz / Fz0) ** p["QSY7"]


def aligning(p, k, Fz, dfz, Fx, Fy):
    R0, Fz0 = p["UNLOADED_RADIUS"], p["FNOMIN"]
    Fz0s = Fz0 * p[LOAD_SCALE]
    gs, alpha, kappa = k["GAMMASTAR"], k["ALPHA"], k["KAPPA"]
    y = lateral_pure(p, k, Fz, dfz)
    phi, phi_t, eps = y["phi"], -k["PSIH"] / k["VC"], y["eps"]
    Kxk = Fz * (p["PKX1"] + p["PKX2"] * dfz) * math.exp(p["PKX3"] * dfz)
    Kya = y["Kya"]
    # Fy' of the trail: Fy at zero camber, without turn slip, combined
    a0 = k["ALPHASTAR"] + (p["PHY1"] + p["PHY2"] * dfz) * p["LHY"]
    mu0 = (p["PDY1"] + p["PDY2"] * dfz) * p["LMUY"]
    B0 = (p["PKY1"] * Fz0s * math.sin(p["PKY4"] * math.atan(Fz / (p["PKY2"] * Fz0s)))) / (p["PCY1"] * p["LCY"] * mu0 * Fz)
    E0 = min(1.0, (p["PEY1"] + p["PEY2"] * dfz) * (1.0 - p["PEY3"] * sgn(a0)) * p["LEY"])
    Fy0g0 = magic(B0, p["PCY1"] * p["LCY"], mu0 * Fz, E0, a0) + Fz * (p["PVY1"] + p["PVY2"] * dfz) * p["LVY"] * p["LMUY"]
    Byk0 = p["RBY1"] * p["LYKA"] / math.sqrt(1.0 + (p["RBY2"] * (k["ALPHASTAR"] - p["RBY3"])) ** 2)
    Eyk, SHyk = p["REY1"] + p["REY2"] * dfz, p["RHY1"] + p["RHY2"] * dfz
    w0 = lambda x: math.cos(p["RCY1"] * math.atan(Byk0 * x - Eyk * (Byk0 * x - math.atan(Byk0 * x))))
    Fyp = Fy0g0 * w0(kappa + SHyk) / w0(SHyk)
    # pneumatic trail
    SHt = p["QHZ1"] + p["QHZ2"] * dfz + (p["QHZ3"] + p["QHZ4"] * dfz) * gs
    at = k["ALPHASTAR"] + SHt
    at_eq = math.sqrt(at ** 2 + (Kxk / Kya * kappa) ** 2) * sgn(at)
    Bt = (p["QBZ1"] + p["QBZ2"] * dfz + p["QBZ3"] * dfz ** 2) * (1.0 + p["QBZ5"] * abs(gs))
    Ct = p["QCZ1"]
    zeta5 = 1.0 / math.sqrt(1.0 + (p["QDTP1"] * R0 * phi) ** 2)
    Dt = Fz * R0 / Fz0s * (p["QDZ1"] + p["QDZ2"] * dfz) * (1.0 + p["QDZ3"] * abs(gs) + p["QDZ4"] * gs ** 2) * p["LTR"] * sgn(k["VCX"]) * zeta5
    Et = min(1.0, (p["QEZ1"] + p["QEZ2"] * dfz + p["QEZ3"] * dfz ** 2) * (
        1.0 + (p["QEZ4"] + p["QEZ5"] * gs) * 2.0 / math.pi * math.atan(Bt * Ct * at_eq)))
    t = Dt * math.cos(Ct * math.atan(Bt * at_eq - Et * (Bt * at_eq - math.atan(Bt * at_eq)))) * math.cos(alpha)
    # residual moment with the turn-slip moment
    Byk = (p["RBY1"] + p["RBY4"] * gs ** 2) * p["LYKA"] / math.sqrt(1.0 + (p["RBY2"] * (k["ALPHASTAR"] - p["RBY3"])) ** 2)
    wk = lambda x: math.cos(p["RCY1"] * math.atan(Byk * x - Eyk * (Byk * x - math.atan(Byk * x))))
    Gyk = wk(kappa + SHyk) / wk(SHyk)
    zeta6 = 1.0 / math.sqrt(1.0 + (p["QBRP1"] * R0 * phi) ** 2)
    Mzp_inf = p["QCRP1"] * y["mu"] * R0 * Fz * math.sqrt(Fz / Fz0) * p["LMP"]
    Mzp90 = Mzp_inf * 2.0 / math.pi * math.atan(p["QCRP2"] * R0 * abs(phi_t)) * Gyk
    Cdrp = p["QDRP1"]
    Ddrp = Mzp_inf / math.sin(0.5 * math.pi * Cdrp)
    Kzg_r0 = Fz * R0 * (p["QDZ8"] + p["QDZ9"] * dfz + (p["QDZ10"] + p["QDZ11"] * dfz) * abs(k["GAMMA"]))
    Bdrp = Kzg_r0 / (Cdrp * Ddrp * (1.0 - eps) + 1e-5)
    Drp = Ddrp * math.sin(Cdrp * math.atan(Bdrp * R0 * phi))
    zeta7 = 2.0 / math.pi * math.acos(min(1.0, Mzp90 / (abs(Drp) + 1e-5)))
    zeta8 = 1.0 + Drp
    Dr = Fz * R0 * (p["QDZ6"] + p["QDZ7"] * dfz) * p["LMUY"] * sgn(k["VCX"]) * y["zeta2"] * math.cos(alpha) + zeta8 - 1.0
    Br = (p["QBZ9"] / p["LMUY"] + p["QBZ10"] * y["B"] * y["C"]) * zeta6
    Cr = zeta7
    SHf = y["SH"] + y["SV"] / Kya
    ar = k["ALPHASTAR"] + SHf
    ar_eq = math.sqrt(ar ** 2 + (Kxk / Kya * kappa) ** 2) * sgn(ar)
    Mzr = Dr * math.cos(Cr * math.atan(Br * ar_eq)) * math.cos(alpha)
    s = R0 * (p["SSZ1"] + p["SSZ2"] * Fy / Fz0s + (p["SSZ3"] + p["SSZ4"] * dfz) * gs) * p["LS"]
    return -t * Fyp + Mzr + s * Fx
