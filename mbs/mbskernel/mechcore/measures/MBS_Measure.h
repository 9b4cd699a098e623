#pragma once

#include <string>
#include <vector>

#include "MBM_DenseMatrix_ExternalDatas.h"
#include "MBS_KinematicsScratch.h"
#include "MBS_ModelObject.h"

class IO_DataModelBlock;
class MBM_DenseMatrix;
class MBM_DenseStandAloneMatrix;
class MBS_Body;
class MBS_BodyCommons;
class MBS_Model;
class MBS_ModelConstraintDofVector;
class MBS_ModelPhysicalDofVector;

/// Base of every measure: a scalar of the moving model, kept in value by its last evaluation.
/// The model, model expressions and the measure result file read value without evaluating.
///
/// Derivative rows ("out") are dense 1 x (3 + 4 + n) matrices over one body's coordinates:
/// translations x, y, z (columns 0..2), Euler parameters e0..e3 (3..6), modal coordinates
/// (7..). A body that is not one of the measure's bodies gets a row of zeros, and so does
/// every row that a measure does not override, so that a caller reusing one row buffer for
/// several measures never keeps a stale row.
class MBS_Measure : public MBS_ModelObject {
 public:
  /// A block that already carries error text adds its error report to the measure.
  MBS_Measure(IO_DataModelBlock* block, MBS_Model* owner);
  MBS_Measure(const MBS_Measure&) = delete;
  MBS_Measure& operator=(const MBS_Measure&) = delete;

  std::string getClassName() const override { return "MBS_Measure"; }
  ~MBS_Measure() override;

  /// Evaluates the measure at the state, stores the result in value and returns it; the base
  /// keeps value. qd, qdd and lambda may be null where the measure does not read them.
  virtual double evaluate(double t, MBS_ModelPhysicalDofVector* q, MBS_ModelPhysicalDofVector* qd,
                          MBS_ModelPhysicalDofVector* qdd, MBS_ModelConstraintDofVector* lambda);
  /// dm/dq of the body with index bodyIndex into out; zeros in the base.
  virtual void getMeasure_q(double t, MBS_ModelPhysicalDofVector* q, MBS_ModelPhysicalDofVector* qd,
                            MBS_ModelPhysicalDofVector* qdd, MBS_ModelConstraintDofVector* lambda,
                            unsigned bodyIndex, MBM_DenseMatrix* out);
  /// dm/dqd; zeros in the base.
  virtual void getMeasure_qd(double t, MBS_ModelPhysicalDofVector* q,
                             MBS_ModelPhysicalDofVector* qd, MBS_ModelPhysicalDofVector* qdd,
                             MBS_ModelConstraintDofVector* lambda, unsigned bodyIndex,
                             MBM_DenseMatrix* out);
  /// dm/dqdd; zeros in the base.
  virtual void getMeasure_qdd(double t, MBS_ModelPhysicalDofVector* q,
                              MBS_ModelPhysicalDofVector* qd, MBS_ModelPhysicalDofVector* qdd,
                              MBS_ModelConstraintDofVector* lambda, unsigned bodyIndex,
                              MBM_DenseMatrix* out);
  /// numOfValues (1).
  virtual int getNumOfValues() const { return numOfValues; }
  /// d(m_q qd)/dq of the body with index bodyIndex, the time derivative of the getMeasure_q
  /// row; linear in qd. Zeros in the base.
  virtual void getMeasure_qdT(double t, MBS_ModelPhysicalDofVector* q,
                              MBS_ModelPhysicalDofVector* qd, MBS_ModelPhysicalDofVector* qdd,
                              MBS_ModelConstraintDofVector* lambda, unsigned bodyIndex,
                              MBM_DenseMatrix* out);
  /// lambda_c d2m/(dq_row dq_col) into the nine blocks of a body-body piece (row-major over
  /// translation, Euler parameters, modal; null for an absent block), with lambda_c the first
  /// multiplier of constraint constraintIndex. Only the entries that are non-zero in the
  /// measure's formula are written. Nothing in the base.
  virtual void getMeasure_qTLe_q(double t, MBS_ModelPhysicalDofVector* q,
                                 MBS_ModelPhysicalDofVector* qd, MBS_ModelPhysicalDofVector* qdd,
                                 MBS_ModelConstraintDofVector* lambda, unsigned constraintIndex,
                                 MBM_DenseStandAloneMatrix** blocks, unsigned rowBodyIndex,
                                 unsigned colBodyIndex);
  /// Sets the turn counter of an angle measure to 0; nothing for other measures.
  virtual void resetTurnCounter();

  /// Evaluates each measure at the model's initial configuration (initial positions and
  /// velocities, zero accelerations, no multipliers), so that its stored value is its value
  /// there whatever its constructor left in it. Nothing for a model without coordinates.
  static void evaluateAtInitialState(MBS_Model* model, const std::vector<MBS_Measure*>& measures);

  /// 0.0 into every entry of out through its element setter; nothing for a null out.
  static void zeroDerivative(MBM_DenseMatrix* out);

  /// 0 position, 1 velocity, 2 acceleration level
  int derivativeLevel;
  /// value of the last evaluation, 0.0 after construction
  double value;
  /// body 1 (and body 2 of a two-body measure); not owned
  std::vector<MBS_Body*> bodies;
  /// the shared state of each entry of bodies
  std::vector<MBS_BodyCommons*> bodyCommons;
  /// views without storage of their own: a vector seen as n x 1 or 1 x n matrix
  MBM_DenseMatrix_ExternalDatas columnView;
  MBM_DenseMatrix_ExternalDatas rowView;
  MBS_KinematicsScratch kinematics;
  int numOfValues;

 protected:
  /// The body with identifier id in the owner model; null when there is none.
  MBS_Body* findBody(const std::string& id) const;
  /// Appends the body and its shared state to bodies and bodyCommons.
  void addBody(MBS_Body* body);
  /// u = A0^T (location - r0): a global point of the initial configuration in body axes.
  void toLocalPoint(const MBS_Body* body, const double* location, double* u) const;

  // Data of body b's translational (3), rotational (4) or modal (n) part of v; null when v is
  // null or does not have that part with at least the expected number of values.
  static const double* translationalData(const MBS_ModelPhysicalDofVector* v, unsigned b);
  static const double* rotationalData(const MBS_ModelPhysicalDofVector* v, unsigned b);
  static const double* flexibleData(const MBS_ModelPhysicalDofVector* v, unsigned b, unsigned n);
  /// First multiplier of constraint c; 0.0 when lambda does not have it.
  static double firstMultiplier(const MBS_ModelConstraintDofVector* lambda, unsigned c);
  /// true when out can take a row of n entries (row 0, columns 0..n-1)
  static bool rowFits(const MBM_DenseMatrix* out, unsigned n);
  /// Zeros in out; true when ownBody and out takes a row of n entries, so that the caller goes
  /// on to write the row's non-zero entries.
  static bool beginRow(bool ownBody, MBM_DenseMatrix* out, unsigned n);
  /// out(0, j) = x, written directly into the array
  static void setRowEntry(MBM_DenseMatrix* out, unsigned j, double x);
  /// true when block is a matrix of at least rows x cols with data
  static bool blockFits(const MBM_DenseStandAloneMatrix* block, unsigned rows, unsigned cols);
};
