#pragma once

// A model for the expression forces and torques: three rigid bodies, measures of position,
// velocity, distance and acceleration on them, a parameter, the state vectors, and the
// generalized force of one force element with its Jacobian assembled from the element's
// pieces and by central differences, the measures re-evaluated at every perturbed state.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "IO_DataModelBlock.h"
#include "MBM_DenseSubVector.h"
#include "MBS_Body.h"
#include "MBS_BodyCommons.h"
#include "MBS_Force.h"
#include "MBS_GeneralBodyBodyMatrix.h"
#include "MBS_ModelConstraintDofVector.h"
#include "MBS_ModelPhysicalDofVector.h"
#include "MBS_ModelTestFiles.h"
#include "TV_FiniteDifference.h"

namespace expression_force_test {

using Keys = std::vector<std::pair<std::string, std::string>>;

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
         "InitialVelocityVector = 0.3, -0.2, 0.1\n"
         "InitialOmegaVector = 0.5, 0.2, -1\n"
         "EndBody\n";
}

inline std::string measureBlock(const std::string& name, const std::string& ids,
                                const std::string& mode, const std::string& coordinate,
                                const std::string& location1, const std::string& location2) {
  return "Measure Translational\nMeasureID = " + name + "\nMeasureName = " + name +
         "\nBodyIDs = " + ids + "\nMeasureMode = " + mode + "\nMeasureCoordinate = " + coordinate +
         "\nMeasureLocation_Body1 = " + location1 + "\nMeasureLocation_Body2 = " + location2 +
         "\nEndMeasure\n";
}

// Bodies "1", "2", "3" (indices 0, 1, 2); measures dx1 (position of body 1), vz2 (velocity
// of body 2), vx3 (velocity of body 3), d13 (distance of bodies 1 and 3), ax2 (acceleration
// of body 2); the parameter k = 3.5.
inline std::string threeBodies() {
  return bodyBlock("1", "1, 2, 3", "1, 0, 0, 0, 1, 0, 0, 0, 1") +
         bodyBlock("2", "-1, 0.5, 2", "0, 1, 0, -1, 0, 0, 0, 0, 1") +
         bodyBlock("3", "0.5, -1, 1", "0.6, 0, -0.8, 0, 1, 0, 0.8, 0, 0.6") +
         measureBlock("dx1", "1, 0", "disp", "X", "1.2, 2.1, 3.3", "0, 0, 0") +
         measureBlock("vz2", "2, 0", "vel", "Z", "-0.8, 0.4, 2.2", "0, 0, 0") +
         measureBlock("vx3", "3, 0", "vel", "X", "0.7, -1, 1.2", "0, 0, 0") +
         measureBlock("d13", "1, 3", "disp", "XYZ", "1.1, 2, 2.9", "0.6, -0.9, 1.3") +
         measureBlock("ax2", "2, 0", "acc", "X", "-1, 0.6, 2", "0, 0, 0") +
         "DataObject Parameter\nLabel = k\nVisualizationID = 1\nInitialValue = 3.5\n"
         "EndDataObject\n";
}

// A force block built in memory; its error heading is that of line 0.
inline std::unique_ptr<IO_DataModelBlock> forceBlock(const std::string& subName, const Keys& keys) {
  std::unique_ptr<IO_DataModelBlock> block(new IO_DataModelBlock("Force", "60", "F", "/tmp"));
  block->setSubName(subName);
  for (const auto& key : keys) block->addKeyValue(key.first, key.second);
  return block;
}

const char* const heading = "In Block <Force> prior to line number 0:\n";

class ForceBench {
 public:
  explicit ForceBench(const std::string& tvs = threeBodies())
      : built(tvs),
        model(built.internal()),
        q(model),
        qd(model),
        qdd(model),
        out(model),
        lambda(model) {
    model->copyInitialDataIntoPhysicalDofVector(&q, &qd);
    refresh();
  }

  unsigned dofs() const { return q.getNumOfDof(); }

  // Every coordinate, rate and acceleration random in [-1, 1], the positions shifted apart
  // so that points and bodies stay distinct; Euler parameters normalised.
  void setRandomState(unsigned seed) {
    std::mt19937 generator(seed);
    std::uniform_real_distribution<double> uniform(-1.0, 1.0);
    for (MBS_ModelPhysicalDofVector* v : {&q, &qd, &qdd})
      for (unsigned i = 0; i < v->getNumOfDof(); ++i) v->wholeVector->data[i] = uniform(generator);
    for (unsigned b = 0; b < model->bodies.size(); ++b) {
      q.translationalViews[b]->data[b % 3] += 3.0 * (b + 1);
      double* p = q.rotationalViews[b]->data;
      const double norm = std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2] + p[3] * p[3]);
      for (int k = 0; k < 4; ++k) p[k] /= norm;
    }
    refresh();
  }

  // the bodies' shared state and the measures at (q, qd, qdd), as a model evaluation does
  void refresh() {
    for (MBS_Body* b : model->bodies) b->commons->update(b->parameter, t, &q, &qd, &qdd);
    model->updateMeasures(t, &q, &qd, &qdd);
  }

  // Q of the force alone at the current state
  std::vector<double> generalizedForce(MBS_Force* force) {
    refresh();
    for (unsigned i = 0; i < out.getNumOfDof(); ++i) out.wholeVector->data[i] = 0.0;
    force->addExternalForces(t, &q, &qd, nullptr, &out);
    return std::vector<double>(out.wholeVector->data, out.wholeVector->data + out.getNumOfDof());
  }

  // dQ/dq (velocity: dQ/dqd) of the force, n x n column-major, summed from its pieces after
  // addExternalForces and updateMatricesForJacobian at the current state
  std::vector<double> assembledJacobian(MBS_Force* force, bool velocity) {
    generalizedForce(force);
    force->updateMatricesForJacobian(t, &q, &qd, &qdd);
    const unsigned n = dofs();
    std::vector<double> J(n * n, 0.0);
    const std::vector<MBS_GeneralBodyBodyMatrix*>& pieces =
        velocity ? force->Qe_qdPieces : force->Qe_qPieces;
    for (std::size_t j = 0; j < pieces.size(); ++j) {
      if (pieces[j] == nullptr) continue;
      const unsigned R = force->rowBodyIndices[j], C = force->columnBodyIndices[j];
      for (unsigned rk = 0; rk < 3; ++rk) {
        for (unsigned ck = 0; ck < 3; ++ck) {
          const MBM_DenseStandAloneMatrix* block = pieces[j]->blocks[rk][ck];
          if (block == nullptr) continue;
          const unsigned row0 = offset(R, rk), col0 = offset(C, ck);
          for (unsigned c = 0; c < block->numCols; ++c)
            for (unsigned r = 0; r < block->numRows; ++r)
              J[(row0 + r) + (col0 + c) * n] += block->data[r + c * block->numRows];
        }
      }
    }
    return J;
  }

  // dQ/dq (velocity: dQ/dqd) by central differences
  std::vector<double> numericJacobian(MBS_Force* force, bool velocity,
                                      double step = tvtest::defaultStep()) {
    MBS_ModelPhysicalDofVector& v = velocity ? qd : q;
    const unsigned n = dofs();
    std::vector<double> x(v.wholeVector->data, v.wholeVector->data + n);
    auto f = [&](const double* xs, double* y) {
      for (unsigned i = 0; i < n; ++i) v.wholeVector->data[i] = xs[i];
      const std::vector<double> Q = generalizedForce(force);
      for (unsigned i = 0; i < n; ++i) y[i] = Q[i];
    };
    std::vector<double> J = tvtest::centralJacobian(f, x, n, step);
    for (unsigned i = 0; i < n; ++i) v.wholeVector->data[i] = x[i];
    refresh();
    return J;
  }

  // first index of body b's part of kind k (0 translations, 1 Euler parameters, 2 modes)
  unsigned offset(unsigned b, unsigned k) const {
    const MBM_DenseSubVector* view = k == 0   ? q.translationalViews[b]
                                     : k == 1 ? q.rotationalViews[b]
                                              : q.flexibleViews[b];
    return static_cast<unsigned>(view->data - q.wholeVector->data);
  }

  double t = 0.3;
  MBS_TestModel built;
  MBS_InternalModel* model;
  MBS_ModelPhysicalDofVector q, qd, qdd, out;
  MBS_ModelConstraintDofVector lambda;
};

}  // namespace expression_force_test
