/*
 * Checks a tyre force element on a single wheel body: how it is built or refused, the generalized
 * force it gives, its derivatives by positions and velocities, and its result vectors. In the
 * derivative tests a bench holds the state; the force is evaluated at that state first, then the
 * assembled Jacobian is compared with a numeric one. A stand-alone affine tyre gives reference
 * values in closed form, while the tyre data file serves the tests with realistic rolling states.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "MBM_DenseStandAloneVector.h"
#include "MBS_ExpressionForceBench.h"
#include "MBS_Measure.h"
#include "MBS_SingleRiBoTireForce.h"
#include "TIR_ExportTire.h"

using namespace expression_force_test;

namespace {

const std::string tirFile = std::string(TV_TYRE_DATA_DIR) + "/mf61_205_60R15.tir";

// a tyre whose global force and torque are affine in its 14 inputs
class AffineTire : public TIR_ExportTire {
 public:
  // The fixed seed makes the coefficients repeat from run to run, so a failing comparison can be
  // reproduced.
  explicit AffineTire(unsigned seed) {
    std::mt19937 generator(seed);
    std::uniform_real_distribution<double> uniform(-1.0, 1.0);
    for (double& x : coefficients) x = uniform(generator);
  }
  void update(double, double* const q, double* const) override {
    // Row i takes 15 coefficients, 14 slopes and then the constant: row 2 starts at index 30 and
    // has its constant at 44. Rows 0 to 2 give the force, 3 to 5 the torque. getForce and
    // getTorque only copy these stored values, so update must run first.
    for (unsigned i = 0; i < 6; ++i) {
      out[i] = coefficients[i * 15 + 14];
      for (unsigned k = 0; k < 14; ++k) out[i] += coefficients[i * 15 + k] * q[k];
    }
  }
  void getForce(MBM_DenseVector* v, bool) override {
    for (unsigned i = 0; i < 3; ++i) v->data[i] = out[i];
  }
  void getTorque(MBM_DenseVector* v, bool) override {
    for (unsigned i = 0; i < 3; ++i) v->data[i] = out[3 + i];
  }
  double coefficients[90];
  double out[6] = {};
};

// one wheel, body 1 of the bench, at a point that its six-digit text keeps exactly
std::string wheel() { return bodyBlock("1", "0.5, -0.25, 0.3", "1, 0, 0, 0, 0, 1, 0, -1, 0"); }

// The order matters: later tests overwrite the unit system as keys[2].
Keys tyreKeys(const std::string& path) {
  return {{"BodyIDs", "1, 0"}, {"Path2TirePar", path}, {"UnitSystem", "meter"}};
}

}  // namespace

TEST(MBS_SingleRiBoTireForce, BuildsItsMeasuresOutsideTheModelOrIsRefused) {
  ForceBench bench(wheel());
  auto block = forceBlock("TireForce", tyreKeys(tirFile));
  block->uuid = "12";
  MBS_SingleRiBoTireForce element(block.get(), bench.model);
  ASSERT_EQ(element.getErrorString(), "");
  ASSERT_NE(element.tire, nullptr);
  const char* names[14] = {"X_LOC_tire_",  "Y_LOC_tire_",  "Z_LOC_tire_", "T0_tire_",
                           "T1_tire_",     "T2_tire_",     "T3_tire_",    "X_VELO_tire_",
                           "Y_VELO_tire_", "Z_VELO_tire_", "T0D_tire_",   "T1D_tire_",
                           "T2D_tire_",    "T3D_tire_"};
  ASSERT_EQ(element.measures.size(), 14u);
  for (unsigned i = 0; i < 14; ++i) {
    std::string name = names[i] + element.identifier;
    // The labels are expected in lower case. The cast to unsigned char is needed because
    // std::tolower is undefined for negative char values.
    for (char& ch : name) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    EXPECT_EQ(element.measures[i]->label, name);
    // The element keeps its measures to itself, so looking up the same label in the model must
    // find nothing.
    EXPECT_EQ(bench.model->getMeasureByLabel(element.measures[i]->label), nullptr);
  }
  EXPECT_EQ(element.Qe_qPieces.size(), 1u);
  EXPECT_EQ(element.Qe_qdPieces.size(), 1u);

  // no tyre: a construction error with the tyre library's reasons
  for (const Keys& keys : {Keys{{"BodyIDs", "1, 0"}}, tyreKeys("/nonexistent.tir")}) {
    // The first case has no tyre path at all, the second names a file that does not exist. Both
    // must leave an element that can still be queried, with a null tyre and no pieces.
    auto bad = forceBlock("TireForce", keys);
    MBS_SingleRiBoTireForce refused(bad.get(), bench.model);
    EXPECT_EQ(refused.tire, nullptr);
    EXPECT_NE(refused.getErrorString().find("ERROR"), std::string::npos);
    EXPECT_TRUE(refused.Qe_qPieces.empty());
  }
}

TEST(MBS_SingleRiBoTireForce, AffineTyreGivesExactPiecesAndTheGTransposedTorque) {
  ForceBench bench(wheel());
  auto block = forceBlock("TireForce", tyreKeys(tirFile));
  MBS_SingleRiBoTireForce element(block.get(), bench.model);
  ASSERT_NE(element.tire, nullptr) << element.getErrorString();
  // The tyre made by the constructor is deleted before its pointer is overwritten, or it would
  // leak. The typed pointer stays at hand to read the outputs directly.
  delete element.tire;
  auto* affine = new AffineTire(3);
  element.tire = affine;
  for (unsigned seed : {1u, 2u}) {
    bench.setRandomState(seed);
    // This evaluation comes before the reads of affine->out, which holds only the values of the
    // latest update.
    const std::vector<double> Q = bench.generalizedForce(&element);
    // force on the translations, (2 G)^T M on the Euler parameters
    const double* e = bench.q.rotationalViews[0]->data;
    const double* M = affine->out + 3;
    // G turns Euler parameter rates into the global angular velocity, w = 2 G de/dt, so the torque
    // enters through the transpose. For e = (1, 0, 0, 0) the four entries are 0, 2 M[0], 2 M[1]
    // and 2 M[2].
    const double G[3][4] = {
        {-e[1], e[0], -e[3], e[2]}, {-e[2], e[3], e[0], -e[1]}, {-e[3], -e[2], e[1], e[0]}};
    for (unsigned i = 0; i < 3; ++i) EXPECT_NEAR(Q[bench.offset(0, 0) + i], affine->out[i], 1e-12);
    for (unsigned k = 0; k < 4; ++k)
      EXPECT_NEAR(Q[bench.offset(0, 1) + k], 2 * (G[0][k] * M[0] + G[1][k] * M[1] + G[2][k] * M[2]),
                  1e-12);
    const unsigned n = bench.dofs();
    for (bool velocity : {false, true}) {
      SCOPED_TRACE(velocity ? "by qd" : "by q");
      const std::vector<double> J = bench.assembledJacobian(&element, velocity);
      // With a tyre affine in its inputs, central differences have little truncation error, which
      // allows tighter tolerances than for the real tyre below.
      EXPECT_TRUE(
          tvtest::compareJacobian(J, bench.numericJacobian(&element, velocity), n, n, 1e-7, 1e-8));
    }
  }
}

// The pieces from the tyre's own derivatives against central differences of the generalized
// force, for a wheel rolling, drifting and braking: in metres and in millimetres, and with
// the slips part way relaxed from a committed state.
TEST(MBS_SingleRiBoTireForce, TyreDerivativesGiveThePieces) {
  // The length factor converts metres to model lengths; the time constant is text because it goes
  // into the keys.
  struct Case {
    const char* unitSystem;
    double length;
    const char* timeConstant;
  };
  for (const Case& c :
       {Case{"meter", 1.0, "0"}, Case{"millimeter", 1000.0, "0"}, Case{"meter", 1.0, "0.01"}}) {
    SCOPED_TRACE(std::string(c.unitSystem) + " " + c.timeConstant);
    ForceBench bench(bodyBlock("1", "0, 0, 0", "1, 0, 0, 0, 1, 0, 0, 0, 1"));
    Keys keys = tyreKeys(tirFile);
    keys[2].second = c.unitSystem;
    keys.emplace_back("TimeConstantSlipStates", c.timeConstant);
    auto block = forceBlock("TireForce", keys);
    MBS_SingleRiBoTireForce element(block.get(), bench.model);
    ASSERT_NE(element.tire, nullptr) << element.getErrorString();
    // Writes one physical state in model units: lengths and velocities are scaled, Euler
    // parameters are not. The rate -15 gives a spin of about 2 * -15 = -30 rad/s, so at height
    // 0.295 m the rim moves at about 8.85 m/s against 10 m/s of travel, which is the braking slip.
    auto setState = [&](double drift) {
      const double r[3] = {0.5, -0.25, 0.295}, v[3] = {-10.0, drift, 0.1};
      for (unsigned i = 0; i < 3; ++i) {
        bench.q.translationalViews[0]->data[i] = c.length * r[i];
        bench.qd.translationalViews[0]->data[i] = c.length * v[i];
      }
      const double e[4] = {0.9998, 0.01, 0.0, 0.0199}, ed[4] = {0.05, 0.0, -15.0, 0.1};
      // The listed parameters have a norm slightly above 1, so they are scaled to a unit
      // quaternion; the rates are used as given.
      const double n = std::sqrt(e[0] * e[0] + e[1] * e[1] + e[2] * e[2] + e[3] * e[3]);
      for (unsigned k = 0; k < 4; ++k) {
        bench.q.rotationalViews[0]->data[k] = e[k] / n;
        bench.qd.rotationalViews[0]->data[k] = ed[k];
      }
    };
    // committed slips of another state, a part of the relaxation time ago
    setState(-0.6);
    // The order matters: the slips are evaluated at the first drift, then committed, and only then
    // does the state change. The commit lies 0.004 back, 0.4 of the 0.01 time constant, so the
    // relaxation is neither untouched nor finished.
    bench.generalizedForce(&element);
    element.setTimeOfLastSuccessfulStep(bench.t - 0.004);
    setState(0.5);
    bench.generalizedForce(&element);
    const unsigned n = bench.dofs();
    for (bool velocity : {false, true}) {
      SCOPED_TRACE(velocity ? "by qd" : "by q");
      const std::vector<double> J = bench.assembledJacobian(&element, velocity);
      // The last tolerance follows the length unit, 1e-3 in metres and 1 in millimetres, as torque
      // entries grow by the same factor.
      EXPECT_TRUE(tvtest::compareJacobian(J, bench.numericJacobian(&element, velocity), n, n, 1e-5,
                                          1e-3 * c.length));
    }
  }
}

// one physical state in a model in metres and in one in millimetres: the same forces, the
// patch position in model lengths, the patch torque in model torque units; zeros elsewhere
TEST(MBS_SingleRiBoTireForce, ResultRowIsInModelUnits) {
  struct Units {
    const char* unitSystem;
    double length;
  };
  const Units units[] = {{"meter", 1.0}, {"millimeter", 1000.0}};
  // One row of 24 numbers per unit system, kept until both runs can be compared.
  std::vector<std::vector<double>> rows;
  for (const Units& u : units) {
    SCOPED_TRACE(u.unitSystem);
    ForceBench bench(bodyBlock("1", "0, 0, 0", "1, 0, 0, 0, 1, 0, 0, 0, 1"));
    Keys keys = tyreKeys(tirFile);
    keys[2].second = u.unitSystem;
    auto block = forceBlock("TireForce", keys);
    MBS_SingleRiBoTireForce element(block.get(), bench.model);
    ASSERT_NE(element.tire, nullptr) << element.getErrorString();
    const double r[3] = {0.5, -0.25, 0.3}, v[3] = {-10.0, 0.0, 0.0};
    for (unsigned i = 0; i < 3; ++i) {
      bench.q.translationalViews[0]->data[i] = u.length * r[i];
      bench.qd.translationalViews[0]->data[i] = u.length * v[i];
    }
    // An upright wheel spinning at 2 * -16 = -32 rad/s: 9.6 m/s at 0.3 m height against 10 m/s of
    // travel.
    const double e[4] = {1, 0, 0, 0}, ed[4] = {0, 0, -16.0, 0};
    for (unsigned k = 0; k < 4; ++k) {
      bench.q.rotationalViews[0]->data[k] = e[k];
      bench.qd.rotationalViews[0]->data[k] = ed[k];
    }
    bench.generalizedForce(&element);
    // Filled with 7 so that an output left unwritten fails the zero checks below instead of
    // passing by chance.
    std::vector<MBM_DenseStandAloneVector> out(8, MBM_DenseStandAloneVector(3, 7.0));
    element.getForceResults(&bench.q, &bench.qd, &bench.qdd, &bench.lambda, &out[0], &out[1],
                            &out[2], &out[3], &out[4], &out[5], &out[6], &out[7]);
    rows.emplace_back();
    for (const auto& x : out) rows.back().insert(rows.back().end(), x.data, x.data + 3);
    // the patch lies below the wheel centre on the road
    EXPECT_NEAR(rows.back()[0], u.length * r[0], 1e-3 * u.length);
    EXPECT_NEAR(rows.back()[1], u.length * r[1], 1e-3 * u.length);
    EXPECT_NEAR(rows.back()[2], 0.0, 1e-9 * u.length);
  }
  for (unsigned i = 0; i < 24; ++i) {
    // Vector k fills entries 3k to 3k + 2. Entries 0 to 2 are the patch position and 9 to 11 the
    // patch torque, both 1000 times larger in millimetres; the forces in 3 to 5 keep their value.
    const double scale = i < 3 || (i >= 9 && i < 12) ? 1000.0 : 1.0;
    EXPECT_NEAR(rows[1][i], scale * rows[0][i], 1e-9 * (1.0 + std::fabs(rows[1][i]))) << i;
  }
  // Exact zeros are checked in the metre row only; the comparison above ties the millimetre row to
  // them.
  for (unsigned i = 6; i < 9; ++i) EXPECT_EQ(rows[0][i], 0.0);
  for (unsigned i = 12; i < 24; ++i) EXPECT_EQ(rows[0][i], 0.0);
}
