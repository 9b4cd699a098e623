#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "MBM_DenseStandAloneVector.h"
#include "TIR_MF61Tire.h"
#include "TIR_PAC2002Tire.h"
#include "TIR_TyreFixture.h"
#include "TV_FiniteDifference.h"

namespace {

struct WheelState {
  std::string name;
  int tyre;
  double q[14];
};

std::vector<WheelState> wheelStates() {
  std::ifstream in(tyreDataPath("mf61_states.txt"));
  std::vector<WheelState> states;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream words(line);
    WheelState s;
    words >> s.name >> s.tyre;
    for (double& v : s.q) words >> v;
    states.push_back(s);
  }
  return states;
}

// The two models and their property files, for the tests that hold for both.
template <class Tyre>
struct Model;
template <>
struct Model<TIR_MF61Tire> {
  static constexpr const char* file = "mf61_205_60R15.tir";
};
template <>
struct Model<TIR_PAC2002Tire> {
  static constexpr const char* file = "pac2002_195_65R15.tir";
};

template <class Tyre>
std::unique_ptr<Tyre> makeModel(IO_DataModelBlock* block) {
  std::string messages;
  TIR_ExportTire* tyre = TIR_ExportTire::makeTire(block, &messages);
  EXPECT_NE(tyre, nullptr) << messages << block->errorString;
  return std::unique_ptr<Tyre>(dynamic_cast<Tyre*>(tyre));
}

template <class Tyre>
class TyreModel : public ::testing::Test {};
using Models = ::testing::Types<TIR_MF61Tire, TIR_PAC2002Tire>;
TYPED_TEST_SUITE(TyreModel, Models);

// d node / d x by central differences of the node's own value formula, everything else fixed;
// forward and backward quotients for derivatives at a kink.
struct Quotients {
  double central, forward, backward;
};
Quotients differences(TIR_Function* node, double* x, double step) {
  const double x0 = *x;
  const double h = step * std::fmax(1.0, std::fabs(x0));
  node->evaluate();
  const double f0 = node->value;
  *x = x0 + h;
  node->evaluate();
  const double fPlus = node->value;
  *x = x0 - h;
  node->evaluate();
  const double fMinus = node->value;
  *x = x0;
  node->evaluate();
  return {(fPlus - fMinus) / (2 * h), (fPlus - f0) / h, (f0 - fMinus) / h};
}

bool close(double a, double b, double relTol, double absTol) {
  if (std::isnan(a) && std::isnan(b)) return true;
  return std::fabs(a - b) <= absTol + relTol * std::fmax(std::fabs(a), std::fabs(b));
}

// Every registered derivative text of every node of the eight parts, at every wheel state of
// the table where the tyre evaluates its formulas, against difference quotients of the node's
// value formula (central quotients). At a kink (an absolute value or a sign at 0) the derivative is
// that of the branch the condition selects, so there a one-sided quotient is the reference.
TYPED_TEST(TyreModel, EveryDerivativeTextMatchesDifferenceQuotients) {
  auto block = tyreBlock(tyreDataPath(Model<TypeParam>::file));
  std::unique_ptr<TypeParam> tyre = makeModel<TypeParam>(block.get());
  ASSERT_NE(tyre, nullptr);
  double road[3] = {0.0, 0.0, 0.0};
  int checked = 0, atKinks = 0, notNumbers = 0;
  for (WheelState& s : wheelStates()) {
    if (s.tyre != 0) continue;
    tyre->update(1.0, s.q, road);
    TIR_FunctionGroup* groups[] = {&tyre->normalLoad->nodes,        &tyre->normedNormalLoad->nodes,
                                   &tyre->effectiveRadius->nodes,   &tyre->longitudinalForce->nodes,
                                   &tyre->lateralForce->nodes,      &tyre->overturningCouple->nodes,
                                   &tyre->rollingResistance->nodes, &tyre->aligningTorque->nodes};
    for (TIR_FunctionGroup* group : groups) {
      group->evaluate();
      for (auto& owned : group->nodes) {
        TIR_Function* node = owned.get();
        auto check = [&](const std::string& what, double analytic, double* x) {
          const Quotients d = differences(node, x, 1e-6);
          const double absTol =
              1e-7 * std::fmax(1.0, std::fabs(node->value)) / std::fmax(1.0, std::fabs(*x));
          ++checked;
          if (std::isnan(analytic) && std::isnan(d.central)) ++notNumbers;
          if (close(analytic, d.central, 1e-5, absTol)) return;
          // formulas that bend within the step (a divisor of 0.00001) need a shorter one
          if (close(analytic, differences(node, x, 1e-9).central, 1e-5, 1e3 * absTol)) return;
          if (close(analytic, d.forward, 1e-3, 1e3 * absTol) ||
              close(analytic, d.backward, 1e-3, 1e3 * absTol)) {
            ++atKinks;
            return;
          }
          ADD_FAILURE() << s.name << ": d" << node->name << "/d" << what << " text " << analytic
                        << ", quotients " << d.central << " " << d.forward << " " << d.backward;
        };
        for (int i = 0; i < TIR_Function::numQuantities; ++i)
          if (!node->partialFormulas[i].empty())
            check(tyre->state->quantityNames[i], node->evaluatePartial(i), &tyre->state->cells[i]);
        for (std::size_t j = 0; j < node->numDirects(); ++j) {
          TIR_Function* dependency = node->directNode(j);
          check(dependency->name, node->evaluateDirectDerivative(j), &dependency->value);
        }
      }
      group->evaluate();
    }
  }
  std::printf("%d derivative values checked, %d at kinks by one-sided quotients, %d NaN both\n",
              checked, atKinks, notNumbers);
  EXPECT_GT(checked, 0);
}

struct Results {
  double forceCP[3], torqueCP[3], force[3], torque[3];
};
Results results(TIR_ExportTire* tyre) {
  Results r;
  MBM_DenseStandAloneVector v(3);
  auto take = [&](double* out) { std::copy(v.data, v.data + 3, out); };
  tyre->getForce(&v, true), take(r.forceCP);
  tyre->getTorque(&v, true), take(r.torqueCP);
  tyre->getForce(&v, false), take(r.force);
  tyre->getTorque(&v, false), take(r.torque);
  return r;
}

WheelState stateNamed(const std::string& name) {
  for (const WheelState& s : wheelStates())
    if (s.name == name) return s;
  ADD_FAILURE() << name;
  return WheelState{};
}

// An upright wheel about the global y axis travelling along +x (backwards relative to its
// contact-patch x axis) or -x, braked or driven: the tyre takes power out of the wheel, and its
// longitudinal force opposes the slip velocity of the patch.
TYPED_TEST(TyreModel, SlippingWheelDissipatesInEitherDirection) {
  const double V = 15.0, z = 0.3, Re = 0.305;
  double road[3] = {0.0, 0.0, 0.0};
  for (double direction : {1.0, -1.0}) {
    for (double spinRatio : {0.85, 1.15}) {
      SCOPED_TRACE(::testing::Message()
                   << "direction " << direction << " spin ratio " << spinRatio);
      const double v = direction * V, omega = spinRatio * v / Re;
      double q[14] = {0.5, 0.2, z, 1, 0, 0, 0, v, 0, 0, 0, 0, 0.5 * omega, 0};
      auto block = tyreBlock(tyreDataPath(Model<TypeParam>::file));
      std::unique_ptr<TypeParam> tyre = makeModel<TypeParam>(block.get());
      ASSERT_TRUE(tyre);
      tyre->update(1.0, q, road);
      const Results r = results(tyre.get());
      const double slipSpeed = v - omega * z;  // x component of v + omega x (0, 0, -z)
      EXPECT_LT(r.force[0] * slipSpeed, 0.0);
      EXPECT_GT(std::fabs(r.force[0]), 500.0);
      EXPECT_LT(r.force[0] * v + r.torque[1] * omega, 0.0);
    }
  }
}

// A wheel rolling along -x (forwards for its contact patch) that comes to rest, rolling or
// locked, and then turns on the spot: finite forces, Jacobians included, all the way; at rest
// the slips are 0 and the rolling-resistance moment opposes the spin, vanishing with it.
TYPED_TEST(TyreModel, WheelComingToRestKeepsFiniteForces) {
  const double z = 0.3, Re = 0.305;
  double road[3] = {0.0, 0.0, 0.0};
  for (double spinRatio : {1.0, 0.0}) {
    SCOPED_TRACE(::testing::Message() << "spin ratio " << spinRatio);
    auto block = tyreBlock(tyreDataPath(Model<TypeParam>::file));
    std::unique_ptr<TypeParam> tyre = makeModel<TypeParam>(block.get());
    ASSERT_TRUE(tyre);
    double t = 0.0;
    auto at = [&](double v, double omega, double psiDot) {
      double q[14] = {0.5, 0.2, z, 1, 0, 0, 0, v, 0, 0, 0, 0, 0.5 * omega, 0.5 * psiDot};
      t += 0.01;
      tyre->update(t, q, road);
      tyre->updateJac(t);
      tyre->setTimeOfLastSuccessfulStep(t);
      const Results r = results(tyre.get());
      for (int k = 0; k < 3; ++k) {
        EXPECT_TRUE(std::isfinite(r.forceCP[k]) && std::isfinite(r.torqueCP[k]) &&
                    std::isfinite(r.force[k]) && std::isfinite(r.torque[k]))
            << "v " << v << " component " << k;
        for (int i = 0; i < 14; ++i)
          EXPECT_TRUE(std::isfinite(tyre->forceJacobian[k][i]) &&
                      std::isfinite(tyre->torqueJacobian[k][i]))
              << "v " << v << " row " << k << " column " << i;
      }
      return r;
    };
    for (double v = -2.0; v < -1e-9; v += 0.25) {
      const Results r = at(v, spinRatio * v / Re, 0.0);
      // the rolling-resistance moment brakes the spin
      EXPECT_LE(r.torqueCP[1] * v * spinRatio, 0.0);
    }
    const Results rest = at(0.0, 0.0, 0.0);
    // at rest only the files' force offsets at zero slip are left beside the load
    EXPECT_LT(rest.forceCP[2], -1000.0);
    EXPECT_LT(std::fabs(rest.forceCP[0]), 0.03 * std::fabs(rest.forceCP[2]));
    EXPECT_LT(std::fabs(rest.forceCP[1]), 0.03 * std::fabs(rest.forceCP[2]));
    EXPECT_EQ(rest.torqueCP[1], 0.0);
    // spinning on the spot, either way: the moment opposes the spin
    for (double omega : {-3.0, 3.0}) EXPECT_LT(at(0.0, omega, 0.0).torqueCP[1] * omega, 0.0);
    at(0.0, 0.0, 1.0);  // turning on the spot
  }
}

// A tyre at rest at its first update keeps the spring law for life, without torques.
TEST(MF61Tire, StandstillLawForLife) {
  auto block = tyreBlock(tyreDataPath("mf61_205_60R15.tir"));
  std::unique_ptr<TIR_MF61Tire> tyre = makeModel<TIR_MF61Tire>(block.get());
  ASSERT_NE(tyre, nullptr);
  const double k = 209651.0, R0 = 0.3135;
  double road[3] = {0.0, 0.0, 0.0};
  double q[14] = {1.0, 2.0, 0.3, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  tyre->update(0.0, q, road);
  q[0] += 0.01, q[2] = 0.29, q[7] = -15.0;  // moved, and moving now
  tyre->update(0.1, q, road);
  const Results r = results(tyre.get());
  const double expected[3] = {-0.01 * k * 1e-5, 0.0, (R0 - 0.29) * k};
  // in the patch axes of the upright wheel: x backwards along the global x, z into the road
  const double expectedCP[3] = {-expected[0], expected[1], -expected[2]};
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(r.forceCP[i], expectedCP[i], 1e-9 * k);
    EXPECT_NEAR(r.force[i], expected[i], 1e-9 * k);
    EXPECT_EQ(r.torqueCP[i], 0.0);
    EXPECT_EQ(r.torque[i], 0.0);
  }
}

// Above the road a tyre carries nothing and its Jacobian is zero: a tyre at rest on the road
// then lifted (the standstill law), one at rest in the air at its first update (the regular
// model then), and one rolling, falling and spinning in the air; the rolling one carries load
// again once it is back on the road.
template <class Tyre>
void expectNothingInTheAir(const char* file) {
  SCOPED_TRACE(file);
  auto block = tyreBlock(tyreDataPath(file));
  double road[3] = {0.0, 0.0, 0.0};
  struct Case {
    const char* what;
    double first[14], later[14];
  } cases[] = {
      {"standstill lifted",
       {0, 0, 0.3, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
       {0.01, 0, 0.33, 1, 0, 0, 0, 0, 0, 0.5, 0, 0, 0, 0}},
      {"at rest in the air",
       {0, 0, 0.35, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
       {0, 0, 0.34, 1, 0, 0, 0, 0, 0, -1.5, 0, 0, 0, 0}},
      {"rolling in the air",
       {0, 0, 0.3, 1, 0, 0, 0, -15, 0, 0, 0, 0, -24.6, 0},
       {0.2, 0.01, 0.33, 0.9996, 0.02, 0, 0.02, -15, 1, -2, 0, 0.1, -24.6, 0.3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::unique_ptr<Tyre> tyre = makeModel<Tyre>(block.get());
    ASSERT_NE(tyre, nullptr);
    double q[14];
    std::copy(c.first, c.first + 14, q);
    tyre->update(0.0, q, road);
    tyre->setTimeOfLastSuccessfulStep(0.0);
    std::copy(c.later, c.later + 14, q);
    tyre->update(0.01, q, road);
    tyre->updateJac(0.01);
    const Results r = results(tyre.get());
    for (int k = 0; k < 3; ++k) {
      EXPECT_EQ(r.forceCP[k], 0.0) << k;
      EXPECT_EQ(r.torqueCP[k], 0.0) << k;
      EXPECT_EQ(r.force[k], 0.0) << k;
      EXPECT_EQ(r.torque[k], 0.0) << k;
      for (int i = 0; i < 14; ++i) {
        EXPECT_EQ(tyre->forceJacobian[k][i], 0.0) << k << " " << i;
        EXPECT_EQ(tyre->torqueJacobian[k][i], 0.0) << k << " " << i;
      }
    }
    if (c.first[7] == 0.0) continue;
    // back on the road after a committed step in the air
    tyre->setTimeOfLastSuccessfulStep(0.01);
    q[2] = 0.3;
    q[9] = -1.0;
    tyre->update(0.02, q, road);
    const Results back = results(tyre.get());
    EXPECT_LT(back.forceCP[2], -1000.0);
    for (double v : back.forceCP) EXPECT_TRUE(std::isfinite(v));
    for (double v : back.torqueCP) EXPECT_TRUE(std::isfinite(v));
  }
}

TEST(Tyre, CarriesNothingAboveTheRoad) {
  expectNothingInTheAir<TIR_MF61Tire>("mf61_205_60R15.tir");
  expectNothingInTheAir<TIR_PAC2002Tire>("pac2002_195_65R15.tir");
}

// Every update iterates from the committed values: repeated updates of one step agree, and a
// commit lets the next update start from the converged values.
TEST(MF61Tire, UpdatesStartFromTheCommittedValues) {
  auto block = tyreBlock(tyreDataPath("mf61_205_60R15.tir"));
  std::unique_ptr<TIR_MF61Tire> tyre = makeModel<TIR_MF61Tire>(block.get());
  ASSERT_NE(tyre, nullptr);
  MBM_DenseStandAloneVector before(3);
  tyre->getForce(&before, false);
  tyre->getForce(nullptr, false);
  tyre->getTorque(nullptr, true);
  EXPECT_EQ(before.data[2], 0.0);
  EXPECT_EQ(tyre->getLongitudinalSlip(), 0.0);
  double road[3] = {0.0, 0.0, 0.0};
  WheelState a = stateNamed("combined"), b = stateNamed("camber");
  tyre->update(1.0, a.q, road);
  const Results first = results(tyre.get());
  const int passes = tyre->passes;
  tyre->update(1.0, b.q, road);
  tyre->update(1.0, a.q, road);
  const Results again = results(tyre.get());
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(first.force[i], again.force[i]);
    EXPECT_EQ(first.torque[i], again.torque[i]);
  }
  EXPECT_EQ(tyre->passes, passes);
  tyre->setTimeOfLastSuccessfulStep(1.0);
  tyre->update(1.001, a.q, road);
  EXPECT_LT(tyre->passes, passes);
  EXPECT_NEAR(tyre->getLongitudinalSlip(), tyre->state->cells[TIR_KinematicState::KAPPA], 0.0);
}

// Without UnitSystem = meter the host works in millimetres: positions and velocities are
// scaled on the way in, the global torque on the way out; forces are unchanged.
TEST(MF61Tire, MillimetreHost) {
  auto metres = tyreBlock(tyreDataPath("mf61_205_60R15.tir"));
  auto millimetres = tyreBlock(tyreDataPath("mf61_205_60R15.tir"));
  millimetres->setValue("UnitSystem", "Meter");
  std::unique_ptr<TIR_MF61Tire> m = makeModel<TIR_MF61Tire>(metres.get());
  std::unique_ptr<TIR_MF61Tire> mm = makeModel<TIR_MF61Tire>(millimetres.get());
  ASSERT_TRUE(m && mm);
  double road[3] = {0.0, 0.0, 0.0};
  WheelState s = stateNamed("combined");
  m->update(1.0, s.q, road);
  for (int i : {0, 1, 2, 7, 8, 9}) s.q[i] *= 1000.0;
  mm->update(1.0, s.q, road);
  const Results a = results(m.get()), b = results(mm.get());
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(b.force[i], a.force[i], 1e-9 * std::fabs(a.force[i]) + 1e-9);
    EXPECT_NEAR(b.torque[i], 1000.0 * a.torque[i], 1e-6 * std::fabs(a.torque[i]) + 1e-6);
    EXPECT_NEAR(b.torqueCP[i], a.torqueCP[i], 1e-9 * std::fabs(a.torqueCP[i]) + 1e-9);
  }
}

// Reduced mode: the tyre integrates the spin from the torque about the spin axis, which the
// global torque then lacks; the same state gives the same spin torque whatever came before.
TEST(MF61Tire, ReducedModeCarriesTheSpin) {
  auto block = tyreBlock(tyreDataPath("mf61_205_60R15.tir"));
  block->addKeyValue("UseReducedMode", "YES");
  block->addKeyValue("InitialOmega", "-49.18");
  std::unique_ptr<TIR_MF61Tire> tyre = makeModel<TIR_MF61Tire>(block.get());
  ASSERT_NE(tyre, nullptr);
  EXPECT_TRUE(tyre->reducedMode);
  EXPECT_EQ(tyre->state->cells[TIR_KinematicState::OMEGA], -49.18);
  double road[3] = {0.0, 0.0, 0.0};
  WheelState camber = stateNamed("camber"), other = stateNamed("driving");
  tyre->update(0.01, camber.q, road);
  const double spinTorque = tyre->state->spinTorque;
  const double omega = tyre->state->cells[TIR_KinematicState::OMEGA];
  EXPECT_NEAR(omega, -49.18 + 0.01 * spinTorque / 2.0, 1e-12);
  const Results r = results(tyre.get());
  const double* s = tyre->state->spin;
  EXPECT_NEAR(r.torque[0] * s[0] + r.torque[1] * s[1] + r.torque[2] * s[2], 0.0, 1e-9);
  tyre->update(0.01, other.q, road);
  tyre->update(0.01, camber.q, road);
  EXPECT_EQ(tyre->state->spinTorque, spinTorque);
}
// Force and torque after the fixed-point loop has converged fully at q: each commit lets the
// next update start from the values the last one reached.
void convergedResults(TIR_CoupledTire* tyre, const double* q, double* out) {
  double road[3] = {0.0, 0.0, 0.0};
  std::vector<double> qq(q, q + 14);
  for (int pass = 0; pass < 12; ++pass) {
    tyre->update(1.0, qq.data(), road);
    tyre->setTimeOfLastSuccessfulStep(1.0);
  }
  tyre->update(1.0, qq.data(), road);
  const Results r = results(tyre);
  for (int k = 0; k < 3; ++k) {
    out[k] = r.force[k];
    out[3 + k] = r.torque[k];
  }
}

// The Jacobians of the global force and torque against central differences of the converged
// results, at the wheel states of the table turned slightly off the kinks of the model (camber,
// turn slip and the slip angle at 0 are kinks of its absolute values).
TYPED_TEST(TyreModel, JacobianMatchesCentralDifferences) {
  auto block = tyreBlock(tyreDataPath(Model<TypeParam>::file));
  std::unique_ptr<TypeParam> tyre = makeModel<TypeParam>(block.get());
  ASSERT_NE(tyre, nullptr);
  for (WheelState s : wheelStates()) {
    if (s.tyre != 0 || s.name == "lifted") continue;
    SCOPED_TRACE(s.name);
    s.q[4] += 0.004, s.q[6] += 0.01, s.q[8] += 0.05, s.q[13] += 0.03;
    const double n =
        std::sqrt(s.q[3] * s.q[3] + s.q[4] * s.q[4] + s.q[5] * s.q[5] + s.q[6] * s.q[6]);
    for (int i = 3; i < 7; ++i) s.q[i] /= n;
    double base[6];
    convergedResults(tyre.get(), s.q, base);
    tyre->updateJac(1.0);
    std::vector<double> analytic(6 * 14);
    for (int i = 0; i < 14; ++i)
      for (int k = 0; k < 3; ++k) {
        analytic[k + 6 * i] = tyre->forceJacobian[k][i];
        analytic[3 + k + 6 * i] = tyre->torqueJacobian[k][i];
      }
    const std::vector<double> x(s.q, s.q + 14);
    auto f = [&](const double* q, double* y) { convergedResults(tyre.get(), q, y); };
    const std::vector<double> numeric = tvtest::centralJacobian(f, x, 6);
    EXPECT_TRUE(tvtest::compareJacobian(analytic.data(), numeric, 6, 14, 1e-5, 1e-3));
  }
}

// PAC2002 aligning torque: without longitudinal slip the combined-slip weight is exactly 1
// and the equivalent slip angles are the plain ones; Fx enters Mz only through its arm s.
TEST(PAC2002Tire, AligningTorqueWithoutLongitudinalSlip) {
  auto block = tyreBlock(tyreDataPath("pac2002_195_65R15.tir"));
  std::unique_ptr<TIR_PAC2002Tire> tyre = makeModel<TIR_PAC2002Tire>(block.get());
  ASSERT_NE(tyre, nullptr);
  double road[3] = {0.0, 0.0, 0.0};
  WheelState s = stateNamed("combined");
  tyre->update(1.0, s.q, road);
  tyre->updateJac(1.0);
  TIR_FunctionGroup& mz = tyre->aligningTorque->nodes;
  EXPECT_EQ(*mz.inputDerivatives[1], mz.find("s")->value);
  EXPECT_NE(mz.find("SvYk")->value, 0.0);
  tyre->state->cells[TIR_KinematicState::KAPPA] = 0.0;
  mz.evaluate();
  EXPECT_EQ(mz.find("SvYk")->value, 0.0);
  EXPECT_DOUBLE_EQ(mz.find("AtEq")->value, mz.find("At")->value);
  EXPECT_DOUBLE_EQ(mz.find("ArEq")->value, mz.find("Ar")->value);
}

// A group's derivative texts interpreted at its nodes' values, in the compiled cells' order:
// node after node, each node's texts numbered as chainTerms numbers them.
std::vector<double> interpretedCells(TIR_FunctionGroup* g) {
  std::vector<double> cells;
  for (std::size_t i = g->inputs.size(); i < g->nodes.size(); ++i) {
    TIR_Function* node = g->nodes[i].get();
    std::vector<std::pair<int, int>> partials;
    std::vector<std::pair<TIR_Function*, int>> directs;
    const std::size_t first = cells.size(),
                      n = static_cast<std::size_t>(node->chainTerms(&partials, &directs));
    cells.resize(first + n, 0.0);
    for (const auto& p : partials)
      cells[first + static_cast<std::size_t>(p.second)] = node->evaluatePartial(p.first);
    const std::size_t firstDirect = first + n - node->numDirects();
    for (std::size_t j = 0; j < node->numDirects(); ++j)
      cells[firstDirect + j] = node->evaluateDirectDerivative(j);
  }
  return cells;
}

}  // namespace

// The node tables run compiled, and give the interpreted texts' node values, results and
// Jacobians bit for bit, at every wheel state of the table, in normal and in reduced mode.
TYPED_TEST(TyreModel, CompiledTextsGiveTheInterpretedResults) {
  for (const char* reduced : {"no", "yes"}) {
    SCOPED_TRACE(reduced);
    auto block = tyreBlock(tyreDataPath(Model<TypeParam>::file));
    block->addKeyValue("UseReducedMode", reduced);
    std::unique_ptr<TypeParam> compiled = makeModel<TypeParam>(block.get());
    TIR_FunctionGroup::compiledEvaluation = false;
    std::unique_ptr<TypeParam> interpreted = makeModel<TypeParam>(block.get());
    TIR_FunctionGroup::compiledEvaluation = true;
    ASSERT_NE(compiled, nullptr);
    ASSERT_NE(interpreted, nullptr);
    auto groups = [](TypeParam* tyre) {
      return std::vector<TIR_FunctionGroup*>{
          &tyre->normalLoad->nodes,        &tyre->normedNormalLoad->nodes,
          &tyre->effectiveRadius->nodes,   &tyre->longitudinalForce->nodes,
          &tyre->lateralForce->nodes,      &tyre->overturningCouple->nodes,
          &tyre->rollingResistance->nodes, &tyre->aligningTorque->nodes};
    };
    for (TypeParam* tyre : {compiled.get(), interpreted.get()})
      for (TIR_FunctionGroup* g : groups(tyre))
        EXPECT_EQ(g->isCompiled(), tyre == compiled.get()) << g->output->name;
    double road[3] = {0.0, 0.0, 0.0};
    // the same bits (NaNs of one pattern, zeros of one sign)
    auto same = [](double x, double y) {
      std::uint64_t a = 0, b = 0;
      std::memcpy(&a, &x, sizeof a);
      std::memcpy(&b, &y, sizeof b);
      return a == b;
    };
    auto allSame = [&](const double* a, const double* b, int n) {
      for (int i = 0; i < n; ++i)
        if (!same(a[i], b[i])) return false;
      return true;
    };
    double t = 0.0;
    for (const WheelState& s : wheelStates()) {
      SCOPED_TRACE(s.name);
      t += 1e-3;
      for (TypeParam* tyre : {compiled.get(), interpreted.get()}) {
        tyre->update(t, const_cast<double*>(s.q), road);
        tyre->updateJac(t);
        tyre->setTimeOfLastSuccessfulStep(t);
      }
      const Results a = results(compiled.get()), b = results(interpreted.get());
      EXPECT_TRUE(allSame(a.forceCP, b.forceCP, 3) && allSame(a.torqueCP, b.torqueCP, 3) &&
                  allSame(a.force, b.force, 3) && allSame(a.torque, b.torque, 3));
      EXPECT_TRUE(allSame(&compiled->forceJacobian[0][0], &interpreted->forceJacobian[0][0], 42));
      EXPECT_TRUE(allSame(&compiled->torqueJacobian[0][0], &interpreted->torqueJacobian[0][0], 42));
      EXPECT_EQ(compiled->passes, interpreted->passes);
      // every formula's value, not only what reaches the results
      const auto ga = groups(compiled.get()), gb = groups(interpreted.get());
      for (std::size_t g = 0; g < ga.size(); ++g)
        for (std::size_t i = 0; i < ga[g]->nodes.size(); ++i) {
          const double x = ga[g]->nodes[i]->value, y = gb[g]->nodes[i]->value;
          EXPECT_TRUE(same(x, y)) << ga[g]->nodes[i]->name << " " << x << " " << y;
        }
      // the chain rule alone: the compiled cells are the interpreted texts' in their order, and
      // over the same cells the compiled chain rule gives the interpreted output gradient and
      // input derivatives
      for (TIR_FunctionGroup* g : ga) {
        SCOPED_TRACE(g->output->name);
        ASSERT_TRUE(g->isCompiled());
        g->updateJac();
        const std::vector<double> cells = interpretedCells(g);
        double* own = g->derivativeCells();
        for (std::size_t i = 0; i < cells.size(); ++i)
          EXPECT_TRUE(same(own[i], cells[i])) << "cell " << i << " " << own[i] << " " << cells[i];
        std::copy(cells.begin(), cells.end(), own);
        // the output's gradient, then its derivatives with respect to the inputs
        auto chainedNow = [g] {
          std::vector<double> out(g->output->gradient,
                                  g->output->gradient + TIR_Function::numQuantities);
          for (double* d : g->inputDerivatives) out.push_back(d ? *d : 0.0);
          return out;
        };
        g->chainRule();
        const std::vector<double> chained = chainedNow();
        for (std::size_t i = g->inputs.size(); i < g->nodes.size(); ++i) {
          g->nodes[i]->evaluateDependencyDerivatives();
          g->nodes[i]->evaluateGradient();
        }
        const std::vector<double> chainedInterpreted = chainedNow();
        for (std::size_t i = 0; i < chained.size(); ++i)
          EXPECT_TRUE(same(chained[i], chainedInterpreted[i]))
              << i << " " << chained[i] << " " << chainedInterpreted[i];
      }
    }
  }
}
