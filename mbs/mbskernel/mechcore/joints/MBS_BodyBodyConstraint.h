#pragma once

#include <memory>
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

/// Base of the constraints between two bodies. Per body: its commons and index, the sizes of
/// its coordinate groups, a work vector of its 3 + 4 + n coordinates, its C_q^T and C_q^T-dot
/// pieces and two (C_q^T lambda)_q slots (11 and 12 for body 1, 21 and 22 for body 2). The
/// derived constraint creates the pieces, registers them in the base lists and deletes them.
class MBS_BodyBodyConstraint : public MBS_ExtConstraint {
 public:
  /// The base part, then "BodyIDs" again: both bodies looked up ("0" is no ground here), a
  /// missing one reported as by the base. A constraint whose two identifiers name the same
  /// body is refused: its C_q^T pieces would take the same places of the global matrix.
  MBS_BodyBodyConstraint(IO_DataModelBlock* block, MBS_Model* model, unsigned constraintIndex,
                         unsigned nEquations, const MBS_ExtConstraint* sameBlock = nullptr);
  MBS_BodyBodyConstraint(const MBS_BodyBodyConstraint&) = delete;
  MBS_BodyBodyConstraint& operator=(const MBS_BodyBodyConstraint&) = delete;

  std::string getClassName() const override { return "MBS_BodyBodyConstraint"; }
  ~MBS_BodyBodyConstraint() override;

  /// out.body1 += C_q^T(1) lambda_c, out.body2 += C_q^T(2) lambda_c.
  /// Final: the model adds the one-row pieces' forces itself, from the pieces' columns.
  void getConstraintForces(MBS_ModelConstraintDofVector* lambda,
                           MBS_ModelPhysicalDofVector* out) final;
  /// Nothing: the derived constraint writes its rows.
  void getAndUpdateConstraints(double t, MBS_ModelPhysicalDofVector* q,
                               MBS_ModelPhysicalDofVector* qd, MBS_ModelPhysicalDofVector* qdd,
                               MBS_ModelConstraintDofVector* c) override;
  /// c_rows = sum over the bodies with a C_q^T-dot piece D of D^T qd.body: C_q-dot qd.
  void getCqdT_Mult_Qd(MBS_ModelPhysicalDofVector* q, MBS_ModelPhysicalDofVector* qd,
                       MBS_ModelPhysicalDofVector* qdd, MBS_ModelConstraintDofVector* c) override;

  /// t + r + f, the coordinates of body k (0, 1); 0 until set up
  unsigned bodyEntries(unsigned k) const {
    const unsigned* g = k == 0 ? workGroups1 : workGroups2;
    return g[0] + g[1] + g[2];
  }

  MBS_BodyCommons* bodyCommons1;
  /// 3 + 4 + n entries of body 1, the forces of the last getConstraintForces that went through
  /// it; made with the constraint when it has more than one row, otherwise when a force
  /// first needs it (the one-row pieces laid out like the body add straight into out)
  std::unique_ptr<MBM_DenseStandAloneVector> workVector1;
  unsigned bodyIndex1;
  /// the groups' sizes t, r, f of body 1
  unsigned workGroups1[3];
  MBS_General_CqT* CqT_1;
  MBS_General_CqT* CqTdT_1;
  MBS_GeneralBodyBodyMatrix* CqTLe_q_11;
  MBS_GeneralBodyBodyMatrix* CqTLe_q_12;

  MBS_BodyCommons* bodyCommons2;
  std::unique_ptr<MBM_DenseStandAloneVector> workVector2;
  unsigned bodyIndex2;
  unsigned workGroups2[3];
  MBS_General_CqT* CqT_2;
  MBS_General_CqT* CqTdT_2;
  MBS_GeneralBodyBodyMatrix* CqTLe_q_21;
  MBS_GeneralBodyBodyMatrix* CqTLe_q_22;

 protected:
  /// Keeps the derived constraint's pieces in the members above and registers them in the base
  /// lists: C_q^T and C_q^T-dot for bodies 1, 2; (C_q^T lambda)_q 11, 12, 21, 22 with their
  /// row and column bodies; empty (C_q^T lambda)_q slots are not registered.
  void setPieces(MBS_General_CqT* cqt1, MBS_General_CqT* cqt2, MBS_General_CqT* cqtdt1,
                 MBS_General_CqT* cqtdt2, MBS_GeneralBodyBodyMatrix* cqtleq11,
                 MBS_GeneralBodyBodyMatrix* cqtleq12, MBS_GeneralBodyBodyMatrix* cqtleq21,
                 MBS_GeneralBodyBodyMatrix* cqtleq22);
  /// Deletes the eight pieces (for the derived constraint's destructor).
  void deletePieces();

 private:
  /// True when the base found two different bodies and reported nothing.
  bool baseFoundBoth() const;
  /// out.body += C_q^T lambda_c of one body's piece; its work vector made when needed.
  void addForcesOfBody(MBS_General_CqT* CqT, unsigned bodyIndex,
                       std::unique_ptr<MBM_DenseStandAloneVector>& work, const unsigned* groups,
                       MBS_ModelConstraintDofVector* lambda, MBS_ModelPhysicalDofVector* out);
  /// "BodyIDs" read and both bodies looked up once more, with the texts of what fails.
  void findBodiesAgain(IO_DataModelBlock* block);
};
