#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "MBM_GeneralDenseMatrix.h"
#include "MBM_SparseMat_CSR3.h"
#include "SOL_DynSolverHHTParameter.h"
#include "SOL_HHTTestModel.h"
#include "SOL_SimTimeManagerHHT.h"
#include "SparseSolver.h"

// The HHT integrator: set-up, the Newmark update and residual against hand values, the
// corrector's decisions, and runs of a free-flying spinning rigid body.
namespace {

double* values(MBS_ModelPhysicalDofVector& v) { return v.wholeVector->data; }
double* values(MBS_ModelConstraintDofVector& v) { return v.wholeVector->data; }

std::string missingKey(const std::string& key) {
  return "ERROR: Key <" + key + "> not found in read list of keys! Please check your input file!\n";
}

bool contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// kinetic energy 1/2 m v.v + 1/2 w.J w of the body of rigidBody, w = 2 Gbar(p) pd
double kineticEnergy(const double* q, const double* qd) {
  const double* p = q + 3;
  const double* pd = qd + 3;
  const double w[3] = {2.0 * (-p[1] * pd[0] + p[0] * pd[1] + p[3] * pd[2] - p[2] * pd[3]),
                       2.0 * (-p[2] * pd[0] - p[3] * pd[1] + p[0] * pd[2] + p[1] * pd[3]),
                       2.0 * (-p[3] * pd[0] + p[2] * pd[1] - p[1] * pd[2] + p[0] * pd[3])};
  const double v2 = qd[0] * qd[0] + qd[1] * qd[1] + qd[2] * qd[2];
  return 0.5 * 2.0 * v2 + 0.5 * (1.0 * w[0] * w[0] + 2.0 * w[1] * w[1] + 3.0 * w[2] * w[2]);
}

}  // namespace

TEST(SOL_DynSolverHHT, SetUpFromACompleteBlock) {
  const struct {
    const char* alpha;
    double beta, gamma;
  } cases[] = {{"-0.3", 0.4225, 0.8}, {"0", 0.25, 0.5}, {"-0.1", 0.3025, 0.6}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.alpha);
    SOL_HHTTestRun run(hhtKeys({{"Alpha", c.alpha}}));
    SOL_DynSolverHHT& s = *run.solver;
    EXPECT_EQ(s.getClassName(), "SOL_DynSolverHHT");
    EXPECT_EQ(s.errorText, "");
    ASSERT_EQ(s.parameter, s.hhtParameter);
    EXPECT_EQ(s.hhtParameter->getClassName(), "SOL_Item");
    EXPECT_NEAR(s.hhtParameter->beta, c.beta, 1e-15);
    EXPECT_NEAR(s.hhtParameter->gamma, c.gamma, 1e-15);
    EXPECT_EQ(s.hhtParameter->maxNumberOfInnerIterations[0], 10u);
    EXPECT_EQ(s.hhtParameter->maxNumberOfInnerIterations[1], 3u);
    EXPECT_EQ(s.hhtParameter->globalErrorTolerance, 1e-6);
    EXPECT_EQ(s.hhtParameter->newtonToleranceFactor, 0.001);
    // optional keys absent
    EXPECT_FALSE(s.hhtParameter->usePardisoScalingAndMatching);
    EXPECT_FALSE(s.hhtParameter->modifyNewmark);
    EXPECT_EQ(s.hhtParameter->maxNumOfTimeStepsUsingSameFactorizedJacobian, -1);
    // errorDenominator = tol^2 nPhys / (beta - 1/(6 alpha + 6))^2
    const double alpha = std::stod(c.alpha);
    const double d = c.beta - 1.0 / (6.0 * alpha + 6.0);
    EXPECT_NEAR(s.errorDenominator, 1e-12 * 7 / (d * d), 1e-12 * 1e-12 / (d * d));
    EXPECT_EQ(s.timeManager, s.timeManagerHHT);
    EXPECT_EQ(s.timeManagerHHT->h, 0.01);
    EXPECT_EQ(s.eulerParameterVelocityJacobians.size(), 1u);
    EXPECT_EQ(s.getCurrentTime(), 0.0);
    // the global matrix and its solver follow the initial state, whose matrices are gone then
    EXPECT_EQ(s.globalMatrix, nullptr);
    EXPECT_EQ(s.sparseSolver, nullptr);
    s.setEndTime(1.0);
    ASSERT_TRUE(s.initialize());
    ASSERT_NE(s.globalMatrix, nullptr);
    ASSERT_NE(s.sparseJacobian, nullptr);
    EXPECT_EQ(s.sparseJacobian->numRows, 8u);
    ASSERT_NE(s.sparseSolver, nullptr);
  }
}

TEST(SOL_DynSolverHHT, OptionalKeysAndFactorisationLimit) {
  SOL_HHTTestRun run(hhtKeys({{"UsePardisoScalingAndMatching", "Yes"},
                              {"ModifyNewmark", "yes"},
                              {"MaxNumOfTimeStepsUsingSameFactorizedJacobian", "3"}}));
  const SOL_DynSolverHHTParameter& p = *run.solver->hhtParameter;
  EXPECT_TRUE(p.usePardisoScalingAndMatching);
  EXPECT_TRUE(p.modifyNewmark);
  EXPECT_EQ(p.maxNumOfTimeStepsUsingSameFactorizedJacobian, 3);
}

TEST(SOL_DynSolverHHT, MissingKeysAreReportedAndTheSolverIsNotRun) {
  SOL_HHTTestRun run(SOL_Keys{});
  SOL_DynSolverHHT& s = *run.solver;
  const std::string expected = missingKey("Alpha") + missingKey("MaxNumberOfInnerIterations") +
                               missingKey("GlobalErrorTolerance");
  EXPECT_EQ(s.errorText, expected);
  EXPECT_TRUE(contains(run.m.status(), "ERROR: Failed to solve system.\n" + expected));
  // the object is complete, its unread members defined
  EXPECT_TRUE(std::isnan(s.hhtParameter->alpha));
  EXPECT_TRUE(std::isnan(s.hhtParameter->beta));
  EXPECT_EQ(s.hhtParameter->maxNumberOfInnerIterations[0], 0u);
  EXPECT_EQ(s.hhtParameter->globalErrorTolerance, 1.0);
  ASSERT_NE(s.timeManager, nullptr);
  ASSERT_NE(s.debugManager, nullptr);
  s.setEndTime(1.0);
  EXPECT_FALSE(s.initialize());
  EXPECT_TRUE(s.solveNextStep());
  EXPECT_FALSE(s.isEndTimeReached());
  EXPECT_EQ(s.getCurrentTime(), 0.0);
}

TEST(SOL_DynSolverHHT, ModelWithoutGlobalMatrixIsNotRun) {
  struct NoMatrixModel : MBS_InternalModel {
    using MBS_InternalModel::MBS_InternalModel;
    // the initial state's matrices are made; the solver's one of 12 kinds is not
    MBS_GlobalModelMatrix* createModelRelatedMatrix(unsigned rows, unsigned cols,
                                                    std::vector<unsigned>* kinds,
                                                    std::vector<unsigned>* rowBlocks,
                                                    std::vector<unsigned>* colBlocks,
                                                    std::vector<double>* scalings,
                                                    bool modified) override {
      if (kinds->size() == 12) return nullptr;
      return MBS_InternalModel::createModelRelatedMatrix(rows, cols, kinds, rowBlocks, colBlocks,
                                                         scalings, modified);
    }
  };
  SOL_TestModel m(rigidBody("1"));
  NoMatrixModel model(m.reader->getDataModel(), m.output.get());
  model.buildModelObjects(m.reader->getDataModel());
  model.countModelDofs();
  SOL_DynSolverHHT s(&model, m.solverBlock("HHT", hhtKeys()), m.output.get(), nullptr);
  model.copyInitialDataIntoPhysicalDofVector(&s.q, &s.qd);
  s.setEndTime(1.0);
  EXPECT_FALSE(s.initialize());
  EXPECT_EQ(s.errorText, "ERROR: The global model matrix could not be created!\n");
  EXPECT_EQ(s.sparseSolver, nullptr);
  EXPECT_TRUE(s.solveNextStep());
  EXPECT_FALSE(s.isEndTimeReached());
}

TEST(SOL_DynSolverHHT, AlphaOutsideItsRangeIsRefused) {
  const struct {
    const char* alpha;
    bool refused;
  } cases[] = {{"-0.5", true}, {"0.1", true}, {"-1", true}, {"-0.3333333", false}, {"0", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.alpha);
    SOL_HHTTestRun run(hhtKeys({{"Alpha", c.alpha}}));
    const std::string text = "ERROR: In definition of key <Alpha>: \nValue <" +
                             std::string(c.alpha) +
                             "> is outside the valid range [-1/3, 0]! Please check your input "
                             "file!\n";
    EXPECT_EQ(run.solver->errorText, c.refused ? text : "");
    EXPECT_EQ(contains(run.m.status(), "ERROR: Failed to solve system.\n" + text), c.refused);
  }
}

TEST(SOL_DynSolverHHT, NewmarkUpdateAgainstHandValues) {
  SOL_HHTTestRun run;  // alpha -0.1: beta 0.3025, gamma 0.6
  SOL_DynSolverHHT& s = *run.solver;
  // the history qddHat = z_n - 0.1 (h / (t_n - t_m)) (z_n - z_m) takes the place of qdd_n, over
  // the newest interval of at least h / 2 = 0.05; the corrector starts from the Newmark
  // acceleration of z extrapolated over that interval, qddHat + (h / (t_n - t_m)) (z_n - z_m)
  const struct {
    const char* what;
    std::vector<double> times, z;
    double qddHat, start;
  } cases[] = {{"start", {0.0}, {3.0}, 3.0, 3.0},
               {"same step", {0.0, 0.1}, {21.0, 1.0}, 3.0, -17.0},
               {"twice the step before", {0.0, 0.2}, {21.0, 1.0}, 2.0, -8.0},
               {"half the step before", {0.0, 0.05}, {12.0, 2.0}, 4.0, -16.0},
               {"after a short step", {0.0, 0.1, 0.11}, {23.0, 100.0, 1.0}, 3.0, -17.0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    s.timeManagerHHT->h = 0.1;
    s.historyCount = 0;
    for (std::size_t k = 0; k < c.times.size(); ++k) {
      for (unsigned i = 0; i < 7; ++i) values(s.zPrev)[i] = c.z[k];
      s.recordHistory(c.times[k]);
    }
    for (unsigned i = 0; i < 7; ++i) {
      values(s.qPrev)[i] = 1.0;
      values(s.qdPrev)[i] = 2.0;
      values(s.qdd)[i] = 5.0;
    }
    s.computeAccelerationHistory();
    s.updateStatesFromAccelerations();
    // q = 1 + 0.1*2 + 0.005 ((1 - 0.605) qddHat + 0.605*5), qd = 2 + 0.1 (0.4 qddHat + 0.6*5)
    for (unsigned i = 0; i < 7; ++i) {
      EXPECT_NEAR(values(s.qddHat)[i], c.qddHat, 1e-13);
      EXPECT_NEAR(values(s.q)[i], 1.2 + 0.005 * (0.395 * c.qddHat + 3.025), 1e-14);
      EXPECT_NEAR(values(s.qd)[i], 2.3 + 0.04 * c.qddHat, 1e-14);
    }
    // the predictor (qdd = qddHat) is independent of alpha: q_n + h qd_n + h^2/2 qddHat
    for (unsigned i = 0; i < 7; ++i) values(s.qdd)[i] = c.qddHat;
    s.updateStatesFromAccelerations();
    EXPECT_NEAR(values(s.q)[0], 1.2 + 0.005 * c.qddHat, 1e-14);
    EXPECT_NEAR(values(s.qd)[0], 2.0 + 0.1 * c.qddHat, 1e-14);
    s.startIterate();
    for (unsigned i = 0; i < 7; ++i) {
      EXPECT_NEAR(values(s.qdd)[i], c.start, 1e-13);
      EXPECT_NEAR(values(s.qddHat)[i], c.qddHat, 1e-13);
    }
  }
  EXPECT_DOUBLE_EQ(s.halfHSquared, 0.005);
  EXPECT_DOUBLE_EQ(s.gammaH, 0.06);
  // the history keeps the newest states
  s.historyCount = 0;
  for (int k = 0; k < 6; ++k) s.recordHistory(0.1 * k);
  EXPECT_EQ(s.historyCount, SOL_DynSolverHHT::historySize);
  EXPECT_DOUBLE_EQ(s.historyTimes.back(), 0.5);
}

TEST(SOL_DynSolverHHT, ModifiedNewmarkVelocitiesAndTheirDerivative) {
  SOL_HHTTestRun run(hhtKeys({{"ModifyNewmark", "yes"}}));
  SOL_DynSolverHHT& s = *run.solver;
  const double h = 0.05;
  s.timeManagerHHT->h = h;
  const double gh = 0.6 * h;

  // at rest: pd = gamma h (I - p p^T) pdd, orthogonal to a unit p
  const double p[4] = {0.5, 0.5, 0.5, 0.5};
  for (unsigned i = 0; i < 7; ++i) values(s.qPrev)[i] = values(s.qdPrev)[i] = 0.0;
  for (unsigned i = 0; i < 7; ++i) values(s.qdd)[i] = 0.0;
  for (unsigned k = 0; k < 4; ++k) values(s.qPrev)[3 + k] = p[k];
  const double pdd[4] = {0.3, -1.0, 2.0, 0.7};
  for (unsigned k = 0; k < 4; ++k) values(s.qdd)[3 + k] = pdd[k];
  s.updateStatesFromAccelerations();
  const double* e = values(s.q) + 3;
  double pTpdd = 0.0, eTe = 0.0, pdTp = 0.0;
  for (unsigned k = 0; k < 4; ++k) {
    pTpdd += e[k] * pdd[k];
    eTe += e[k] * e[k];
  }
  for (unsigned k = 0; k < 4; ++k) {
    EXPECT_NEAR(values(s.qd)[3 + k], gh * (pdd[k] - e[k] * pTpdd), 1e-14);
    pdTp += values(s.qd)[3 + k] * e[k];
  }
  EXPECT_NEAR(pdTp, gh * pTpdd * (1.0 - eTe), 1e-14);
  // translations keep the plain Newmark update
  EXPECT_EQ(values(s.qd)[0], 0.0);

  // a moving state after a step-size change: the 4 x 4 matrix is d(pd)/d(pdd), with
  // dp/d(pdd) = beta h^2
  const double pn[4] = {0.9, 0.1, -0.3, 0.2};
  const double pdn[4] = {0.1, 0.4, -0.2, 0.3};
  const double zn[4] = {-0.4, 0.3, 0.5, 0.1};
  const double pm[4] = {0.95, 0.05, -0.25, 0.15};
  const double zm[4] = {0.2, -0.6, 0.3, 0.4};
  s.historyCount = 0;
  for (unsigned k = 0; k < 4; ++k) {
    values(s.qPrev)[3 + k] = pm[k];
    values(s.zPrev)[3 + k] = zm[k];
  }
  s.recordHistory(0.0);
  for (unsigned k = 0; k < 4; ++k) {
    values(s.qPrev)[3 + k] = pn[k];
    values(s.qdPrev)[3 + k] = pdn[k];
    values(s.zPrev)[3 + k] = zn[k];
    values(s.qdd)[3 + k] = pdd[k];
  }
  s.recordHistory(0.8 * h);
  s.computeAccelerationHistory();
  EXPECT_DOUBLE_EQ(s.stepRatio, 1.25);
  s.updateStatesFromAccelerations();
  MBM_GeneralDenseMatrix J(*s.eulerParameterVelocityJacobians[0]);
  const double step = 1e-5;
  for (unsigned j = 0; j < 4; ++j) {
    double plus[4], minus[4];
    values(s.qdd)[3 + j] = pdd[j] + step;
    s.updateStatesFromAccelerations();
    for (unsigned i = 0; i < 4; ++i) plus[i] = values(s.qd)[3 + i];
    values(s.qdd)[3 + j] = pdd[j] - step;
    s.updateStatesFromAccelerations();
    for (unsigned i = 0; i < 4; ++i) minus[i] = values(s.qd)[3 + i];
    values(s.qdd)[3 + j] = pdd[j];
    for (unsigned i = 0; i < 4; ++i)
      EXPECT_NEAR(J.data[i + 4 * j], (plus[i] - minus[i]) / (2.0 * step), 1e-9) << i << j;
  }

  // an iterate restored after a rejected correction has exactly its q and qd again
  s.updateStatesFromAccelerations();
  const std::vector<double> q0(values(s.q), values(s.q) + 7), qd0(values(s.qd), values(s.qd) + 7);
  s.saveIterate();
  for (unsigned i = 0; i < 8; ++i) s.solution.data[i] = 0.1 * (i + 1.0);
  s.applyCorrection();
  s.updateStatesFromAccelerations();
  ASSERT_NE(values(s.qd)[4], qd0[4]);
  s.restoreIterate();
  for (unsigned i = 0; i < 7; ++i) {
    EXPECT_EQ(values(s.q)[i], q0[i]) << i;
    EXPECT_EQ(values(s.qd)[i], qd0[i]) << i;
  }
}

TEST(SOL_DynSolverHHT, ResidualAgainstHandValues) {
  SOL_HHTTestRun run(hhtKeys({{"Alpha", "-0.2"}}));
  SOL_DynSolverHHT& s = *run.solver;
  // body at rest with p = (1.1, 0, 0, 0): Q_v = 0, M = diag(2, 2, 2, 4.84 (0, 1, 2, 3))
  const double q[7] = {1, 2, 3, 1.1, 0, 0, 0};
  const double qdd[7] = {1, -2, 3, 0.5, 1, 2, -1};
  const double zPrev[7] = {0.8, 0, -0.4, 1, 2, 0, 0.4};
  for (unsigned i = 0; i < 7; ++i) {
    values(s.q)[i] = q[i];
    values(s.qd)[i] = 0.0;
    values(s.qdd)[i] = qdd[i];
    values(s.zPrev)[i] = zPrev[i];
  }
  values(s.lambda)[0] = 0.5;
  s.computeResidual();

  // e1 = M z + C_q^T lambda with z = (qdd - 0.2 z_n) / 0.8, C_q^T = (0, 0, 0, 2 p)
  const double mass[7] = {2, 2, 2, 0, 4.84, 4.84 * 2, 4.84 * 3};
  double expected[7];
  for (unsigned i = 0; i < 7; ++i) {
    EXPECT_NEAR(values(s.z)[i], (qdd[i] - 0.2 * zPrev[i]) / 0.8, 1e-15) << i;
    expected[i] = mass[i] * (qdd[i] - 0.2 * zPrev[i]) / 0.8 + (i == 3 ? 2.2 * 0.5 : 0.0);
  }
  double sum = 0.0;
  for (unsigned i = 0; i < 7; ++i) {
    EXPECT_NEAR(values(s.e1)[i], expected[i], 1e-13) << i;
    sum += expected[i] * expected[i];
  }
  EXPECT_NEAR(s.e1Norm, std::sqrt(sum), 1e-12);
  // e2 = p.p - 1
  EXPECT_NEAR(values(s.e2)[0], 0.21, 1e-15);
  EXPECT_NEAR(s.e2Norm, 0.21, 1e-15);
  // F = C_q^T lambda here
  EXPECT_NEAR(values(s.forceVector)[3], 1.1, 1e-15);
}

TEST(SOL_DynSolverHHT, RightHandSideAndScalingValues) {
  SOL_HHTTestRun run(hhtKeys({{"Alpha", "0"}}), rigidBody("1") + rigidBody("2"));
  SOL_DynSolverHHT& s = *run.solver;
  const double h = 0.1, betaH2 = 0.25 * h * h, gh = 0.5 * h;
  s.timeManagerHHT->h = h;
  for (unsigned i = 0; i < 14; ++i) values(s.e1)[i] = i + 1.0;
  values(s.e2)[0] = 1e-17;
  values(s.e2)[1] = 1e-15;
  s.buildRightHandSide();
  for (unsigned i = 0; i < 14; ++i) EXPECT_EQ(s.rhs.data[i], -(i + 1.0));
  EXPECT_EQ(s.rhs.data[14], 0.0);
  EXPECT_DOUBLE_EQ(s.rhs.data[15], -1e-15 / betaH2);
  // with coordinates of 1e4 an entry within 8 ulps of them (1.8e-11) is round-off
  s.e2TermScale = 1e4;
  const struct {
    double e2, rhs;
  } rows[] = {{1.7e-11, 0.0}, {-1.7e-11, 0.0}, {1.9e-11, -1.9e-11 / betaH2}};
  for (const auto& row : rows) {
    values(s.e2)[1] = row.e2;
    s.buildRightHandSide();
    EXPECT_DOUBLE_EQ(s.rhs.data[15], row.rhs) << row.e2;
  }

  // alpha 0: kind 101 scaled by 1, kind 102 by beta h^2
  s.computeScalingValues();
  const double expected[12] = {1.0,     betaH2, betaH2, betaH2, betaH2, -betaH2,
                               -betaH2, gh,     -gh,    -gh,    1.0,    1.0};
  ASSERT_EQ(s.scalingValues.size(), 12u);
  for (unsigned i = 0; i < 12; ++i) EXPECT_DOUBLE_EQ(s.scalingValues[i], expected[i]) << i;
}

TEST(SOL_DynSolverHHT, CorrectionAndConvergenceTest) {
  SOL_HHTTestRun run;
  SOL_DynSolverHHT& s = *run.solver;
  s.timeManagerHHT->h = 0.01;
  for (unsigned i = 0; i < 7; ++i) {
    values(s.qdd)[i] = 1.0;
    values(s.errorWeights)[i] = 1.0;
  }
  values(s.errorWeights)[1] = 2.0;
  s.correctionNorm = 7.0;
  values(s.lambda)[0] = 0.25;
  for (unsigned i = 0; i < 8; ++i) s.solution.data[i] = 0.0;
  s.solution.data[0] = 3.0;
  s.solution.data[1] = 8.0;
  s.solution.data[7] = 100.0;  // multiplier part: changes lambda, not the norm
  s.applyCorrection();
  EXPECT_EQ(values(s.qdd)[0], 4.0);
  EXPECT_EQ(values(s.qdd)[1], 9.0);
  EXPECT_EQ(s.correctionNormPrev, 7.0);
  EXPECT_DOUBLE_EQ(s.correctionNorm, 5.0);  // sqrt(3^2 + (8/2)^2)
  EXPECT_EQ(values(s.lambda)[0], 100.25);
  // an iterate restored after a rejected correction gets back the norms of its corrections,
  // against which the next contraction rate is measured
  s.saveIterate();
  s.applyCorrection();
  s.restoreIterate();
  EXPECT_EQ(values(s.qdd)[0], 4.0);
  EXPECT_EQ(s.correctionNormPrev, 7.0);
  EXPECT_DOUBLE_EQ(s.correctionNorm, 5.0);

  // converged when gamma h xi |c| / (1 - xi) <= 0.001 tol sqrt(nPhys), xi = |c| / |c_prev|,
  // when |c| is at round-off of |qdd / w| = sqrt(16 + 20.25 + 5), or when the corrections no
  // longer contract (xi >= 1) and |c| <= sqrt(errorDenominator 1e-6) / h^2
  const double bound = 1e-3 * 1e-6 * std::sqrt(7.0) / (0.6 * 0.01);
  const double positionBound = std::sqrt(s.errorDenominator * 1e-6) / 1e-4;
  const struct {
    double prev, now, tolerance;
    bool converged, logged;
  } cases[] = {{2.0, 2.0, 1e-6, true, true},                      // xi = 1
               {0.0, 1.0, 1e-6, true, true},                      // no previous correction
               {0.0, 0.0, 1e-6, true, false},                     // both zero: silently
               {2.02 * bound, 1.01 * bound, 1e-6, false, false},  // xi 1/2: remaining |c|
               {4.0 * bound, 0.99 * bound, 1e-6, true, false},
               {1e-14, 0.9e-14, 1e-20, true, false},  // round-off
               {1e-13, 0.9e-13, 1e-20, false, false},
               {0.9 * positionBound, 0.99 * positionBound, 1e-6, true, false},  // stagnated
               {0.9 * positionBound, 1.01 * positionBound, 1e-6, false, false}};
  for (const auto& c : cases) {
    s.newtonLog.str("");
    s.hhtParameter->globalErrorTolerance = c.tolerance;
    s.correctionNormPrev = c.prev;
    s.correctionNorm = c.now;
    EXPECT_EQ(s.isConverged(false), c.converged) << c.prev << " " << c.now;
    EXPECT_EQ(s.newtonLog.str(), c.logged ? "\nInformation: Xi is one at time 0" : "");
  }
  // with a reused factorisation, corrections that grow are no convergence within the
  // position-level bound, only when gamma h |c| is within the velocity bound
  s.hhtParameter->globalErrorTolerance = 1e-6;
  ASSERT_LT(1.1 * bound, 0.9 * positionBound);
  const struct {
    double prev, now;
    bool converged;
  } reused[] = {{0.5 * positionBound, 0.9 * positionBound, false},
                {0.5 * bound, 1.1 * bound, false},
                {0.5 * bound, 0.9 * bound, true},
                {4.0 * bound, 0.99 * bound, true}};  // contracting, as above
  for (const auto& c : reused) {
    s.correctionNormPrev = c.prev;
    s.correctionNorm = c.now;
    EXPECT_EQ(s.isConverged(true), c.converged) << c.prev << " " << c.now;
  }

  // a step whose own local error c h^2 |qdd - qddHat| is far below the tolerance: the remaining
  // velocity change also stays below 0.001 of it, or below 1e-6 tol sqrt(nPhys)
  s.hhtParameter->globalErrorTolerance = 1e-6;
  for (unsigned i = 0; i < 7; ++i) values(s.qddHat)[i] = values(s.qdd)[i];
  values(s.qddHat)[0] -= 1e-3;
  const double k = 0.3025 - 1.0 / 5.4;
  const double localBound = 1e-3 * k * 1e-4 * 1e-3;  // velocity change
  const double toleranceBound = bound * 0.6 * 0.01;
  ASSERT_LT(1e-3 * toleranceBound, 0.9 * localBound);
  ASSERT_LT(1.1 * localBound, toleranceBound);
  const struct {
    double velocityChange;
    bool converged;
  } local[] = {{0.9 * localBound, true},
               {1.1 * localBound, false},  // below the tolerance's bound
               {0.9e-3 * toleranceBound, true}};
  for (const auto& c : local) {
    // xi = 1/2: remaining = |c|, the velocity change gamma h |c|
    s.correctionNorm = c.velocityChange / (0.6 * 0.01);
    s.correctionNormPrev = 2.0 * s.correctionNorm;
    EXPECT_EQ(s.isConverged(false), c.converged) << c.velocityChange;
  }
}

TEST(SOL_DynSolverHHT, AcceptAndRejectStep) {
  const struct {
    const char* limit;  // null: key absent
    bool refreshAfterEachStep;
  } cases[] = {{nullptr, false}, {"-5", false}, {"0", true}, {"1", true}, {"2", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.limit ? c.limit : "absent");
    SOL_HHTTestRun run(
        c.limit ? hhtKeys({{"MaxNumOfTimeStepsUsingSameFactorizedJacobian", c.limit}}) : hhtKeys());
    SOL_DynSolverHHT& s = *run.solver;
    values(s.q)[0] = -4.0;
    values(s.q)[1] = 0.5;
    values(s.forceVector)[2] = 9.0;
    values(s.lambda)[0] = 3.0;
    s.needNewFactorization = false;
    s.acceptStep();
    EXPECT_EQ(values(s.qPrev)[0], -4.0);
    EXPECT_EQ(values(s.lambdaPrev)[0], 3.0);
    EXPECT_EQ(values(s.errorWeights)[0], 4.0);
    EXPECT_EQ(values(s.errorWeights)[1], 1.0);
    EXPECT_EQ(s.needNewFactorization, c.refreshAfterEachStep);
    // a rejection right after the acceptance changes nothing
    s.rejectStep();
    EXPECT_EQ(values(s.q)[0], -4.0);
    EXPECT_EQ(values(s.lambda)[0], 3.0);
    // and otherwise returns to the accepted state
    values(s.q)[0] = 7.0;
    values(s.qdd)[0] = 7.0;
    s.rejectStep();
    EXPECT_EQ(values(s.q)[0], -4.0);
    EXPECT_EQ(values(s.qdd)[0], values(s.zPrev)[0]);
  }
}

TEST(SOL_DynSolverHHT, FreeFlyingSpinningBody) {
  SOL_HHTTestRun run(hhtKeys({{"DebugLevel", "1"}, {"DebugTimeEnd", "10"}}));
  SOL_DynSolverHHT& s = *run.solver;
  EXPECT_NEAR(kineticEnergy(values(s.q), values(s.qd)), 77.0 + 6.0, 1e-12);
  ASSERT_TRUE(run.runTo(1.0));
  EXPECT_EQ(s.errorText, "");
  EXPECT_EQ(s.getCurrentTime(), 1.0);

  // r = r0 + v t
  const double* q = values(s.q);
  const double* qd = values(s.qd);
  const double r[3] = {1.0 + 4.0, 2.0 + 5.0, 3.0 + 6.0};
  for (unsigned i = 0; i < 3; ++i) {
    EXPECT_NEAR(q[i], r[i], 1e-9);
    EXPECT_NEAR(qd[i], 4.0 + i, 1e-9);
  }
  // spin 2 about the principal z axis: p = (cos t, 0, 0, sin t), w = (0, 0, 2), kept to second
  // order in h.
  EXPECT_NEAR(q[4], 0.0, 1e-12);
  EXPECT_NEAR(q[5], 0.0, 1e-12);
  EXPECT_NEAR(q[3] * q[3] + q[6] * q[6], 1.0, 1e-7);
  EXPECT_NEAR(q[3], std::cos(1.0), 1e-3);
  EXPECT_NEAR(q[6], std::sin(1.0), 1e-3);
  const double wz = 2.0 * (-q[6] * qd[3] + q[5] * qd[4] - q[4] * qd[5] + q[3] * qd[6]);
  EXPECT_NEAR(wz, 2.0, 5e-3);
  const double energyError = std::fabs(kineticEnergy(q, qd) - 83.0);
  EXPECT_LT(energyError, 83.0 * 5e-4);

  const std::string status = run.m.status();
  EXPECT_TRUE(contains(status,
                       "\n*************************************\nSimulation monitoring ...\n"
                       "*************************************\n\n\n"));
  EXPECT_TRUE(contains(status, "Finished computation of initial state.\n"));
  EXPECT_GT(s.numFactorizations, 0u);
  EXPECT_GT(s.numReuseCorrections, 0u);
  const std::string db1 = run.file(".db1");
  EXPECT_TRUE(contains(db1, "LU+FBS "));
  EXPECT_TRUE(contains(db1, "xFBS  "));

  const uint64_t updates = s.numFactorizations + s.numReuseCorrections;
  // the factors hold at least the entries of the matrix
  const int32_t factorEntries = s.sparseSolver->iparm[17];
  EXPECT_GE(factorEntries, static_cast<int32_t>(s.sparseJacobian->nnz));
  run.solver.reset();
  EXPECT_TRUE(contains(run.m.status(),
                       "\n*************************************\n"
                       "Summary of computation \n"
                       "*************************************\n"
                       "Total number of corrector updates   = " +
                           std::to_string(updates) + "\nEntries in the factors L+U         = " +
                           std::to_string(factorEntries) + "\n"));

  // a tighter tolerance (smaller steps) conserves the energy better
  SOL_HHTTestRun tight(hhtKeys({{"GlobalErrorTolerance", "1e-9"}}));
  ASSERT_TRUE(tight.runTo(1.0));
  const double tightError =
      std::fabs(kineticEnergy(values(tight.solver->q), values(tight.solver->qd)) - 83.0);
  EXPECT_LT(tightError, 0.3 * energyError);
}

TEST(SOL_DynSolverHHT, TiltedSpinConvergesAtSecondOrderWithBothUpdates) {
  // a spin whose axis moves in the body: halving the step cuts the energy error by at least
  // about 4 (first order would halve it)
  for (const char* modify : {"no", "yes"}) {
    SCOPED_TRACE(modify);
    double energyError[2];
    for (int k = 0; k < 2; ++k) {
      const double h = k == 0 ? 0.01 : 0.005;
      SOL_HHTTestRun run(hhtKeys({{"ModifyNewmark", modify},
                                  {"SolverMaxTimeStep", std::to_string(h)},
                                  {"GlobalErrorTolerance", "1e-10"}}),
                         rigidBody("1", "1, 0.5, 3"));
      SOL_DynSolverHHT& s = *run.solver;
      // steps held at h: the error test scaled away, the corrector's bound kept
      s.errorDenominator *= 1e30;
      const double energy = kineticEnergy(values(s.q), values(s.qd));
      ASSERT_TRUE(run.runTo(1.0));
      const double* q = values(s.q);
      EXPECT_NEAR(q[3] * q[3] + q[4] * q[4] + q[5] * q[5] + q[6] * q[6], 1.0, 1e-9);
      energyError[k] = std::fabs(kineticEnergy(q, values(s.qd)) - energy);
    }
    EXPECT_GT(energyError[0], 3.5 * energyError[1]) << energyError[0] << " " << energyError[1];
  }
}

namespace {

// A chain of links zig-zagging in y from the ground point x0 along x, joined by spherical
// joints, under gravity along -z.
std::string sphericalChain(int links, double x0) {
  std::string text;
  // NOLINTBEGIN(performance-inefficient-string-concatenation): model text, read as written
  for (int i = 1; i <= links; ++i) {
    const std::string y = i % 2 ? "0.2" : "0", yJoint = "0.1";
    const std::string x = std::to_string(x0 + i), xJoint = std::to_string(x0 + i - 0.5);
    const std::string id = std::to_string(i), previous = std::to_string(i - 1);
    text += "Body Rigid_EulerParameter_PAI\nBodyName = L" + id + "\nBodyID = " + id +
            "\nMass = 1\nInertia = 0.01, 0.08, 0.08\nLocationCenterMass = " + x + ", " + y +
            ", 0\nOrientationPAI = 1, 0, 0, 0, 1, 0, 0, 0, 1\nInitialVelocityVector = 0, 0, 0\n"
            "InitialOmegaVector = 0, 0, 0\nEndBody\nConstraint Generic\nConstraintID = J" +
            id + "\nBodyIDs = " + id + ", " + previous + "\nLocation = " + xJoint + ", " + yJoint +
            ", 0\ndxFixed = yes\ndyFixed = yes\ndzFixed = yes\nEndConstraint\n";
  }
  // NOLINTEND(performance-inefficient-string-concatenation)
  return text + "Force Gravity\nForceID = g\nGravityAccVector = 0, 0, -9.81\nEndForce\n";
}

}  // namespace

TEST(SOL_DynSolverHHT, ChainFarFromTheOriginReusesFactorisationsAsAtIt) {
  // Far from the origin the joints' residuals are at round-off of the coordinates (1e5 m: 1e-11)
  // after every correction; the corrector converges as it does at the origin, with as many
  // factorisations, and the motion is the same within the tolerance.
  const SOL_Keys keys = hhtKeys({{"MaxNumberOfInnerIterations", "10, 4"},
                                 {"SolverMaxTimeStep", "1e-3"},
                                 {"ModifyNewmark", "yes"}});
  const double offsets[2] = {0.0, 1e5};
  uint32_t factorisations[2] = {0, 0}, corrections[2] = {0, 0};
  double tip[2][3] = {};
  for (int k = 0; k < 2; ++k) {
    SOL_HHTTestRun run(keys, sphericalChain(6, offsets[k]));
    ASSERT_TRUE(run.runTo(0.05));
    factorisations[k] = run.solver->numFactorizations;
    corrections[k] = run.solver->numFactorizations + run.solver->numReuseCorrections;
    const double* r = run.solver->q.translationalViews[5]->data;
    tip[k][0] = r[0] - offsets[k];
    tip[k][1] = r[1];
    tip[k][2] = r[2];
  }
  EXPECT_LE(factorisations[1], factorisations[0] + 1);
  EXPECT_LE(corrections[1], corrections[0] + 3);
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(tip[1][i], tip[0][i], 1e-6) << i;
}

TEST(SOL_DynSolverHHT, WorkVectorsAreMadeWhereARunFirstReadsThem) {
  // A constrained chain with step-size changes, with and without weak damping: the runs reach
  // the end; the weak-damping residuals exist only under weak damping, and the work vectors
  // of the start-velocity correction and of the saved iterate only once used.
  const struct {
    const char* alpha;
    bool weak;
  } cases[] = {{"-0.2", false}, {"0", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.alpha);
    SOL_HHTTestRun run(hhtKeys({{"Alpha", c.alpha}, {"SolverMaxTimeStep", "1e-2"}}),
                       sphericalChain(6, 0.0));
    SOL_DynSolverHHT& s = *run.solver;
    EXPECT_TRUE(s.qdStart.bodyViews.empty());
    EXPECT_TRUE(s.qddSaved.bodyViews.empty());
    EXPECT_EQ(s.lambdaSaved.wholeVector, nullptr);
    EXPECT_EQ(s.alternatingBias.wholeVector, nullptr);
    ASSERT_TRUE(run.runTo(0.137));
    EXPECT_EQ(s.alternatingBias.wholeVector != nullptr, c.weak);
    EXPECT_EQ(s.velocityResidualPrev.wholeVector != nullptr, c.weak);
    if (c.weak) {
      ASSERT_FALSE(s.qdStart.bodyViews.empty());
      EXPECT_EQ(s.qdStart.getNumOfDof(), s.numOfPhysicalDof);
      EXPECT_EQ(s.alternatingBias.wholeVector->size, s.numOfConstraintDof);
    }
    const double* tip = s.q.translationalViews[5]->data;
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(std::isfinite(tip[i])) << i;
  }
}

TEST(SOL_DynSolverHHT, FusedPassesGiveTheBitsOfTheSeparateOnes) {
  // 60 links: 420 coordinates, more than one block of the fused passes, in a state with a
  // history of several steps; both Newmark updates. The fused predictor, correction and
  // acceptance leave the iterate, residuals, norms and history as the separate calls do, bit
  // for bit.
  for (const char* modify : {"yes", "no"}) {
    SCOPED_TRACE(modify);
    SOL_HHTTestRun run(hhtKeys({{"ModifyNewmark", modify}, {"SolverMaxTimeStep", "1e-3"}}),
                       sphericalChain(60, 0.0));
    ASSERT_TRUE(run.runTo(0.004));
    SOL_DynSolverHHT& s = *run.solver;
    ASSERT_GE(s.historyCount, 3u);
    const unsigned n = s.numOfPhysicalDof, m = s.numOfConstraintDof;
    ASSERT_EQ(n, 420u);
    s.timeManagerHHT->h = 0.7e-3;
    // the predictor's outputs first
    const std::vector<MBS_ModelPhysicalDofVector*> phys = {&s.q,  &s.qd,     &s.qdd,     &s.z,
                                                           &s.e1, &s.qddHat, &s.qddSaved};
    const std::vector<MBS_ModelConstraintDofVector*> cons = {&s.e2, &s.lambda, &s.lambdaSaved};
    double* scalars[6] = {&s.e1Norm,         &s.e2Norm,
                          &s.correctionNorm, &s.correctionNormPrev,
                          &s.e1NormSaved,    &s.correctionNormSaved};
    auto snapshot = [&]() {
      std::vector<double> all;
      for (MBS_ModelPhysicalDofVector* v : phys) all.insert(all.end(), values(*v), values(*v) + n);
      for (MBS_ModelConstraintDofVector* v : cons)
        all.insert(all.end(), values(*v), values(*v) + m);
      for (double* x : scalars) all.push_back(*x);
      return all;
    };
    auto restore = [&](const std::vector<double>& all) {
      std::size_t at = 0;
      for (MBS_ModelPhysicalDofVector* v : phys)
        for (unsigned i = 0; i < n; ++i) values(*v)[i] = all[at++];
      for (MBS_ModelConstraintDofVector* v : cons)
        for (unsigned i = 0; i < m; ++i) values(*v)[i] = all[at++];
      for (double* x : scalars) *x = all[at++];
    };
    auto expectSameBits = [](const std::vector<double>& a, const std::vector<double>& b) {
      ASSERT_EQ(a.size(), b.size());
      for (std::size_t i = 0; i < a.size(); ++i)
        // NOLINTNEXTLINE(bugprone-suspicious-memory-comparison): bit identity is the point
        ASSERT_EQ(std::memcmp(&a[i], &b[i], sizeof(double)), 0)
            << i << ": " << a[i] << ", " << b[i];
    };

    s.computeAccelerationHistory();
    s.startIterate();
    s.computeNewmarkConstants();
    s.newmarkUpdate();
    s.computeResidual();
    const std::vector<double> predicted = snapshot();
    // what the predictor writes, cleared
    std::vector<double> cleared = predicted;
    std::fill(cleared.begin(), cleared.begin() + 6 * n, 0.0);
    restore(cleared);
    s.predictAndEvaluate();
    expectSameBits(snapshot(), predicted);

    // a correction of every entry, kept and not
    for (unsigned i = 0; i < n + m; ++i) s.solution.data[i] = 1e-3 * std::sin(1.0 + i);
    for (bool save : {true, false}) {
      const std::vector<double> before = snapshot();
      if (save) s.saveIterate();
      s.applyCorrection();
      s.newmarkUpdate();
      s.computeResidual();
      const std::vector<double> corrected = snapshot();
      restore(before);
      s.correctAndEvaluate(save);
      expectSameBits(snapshot(), corrected);
    }

    // the acceptance: the copies, the history of z and b = 2 G(p) z_p, the error weights
    for (unsigned i = 0; i < n; ++i) values(s.q)[i] += 3.0 * std::cos(1.0 + i);
    auto copy = [n](MBS_ModelPhysicalDofVector& v) {
      return std::vector<double>(values(v), values(v) + n);
    };
    const std::vector<double> q = copy(s.q), qd = copy(s.qd), z = copy(s.z),
                              w = copy(s.errorWeights);
    s.acceptStep();
    const unsigned k = s.historyCount - 1;
    const std::vector<double> zh = s.zHistory[k], bh = s.bHistory[k];
    s.historyCount = k;  // the same slot again, by the separate pass
    s.recordHistory(s.historyTimes[k]);
    EXPECT_EQ(s.zHistory[k], zh);
    EXPECT_EQ(s.bHistory[k], bh);
    for (unsigned i = 0; i < n; ++i) {
      ASSERT_EQ(values(s.qPrev)[i], q[i]) << i;
      ASSERT_EQ(values(s.qdPrev)[i], qd[i]) << i;
      ASSERT_EQ(values(s.zPrev)[i], z[i]) << i;
      ASSERT_EQ(values(s.qdd)[i], z[i]) << i;
      ASSERT_EQ(zh[i], z[i]) << i;
      ASSERT_EQ(values(s.errorWeights)[i], std::max(w[i], std::fabs(q[i]))) << i;
    }
  }
}

TEST(SOL_DynSolverHHT, RunsContinueFromTheEndOfTheLast) {
  SOL_HHTTestRun run;
  SOL_DynSolverHHT& s = *run.solver;
  ASSERT_TRUE(run.runTo(0.25));
  EXPECT_EQ(s.getCurrentTime(), 0.25);
  EXPECT_EQ(s.timeManagerHHT->tStart, 0.25);
  // a further output interval without a new initialize
  s.setEndTime(0.5);
  bool done = false;
  for (int i = 0; i < 10000 && !done; ++i) done = s.solveNextStep();
  EXPECT_TRUE(s.isEndTimeReached());
  EXPECT_EQ(s.getCurrentTime(), 0.5);
  EXPECT_NEAR(values(s.q)[0], 1.0 + 4.0 * 0.5, 1e-9);
  // initialize starts where the last run ended; reset goes back to 0
  EXPECT_TRUE(s.initialize());
  EXPECT_EQ(s.getCurrentTime(), 0.5);
  s.reset();
  EXPECT_EQ(s.getCurrentTime(), 0.0);
}

TEST(SOL_DynSolverHHT, MinimumStepLargerThanMaximumStopsTheRun) {
  SOL_HHTTestRun run(hhtKeys({{"SolverMinTimeStep", "0.1"}}));
  SOL_DynSolverHHT& s = *run.solver;
  s.setEndTime(1.0);
  s.setEndTimeEnforced(true);
  ASSERT_TRUE(s.initialize());
  EXPECT_TRUE(s.solveNextStep());
  const std::string text =
      "ERROR: Size is smaller than the user-prescribed minimum step size! \n"
      "Desired simulation end time is not reached.";
  EXPECT_EQ(text.size(), 111u);
  EXPECT_EQ(s.errorText, text);
  EXPECT_FALSE(s.isEndTimeReached());
  // a stopped solver stays stopped
  EXPECT_TRUE(s.solveNextStep());
  EXPECT_EQ(s.errorText, text);
  EXPECT_FALSE(s.initialize());
}

TEST(SOL_DynSolverHHT, StepThatLeavesTheTimeUnchangedStopsTheRun) {
  SOL_HHTTestRun run;
  SOL_DynSolverHHT& s = *run.solver;
  ASSERT_TRUE(run.runTo(0.25));
  // 0.25 + 1e-20 == 0.25: every further step would be taken at the same time
  s.parameter->solverMaxTimeStep = 1e-20;
  s.parameter->solverMinTimeStep = 1e-30;
  s.setEndTime(0.5);
  EXPECT_TRUE(s.solveNextStep());
  EXPECT_EQ(s.errorText,
            "ERROR: Step size <1e-20> does not advance the time <0.25>! \n"
            "Desired simulation end time is not reached.");
  EXPECT_FALSE(s.isEndTimeReached());
  EXPECT_EQ(s.getCurrentTime(), 0.25);
  EXPECT_TRUE(s.solveNextStep());
}

TEST(SOL_DynSolverHHT, FailingAttemptsHalveTheStepUntilTheMinimum) {
  // one outer iteration never converges: every attempt fails with reason 1
  SOL_HHTTestRun run(hhtKeys({{"MaxNumberOfInnerIterations", "1, 0"},
                              {"SolverMaxTimeStep", "0.1"},
                              {"SolverMinTimeStep", "0.005"},
                              {"DebugLevel", "2"},
                              {"DebugTimeEnd", "1"}}));
  SOL_DynSolverHHT& s = *run.solver;
  s.setEndTime(0.05);
  s.setEndTimeEnforced(true);
  ASSERT_TRUE(s.initialize());
  // the first attempt would land on the end time: its failure is no success
  EXPECT_FALSE(s.solveNextStep());
  EXPECT_FALSE(s.isEndTimeReached());
  EXPECT_EQ(s.failureReason, 1);
  EXPECT_EQ(s.getCurrentTime(), 0.0);
  unsigned calls = 1;
  for (bool stop = false; !stop && calls < 50; ++calls) stop = s.solveNextStep();
  EXPECT_FALSE(s.isEndTimeReached());
  EXPECT_EQ(s.errorText,
            "ERROR: Size is smaller than the user-prescribed minimum step size! \n"
            "Desired simulation end time is not reached.");
  // h = 0.05, 0.025, 0.0125, 0.00625, 0.003125 (below the minimum)
  EXPECT_EQ(calls, 5u);
  EXPECT_EQ(s.numReuseCorrections, 0u);

  run.solver.reset();
  const std::string db1 = run.file(".db1");
  EXPECT_FALSE(contains(db1, "xFBS"));
  EXPECT_TRUE(contains(db1, "Iteration# > Max Iteration#"));
  EXPECT_TRUE(contains(db1, "\n5.0000e-02   5.0000e-02   *******************  Iteration# > "));
  EXPECT_TRUE(contains(db1, "\n3.1250e-03   3.1250e-03   ***************      Iteration# > "));
  // the fifth consecutive failure of kind 1 switches to improved accuracy
  EXPECT_TRUE(contains(db1,
                       "LU+FBS \nInformation: Solver is set to improved accuracy at time "
                       "0.003125 "));
  size_t switches = 0;
  for (size_t at = db1.find("improved accuracy"); at != std::string::npos;
       at = db1.find("improved accuracy", at + 1))
    ++switches;
  EXPECT_EQ(switches, 1u);
  const std::string db2 = run.file(".db2");
  EXPECT_EQ(std::count(db2.begin(), db2.end(), '\n'), 5);
}

TEST(SOL_DynSolverHHT, EmptyDebugWindowWritesOnlyHeaders) {
  SOL_HHTTestRun run(
      hhtKeys({{"DebugLevel", "3"}, {"DebugTimeBegin", "0"}, {"DebugTimeEnd", "0"}}));
  ASSERT_TRUE(run.runTo(0.05));
  run.solver.reset();
  const std::string db1 = run.file(".db1");
  EXPECT_EQ(std::count(db1.begin(), db1.end(), '\n'), 0);
  EXPECT_TRUE(contains(db1, "Additional corrector information "));
  const std::string db2 = run.file(".db2");
  EXPECT_EQ(std::count(db2.begin(), db2.end(), '\n'), 0);
  const std::string db3 = run.file(".db3");
  EXPECT_EQ(std::count(db3.begin(), db3.end(), '\n'), 1);
}
