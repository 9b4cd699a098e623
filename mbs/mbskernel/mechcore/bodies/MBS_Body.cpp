/*
 * Implements the common part of a body in a multibody system, whose coordinates split into a
 * translational part, four Euler parameters and a flexible part. The model-wide vectors hold a
 * view per body, and bodyIndex picks this body's slice. Force terms come from hooks that do
 * nothing here and from products with matrix blocks that the constructor leaves null;
 * getResidualForceTerms calls them in a fixed order and sums them with their signs. The stored
 * initial coordinates fill the model vectors and yield the frame r0, A0.
 */
#include "MBS_Body.h"

#include <algorithm>
#include <cmath>

#include "IO_DataModelBlock.h"
#include "MBM_DenseSubVector.h"
#include "MBS_Actor.h"
#include "MBS_BodyParameter.h"
#include "MBS_EulerParameterForms.h"
#include "MBS_FlexBody_Full.h"
#include "MBS_GeneralBodyBodyMatrix.h"
#include "MBS_ModelPhysicalDofVector.h"
#include "MBS_RigidBody_EulerP_PAI.h"

namespace {

// Block indices, output part first: blocks[R][F] takes the flexible part of x and adds to the
// rotational part of the result.
enum { T = 0, R = 1, F = 2 };

void setToZero(MBM_DenseVector* v) {
  if (v == nullptr || v->data == nullptr) return;
  std::fill(v->data, v->data + v->size, 0.0);
}

// y += op(B) x when the block and both parts exist
void addProduct(const MBM_DenseStandAloneMatrix* B, const MBM_DenseVector* x, MBM_DenseVector* y,
                bool transposed) {
  // A missing block counts as zero. The product is added to y, so callers clear the output first.
  if (B == nullptr || x == nullptr || y == nullptr) return;
  B->matVecMult(*x, *y, transposed, 1.0, 1.0);
}

}  // namespace

// Both coordinate vectors hold 3 translations, 4 Euler parameters and then the flexible values, so
// numFlexDof = 5 gives 12 entries.
MBS_Body::MBS_Body(IO_DataModelBlock* block, MBS_Model* model, unsigned bodyIndex,
                   unsigned numFlexDof)
    : MBS_ModelObject(block, model),
      name(),
      normalizationOffset(0.0),
      regardVelocityInertiaForcesInsideJacobian(true),
      initialPositions(7 + numFlexDof, 0.0),
      initialVelocities(7 + numFlexDof, 0.0),
      parameter(nullptr),
      commons(nullptr),
      stiffnessMatrix(nullptr),
      dampingMatrix(nullptr),
      massMatrix(nullptr),
      MQdd_q(nullptr),
      Kq_q(nullptr),
      Dqd_qd(nullptr),
      Qvv_q(nullptr),
      Qvv_qd(nullptr),
      CqLi_q(nullptr),
      ABar4KinSolver(nullptr),
      innerCqT(nullptr),
      innerCqTdT(nullptr),
      numTransDof(3),
      numRotDof(4),
      numFlexDof(numFlexDof),
      numInnerConstraintDof(1),
      bodyIndex(bodyIndex),
      kinematics(MBS_KinematicsScratch::shared()),
      timeOfLastSuccessfulStep(0.0),
      actorCapacity(200),
      actorIDs(200, "-1"),
      r0(3, frameValues),
      A0(frameValues + 3, 3, 3),
      frameValues{} {
  name = "noName";
  if (block == nullptr) return;
  // the solver-input reader takes the first "BodyName" (or "Label") line as the block's name
  // and drops it from the keys; a "BodyName" key left behind still wins
  if (!block->name.empty()) name = block->name;
  if (block->hasKey("BodyName")) block->getValue("BodyName", &name);
  if (block->hasKey("RegardVelocityInertiaForcesInsideJacobian"))
    block->getValue("RegardVelocityInertiaForcesInsideJacobian",
                    &regardVelocityInertiaForcesInsideJacobian);
  // Read errors are passed on through the object's own error string; construction still completes.
  if (block->isErrorOccured()) appendErrorString(block->getErrorString());
}

MBS_Body::~MBS_Body() = default;

// This default leaves out untouched. An override has to write the body's whole slice, because
// getResidualForceTerms reuses work without clearing it between terms.
void MBS_Body::getVelInertiaForces(MBS_ModelPhysicalDofVector* /*q*/,
                                   MBS_ModelPhysicalDofVector* /*qd*/,
                                   MBS_ModelPhysicalDofVector* /*out*/) {}

void MBS_Body::getElasticForces(MBS_ModelPhysicalDofVector* /*q*/,
                                MBS_ModelPhysicalDofVector* /*out*/) {}

void MBS_Body::getDampingForces(MBS_ModelPhysicalDofVector* /*qd*/,
                                MBS_ModelPhysicalDofVector* /*out*/) {}

// On entry forces holds the starting force and work a term to subtract. The result is forces = f -
// w - velocity inertia + elastic + damping, and residual = M x + forces. With f = 10, w = 2 and
// terms 1, -3 and -0.5, forces runs 8, 7, 4, 3.5; an inertia term of -3.5 then gives residual 0.
// Both input vectors are overwritten.
void MBS_Body::getResidualForceTerms(MBS_ModelPhysicalDofVector* q, MBS_ModelPhysicalDofVector* qd,
                                     MBS_ModelPhysicalDofVector* x,
                                     MBS_ModelPhysicalDofVector* work,
                                     MBS_ModelPhysicalDofVector* forces,
                                     MBS_ModelPhysicalDofVector* residual, double* scales) {
  if (work == nullptr || forces == nullptr) return;
  const MBM_DenseVector* view = forces->bodyViews[bodyIndex];
  if (view == nullptr || view->data == nullptr) return;
  const unsigned n = view->size;
  double* f = view->data;
  const double* w = work->bodyViews[bodyIndex]->data;
  // Scales are only ever raised, so the caller sets their start values and can gather one maximum
  // over several bodies.
  auto raise = [&](const double* v, double* scale) {
    for (unsigned i = 0; i < n; ++i) *scale = std::max(*scale, std::fabs(v[i]));
  };
  raise(f, &scales[0]);
  // The incoming work values must be used before getVelInertiaForces, which writes into the same
  // storage.
  raise(w, &scales[0]);
  for (unsigned i = 0; i < n; ++i) f[i] = f[i] - w[i];
  getVelInertiaForces(q, qd, work);
  raise(w, &scales[0]);
  for (unsigned i = 0; i < n; ++i) f[i] = f[i] - w[i];
  getElasticForces(q, work);
  raise(w, &scales[0]);
  for (unsigned i = 0; i < n; ++i) f[i] = w[i] + f[i];
  getDampingForces(qd, work);
  raise(w, &scales[0]);
  for (unsigned i = 0; i < n; ++i) f[i] = w[i] + f[i];
  // Without x or residual the call ends with forces complete and scales[1] unchanged.
  if (x == nullptr || residual == nullptr) return;
  getAccInertiaForces(x, work);
  raise(w, &scales[1]);
  double* r = residual->bodyViews[bodyIndex]->data;
  for (unsigned i = 0; i < n; ++i) r[i] = w[i] + f[i];
}

// Multiplies by the transpose of MQdd_q. The translational part of out stays zero, and w must not
// be the same vector as out, which is cleared before w is read.
void MBS_Body::getMqddDqTimesW(MBS_ModelPhysicalDofVector* w, MBS_ModelPhysicalDofVector* out) {
  if (w == nullptr || out == nullptr) return;
  setToZero(out->bodyViews[bodyIndex]);
  if (MQdd_q == nullptr) return;
  MBM_DenseVector* wr = w->rotationalViews[bodyIndex];
  MBM_DenseVector* wf = w->flexibleViews[bodyIndex];
  MBM_DenseVector* outR = out->rotationalViews[bodyIndex];
  MBM_DenseVector* outF = out->flexibleViews[bodyIndex];
  // out.r = P_rr^T w.r + P_fr^T w.f
  addProduct(MQdd_q->blocks[R][R], wr, outR, true);
  // The transpose swaps the roles of the indices: block [F][R] has flexible rows and here maps wf
  // to the rotational output.
  addProduct(MQdd_q->blocks[F][R], wf, outR, true);
  // out.f = P_ff^T w.f + P_rf^T w.r
  addProduct(MQdd_q->blocks[F][F], wf, outF, true);
  addProduct(MQdd_q->blocks[R][F], wr, outF, true);
}

void MBS_Body::copyInitialDataIntoPhysicalDofVector(MBS_ModelPhysicalDofVector* q,
                                                    MBS_ModelPhysicalDofVector* qd) {
  struct Copy {
    const MBM_DenseStandAloneVector& from;
    MBS_ModelPhysicalDofVector* to;
  };
  for (const Copy& c : {Copy{initialPositions, q}, Copy{initialVelocities, qd}}) {
    if (c.to == nullptr) continue;
    MBM_DenseVector* view = c.to->bodyViews[bodyIndex];
    if (view == nullptr || view->data == nullptr) continue;
    // The shorter length wins: a view of 7 entries takes the first 7 of 12 stored values, and a
    // longer view keeps its remaining entries.
    unsigned n = std::min(view->size, c.from.size);
    std::copy(c.from.data, c.from.data + n, view->data);
  }
}

void MBS_Body::setTimeOfLastSuccessfulStep(double t) { timeOfLastSuccessfulStep = t; }

double MBS_Body::getMass() const {
  if (parameter == nullptr) return 0.0;
  // Bodies that match neither class name report 0.0 even when parameter is set.
  if (MBS_hasClassName<MBS_RigidBody_EulerP_PAI>(*this, "MBS_RigidBody_EulerP_PAI") ||
      MBS_hasClassName<MBS_FlexBody_Full>(*this, "MBS_FlexBody_Full"))
    return parameter->getMass();
  return 0.0;
}

// Applies the mass matrix block by block. Blocks coupling translation with rotation or flexibility
// are not read, so such entries would have no effect. A null massMatrix gives zero.
void MBS_Body::getAccInertiaForces(MBS_ModelPhysicalDofVector* x, MBS_ModelPhysicalDofVector* out) {
  if (x == nullptr || out == nullptr) return;
  setToZero(out->bodyViews[bodyIndex]);
  if (massMatrix == nullptr) return;
  MBM_DenseVector* xt = x->translationalViews[bodyIndex];
  MBM_DenseVector* xr = x->rotationalViews[bodyIndex];
  MBM_DenseVector* xf = x->flexibleViews[bodyIndex];
  MBM_DenseVector* outT = out->translationalViews[bodyIndex];
  MBM_DenseVector* outR = out->rotationalViews[bodyIndex];
  MBM_DenseVector* outF = out->flexibleViews[bodyIndex];
  // out.t = M_tt x.t
  addProduct(massMatrix->blocks[T][T], xt, outT, false);
  // out.r = M_rr x.r + M_rf x.f
  addProduct(massMatrix->blocks[R][R], xr, outR, false);
  addProduct(massMatrix->blocks[R][F], xf, outR, false);
  // out.f = M_ff x.f + M_fr x.r
  addProduct(massMatrix->blocks[F][F], xf, outF, false);
  addProduct(massMatrix->blocks[F][R], xr, outF, false);
}

// Builds the right-hand side that pulls acting points towards their targets. Contributions are
// added up, so several active actors may act on one body.
void MBS_Body::updateForKinematicSolver(MBS_ModelPhysicalDofVector* q,
                                        MBS_ModelPhysicalDofVector* bbar) {
  if (bbar == nullptr) return;
  setToZero(bbar->bodyViews[bodyIndex]);
  if (q == nullptr) return;
  for (MBS_Actor* actor : actors) {
    if (actor == nullptr || !actor->active) continue;
    const unsigned k = actor->bodyIndex;
    const double* r = q->translationalViews[k]->data;
    const double* e = q->rotationalViews[k]->data;
    double* bt = bbar->translationalViews[k]->data;
    double* br = bbar->rotationalViews[k]->data;

    // d = S (target - (r + A(e) u)), u the acting point in body coordinates
    double A[9];
    MBS_EulerParameterForms::rotationMatrix(e, A);
    const double* u = actor->actingPoint;
    double d[3];
    // A is stored by columns: u = (1, 0, 0) picks A[0], A[1], A[2].
    for (unsigned i = 0; i < 3; ++i) {
      const double p = A[i] * u[0] + A[i + 3] * u[1] + A[i + 6] * u[2];
      d[i] = actor->targetPoint[i] - (r[i] + p);
    }
    for (unsigned i = 0; i < 3; ++i) {
      // Only the diagonal of the scaling matrix is used. With target 2, r = 0.5, p = 1 and scale
      // 10, d goes from 0.5 to 5, and 5 is added to bt.
      d[i] *= actor->scaleBMatrix.getValue(i, i);
      bt[i] += d[i];
    }
    // bbar.r += B_u^T d, B_u (3 x 4) the actor's rotational coupling matrix
    const MBM_DenseMatrix& Bu = actor->Bu;
    // Runs after the loop above because each entry mixes all three scaled components of d.
    for (unsigned j = 0; j < 4; ++j)
      br[j] += Bu.getValue(0, j) * d[0] + Bu.getValue(1, j) * d[1] + Bu.getValue(2, j) * d[2];
  }
}

// Reads the stored initial positions, not a current model vector, so r0 and A0 stay as they are
// until this is called again after a change.
void MBS_Body::updateFrameFromState() {
  // r0 = r, A0 = A(e) of the initial positions
  const double* x = initialPositions.data;
  std::copy(x, x + 3, r0.data);
  MBS_EulerParameterForms::rotationMatrix(x + 3, A0.data);
}
