#pragma once

#include <string>
#include <vector>

class IO_DataModelBlock;
class MBM_DenseMatrix;
class MBM_DenseStandAloneMatrix;
class MBM_DenseStandAloneVector;
class MBM_DenseVector;
class MBM_GeneralDenseMatrix;
struct MBM_MatMultWorkspace;
class MBM_SymmetricDenseMatrix;
class MBS_3DUnitVector;
class MBS_Body;
class MBS_BodyCommons;
class MBS_Force;
class MBS_FunctionExpression;
class MBS_GeneralBodyBodyMatrix;
class MBS_InternalModel;
class MBS_Measure;
class MBS_Model;
class MBS_ModelConstraintDofVector;
class MBS_ModelPhysicalDofVector;

/// Steps shared by the expression-driven forces and torques, their Jacobian pieces and the
/// direction objects.
/// Matrices are column-major arrays: entry (i, j) of an r x c matrix at [i + j*r].
class MBS_ExpressionForceForms {
 public:
  /// Makes one Jacobian piece of force: the rows of its row body number row (0: body 1 or the
  /// single body, 1: body 2) against columnBody, by coordinates or (velocityLevel) velocities.
  typedef MBS_GeneralBodyBodyMatrix* (*PieceMaker)(MBS_Force* force, unsigned row,
                                                   MBS_Body* columnBody, bool velocityLevel);

  /// The owner as the internal model that expressions and body lists need; null otherwise.
  static MBS_InternalModel* internalModel(MBS_Model* owner);
  /// The internal model when a construction goes on after the body lookup: a block, an
  /// internal model, no error text so far and the bodies found; null otherwise.
  static MBS_InternalModel* constructionModel(IO_DataModelBlock* block, MBS_Model* owner,
                                              const MBS_Force* force, bool bodiesFound);

  /// Reads "ForceExpression", "PointOfApplication_Body1" (P1), "PointOfApplication_Body2" (P2),
  /// "ForceDirectionType" and, unless it is "In-line-of-sight", "ForceDirection" (D). False,
  /// with the error appended to force, when a key is missing or bad.
  static bool readForceKeys(IO_DataModelBlock* block, MBS_Force* force, std::string* text,
                            double* P1, double* P2, std::string* type, double* D);
  /// Reads "TorqueExpression", "Axis" and "AxisType"; false as readForceKeys.
  static bool readTorqueKeys(IO_DataModelBlock* block, MBS_Force* force, std::string* text,
                             double* axis, std::string* type);
  /// A new expression of text into *expression; its measures become the force's, its
  /// derivative vectors go to *measureDerivatives and, unless null, *parameterDerivatives.
  /// False, with the message appended to force, when a measure depends on a modal body.
  static bool createExpression(IO_DataModelBlock* block, MBS_InternalModel* model,
                               const std::string& text, MBS_Force* force,
                               MBS_FunctionExpression** expression,
                               MBM_DenseStandAloneVector** measureDerivatives,
                               MBM_DenseStandAloneVector** parameterDerivatives);
  /// Fills the force's piece lists: per model body k one entry per row body (rowBodies: their
  /// model indices in row order), a dQ/dq piece where k is a row body or a measure depends on
  /// k at position or velocity level, a dQ/dqd piece where one depends on k at velocity
  /// level, null entries elsewhere; all dQ/dq entries of k before its dQ/dqd entries.
  static void createPieces(MBS_InternalModel* model, MBS_Force* force,
                           const std::vector<unsigned>& rowBodies, PieceMaker makePiece);
  /// Deletes the force's pieces and empties its piece and measure lists (the measures belong
  /// to the model).
  static void deletePieces(MBS_Force* force);
  /// A new "SpaceFixed" direction v or "BodyFixed" one (v in body axes); null otherwise.
  static MBS_3DUnitVector* newFixedDirection(const std::string& type, const double* v,
                                             MBS_Body* body);
  /// The last construction step of a direction or axis: unknownType after the block's error
  /// report into the force's error text when unit is null, otherwise the norm warning of key
  /// (directionNormWarning), if any, to the model.
  static void checkDirection(IO_DataModelBlock* block, MBS_Force* force,
                             const MBS_3DUnitVector* unit, const std::string& key,
                             const std::string& unknownType);

  /// The expression's value at t, computed before its measure derivatives; the direction
  /// object's vector at q into v (unchanged where it has none).
  static double evaluateLoad(MBS_FunctionExpression* expression, MBS_3DUnitVector* direction,
                             double t, MBS_ModelPhysicalDofVector* q,
                             MBS_ModelPhysicalDofVector* qd, MBM_DenseVector* v);
  /// d(value)/d(parameter name) into *derivative after the expression's parameter
  /// derivatives at t; false, with nothing computed, when it has no such parameter.
  static bool parameterDerivative(MBS_FunctionExpression* expression,
                                  const MBM_DenseStandAloneVector* parameterDerivatives,
                                  const std::string& name, double t, double* derivative);
  /// v = last, then the direction object's vector at q (v unchanged where it has none);
  /// copied into column (3) unless null.
  static void directionAt(MBS_3DUnitVector* direction, const MBM_DenseVector& last,
                          MBS_ModelPhysicalDofVector* q, MBS_ModelPhysicalDofVector* qd,
                          MBM_DenseVector* v, double* column);

  /// Data of body b's translational (3) or rotational (4) part of v; null when v lacks it.
  static double* translationalData(const MBS_ModelPhysicalDofVector* v, unsigned b);
  static double* rotationalData(const MBS_ModelPhysicalDofVector* v, unsigned b);

  /// u = A0^T (P - r0): a global point of the initial configuration in body axes
  static void toLocalPoint(const MBS_Body* body, const double* P, double* u);
  /// part[0..n) += alpha x[0..n); nothing for a null part
  static void addToPart(double* part, const double* x, double alpha, unsigned n);
  /// v[0..3) = x[0..3), zeros for a null x; nothing for a vector shorter than 3
  static void setVector3(MBM_DenseVector* v, const double* x);
  /// Qp = s M(p, u) F with M(p, u) into M (4 x 3), then out's Euler part of body b += Qp
  static void addPointMoment(const double* p, const double* u, const MBM_DenseVector& F, double s,
                             MBM_GeneralDenseMatrix* M, MBM_DenseVector* Qp,
                             MBS_ModelPhysicalDofVector* out, unsigned b);
  /// Qp = s (2 G)^T a with 2 G of the body's last update, then out's Euler part of body b += Qp
  static void addAxisMoment(const MBS_BodyCommons* commons, const MBM_DenseVector& a, double s,
                            MBM_DenseVector* Qp, MBS_ModelPhysicalDofVector* out, unsigned b);

  /// torque (3) = 0.25 A (2 Gbar) Q_p, the moment in global coordinates of a generalized force
  /// Q_p (4) on the Euler parameters, with A and 2 Gbar of the body's last update; work (3)
  /// receives 2 Gbar Q_p. For unit Euler parameters 0.25 A (2 Gbar)(2 G)^T = I.
  static void eulerForceToTorque(const MBS_BodyCommons* commons, const double* Qp, double* work,
                                 double* torque);

  /// M (4 x 3) = (d(A(p) u)/dp)^T, rows e0..e3, columns x, y, z
  static void pointMap(const double* p, const double* u, double* M);
  /// K (4 x 4, symmetric, constant in p) = d(M(p, u) w)/dp
  static void leverHessian(const double* u, const double* w, double* K);
  /// The blocks tt, tr, rt and rr of a piece's translational and Euler-parameter rows and
  /// columns; false when one of them is null.
  static bool rigidBlocks(MBS_GeneralBodyBodyMatrix* piece, MBM_DenseStandAloneMatrix** tt,
                          MBM_DenseStandAloneMatrix** tr, MBM_DenseStandAloneMatrix** rt,
                          MBM_DenseStandAloneMatrix** rr);
  /// rt = M(p, u) tt, rr = M(p, u) tr, with M(p, u) into M (4 x 3)
  static void pointMapRows(const double* p, const double* u, MBM_GeneralDenseMatrix* M,
                           MBM_MatMultWorkspace* workspace, const MBM_DenseMatrix& tt,
                           const MBM_DenseMatrix& tr, MBM_DenseMatrix* rt, MBM_DenseMatrix* rr);
  /// rr += K(u, w) for w = scale e (3, into w), with K into K
  static void addLeverHessian(const double* u, double scale, const double* e,
                              MBM_DenseStandAloneVector* w, MBM_SymmetricDenseMatrix* K,
                              MBM_DenseMatrix* rr);

  /// The label of the first measure of the list that depends on a body with modal
  /// coordinates; false when there is none. The pieces differentiate by the 7 coordinates of
  /// a rigid body only, so such a measure cannot enter a force expression.
  static bool findModalMeasure(const std::vector<MBS_Measure*>& measures, std::string* label);
  /// The message for that measure, after the block's error report.
  static std::string modalMeasureMessage(IO_DataModelBlock* block, const std::string& label);

  /// Whether a measure of the list depends on body k at position or velocity level (needsQ)
  /// and at velocity level (needsQd); both flags are only ever set here.
  static void measureDependence(const std::vector<MBS_Measure*>& measures, unsigned k, bool* needsQ,
                                bool* needsQd);

  /// out (3 x 7) = s e g for a column e (3) and a row g (1 x 7)
  static void scaledOuterProduct(double s, const double* e, const double* g, double* out);
  /// out (3 x 7) = scale d(direction)/dq_c (velocityLevel: d/dqd_c)
  static void directionDerivative(MBS_3DUnitVector* direction, bool velocityLevel,
                                  MBS_ModelPhysicalDofVector* q, MBS_ModelPhysicalDofVector* qd,
                                  unsigned c, double scale, MBM_DenseMatrix* out);
  /// updateForColumnBody(i / 2) of the first count entries i of both piece lists of a
  /// two-body force (pieces of MBS_BodyBodyForce_Qe_X); null entries are skipped.
  static void updateBodyBodyPieces(MBS_Force* force, unsigned count, double t,
                                   MBS_ModelPhysicalDofVector* q, MBS_ModelPhysicalDofVector* qd,
                                   MBS_ModelPhysicalDofVector* qdd);

  /// g (1 x 7) = sum_i w_i dm_i/dq_c (velocityLevel: dm_i/dqd_c) over the measures, with
  /// w_i = entry i of weights; measureRow (1 x 7) receives each measure's row in turn.
  static void valueGradient(const std::vector<MBS_Measure*>& measures,
                            const MBM_DenseStandAloneVector* weights, bool velocityLevel, double t,
                            MBS_ModelPhysicalDofVector* q, MBS_ModelPhysicalDofVector* qd,
                            MBS_ModelPhysicalDofVector* qdd, MBS_ModelConstraintDofVector* lambda,
                            unsigned c, MBM_DenseMatrix* measureRow, MBM_DenseMatrix* g);

  /// The warning for a given direction or axis (key "ForceDirection" or "Axis") whose norm
  /// is not 1 within 1e-5, which leaves the element without load; empty when the direction
  /// is usable or is a line of sight.
  static std::string directionNormWarning(IO_DataModelBlock* block, const MBS_3DUnitVector* unit,
                                          const std::string& key);
};
