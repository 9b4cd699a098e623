#pragma once

#include <string>

#include "MBM_GeneralDenseMatrix.h"

class MBS_Body;
class MBS_FlexBody_Full_Commons;
class MBS_FlexBody_Full_Parameter;
class MBS_ModelPhysicalDofVector;

/// Base of the objects that turn the modal inertia invariants of a flexible body into
/// state-dependent terms. Notation: n modes, q_f, qd_f, qdd_f the body's modal coordinates and
/// rates, omega and alpha from the commons, Wrf_ab the 1 x n part (row a, column block b) of
/// .Wrf, Wff_ab and Wff2_ab the n x n blocks of .Wff and Wff2, Wtf_a the blocks of .Wtf.
/// 3 x n results hold in row a the derivative of component a by q_f.
class MBS_FlexBody_Full_W_Matrices {
 public:
  MBS_FlexBody_Full_W_Matrices(MBS_Body* body, MBS_FlexBody_Full_Parameter* parameter,
                               MBS_FlexBody_Full_Commons* commons);
  MBS_FlexBody_Full_W_Matrices(const MBS_FlexBody_Full_W_Matrices&) = delete;
  MBS_FlexBody_Full_W_Matrices& operator=(const MBS_FlexBody_Full_W_Matrices&) = delete;
  virtual ~MBS_FlexBody_Full_W_Matrices();
  virtual std::string getClassName() const { return "MBS_FlexBody_Full_W_Matrices"; }
  virtual void updateForJacobian(double t, MBS_ModelPhysicalDofVector* q,
                                 MBS_ModelPhysicalDofVector* qd, MBS_ModelPhysicalDofVector* qdd);
  virtual void update(double t, MBS_ModelPhysicalDofVector* q, MBS_ModelPhysicalDofVector* qd,
                      MBS_ModelPhysicalDofVector* qdd);

  MBS_Body* body;
  MBS_FlexBody_Full_Parameter* parameter;
  MBS_FlexBody_Full_Commons* commons;
  unsigned n;
  unsigned bodyIndex;
};

/// Part of the inertia tensor linear in q_f: J1(a, b) = Wrf_ab q_f (the parts a <= b read).
class MBS_FlexBody_Full_Wrf_Matrix : public MBS_FlexBody_Full_W_Matrices {
 public:
  MBS_FlexBody_Full_Wrf_Matrix(MBS_Body* body, MBS_FlexBody_Full_Parameter* parameter,
                               MBS_FlexBody_Full_Commons* commons);
  std::string getClassName() const override { return "MBS_FlexBody_Full_Wrf_Matrix"; }
  /// J1, J1dot and dJ1omega
  void update(double t, MBS_ModelPhysicalDofVector* q, MBS_ModelPhysicalDofVector* qd,
              MBS_ModelPhysicalDofVector* qdd) override;
  /// dJ1alpha
  void updateForJacobian(double t, MBS_ModelPhysicalDofVector* q, MBS_ModelPhysicalDofVector* qd,
                         MBS_ModelPhysicalDofVector* qdd) override;

  MBM_GeneralDenseMatrix J1, J1dot;           ///< 3 x 3 symmetric
  MBM_GeneralDenseMatrix dJ1omega, dJ1alpha;  ///< 3 x n: d(J1 omega)/dq_f, d(J1 alpha)/dq_f

 private:
  void derivative(const double* w, MBM_GeneralDenseMatrix* out) const;
};

/// Part of the inertia tensor quadratic in q_f: J2(a, b) = q_f^T Wff_ab q_f; only with
/// "Is_QuadraticTermOF_Itt_active" (otherwise nothing is held or computed).
class MBS_FlexBody_Full_Wff_Matrix : public MBS_FlexBody_Full_W_Matrices {
 public:
  MBS_FlexBody_Full_Wff_Matrix(MBS_Body* body, MBS_FlexBody_Full_Parameter* parameter,
                               MBS_FlexBody_Full_Commons* commons);
  std::string getClassName() const override { return "MBS_FlexBody_Full_Wff_Matrix"; }
  /// Wq, J2, J2dot, dJ2omega
  void update(double t, MBS_ModelPhysicalDofVector* q, MBS_ModelPhysicalDofVector* qd,
              MBS_ModelPhysicalDofVector* qdd) override;
  /// Ww, dJ2dotomega, dJ2alpha
  void updateForJacobian(double t, MBS_ModelPhysicalDofVector* q, MBS_ModelPhysicalDofVector* qd,
                         MBS_ModelPhysicalDofVector* qdd) override;

  bool active;
  MBM_GeneralDenseMatrix Wq;           ///< 3n x 3: block a, column b = Wff_ab q_f
  MBM_GeneralDenseMatrix J2, J2dot;    ///< 3 x 3 symmetric
  MBM_GeneralDenseMatrix dJ2omega;     ///< 3 x n: row a = sum_b omega_b q_f^T Wff2_ab
  MBM_GeneralDenseMatrix Ww;           ///< 3n x n: block a = sum_b omega_b Wff_ab
  MBM_GeneralDenseMatrix dJ2dotomega;  ///< 3 x n: row a = sum_b omega_b qd_f^T Wff2_ab
  MBM_GeneralDenseMatrix dJ2alpha;     ///< 3 x n: row a = sum_b alpha_b q_f^T Wff2_ab

 private:
  void rowSums(const double* w, const double* x, MBM_GeneralDenseMatrix* out) const;
};

/// Coupling of the angular velocity with the modal velocities: row a of I_tf = q_f^T Wtf_a;
/// only with "Is_Itf_active".
class MBS_FlexBody_Full_Wtf_Matrix : public MBS_FlexBody_Full_W_Matrices {
 public:
  MBS_FlexBody_Full_Wtf_Matrix(MBS_Body* body, MBS_FlexBody_Full_Parameter* parameter,
                               MBS_FlexBody_Full_Commons* commons);
  std::string getClassName() const override { return "MBS_FlexBody_Full_Wtf_Matrix"; }
  /// I_tf and its rate
  void update(double t, MBS_ModelPhysicalDofVector* q, MBS_ModelPhysicalDofVector* qd,
              MBS_ModelPhysicalDofVector* qdd) override;
  /// second rate
  void updateForJacobian(double t, MBS_ModelPhysicalDofVector* q, MBS_ModelPhysicalDofVector* qd,
                         MBS_ModelPhysicalDofVector* qdd) override;

  bool active;
  MBM_GeneralDenseMatrix Itf, Itfdot, Itfddot;  ///< 3 x n

 private:
  void rows(const double* x, MBM_GeneralDenseMatrix* out) const;
};
