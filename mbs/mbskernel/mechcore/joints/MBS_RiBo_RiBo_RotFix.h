#pragma once

#include <memory>
#include <optional>
#include <string>

#include "MBS_BodyBodyConstraint.h"
#include "MBS_RiBo_RiBo_RotFix_CqTLe_q_11.h"
#include "MBS_RiBo_RiBo_RotFix_CqTLe_q_12.h"
#include "MBS_RiBo_RiBo_RotFix_CqTLe_q_21.h"
#include "MBS_RiBo_RiBo_RotFix_CqTLe_q_22.h"
#include "MBS_RiBo_RiBo_RotFix_CqT_1.h"
#include "MBS_RiBo_RiBo_RotFix_CqT_2.h"
#include "MBS_RiBo_RiBo_RotFix_CqTdT_1.h"
#include "MBS_RiBo_RiBo_RotFix_CqTdT_2.h"

class IO_DataModelBlock;
class MBM_DenseVector;
class MBS_Model;
class MBS_ModelConstraintDofVector;
class MBS_ModelPhysicalDofVector;

/// What a residual of MBS_RiBo_RiBo_RotFix and its pieces read and write, side by side in two
/// cache lines: copies of the body and constraint indices, u1 and w2 in the first; u, w and c0
/// in the second. The Euler-parameter blocks of the C_q^T pieces, which the residual forms with
/// the row, lie apart (columnValues), where the force walk reads them. Each piece, updated on
/// its own, forms the one axis it needs from the Euler parameters it reads anyway.
struct alignas(64) MBS_RiBo_RiBo_RotFix_ResidualTerms {
  unsigned bodyIndex1, bodyIndex2, constraintIndex;
  double u1[3], w2[3];
  double u[3], w[3], c0;
};

/// The values of the Jacobian pieces' blocks of MBS_RiBo_RiBo_RotFix: (C_q^T lambda)_q rr of
/// 11, 12, 21, 22 and the C_q^T-dot r of body 1 and of body 2.
struct MBS_RiBo_RiBo_RotFix_JacobianBlocks {
  double *rr11, *rr12, *rr21, *rr22, *r1, *r2;
};

/// Rotational lock between two bodies, one row: an axis fixed in body 1 stays at its initial
/// angle to an axis fixed in body 2,
///   C = (A1 u1) . (A2 w2) - c0
/// The two axes are the constraint axes other than the locked one (axis index 0: y of body 1,
/// z of body 2; 1: x, z; 2: x, y), so the relative rotation about the locked axis is held.
/// Pieces: C_q^T, C_q^T-dot and (C_q^T lambda)_q 11, 12, 21, 22, Euler parameters only.
class MBS_RiBo_RiBo_RotFix : public MBS_BodyBodyConstraint {
 public:
  using ResidualTerms = MBS_RiBo_RiBo_RotFix_ResidualTerms;
  /// count of the C_q^T values formed with the row: r of body 1, then r of body 2
  static constexpr unsigned columnCount = 8;

  /// axis index 0, 1, 2 for "axFixed", "ayFixed", "azFixed"
  MBS_RiBo_RiBo_RotFix(IO_DataModelBlock* block, MBS_Model* model, unsigned constraintIndex,
                       unsigned axisIndex, const MBS_ExtConstraint* sameBlock = nullptr,
                       ResidualTerms* termsSlot = nullptr, double* columnSlot = nullptr);
  MBS_RiBo_RiBo_RotFix(const MBS_RiBo_RiBo_RotFix&) = delete;
  MBS_RiBo_RiBo_RotFix& operator=(const MBS_RiBo_RiBo_RotFix&) = delete;
  ~MBS_RiBo_RiBo_RotFix() override;

  std::string getClassName() const override { return "MBS_RiBo_RiBo_RotFix"; }
  /// The lock's row of c from q alone; also refreshes u and w and, at any q of both bodies,
  /// the C_q^T pieces' blocks (r1 = M(p1, u1) w, r2 = M(p2, w2) u).
  void getAndUpdateConstraints(double t, MBS_ModelPhysicalDofVector* q,
                               MBS_ModelPhysicalDofVector* qd, MBS_ModelPhysicalDofVector* qdd,
                               MBS_ModelConstraintDofVector* c) override;
  /// Per body: joint point r + A s, zero force, the point again, torque
  /// -1/2 G(p) C_p^T lambda.
  void getConstraintForcesAndTorques4ResultFile(
      MBS_ModelPhysicalDofVector* q, MBS_ModelPhysicalDofVector* qd,
      MBS_ModelPhysicalDofVector* qdd, MBS_ModelConstraintDofVector* lambda, MBM_DenseVector* b1,
      MBM_DenseVector* b2, MBM_DenseVector* b3, MBM_DenseVector* b4, MBM_DenseVector* b5,
      MBM_DenseVector* b6, MBM_DenseVector* b7, MBM_DenseVector* b8) override;

  /// u = A(p1) u1 and w = A(p2) w2 at q; false (nothing written) when q lacks either body.
  bool formAxes(const MBS_ModelPhysicalDofVector* q, double* u, double* w) const;

  /// The terms of the last residual: at termsSlot when the constructor got termsSlot and
  /// columnSlot (kept alive by the caller, zeroed), else in the lock.
  ResidualTerms* terms() const { return last; }
  /// Where the lock keeps its pointer to the terms, which the pieces read (for walks that
  /// fetch the lines of a piece ahead).
  const void* termsPointer() const { return &last; }
  /// The C_q^T values formed with the row (columnCount): at columnSlot, or in the lock.
  double* columnValues() const { return columns; }
  /// The row C, the terms and the C_q^T values CqT (r1, r2) of a lock from the Euler
  /// parameters p1, p2 of its bodies and their rotation matrices A1 = A(p1), A2 = A(p2), as
  /// getAndUpdateConstraints forms them; row null: the terms and values only.
  static void formRow(ResidualTerms& T, const double* p1, const double* A1, const double* p2,
                      const double* A2, double* row, double* CqT);

  using JacobianBlocks = MBS_RiBo_RiBo_RotFix_JacobianBlocks;
  /// The blocks of the lock's pieces when all have the shapes of two rigid bodies; false
  /// (nothing written) otherwise.
  bool jacobianBlocks(JacobianBlocks* B) const;
  /// The blocks of the Jacobian pieces of a lock from the Euler parameters p1, p2 of its
  /// bodies, their rotation matrices A1 = A(p1), A2 = A(p2), their rates pd1, pd2 and the
  /// multiplier l, as the pieces' updates form them.
  static void formJacobian(const ResidualTerms& T, const double* p1, const double* A1,
                           const double* p2, const double* A2, const double* pd1, const double* pd2,
                           double l, const JacobianBlocks& B);

  // 3 values each, in the lock's residual terms and output terms below
  /// u1, the body-1 axis in body-1 coordinates
  double* localAxisBody1() const { return last->u1; }
  /// w2, the body-2 axis in body-2 coordinates
  double* localAxisBody2() const { return last->w2; }
  /// u = A1 u1 and w = A2 w2 of the last residual
  double* axisBody1() const { return last->u; }
  double* axisBody2() const { return last->w; }
  /// s1, s2: the joint point ("Location", the origin without the key) in body coordinates
  double* localPointBody1() { return outputTerms; }
  double* localPointBody2() { return outputTerms + 3; }
  const double* localPointBody1() const { return outputTerms; }
  const double* localPointBody2() const { return outputTerms + 3; }
  /// c0 = u . w at construction
  double initialAxisProduct;

 private:
  friend class MBS_RiBo_RiBo_RotFix_CqT_1;
  friend class MBS_RiBo_RiBo_RotFix_CqT_2;
  friend class MBS_RiBo_RiBo_RotFix_CqTdT_1;
  friend class MBS_RiBo_RiBo_RotFix_CqTdT_2;
  friend class MBS_RiBo_RiBo_RotFix_CqTLe_q_11;
  friend class MBS_RiBo_RiBo_RotFix_CqTLe_q_12;
  friend class MBS_RiBo_RiBo_RotFix_CqTLe_q_22;
  // the eight pieces, in the base's piece members from construction on
  struct Pieces {
    // the 21 piece transposes the blocks of the 12 piece
    explicit Pieces(MBS_RiBo_RiBo_RotFix* lock)
        : CqTLe_q_12(lock),
          CqT_1(lock),
          CqT_2(lock),
          CqTdT_1(lock),
          CqTdT_2(lock),
          CqTLe_q_11(lock),
          CqTLe_q_21(lock, &CqTLe_q_12),
          CqTLe_q_22(lock) {}
    MBS_RiBo_RiBo_RotFix_CqTLe_q_12 CqTLe_q_12;
    MBS_RiBo_RiBo_RotFix_CqT_1 CqT_1;
    MBS_RiBo_RiBo_RotFix_CqT_2 CqT_2;
    MBS_RiBo_RiBo_RotFix_CqTdT_1 CqTdT_1;
    MBS_RiBo_RiBo_RotFix_CqTdT_2 CqTdT_2;
    MBS_RiBo_RiBo_RotFix_CqTLe_q_11 CqTLe_q_11;
    MBS_RiBo_RiBo_RotFix_CqTLe_q_21 CqTLe_q_21;
    MBS_RiBo_RiBo_RotFix_CqTLe_q_22 CqTLe_q_22;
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
  // s1 and s2, which only the result output reads
  double outputTerms[6];
};
