#pragma once

// A small model for measure tests: rigid bodies built from solver-input text, the state
// vectors q, qd, qdd, lambda, and central differences of a measure's value by the coordinates
// of one body.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "IO_DataModelBlock.h"
#include "MBM_DenseSubVector.h"
#include "MBM_GeneralDenseMatrix.h"
#include "MBS_Body.h"
#include "MBS_BodyCommons.h"
#include "MBS_Measure.h"
#include "MBS_ModelConstraintDofVector.h"
#include "MBS_ModelPhysicalDofVector.h"
#include "MBS_ModelTestFiles.h"
#include "TV_FiniteDifference.h"

namespace measure_test {

// A "Body" block of a rigid body at location whose principal axes are the columns of
// orientation (nine numbers, column by column).
inline std::string bodyBlock(const std::string& id, const std::string& location,
                             const std::string& orientation) {
  return "Body Rigid_EulerParameter_PAI\n"
         "BodyName = Body_" +
         id +
         "\n"
         "BodyID = " +
         id +
         "\n"
         "Mass = 2.0\n"
         "Inertia = 1, 2, 3\n"
         "LocationCenterMass = " +
         location +
         "\n"
         "OrientationPAI = " +
         orientation +
         "\n"
         "InitialVelocityVector = 0, 0, 0\n"
         "InitialOmegaVector = 0, 0, 0\n"
         "EndBody\n";
}

// Body "1" at (1, 2, 3) with the identity orientation; body "2" at (-1, 0.5, 2), turned by
// 90 degrees about the global z axis.
inline std::string twoBodies() {
  return bodyBlock("1", "1, 2, 3", "1, 0, 0, 0, 1, 0, 0, 0, 1") +
         bodyBlock("2", "-1, 0.5, 2", "0, 1, 0, -1, 0, 0, 0, 0, 1");
}

// A "Measure" block built in memory from key/value pairs.
inline std::unique_ptr<IO_DataModelBlock> measureBlock(
    const std::string& subName, const std::vector<std::pair<std::string, std::string>>& keys,
    const std::string& directory = "/tmp") {
  std::unique_ptr<IO_DataModelBlock> block(
      new IO_DataModelBlock("Measure", "77", "Probe", directory));
  block->setSubName(subName);
  for (const auto& key : keys) block->addKeyValue(key.first, key.second);
  return block;
}

// Which row of a measure a check is about.
enum class Row { q, qd, qdd, qdT };

class MeasureBench {
 public:
  explicit MeasureBench(const std::string& tvs = twoBodies())
      : built(tvs), model(built.internal()), q(model), qd(model), qdd(model), lambda(model) {
    setInitialState();
  }

  // The vectors follow bodies added to the model after construction.
  void rebuildVectors() {
    model->countModelDofs();
    for (MBS_ModelPhysicalDofVector* v : {&q, &qd, &qdd}) v->adaptStructureToModel(model);
    lambda.adaptStructureToModel(model);
    setInitialState();
  }

  // q and qd of the bodies' initial configuration, qdd = 0
  void setInitialState() {
    model->copyInitialDataIntoPhysicalDofVector(&q, &qd);
    for (unsigned i = 0; i < qdd.getNumOfDof(); ++i) qdd.wholeVector->data[i] = 0.0;
    refresh();
  }

  // Every coordinate, rate and acceleration random in [-1, 1], Euler parameters normalised.
  void setRandomState(unsigned seed) {
    std::mt19937 generator(seed);
    std::uniform_real_distribution<double> uniform(-1.0, 1.0);
    for (MBS_ModelPhysicalDofVector* v : {&q, &qd, &qdd})
      for (unsigned i = 0; i < v->getNumOfDof(); ++i) v->wholeVector->data[i] = uniform(generator);
    for (unsigned b = 0; b < model->bodies.size(); ++b) {
      double* p = q.rotationalViews[b]->data;
      const double norm = std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2] + p[3] * p[3]);
      for (int k = 0; k < 4; ++k) p[k] /= norm;
    }
    refresh();
  }

  // The bodies' shared state at (q, qd).
  void refresh() {
    for (MBS_Body* b : model->bodies) b->commons->update(b->parameter, 0.0, &q, &qd, &qdd);
  }

  double evaluate(MBS_Measure* measure) {
    refresh();
    return measure->evaluate(0.0, &q, &qd, &qdd, &lambda);
  }

  // The analytic row of a measure for body b, after an evaluate at the current state.
  std::vector<double> row(MBS_Measure* measure, Row which, unsigned b) {
    evaluate(measure);
    const unsigned n = 7 + model->bodies[b]->numFlexDof;
    MBM_GeneralDenseMatrix out(1, n, -99.0);
    switch (which) {
      case Row::q: measure->getMeasure_q(0.0, &q, &qd, &qdd, &lambda, b, &out); break;
      case Row::qd: measure->getMeasure_qd(0.0, &q, &qd, &qdd, &lambda, b, &out); break;
      case Row::qdd: measure->getMeasure_qdd(0.0, &q, &qd, &qdd, &lambda, b, &out); break;
      case Row::qdT: measure->getMeasure_qdT(0.0, &q, &qd, &qdd, &lambda, b, &out); break;
    }
    return std::vector<double>(out.data, out.data + n);
  }

  // Central differences of f by the coordinates of body b in v (q, qd or qdd); the bodies'
  // shared state follows every change.
  std::vector<double> numericRow(MBS_ModelPhysicalDofVector* v, unsigned b,
                                 const std::function<double()>& f) {
    MBM_DenseSubVector* view = v->bodyViews[b];
    std::vector<double> x(view->data, view->data + view->size);
    auto g = [&](const double* xs, double* y) {
      for (unsigned i = 0; i < view->size; ++i) view->data[i] = xs[i];
      refresh();
      y[0] = f();
    };
    std::vector<double> numeric = tvtest::centralJacobian(g, x, 1);
    for (unsigned i = 0; i < view->size; ++i) view->data[i] = x[i];
    refresh();
    return numeric;
  }

  // Central differences of the measure's value by body b's coordinates in v.
  std::vector<double> numericValueRow(MBS_Measure* measure, MBS_ModelPhysicalDofVector* v,
                                      unsigned b) {
    return numericRow(v, b, [&] { return evaluate(measure); });
  }

  // Central differences of (row by q of body b) . qd of body b, by body b's coordinates.
  std::vector<double> numericRateRow(MBS_Measure* measure, unsigned b) {
    return numericRow(&q, b, [&] {
      const std::vector<double> r = row(measure, Row::q, b);
      double sum = 0.0;
      for (unsigned i = 0; i < r.size(); ++i) sum += r[i] * qd.bodyViews[b]->data[i];
      return sum;
    });
  }

  MBS_TestModel built;
  MBS_InternalModel* model;
  MBS_ModelPhysicalDofVector q, qd, qdd;
  MBS_ModelConstraintDofVector lambda;
};

inline ::testing::AssertionResult rowsAgree(const std::vector<double>& analytic,
                                            const std::vector<double>& numeric,
                                            double tolerance = 1e-7) {
  return tvtest::compareJacobian(analytic.data(), numeric, 1, analytic.size(), tolerance,
                                 tolerance);
}

}  // namespace measure_test
