/*
 * Ties two different bodies together by one set of constraint rows and turns the multipliers of
 * those rows into forces on both. The constructor settles the bodies and takes over their indices
 * and group sizes. The derived constraint then hands its matrix pieces to setPieces, which needs
 * those indices, and releases them through deletePieces. For forces and velocity terms, each body
 * goes through the same base helpers with its own piece and index, so the two contributions add up
 * in the output.
 */
#include "MBS_BodyBodyConstraint.h"

#include <vector>

#include "IO_DataModelBlock.h"
#include "MBM_DenseSubVector.h"
#include "MBS_Body.h"
#include "MBS_GeneralBodyBodyMatrix.h"
#include "MBS_General_CqT.h"
#include "MBS_ModelConstraintDofVector.h"
#include "MBS_ModelPhysicalDofVector.h"

// A null block or a reported error leaves the indices, group sizes and piece pointers at the zeros
// set here, and no work vector is made.
MBS_BodyBodyConstraint::MBS_BodyBodyConstraint(IO_DataModelBlock* block, MBS_Model* model,
                                               unsigned constraintIndex, unsigned nEquations,
                                               const MBS_ExtConstraint* sameBlock)
    : MBS_ExtConstraint(block, model, constraintIndex, nEquations, sameBlock),
      bodyCommons1(nullptr),
      bodyIndex1(0),
      workGroups1{0, 0, 0},
      CqT_1(nullptr),
      CqTdT_1(nullptr),
      CqTLe_q_11(nullptr),
      CqTLe_q_12(nullptr),
      bodyCommons2(nullptr),
      bodyIndex2(0),
      workGroups2{0, 0, 0},
      CqT_2(nullptr),
      CqTdT_2(nullptr),
      CqTLe_q_21(nullptr),
      CqTLe_q_22(nullptr) {
  if (block == nullptr) return;
  // the base found two different bodies: reading "BodyIDs" again finds the same
  if (!baseFoundBoth()) findBodiesAgain(block);
  // From here on both bodies are known and distinct; a refused constraint keeps bodyEntries at 0
  // for both.
  if (!errorString.empty()) return;

  setUpBodyData(bodies[0], &bodyCommons1, &bodyIndex1, nullptr, workGroups1);
  setUpBodyData(bodies[1], &bodyCommons2, &bodyIndex2, nullptr, workGroups2);
  // Several rows cannot take the direct single-column path of the base, so the vectors are made up
  // front. The sizes come from the groups filled just above: 3 + 4 + 6 coordinates give 13
  // entries.
  if (nEquations > 1) {
    workVector1.reset(new MBM_DenseStandAloneVector(bodyEntries(0), 0.0));
    workVector2.reset(new MBM_DenseStandAloneVector(bodyEntries(1), 0.0));
  }
}

// The null test on body 2 also catches the ground: the base accepts "0" and leaves that body null
// without an error.
bool MBS_BodyBodyConstraint::baseFoundBoth() const {
  return errorString.empty() && bodies[0] != nullptr && bodies[1] != nullptr &&
         bodies[0] != bodies[1];
}

void MBS_BodyBodyConstraint::findBodiesAgain(IO_DataModelBlock* block) {
  // the base has reported its problems already; they are reported once more here
  std::vector<std::string> ids;
  block->getValue("BodyIDs", &ids);
  if (block->isErrorOccured() || ids.size() != 2) {
    appendErrorString(block->getErrorString());
    return;
  }
  // Both lookups run even if the first fails, so two missing bodies are both reported, whereas the
  // base stops at the first.
  bodies[0] = findBody(owner, ids[0]);
  if (bodies[0] == nullptr)
    appendErrorString(block->getErrorString() +
                      bodyNotFoundText("ERROR: Body1 not found using bodyID: ", ids[0]));
  bodies[1] = findBody(owner, ids[1]);
  if (bodies[1] == nullptr)
    appendErrorString(block->getErrorString() +
                      bodyNotFoundText("ERROR: Body2 not found using bodyID: ", ids[1]));
  // The null test keeps two missing bodies from being reported as one and the same body.
  if (bodies[0] != nullptr && bodies[0] == bodies[1])
    appendErrorString(
        block->getErrorString() +
        "ERROR: Body1 and Body2 must be different bodies, both use bodyID: " + ids[0] + "!\n");
}

MBS_BodyBodyConstraint::~MBS_BodyBodyConstraint() = default;

// Call this after the constructor has set the body indices, since they are copied into the lists.
// Pieces from an earlier call are not deleted, only replaced.
void MBS_BodyBodyConstraint::setPieces(MBS_General_CqT* cqt1, MBS_General_CqT* cqt2,
                                       MBS_General_CqT* cqtdt1, MBS_General_CqT* cqtdt2,
                                       MBS_GeneralBodyBodyMatrix* cqtleq11,
                                       MBS_GeneralBodyBodyMatrix* cqtleq12,
                                       MBS_GeneralBodyBodyMatrix* cqtleq21,
                                       MBS_GeneralBodyBodyMatrix* cqtleq22) {
  CqTLe_q_11 = cqtleq11;
  CqTLe_q_12 = cqtleq12;
  CqTLe_q_21 = cqtleq21;
  CqTLe_q_22 = cqtleq22;
  // empty slots are not registered; each list is filled in one allocation
  MBS_GeneralBodyBodyMatrix* const slots[4] = {cqtleq11, cqtleq12, cqtleq21, cqtleq22};
  const unsigned slotRows[4] = {bodyIndex1, bodyIndex1, bodyIndex2, bodyIndex2};
  const unsigned slotCols[4] = {bodyIndex1, bodyIndex2, bodyIndex1, bodyIndex2};
  MBS_GeneralBodyBodyMatrix* pieces[4];
  unsigned rowBodies[4], colBodies[4];
  unsigned n = 0;
  // Packs the filled slots to the front while keeping piece, row body and column body in step.
  // With bodies 2 and 5 and only slots 11 and 22 filled, n ends at 2 and both index lists read 2,
  // 5.
  for (int k = 0; k < 4; ++k) {
    if (slots[k] == nullptr) continue;
    pieces[n] = slots[k];
    rowBodies[n] = slotRows[k];
    colBodies[n] = slotCols[k];
    ++n;
  }
  CqTLe_qPieces.assign(pieces, pieces + n);
  CqTLe_qRowBodyIndices.assign(rowBodies, rowBodies + n);
  CqTLe_qColBodyIndices.assign(colBodies, colBodies + n);
  CqT_1 = cqt1;
  CqT_2 = cqt2;
  // Null entries are kept here, unlike above, so that position 0 stays body 1 and position 1 stays
  // body 2.
  CqTPieces = {cqt1, cqt2};
  CqTBodyIndices = {bodyIndex1, bodyIndex2};
  CqTdT_1 = cqtdt1;
  CqTdT_2 = cqtdt2;
  CqTdTPieces = {cqtdt1, cqtdt2};
}

// Slots left null are harmless to delete. The members and the base lists keep their old pointers,
// so call this once and use no piece afterwards.
void MBS_BodyBodyConstraint::deletePieces() {
  delete CqT_1;
  delete CqTdT_1;
  delete CqTLe_q_11;
  delete CqTLe_q_12;
  delete CqT_2;
  delete CqTdT_2;
  delete CqTLe_q_21;
  delete CqTLe_q_22;
}

void MBS_BodyBodyConstraint::getConstraintForces(MBS_ModelConstraintDofVector* lambda,
                                                 MBS_ModelPhysicalDofVector* out) {
  addForcesOfBody(CqT_1, bodyIndex1, workVector1, workGroups1, lambda, out);
  addForcesOfBody(CqT_2, bodyIndex2, workVector2, workGroups2, lambda, out);
}

void MBS_BodyBodyConstraint::addForcesOfBody(MBS_General_CqT* CqT, unsigned bodyIndex,
                                             std::unique_ptr<MBM_DenseStandAloneVector>& work,
                                             const unsigned* groups,
                                             MBS_ModelConstraintDofVector* lambda,
                                             MBS_ModelPhysicalDofVector* out) {
  // False means that a work vector of the right size is lacking and that out is still untouched,
  // so the second call below cannot add the forces twice.
  if (addConstraintForcesOfBody(CqT, bodyIndex, work.get(), groups, lambda, out)) return;
  work.reset(new MBM_DenseStandAloneVector(groups[0] + groups[1] + groups[2], 0.0));
  addConstraintForcesOfBody(CqT, bodyIndex, work.get(), groups, lambda, out);
}

void MBS_BodyBodyConstraint::getAndUpdateConstraints(double, MBS_ModelPhysicalDofVector*,
                                                     MBS_ModelPhysicalDofVector*,
                                                     MBS_ModelPhysicalDofVector*,
                                                     MBS_ModelConstraintDofVector*) {}

void MBS_BodyBodyConstraint::getCqdT_Mult_Qd(MBS_ModelPhysicalDofVector* q,
                                             MBS_ModelPhysicalDofVector* qd,
                                             MBS_ModelPhysicalDofVector* qdd,
                                             MBS_ModelConstraintDofVector* c) {
  // The rows are cleared once, before both bodies, because each helper call adds to them.
  MBM_DenseVector* rows = clearedRows(c);
  if (rows == nullptr) return;
  addCqdTMultQdOfBody(CqTdT_1, bodyIndex1, q, qd, qdd, rows);
  addCqdTMultQdOfBody(CqTdT_2, bodyIndex2, q, qd, qdd, rows);
}
