#include <gtest/gtest.h>

#include <locale>
#include <sstream>
#include <string>
#include <vector>

#include "IO_DataModelBlock.h"
#include "MBS_LockTestBench.h"
#include "MBS_ResultFileManager.h"

using namespace locktest;

namespace {

std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

std::vector<double> values(const std::string& line) {
  std::istringstream in(line);
  in.imbue(std::locale::classic());
  std::vector<double> out;
  for (double x; in >> x;) out.push_back(x);
  return out;
}

}  // namespace

// A body of mass 2 hangs under gravity from a point one above its centre, held by three ground
// locks; a second body is held against the first by one lock along x. At rest the multipliers
// lambda = (inner 0, 0; 0, 0, -m g; 0) balance the first body's weight, C_q^T lambda = Q, and
// the result files show them: the z lock carries the weight, upwards, with no moment.
TEST(MBS_LockResultFiles, HangingBodyCarriesItsWeight) {
  const double g = 9.81, m = 2.0;
  LockBench b(body("1", {0, 0, 0}, identity(), m) + body("2", {1, 0, 0}) +
              generic("hang", {"BodyIDs = 1, 0", "Location = 0, 0, 1", "dxFixed = yes",
                               "dyFixed = yes", "dzFixed = yes"}) +
              generic("pair", {"BodyIDs = 1, 2", "Location = 1, 0, 0", "dxFixed = yes"}) +
              "Force Gravity\nForceID = gravity\nGravityAccVector = 0, 0, -9.81\nEndForce\n");
  MBS_InternalModel* model = b.model;
  ASSERT_EQ(model->getNumOfExternalConstraints(), 4u) << model->errorString;
  ASSERT_EQ(model->forces.size(), 1u) << model->errorString;
  ASSERT_EQ(model->getNumOfAllDofInModel(), 14u + 2u + 4u);

  double* lambda = b.lambda.wholeVector->data;
  std::fill(lambda, lambda + 6, 0.0);
  lambda[4] = -m * g;
  MBS_ModelPhysicalDofVector qdd(model), Q(model), CqTLambda(model);
  std::fill(qdd.wholeVector->data, qdd.wholeVector->data + 14, 0.0);
  model->updateMatricesForEquationOfMotionAndComputeResiduumForConstrDOF(1.0, &b.q, &b.qd, &qdd,
                                                                         &b.c);
  for (unsigned i = 0; i < 6; ++i) EXPECT_NEAR(b.c.wholeVector->data[i], 0.0, 1e-15);
  model->getExternalForces(1.0, &b.q, &b.qd, &qdd, &Q);
  model->getConstraintForces(&b.lambda, &CqTLambda);
  for (unsigned i = 0; i < 7; ++i)
    EXPECT_NEAR(CqTLambda.wholeVector->data[i], Q.wholeVector->data[i], 1e-12) << i;

  {
    IO_DataModelBlock settings("Simulation", "sim", "Simulation", "");
    settings.addKeyValue("WriteConstraintForceResultFile", "yes");
    settings.addKeyValue("WriteExtConstraintLagrangeResultFile", "yes");
    MBS_ResultFileManager manager(model, b.built.output.get(), &settings);
    EXPECT_TRUE(manager.writeResultsToFile(1.0, &b.q, &b.qd, &qdd, &b.lambda));
  }
  const std::vector<std::string> lrf = lines(MBS_TestDir::read(b.built.dir.file("model.lrf")));
  const std::vector<std::string> crf = lines(MBS_TestDir::read(b.built.dir.file("model.crf")));
  ASSERT_GE(lrf.size(), 5u);
  ASSERT_GE(crf.size(), 5u);
  // after the header: the time, then one row per lock
  EXPECT_EQ(lrf[lrf.size() - 5], "1.000000000000E+00");
  EXPECT_EQ(values(lrf[lrf.size() - 4]), (std::vector<double>{0}));
  EXPECT_EQ(values(lrf[lrf.size() - 3]), (std::vector<double>{0}));
  EXPECT_EQ(values(lrf[lrf.size() - 2]), (std::vector<double>{-m * g}));
  EXPECT_EQ(values(lrf[lrf.size() - 1]), (std::vector<double>{0}));
  // z lock: point (0, 0, 1), force (0, 0, m g), point, no moment; 12 numbers
  const std::vector<double> zRow = values(crf[crf.size() - 2]);
  EXPECT_EQ(zRow, (std::vector<double>{0, 0, 1, 0, 0, m * g, 0, 0, 1, 0, 0, 0}));
  // the pair lock: 24 numbers, both points at (1, 0, 0)
  const std::vector<double> pairRow = values(crf[crf.size() - 1]);
  ASSERT_EQ(pairRow.size(), 24u);
  EXPECT_EQ(std::vector<double>(pairRow.begin(), pairRow.begin() + 3),
            (std::vector<double>{1, 0, 0}));
  EXPECT_EQ(std::vector<double>(pairRow.begin() + 12, pairRow.begin() + 15),
            (std::vector<double>{1, 0, 0}));
}
