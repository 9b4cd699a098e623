#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "TIR_KinematicState.h"
#include "TV_FiniteDifference.h"

namespace {

using K = TIR_KinematicState;

// Upright wheel at (x, y, z) = (1, 2, R) over a flat road at height 0, moving with v and
// spinning about the global y axis at rate w (the Euler-parameter rate de2 = w/2 for e = 1).
std::vector<double> uprightWheel(double R, double vx, double vy, double vz, double w) {
  return {1.0, 2.0, R, 1.0, 0.0, 0.0, 0.0, vx, vy, vz, 0.0, 0.0, 0.5 * w, 0.0};
}

TEST(KinematicState, UprightWheelQuantities) {
  const double V = 10.0, R = 0.3, u = 0.5;
  const double road[3] = {0.0, 0.0, 0.0};
  struct Case {
    const char* name;
    std::vector<double> q;
    double kappa, alpha, alphaStar, vx, rlDot, omega;
  } cases[] = {
      {"free rolling", uprightWheel(R, V, 0, 0, V / R), 0.0, 0.0, 0.0, -V, 0.0, V / R},
      // x_c = -x: the wheel rolls backwards, driven, and the slip is negative
      {"driving", uprightWheel(R, V, 0, 0, 1.1 * V / R), -0.1, 0.0, 0.0, -V, 0.0, 1.1 * V / R},
      {"driving forwards", uprightWheel(R, -V, 0, 0, -1.1 * V / R), 0.1, 0.0, 0.0, V, 0.0,
       -1.1 * V / R},
      {"drifting", uprightWheel(R, V, -u, 0, V / R), 0.0, std::atan(-u / V), u / V, -V, 0.0, V / R},
      {"approaching the road", uprightWheel(R, V, 0, -u, V / R), 0.0, 0.0, 0.0, -V, u, V / R},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    K state(0.0, 0.0);
    state.updateGeometry(c.q.data(), road);
    state.updateSlips(0.0, R);
    const double expectedX[3] = {-1, 0, 0}, expectedY[3] = {0, 1, 0};
    for (int k = 0; k < 3; ++k) {
      EXPECT_DOUBLE_EQ(state.xc[k], expectedX[k]);
      EXPECT_DOUBLE_EQ(state.yc[k], expectedY[k]);
      EXPECT_DOUBLE_EQ(state.contactFrame.rotation[6 + k], k == 2 ? -1.0 : 0.0);
    }
    EXPECT_DOUBLE_EQ(state.contactFrame.origin[2], 0.0);
    EXPECT_DOUBLE_EQ(state.cells[K::RL], R);
    EXPECT_NEAR(state.cells[K::KAPPA], c.kappa, 1e-14);
    EXPECT_NEAR(state.cells[K::ALPHA], c.alpha, 1e-14);
    EXPECT_NEAR(state.cells[K::ALPHASTAR], c.alphaStar, 1e-14);
    EXPECT_DOUBLE_EQ(state.cells[K::VX], c.vx);
    EXPECT_DOUBLE_EQ(state.cells[K::RLDOT], c.rlDot);
    EXPECT_DOUBLE_EQ(state.cells[K::OMEGA], c.omega);
    EXPECT_DOUBLE_EQ(state.cells[K::PSIDOT], 0.0);
    EXPECT_DOUBLE_EQ(state.cells[K::GAMMA], 0.0);
  }
}

// Wheel rotated by theta about the global x axis, centre at height z over a road at h.
TEST(KinematicState, TiltedWheelCamberAndContactPoint) {
  const double theta = 0.1, z = 0.3, h = 0.02;
  const double q[14] = {1.0, 2.0, z, std::cos(theta / 2), std::sin(theta / 2), 0, 0, 0, 0, 0, 0,
                        0,   0,   0};
  const double road[3] = {h, 0.0, 0.0};
  K state(0.0, 0.0);
  state.updateGeometry(q, road);
  EXPECT_NEAR(state.spin[1], std::cos(theta), 1e-15);
  EXPECT_NEAR(state.spin[2], std::sin(theta), 1e-15);
  EXPECT_NEAR(state.contactFrame.origin[1], 2.0 + (z - h) * std::tan(theta), 1e-15);
  EXPECT_NEAR(state.contactFrame.origin[2], h, 1e-15);
  EXPECT_NEAR(state.cells[K::RL], (z - h) / std::cos(theta), 1e-15);
  EXPECT_NEAR(state.cells[K::GAMMA], -theta, 1e-15);
  EXPECT_NEAR(state.cells[K::GAMMASTAR], -std::sin(theta), 1e-15);
}

TEST(KinematicState, SlipRelaxationAndSpinOverride) {
  const double V = 10.0, R = 0.3;
  const std::vector<double> q = uprightWheel(R, V, -1.0, 0, 1.1 * V / R);
  const double road[3] = {0.0, 0.0, 0.0};
  K state(0.0, 0.1);
  state.updateGeometry(q.data(), road);
  state.updateSlips(0.0, R);  // nothing committed, t = t_last: w = 0
  EXPECT_EQ(state.cells[K::KAPPA], 0.0);
  EXPECT_EQ(state.cells[K::ALPHA], 0.0);
  state.updateSlips(0.05, R);  // half way
  EXPECT_NEAR(state.cells[K::KAPPA], -0.05, 1e-14);
  EXPECT_NEAR(state.cells[K::ALPHA], std::atan(-0.05), 1e-14);
  state.updateSlips(1.0, R);  // beyond tau: the instantaneous slips
  EXPECT_NEAR(state.cells[K::KAPPA], -0.1, 1e-14);
  state.commit(1.0);
  state.updateSlips(1.05, R);
  EXPECT_NEAR(state.cells[K::KAPPA], -0.1, 1e-14);
  state.setOmega(V / R);
  EXPECT_DOUBLE_EQ(state.cells[K::OMEGA], V / R);
  state.updateSlips(2.0, R);
  EXPECT_NEAR(state.cells[K::KAPPA], 0.0, 1e-14);
}

// The frame derivatives against central differences of the frames, at a wheel that is tilted,
// steered and spinning over a sloped road (the slopes enter through the derivatives only).
TEST(KinematicState, FrameDerivativesMatchCentralDifferences) {
  const double e[4] = {0.97, 0.12, 0.05, 0.2};
  const double n = std::sqrt(e[0] * e[0] + e[1] * e[1] + e[2] * e[2] + e[3] * e[3]);
  std::vector<double> q = {0.3, -0.2, 0.31, e[0] / n, e[1] / n, e[2] / n, e[3] / n,
                           4.0, 1.0,  -0.3, 0.1,      -0.2,     0.3,      0.05};
  const double road[3] = {0.01, 0.05, -0.03};
  K state(0.0, 0.0);
  state.updateGeometry(q.data(), road);
  state.contactFrame.updateRotationDerivative();
  // outputs: contact rotation columns x, y (6), contact point (3), radius vector (3)
  auto outputs = [&](const double* x, double* y) {
    std::vector<double> qq(q);
    for (int i = 0; i < 7; ++i) qq[i] = x[i];
    // the road plane through the road point below the unperturbed wheel centre
    const double localRoad[3] = {road[0] + road[1] * (x[0] - q[0]) + road[2] * (x[1] - q[1]),
                                 road[1], road[2]};
    K s(0.0, 0.0);
    s.updateGeometry(qq.data(), localRoad);
    for (int k = 0; k < 6; ++k) y[k] = s.contactFrame.rotation[k];
    for (int k = 0; k < 3; ++k) {
      y[6 + k] = s.contactFrame.origin[k];
      y[9 + k] = s.contactFrame.radius[k];
    }
  };
  const std::vector<double> x(q.begin(), q.begin() + 7);
  const std::vector<double> numeric = tvtest::centralJacobian(outputs, x, 12);
  std::vector<double> analytic(12 * 7);
  for (int i = 0; i < 7; ++i) {
    for (int k = 0; k < 6; ++k) analytic[k + 12 * i] = state.contactFrame.rotationDerivative[i][k];
    for (int k = 0; k < 3; ++k) {
      analytic[6 + k + 12 * i] = state.contactFrame.positionDerivative[i][k];
      analytic[9 + k + 12 * i] = state.contactFrame.radiusDerivative[i][k];
    }
  }
  EXPECT_TRUE(tvtest::compareJacobian(analytic.data(), numeric, 12, 7, 1e-7, 1e-9));
  // the contact-point velocity is the time derivative of the contact point
  for (int k = 0; k < 3; ++k) {
    double rate = 0.0;
    for (int i = 0; i < 7; ++i) rate += q[7 + i] * numeric[6 + k + 12 * i];
    EXPECT_NEAR(state.contactFrame.originVelocity[k], rate, 1e-8);
  }
}

// Rows of the kinematic Jacobian against central differences of the geometry and slip updates,
// with the spin from the wheel's rates and with the spin set (reduced mode), relaxed half way.
TEST(KinematicState, KinematicJacobianMatchesCentralDifferences) {
  const double e[4] = {0.97, 0.12, 0.05, 0.2};
  const double n = std::sqrt(e[0] * e[0] + e[1] * e[1] + e[2] * e[2] + e[3] * e[3]);
  const double road[3] = {0.01, 0.05, -0.03};
  const double Re = 0.305, t = 0.05, tau = 0.1;
  // rolling forwards, and all rates reversed: rolling backwards
  for (double travel : {1.0, -1.0})
    for (bool spinSet : {false, true}) {
      SCOPED_TRACE(::testing::Message()
                   << (spinSet ? "spin set" : "spin from the rates") << ", travel " << travel);
      std::vector<double> q = {0.3,   -0.2, 0.31, e[0] / n, e[1] / n, e[2] / n, e[3] / n,
                               -12.0, 1.0,  -0.3, 0.1,      -0.2,     -20.0,    0.05};
      for (int i = 7; i < 14; ++i) q[i] *= travel;
      const double spin = -45.0 * travel;
      auto quantities = [&](const double* x, double* y) {
        const double localRoad[3] = {road[0] + road[1] * (x[0] - q[0]) + road[2] * (x[1] - q[1]),
                                     road[1], road[2]};
        K s(0.0, tau);
        s.updateGeometry(x, localRoad);
        if (spinSet) s.setOmega(spin);
        s.updateSlips(t, Re);
        for (int k = 0; k < K::numQuantities; ++k) y[k] = s.cells[k];
      };
      K state(0.0, tau);
      state.updateGeometry(q.data(), road);
      if (spinSet) state.setOmega(spin);
      state.updateSlips(t, Re);
      state.kinematicJacobian(t);
      const std::vector<double> numeric = tvtest::centralJacobian(quantities, q, K::numQuantities);
      std::vector<double> analytic(K::numQuantities * 14);
      for (int j = 0; j < 14; ++j)
        for (int k = 0; k < K::numQuantities; ++k)
          analytic[k + K::numQuantities * j] = state.jacobian[k][j];
      EXPECT_TRUE(
          tvtest::compareJacobian(analytic.data(), numeric, K::numQuantities, 14, 1e-7, 1e-8));
      state.slipDerivatives(t);
      const double h = 1e-6;
      double kappaAt[2];
      for (int side = 0; side < 2; ++side) {
        state.updateSlips(t, Re + (side ? -h : h));
        kappaAt[side] = state.cells[K::KAPPA];
      }
      EXPECT_NEAR(state.radiusSensitivity[K::KAPPA], (kappaAt[0] - kappaAt[1]) / (2 * h), 1e-6);
    }
}

}  // namespace
