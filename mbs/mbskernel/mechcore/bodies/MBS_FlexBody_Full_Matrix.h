#pragma once

#include <string>

#include "MBS_GeneralSingleBodyMatrix.h"
#include "MBS_InnerConstraint_CqT.h"

class MBS_Body;
class MBS_FlexBody_Full_Commons;
class MBS_FlexBody_Full_Parameter;

/// Base of a flexible body's diagonal pieces: rows and columns 3 translations, 4 Euler
/// parameters, n modal coordinates, all nine blocks zero-filled until the derived piece deletes
/// or replaces them. Notation as in MBS_FlexBody_Full_Commons.
class MBS_FlexBody_Full_Matrix : public MBS_GeneralSingleBodyMatrix {
 public:
  explicit MBS_FlexBody_Full_Matrix(MBS_Body* body);
  ~MBS_FlexBody_Full_Matrix() override;
  std::string getClassName() const override { return "MBS_FlexBody_Full_Matrix"; }

  unsigned bodyIndex;
  unsigned n;
  MBS_Body* body;
  MBS_FlexBody_Full_Commons* commons;
  MBS_FlexBody_Full_Parameter* parameter;

 protected:
  /// keeps only the listed blocks ("rr", "rf", ...)
  void keepBlocks(std::initializer_list<const char*> kept);
  /// replaces ff by an n x n diagonal block holding the diagonal of m (zero when m is not n x n)
  void diagonalFfFrom(const MBM_DenseStandAloneMatrix* m);
};

/// Constant modal stiffness diag(.Kred) (ff only); read by the body's elastic forces.
class MBS_FlexBody_Full_StiffMatrix : public MBS_FlexBody_Full_Matrix {
 public:
  explicit MBS_FlexBody_Full_StiffMatrix(MBS_Body* body);
  std::string getClassName() const override { return "MBS_FlexBody_Full_StiffMatrix"; }
};

/// Constant modal damping diag(.Dred) (ff only); read by the body's damping forces.
class MBS_FlexBody_Full_DampingMatrix : public MBS_FlexBody_Full_Matrix {
 public:
  explicit MBS_FlexBody_Full_DampingMatrix(MBS_Body* body);
  std::string getClassName() const override { return "MBS_FlexBody_Full_DampingMatrix"; }
};

/// d(K q)/dq (kind 106): ff = diag(.Kred), zero rf and fr blocks in the pattern.
class MBS_FlexBody_Full_Kq_q : public MBS_FlexBody_Full_Matrix {
 public:
  explicit MBS_FlexBody_Full_Kq_q(MBS_Body* body);
  std::string getClassName() const override { return "MBS_FlexBody_Full_Kq_q"; }
};

/// d(D qd)/dqd (kind 107): ff = diag(.Dred), zero rf and fr blocks in the pattern.
class MBS_FlexBody_Full_Dqd_qd : public MBS_FlexBody_Full_Matrix {
 public:
  explicit MBS_FlexBody_Full_Dqd_qd(MBS_Body* body);
  std::string getClassName() const override { return "MBS_FlexBody_Full_Dqd_qd"; }
};

/// d(C_q^T lambda)/dq of the normalisation constraint (kind 105): rr = 2 lambda_b I4.
class MBS_FlexBody_Full_CqLi_q : public MBS_FlexBody_Full_Matrix {
 public:
  explicit MBS_FlexBody_Full_CqLi_q(MBS_Body* body);
  std::string getClassName() const override { return "MBS_FlexBody_Full_CqLi_q"; }
  void update(double t, MBS_ModelPhysicalDofVector* q, MBS_ModelPhysicalDofVector* qd,
              MBS_ModelPhysicalDofVector* qdd, MBS_ModelConstraintDofVector* lambda) override;
};

/// C_q^T of the normalisation constraint: rotational block 2 e (4 x 1) only.
class MBS_FlexBody_Full_CqT : public MBS_InnerConstraint_CqT {
 public:
  explicit MBS_FlexBody_Full_CqT(MBS_Body* body);
  std::string getClassName() const override { return "MBS_FlexBody_Full_CqT"; }
  void update(double t, MBS_ModelPhysicalDofVector* q, MBS_ModelPhysicalDofVector* qd,
              MBS_ModelPhysicalDofVector* qdd) override;
};

/// Its time derivative: rotational block 2 ed.
class MBS_FlexBody_Full_CqTdT : public MBS_InnerConstraint_CqT {
 public:
  explicit MBS_FlexBody_Full_CqTdT(MBS_Body* body);
  std::string getClassName() const override { return "MBS_FlexBody_Full_CqTdT"; }
  void update(double t, MBS_ModelPhysicalDofVector* q, MBS_ModelPhysicalDofVector* qd,
              MBS_ModelPhysicalDofVector* qdd) override;
};

/// Mass matrix (kind 101): tt = m I3, rr = B^T J B, ff = diag(.Mred); with "Is_Itf_active"
/// rf = B^T Itf and fr = rf^T.
class MBS_FlexBody_Full_MassMatrix : public MBS_FlexBody_Full_Matrix {
 public:
  explicit MBS_FlexBody_Full_MassMatrix(MBS_Body* body);
  std::string getClassName() const override { return "MBS_FlexBody_Full_MassMatrix"; }
  void update(double t, MBS_ModelPhysicalDofVector* q, MBS_ModelPhysicalDofVector* qd,
              MBS_ModelPhysicalDofVector* qdd, MBS_ModelConstraintDofVector* lambda) override;
};

/// d(M qdd)/dq at fixed qdd (kind 102): rr = 2 S(p) - (JB)^T Bdd with p = J alpha + Itf qdd_f;
/// rf = B^T (dJ1alpha + dJ2alpha - Itfddot); with "Is_Itf_active" fr = -Itf^T Bdd and
/// ff = sum_a alpha_a Wtf_a^T.
class MBS_FlexBody_Full_MQdd_q : public MBS_FlexBody_Full_Matrix {
 public:
  explicit MBS_FlexBody_Full_MQdd_q(MBS_Body* body);
  std::string getClassName() const override { return "MBS_FlexBody_Full_MQdd_q"; }
  void update(double t, MBS_ModelPhysicalDofVector* q, MBS_ModelPhysicalDofVector* qd,
              MBS_ModelPhysicalDofVector* qdd, MBS_ModelConstraintDofVector* lambda) override;

 private:
  MBM_GeneralDenseMatrix T;  // 3 x n
};

/// dQv/dq at fixed qd (kind 103), Qv of MBS_FlexBody_Full::getVelInertiaForces.
class MBS_FlexBody_Full_Qvv_q : public MBS_FlexBody_Full_Matrix {
 public:
  explicit MBS_FlexBody_Full_Qvv_q(MBS_Body* body);
  std::string getClassName() const override { return "MBS_FlexBody_Full_Qvv_q"; }
  void update(double t, MBS_ModelPhysicalDofVector* q, MBS_ModelPhysicalDofVector* qd,
              MBS_ModelPhysicalDofVector* qdd, MBS_ModelConstraintDofVector* lambda) override;

 private:
  MBM_GeneralDenseMatrix M1, T, CG;  // 4 x 3, 3 x n, n x 3
};

/// dQv/dqd at fixed q (kind 104).
class MBS_FlexBody_Full_Qvv_qd : public MBS_FlexBody_Full_Matrix {
 public:
  explicit MBS_FlexBody_Full_Qvv_qd(MBS_Body* body);
  std::string getClassName() const override { return "MBS_FlexBody_Full_Qvv_qd"; }
  void update(double t, MBS_ModelPhysicalDofVector* q, MBS_ModelPhysicalDofVector* qd,
              MBS_ModelPhysicalDofVector* qdd, MBS_ModelConstraintDofVector* lambda) override;

 private:
  MBM_GeneralDenseMatrix M1, T, CG;
};
