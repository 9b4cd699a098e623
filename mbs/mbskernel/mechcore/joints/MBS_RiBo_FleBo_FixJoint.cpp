/*
 * Welds a rigid body to one node of a flexible body through six constraint rows and supplies their
 * Jacobian and its time derivative. The constructor fixes the local points, the local axes and the
 * node's mode shapes; afterwards only the state vectors vary. getAndUpdateConstraints refreshes
 * the axes in the commons and then writes the rows, while the pieces call jacobianBlocks, which
 * rebuilds its terms from q and needs no earlier residual call. The result output does depend on
 * order, since it reads the joint point left by the last residual.
 */
#include "MBS_RiBo_FleBo_FixJoint.h"

#include <algorithm>

#include "FeLib_FeModes.h"
#include "IO_DataModelBlock.h"
#include "MBM_DenseSubVector.h"
#include "MBS_Body.h"
#include "MBS_FlexBody_Full.h"
#include "MBS_FlexBody_Full_Parameter.h"
#include "MBS_LockForms.h"
#include "MBS_ModelConstraintDofVector.h"
#include "MBS_ModelPhysicalDofVector.h"

using Forms = MBS_LockForms;

namespace {

// value and rate; the Jacobian blocks evaluated on it give their exact time derivative
struct Dual {
  double v = 0.0, d = 0.0;
  Dual() = default;
  // A plain double converts implicitly with rate 0, so constants such as local points and mode
  // shapes drop out of the time derivative without special code.
  Dual(double value, double rate = 0.0) : v(value), d(rate) {}
};
Dual operator+(Dual a, Dual b) { return {a.v + b.v, a.d + b.d}; }
Dual operator-(Dual a, Dual b) { return {a.v - b.v, a.d - b.d}; }
Dual operator-(Dual a) { return {-a.v, -a.d}; }
// Product rule in the rate: (3, rate 1) * (2, rate 4) gives value 6 and rate 1*2 + 3*4 = 14.
Dual operator*(Dual a, Dual b) { return {a.v * b.v, a.d * b.v + a.v * b.d}; }
Dual& operator+=(Dual& a, Dual b) { return a = a + b; }

// A(p) (column-major), non-normalised form 1 - 2(..) on the diagonal
template <class T>
void rotation(const T* p, T* A) {
  // p[0] is the scalar part; p = (1, 0, 0, 0) gives the identity. Nothing is divided by the length
  // of p, so the entries are plain polynomials that mMatrix differentiates term by term. A change
  // of form here must be made there too.
  const T two(2.0);
  A[0] = T(1.0) - two * (p[2] * p[2] + p[3] * p[3]);
  A[1] = two * (p[1] * p[2] + p[0] * p[3]);
  A[2] = two * (p[1] * p[3] - p[0] * p[2]);
  A[3] = two * (p[1] * p[2] - p[0] * p[3]);
  A[4] = T(1.0) - two * (p[1] * p[1] + p[3] * p[3]);
  A[5] = two * (p[2] * p[3] + p[0] * p[1]);
  A[6] = two * (p[1] * p[3] + p[0] * p[2]);
  A[7] = two * (p[2] * p[3] - p[0] * p[1]);
  A[8] = T(1.0) - two * (p[1] * p[1] + p[2] * p[2]);
}

template <class T>
void rotate(const T* A, const T* x, T* y) {
  for (int i = 0; i < 3; ++i) y[i] = A[i] * x[0] + A[i + 3] * x[1] + A[i + 6] * x[2];
}

template <class T>
T dot(const T* x, const T* y) {
  return x[0] * y[0] + x[1] * y[1] + x[2] * y[2];
}

// M(p, a) (4 x 3): M[k + 4j] = d(A(p) a)_j/dp_k
template <class T>
void mMatrix(const T* p, const T* a, T* M) {
  // Example for M[2], the derivative of component 0 by p[2]: the diagonal term gives -4 p[2] a[0],
  // the other two give 2 p[1] a[1] and 2 p[0] a[2]. The inner factor two stems from the squares on
  // the diagonal of A.
  const T two(2.0);
  M[0] = two * (p[2] * a[2] - p[3] * a[1]);
  M[1] = two * (p[2] * a[1] + p[3] * a[2]);
  M[2] = two * (p[1] * a[1] + p[0] * a[2] - two * p[2] * a[0]);
  M[3] = two * (p[1] * a[2] - p[0] * a[1] - two * p[3] * a[0]);
  M[4] = two * (p[3] * a[0] - p[1] * a[2]);
  M[5] = two * (p[2] * a[0] - p[0] * a[2] - two * p[1] * a[1]);
  M[6] = two * (p[1] * a[0] + p[3] * a[2]);
  M[7] = two * (p[0] * a[0] + p[2] * a[2] - two * p[3] * a[1]);
  M[8] = two * (p[1] * a[1] - p[2] * a[0]);
  M[9] = two * (p[3] * a[0] + p[0] * a[1] - two * p[1] * a[2]);
  M[10] = two * (p[3] * a[1] - p[0] * a[0] - two * p[2] * a[2]);
  M[11] = two * (p[1] * a[0] + p[2] * a[1]);
}

// column c (4 entries) of a 4 x 6 block = M(p, a) v
template <class T>
void mTimes(const T* p, const T* a, const T* v, T* column) {
  // A row of the form v . A(p) a has the p-gradient M(p, a) v as long as v does not depend on p.
  // That holds here because v is always an axis of the other body.
  T M[12];
  mMatrix(p, a, M);
  for (int k = 0; k < 4; ++k) column[k] = M[k] * v[0] + M[k + 4] * v[1] + M[k + 8] * v[2];
}

// phi x w for the rotational shape phi
template <class T>
void crossWith(const double* phi, const T* w, T* out) {
  out[0] = T(phi[1]) * w[2] - T(phi[2]) * w[1];
  out[1] = T(phi[2]) * w[0] - T(phi[0]) * w[2];
  out[2] = T(phi[0]) * w[1] - T(phi[1]) * w[0];
}

struct Geometry {
  const double *u1, *u2, *a1x, *a1y, *a2y, *a2z;
  const MBM_GeneralDenseMatrix* shapes;  // 6 x n
  unsigned n;
  // Rows 0 to 2 of a shape column are translations and rows 3 to 5 rotations, hence the offset 3
  // in phiR. phiR returns the caller's buffer, so the next call on the same buffer overwrites the
  // previous shape.
  double phiT(unsigned r, unsigned i) const { return shapes->data[r + shapes->numRows * i]; }
  const double* phiR(unsigned i, double* buffer) const {
    for (unsigned r = 0; r < 3; ++r) buffer[r] = phiT(3 + r, i);
    return buffer;
  }
};

// C_q^T rotational blocks of both bodies (4 x 6) and the modal block of body 2 (n x 6)
template <class T>
void blocks(const Geometry& g, const T* p1, const T* p2, const T* qf, T* rot1, T* rot2, T* modal) {
  // Written once for double and Dual: with double the outputs are the Jacobian blocks, with Dual
  // their rates come along through the same arithmetic, so the two cannot drift apart.
  T A1[9], A2[9];
  rotation(p1, A1);
  rotation(p2, A2);
  const T u1[3] = {g.u1[0], g.u1[1], g.u1[2]};
  const T a1x[3] = {g.a1x[0], g.a1x[1], g.a1x[2]}, a1y[3] = {g.a1y[0], g.a1y[1], g.a1y[2]};
  const T a2y[3] = {g.a2y[0], g.a2y[1], g.a2y[2]}, a2z[3] = {g.a2z[0], g.a2z[1], g.a2z[2]};
  // deformed local vectors: u2 + Phi_t q_f, D a2y = a2y + sum q_i (phi_i x a2y), D a2z likewise
  T w2[3] = {g.u2[0], g.u2[1], g.u2[2]}, Da2y[3] = {a2y[0], a2y[1], a2y[2]},
    Da2z[3] = {a2z[0], a2z[1], a2z[2]};
  double phi[3];
  // The sums over the modes must be complete before A2 is applied below, since deformation is
  // described in the frame of body 2.
  for (unsigned i = 0; i < g.n; ++i) {
    T cy[3], cz[3];
    g.phiR(i, phi);
    crossWith(phi, a2y, cy);
    crossWith(phi, a2z, cz);
    for (int r = 0; r < 3; ++r) {
      w2[r] += T(g.phiT(r, i)) * qf[i];
      Da2y[r] += qf[i] * cy[r];
      Da2z[r] += qf[i] * cz[r];
    }
  }
  T x1[3], y1[3], y2[3], z2[3];
  rotate(A1, a1x, x1);
  rotate(A1, a1y, y1);
  rotate(A2, Da2y, y2);
  rotate(A2, Da2z, z2);
  // body 1
  T M[12];
  mMatrix(p1, u1, M);
  // The position rows contain A1 u1 directly, so M itself fills columns 0 to 2. With four entries
  // per column, row 3 of the constraint starts at offset 12, row 4 at 16 and row 5 at 20.
  std::copy(M, M + 12, rot1);
  mTimes(p1, a1y, z2, rot1 + 12);
  mTimes(p1, a1x, z2, rot1 + 16);
  mTimes(p1, a1x, y2, rot1 + 20);
  // body 2
  mMatrix(p2, w2, M);
  // Body 2 enters the position rows with a minus sign. The axis rows below keep a plus sign
  // because a dot product is symmetric in both bodies.
  for (int k = 0; k < 12; ++k) rot2[k] = -M[k];
  mTimes(p2, Da2z, y1, rot2 + 12);
  mTimes(p2, Da2z, x1, rot2 + 16);
  mTimes(p2, Da2y, x1, rot2 + 20);
  const unsigned n = g.n;
  for (unsigned i = 0; i < n; ++i) {
    const T t[3] = {g.phiT(0, i), g.phiT(1, i), g.phiT(2, i)};
    T At[3], cy[3], cz[3], b[3], c[3];
    rotate(A2, t, At);
    // The modal block has n rows, so column j starts at n * j; with 4 modes, mode 1 in column 2
    // sits at index 9.
    for (int j = 0; j < 3; ++j) modal[i + n * j] = -At[j];
    g.phiR(i, phi);
    crossWith(phi, a2z, cz);
    crossWith(phi, a2y, cy);
    rotate(A2, cz, b);
    rotate(A2, cy, c);
    // D is linear in the modal coordinates, so the derivative of D a2z by q_i is just phi_i x a2z.
    // The modal coordinates therefore enter these entries only through nothing but A2 and the axes
    // of body 1 stay untouched.
    modal[i + n * 3] = dot(y1, b);
    modal[i + n * 4] = dot(x1, b);
    modal[i + n * 5] = dot(x1, c);
  }
}

// Null stands for a missing vector, an index out of range or a body without a flexible view;
// callers test for it and then leave their outputs as they are.
const double* modalGroup(const MBS_ModelPhysicalDofVector* v, unsigned b) {
  if (v == nullptr || b >= v->flexibleViews.size() || v->flexibleViews[b] == nullptr)
    return nullptr;
  return v->flexibleViews[b]->data;
}

}  // namespace

// ---- commons ----

MBS_RiBo_FleBo_ConstraintCommons::MBS_RiBo_FleBo_ConstraintCommons(MBS_RiBo_FleBo_FixJoint* joint)
    : joint(joint),
      nodeRotation(3, 3, 0.0),
      xAxisBody1(3, 0.0),
      yAxisBody1(3, 0.0),
      yAxisBody2(3, 0.0),
      zAxisBody2(3, 0.0) {}

// Only q is used; the residual can therefore pass null for the multipliers. If a coordinate group
// is missing, the axes of the previous call stay in place.
void MBS_RiBo_FleBo_ConstraintCommons::update(MBS_ModelPhysicalDofVector* q,
                                              MBS_ModelPhysicalDofVector*,
                                              MBS_ModelPhysicalDofVector*,
                                              MBS_ModelConstraintDofVector*) {
  const double* p1 = Forms::group(q, joint->bodyIndex1, 1);
  const double* p2 = Forms::group(q, joint->bodyIndex2, 1);
  const double* qf = modalGroup(q, joint->bodyIndex2);
  if (p1 == nullptr || p2 == nullptr || qf == nullptr) return;
  // D = I + sum_i q_i S_i, S_i w = phi_i x w
  double* D = nodeRotation.data;
  // The loop below adds to the entries, so the off-diagonal ones have to start from zero on each
  // call.
  std::fill(D, D + 9, 0.0);
  const MBM_GeneralDenseMatrix& P = joint->nodeModeShapes;
  for (unsigned i = 0; i < joint->numModes; ++i) {
    const double* phi = P.data + 3 + P.numRows * i;
    // Column-major skew matrix of phi: with one mode, q = 0.1 and phi = (0, 0, 1), D[1] becomes
    // 0.1 and D[3] -0.1, so D maps (1, 0, 0) to (1, 0.1, 0).
    D[1] += qf[i] * phi[2];
    D[2] -= qf[i] * phi[1];
    D[3] -= qf[i] * phi[2];
    D[5] += qf[i] * phi[0];
    D[6] += qf[i] * phi[1];
    D[7] -= qf[i] * phi[0];
  }
  D[0] = D[4] = D[8] = 1.0;
  double A1[9], A2[9], v[3];
  rotation(p1, A1);
  rotation(p2, A2);
  rotate(A1, joint->localXAxisBody1.data, xAxisBody1.data);
  rotate(A1, joint->localYAxisBody1.data, yAxisBody1.data);
  // D acts before A2 because the node's rotation is expressed in the frame of the flexible body.
  rotate(D, joint->localYAxisBody2.data, v);
  rotate(A2, v, yAxisBody2.data);
  rotate(D, joint->localZAxisBody2.data, v);
  rotate(A2, v, zAxisBody2.data);
}

// ---- joint ----

MBS_RiBo_FleBo_FixJoint::MBS_RiBo_FleBo_FixJoint(IO_DataModelBlock* block, MBS_Model* model,
                                                 unsigned constraintIndex)
    : MBS_BodyBodyConstraint(block, model, constraintIndex, 6),
      numModes(0),
      localPointBody1(3, 0.0),
      localPointBody2(3, 0.0),
      localXAxisBody1(3, 0.0),
      localYAxisBody1(3, 0.0),
      localYAxisBody2(3, 0.0),
      localZAxisBody2(3, 0.0),
      nodeModeShapes(1, 1, 0.0),
      jointPointBody1(3, 0.0),
      deformedLocalPointBody2(3, 0.0),
      fixCommons(nullptr) {
  // Each early return leaves fixCommons null and sets no pieces, which is why the residual tests
  // fixCommons before using it.
  if (block == nullptr || !errorString.empty()) return;
  uint32_t node = 0;
  block->getValue("InterfaceNode", &node);
  if (!hasRequiredLocation(block)) return;
  if (block->isErrorOccured()) {
    appendErrorString(block->getErrorString());
    return;
  }
  const MBS_Body* body1 = bodies[0];
  // Body order matters: the first must be rigid, the second flexible. The cast also yields null
  // for a body of another class.
  const auto* body2 = dynamic_cast<const MBS_FlexBody_Full*>(bodies[1]);
  if (body2 == nullptr || body1 == nullptr || !body1->isRigidBody()) {
    appendErrorString(block->getErrorString() +
                      "ERROR: FixRiBoFleBo needs a rigid body and a flexible body!\n");
    return;
  }
  const MBS_FlexBody_Full_Parameter* p = body2->flexParameter;
  numModes = body2->numFlexDof;
  if (p == nullptr || numModes == 0 || !p->mtxContent || !p->mtxContent->modes) {
    appendErrorString(block->getErrorString() + "ERROR: flexible body <" + body2->identifier +
                      "> has no modes!\n");
    return;
  }
  p->mtxContent->modes->getNodeShapeRows(node, &nodeModeShapes);
  // This check carries later code: the residual strides through the shapes with a fixed 6, and the
  // loops run over numModes columns.
  if (nodeModeShapes.numRows != 6 || nodeModeShapes.numCols != numModes) {
    appendErrorString(block->getErrorString() + "ERROR: InterfaceNode <" + std::to_string(node) +
                      "> is not a node with six dofs in the modal data of body <" +
                      body2->identifier + ">!\n");
    return;
  }
  const double* L = location.data;
  Forms::toBodyFrame(body1->r0.data, body1->A0.data, L, localPointBody1.data);
  Forms::toBodyFrame(body2->r0.data, body2->A0.data, L, localPointBody2.data);
  const double ex[3] = {1, 0, 0}, ey[3] = {0, 1, 0}, ez[3] = {0, 0, 1};
  // The global axes are stored in each body's initial frame. With the bodies at r0, A0 and zero
  // modal coordinates, y1, z2, x1 and y2 are again the global axes, so the three dot products
  // start at zero.
  Forms::rotateTransposed(body1->A0.data, ex, localXAxisBody1.data);
  Forms::rotateTransposed(body1->A0.data, ey, localYAxisBody1.data);
  Forms::rotateTransposed(body2->A0.data, ey, localYAxisBody2.data);
  Forms::rotateTransposed(body2->A0.data, ez, localZAxisBody2.data);
  // Seeds the point so that a result written before the first residual shows the joint location.
  std::copy(L, L + 3, jointPointBody1.data);
  std::copy(localPointBody2.data, localPointBody2.data + 3, deformedLocalPointBody2.data);
  fixCommons = new MBS_RiBo_FleBo_ConstraintCommons(this);
  commons = fixCommons;
  // The piece constructors size their arrays from numModes, so this must come after the modal data
  // have been accepted.
  setPieces(new MBS_RiBo_FleBo_FixJoint_CqT_1(this), new MBS_RiBo_FleBo_FixJoint_CqT_2(this),
            new MBS_RiBo_FleBo_FixJoint_CqTdT_1(this), new MBS_RiBo_FleBo_FixJoint_CqTdT_2(this),
            nullptr, nullptr, nullptr, nullptr);
}

MBS_RiBo_FleBo_FixJoint::~MBS_RiBo_FleBo_FixJoint() {
  deletePieces();
  // The commons object is reachable through two pointers; the base class pointer is cleared so
  // that it does not outlive the deletion that follows.
  if (commons == fixCommons) commons = nullptr;
  delete fixCommons;
}

void MBS_RiBo_FleBo_FixJoint::getAndUpdateConstraints(double, MBS_ModelPhysicalDofVector* q,
                                                      MBS_ModelPhysicalDofVector* qd,
                                                      MBS_ModelPhysicalDofVector* qdd,
                                                      MBS_ModelConstraintDofVector* c) {
  double* row = Forms::rows(c, constraintIndex);
  const double* r1 = Forms::group(q, bodyIndex1, 0);
  const double* p1 = Forms::group(q, bodyIndex1, 1);
  const double* r2 = Forms::group(q, bodyIndex2, 0);
  const double* p2 = Forms::group(q, bodyIndex2, 1);
  const double* qf = modalGroup(q, bodyIndex2);
  if (row == nullptr || !fixCommons || !r1 || !p1 || !r2 || !p2 || !qf) return;
  // The axis rows below read the commons, so they must be brought to the current q first.
  fixCommons->update(q, qd, qdd, nullptr);
  double A1[9], A2[9], a[3], b[3];
  rotation(p1, A1);
  rotation(p2, A2);
  for (int r = 0; r < 3; ++r) {
    double s = localPointBody2.data[r];
    for (unsigned i = 0; i < numModes; ++i) s += nodeModeShapes.data[r + 6 * i] * qf[i];
    deformedLocalPointBody2.data[r] = s;
  }
  rotate(A1, localPointBody1.data, a);
  rotate(A2, deformedLocalPointBody2.data, b);
  for (int r = 0; r < 3; ++r) {
    jointPointBody1.data[r] = r1[r] + a[r];
    // Gap in global coordinates: a body 1 point at x = 1.002 and a node at x = 1.000 give row 0
    // the value 0.002.
    row[r] = jointPointBody1.data[r] - (r2[r] + b[r]);
  }
  const MBS_RiBo_FleBo_ConstraintCommons& k = *fixCommons;
  // Each product vanishes while its two axes are perpendicular; for small misalignments the three
  // rows respond to relative rotation about x, y and z in turn.
  row[3] = dot(k.yAxisBody1.data, k.zAxisBody2.data);
  row[4] = dot(k.xAxisBody1.data, k.zAxisBody2.data);
  row[5] = dot(k.xAxisBody1.data, k.yAxisBody2.data);
}

void MBS_RiBo_FleBo_FixJoint::jacobianBlocks(const MBS_ModelPhysicalDofVector* q,
                                             const MBS_ModelPhysicalDofVector* qd, double* rot1,
                                             double* rot2, double* modal) const {
  const double* p1 = Forms::group(q, bodyIndex1, 1);
  const double* p2 = Forms::group(q, bodyIndex2, 1);
  const double* qf = modalGroup(q, bodyIndex2);
  if (!p1 || !p2 || !qf) return;
  const Geometry g{
      localPointBody1.data, localPointBody2.data, localXAxisBody1.data, localYAxisBody1.data,
      localYAxisBody2.data, localZAxisBody2.data, &nodeModeShapes,      numModes};
  const unsigned n = numModes;
  if (qd == nullptr) {
    blocks<double>(g, p1, p2, qf, rot1, rot2, modal);
    return;
  }
  const double* pd1 = Forms::group(qd, bodyIndex1, 1);
  const double* pd2 = Forms::group(qd, bodyIndex2, 1);
  const double* qfd = modalGroup(qd, bodyIndex2);
  // A missing rate group leaves the output blocks unchanged, just as a missing group of q does.
  if (!pd1 || !pd2 || !qfd) return;
  Dual P1[4], P2[4], R1[24], R2[24];
  std::vector<Dual> Q(n), Mo(6 * n);
  for (int k = 0; k < 4; ++k) {
    // Each coordinate carries its own velocity as rate, so the rate of every block entry is its
    // total time derivative along qd.
    P1[k] = Dual(p1[k], pd1[k]);
    P2[k] = Dual(p2[k], pd2[k]);
  }
  for (unsigned i = 0; i < n; ++i) Q[i] = Dual(qf[i], qfd[i]);
  blocks<Dual>(g, P1, P2, Q.data(), R1, R2, Mo.data());
  for (int k = 0; k < 24; ++k) {
    // Only the rates are handed out; the values computed alongside are dropped.
    rot1[k] = R1[k].d;
    rot2[k] = R2[k].d;
  }
  for (unsigned k = 0; k < 6 * n; ++k) modal[k] = Mo[k].d;
}

void MBS_RiBo_FleBo_FixJoint::getConstraintForcesAndTorques4ResultFile(
    MBS_ModelPhysicalDofVector*, MBS_ModelPhysicalDofVector*, MBS_ModelPhysicalDofVector*,
    MBS_ModelConstraintDofVector*, MBM_DenseVector* b1, MBM_DenseVector* b2, MBM_DenseVector* b3,
    MBM_DenseVector* b4, MBM_DenseVector* b5, MBM_DenseVector* b6, MBM_DenseVector* b7,
    MBM_DenseVector* b8) {
  MBM_DenseVector* out[2][4] = {{b1, b2, b3, b4}, {b5, b6, b7, b8}};
  const MBM_DenseStandAloneVector* forces[2] = {workVector1.get(), workVector2.get()};
  for (int k = 0; k < 2; ++k) {
    // The four vectors of a body are checked before any of them is written, and body 1 is finished
    // before body 2 is checked.
    for (int j = 0; j < 4; ++j)
      if (out[k][j] == nullptr || out[k][j]->size < 3) return;
    for (int r = 0; r < 3; ++r) {
      out[k][0]->data[r] = jointPointBody1.data[r];
      // A missing or short force vector is reported as zero force. Both bodies share the joint
      // point computed from body 1.
      out[k][1]->data[r] = forces[k] != nullptr && forces[k]->size >= 3 ? -forces[k]->data[r] : 0.0;
      out[k][2]->data[r] = 0.0;
      out[k][3]->data[r] = 0.0;
    }
  }
}

// ---- pieces ----

MBS_RiBo_FleBo_FixJoint_CqT_1::MBS_RiBo_FleBo_FixJoint_CqT_1(MBS_RiBo_FleBo_FixJoint* joint,
                                                             bool rate)
    : MBS_BodyBody_CqT(3, 4, 0, 6),
      joint(joint),
      rate(rate),
      rot2(24, 0.0),
      modal(6 * joint->numModes, 0.0) {
  // The translation block is constant, so its time derivative is zero and the rate piece drops the
  // block altogether.
  if (rate) {
    deleteBlock(0);
    return;
  }
  // [I 0]
  for (unsigned i = 0; i < 3; ++i) blocks[0]->data[i + 3 * i] = 1.0;
}

void MBS_RiBo_FleBo_FixJoint_CqT_1::update(double, MBS_ModelPhysicalDofVector* q,
                                           MBS_ModelPhysicalDofVector* qd,
                                           MBS_ModelPhysicalDofVector*) {
  if (!blocks[1] || (rate && qd == nullptr)) return;
  // jacobianBlocks fills the blocks of both bodies in one pass; rot2 and modal only take up the
  // part that belongs to body 2.
  joint->jacobianBlocks(q, rate ? qd : nullptr, blocks[1]->data, rot2.data(), modal.data());
}

MBS_RiBo_FleBo_FixJoint_CqT_2::MBS_RiBo_FleBo_FixJoint_CqT_2(MBS_RiBo_FleBo_FixJoint* joint,
                                                             bool rate)
    : MBS_BodyBody_CqT(3, 4, joint->numModes, 6),
      joint(joint),
      rate(rate),
      rot1(24, 0.0),
      modal(6 * joint->numModes, 0.0) {
  // As for body 1, the constant translation block has no rate; the rotation and modal blocks
  // remain.
  if (rate) {
    deleteBlock(0);
    return;
  }
  // [-I 0]
  for (unsigned i = 0; i < 3; ++i) blocks[0]->data[i + 3 * i] = -1.0;
}

void MBS_RiBo_FleBo_FixJoint_CqT_2::update(double, MBS_ModelPhysicalDofVector* q,
                                           MBS_ModelPhysicalDofVector* qd,
                                           MBS_ModelPhysicalDofVector*) {
  if (!blocks[1] || !blocks[2] || (rate && qd == nullptr)) return;
  // Here rot1 takes up the unneeded block of body 1, while rotation and modal entries go straight
  // into this piece's blocks.
  joint->jacobianBlocks(q, rate ? qd : nullptr, rot1.data(), blocks[1]->data, blocks[2]->data);
}
