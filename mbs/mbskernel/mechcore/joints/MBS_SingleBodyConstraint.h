#pragma once

#include <string>

#include "MBM_DenseStandAloneVector.h"
#include "MBS_ExtConstraint.h"

class IO_DataModelBlock;
class MBM_DenseSubVector;
class MBS_BodyCommons;
class MBS_GeneralBodyBodyMatrix;
class MBS_General_CqT;
class MBS_Model;
class MBS_ModelConstraintDofVector;
class MBS_ModelPhysicalDofVector;

/// Base of the constraints of one body against the ground (one equation). For its body: index,
/// C_q^T and C_q^T-dot pieces, one (C_q^T lambda)_q slot, the commons and a work vector of the
/// body's 3 + 4 + n coordinates with the groups' sizes. The derived constraint creates the
/// pieces, registers them in the base lists and deletes them.
class MBS_SingleBodyConstraint : public MBS_ExtConstraint {
 public:
  MBS_SingleBodyConstraint(IO_DataModelBlock* block, MBS_Model* model, unsigned constraintIndex,
                           const MBS_ExtConstraint* sameBlock = nullptr);
  MBS_SingleBodyConstraint(const MBS_SingleBodyConstraint&) = delete;
  MBS_SingleBodyConstraint& operator=(const MBS_SingleBodyConstraint&) = delete;

  std::string getClassName() const override { return "MBS_SingleBodyConstraint"; }
  ~MBS_SingleBodyConstraint() override;

  /// out.body += C_q^T lambda_c.
  /// Final: the model adds the one-row pieces' forces itself, from the pieces' columns.
  void getConstraintForces(MBS_ModelConstraintDofVector* lambda,
                           MBS_ModelPhysicalDofVector* out) final;
  /// Nothing: the derived constraint writes its row.
  void getAndUpdateConstraints(double t, MBS_ModelPhysicalDofVector* q,
                               MBS_ModelPhysicalDofVector* qd, MBS_ModelPhysicalDofVector* qdd,
                               MBS_ModelConstraintDofVector* c) override;
  bool isSingleBodyConstraint() const override { return true; }
  /// c_row = D^T qd.body with the C_q^T-dot piece D; 0 without one.
  void getCqdT_Mult_Qd(MBS_ModelPhysicalDofVector* q, MBS_ModelPhysicalDofVector* qd,
                       MBS_ModelPhysicalDofVector* qdd, MBS_ModelConstraintDofVector* c) override;

  unsigned bodyIndex;
  MBS_General_CqT* CqT;
  MBS_General_CqT* CqTdT;
  MBS_GeneralBodyBodyMatrix* CqTLe_q;
  MBS_BodyCommons* bodyCommons;
  /// 3 + 4 + n entries (one entry until set up); views t, r, f (f null without modes)
  MBM_DenseStandAloneVector workVector;
  unsigned workGroups[3];

 protected:
  /// Keeps the derived constraint's three pieces in the members above and registers them, all
  /// of the one body, in the base lists.
  void setPieces(MBS_General_CqT* cqt, MBS_General_CqT* cqtdt, MBS_GeneralBodyBodyMatrix* cqtleq);
  /// Deletes the three pieces (for the derived constraint's destructor).
  void deletePieces();
};
