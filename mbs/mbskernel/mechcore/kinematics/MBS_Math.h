#pragma once

#include <string>

#include "MBM_DenseMatrix_ExternalDatas.h"
#include "MBM_DenseVector.h"
#include "mechcore_export.h"

class MBM_GeneralDenseMatrix;
class MBS_BodyBodyMatrixInstance;
class MBS_GeneralBodyBodyMatrix;
class MBS_General_CqT;
class MBS_ModelConstraintDofVector;
class MBS_ModelPhysicalDofVector;
class MBS_PhysicalDOF_x_ConstraintDOF_Map_Procedure;

/// Block-wise operations on matrix pieces (3 x 3 grid tt, tr, tf, rt, rr, rf, ft, fr, ff; an
/// absent block counts as zero), on C_q^T pieces and on model dof vectors. The six vector
/// views are re-pointed at the caller's slices by every call, so each user embeds its own
/// object and one object serves one call at a time. Shapes are the caller's duty.
class MECHCORE_API MBS_Math {
 public:
  MBS_Math();
  /// Copies the view descriptors: a copy's views point where the source's did.
  MBS_Math(const MBS_Math& other);
  MBS_Math(MBS_Math&& other) noexcept;
  MBS_Math& operator=(const MBS_Math& other);
  MBS_Math& operator=(MBS_Math&& other) noexcept;
  /// Releases the descriptors only, never the data they point at.
  ~MBS_Math();

  /// y = M x for a piece whose column partition equals its row partition (t, r, f);
  /// x and y hold t + r + f values.
  void matVecMult(MBS_GeneralBodyBodyMatrix* M, MBM_DenseVector* x, MBM_DenseVector* y);
  /// y = sum_k B_k^T x_k over the present blocks k = t, r, f of C; x is the body's slice
  /// (t + r + f values), y has one value per constraint equation.
  void CqTTmultDenseVec(MBS_General_CqT* C, MBM_DenseVector* x, MBM_DenseVector* y);

  /// T += factor M block by block; a block T lacks is created as factor M_ij and owned by T.
  /// Nothing when factor == 0 or M is null.
  void matMatInPlaceSum(MBS_BodyBodyMatrixInstance* T, MBS_GeneralBodyBodyMatrix* M,
                        double factor) const;
  /// Every present block times factor (1: unchanged, 0: set to 0.0, NaN scales).
  void matScaling(MBS_BodyBodyMatrixInstance* T, double factor) const;
  void matScaling(MBS_General_CqT* C, double factor) const;

  /// out = a + b, out = a - b over the values of a
  void vecVecSum(MBS_ModelPhysicalDofVector* a, MBS_ModelPhysicalDofVector* b,
                 MBS_ModelPhysicalDofVector* out) const;
  void vecVecSub(MBS_ModelPhysicalDofVector* a, MBS_ModelPhysicalDofVector* b,
                 MBS_ModelPhysicalDofVector* out) const;
  /// B = alpha A + beta B over the values of A
  void vecVecSumInPlaceScaling(MBS_ModelPhysicalDofVector* A, MBS_ModelPhysicalDofVector* B,
                               double alpha, double beta) const;
  void vecVecSum(MBS_ModelConstraintDofVector* a, MBS_ModelConstraintDofVector* b,
                 MBS_ModelConstraintDofVector* out) const;
  void vecVecSub(MBS_ModelConstraintDofVector* a, MBS_ModelConstraintDofVector* b,
                 MBS_ModelConstraintDofVector* out) const;
  void vecVecSumInPlaceScaling(MBS_ModelConstraintDofVector* A, MBS_ModelConstraintDofVector* B,
                               double alpha, double beta) const;

  /// *out = Frobenius norm of the whole piece (absent blocks 0).
  void euclideanNormOfGeneralBodyBodyMatrix(MBS_GeneralBodyBodyMatrix* M, double* out) const;
  /// One line to stdout: a (width 12), blank, label, then for each of the nine blocks a blank
  /// and its Euclidean norm times b (width 12); flushed.
  void printDetailedEuclidianNormInformation2Screen(MBS_GeneralBodyBodyMatrix* M, double a,
                                                    double b, const std::string& label) const;
  /// Classical Gram-Schmidt on the columns of a 3 x 3 matrix, in column order, without a
  /// tolerance (a zero or dependent column gives non-finite values).
  static void performOrthonormalization(MBM_GeneralDenseMatrix* A);
  /// out = C_q x over the C_q^T pieces of the map procedure P (nothing for a null P).
  void Cq_mult_PhysDofVec(MBS_PhysicalDOF_x_ConstraintDOF_Map_Procedure* P,
                          MBS_ModelPhysicalDofVector* x, MBS_ModelConstraintDofVector* out);

  MBM_DenseMatrix_ExternalDatas externalData1;
  MBM_DenseMatrix_ExternalDatas externalData2;
  // views on the caller's x and y slices (translational, rotational, flexible); own no data
  MBM_DenseVector xTrans;
  MBM_DenseVector xRot;
  MBM_DenseVector yTrans;
  MBM_DenseVector yRot;
  MBM_DenseVector xFlex;
  MBM_DenseVector yFlex;

 private:
  void copyViewsFrom(const MBS_Math& other);
};
