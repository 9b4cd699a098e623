/*
 * Reads a constraint's frame and bodies from its data block and provides the per-body arithmetic
 * that derived constraints build on. The constructor expresses the global frame in body 1's
 * initial frame, or shares the frame of a constraint already built from the same block. Forces go
 * from the multipliers through the transposed Jacobian blocks into a body's part of the output,
 * and velocity terms go the opposite way into the constraint rows. The helpers check sizes and
 * indices first and skip what does not fit. The virtual methods at the end are mostly empty
 * defaults.
 */
#include "MBS_ExtConstraint.h"

#include <algorithm>

#include "IO_DataModelBlock.h"
#include "MBM_DenseSubVector.h"
#include "MBS_Body.h"
#include "MBS_ConstraintCommons.h"
#include "MBS_General_CqT.h"
#include "MBS_InternalModel.h"
#include "MBS_ModelConstraintDofVector.h"
#include "MBS_ModelPhysicalDofVector.h"

namespace {

// Column-major storage: entry (i, j) sits at i + 3 * j, so the ones land at 0, 4 and 8.
void setIdentity(double* m) {
  for (unsigned j = 0; j < 3; ++j)
    for (unsigned i = 0; i < 3; ++i) m[i + 3 * j] = (i == j) ? 1.0 : 0.0;
}

}  // namespace

MBS_ExtConstraint::MBS_ExtConstraint(IO_DataModelBlock* block, MBS_Model* model,
                                     unsigned constraintIndex, unsigned nEquations,
                                     const MBS_ExtConstraint* sameBlock)
    : MBS_ModelObject(block, model),
      numOfConstraintEquations(nEquations),
      bodies{},
      constraintIndex(constraintIndex),
      kinematics(MBS_KinematicsScratch::shared()),
      commons(nullptr),
      frame(takesOver(block, sameBlock) ? sameBlock->frame : std::make_shared<FrameTerms>()) {
  // One array of 24 holds the whole frame: location at 0 to 2, orientation at 3 to 11, local
  // location at 12 to 14, local orientation at 15 to 23. The four members only point into it.
  double* values = frame->values;
  location.data = values;
  orientation.data = values + 3;
  localLocation.data = values + 12;
  localOrientation.data = values + 15;
  // The return must come before the identities are written, because the array belongs to sameBlock
  // as well and its finished frame would be overwritten.
  if (takesOver(block, sameBlock)) {
    bodies = sameBlock->bodies;
    return;
  }
  setIdentity(orientation.data);
  setIdentity(localOrientation.data);
  if (block == nullptr) return;

  if (block->hasKey("Location")) block->getValue("Location", location.data, IO_DOUBLE_VECTOR_3);
  if (block->hasKey("ConstraintOrientation")) {
    // nine numbers column by column; the columns are the constraint axes
    block->getValue("ConstraintOrientation", orientation.data, IO_DOUBLE_MATRIX_3X3);
    MBM_GeneralDenseMatrix axes(orientation.data, 3, 3);
    MBS_Math::performOrthonormalization(&axes);
  }
  std::vector<std::string> ids;
  block->getValue("BodyIDs", &ids);
  // The block's error state is tested once, after the reads above, and before any identifier is
  // used.
  if (block->isErrorOccured() || ids.size() != 2) {
    appendErrorString(block->getErrorString());
    return;
  }

  bodies[0] = findBody(model, ids[0]);
  if (bodies[0] == nullptr) {
    appendErrorString(block->getErrorString() +
                      bodyNotFoundText("ERROR: Body1 not found using bodyID: ", ids[0]));
    return;
  }
  // "0" is the ground: body 2 stays null
  if (ids[1] != "0") {
    bodies[1] = findBody(model, ids[1]);
    if (bodies[1] == nullptr) {
      appendErrorString(block->getErrorString() +
                        bodyNotFoundText("ERROR: Body2 not found using bodyID: ", ids[1]));
      return;
    }
  }

  // u = A0^T (location - r0), M = A0^T orientation, in body 1's initial frame
  MBS_Body* body1 = bodies[0];
  // u lies on the storage of localLocation, so the transformed vector lands in the shared frame
  // directly.
  MBM_DenseVectorExternalField u(3, localLocation.data);
  kinematics.transformVector(3, location.data, body1->r0.data, &body1->A0, &u);
  const double* A0 = body1->A0.data;
  // Entry (i, j) is the dot product of column i of A0 and column j of orientation, which gives the
  // transpose without forming it. For a quarter turn about z, A0 starts 0, 1, 0, -1; with an
  // identity orientation, entry (0, 1) becomes 1 and entry (1, 0) becomes -1.
  for (unsigned j = 0; j < 3; ++j)
    for (unsigned i = 0; i < 3; ++i)
      localOrientation.data[i + 3 * j] = A0[3 * i] * orientation.data[3 * j] +
                                         A0[3 * i + 1] * orientation.data[3 * j + 1] +
                                         A0[3 * i + 2] * orientation.data[3 * j + 2];
}

// Neither the bodies nor commons are deleted here; commons is left to the derived constraint that
// created it. The frame values go when the last constraint sharing them is destroyed.
MBS_ExtConstraint::~MBS_ExtConstraint() = default;

bool MBS_ExtConstraint::hasRequiredLocation(IO_DataModelBlock* block) {
  if (block->hasKey("Location")) return true;
  // reading the missing key leaves its text in the block
  double unused[3];
  block->getValue("Location", unused, IO_DOUBLE_VECTOR_3);
  appendErrorString(block->getErrorString());
  return false;
}

// The class name is checked before the cast because a static_cast does no check of its own, and
// getBodyByID is called on the internal model type.
MBS_Body* MBS_ExtConstraint::findBody(MBS_Model* model, const std::string& id) {
  if (model == nullptr || !MBS_hasClassName<MBS_InternalModel>(*model, "MBS_InternalModel"))
    return nullptr;
  return static_cast<MBS_InternalModel*>(model)->getBodyByID(id);
}

void MBS_ExtConstraint::setUpBodyData(MBS_Body* body, MBS_BodyCommons** bodyCommons,
                                      unsigned* bodyIndex, MBM_DenseStandAloneVector* work,
                                      unsigned* groups) {
  // A null body leaves all outputs as they were, so callers must have initialised them.
  if (body == nullptr) return;
  *bodyCommons = body->commons;
  *bodyIndex = body->bodyIndex;
  groups[0] = body->numTransDof;
  groups[1] = body->numRotDof;
  groups[2] = body->numFlexDof;
  if (work == nullptr) return;
  // a work vector of that size already is only cleared
  const unsigned n = groups[0] + groups[1] + groups[2];
  if (work->size == n && work->data != nullptr)
    std::fill(work->data, work->data + n, 0.0);
  else
    work->allocate(n, 0.0);
}

// True means that nothing is left to do, which includes input that is missing or does not fit;
// false asks the caller for a work vector of the full size and a second call.
bool MBS_ExtConstraint::addConstraintForcesOfBody(MBS_General_CqT* CqT, unsigned bodyIndex,
                                                  MBM_DenseStandAloneVector* work,
                                                  const unsigned* groups,
                                                  MBS_ModelConstraintDofVector* lambda,
                                                  MBS_ModelPhysicalDofVector* out) {
  if (CqT == nullptr || lambda == nullptr || out == nullptr) return true;
  if (constraintIndex >= lambda->externalViews.size() || bodyIndex >= out->bodyViews.size())
    return true;
  const MBM_DenseVector* lambdaC = lambda->externalViews[constraintIndex];
  MBM_DenseVector* outBody = out->bodyViews[bodyIndex];
  const unsigned entries = groups[0] + groups[1] + groups[2];
  if (lambdaC == nullptr || outBody == nullptr || outBody->size != entries) return true;

  if (lambdaC->size == 1 && addSingleEquationForces(CqT, lambdaC->data[0], outBody)) return true;
  if (work == nullptr || work->size != entries) return false;

  // work_k = B_k lambda_c, k = t, r, f
  std::fill(work->data, work->data + work->size, 0.0);
  // The offset marks where each group starts in the body's coordinates: sizes 3, 4 and 6 start at
  // 0, 3 and 7.
  unsigned offset = 0;
  for (unsigned k = 0; k < 3; ++k) {
    const unsigned rows = groups[k];
    const MBM_DenseStandAloneMatrix* B = CqT->blocks[k];
    const bool hasGroup = k < 2 || rows > 0;
    // A block that is absent or has other dimensions is skipped, and its group stays at the zeros
    // filled in above. A block row (1, 4) with multipliers (2, -1) yields 1 * 2 + 4 * -1 = -2.
    if (hasGroup && B != nullptr && B->numRows == rows && B->numCols == lambdaC->size) {
      MBM_DenseSubVector part(rows, offset, *work);
      B->matVecMult(*lambdaC, part, false, 1.0, 0.0);
    }
    // Advances for skipped groups too; otherwise the next group's forces would land on the wrong
    // coordinates.
    offset += rows;
  }
  // out.body += work
  for (unsigned i = 0; i < work->size; ++i) outBody->data[i] += work->data[i];
  return true;
}

bool MBS_ExtConstraint::addSingleEquationForces(const MBS_General_CqT* CqT, double lambda0,
                                                MBM_DenseVector* outBody) {
  // a piece laid out like the body: groups t, r, f one after the other
  const unsigned* rows = CqT->rowsOfKind;
  if (rows[0] + rows[1] + rows[2] != outBody->size) return false;
  // one column; a diagonal block is square, so with one column it is 1 x 1 and reads the same
  for (unsigned k = 0; k < 3; ++k) {
    // All blocks are checked before anything is added, so a false return leaves outBody unchanged
    // and the caller can fall back to the work vector. A null block is allowed and adds nothing.
    const MBM_DenseStandAloneMatrix* B = CqT->blocks[k];
    if (B != nullptr && (B->numRows != rows[k] || B->numCols != 1)) return false;
  }
  // out.body_k += B_k lambda_0: the sum the work vector would give, without it
  const double* values[3];
  for (unsigned k = 0; k < 3; ++k)
    values[k] = CqT->blocks[k] != nullptr ? CqT->blocks[k]->data : nullptr;
  // With rows 3, 4, 0, lambda0 = 2 and a translational column (1, 0, 5), the first three entries
  // grow by 2, 0 and 10.
  addRowForces(values, rows, lambda0, outBody->data);
  return true;
}

// Callers add to the returned rows, so stale values from an earlier evaluation must be gone first.
// The pointer refers to the rows inside c, not to a copy.
MBM_DenseVector* MBS_ExtConstraint::clearedRows(MBS_ModelConstraintDofVector* c) const {
  if (c == nullptr || constraintIndex >= c->externalViews.size()) return nullptr;
  MBM_DenseVector* rows = c->externalViews[constraintIndex];
  if (rows == nullptr) return nullptr;
  std::fill(rows->data, rows->data + rows->size, 0.0);
  return rows;
}

void MBS_ExtConstraint::addCqdTMultQdOfBody(MBS_General_CqT* CqTdT, unsigned bodyIndex,
                                            MBS_ModelPhysicalDofVector* q,
                                            MBS_ModelPhysicalDofVector* qd,
                                            MBS_ModelPhysicalDofVector* qdd,
                                            MBM_DenseVector* outRows) {
  // A body without such a piece contributes nothing, and the rows keep what the other body has
  // added.
  if (CqTdT == nullptr || qd == nullptr || outRows == nullptr) return;
  if (bodyIndex >= qd->bodyViews.size()) return;
  // The blocks are brought to the current state before they are read below; the time passed is a
  // constant 0.
  CqTdT->update(0.0, q, qd, qdd);
  // out_c += D_k^T qd_k, k = t, r, f
  const MBM_DenseVector* parts[3] = {qd->translationalViews[bodyIndex],
                                     qd->rotationalViews[bodyIndex], qd->flexibleViews[bodyIndex]};
  for (unsigned k = 0; k < 3; ++k) {
    // D has one row per body coordinate and one column per constraint equation, hence the
    // transposed product. It adds to outRows: a column (1, 2, 0) with velocities (3, 1, 5) adds 3
    // + 2 = 5 to its equation.
    const MBM_DenseStandAloneMatrix* D = CqTdT->blocks[k];
    if (D == nullptr || parts[k] == nullptr || D->numRows != parts[k]->size ||
        D->numCols != outRows->size)
      continue;
    D->matVecMult(*parts[k], *outRows, true, 1.0, 1.0);
  }
}

void MBS_ExtConstraint::getConstraintForces(MBS_ModelConstraintDofVector*,
                                            MBS_ModelPhysicalDofVector*) {}

void MBS_ExtConstraint::setTimeOfLastSuccessfulStep(double) {}

void MBS_ExtConstraint::getAndUpdateConstraints(double, MBS_ModelPhysicalDofVector* q,
                                                MBS_ModelPhysicalDofVector* qd,
                                                MBS_ModelPhysicalDofVector* qdd,
                                                MBS_ModelConstraintDofVector*) {
  // The commons get null in place of the multipliers here, so an override of update must not rely
  // on them in this stage.
  if (commons != nullptr) commons->update(q, qd, qdd, nullptr);
}

// The rows of c are left as they are, not set to zero; the same holds for the two time derivatives
// below.
void MBS_ExtConstraint::getCqdT_Mult_Qd(MBS_ModelPhysicalDofVector*, MBS_ModelPhysicalDofVector*,
                                        MBS_ModelPhysicalDofVector*,
                                        MBS_ModelConstraintDofVector*) {}

void MBS_ExtConstraint::get_C_t(double, MBS_ModelPhysicalDofVector*, MBS_ModelPhysicalDofVector*,
                                MBS_ModelPhysicalDofVector*, MBS_ModelConstraintDofVector*) {}

void MBS_ExtConstraint::get_C_t_order2(double, MBS_ModelPhysicalDofVector*,
                                       MBS_ModelPhysicalDofVector*, MBS_ModelPhysicalDofVector*,
                                       MBS_ModelConstraintDofVector*) {}

// The eight output vectors keep whatever the caller put in them.
void MBS_ExtConstraint::getConstraintForcesAndTorques4ResultFile(
    MBS_ModelPhysicalDofVector*, MBS_ModelPhysicalDofVector*, MBS_ModelPhysicalDofVector*,
    MBS_ModelConstraintDofVector*, MBM_DenseVector*, MBM_DenseVector*, MBM_DenseVector*,
    MBM_DenseVector*, MBM_DenseVector*, MBM_DenseVector*, MBM_DenseVector*, MBM_DenseVector*) {}

void MBS_ExtConstraint::recomputeRunIn() {}
