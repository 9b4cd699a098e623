/*
 * Two constraints and one force evaluate simple polynomials of the body coordinates and hand out
 * the exact derivatives as matrix pieces. Their constructors build the pieces and fill index lists
 * that run parallel to the piece lists, so entry j of each list describes the same piece. An
 * update call on a piece runs a lambda that reads the state through part() and writes entries
 * through setEntry(). The lambdas that read element data capture the element's address, so an
 * element must stay in place and alive while its pieces are in use; its destructor deletes them.
 */
#pragma once

// Small elements with closed-form residuals and pieces, for tests of the global matrix, the
// constraint bases and the numerical Jacobian. Every piece is filled by a callback of its
// element, so the model's own update calls reach it.

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "IO_DataModelBlock.h"
#include "MBM_DenseStandAloneMatrix.h"
#include "MBM_DenseSubVector.h"
#include "MBS_BodyBodyConstraint.h"
#include "MBS_Force.h"
#include "MBS_GeneralBodyBodyMatrix.h"
#include "MBS_General_CqT.h"
#include "MBS_InternalModel.h"
#include "MBS_ModelConstraintDofVector.h"
#include "MBS_ModelPhysicalDofVector.h"
#include "MBS_SingleBodyConstraint.h"

namespace mbstest {

// These values index both the kind of view in part() and the rows and columns of a piece's blocks
// array, so their order has to match the block order of the matrix classes.
enum { T = 0, R = 1, F = 2 };

// group kind of body b in v (translations, Euler parameters, modes)
inline double* part(MBS_ModelPhysicalDofVector* v, unsigned b, unsigned kind) {
  // A null vector, a body index past the end of the list and a null view all give a null pointer.
  // The elements below use the result unchecked, so their bodies need translation and rotation
  // views.
  if (v == nullptr) return nullptr;
  const std::vector<MBM_DenseSubVector*>& views =
      kind == T ? v->translationalViews : (kind == R ? v->rotationalViews : v->flexibleViews);
  return b < views.size() && views[b] != nullptr ? views[b]->data : nullptr;
}

// Storage is column by column: in a 4 x 4 block (0, 1) is data[4] and (1, 0) is data[1]. The same
// index formula serves blocks created as MBM_DiagonalDenseMatrix, where (2, 2) of a 3 x 3 block is
// data[8]. Indices are not checked.
inline void setEntry(MBM_DenseStandAloneMatrix* block, unsigned i, unsigned j, double x) {
  block->data[i + j * block->numRows] = x;
}

// Clears the full numRows x numCols range, because the fill callbacks write only the nonzero
// entries afterwards. A null block is skipped.
inline void zero(MBM_DenseStandAloneMatrix* block) {
  if (block != nullptr)
    for (unsigned k = 0; k < block->numRows * block->numCols; ++k) block->data[k] = 0.0;
}

// C_q^T piece whose blocks a callback of the owner writes from (q, qd)
class CallbackCqT : public MBS_General_CqT {
 public:
  using Fill = std::function<void(MBS_General_CqT*, MBS_ModelPhysicalDofVector*,
                                  MBS_ModelPhysicalDofVector*)>;
  // Row sizes are 3 translations, 4 Euler parameters and no modes; each of the m columns belongs
  // to one constraint row.
  CallbackCqT(unsigned m, Fill fill) : MBS_General_CqT(3, 4, 0, m), fill(std::move(fill)) {}
  void update(double, MBS_ModelPhysicalDofVector* q, MBS_ModelPhysicalDofVector* qd,
              MBS_ModelPhysicalDofVector*) override {
    // Time and the last vector are dropped, so a callback can depend only on q and qd.
    fill(this, q, qd);
  }
  Fill fill;
};

// body-pair piece whose blocks a callback of the owner writes from (q, qd, lambda)
class CallbackPiece : public MBS_GeneralBodyBodyMatrix {
 public:
  using Fill = std::function<void(MBS_GeneralBodyBodyMatrix*, MBS_ModelPhysicalDofVector*,
                                  MBS_ModelPhysicalDofVector*, MBS_ModelConstraintDofVector*)>;
  // The sizes 3, 4, 0 appear once for the row body and once for the column body.
  explicit CallbackPiece(Fill fill)
      : MBS_GeneralBodyBodyMatrix(3, 4, 0, 3, 4, 0), fill(std::move(fill)) {}
  void update(double, MBS_ModelPhysicalDofVector* q, MBS_ModelPhysicalDofVector* qd,
              MBS_ModelPhysicalDofVector*, MBS_ModelConstraintDofVector* lambda) override {
    // lambda may arrive as null, as it does from TestForce::updateMatricesForJacobian; callbacks
    // that need it must handle that.
    fill(this, q, qd, lambda);
  }
  Fill fill;
};

// The block carries only the BodyIDs key. The caller owns it.
inline std::unique_ptr<IO_DataModelBlock> constraintBlock(const std::string& bodyIDs) {
  auto block = std::make_unique<IO_DataModelBlock>("Constraint", "c-1", "Test", "");
  block->addKeyValue("BodyIDs", bodyIDs);
  return block;
}

// Two rows between rigid bodies a (body 1) and b (body 2):
//   C0 = r_a . r_b + e_a0 e_b1
//   C1 = r_az^2 - e_b3 r_bx
class TestBodyBodyConstraint : public MBS_BodyBodyConstraint {
 public:
  // The 2 passed to the base is the number of constraint rows and has to agree with the column
  // count of the C_q^T pieces below.
  TestBodyBodyConstraint(IO_DataModelBlock* block, MBS_Model* model, unsigned index)
      : MBS_BodyBodyConstraint(block, model, index, 2) {
    // After an error in the base constructor no pieces are built, since they and the lists depend
    // on the body indices.
    if (!errorString.empty()) return;
    CqT_1 = new CallbackCqT(2, [this](MBS_General_CqT* p, MBS_ModelPhysicalDofVector* q,
                                      MBS_ModelPhysicalDofVector*) { fillBody1(p, q); });
    CqT_2 = new CallbackCqT(2, [this](MBS_General_CqT* p, MBS_ModelPhysicalDofVector* q,
                                      MBS_ModelPhysicalDofVector*) { fillBody2(p, q); });
    // Feeding qd to the same fill routine gives the time derivative because no entry of C_q has a
    // constant term or a product: 2 r_az becomes 2 rd_az, and e_b1 becomes ed_b1.
    CqTdT_1 = new CallbackCqT(2, [this](MBS_General_CqT* p, MBS_ModelPhysicalDofVector*,
                                        MBS_ModelPhysicalDofVector* qd) { fillBody1(p, qd); });
    CqTdT_2 = new CallbackCqT(2, [this](MBS_General_CqT* p, MBS_ModelPhysicalDofVector*,
                                        MBS_ModelPhysicalDofVector* qd) { fillBody2(p, qd); });
    CqTBodyIndices = {bodyIndex1, bodyIndex2};
    CqTPieces = {CqT_1, CqT_2};
    CqTdTPieces = {CqTdT_1, CqTdT_2};

    // (C_q^T lambda)_q = Hessian of lambda0 C0 + lambda1 C1
    CqTLe_q_11 = new CallbackPiece([this](MBS_GeneralBodyBodyMatrix* p, MBS_ModelPhysicalDofVector*,
                                          MBS_ModelPhysicalDofVector*,
                                          MBS_ModelConstraintDofVector* lambda) {
      zero(p->blocks[T][T]);
      // Only r_az^2 is quadratic in body 1 alone. Its second derivative is 2, so lambda1 = 3 gives
      // 6 here.
      setEntry(p->blocks[T][T], 2, 2, 2.0 * multiplier(lambda, 1));
    });
    CqTLe_q_11->createBlock(T, T, "MBM_DiagonalDenseMatrix", 3, 3, 0.0);
    CqTLe_q_11->deleteBlock(T, R);
    CqTLe_q_11->deleteBlock(R, T);
    CqTLe_q_11->deleteBlock(R, R);

    CqTLe_q_12 = new CallbackPiece([this](MBS_GeneralBodyBodyMatrix* p, MBS_ModelPhysicalDofVector*,
                                          MBS_ModelPhysicalDofVector*,
                                          MBS_ModelConstraintDofVector* lambda) {
      zero(p->blocks[T][T]);
      zero(p->blocks[R][R]);
      for (unsigned i = 0; i < 3; ++i) setEntry(p->blocks[T][T], i, i, multiplier(lambda, 0));
      // The row is body 1's parameter 0 and the column body 2's parameter 1, from the product e_a0
      // e_b1 in C0.
      setEntry(p->blocks[R][R], 0, 1, multiplier(lambda, 0));
    });
    // Only tt is replaced by a diagonal block. The rr entry lies off the diagonal, so rr keeps the
    // block it got from the piece's constructor.
    CqTLe_q_12->createBlock(T, T, "MBM_DiagonalDenseMatrix", 3, 3, 0.0);
    CqTLe_q_12->deleteBlock(T, R);
    CqTLe_q_12->deleteBlock(R, T);

    // Transpose of the (1, 2) piece: tt is the same multiple of the identity, while the rr entry
    // moves from (0, 1) to (1, 0). A change to one piece needs the matching change in the other.
    CqTLe_q_21 = new CallbackPiece([this](MBS_GeneralBodyBodyMatrix* p, MBS_ModelPhysicalDofVector*,
                                          MBS_ModelPhysicalDofVector*,
                                          MBS_ModelConstraintDofVector* lambda) {
      zero(p->blocks[T][T]);
      zero(p->blocks[R][R]);
      for (unsigned i = 0; i < 3; ++i) setEntry(p->blocks[T][T], i, i, multiplier(lambda, 0));
      setEntry(p->blocks[R][R], 1, 0, multiplier(lambda, 0));
    });
    CqTLe_q_21->deleteBlock(T, R);
    CqTLe_q_21->deleteBlock(R, T);

    CqTLe_q_22 = new CallbackPiece([this](MBS_GeneralBodyBodyMatrix* p, MBS_ModelPhysicalDofVector*,
                                          MBS_ModelPhysicalDofVector*,
                                          MBS_ModelConstraintDofVector* lambda) {
      zero(p->blocks[T][R]);
      zero(p->blocks[R][T]);
      // The term -e_b3 r_bx couples translation 0 with Euler parameter 3 of the same body, so its
      // mixed derivative -lambda1 appears in both off-diagonal blocks. No coordinate of body 2 is
      // squared, hence no tt or rr block.
      setEntry(p->blocks[T][R], 0, 3, -multiplier(lambda, 1));
      setEntry(p->blocks[R][T], 3, 0, -multiplier(lambda, 1));
    });
    CqTLe_q_22->deleteBlock(T, T);
    CqTLe_q_22->deleteBlock(R, R);

    // Read the three lists column-wise: the second entries, for example, say that CqTLe_q_12 has
    // body 1 as its row body and body 2 as its column body.
    CqTLe_qRowBodyIndices = {bodyIndex1, bodyIndex1, bodyIndex2, bodyIndex2};
    CqTLe_qColBodyIndices = {bodyIndex1, bodyIndex2, bodyIndex1, bodyIndex2};
    CqTLe_qPieces = {CqTLe_q_11, CqTLe_q_12, CqTLe_q_21, CqTLe_q_22};
  }

  // The lists hold copies of these pointers, so nothing may use them once the constraint is gone.
  ~TestBodyBodyConstraint() override {
    for (MBS_General_CqT* p : {CqT_1, CqT_2, CqTdT_1, CqTdT_2}) delete p;
    for (MBS_GeneralBodyBodyMatrix* p : {CqTLe_q_11, CqTLe_q_12, CqTLe_q_21, CqTLe_q_22}) delete p;
  }

  std::string getClassName() const override { return "TestBodyBodyConstraint"; }

  void getAndUpdateConstraints(double, MBS_ModelPhysicalDofVector* q, MBS_ModelPhysicalDofVector*,
                               MBS_ModelPhysicalDofVector*,
                               MBS_ModelConstraintDofVector* c) override {
    double* out = c->externalViews[constraintIndex]->data;
    const double* ra = part(q, bodyIndex1, T);
    const double* ea = part(q, bodyIndex1, R);
    const double* rb = part(q, bodyIndex2, T);
    const double* eb = part(q, bodyIndex2, R);
    // With r_a = (1, 2, 3), r_b = (4, 5, 6), e_a0 = 0.5 and e_b1 = 2 this gives 4 + 10 + 18 + 1 =
    // 33. With e_b3 = 0.5 the second row is 9 - 2 = 7. Both values overwrite what the view held.
    out[0] = ra[0] * rb[0] + ra[1] * rb[1] + ra[2] * rb[2] + ea[0] * eb[1];
    out[1] = ra[2] * ra[2] - eb[3] * rb[0];
  }

 private:
  // Without a multiplier vector the result is 0, so the second-derivative pieces become zero
  // rather than reading through a null pointer.
  double multiplier(MBS_ModelConstraintDofVector* lambda, unsigned row) const {
    return lambda != nullptr ? lambda->externalViews[constraintIndex]->data[row] : 0.0;
  }
  // C_q^T of body 1 from v = q, or its rate from v = qd (C_q is linear in each factor)
  void fillBody1(MBS_General_CqT* p, MBS_ModelPhysicalDofVector* v) {
    zero(p->blocks[T]);
    zero(p->blocks[R]);
    const double* ra = part(v, bodyIndex1, T);
    const double* rb = part(v, bodyIndex2, T);
    const double* eb = part(v, bodyIndex2, R);
    // Column 0 holds the derivatives of C0 and column 1 those of C1. Any change to the constraint
    // formulas has to be carried through here, in fillBody2 and in the Hessian pieces.
    for (unsigned i = 0; i < 3; ++i) setEntry(p->blocks[T], i, 0, rb[i]);
    setEntry(p->blocks[T], 2, 1, 2.0 * ra[2]);
    setEntry(p->blocks[R], 0, 0, eb[1]);
  }
  void fillBody2(MBS_General_CqT* p, MBS_ModelPhysicalDofVector* v) {
    zero(p->blocks[T]);
    zero(p->blocks[R]);
    const double* ra = part(v, bodyIndex1, T);
    const double* ea = part(v, bodyIndex1, R);
    const double* rb = part(v, bodyIndex2, T);
    const double* eb = part(v, bodyIndex2, R);
    for (unsigned i = 0; i < 3; ++i) setEntry(p->blocks[T], i, 0, ra[i]);
    // C1 contains the product e_b3 r_bx, so each factor's derivative is minus the other factor:
    // -e_b3 here and -r_bx at parameter 3 below.
    setEntry(p->blocks[T], 0, 1, -eb[3]);
    setEntry(p->blocks[R], 1, 0, ea[0]);
    setEntry(p->blocks[R], 3, 1, -rb[0]);
  }
};

// One row of a rigid body against the ground: C = r_z^2 + e0 e1. Without rate the C_q^T-dot
// piece is left out. (C_q^T lambda)_q: tt (2, 2) = 2 lambda, rr (0, 1) = (1, 0) = lambda.
class TestSingleBodyConstraint : public MBS_SingleBodyConstraint {
 public:
  TestSingleBodyConstraint(IO_DataModelBlock* block, MBS_Model* model, unsigned index, bool rate)
      : MBS_SingleBodyConstraint(block, model, index) {
    if (!errorString.empty()) return;
    CqT = new CallbackCqT(1, [this](MBS_General_CqT* p, MBS_ModelPhysicalDofVector* q,
                                    MBS_ModelPhysicalDofVector*) { fill(p, q); });
    CqTBodyIndices = {bodyIndex};
    CqTPieces = {CqT};
    // The null entry keeps this list as long as CqTPieces, so index 0 stays valid and a reader can
    // test it for null.
    CqTdTPieces = {nullptr};
    if (rate) {
      CqTdT = new CallbackCqT(1, [this](MBS_General_CqT* p, MBS_ModelPhysicalDofVector*,
                                        MBS_ModelPhysicalDofVector* qd) { fill(p, qd); });
      CqTdTPieces = {CqTdT};
    }
    CqTLe_q = new CallbackPiece([this](MBS_GeneralBodyBodyMatrix* p, MBS_ModelPhysicalDofVector*,
                                       MBS_ModelPhysicalDofVector*,
                                       MBS_ModelConstraintDofVector* lambda) {
      // A null lambda counts as a zero multiplier, which leaves both blocks zero.
      const double l = lambda != nullptr ? lambda->externalViews[constraintIndex]->data[0] : 0.0;
      zero(p->blocks[T][T]);
      zero(p->blocks[R][R]);
      setEntry(p->blocks[T][T], 2, 2, 2.0 * l);
      setEntry(p->blocks[R][R], 0, 1, l);
      setEntry(p->blocks[R][R], 1, 0, l);
    });
    CqTLe_q->deleteBlock(T, R);
    CqTLe_q->deleteBlock(R, T);
    CqTLe_qRowBodyIndices = {bodyIndex};
    CqTLe_qColBodyIndices = {bodyIndex};
    CqTLe_qPieces = {CqTLe_q};
  }
  ~TestSingleBodyConstraint() override {
    delete CqT;
    delete CqTdT;
    delete CqTLe_q;
  }

  void getAndUpdateConstraints(double, MBS_ModelPhysicalDofVector* q, MBS_ModelPhysicalDofVector*,
                               MBS_ModelPhysicalDofVector*,
                               MBS_ModelConstraintDofVector* c) override {
    const double* r = part(q, bodyIndex, T);
    const double* e = part(q, bodyIndex, R);
    // For r_z = 2, e0 = 0.5 and e1 = 0.4 the residual is 4 + 0.2 = 4.2.
    c->externalViews[constraintIndex]->data[0] = r[2] * r[2] + e[0] * e[1];
  }

 private:
  void fill(MBS_General_CqT* p, MBS_ModelPhysicalDofVector* v) {
    zero(p->blocks[T]);
    zero(p->blocks[R]);
    const double* r = part(v, bodyIndex, T);
    const double* e = part(v, bodyIndex, R);
    setEntry(p->blocks[T], 2, 0, 2.0 * r[2]);
    // In the product e0 e1 the derivative by one factor is the other, so the indices are crossed.
    setEntry(p->blocks[R], 0, 0, e[1]);
    setEntry(p->blocks[R], 1, 0, e[0]);
  }
};

// Spring-damper between the translations of bodies a and b, a cubic restoring torque on a's
// Euler parameters and a damping torque on a from b's Euler-parameter rates:
//   Q_a,t = k (r_b - r_a) + c (rd_b - rd_a),  Q_b,t = -Q_a,t
//   Q_a,r = -kappa e_a^3 (each entry) - mu ed_b
// Pieces for the pairs (a, a), (a, b), (b, a), (b, b), every tt block diagonal; dQ/dq has rr
// at (a, a), dQ/dqd has rr at (a, b).
class TestForce : public MBS_Force {
 public:
  TestForce(MBS_Model* model, unsigned a, unsigned b, double k, double c, double kappa, double mu)
      : MBS_Force(nullptr, model), a(a), b(b), k(k), c(c), kappa(kappa), mu(mu) {
    const unsigned pairs[4][2] = {{a, a}, {a, b}, {b, a}, {b, b}};
    for (unsigned j = 0; j < 4; ++j) {
      // The force on a body falls with its own coordinate and grows with the other body's, so tt
      // is -k or -c for (a, a) and (b, b) and +k or +c for the mixed pairs.
      const double sign = pairs[j][0] == pairs[j][1] ? -1.0 : 1.0;
      CallbackPiece* dq =
          new CallbackPiece([this, j](MBS_GeneralBodyBodyMatrix* p, MBS_ModelPhysicalDofVector* q,
                                      MBS_ModelPhysicalDofVector*, MBS_ModelConstraintDofVector*) {
            // Only the cubic torque of pair (a, a) depends on the state; the other blocks keep the
            // values shape() gave them. j is captured by value because the loop variable no longer
            // exists when the callback runs.
            if (j != 0) return;
            // this-> is needed here: the bare names would mean the constructor's parameters, which
            // are not captured.
            const double* ea = part(q, this->a, R);
            for (unsigned i = 0; i < 4; ++i)
              setEntry(p->blocks[R][R], i, i, -3.0 * this->kappa * ea[i] * ea[i]);
          });
      CallbackPiece* dqd =
          new CallbackPiece([](MBS_GeneralBodyBodyMatrix*, MBS_ModelPhysicalDofVector*,
                               MBS_ModelPhysicalDofVector*, MBS_ModelConstraintDofVector*) {});
      // The rr block of (a, a) starts at zero and holds the true derivative only after an update.
      // With kappa = 1.5 and an entry e = 2 that is -3 * 1.5 * 4 = -18.
      shape(dq, sign * k, j == 0, 0.0);
      // The damping torque on a depends on b's rates, so -mu sits in the (a, b) piece. This
      // Jacobian is constant, which is why its callback is empty.
      shape(dqd, sign * c, j == 1, -mu);
      dQdqPieces.push_back(dq);
      dQdqdPieces.push_back(dqd);
      rowBodyIndices.push_back(pairs[j][0]);
      colBodyIndices.push_back(pairs[j][1]);
    }
  }
  ~TestForce() override {
    for (MBS_GeneralBodyBodyMatrix* p : dQdqPieces) delete p;
    for (MBS_GeneralBodyBodyMatrix* p : dQdqdPieces) delete p;
  }
  void addExternalForces(double, MBS_ModelPhysicalDofVector* q, MBS_ModelPhysicalDofVector* qd,
                         MBS_ModelPhysicalDofVector*, MBS_ModelPhysicalDofVector* out) override {
    const double *ra = part(q, a, T), *rb = part(q, b, T), *ea = part(q, a, R);
    const double *va = part(qd, a, T), *vb = part(qd, b, T), *edb = part(qd, b, R);
    double *Qa = part(out, a, T), *Qb = part(out, b, T), *Qr = part(out, a, R);
    for (unsigned i = 0; i < 3; ++i) {
      // With k = 2, c = 0.5, a position difference of 3 and a velocity difference of 2, f = 6 + 1
      // = 7. It is added to a and subtracted from b, so the pair sums to zero; out is accumulated
      // into, not cleared.
      const double f = k * (rb[i] - ra[i]) + c * (vb[i] - va[i]);
      Qa[i] += f;
      Qb[i] -= f;
    }
    for (unsigned i = 0; i < 4; ++i) Qr[i] -= kappa * ea[i] * ea[i] * ea[i] + mu * edb[i];
  }
  void updateMatricesForJacobian(double t, MBS_ModelPhysicalDofVector* q,
                                 MBS_ModelPhysicalDofVector* qd,
                                 MBS_ModelPhysicalDofVector* qdd) override {
    // The dQ/dqd pieces are constant from construction and need no refresh. The force callbacks
    // ignore the multipliers, so null is passed.
    for (MBS_GeneralBodyBodyMatrix* p : dQdqPieces) p->update(t, q, qd, qdd, nullptr);
  }

  unsigned a, b;
  // k, c and mu were also copied into the blocks at construction, so changing them later alters
  // the forces but not the pieces. kappa is read again at each update.
  double k, c, kappa, mu;

 private:
  // tt = diag(value); a diagonal rr block of rrValue when withRot, none otherwise
  static void shape(MBS_GeneralBodyBodyMatrix* piece, double value, bool withRot, double rrValue) {
    piece->createBlock(T, T, "MBM_DiagonalDenseMatrix", 3, 3, value);
    piece->deleteBlock(T, R);
    piece->deleteBlock(R, T);
    if (withRot)
      piece->createBlock(R, R, "MBM_DiagonalDenseMatrix", 4, 4, rrValue);
    else
      piece->deleteBlock(R, R);
  }
};

}  // namespace mbstest
