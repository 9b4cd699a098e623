/*
 * Shared steps of forces and torques whose size is a text expression of measures. During
 * construction the keys are read, the expression is built and Jacobian pieces are created for the
 * body pairs that need them. During evaluation the load value and its direction are computed, then
 * turned into generalized forces on translational and Euler parameter rows. The Jacobian follows
 * the product rule: value gradient times direction plus value times direction derivative, with the
 * derivative of the lever arm added last. Matrices are handled as arrays stored by columns, with
 * seven columns for a rigid body.
 */
#include "MBS_ExpressionForceForms.h"

#include "IO_DataModelBlock.h"
#include "MBM_DenseMatrix.h"
#include "MBM_DenseStandAloneVector.h"
#include "MBM_DenseSubVector.h"
#include "MBM_GeneralDenseMatrix.h"
#include "MBM_MatMultWorkspace.h"
#include "MBM_SymmetricDenseMatrix.h"
#include "MBS_3DUnitVector.h"
#include "MBS_3DUnitVector_BodyFixed.h"
#include "MBS_3DUnitVector_SpaceFixed.h"
#include "MBS_Body.h"
#include "MBS_BodyBodyForce_Qe_X.h"
#include "MBS_BodyCommons.h"
#include "MBS_EulerParameterForms.h"
#include "MBS_Force.h"
#include "MBS_FunctionExpression.h"
#include "MBS_InternalModel.h"
#include "MBS_Measure.h"
#include "MBS_ModelPhysicalDofVector.h"

namespace {

// Gives the storage of body b's part, or null when b is out of range, has no view, or its view
// holds fewer than n values. A longer view is accepted.
double* viewData(const std::vector<MBM_DenseSubVector*>& views, unsigned b, unsigned n) {
  if (b >= views.size() || views[b] == nullptr || views[b]->data == nullptr) return nullptr;
  return views[b]->size >= n ? views[b]->data : nullptr;
}

}  // namespace

// The exact class name guards the unchecked cast, so a subclass that reports another name is
// refused.
MBS_InternalModel* MBS_ExpressionForceForms::internalModel(MBS_Model* owner) {
  if (owner == nullptr || owner->getClassName() != "MBS_InternalModel") return nullptr;
  return static_cast<MBS_InternalModel*>(owner);
}

// Gate between reading the bodies and the rest of a force constructor: null means stop. The force
// itself must not be null, since its error state is queried.
MBS_InternalModel* MBS_ExpressionForceForms::constructionModel(IO_DataModelBlock* block,
                                                               MBS_Model* owner,
                                                               const MBS_Force* force,
                                                               bool bodiesFound) {
  MBS_InternalModel* model = internalModel(owner);
  if (block == nullptr || model == nullptr || force->isErrorOccured() || !bodiesFound)
    return nullptr;
  return model;
}

bool MBS_ExpressionForceForms::readForceKeys(IO_DataModelBlock* block, MBS_Force* force,
                                             std::string* text, double* P1, double* P2,
                                             std::string* type, double* D) {
  block->getValue("ForceExpression", text);
  block->getValue("PointOfApplication_Body1", P1, IO_DOUBLE_VECTOR_3);
  block->getValue("PointOfApplication_Body2", P2, IO_DOUBLE_VECTOR_3);
  // Tested by itself so that a missing type gets its own message and the method stops before the
  // type decides which keys follow.
  if (!block->hasKey("ForceDirectionType")) {
    force->appendErrorString(block->getErrorString() +
                             "ForceDirectionType not available in input-file!\n");
    return false;
  }
  block->getValue("ForceDirectionType", type);
  // A line of sight follows from the two points, so no vector is read and D keeps what the caller
  // put there.
  if (*type != "In-line-of-sight") block->getValue("ForceDirection", D, IO_DOUBLE_VECTOR_3);
  // One check covers all the reads above, so the outputs may be partly filled when false is
  // returned.
  if (block->isErrorOccured()) {
    force->appendErrorString(block->getErrorString());
    return false;
  }
  return true;
}

bool MBS_ExpressionForceForms::readTorqueKeys(IO_DataModelBlock* block, MBS_Force* force,
                                              std::string* text, double* axis, std::string* type) {
  block->getValue("TorqueExpression", text);
  block->getValue("Axis", axis, IO_DOUBLE_VECTOR_3);
  block->getValue("AxisType", type);
  if (block->isErrorOccured()) {
    force->appendErrorString(block->getErrorString());
    return false;
  }
  return true;
}

// The new expression goes to the caller through the output pointer, also when false is returned.
// The derivative vectors are only borrowed from it and become invalid once it is deleted.
bool MBS_ExpressionForceForms::createExpression(IO_DataModelBlock* block, MBS_InternalModel* model,
                                                const std::string& text, MBS_Force* force,
                                                MBS_FunctionExpression** expression,
                                                MBM_DenseStandAloneVector** measureDerivatives,
                                                MBM_DenseStandAloneVector** parameterDerivatives) {
  *expression = new MBS_FunctionExpression(model, text);
  // Copied before the modal check below, which scans the force's own list.
  force->measures = (*expression)->measures;
  force->numOfMeasures = static_cast<unsigned>(force->measures.size());
  *measureDerivatives = (*expression)->measureDerivatives.get();
  if (parameterDerivatives != nullptr)
    *parameterDerivatives = (*expression)->parameterDerivatives.get();
  std::string modalMeasure;
  if (findModalMeasure(force->measures, &modalMeasure)) {
    force->appendErrorString(modalMeasureMessage(block, modalMeasure));
    return false;
  }
  return true;
}

// Builds the piece lists in a fixed layout: the entry for column body k and row r is at k * rows +
// r. With row bodies {0, 2} and three bodies there are six entries, and entry 3 is column body 1
// with row body 2.
void MBS_ExpressionForceForms::createPieces(MBS_InternalModel* model, MBS_Force* force,
                                            const std::vector<unsigned>& rowBodies,
                                            PieceMaker makePiece) {
  const unsigned n = model->getNumOfBodies();
  const unsigned rows = static_cast<unsigned>(rowBodies.size());
  for (unsigned k = 0; k < n; ++k) {
    MBS_Body* bodyK = model->bodies[k];
    bool needsQ = false;
    // A row body always needs its q piece, because the direction and the lever arm can depend on
    // its own coordinates even if no measure does.
    for (unsigned r = 0; r < rows; ++r)
      if (rowBodies[r] == k) needsQ = true;
    bool needsQd = false;
    measureDependence(force->measures, k, &needsQ, &needsQd);
    // Null placeholders keep the index rule intact; without them entry i would no longer tell its
    // column body.
    for (unsigned r = 0; r < rows; ++r)
      force->Qe_qPieces.push_back(needsQ ? makePiece(force, r, bodyK, false) : nullptr);
    for (unsigned r = 0; r < rows; ++r)
      force->Qe_qdPieces.push_back(needsQd ? makePiece(force, r, bodyK, true) : nullptr);
    // Filled for null pieces too, so these two lists run parallel to both piece lists.
    for (unsigned r = 0; r < rows; ++r) {
      force->columnBodyIndices.push_back(k);
      force->rowBodyIndices.push_back(rowBodies[r]);
    }
  }
}

// The force owns its pieces, so they are deleted here. Clearing the lists makes a second call
// harmless.
void MBS_ExpressionForceForms::deletePieces(MBS_Force* force) {
  for (MBS_GeneralBodyBodyMatrix* piece : force->Qe_qPieces) delete piece;
  for (MBS_GeneralBodyBodyMatrix* piece : force->Qe_qdPieces) delete piece;
  force->Qe_qPieces.clear();
  force->Qe_qdPieces.clear();
  // Only the pointers are dropped: they were copied from the expression, not created for the
  // force.
  force->measures.clear();
}

// The caller owns the result. Null means the type is neither of the fixed ones; checkDirection
// turns that into an error.
MBS_3DUnitVector* MBS_ExpressionForceForms::newFixedDirection(const std::string& type,
                                                              const double* v, MBS_Body* body) {
  if (type == "BodyFixed") return new MBS_3DUnitVector_BodyFixed(v[0], v[1], v[2], body);
  if (type == "SpaceFixed") return new MBS_3DUnitVector_SpaceFixed(v[0], v[1], v[2]);
  return nullptr;
}

// An unknown type is an error of the force, whereas a wrong length only sends a warning to the
// model and leaves the force valid but without load.
void MBS_ExpressionForceForms::checkDirection(IO_DataModelBlock* block, MBS_Force* force,
                                              const MBS_3DUnitVector* unit, const std::string& key,
                                              const std::string& unknownType) {
  if (unit == nullptr) {
    force->appendErrorString(block->getErrorString() + unknownType);
    return;
  }
  const std::string warning = directionNormWarning(block, unit, key);
  if (!warning.empty()) force->appendMessageToModel(warning);
}

// Returns the load value and leaves the direction in v; the two are not multiplied here. It also
// refreshes the measure derivatives for this t, which valueGradient later takes as weights.
double MBS_ExpressionForceForms::evaluateLoad(MBS_FunctionExpression* expression,
                                              MBS_3DUnitVector* direction, double t,
                                              MBS_ModelPhysicalDofVector* q,
                                              MBS_ModelPhysicalDofVector* qd, MBM_DenseVector* v) {
  const double value = expression->evaluate(t);
  expression->computeMeasureDerivatives(t);
  // an invalid direction keeps the last valid one
  direction->getUnitVector(q, qd, v);
  return value;
}

bool MBS_ExpressionForceForms::parameterDerivative(
    MBS_FunctionExpression* expression, const MBM_DenseStandAloneVector* parameterDerivatives,
    const std::string& name, double t, double* derivative) {
  const int j = expression->getIndexOfParameter(name);
  // A name the expression does not use gives a negative index; the result is then false and
  // *derivative stays untouched. The sign is tested before the cast to unsigned.
  if (j < 0 || parameterDerivatives == nullptr ||
      static_cast<unsigned>(j) >= parameterDerivatives->size)
    return false;
  // Has to run before the read below, which goes straight to the expression's own vector.
  expression->computeParameterDerivatives(t);
  *derivative = parameterDerivatives->data[j];
  return true;
}

void MBS_ExpressionForceForms::directionAt(MBS_3DUnitVector* direction, const MBM_DenseVector& last,
                                           MBS_ModelPhysicalDofVector* q,
                                           MBS_ModelPhysicalDofVector* qd, MBM_DenseVector* v,
                                           double* column) {
  // Preset with the last direction, because getUnitVector leaves v alone when it finds no valid
  // one.
  for (unsigned i = 0; i < 3; ++i) v->data[i] = last.data[i];
  direction->getUnitVector(q, qd, v);
  // The copy into a matrix column is optional.
  if (column == nullptr) return;
  for (unsigned i = 0; i < 3; ++i) column[i] = v->data[i];
}

// The pointer leads into the vector's own storage, so writing through it changes v even though v
// is passed as const.
double* MBS_ExpressionForceForms::translationalData(const MBS_ModelPhysicalDofVector* v,
                                                    unsigned b) {
  return v == nullptr ? nullptr : viewData(v->translationalViews, b, 3);
}

// Four values are required, one for each Euler parameter.
double* MBS_ExpressionForceForms::rotationalData(const MBS_ModelPhysicalDofVector* v, unsigned b) {
  return v == nullptr ? nullptr : viewData(v->rotationalViews, b, 4);
}

// Inverse of P = r0 + A0 u for the initial configuration. With r0 = (1, 0, 0), a quarter turn
// about z and P = (3, 0, 0), d is (2, 0, 0); the columns of A0 are (0, 1, 0), (-1, 0, 0) and (0,
// 0, 1), so u = (0, -2, 0).
void MBS_ExpressionForceForms::toLocalPoint(const MBS_Body* body, const double* P, double* u) {
  // u = A0^T (P - r0)
  const double* A0 = body->A0.data;
  const double* r0 = body->r0.data;
  const double d[3] = {P[0] - r0[0], P[1] - r0[1], P[2] - r0[2]};
  for (unsigned i = 0; i < 3; ++i)
    u[i] = A0[3 * i] * d[0] + A0[3 * i + 1] * d[1] + A0[3 * i + 2] * d[2];
}

void MBS_ExpressionForceForms::addToPart(double* part, const double* x, double alpha, unsigned n) {
  // A null part comes from a body without a matching view; its share is skipped, so callers need
  // no check of their own.
  if (part == nullptr) return;
  for (unsigned i = 0; i < n; ++i) part[i] += alpha * x[i];
}

// A null x sets the vector to zero.
void MBS_ExpressionForceForms::setVector3(MBM_DenseVector* v, const double* x) {
  if (v == nullptr || v->data == nullptr || v->size < 3) return;
  for (unsigned i = 0; i < 3; ++i) v->data[i] = x != nullptr ? x[i] : 0.0;
}

// Adds the rotational share of a force F acting at body point u. A change dp moves the point by J
// dp, so the work F^T J dp gives Qp = J^T F, and pointMap supplies J^T as M. The factor s carries
// sign and size, for example -1 for the reaction on the other body. Qp is overwritten, while the
// rows in out are added to.
void MBS_ExpressionForceForms::addPointMoment(const double* p, const double* u,
                                              const MBM_DenseVector& F, double s,
                                              MBM_GeneralDenseMatrix* M, MBM_DenseVector* Qp,
                                              MBS_ModelPhysicalDofVector* out, unsigned b) {
  pointMap(p, u, M->data);
  M->matVecMult(F, *Qp, false, s, 0.0);
  addToPart(rotationalData(out, b), Qp->data, 1.0, 4);
}

// Adds a moment s about the global axis a to the Euler parameter rows: Qp = s G2^T a, three
// components in and four out. The commons must belong to the state being evaluated.
void MBS_ExpressionForceForms::addAxisMoment(const MBS_BodyCommons* commons,
                                             const MBM_DenseVector& a, double s,
                                             MBM_DenseVector* Qp, MBS_ModelPhysicalDofVector* out,
                                             unsigned b) {
  commons->formLaterTerms();
  commons->G2.matVecMult(a, *Qp, true, s, 0.0);
  addToPart(rotationalData(out, b), Qp->data, 1.0, 4);
}

// Recovers a global torque from Euler parameter forces. For unit parameters Gbar Gbar^T = I, so a
// body torque n gives Q_p = 2 Gbar^T n and 2 Gbar Q_p = 4 n. That is where the factor 0.25 comes
// from; A then turns n into global axes.
void MBS_ExpressionForceForms::eulerForceToTorque(const MBS_BodyCommons* commons, const double* Qp,
                                                  double* work, double* torque) {
  const double* A = commons->A.data;
  const double* Gb2 = commons->Gbar2.data;
  // work = 2 Gbar Q_p, torque = 0.25 A work
  for (unsigned i = 0; i < 3; ++i)
    work[i] = Gb2[i] * Qp[0] + Gb2[i + 3] * Qp[1] + Gb2[i + 6] * Qp[2] + Gb2[i + 9] * Qp[3];
  for (unsigned i = 0; i < 3; ++i)
    torque[i] = 0.25 * (A[i] * work[0] + A[i + 3] * work[1] + A[i + 6] * work[2]);
}

void MBS_ExpressionForceForms::pointMap(const double* p, const double* u, double* M) {
  // M = J(p, u)^T
  double J[12];
  // J is 3 x 4 and M is 4 x 3, both by columns, so the loop below transposes: with i = 1 and k =
  // 2, J[7] goes to M[6].
  MBS_EulerParameterForms::rotatedVectorDerivative(p, u, J);
  for (unsigned i = 0; i < 3; ++i)
    for (unsigned k = 0; k < 4; ++k) M[k + 4 * i] = J[i + 3 * k];
}

// The rotation matrix is quadratic in p, so the second derivative is constant and p is not an
// argument. Note that the vectors change places in the call: w comes first there.
void MBS_ExpressionForceForms::leverHessian(const double* u, const double* w, double* K) {
  // M(p, u) w = d(w^T A(p) u)/dp, so K = d^2(w^T A(p) u)/dp^2
  MBS_EulerParameterForms::bilinearHessian(w, u, K);
}

// Fetches the four blocks of translation (0) and rotation (1) rows and columns; modal blocks are
// left out. The outputs are set even when false is returned, and some of them are then null.
bool MBS_ExpressionForceForms::rigidBlocks(MBS_GeneralBodyBodyMatrix* piece,
                                           MBM_DenseStandAloneMatrix** tt,
                                           MBM_DenseStandAloneMatrix** tr,
                                           MBM_DenseStandAloneMatrix** rt,
                                           MBM_DenseStandAloneMatrix** rr) {
  *tt = piece->blocks[0][0];
  *tr = piece->blocks[0][1];
  *rt = piece->blocks[1][0];
  *rr = piece->blocks[1][1];
  return *tt != nullptr && *tr != nullptr && *rt != nullptr && *rr != nullptr;
}

// Derives the rotational rows from the translational ones. Since Qp = M F, the part due to the
// change of F is M times the force derivative, so tt and tr must be complete before the call. The
// part due to the change of M comes from addLeverHessian.
void MBS_ExpressionForceForms::pointMapRows(const double* p, const double* u,
                                            MBM_GeneralDenseMatrix* M,
                                            MBM_MatMultWorkspace* workspace,
                                            const MBM_DenseMatrix& tt, const MBM_DenseMatrix& tr,
                                            MBM_DenseMatrix* rt, MBM_DenseMatrix* rr) {
  pointMap(p, u, M->data);
  // The final factor 0.0 overwrites rt and rr, so anything added to them has to come after this
  // call.
  workspace->matMatMult(*M, tt, *rt, false, false, 1.0, 0.0);
  workspace->matMatMult(*M, tr, *rr, false, false, 1.0, 0.0);
}

// Adds the change of the lever map with the force held at w = scale * e. M depends only on the row
// body's own parameters, so this term belongs to the piece whose column body is that same body.
// Call it after pointMapRows, which would otherwise erase it.
void MBS_ExpressionForceForms::addLeverHessian(const double* u, double scale, const double* e,
                                               MBM_DenseStandAloneVector* w,
                                               MBM_SymmetricDenseMatrix* K, MBM_DenseMatrix* rr) {
  for (unsigned i = 0; i < 3; ++i) w->data[i] = scale * e[i];
  leverHessian(u, w->data, K->data);
  rr->matMatAdd(*K, *rr, false, false, 1.0, 1.0);
}

// Stops at the first measure that touches a body with modal coordinates; label is not written when
// there is none. Such measures are refused because the gradients here have only seven columns for
// each body.
bool MBS_ExpressionForceForms::findModalMeasure(const std::vector<MBS_Measure*>& measures,
                                                std::string* label) {
  for (const MBS_Measure* m : measures) {
    if (m == nullptr) continue;
    for (const MBS_Body* b : m->bodies) {
      if (b != nullptr && b->numFlexDof > 0) {
        *label = m->label;
        return true;
      }
    }
  }
  return false;
}

std::string MBS_ExpressionForceForms::modalMeasureMessage(IO_DataModelBlock* block,
                                                          const std::string& label) {
  return block->getErrorString() + "ERROR: Measure <" + label +
         "> depends on a body with modal coordinates, which force and torque expressions do "
         "not support!\n";
}

// The flags are only raised, never cleared, so the caller must initialize them and may pass needsQ
// already true, as createPieces does for row bodies.
void MBS_ExpressionForceForms::measureDependence(const std::vector<MBS_Measure*>& measures,
                                                 unsigned k, bool* needsQ, bool* needsQd) {
  for (const MBS_Measure* m : measures) {
    if (m == nullptr) continue;
    for (const MBS_Body* b : m->bodies) {
      if (b == nullptr || b->bodyIndex != k) continue;
      // level 2 (accelerations) adds no piece
      if (m->derivativeLevel == 0 || m->derivativeLevel == 1) *needsQ = true;
      // A velocity measure depends on positions as well, so level 1 raises both flags, while level
      // 0 raises only needsQ.
      if (m->derivativeLevel == 1) *needsQd = true;
    }
  }
}

// The product rule term in which the load value changes and the direction stands still. It fills a
// 3 x 7 array: with s = 2, e = (0, 0, 1) and g[3] = 5, out[11] becomes 10.
void MBS_ExpressionForceForms::scaledOuterProduct(double s, const double* e, const double* g,
                                                  double* out) {
  for (unsigned j = 0; j < 7; ++j)
    for (unsigned i = 0; i < 3; ++i) out[i + 3 * j] = s * e[i] * g[j];
}

// The other product rule term: the direction changes and the load value, passed as scale, stands
// still.
void MBS_ExpressionForceForms::directionDerivative(MBS_3DUnitVector* direction, bool velocityLevel,
                                                   MBS_ModelPhysicalDofVector* q,
                                                   MBS_ModelPhysicalDofVector* qd, unsigned c,
                                                   double scale, MBM_DenseMatrix* out) {
  if (velocityLevel)
    direction->getUnitVector_qd(q, qd, c, out);
  else
    direction->getUnitVector_q(q, qd, c, out);
  // Scales the whole matrix, so other terms must not be in out yet; add them afterwards.
  out->scaleInPlace(scale);
}

// Relies on the createPieces layout with two row bodies: entry 5 is the second row body with
// column body 2. The count must not exceed the list lengths, and each piece that is not null must
// be an MBS_BodyBodyForce_Qe_X, because the casts are unchecked.
void MBS_ExpressionForceForms::updateBodyBodyPieces(MBS_Force* force, unsigned count, double t,
                                                    MBS_ModelPhysicalDofVector* q,
                                                    MBS_ModelPhysicalDofVector* qd,
                                                    MBS_ModelPhysicalDofVector* qdd) {
  // entry i belongs to column body i / 2
  for (unsigned i = 0; i < count; ++i) {
    if (force->Qe_qPieces[i] != nullptr)
      static_cast<MBS_BodyBodyForce_Qe_X*>(force->Qe_qPieces[i])
          ->updateForColumnBody(t, q, qd, qdd, nullptr, i / 2);
    if (force->Qe_qdPieces[i] != nullptr)
      static_cast<MBS_BodyBodyForce_Qe_X*>(force->Qe_qdPieces[i])
          ->updateForColumnBody(t, q, qd, qdd, nullptr, i / 2);
  }
}

// Chain rule for the load value: the gradient by the coordinates or velocities of body c is the
// sum of each measure derivative times that measure's row. Weights 2 and -1 with row entries 3 and
// 4 give 2. The weights must be current, so the measure derivatives have to be computed for the
// same state first.
void MBS_ExpressionForceForms::valueGradient(
    const std::vector<MBS_Measure*>& measures, const MBM_DenseStandAloneVector* weights,
    bool velocityLevel, double t, MBS_ModelPhysicalDofVector* q, MBS_ModelPhysicalDofVector* qd,
    MBS_ModelPhysicalDofVector* qdd, MBS_ModelConstraintDofVector* lambda, unsigned c,
    MBM_DenseMatrix* measureRow, MBM_DenseMatrix* g) {
  // Cleared before the exit below, so an expression without weights yields a zero gradient.
  for (unsigned j = 0; j < 7; ++j) g->data[j] = 0.0;
  if (weights == nullptr) return;
  // The shorter of the two lists sets the limit, so neither is read past its end.
  for (unsigned i = 0; i < measures.size() && i < weights->size; ++i) {
    MBS_Measure* m = measures[i];
    if (m == nullptr) continue;
    if (velocityLevel)
      m->getMeasure_qd(t, q, qd, qdd, lambda, c, measureRow);
    else
      m->getMeasure_q(t, q, qd, qdd, lambda, c, measureRow);
    // g += w_i row_i
    const double w = weights->data[i];
    for (unsigned j = 0; j < 7; ++j) g->data[j] += w * measureRow->data[j];
  }
}

// Returns an empty string when there is nothing to report, which checkDirection takes as no
// warning.
std::string MBS_ExpressionForceForms::directionNormWarning(IO_DataModelBlock* block,
                                                           const MBS_3DUnitVector* unit,
                                                           const std::string& key) {
  if (unit == nullptr || unit->isUnitNorm()) return "";
  const std::string kind = unit->getClassName();
  // Only the fixed kinds take their vector from the input file, so a computed direction such as a
  // line of sight gives no warning.
  if (kind != "MBS_3DUnitVector_SpaceFixed" && kind != "MBS_3DUnitVector_BodyFixed") return "";
  return block->getErrorString() + "WARNING: Key <" + key +
         "> is not a unit vector (its length differs from 1 by 1e-5 or more), so the element "
         "applies no load! Please check your input file!\n";
}
