/*
 * Builds the matrix blocks of one flexible body: stiffness, damping, mass, the normalisation
 * constraint and the derivatives of M*qdd and Qv. Constructors fix the block pattern and fill the
 * constant blocks, and the update methods overwrite just the blocks that depend on the state. The
 * mass and inertia derivative pieces multiply terms held in the commons, so the commons must be
 * updated first for the same state, and for the derivatives its updateForJacobian as well. Blocks
 * are column-major, and products are often built by one overwriting call followed by adding calls,
 * whose order matters.
 */
#include "MBS_FlexBody_Full_Matrix.h"

#include <algorithm>
#include <cstring>

#include "MBM_DenseSubVector.h"
#include "MBS_BlockStorage.h"
#include "MBS_Body.h"
#include "MBS_FlexBody_Full_Commons.h"
#include "MBS_FlexBody_Full_Parameter.h"
#include "MBS_ModelConstraintDofVector.h"
#include "MBS_ModelPhysicalDofVector.h"

namespace {

// Block indices in the order of the letters t, r, f in keepBlocks. In the pieces with a scratch
// matrix member T, that member hides this T.
enum { T = 0, R = 1, F = 2 };

// Borrowed pointer with the stored shape, before any transposition; it is valid only while the
// viewed matrix keeps its data.
struct View {
  const double* d;
  unsigned rows, cols;
};

View of(const MBM_DenseMatrix& m) { return {m.data, m.numRows, m.numCols}; }

// out = s op(X) op(Y) + u out; out has the shape of the product
void mult(MBM_DenseMatrix* out, double s, View X, bool tx, View Y, bool ty, double u) {
  // The result is r x c with inner length k. For B^T (JB), both factors stored 3 x 4 and the first
  // transposed, this gives r = 4, k = 3, c = 4. out must not share data with X or Y, as it is
  // written while they are still read.
  const unsigned r = tx ? X.cols : X.rows, k = tx ? X.rows : X.cols;
  const unsigned c = ty ? Y.rows : Y.cols;
  for (unsigned j = 0; j < c; ++j)
    for (unsigned i = 0; i < r; ++i) {
      double sum = 0.0;
      for (unsigned l = 0; l < k; ++l)
        sum += (tx ? X.d[l + X.rows * i] : X.d[i + X.rows * l]) *
               (ty ? Y.d[j + Y.rows * l] : Y.d[l + Y.rows * j]);
      double& o = out->data[i + out->numRows * j];
      // With u = 0 the old entry is not read, so a NaN left in the block cannot survive through 0
      // * NaN. With u = 1 the product is added to what is there.
      o = s * sum + (u == 0.0 ? 0.0 : u * o);
    }
}

// out += s S(p), S(p) = d(Gbar(e)^T p)/de
void addS(MBM_DenseMatrix* out, double s, const double* p) {
  // Listed by columns, column k being the derivative with respect to e_k. For p = (1, 0, 0) the
  // first column is (0, 1, 0, 0) and the second (-1, 0, 0, 0). Since B = 2 Gbar(e), the derivative
  // of B^T p is 2 S(p), which explains the even factors passed by the callers.
  const double S[16] = {0.0,   p[0], p[1], p[2],  -p[0], 0.0,   -p[2], p[1],
                        -p[1], p[2], 0.0,  -p[0], -p[2], -p[1], p[0],  0.0};
  for (unsigned k = 0; k < 16; ++k) out->data[k] += s * S[k];
}

// out (n x n) = s sum_a w_a Wtf_a^T + u out
void addWtfT(MBM_DenseMatrix* out, double s, const double* w, const MBM_GeneralDenseMatrix& Wtf,
             unsigned n, double u) {
  // Wtf stacks three n x n blocks, so entry (i, j) of the transposed block a lies at row a*n + j,
  // column i. With n = 2, a = 1, i = 0, j = 1 that is data[3].
  const unsigned N = 3 * n;
  for (unsigned j = 0; j < n; ++j)
    for (unsigned i = 0; i < n; ++i) {
      const double v = w[0] * Wtf.data[j + N * i] + w[1] * Wtf.data[(n + j) + N * i] +
                       w[2] * Wtf.data[(2 * n + j) + N * i];
      double& o = out->data[i + n * j];
      o = s * v + (u == 0.0 ? 0.0 : u * o);
    }
}

// The target must already have the swapped shape; nothing is resized here.
void copyTransposed(const MBM_DenseMatrix& from, MBM_DenseMatrix* to) {
  for (unsigned j = 0; j < from.numCols; ++j)
    for (unsigned i = 0; i < from.numRows; ++i)
      to->data[j + to->numRows * i] = from.data[i + from.numRows * j];
}

MBS_FlexBody_Full_Commons* flexCommons(MBS_Body* body) {
  // The cast is valid only because the class name matches exactly; other commons give null. The
  // pieces look this up once, in their constructor, so the body's commons must exist before its
  // pieces are built.
  if (body && body->commons && body->commons->getClassName() == "MBS_FlexBody_Full_Commons")
    return static_cast<MBS_FlexBody_Full_Commons*>(body->commons);
  return nullptr;
}

MBS_FlexBody_Full_Parameter* flexParameter(MBS_Body* body) {
  if (body && body->parameter && body->parameter->getClassName() == "MBS_FlexBody_Full_Parameter")
    return static_cast<MBS_FlexBody_Full_Parameter*>(body->parameter);
  return nullptr;
}

}  // namespace

// ---- base and constant pieces ----

MBS_FlexBody_Full_Matrix::MBS_FlexBody_Full_Matrix(MBS_Body* body)
    : MBS_GeneralSingleBodyMatrix(3, 4, body ? body->numFlexDof : 0, 3, 4,
                                  body ? body->numFlexDof : 0),
      bodyIndex(body ? body->bodyIndex : 0),
      n(body ? body->numFlexDof : 0),
      body(body),
      commons(flexCommons(body)),
      parameter(flexParameter(body)) {}

MBS_FlexBody_Full_Matrix::~MBS_FlexBody_Full_Matrix() = default;

void MBS_FlexBody_Full_Matrix::keepBlocks(std::initializer_list<const char*> kept) {
  // Only the first two letters of an entry are compared, row group first, so "rf" keeps
  // blocks[R][F] and not its transpose.
  const char groups[3] = {'t', 'r', 'f'};
  for (unsigned r = 0; r < 3; ++r)
    for (unsigned c = 0; c < 3; ++c) {
      bool keep = false;
      for (const char* k : kept) keep = keep || (k[0] == groups[r] && k[1] == groups[c]);
      if (!keep) deleteBlock(r, c);
    }
}

// The block is stored in full, so the diagonal has stride n + 1, for example indices 0, 4 and 8
// for n = 3. Off-diagonal entries of m are ignored.
void MBS_FlexBody_Full_Matrix::diagonalFfFrom(const MBM_DenseStandAloneMatrix* m) {
  createBlock(F, F, MBS_BlockStorage::diagonal, n, n, 0.0);
  if (m == nullptr || m->numRows != n || m->numCols != n) return;
  for (unsigned i = 0; i < n; ++i) blocks[F][F]->data[i * (n + 1)] = m->getValue(i, i);
}

// The values are set here and not refreshed, as the class has no update of its own. Without a
// parameter the diagonal is zero.
MBS_FlexBody_Full_StiffMatrix::MBS_FlexBody_Full_StiffMatrix(MBS_Body* body)
    : MBS_FlexBody_Full_Matrix(body) {
  keepBlocks({"ff"});
  diagonalFfFrom(parameter ? parameter->Kred.get() : nullptr);
}

MBS_FlexBody_Full_DampingMatrix::MBS_FlexBody_Full_DampingMatrix(MBS_Body* body)
    : MBS_FlexBody_Full_Matrix(body) {
  keepBlocks({"ff"});
  diagonalFfFrom(parameter ? parameter->Dred.get() : nullptr);
}

// K q_f does not depend on the Euler parameters, so rf and fr keep the zeros of the base and just
// widen the pattern.
MBS_FlexBody_Full_Kq_q::MBS_FlexBody_Full_Kq_q(MBS_Body* body) : MBS_FlexBody_Full_Matrix(body) {
  keepBlocks({"rf", "fr", "ff"});
  diagonalFfFrom(parameter ? parameter->Kred.get() : nullptr);
}

MBS_FlexBody_Full_Dqd_qd::MBS_FlexBody_Full_Dqd_qd(MBS_Body* body)
    : MBS_FlexBody_Full_Matrix(body) {
  keepBlocks({"rf", "fr", "ff"});
  diagonalFfFrom(parameter ? parameter->Dred.get() : nullptr);
}

MBS_FlexBody_Full_CqLi_q::MBS_FlexBody_Full_CqLi_q(MBS_Body* body)
    : MBS_FlexBody_Full_Matrix(body) {
  keepBlocks({"rr"});
  createBlock(R, R, MBS_BlockStorage::diagonal, 4, 4, 0.0);
}

void MBS_FlexBody_Full_CqLi_q::update(double, MBS_ModelPhysicalDofVector*,
                                      MBS_ModelPhysicalDofVector*, MBS_ModelPhysicalDofVector*,
                                      MBS_ModelConstraintDofVector* lambda) {
  // When the multiplier is not available the block keeps its last values.
  MBM_DenseStandAloneMatrix* RR = blocks[R][R];
  if (!RR || !lambda || bodyIndex >= lambda->innerViews.size() || !lambda->innerViews[bodyIndex])
    return;
  const double lambdaB = lambda->innerViews[bodyIndex]->data[0];
  // C_q^T lambda is 2 e lambda_b, whose derivative by e is 2 lambda_b on the diagonal. The stride
  // 5 walks the diagonal of the 4 x 4 block, and lambda_b = 0.5 gives ones.
  for (unsigned i = 0; i < 4; ++i) RR->data[5 * i] = 2.0 * lambdaB;
}

// ---- inner constraint ----

MBS_FlexBody_Full_CqT::MBS_FlexBody_Full_CqT(MBS_Body* body)
    : MBS_InnerConstraint_CqT(3, 4, body ? body->numFlexDof : 0, 1) {
  // The norm of the Euler parameters involves neither translations nor modes, so just the
  // rotational block 1 remains.
  deleteBlock(0);
  deleteBlock(2);
  if (!body) return;
  this->body = body;
  bodyIndex = body->bodyIndex;
  commons = body->commons;
}

void MBS_FlexBody_Full_CqT::update(double, MBS_ModelPhysicalDofVector* q,
                                   MBS_ModelPhysicalDofVector*, MBS_ModelPhysicalDofVector*) {
  MBM_DenseStandAloneMatrix* rot = blocks[1];
  if (!rot || !q) return;
  // The body's rotational view must exist; only q itself is checked. For e = (1, 0, 0, 0) the
  // block becomes (2, 0, 0, 0).
  const double* e = q->rotationalViews[bodyIndex]->data;
  for (unsigned k = 0; k < 4; ++k) rot->data[k] = 2.0 * e[k];
}

MBS_FlexBody_Full_CqTdT::MBS_FlexBody_Full_CqTdT(MBS_Body* body)
    : MBS_InnerConstraint_CqT(3, 4, body ? body->numFlexDof : 0, 1) {
  deleteBlock(0);
  deleteBlock(2);
  if (!body) return;
  this->body = body;
  bodyIndex = body->bodyIndex;
  commons = body->commons;
}

void MBS_FlexBody_Full_CqTdT::update(double, MBS_ModelPhysicalDofVector*,
                                     MBS_ModelPhysicalDofVector* qd, MBS_ModelPhysicalDofVector*) {
  // Since C_q^T is linear in e, its time derivative is the same expression taken at ed.
  MBM_DenseStandAloneMatrix* rot = blocks[1];
  if (!rot || !qd) return;
  const double* ed = qd->rotationalViews[bodyIndex]->data;
  for (unsigned k = 0; k < 4; ++k) rot->data[k] = 2.0 * ed[k];
}

// ---- mass ----

MBS_FlexBody_Full_MassMatrix::MBS_FlexBody_Full_MassMatrix(MBS_Body* body)
    : MBS_FlexBody_Full_Matrix(body) {
  // The pattern follows the narrowed flag of the commons, the same one update tests before it
  // writes rf and fr.
  const bool itf = commons && commons->itf;
  if (itf)
    keepBlocks({"tt", "rr", "ff", "rf", "fr"});
  else
    keepBlocks({"tt", "rr", "ff"});
  // tt and ff are constant and complete after construction; update writes only the blocks that
  // involve rotation.
  createBlock(T, T, MBS_BlockStorage::diagonal, 3, 3, parameter ? parameter->mass : 0.0);
  createBlock(R, R, MBS_BlockStorage::symmetric, 4, 4, 0.0);
  diagonalFfFrom(parameter ? parameter->Mred.get() : nullptr);
}

void MBS_FlexBody_Full_MassMatrix::update(double, MBS_ModelPhysicalDofVector*,
                                          MBS_ModelPhysicalDofVector*, MBS_ModelPhysicalDofVector*,
                                          MBS_ModelConstraintDofVector*) {
  if (!commons || !blocks[R][R]) return;
  // rr = B^T (J B), symmetric
  mult(blocks[R][R], 1.0, of(commons->Gbar2), true, of(commons->JB), false, 0.0);
  if (commons->itf && blocks[R][F]) {
    mult(blocks[R][F], 1.0, of(commons->Gbar2), true, of(commons->wtf->Itf), false, 0.0);
    // Copying rf instead of multiplying again keeps the mass matrix exactly symmetric in these
    // blocks.
    copyTransposed(*blocks[R][F], blocks[F][R]);
  }
}

// ---- d(M qdd)/dq ----

MBS_FlexBody_Full_MQdd_q::MBS_FlexBody_Full_MQdd_q(MBS_Body* body)
    : MBS_FlexBody_Full_Matrix(body), T(3, n, 0.0) {
  // Without the Itf terms the modal row of M*qdd is Mred*qdd_f, which does not depend on q, so fr
  // and ff are not needed.
  if (commons && commons->itf)
    keepBlocks({"rr", "rf", "fr", "ff"});
  else
    keepBlocks({"rr", "rf"});
}

void MBS_FlexBody_Full_MQdd_q::update(double, MBS_ModelPhysicalDofVector*,
                                      MBS_ModelPhysicalDofVector*, MBS_ModelPhysicalDofVector* qdd,
                                      MBS_ModelConstraintDofVector*) {
  if (!commons || !blocks[R][R]) return;
  const MBS_FlexBody_Full_Commons& c = *commons;
  const double* qddf =
      qdd && qdd->flexibleViews[bodyIndex] ? qdd->flexibleViews[bodyIndex]->data : nullptr;
  // p = J alpha (+ Itf qdd_f)
  double p[3];
  // The rotational row of M*qdd is B^T p. Its derivative by e has one part from B^T, 2 S(p), and
  // one from alpha = B edd. As Gbar(e) edd = -Gbar(edd) e, the derivative of alpha is -Bdd, hence
  // the minus sign in front of (JB)^T Bdd.
  for (unsigned i = 0; i < 3; ++i)
    p[i] = c.J.data[i] * c.alpha.data[0] + c.J.data[i + 3] * c.alpha.data[1] +
           c.J.data[i + 6] * c.alpha.data[2];
  if (c.itf && qddf)
    for (unsigned a = 0; a < 3; ++a)
      for (unsigned j = 0; j < n; ++j) p[a] += c.wtf->Itf.data[a + 3 * j] * qddf[j];
  // rr = 2 S(p) - (JB)^T Bdd
  mult(blocks[R][R], -1.0, of(c.JB), true, of(c.Bdd), false, 0.0);
  // Must follow the product above, which overwrites the block.
  addS(blocks[R][R], 2.0, p);
  // rf = B^T (dJ1alpha + dJ2alpha - Itfddot)
  for (unsigned k = 0; k < 3 * n; ++k)
    T.data[k] = c.wrf->dJ1alpha.data[k] + (c.quadratic ? c.wff->dJ2alpha.data[k] : 0.0) -
                (c.itf ? c.wtf->Itfddot.data[k] : 0.0);
  mult(blocks[R][F], 1.0, of(c.Gbar2), true, of(T), false, 0.0);
  if (c.itf) {
    // The modal row holds Itf^T alpha. Its derivative by e goes through alpha and gives -Itf^T
    // Bdd; its derivative by q_f goes through Itf and gives the Wtf sum.
    mult(blocks[F][R], -1.0, of(c.wtf->Itf), true, of(c.Bdd), false, 0.0);
    addWtfT(blocks[F][F], 1.0, c.alpha.data, *parameter->Wtf, n, 0.0);
  }
}

// ---- dQv/dq ----

MBS_FlexBody_Full_Qvv_q::MBS_FlexBody_Full_Qvv_q(MBS_Body* body)
    : MBS_FlexBody_Full_Matrix(body), M1(4, 3, 0.0), T(3, n, 0.0), CG(n, 3, 0.0) {
  // ff needs the quadratic term because otherwise H is constant. The Itf part of the modal force
  // depends on q_f in no way, as Itfdot follows qd_f.
  if (commons && commons->quadratic)
    keepBlocks({"rr", "rf", "fr", "ff"});
  else
    keepBlocks({"rr", "rf", "fr"});
}

void MBS_FlexBody_Full_Qvv_q::update(double, MBS_ModelPhysicalDofVector*,
                                     MBS_ModelPhysicalDofVector*, MBS_ModelPhysicalDofVector*,
                                     MBS_ModelConstraintDofVector*) {
  if (!commons || !blocks[R][R]) return;
  const MBS_FlexBody_Full_Commons& c = *commons;
  // rr = (B^T Jdot + 2 Bd^T J) Bd - 2 S(Jdot omega)
  for (unsigned k = 0; k < 12; ++k) M1.data[k] = c.BTJdot.data[k] + 2.0 * c.BdTJ.data[k];
  mult(blocks[R][R], 1.0, of(M1), false, of(c.GbarEd2), false, 0.0);
  addS(blocks[R][R], -2.0, c.Jdotomega.data);
  // rf = -B^T dJ2dotomega - 2 Bd^T (dJ1omega + dJ2omega) + 2 Bd^T Itfdot
  for (unsigned k = 0; k < 3 * n; ++k)
    T.data[k] = c.wrf->dJ1omega.data[k] + (c.quadratic ? c.wff->dJ2omega.data[k] : 0.0);
  mult(blocks[R][F], -2.0, of(c.GbarEd2), true, of(T), false, 0.0);
  // The first product overwrites rf; this one and the Itf part add to it, so they must come later.
  if (c.quadratic) mult(blocks[R][F], -1.0, of(c.Gbar2), true, of(c.wff->dJ2dotomega), false, 1.0);
  if (c.itf)
    for (unsigned k = 0; k < 4 * n; ++k) blocks[R][F]->data[k] += 2.0 * c.BdTItfdot.data[k];
  // fr = -(C + g) Bd (+ 2 Itfdot^T Bd)
  for (unsigned k = 0; k < 3 * n; ++k) CG.data[k] = c.C.data[k] + c.g.data[k];
  // C + g is the derivative of C omega by omega, and the factor -Bd is that of omega by e.
  mult(blocks[F][R], -1.0, of(CG), false, of(c.GbarEd2), false, 0.0);
  if (c.itf) mult(blocks[F][R], 2.0, of(c.wtf->Itfdot), true, of(c.GbarEd2), false, 1.0);
  // ff = sum_a omega_a Ww_a
  if (c.quadratic) {
    // Ww block a starts at row a*n with column stride 3n. For n = 2, a = 2, i = 1, j = 1 the entry
    // read is Ww[11].
    const double* w = c.omegaBar.data;
    const double* Ww = c.wff->Ww.data;
    const unsigned N = 3 * n;
    for (unsigned j = 0; j < n; ++j)
      for (unsigned i = 0; i < n; ++i)
        blocks[F][F]->data[i + n * j] =
            w[0] * Ww[i + N * j] + w[1] * Ww[(n + i) + N * j] + w[2] * Ww[(2 * n + i) + N * j];
  }
}

// ---- dQv/dqd ----

MBS_FlexBody_Full_Qvv_qd::MBS_FlexBody_Full_Qvv_qd(MBS_Body* body)
    : MBS_FlexBody_Full_Matrix(body), M1(4, 3, 0.0), T(3, n, 0.0), CG(n, 3, 0.0) {
  // At fixed omega the term C omega does not contain qd_f, so ff arises only from Itfdot^T omega.
  if (commons && commons->itf)
    keepBlocks({"rr", "rf", "fr", "ff"});
  else
    keepBlocks({"rr", "rf", "fr"});
}

void MBS_FlexBody_Full_Qvv_qd::update(double, MBS_ModelPhysicalDofVector*,
                                      MBS_ModelPhysicalDofVector*, MBS_ModelPhysicalDofVector*,
                                      MBS_ModelConstraintDofVector*) {
  if (!commons || !blocks[R][R]) return;
  const MBS_FlexBody_Full_Commons& c = *commons;
  // rr = -(B^T Jdot + 2 Bd^T J) B - 4 S(J omega + Itf qd_f)
  for (unsigned k = 0; k < 12; ++k) M1.data[k] = c.BTJdot.data[k] + 2.0 * c.BdTJ.data[k];
  mult(blocks[R][R], -1.0, of(M1), false, of(c.Gbar2), false, 0.0);
  double p[3];
  for (unsigned i = 0; i < 3; ++i) p[i] = c.Jomega.data[i] + (c.itf ? c.ItfQd.data[i] : 0.0);
  addS(blocks[R][R], -4.0, p);
  // rf = -B^T (dJ1omega + dJ2omega) (- 2 Bd^T Itf)
  for (unsigned k = 0; k < 3 * n; ++k)
    T.data[k] = c.wrf->dJ1omega.data[k] + (c.quadratic ? c.wff->dJ2omega.data[k] : 0.0);
  mult(blocks[R][F], -1.0, of(c.Gbar2), true, of(T), false, 0.0);
  if (c.itf) mult(blocks[R][F], -2.0, of(c.GbarEd2), true, of(c.wtf->Itf), false, 1.0);
  // fr = (C + g) B (- 2 Itfdot^T B)
  for (unsigned k = 0; k < 3 * n; ++k) CG.data[k] = c.C.data[k] + c.g.data[k];
  mult(blocks[F][R], 1.0, of(CG), false, of(c.Gbar2), false, 0.0);
  if (c.itf) {
    mult(blocks[F][R], -2.0, of(c.wtf->Itfdot), true, of(c.Gbar2), false, 1.0);
    // Itfdot is linear in qd_f, so this block carries the factor -2 of Qv and the current omega
    // but no modal velocity.
    addWtfT(blocks[F][F], -2.0, c.omegaBar.data, *parameter->Wtf, n, 0.0);
  }
}
