#pragma once

#include <string>
#include <vector>

#include "MBM_DenseStandAloneVector.h"
#include "MBS_Force.h"

class IO_DataModelBlock;
class MBS_Model;

/// Uniform gravity on every body of the model, switched on smoothly over an activation time T:
/// Q_t,i += s(t) m_i g with s = 0.5 - 0.5 cos(pi t / T) while t < T, else 1. Only the
/// translational rows of each body receive it. No Jacobian pieces.
class MBS_GravityForce : public MBS_Force {
 public:
  /// Reads "GravityAccVector" and "ActivationTime" (default 0.0); the weights m_i g are taken
  /// once, here, when no error occurred.
  MBS_GravityForce(IO_DataModelBlock* block, MBS_Model* owner);
  // the entries of bodyGravityForces point into the object's own weights
  MBS_GravityForce(const MBS_GravityForce&) = delete;
  MBS_GravityForce& operator=(const MBS_GravityForce&) = delete;
  std::string getClassName() const override { return "MBS_GravityForce"; }
  ~MBS_GravityForce() override;

  void addExternalForces(double t, MBS_ModelPhysicalDofVector* q, MBS_ModelPhysicalDofVector* qd,
                         MBS_ModelPhysicalDofVector* qdd, MBS_ModelPhysicalDofVector* out) override;
  bool isWrittenToForceResultFile() const override { return true; }
  bool isGravity() const override { return true; }
  bool isSingleBodyForce() const override { return true; }
  void getGravityAcceleration(double* g) const override;

  /// Run-in factor s(t); 1 at every t when T <= 0.
  double getRunInFactor(double t) const;

  /// entry i: m_i g of body i, in model body order (3 values each, in the weights below)
  std::vector<const double*> bodyGravityForces;
  /// g, "GravityAccVector", global coordinates
  MBM_DenseStandAloneVector gravityAcceleration;
  /// T, "ActivationTime"; 0.0 when absent
  double activationTime;
  /// pi / T; +inf for T = 0
  double piOverActivationTime;

 private:
  // the weights one after the other (3 values per body), for the walk over the bodies
  std::vector<double> weights;
  // where each weighed body's translations start in the whole vector of the last output
  // vector, for vectors of its size and body count; empty until found
  std::vector<unsigned> firstTranslation;
  unsigned layoutSize = 0;
  std::size_t layoutBodies = 0;
  // true when firstTranslation holds for out (found from its views when it does not yet)
  bool fitsLayout(const MBS_ModelPhysicalDofVector* out);
};
