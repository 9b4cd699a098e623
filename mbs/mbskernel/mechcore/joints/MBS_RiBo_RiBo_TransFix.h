#pragma once

#include <memory>
#include <optional>
#include <string>

#include "MBS_BodyBodyConstraint.h"
#include "MBS_RiBo_RiBo_TransFix_CqTLe_q_11.h"
#include "MBS_RiBo_RiBo_TransFix_CqTLe_q_12.h"
#include "MBS_RiBo_RiBo_TransFix_CqTLe_q_21.h"
#include "MBS_RiBo_RiBo_TransFix_CqTLe_q_22.h"
#include "MBS_RiBo_RiBo_TransFix_CqT_1.h"
#include "MBS_RiBo_RiBo_TransFix_CqT_2.h"
#include "MBS_RiBo_RiBo_TransFix_CqTdT_1.h"
#include "MBS_RiBo_RiBo_TransFix_CqTdT_2.h"

class IO_DataModelBlock;
class MBM_DenseVector;
class MBS_Model;
class MBS_ModelConstraintDofVector;
class MBS_ModelPhysicalDofVector;

/// What a residual of MBS_RiBo_RiBo_TransFix and its pieces read and write, side by side in
/// three cache lines: copies of the body and constraint indices, the bodies' first indices in
/// the whole vectors with the length and body count of the vectors they hold for, d1 and u2;
/// a, w, s1 and c0; b2 and rP2. The values of the C_q^T pieces' blocks, which the residual
/// forms with the row, lie apart (columnValues), where the force walk reads them.
struct alignas(64) MBS_RiBo_RiBo_TransFix_ResidualTerms {
  unsigned bodyIndex1, bodyIndex2, constraintIndex;
  mutable unsigned first1, first2, wholeSize, bodyCount;
  double d1[3], u2[3];
  double a[3], w[3], s1, c0;
  double b2[3], rP2[3];
};

/// The values of the Jacobian pieces' blocks of MBS_RiBo_RiBo_TransFix: (C_q^T lambda)_q 11
/// tr, rt, rr; 12 rt, rr; 21 tr, rr; 22 rr; C_q^T-dot t, r of body 1 and of body 2.
struct MBS_RiBo_RiBo_TransFix_JacobianBlocks {
  double *tr11, *rt11, *rr11, *rt12, *rr12, *tr21, *rr21, *rr22, *t1, *r1, *t2, *r2;
};

/// Translational lock between two bodies, one row: the distance from body 1's attachment
/// point to body 2's, along an axis fixed in body 1, keeps its initial value:
///   C = a . w - s1 - c0,  a = A1 d1,  w = r2 + A2 u2 - r1
/// Both attachment points start at "Location"; the axis is column k of the orthonormalised
/// "ConstraintOrientation". Pieces: C_q^T, C_q^T-dot and (C_q^T lambda)_q 11, 12, 21, 22.
class MBS_RiBo_RiBo_TransFix : public MBS_BodyBodyConstraint {
 public:
  using ResidualTerms = MBS_RiBo_RiBo_TransFix_ResidualTerms;
  /// count of the C_q^T values formed with the row: t, r of body 1, then t, r of body 2
  static constexpr unsigned columnCount = 14;

  /// direction k: 0, 1, 2 for x, y, z of the constraint frame. A block without "Location"
  /// is refused with the missing-key text.
  MBS_RiBo_RiBo_TransFix(IO_DataModelBlock* block, MBS_Model* model, unsigned constraintIndex,
                         unsigned direction, const MBS_ExtConstraint* sameBlock = nullptr,
                         ResidualTerms* termsSlot = nullptr, double* columnSlot = nullptr);
  MBS_RiBo_RiBo_TransFix(const MBS_RiBo_RiBo_TransFix&) = delete;
  MBS_RiBo_RiBo_TransFix& operator=(const MBS_RiBo_RiBo_TransFix&) = delete;
  ~MBS_RiBo_RiBo_TransFix() override;

  std::string getClassName() const override { return "MBS_RiBo_RiBo_TransFix"; }
  /// The lock's row of c from q alone; also refreshes a, b2, rP2 and w and, at any q of both
  /// bodies, the C_q^T pieces' blocks (t1 = -a, r1 = M(p1, d1) w, t2 = a, r2 = M(p2, u2) a).
  void getAndUpdateConstraints(double t, MBS_ModelPhysicalDofVector* q,
                               MBS_ModelPhysicalDofVector* qd, MBS_ModelPhysicalDofVector* qdd,
                               MBS_ModelConstraintDofVector* c) override;
  /// Per body: attachment point, force -T lambda, the point again, moment about the point
  /// 1/2 G (M(p, u) T - P) lambda, with T, P the body's C_q^T blocks at q.
  void getConstraintForcesAndTorques4ResultFile(
      MBS_ModelPhysicalDofVector* q, MBS_ModelPhysicalDofVector* qd,
      MBS_ModelPhysicalDofVector* qdd, MBS_ModelConstraintDofVector* lambda, MBM_DenseVector* b1,
      MBM_DenseVector* b2, MBM_DenseVector* b3, MBM_DenseVector* b4, MBM_DenseVector* b5,
      MBM_DenseVector* b6, MBM_DenseVector* b7, MBM_DenseVector* b8) override;

  /// a = A(p1) d1 and w = r2 + A(p2) u2 - r1 at q; false (nothing written) when q lacks
  /// either body. The pieces form their terms with it: the same arithmetic as the residual's,
  /// so at the residual's q the same bits.
  bool formAxisAndOffset(const MBS_ModelPhysicalDofVector* q, double* a, double* w) const;
  /// x = (r1, p1, r2, p2) in v (coordinates or their rates); false when v lacks either body.
  /// A vector with the whole length and body count of the last one read through its views is
  /// read at the bodies' first indices in its whole vector, without the views.
  bool bodyCoordinates(const MBS_ModelPhysicalDofVector* v, const double** x) const;

  /// The terms of the last residual: at termsSlot when the constructor got termsSlot and
  /// columnSlot (kept alive by the caller, zeroed), else in the lock.
  ResidualTerms* terms() const { return last; }
  /// Where the lock keeps its pointer to the terms, which the pieces read (for walks that
  /// fetch the lines of a piece ahead).
  const void* termsPointer() const { return &last; }
  /// The C_q^T values formed with the row (columnCount): at columnSlot, or in the lock.
  double* columnValues() const { return columns; }
  /// The row C, the terms and the C_q^T values CqT (t1, r1, t2, r2) of a lock from the
  /// coordinates r1, p1, r2, p2 of its bodies and their rotation matrices A1 = A(p1),
  /// A2 = A(p2), as getAndUpdateConstraints forms them; row null: the terms and values only.
  static void formRow(ResidualTerms& T, const double* r1, const double* p1, const double* A1,
                      const double* r2, const double* p2, const double* A2, double* row,
                      double* CqT);

  using JacobianBlocks = MBS_RiBo_RiBo_TransFix_JacobianBlocks;
  /// The blocks of the lock's pieces when all have the shapes of two rigid bodies; false
  /// (nothing written) otherwise.
  bool jacobianBlocks(JacobianBlocks* B) const;
  /// The blocks of the Jacobian pieces of a lock from the coordinates r1, p1, r2, p2 of its
  /// bodies, their rotation matrices A1 = A(p1), A2 = A(p2), their rates rd1, pd1, rd2, pd2
  /// and the multiplier l, as the pieces' updates form them.
  static void formJacobian(const ResidualTerms& T, const double* r1, const double* p1,
                           const double* A1, const double* r2, const double* p2, const double* A2,
                           const double* rd1, const double* pd1, const double* rd2,
                           const double* pd2, double l, const JacobianBlocks& B);

  /// c0, the residual of the initial configuration
  double initialResidual;
  /// s1 = d1 . u1
  double axisOffsetBody1;
  // 3 values each, in the lock's residual terms and output terms below
  /// d1, the lock axis in body-1 coordinates
  double* localAxisBody1() const { return last->d1; }
  /// a = A1 d1 of the last residual
  double* axisBody1() const { return last->a; }
  /// u2, the attachment point in body-2 coordinates
  double* localPointBody2() const { return last->u2; }
  /// rP2 = r2 + A2 u2 of the last residual
  double* pointBody2() const { return last->rP2; }
  /// w = rP2 - r1 of the last residual
  double* pointOffset() const { return last->w; }
  /// b2 = A2 u2 of the last residual
  double* rotatedPointBody2() const { return last->b2; }
  /// u1, the attachment point in body-1 coordinates
  double* localPointBody1() { return outputTerms; }
  const double* localPointBody1() const { return outputTerms; }
  /// the points of the result output: u1 and u2 (the places above)
  const double* outputPointBody1() const { return outputTerms; }
  const double* outputPointBody2() const { return last->u2; }

 private:
  friend class MBS_RiBo_RiBo_TransFix_CqT_1;
  friend class MBS_RiBo_RiBo_TransFix_CqT_2;
  friend class MBS_RiBo_RiBo_TransFix_CqTdT_1;
  friend class MBS_RiBo_RiBo_TransFix_CqTdT_2;
  friend class MBS_RiBo_RiBo_TransFix_CqTLe_q_11;
  friend class MBS_RiBo_RiBo_TransFix_CqTLe_q_12;
  friend class MBS_RiBo_RiBo_TransFix_CqTLe_q_22;
  // the eight pieces, in the base's piece members from construction on
  struct Pieces {
    // the 21 piece transposes the blocks of the 12 piece
    explicit Pieces(MBS_RiBo_RiBo_TransFix* lock)
        : CqTLe_q_12(lock),
          CqT_1(lock),
          CqT_2(lock),
          CqTdT_1(lock),
          CqTdT_2(lock),
          CqTLe_q_11(lock),
          CqTLe_q_21(lock, &CqTLe_q_12),
          CqTLe_q_22(lock) {}
    MBS_RiBo_RiBo_TransFix_CqTLe_q_12 CqTLe_q_12;
    MBS_RiBo_RiBo_TransFix_CqT_1 CqT_1;
    MBS_RiBo_RiBo_TransFix_CqT_2 CqT_2;
    MBS_RiBo_RiBo_TransFix_CqTdT_1 CqTdT_1;
    MBS_RiBo_RiBo_TransFix_CqTdT_2 CqTdT_2;
    MBS_RiBo_RiBo_TransFix_CqTLe_q_11 CqTLe_q_11;
    MBS_RiBo_RiBo_TransFix_CqTLe_q_21 CqTLe_q_21;
    MBS_RiBo_RiBo_TransFix_CqTLe_q_22 CqTLe_q_22;
  };
  std::optional<Pieces> pieces;
  // the terms and the C_q^T values of a lock made without the model's places, in one
  // allocation
  struct OwnTerms {
    ResidualTerms terms;
    double columns[columnCount];
  };
  std::unique_ptr<OwnTerms> own;
  ResidualTerms* last;
  double* columns;
  // u1, which only the result output reads
  double outputTerms[3];
};
