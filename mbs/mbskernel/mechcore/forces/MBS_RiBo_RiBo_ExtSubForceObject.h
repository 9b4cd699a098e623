#pragma once

#include <string>
#include <vector>

#include "MBM_DenseStandAloneVector.h"
#include "MBS_BodyBodyForce.h"
#include "MBS_ExpressionForceForms.h"
#include "MBS_ExtSubForceForms.h"

class IO_DataModelBlock;
class MBS_Model;

/// Base of the forces between two rigid bodies whose forces F1, F2 and torques T1, T2 come from
/// a user force plug-in, a shared library named by "Path2Dll" ("Path2Par": an optional
/// parameter file handed to the plug-in). F1 acts at "PointOfApplication_Body1", F2 at
/// "PointOfApplication_Body2"; all four are given in body-1 axes (BodyFixed) or global axes
/// (SpaceFixed) as functions of the time and the values of the measures "Measure_0",
/// "Measure_1", ... A plug-in that exports the common names (get3x1ForceVector, ...) serves
/// both bodies with them, body 2 taking the negated results; otherwise the "_Body1" and
/// "_Body2" names serve one body each.
/// The base reads and checks the keys, loads the library, binds every entry point the element
/// calls and creates the plug-in's instance; an element with error text has loaded nothing.
/// Jacobian pieces: two entries per model body k (rows of body 1, then of body 2), against the
/// coordinates (kind 108) or velocities (kind 109) of body k; null where the force does not
/// depend on body k.
class MBS_RiBo_RiBo_ExtSubForceObject : public MBS_BodyBodyForce {
 public:
  std::string getClassName() const override { return "MBS_RiBo_RiBo_ExtSubForceObject"; }
  /// Deletes the pieces, then gives the library back.
  ~MBS_RiBo_RiBo_ExtSubForceObject() override;

  /// The plug-in's notice of a converged step.
  void setTimeOfLastSuccessfulStep(double t) override;
  /// Every piece for its column body.
  void updateMatricesForJacobian(double t, MBS_ModelPhysicalDofVector* q,
                                 MBS_ModelPhysicalDofVector* qd,
                                 MBS_ModelPhysicalDofVector* qdd) override;
  /// Body 1: point r1 + A1 u1, the plug-in's result-file force and torque as it writes them,
  /// reference position r1; body 2: point r2 + A2 u2, the negated force and torque, r2.
  void getForceResults(MBS_ModelPhysicalDofVector* q, MBS_ModelPhysicalDofVector* qd,
                       MBS_ModelPhysicalDofVector* qdd, MBS_ModelConstraintDofVector* lambda,
                       MBM_DenseVector* pointOfApplication1, MBM_DenseVector* force1,
                       MBM_DenseVector* referencePosition1, MBM_DenseVector* torque1,
                       MBM_DenseVector* pointOfApplication2, MBM_DenseVector* force2,
                       MBM_DenseVector* referencePosition2, MBM_DenseVector* torque2) override;

  /// F and T of body row (0 or 1) into F and T at t with values (null without measures);
  /// body 2's negated when the common names serve both.
  void evaluatePlugin(unsigned row, double t, double* values, double* F, double* T);

  /// true: the four vectors in body-1 axes; false: in global axes
  bool bodyFixed;
  /// true when get3x1ForceVector serves both bodies
  bool usesCommonEntryPoints;
  /// the plug-in's own number for this element; -1 until it writes one
  int subroutineId;
  /// the points of application in the axes of their bodies
  MBM_DenseStandAloneVector localPointBody1;
  MBM_DenseStandAloneVector localPointBody2;
  /// force and torque of the last plug-in call of the force
  MBM_DenseStandAloneVector forceVector;
  MBM_DenseStandAloneVector torqueVector;
  /// the library; null unless loaded
  void* dllHandle;
  /// the bound entry points, index 0 body 1, 1 body 2
  MBS_ExtSubEntries entries;
  /// the measure values handed to the plug-in, one per measure
  std::vector<double> measureValues;
  /// "Path2Dll" and "Path2Par" as resolved; the points of application as given
  std::string path2Dll;
  std::string path2Par;
  MBM_DenseStandAloneVector pointOfApplicationBody1;
  MBM_DenseStandAloneVector pointOfApplicationBody2;
  /// entries of Qe_qPieces (and of Qe_qdPieces): two per model body
  unsigned pieceCount;

 protected:
  /// Reads the block and loads the plug-in; the direction classes then build the pieces.
  MBS_RiBo_RiBo_ExtSubForceObject(IO_DataModelBlock* block, MBS_Model* owner, bool bodyFixed);
  /// The pieces (Qe_q and Qe_qd of the direction class by maker); nothing with error text.
  void createPieces(MBS_ExpressionForceForms::PieceMaker maker);
};
