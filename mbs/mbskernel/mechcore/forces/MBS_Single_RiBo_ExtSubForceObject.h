#pragma once

#include <string>
#include <vector>

#include "MBM_DenseStandAloneVector.h"
#include "MBS_ExpressionForceForms.h"
#include "MBS_ExtSubForceForms.h"
#include "MBS_SingleBodyForce.h"

class IO_DataModelBlock;
class MBS_Model;

/// Base of the forces on one rigid body, the ground on the other side, whose force F and torque
/// T come from a user force plug-in, a shared library named by "Path2Dll" (Path2Par: an
/// optional parameter file handed to the plug-in). F acts at "PointOfApplication_Body1"; both
/// are given in body axes (BodyFixed) or global axes (SpaceFixed) as functions of the time
/// and the values of the measures "Measure_0", "Measure_1", ...
/// The base reads and checks the keys, loads the library, binds every entry point the element
/// calls and creates the plug-in's instance; an element with error text has loaded nothing.
/// Jacobian pieces: one entry per model body k, against the coordinates (kind 108) or
/// velocities (kind 109) of body k; null where the force does not depend on body k.
class MBS_Single_RiBo_ExtSubForceObject : public MBS_SingleBodyForce {
 public:
  std::string getClassName() const override { return "MBS_Single_RiBo_ExtSubForceObject"; }
  /// Deletes the pieces, then gives the library back.
  ~MBS_Single_RiBo_ExtSubForceObject() override;

  /// The plug-in's notice of a converged step.
  void setTimeOfLastSuccessfulStep(double t) override;
  /// Every piece for its column body.
  void updateMatricesForJacobian(double t, MBS_ModelPhysicalDofVector* q,
                                 MBS_ModelPhysicalDofVector* qd,
                                 MBS_ModelPhysicalDofVector* qdd) override;
  /// Point r + A u, the plug-in's result-file force and torque as it writes them, the
  /// reference position r; the ground side zero.
  void getForceResults(MBS_ModelPhysicalDofVector* q, MBS_ModelPhysicalDofVector* qd,
                       MBS_ModelPhysicalDofVector* qdd, MBS_ModelConstraintDofVector* lambda,
                       MBM_DenseVector* pointOfApplication1, MBM_DenseVector* force1,
                       MBM_DenseVector* referencePosition1, MBM_DenseVector* torque1,
                       MBM_DenseVector* pointOfApplication2, MBM_DenseVector* force2,
                       MBM_DenseVector* referencePosition2, MBM_DenseVector* torque2) override;

  /// F into forceVector and T into torqueVector at t with values (null without measures).
  void evaluatePlugin(double t, double* values);

  /// true: F and T in body axes; false: in global axes
  bool bodyFixed;
  /// the plug-in's own number for this element; -1 until it writes one
  int subroutineId;
  /// u: the point of application in body axes
  MBM_DenseStandAloneVector localPointBody1;
  /// F and T of the last plug-in call of the force
  MBM_DenseStandAloneVector forceVector;
  MBM_DenseStandAloneVector torqueVector;
  /// the library; null unless loaded
  void* dllHandle;
  /// the bound entry points (index 0)
  MBS_ExtSubEntries entries;
  /// the measure values handed to the plug-in, one per measure
  std::vector<double> measureValues;
  /// "Path2Dll" and "Path2Par" as resolved; "PointOfApplication_Body1"
  std::string path2Dll;
  std::string path2Par;
  MBM_DenseStandAloneVector pointOfApplicationBody1;
  /// entries of Qe_qPieces (and of Qe_qdPieces): one per model body
  unsigned pieceCount;

 protected:
  /// Reads the block and loads the plug-in; the direction classes then build the pieces when
  /// no error text is held.
  MBS_Single_RiBo_ExtSubForceObject(IO_DataModelBlock* block, MBS_Model* owner, bool bodyFixed);
  /// The pieces (Qe_q and Qe_qd of the direction class by maker); nothing with error text.
  void createPieces(MBS_ExpressionForceForms::PieceMaker maker);
};
