#pragma once

#include <memory>
#include <string>

#include "MBM_DenseStandAloneVector.h"
#include "MBM_GeneralDenseMatrix.h"
#include "MBS_BodyCommons.h"
#include "MBS_FlexBody_Full_W_Matrices.h"

class MBS_FlexBody_Full_Parameter;

/// Commons of a flexible body: besides the base terms (B = Gbar2, Bd = GbarEd2,
/// omega = omegaBar, A) the inertia terms of the deformed body that its pieces and its
/// velocity-inertia forces share. J = Itt_tt + J1 (+ J2 with the quadratic term).
class MBS_FlexBody_Full_Commons : public MBS_BodyCommons {
 public:
  MBS_FlexBody_Full_Commons(MBS_Body* body, MBS_FlexBody_Full_Parameter* parameter);
  ~MBS_FlexBody_Full_Commons() override;
  std::string getClassName() const override { return "MBS_FlexBody_Full_Commons"; }
  /// base terms, the W objects' update, J, JB, Jomega, Jdot, Jdotomega, Itf*qd_f, H and C
  void update(MBS_BodyParameter* parameter, double t, MBS_ModelPhysicalDofVector* q,
              MBS_ModelPhysicalDofVector* qd, MBS_ModelPhysicalDofVector* qdd) override;
  /// alpha, Bdd, BdTJ, BTJdot, BdTItfdot, g and the W objects' updateForJacobian; needs
  /// update for the same state first
  void updateForJacobian(MBS_BodyParameter* parameter, double t, MBS_ModelPhysicalDofVector* q,
                         MBS_ModelPhysicalDofVector* qd, MBS_ModelPhysicalDofVector* qdd) override;

  MBS_FlexBody_Full_Parameter* flexParameter;
  unsigned n;
  bool itf, quadratic;
  std::unique_ptr<MBS_FlexBody_Full_Wff_Matrix> wff;
  std::unique_ptr<MBS_FlexBody_Full_Wrf_Matrix> wrf;
  std::unique_ptr<MBS_FlexBody_Full_Wtf_Matrix> wtf;

  MBM_GeneralDenseMatrix J, Jdot;       ///< 3 x 3
  MBM_GeneralDenseMatrix JB;            ///< 3 x 4
  MBM_DenseStandAloneVector Jomega;     ///< 3
  MBM_DenseStandAloneVector Jdotomega;  ///< 3
  MBM_DenseStandAloneVector ItfQd;      ///< 3: Itf*qd_f (I_tf only)
  MBM_GeneralDenseMatrix H;             ///< 3n x 3: 1/2 Wrf^T + Wq
  MBM_GeneralDenseMatrix C;             ///< n x 3: column i = sum_k omega_k H[block k, i]
  MBM_DenseStandAloneVector alpha;      ///< 3: B*edd
  MBM_GeneralDenseMatrix Bdd;           ///< 3 x 4: 2*Gbar(edd)
  MBM_GeneralDenseMatrix BdTJ;          ///< 4 x 3
  MBM_GeneralDenseMatrix BTJdot;        ///< 4 x 3
  MBM_GeneralDenseMatrix BdTItfdot;     ///< 4 x n (I_tf only)
  MBM_GeneralDenseMatrix g;             ///< n x 3: column c = block c of H*omega
};
