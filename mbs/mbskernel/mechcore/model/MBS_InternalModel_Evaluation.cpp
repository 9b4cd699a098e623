/*
 * Evaluates the model at a given state: it updates the terms of bodies and constraints, forms the
 * constraint rows and brings the pieces of the Jacobian up to date. The walks run over flat lists
 * of pointers that makeEvaluationLists draws from the objects, remade when evaluationListsFit
 * fails. A second layer of entries, made per vector layout, lets the two lock types work straight
 * on the whole vectors, while other constraints go through their own calls. Constraint rows must
 * be formed before the C_q^T pieces, which read the terms of the last residual. The line lists
 * beside the work lists only bring memory in early and do not affect results.
 */
#include "MBS_InternalModel.h"

#include <algorithm>
#include <cstdint>
#include <typeinfo>

#include "MBS_ConstraintCommons.h"
#include "MBS_EulerParameterForms.h"
#include "MBS_Force.h"
#include "MBS_InternalModel_Views.h"
#include "MBS_Measure.h"
#include "MBS_RiBo_PAI_CqT.h"
#include "MBS_RiBo_RiBo_RotFix.h"
#include "MBS_RiBo_RiBo_TransFix.h"
#include "MBS_RigidBody_EulerP_PAI.h"
#include "MBS_RigidBody_EulerP_PAI_Commons.h"
#include "MBS_RigidBody_EulerP_PAI_MassMatrix.h"

namespace {

// prefetches the view of body b and the values of the view of body c (c < b), where they exist
void fetchView(const std::vector<MBM_DenseSubVector*>& views, std::size_t b, std::size_t c) {
  // The view of b serves only as an address to prefetch, so a null one needs no test. The view of
  // c is really read for its data pointer, hence the null test on the next line.
  if (b < views.size()) __builtin_prefetch(views[b]);
  if (c < views.size() && views[c] != nullptr) __builtin_prefetch(views[c]->data);
}

}  // namespace

// ---- state updates ----

void MBS_InternalModel::updateMeasures(double t, MBS_ModelPhysicalDofVector* q,
                                       MBS_ModelPhysicalDofVector* qd,
                                       MBS_ModelPhysicalDofVector* qdd) {
  for (MBS_Measure* measure : measures) measure->evaluate(t, q, qd, qdd, nullptr);
}

// Collects the columns of the body's inner C_q^T piece so that a row kernel can apply one
// multiplier to them directly. Each early return leaves plain false, possibly with some of the
// values already set, so plain has to be tested before the term is used.
MBS_InternalModel::InnerRowForceTerm MBS_InternalModel::innerRowForceTerm(const MBS_Body* body,
                                                                          unsigned lambdaIndex,
                                                                          unsigned outStart) {
  InnerRowForceTerm inner{{{nullptr, nullptr, nullptr},
                           {body->numTransDof, body->numRotDof, body->numFlexDof},
                           lambdaIndex,
                           outStart,
                           nullptr},
                          false};
  RowForceTerm& term = inner.term;
  const MBS_General_CqT* CqT = body->innerCqT;
  // The term carries a single lambdaIndex, so a body with no inner row or with several cannot be
  // described by it.
  if (CqT == nullptr || body->numInnerConstraintDof != 1) return inner;
  for (unsigned k = 0; k < 3; ++k) {
    const MBM_DenseStandAloneMatrix* B = CqT->blocks[k];
    // A missing block or an empty coordinate group has nothing to add. Its value pointer stays
    // null and the body can still count as plain.
    if (B == nullptr || term.rows[k] == 0) continue;
    // a column of 3 or 4 rows, whose product the row kernel repeats exactly
    if (B->numCols != 1 || B->numRows != term.rows[k] || (B->numRows != 3 && B->numRows != 4) ||
        B->isDiagonal() || B->isSubMatrix() || B->data == nullptr)
      return inner;
    // The pointer is kept, not the numbers, so later updates of the block are seen as long as its
    // storage stays in place.
    term.values[k] = B->data;
  }
  inner.plain = true;
  return inner;
}

// Gathers direct pointers to the force terms of a rigid body with 3 translations and 4 Euler
// parameters. For another body rigid stays false and the pointers null, but body and first are
// still set, so the caller gets one term per body.
MBS_InternalModel::BodyForceTerm MBS_InternalModel::bodyForceTerm(MBS_Body* body, unsigned first) {
  BodyForceTerm term{body, first, false, nullptr, nullptr, nullptr, nullptr};
  // the rigid body's terms straight from its commons and mass blocks, which keep their storage
  auto* rigid = dynamic_cast<MBS_RigidBody_EulerP_PAI*>(body);
  // The sizes 3, 4 and 0 fix the layout in which the pointers below are read, and the commons and
  // mass matrix are dereferenced without a further test.
  if (rigid == nullptr || rigid->commons == nullptr || rigid->massMatrix == nullptr ||
      rigid->numTransDof != 3 || rigid->numRotDof != 4 || rigid->numFlexDof != 0)
    return term;
  const auto* c = static_cast<const MBS_RigidBody_EulerP_PAI_Commons*>(rigid->commons);
  const MBM_DenseStandAloneMatrix* tt = rigid->massMatrix->blocks[0][0];
  const MBM_DenseStandAloneMatrix* rr = rigid->massMatrix->blocks[1][1];
  term.rigid = true;
  // Null stands for a body without inertia, just as a null massTT or massRR stands for a missing
  // mass block.
  term.BTOmegaJ = rigid->isZeroInertia ? nullptr : c->BTOmegaJ.data;
  term.omega = c->omegaBar.data;
  term.massTT = tt != nullptr ? tt->data : nullptr;
  term.massRR = rr != nullptr ? rr->data : nullptr;
  return term;
}

// Adds the address of each 64-byte line that the range touches to the element being built.
// Example: p = 0x1030 with 40 bytes ends at 0x1057, so first = 0x1000, last = 0x1040 and two lines
// are listed.
void MBS_InternalModel::FetchList::add(const void* p, std::size_t bytes) {
  // A length of zero has to leave here: p + bytes - 1 would otherwise lie before p, perhaps in the
  // previous line.
  if (p == nullptr || bytes == 0) return;
  constexpr std::uintptr_t line = 64;
  const std::uintptr_t first = reinterpret_cast<std::uintptr_t>(p) & ~(line - 1);
  const std::uintptr_t last = (reinterpret_cast<std::uintptr_t>(p) + bytes - 1) & ~(line - 1);
  for (std::uintptr_t a = first; a <= last; a += line) {
    // NOLINTNEXTLINE(performance-no-int-to-ptr): a cache line's address, only prefetched
    const void* address = reinterpret_cast<const void*>(a);
    // starts.back() is where the open element begins, so duplicates are sought only inside this
    // element and two elements may list the same line. The search is linear, which suits the few
    // lines of one element.
    const auto from = lines.begin() + static_cast<std::ptrdiff_t>(starts.back());
    if (std::find(from, lines.end(), address) == lines.end()) lines.push_back(address);
  }
}

// Takes the half-open range [begin, end). A null begin, an empty or reversed range and one above
// 2048 bytes are ignored, so bounds that do not belong to one small block cannot flood the list.
void MBS_InternalModel::FetchList::addRange(const void* begin, const void* end) {
  const auto* b = static_cast<const char*>(begin);
  const auto* e = static_cast<const char*>(end);
  // a few dozen lines at most: the terms of one object
  if (b != nullptr && e > b && e - b <= 2048) add(b, static_cast<std::size_t>(e - b));
}

// Counts the values as numRows times numCols doubles. A 4 by 4 block is 128 bytes, which is two
// lines when it starts on a line boundary and three otherwise.
void MBS_InternalModel::FetchList::addValues(const MBM_DenseStandAloneMatrix* block) {
  if (block != nullptr) add(block->data, sizeof(double) * block->numRows * block->numCols);
}

// Lists the block's data member as well as its values, because the pointer has to be read before
// anything can be written through it.
void MBS_InternalModel::FetchList::addBlock(const MBM_DenseStandAloneMatrix* block) {
  if (block == nullptr) return;
  add(&block->data, sizeof block->data);
  addValues(block);
}

// Lists what the update of a piece touches: the virtual table pointer with the block pointers, the
// start of what a derived class stores behind the base, and each block with its values. Skipping
// sizeof the base reaches the derived members without knowing their type. The address is only
// fetched, so a piece without such members does no harm.
void MBS_InternalModel::FetchList::addPiece(const MBS_General_CqT* piece) {
  if (piece == nullptr) return;
  add(piece, sizeof(void*) + sizeof piece->blocks);
  add(reinterpret_cast<const char*>(piece) + sizeof(MBS_General_CqT));
  for (const MBM_DenseStandAloneMatrix* block : piece->blocks) addBlock(block);
}

// The same scheme for a piece whose blocks form a grid, one block per pair of coordinate groups.
void MBS_InternalModel::FetchList::addPiece(const MBS_GeneralBodyBodyMatrix* piece) {
  if (piece == nullptr) return;
  add(piece, sizeof(void*) + sizeof piece->blocks);
  add(reinterpret_cast<const char*>(piece) + sizeof(MBS_GeneralBodyBodyMatrix));
  for (const auto& row : piece->blocks)
    for (const MBM_DenseStandAloneMatrix* block : row) addBlock(block);
}

// The addresses are taken from the members and data pointers as they stand now, so the list
// describes the commons only while its block of terms keeps its place.
void MBS_InternalModel::FetchList::addCommons(const MBS_BodyCommons* commons) {
  if (commons == nullptr) return;
  // the virtual table pointer, the body's index, the block's pointers, the flags and the
  // Euler parameters with their products
  addRange(commons, &commons->ed3x2 + 1);
  add(&commons->omegaBar.data, sizeof(double*));
  add(&commons->Gbar2.data, sizeof(double*));
  // the pointers to the block of terms follow the last view
  add(&commons->externalData2 + 1, 2 * sizeof(double*));
  // the block up to the later terms past 2*G and 2*Gbar(ed), which flexible bodies read
  addRange(commons->A.data, commons->Gbar2T.data);
}

// Both branches list the lock's pointer to its terms and the leading part of the terms themselves.
// A constraint that is neither lock adds nothing.
void MBS_InternalModel::FetchList::addLockTerms(const MBS_ExtConstraint* constraint) {
  // a piece reaches the terms through the lock and reads the indices and the body-fixed vectors
  if (const auto* lock = dynamic_cast<const MBS_RiBo_RiBo_TransFix*>(constraint)) {
    add(lock->termsPointer(), sizeof(void*));
    addRange(lock->terms(), lock->terms()->a);
  } else if (const auto* lock = dynamic_cast<const MBS_RiBo_RiBo_RotFix*>(constraint)) {
    add(lock->termsPointer(), sizeof(void*));
    addRange(lock->terms(), lock->terms()->u);
  }
}

// Flattens the bodies and constraints into the arrays that the walks use and notes for each
// element the lines to fetch. The lists hold raw pointers, so they are valid only while the
// objects, pieces and value blocks stay where they are. Element i of a line list belongs to
// element i of its work list, which is why endElement is called once per element, even an empty
// one.
void MBS_InternalModel::makeEvaluationLists() {
  // the lists' lengths, so that each is sized once
  std::size_t nPieces = 0, nJacobianUpdates = 0;
  for (const MBS_ExtConstraint* constraint : externalConstraints) {
    // These sums are upper bounds: null pieces and pieces formed with the rows are counted here
    // but skipped when the lists are filled.
    nPieces += constraint->CqTPieces.size();
    nJacobianUpdates += (constraint->commons != nullptr) + constraint->CqTLe_qPieces.size() +
                        constraint->CqTdTPieces.size();
  }
  const std::size_t nBodies = bodies.size(), nConstraints = externalConstraints.size();
  bodyUpdates.clear();
  bodyUpdates.reserve(nBodies);
  bodyUpdateLines.clear();
  bodyUpdateLines.starts.reserve(nBodies + 1);
  // Offset of the current body's first coordinate, with the bodies laid one after the other and
  // each split into translations, rotations and flexible coordinates in this order.
  unsigned first = 0;
  for (MBS_Body* body : bodies) {
    BodyUpdate update{body->commons,  body->parameter, body->massMatrix,
                      body->innerCqT, nullptr,         nullptr,
                      nullptr,        nullptr,         0};
    // the rigid pieces exactly, whose updates the walk calls without their virtual calls
    const bool rigid =
        body->commons != nullptr &&
        typeid(*body->commons) == typeid(MBS_RigidBody_EulerP_PAI_Commons) &&
        body->numRotDof == 4 &&
        (body->massMatrix == nullptr ||
         typeid(*body->massMatrix) == typeid(MBS_RigidBody_EulerP_PAI_MassMatrix)) &&
        (body->innerCqT == nullptr || typeid(*body->innerCqT) == typeid(MBS_RiBo_PAI_CqT));
    // The test above compares exact types instead of casting, because a derived class may override
    // update and the direct calls in the walk would then bypass it.
    if (rigid) {
      update.rigid = static_cast<MBS_RigidBody_EulerP_PAI_Commons*>(body->commons);
      update.rigidTerms = update.rigid->A.data;
      update.rigidMass = static_cast<MBS_RigidBody_EulerP_PAI_MassMatrix*>(body->massMatrix);
      update.rigidInner = static_cast<MBS_RiBo_PAI_CqT*>(body->innerCqT);
      // Example: a first body with 3, 4 and 0 coordinates has its Euler parameters at 3. A second
      // one like it starts at 7 and has them at 10.
      update.eulerParameters = first + body->numTransDof;
      // the pieces whose values the commons' update forms in its block, as they placed them
      // there, are left out of the walk, and so are their objects' lines (the lists, like the
      // residual walk's entries, take the pieces' blocks as they are when the lists are made)
      if (update.rigidMass != nullptr) {
        const MBM_DenseStandAloneMatrix* rr = update.rigidMass->blocks[1][1];
        // The rotational block counts as formed by the commons only if it points into the commons'
        // own storage, a parameter exists and the mass is not zero; otherwise the mass piece keeps
        // its own update. A missing rotational block also takes the piece out of the walk.
        if (rr == nullptr || (rr->data == update.rigid->massRRValues() &&
                              body->parameter != nullptr && !update.rigid->isZeroMass))
          update.rigidMass = nullptr;
      }
      if (update.rigidInner != nullptr) {
        const MBM_DenseStandAloneMatrix* rot = update.rigidInner->blocks[1];
        // The same test for the inner piece: it is dropped when its rotational column is missing
        // or already lies where the commons' update writes it.
        if (rot == nullptr || rot->data == update.rigid->innerCqTValues())
          update.rigidInner = nullptr;
      }
    }
    // Advanced for rigid and other bodies alike, so that the offsets behind a flexible body count
    // its flexible coordinates too.
    first += body->numTransDof + body->numRotDof + body->numFlexDof;
    bodyUpdates.push_back(update);
    // the walk fetches a rigid commons' lines by their layout
    if (update.rigid == nullptr) bodyUpdateLines.addCommons(body->commons);
    // the rigid pieces write their blocks' values (the rigid parameter is not read)
    const bool massLeftOut = update.rigid != nullptr && update.rigidMass == nullptr;
    // A null rigidInner has two meanings: left out on a rigid body, or not set at all on another
    // body. Testing rigid as well tells them apart, so that other bodies still get the lines of
    // their inner piece. The mass flag works in the same way.
    const bool innerLeftOut = update.rigid != nullptr && update.rigidInner == nullptr;
    if (const auto* mass = massLeftOut ? nullptr
                                       : dynamic_cast<const MBS_RigidBody_EulerP_PAI_MassMatrix*>(
                                             body->massMatrix)) {
      // NOLINTNEXTLINE(bugprone-sizeof-expression): the pointer member's own line
      bodyUpdateLines.add(&mass->blocks[1][1], sizeof mass->blocks[1][1]);
      bodyUpdateLines.addRange(&mass->isZeroMass,
                               reinterpret_cast<const char*>(mass) + sizeof *mass);
      bodyUpdateLines.addBlock(mass->blocks[1][1]);
    }
    if (!innerLeftOut) bodyUpdateLines.addPiece(body->innerCqT);
    bodyUpdateLines.endElement();
  }
  constraintPieces.clear();
  constraintPieces.reserve(nPieces);
  pieceLines.clear();
  pieceLines.starts.reserve(nPieces + 1);
  residualLines.clear();
  residualLines.starts.reserve(nConstraints + 1);
  for (MBS_ExtConstraint* constraint : externalConstraints) {
    // the virtual table pointer, the commons the base updates (when there is one) and the
    // values of the pieces the constraint forms with its rows; nothing for the locks, whose
    // rows the walk forms from their terms, which lie in order in the model's arrays
    if (dynamic_cast<const MBS_RiBo_RiBo_TransFix*>(constraint) == nullptr &&
        dynamic_cast<const MBS_RiBo_RiBo_RotFix*>(constraint) == nullptr) {
      residualLines.add(constraint);
      if (constraint->commons != nullptr)
        // NOLINTNEXTLINE(bugprone-sizeof-expression): the pointer member's own line
        residualLines.add(&constraint->commons, sizeof constraint->commons);
      for (const MBS_General_CqT* piece : constraint->CqTPieces)
        if (piece != nullptr && piece->formedWithRows)
          for (const MBM_DenseStandAloneMatrix* block : piece->blocks)
            residualLines.addValues(block);
    }
    // Closed for the locks as well: their empty elements keep the index of residualLines equal to
    // the index in externalConstraints.
    residualLines.endElement();
    for (MBS_General_CqT* piece : constraint->CqTPieces) {
      // Pieces formed with the rows get their values during getAndUpdateConstraints, and listing
      // them here would form them a second time.
      if (piece == nullptr || piece->formedWithRows) continue;
      constraintPieces.push_back(piece);
      pieceLines.addPiece(piece);
      // the pieces read the terms of their constraint's last residual
      pieceLines.addLockTerms(constraint);
      pieceLines.endElement();
    }
  }
  bodyJacobianUpdates.clear();
  bodyJacobianUpdates.reserve(nBodies);
  bodyJacobianLines.clear();
  bodyJacobianLines.starts.reserve(nBodies + 1);
  // Falls to false at the first commons of another type; a body without commons does not change
  // it. beginJacobianParts refuses to split the walk when it is false.
  rigidJacobianBodies = true;
  for (const MBS_Body* body : bodies) {
    if (body->commons != nullptr &&
        typeid(*body->commons) != typeid(MBS_RigidBody_EulerP_PAI_Commons))
      rigidJacobianBodies = false;
    // The pieces are entered even when null, so that the index stays the body's index.
    // formBodyJacobians tests each pointer before it calls the update.
    bodyJacobianUpdates.push_back({body, body->commons, body->parameter, body->Qvv_q, body->Qvv_qd,
                                   body->MQdd_q, body->CqLi_q, body->innerCqTdT});
    bodyJacobianLines.add(&body->regardVelocityInertiaForcesInsideJacobian);
    bodyJacobianLines.add(body->commons);
    // Here the flag only decides which lines are listed. formBodyJacobians reads it again on each
    // walk, so a later change of the flag costs a few fetches but does not alter what is updated.
    if (body->regardVelocityInertiaForcesInsideJacobian) {
      bodyJacobianLines.addPiece(body->Qvv_q);
      bodyJacobianLines.addPiece(body->Qvv_qd);
    }
    bodyJacobianLines.addPiece(body->MQdd_q);
    bodyJacobianLines.addPiece(body->CqLi_q);
    bodyJacobianLines.addPiece(body->innerCqTdT);
    // J B of the rigid commons, which the pieces read
    if (const auto* rigid = dynamic_cast<const MBS_RigidBody_EulerP_PAI_Commons*>(body->commons)) {
      bodyJacobianLines.add(&rigid->JB.data, sizeof(double*));
      bodyJacobianLines.add(rigid->JB.data, 12 * sizeof(double));
    }
    bodyJacobianLines.endElement();
  }
  constraintJacobianUpdates.clear();
  constraintJacobianUpdates.reserve(nJacobianUpdates);
  constraintJacobianLines.clear();
  jacobianStarts.clear();
  jacobianStarts.reserve(nConstraints + 1);
  // Both are made on first use: the entries depend on the layout of vectors that are not known
  // here, and the lines are needed only when the entries cannot be used.
  jacobianEntriesMade = false;
  constraintJacobianLinesMade = false;
  for (MBS_ExtConstraint* constraint : externalConstraints) {
    // The updates of constraint i lie in [jacobianStarts[i], jacobianStarts[i + 1]), with the
    // closing entry pushed after the loop. A first constraint with a commons, two CqTLe_q pieces
    // and one CqTdT piece gives the starts 0 and 4. The order commons, CqTLe_q, CqTdT has to match
    // addConstraintJacobianLines.
    jacobianStarts.push_back(constraintJacobianUpdates.size());
    if (constraint->commons != nullptr)
      constraintJacobianUpdates.push_back({constraint->commons, nullptr, nullptr});
    for (MBS_GeneralBodyBodyMatrix* piece : constraint->CqTLe_qPieces)
      if (piece != nullptr) constraintJacobianUpdates.push_back({nullptr, piece, nullptr});
    for (MBS_General_CqT* piece : constraint->CqTdTPieces)
      if (piece != nullptr) constraintJacobianUpdates.push_back({nullptr, nullptr, piece});
  }
  jacobianStarts.push_back(constraintJacobianUpdates.size());
  bodyForceTerms.clear();
  bodyForceTerms.reserve(nBodies);
  bodyCoordinates = 0;
  innerRowForceTerms.clear();
  innerRowForceTerms.reserve(nBodies);
  innerRows = 0;
  normalizationRows.clear();
  normalizationRows.reserve(nBodies);
  // bodyCoordinates and innerRows serve as running offsets inside this loop, so a body's terms
  // must be made before they are advanced. After the loop they hold the model's totals, against
  // which the sizes of whole vectors are checked.
  for (MBS_Body* body : bodies) {
    bodyForceTerms.push_back(bodyForceTerm(body, bodyCoordinates));
    innerRowForceTerms.push_back(innerRowForceTerm(body, innerRows, bodyCoordinates));
    // The normalization takes the first inner row of a body with at least four rotational
    // coordinates. Other bodies get noRow in both fields, which keeps normalizationRows indexed by
    // body.
    if (body->numRotDof >= 4 && body->numInnerConstraintDof > 0)
      normalizationRows.push_back({bodyCoordinates + body->numTransDof, innerRows});
    else
      normalizationRows.push_back({noRow, noRow});
    bodyCoordinates += body->numTransDof + body->numRotDof + body->numFlexDof;
    innerRows += body->numInnerConstraintDof;
  }
  // The counts record for which bodies and constraints the lists were made.
  listedBodies = bodies.size();
  listedConstraints = externalConstraints.size();
  evaluationListsMade = true;
  // The entries hold slots, rows and offsets found from the constraints and bodies of the old
  // lists, so new lists make them stale. jacobianEntriesMade is cleared further up for the same
  // reason.
  residualEntriesMade = false;
  forceWalkMade = false;
}

void MBS_InternalModel::updateMatricesForEquationOfMotion(double t, MBS_ModelPhysicalDofVector* q,
                                                          MBS_ModelPhysicalDofVector* qd,
                                                          MBS_ModelPhysicalDofVector* qdd) {
  // Brings each body's commons, mass matrix and inner C_q^T to the given state. A rigid body takes
  // a short path that reads its Euler parameters from the whole vectors, the others go through
  // their virtual updates. If q does not fit the bodies, nothing is updated.
  if (!fitsBodies(q)) return;
  if (!evaluationListsFit()) makeEvaluationLists();
  // the lines of the next body are fetched while this one is updated: a body's update takes
  // long enough, and fetching further ahead only queues more lines behind the same misses
  constexpr std::size_t ahead = 1;
  const std::size_t n = bodyUpdates.size();
  auto fetch = [this, n](std::size_t i) {
    if (i >= n) return;
    const BodyUpdate& body = bodyUpdates[i];
    if (body.rigid != nullptr)
      MBS_RigidBody_EulerP_PAI_Commons::fetchUpdateLines(body.rigid, body.rigidTerms);
    bodyUpdateLines.fetch(i);
  };
  // The loop below first asks for element ahead, so the elements before it have to be requested
  // here.
  for (std::size_t i = 0; i < ahead; ++i) fetch(i);
  // the rigid bodies read their Euler parameters and rates in the whole vectors when these
  // hold the bodies' coordinates one after the other
  auto fitsWhole = [this](const MBS_ModelPhysicalDofVector* v) {
    return v->wholeVector != nullptr && v->wholeVector->data != nullptr &&
           v->wholeVector->size == bodyCoordinates;
  };
  // A missing qd still allows the direct path, but one that does not fit turns it off for q too,
  // and the rigid bodies then use the virtual updates as well.
  const bool whole = fitsWhole(q) && (qd == nullptr || (fitsBodies(qd) && fitsWhole(qd)));
  const double* qWhole = whole ? q->wholeVector->data : nullptr;
  const double* qdWhole = whole && qd != nullptr ? qd->wholeVector->data : nullptr;
  // the other updates read them through the vectors' views of body i: the views are fetched
  // four bodies ahead, their values two
  const std::vector<MBM_DenseSubVector*>& eViews = q->rotationalViews;
  const std::vector<MBM_DenseSubVector*>* edViews = qd != nullptr ? &qd->rotationalViews : nullptr;
  for (std::size_t i = 0; i < n; ++i) {
    fetch(i + ahead);
    const BodyUpdate& body = bodyUpdates[i];
    if (whole && body.rigid != nullptr) {
      const double* e = qWhole + body.eulerParameters;
      body.rigid->update(body.parameter, e,
                         qdWhole != nullptr ? qdWhole + body.eulerParameters : nullptr);
      // The qualified name binds the call at compile time, which is sound only because the list
      // admits exactly this type. rigidMass is null when the commons' update just above has
      // already formed the block.
      if (body.rigidMass != nullptr)
        body.rigidMass->MBS_RigidBody_EulerP_PAI_MassMatrix::update(t, q, qd, qdd, nullptr);
      if (body.rigidInner != nullptr) body.rigidInner->update(e);
      continue;
    }
    // With i + 4 and i + 2 a view object is requested two iterations before it is read for its
    // data pointer, so that reading it does not stall on the very miss it should avoid.
    fetchView(eViews, i + 4, i + 2);
    if (edViews != nullptr) fetchView(*edViews, i + 4, i + 2);
    if (body.commons != nullptr) body.commons->update(body.parameter, t, q, qd, qdd);
    if (body.massMatrix != nullptr) body.massMatrix->update(t, q, qd, qdd, nullptr);
    if (body.innerCqT != nullptr) body.innerCqT->update(t, q, qd, qdd);
  }
}

void MBS_InternalModel::updateMatricesForEquationOfMotionAndComputeResiduumForConstrDOF(
    double t, MBS_ModelPhysicalDofVector* q, MBS_ModelPhysicalDofVector* qd,
    MBS_ModelPhysicalDofVector* qdd, MBS_ModelConstraintDofVector* c) {
  // Runs one evaluation in the order of dependence: bodies, measures, constraint rows with their
  // residuals in c, and last the C_q^T pieces that were not formed with the rows.
  updateMatricesForEquationOfMotion(t, q, qd, qdd);
  // Measures come before the rows, because the rows of motions read the values that the measures
  // have stored.
  updateMeasures(t, q, qd, qdd);
  getAndUpdateConstraints(t, q, qd, qdd, c);
  // the pieces formed with the rows update themselves when no rows were formed
  if (!fitsBodies(q) || !fitsBodies(c))
    for (MBS_ExtConstraint* constraint : externalConstraints)
      for (MBS_General_CqT* piece : constraint->CqTPieces)
        if (piece != nullptr && piece->formedWithRows) piece->update(t, q, qd, qdd);
  // Needed although the first call also makes lists: when q does not fit the bodies, that call
  // returns before it reaches them.
  if (!evaluationListsFit()) makeEvaluationLists();
  // the pieces' lines a few constraints ahead
  constexpr std::size_t ahead = 8;
  const std::size_t n = constraintPieces.size();
  // Indices past the end occur here for short lists and in the last turns of the loop, so fetch
  // has to ignore them.
  for (std::size_t i = 0; i < ahead; ++i) pieceLines.fetch(i);
  for (std::size_t i = 0; i < n; ++i) {
    pieceLines.fetch(i + ahead);
    constraintPieces[i]->update(t, q, qd, qdd);
  }
}

void MBS_InternalModel::ConstraintJacobianUpdate::run(double t, MBS_ModelPhysicalDofVector* q,
                                                      MBS_ModelPhysicalDofVector* qd,
                                                      MBS_ModelPhysicalDofVector* qdd,
                                                      MBS_ModelConstraintDofVector* lambda) const {
  // makeEvaluationLists sets exactly one of the three pointers in each entry. The last branch
  // relies on this and uses CqTdT without a test. Only the CqTLe_q pieces are given the
  // multipliers.
  if (commons != nullptr)
    commons->updateForJacobian(t, q, qd, qdd, nullptr);
  else if (CqTLe_q != nullptr)
    CqTLe_q->update(t, q, qd, qdd, lambda);
  else
    CqTdT->update(t, q, qd, qdd);
}

void MBS_InternalModel::updateMatricesForJacobian(double t, MBS_ModelPhysicalDofVector* q,
                                                  MBS_ModelPhysicalDofVector* qd,
                                                  MBS_ModelPhysicalDofVector* qdd,
                                                  MBS_ModelConstraintDofVector* lambda) {
  // Updates all Jacobian pieces in one go: bodies, forces, then constraints. The constraints go
  // through the entries when the whole vectors exist and otherwise through the flat list of single
  // updates.
  if (!fitsBodies(q)) return;
  if (!evaluationListsFit()) makeEvaluationLists();
  formBodyJacobians(0, bodyJacobianUpdates.size(), t, q, qd, qdd, lambda);
  for (MBS_Force* force : forces) force->updateMatricesForJacobian(t, q, qd, qdd);
  // This call also forms the rotation matrices of the present q, so it has to run on each walk,
  // even when the entries themselves are still valid.
  if (prepareJacobianEntries(q, qd, lambda)) {
    formEntryJacobians(0, jacobianEntries.size(), t, q, qd, qdd, lambda);
    return;
  }
  // the lines of the constraints' pieces a few ahead
  if (!constraintJacobianLinesMade) makeConstraintJacobianLines();
  constexpr std::size_t piecesAhead = 8;
  const std::size_t n = constraintJacobianUpdates.size();
  for (std::size_t i = 0; i < piecesAhead; ++i) constraintJacobianLines.fetch(i);
  for (std::size_t i = 0; i < n; ++i) {
    constraintJacobianLines.fetch(i + piecesAhead);
    constraintJacobianUpdates[i].run(t, q, qd, qdd, lambda);
  }
}

// Updates the pieces of the bodies in [first, end), the range being either the whole list or one
// part of a split walk. In each body the commons go first, since the pieces read terms from them.
void MBS_InternalModel::formBodyJacobians(std::size_t first, std::size_t end, double t,
                                          MBS_ModelPhysicalDofVector* q,
                                          MBS_ModelPhysicalDofVector* qd,
                                          MBS_ModelPhysicalDofVector* qdd,
                                          MBS_ModelConstraintDofVector* lambda) {
  // the lines of the bodies a few ahead
  constexpr std::size_t bodiesAhead = 2;
  // Only the range that starts at 0 primes the fetches. When parts run in order, the loop of the
  // part before has already requested the first two bodies of the next one.
  if (first == 0)
    for (std::size_t i = 0; i < bodiesAhead; ++i) bodyJacobianLines.fetch(i);
  for (std::size_t i = first; i < end; ++i) {
    bodyJacobianLines.fetch(i + bodiesAhead);
    const BodyJacobianUpdate& body = bodyJacobianUpdates[i];
    if (body.commons != nullptr) body.commons->updateForJacobian(body.parameter, t, q, qd, qdd);
    if (body.body->regardVelocityInertiaForcesInsideJacobian) {
      if (body.Qvv_q != nullptr) body.Qvv_q->update(t, q, qd, qdd, nullptr);
      if (body.Qvv_qd != nullptr) body.Qvv_qd->update(t, q, qd, qdd, nullptr);
    }
    if (body.MQdd_q != nullptr) body.MQdd_q->update(t, q, qd, qdd, nullptr);
    if (body.CqLi_q != nullptr) body.CqLi_q->update(t, q, qd, qdd, lambda);
    if (body.innerCqTdT != nullptr) body.innerCqTdT->update(t, q, qd, qdd);
  }
}

// Tells whether the constraints' pieces can be formed from the whole vectors. If so, it makes
// entries that fit the present layout and forms the rotation matrices for this q. A null qd or
// lambda gives false, and the caller then has to take another way.
bool MBS_InternalModel::prepareJacobianEntries(MBS_ModelPhysicalDofVector* q,
                                               MBS_ModelPhysicalDofVector* qd,
                                               MBS_ModelConstraintDofVector* lambda) {
  const MBM_DenseStandAloneVector* qWhole = q->wholeVector;
  const MBM_DenseStandAloneVector* qdWhole = qd != nullptr ? qd->wholeVector : nullptr;
  const MBM_DenseStandAloneVector* lWhole = lambda != nullptr ? lambda->wholeVector : nullptr;
  if (qWhole == nullptr || qdWhole == nullptr || lWhole == nullptr) return false;
  const std::size_t n = externalConstraints.size();
  // The entries store offsets, not values, so they survive a new state but not a new arrangement
  // of the vectors. A layout consists of counts and sizes only and is cheap to compare on each
  // call.
  const VectorLayout layout{
      n,           bodies.size(), lambda->externalViews.size(), q->bodyViews.size(), lWhole->size,
      qWhole->size};
  // The rates are checked separately because the entries read qd at the offsets found in q. The
  // two fields for the multipliers are 0 here, as the first layout already covers them.
  const VectorLayout ratesLayout{n, bodies.size(), 0, qd->bodyViews.size(), 0, qdWhole->size};
  if (!jacobianEntriesMade || !(layout == jacobianLayout) ||
      !(ratesLayout == jacobianRatesLayout)) {
    makeJacobianEntries(q, qd, lambda);
    jacobianLayout = layout;
    jacobianRatesLayout = ratesLayout;
    jacobianEntriesMade = true;
  }
  // each body's rotation matrix formed once for the locks
  const double* x = qWhole->data;
  // The array is shared with getAndUpdateConstraints, which may have filled it for another q, so
  // the matrices are formed anew. Each body has nine values at 9 times its index, so body 2 starts
  // at 18.
  double* rotations = bodyRotations.data();
  for (const RotatedBody& rotated : jacobianRotatedBodies)
    MBS_EulerParameterForms::rotationMatrix(x + rotated.eulerParameters,
                                            rotations + 9 * rotated.body);
  return true;
}

void MBS_InternalModel::formEntryJacobians(std::size_t first, std::size_t end, double t,
                                           MBS_ModelPhysicalDofVector* q,
                                           MBS_ModelPhysicalDofVector* qd,
                                           MBS_ModelPhysicalDofVector* qdd,
                                           MBS_ModelConstraintDofVector* lambda) {
  // the locks straight from their terms and the whole vectors, the others through their
  // updates
  const double* x = q->wholeVector->data;
  const double* xd = qd->wholeVector->data;
  const double* l = lambda->wholeVector->data;
  const double* rotations = bodyRotations.data();
  constexpr std::size_t entriesAhead = 2;
  if (first == 0)
    for (std::size_t i = 0; i < entriesAhead; ++i) fetchEntryLines(i);
  for (std::size_t i = first; i < end; ++i) {
    fetchEntryLines(i + entriesAhead);
    const JacobianEntry& entry = jacobianEntries[i];
    switch (entry.kind) {
      // first1 and first2 are the places of the translations, and the Euler parameters follow
      // three places later. The same offsets serve for the rates, because an entry is made only
      // when both vectors place the groups alike.
      case transFix: {
        const MBS_RiBo_RiBo_TransFix::ResidualTerms& terms = transFixTerms[entry.slot];
        MBS_RiBo_RiBo_TransFix::formJacobian(
            terms, x + entry.first1, x + entry.first1 + 3, rotations + 9 * terms.bodyIndex1,
            x + entry.first2, x + entry.first2 + 3, rotations + 9 * terms.bodyIndex2,
            xd + entry.first1, xd + entry.first1 + 3, xd + entry.first2, xd + entry.first2 + 3,
            l[entry.multiplier], transFixBlocks[entry.slot]);
        break;
      }
      // For this kind first1 and first2 are the places of the Euler parameters themselves, so
      // nothing is added to them.
      case rotFix: {
        const MBS_RiBo_RiBo_RotFix::ResidualTerms& terms = rotFixTerms[entry.slot];
        MBS_RiBo_RiBo_RotFix::formJacobian(
            terms, x + entry.first1, rotations + 9 * terms.bodyIndex1, x + entry.first2,
            rotations + 9 * terms.bodyIndex2, xd + entry.first1, xd + entry.first2,
            l[entry.multiplier], rotFixBlocks[entry.slot]);
        break;
      }
      // Entries are made one per constraint in list order, so i is also the constraint's index and
      // jacobianStarts gives its single updates.
      default:
        for (std::size_t k = jacobianStarts[i]; k < jacobianStarts[i + 1]; ++k)
          constraintJacobianUpdates[k].run(t, q, qd, qdd, lambda);
    }
  }
}

namespace {

// bodies per part of the Jacobian walk: the pieces of a part and of its neighbours stay in
// the core's cache (1 MB) until they are summed
constexpr std::size_t bodiesPerJacobianPart = 16;

}  // namespace

// Prepares a Jacobian walk that runs in parts and returns their number, or 0 when the walk is not
// split. After a nonzero result the forces are done, and formJacobianPart has to be called for
// each k below that number. partsWalk keeps the vector pointers, so the vectors have to stay alive
// and unchanged until the last part is formed.
std::size_t MBS_InternalModel::beginJacobianParts(double t, MBS_ModelPhysicalDofVector* q,
                                                  MBS_ModelPhysicalDofVector* qd,
                                                  MBS_ModelPhysicalDofVector* qdd,
                                                  MBS_ModelConstraintDofVector* lambda) {
  // Cleared first, so that after an early return no earlier walk is left over and formJacobianPart
  // has nothing to do.
  partsWalk = {};
  // the pieces of bodies, forces and constraints read no other piece of the walk when every
  // body is rigid (an empty commons update): the forces form theirs first, the others in parts
  // a single part would only add the bookkeeping
  if (!fitsBodies(q) || bodies.size() <= bodiesPerJacobianPart) return 0;
  if (!evaluationListsFit()) makeEvaluationLists();
  if (!rigidJacobianBodies) return 0;
  if (!prepareJacobianEntries(q, qd, lambda)) return 0;
  // Rounded up: 40 bodies give (40 + 15) / 16 = 3 parts, with the bodies 0 to 15, 16 to 31 and 32
  // to 39.
  const std::size_t parts = (bodies.size() + bodiesPerJacobianPart - 1) / bodiesPerJacobianPart;
  // partsLayout goes up when the number of parts or of constraints differs from the last split
  // walk, which is when jacobianPartOfConstraint may give other answers. The part of a body
  // depends on its index alone.
  if (parts != partsMadeFor || externalConstraints.size() != partsConstraints) {
    partsMadeFor = parts;
    partsConstraints = externalConstraints.size();
    ++partsLayout;
  }
  for (MBS_Force* force : forces) force->updateMatricesForJacobian(t, q, qd, qdd);
  partsWalk = {t, q, qd, qdd, lambda, parts};
  return parts;
}

// Forms up to 16 bodies and an even share of the constraints, cut by index and not by the bodies
// they join. With 10 constraints and 3 parts the shares are [0, 3), [3, 6) and [6, 10). A k
// outside the prepared walk does nothing.
void MBS_InternalModel::formJacobianPart(std::size_t k) {
  const JacobianWalk& w = partsWalk;
  if (k >= w.parts) return;
  const std::size_t nBodies = bodyJacobianUpdates.size();
  const std::size_t m = jacobianEntries.size();
  formBodyJacobians(std::min(nBodies, k * bodiesPerJacobianPart),
                    std::min(nBodies, (k + 1) * bodiesPerJacobianPart), w.t, w.q, w.qd, w.qdd,
                    w.lambda);
  formEntryJacobians(k * m / w.parts, (k + 1) * m / w.parts, w.t, w.q, w.qd, w.qdd, w.lambda);
}

// The inverse of the body ranges in formJacobianPart: body 35 belongs to part 35 / 16 = 2.
std::size_t MBS_InternalModel::jacobianPartOfBody(std::size_t b) const {
  return b / bodiesPerJacobianPart;
}

std::size_t MBS_InternalModel::jacobianPartOfConstraint(std::size_t j) const {
  // part k forms the constraints [k m / P, (k + 1) m / P)
  const std::size_t m = jacobianEntries.size(), parts = partsWalk.parts;
  // The number of parts is itself no valid part, so it serves as the answer for an index out of
  // range or when no split walk is prepared.
  if (parts == 0 || j >= m) return parts;
  // A first guess that integer division can leave one off, corrected by the two loops below. With
  // m = 10, P = 3 and j = 3 the guess is 9 / 10 = 0. Since 1 * 10 / 3 = 3 is not above j, k moves
  // to 1, and 2 * 10 / 3 = 6 stops it there.
  std::size_t k = j * parts / m;
  while (k > 0 && k * m / parts > j) --k;
  while ((k + 1) * m / parts <= j) ++k;
  return k;
}

void MBS_InternalModel::makeJacobianEntries(const MBS_ModelPhysicalDofVector* q,
                                            const MBS_ModelPhysicalDofVector* qd,
                                            const MBS_ModelConstraintDofVector* lambda) {
  // Makes one entry per constraint, in list order. A lock gets a direct entry only if its terms,
  // blocks, row and bodies can all be placed; if one test fails it stays ownCall and runs its
  // listed updates.
  jacobianEntries.clear();
  jacobianEntryLines.clear();
  // Sized like the arrays of terms, so that one slot finds both the terms and the blocks of a
  // lock.
  transFixBlocks.assign(transFixTerms.size(), {});
  rotFixBlocks.assign(rotFixTerms.size(), {});
  // group kind of body b at the same place in q and qd
  auto placeBoth = [q, qd](unsigned b, unsigned kind, unsigned count, unsigned* start) {
    // The walk reads the rates at the offsets found in q, so a group counts as placed only when it
    // starts at the same index in both vectors.
    unsigned rates = 0;
    return placeGroup(q, b, kind, count, start) && placeGroup(qd, b, kind, count, &rates) &&
           rates == *start;
  };
  // per body read by an entry the place of its Euler parameters
  std::vector<unsigned> eulerParameters(bodies.size(), noRow);
  for (std::size_t i = 0; i < externalConstraints.size(); ++i) {
    MBS_ExtConstraint* constraint = externalConstraints[i];
    JacobianEntry entry{ownCall, 0, 0, 0, 0};
    unsigned row = 0, r1 = 0, p1 = 0, r2 = 0, p2 = 0, slot = 0;
    if (auto* lock = dynamic_cast<MBS_RiBo_RiBo_TransFix*>(constraint)) {
      const MBS_RiBo_RiBo_TransFix::ResidualTerms* terms = lock->terms();
      const unsigned b1 = terms->bodyIndex1, b2 = terms->bodyIndex2;
      MBS_RiBo_RiBo_TransFix::JacobianBlocks blocks{};
      // each body's translations followed by its Euler parameters
      if (slotIn(transFixTerms, terms, &slot) && b1 < bodies.size() && b2 < bodies.size() &&
          lock->jacobianBlocks(&blocks) && placeSingleRow(lambda, terms->constraintIndex, &row) &&
          placeLockBodies(true, b1, b2, placeBoth, &r1, &r2, &p1, &p2)) {
        // Only the places of the translations are stored. p1 and p2 are needed just for the list
        // of rotated bodies, since the walk finds the Euler parameters three places behind the
        // translations.
        entry = {transFix, row, r1, r2, slot};
        transFixBlocks[slot] = blocks;
        // Several locks on one body write to the same element, so the body's rotation matrix is
        // formed once however many locks read it.
        eulerParameters[b1] = p1;
        eulerParameters[b2] = p2;
      }
    } else if (auto* lock = dynamic_cast<MBS_RiBo_RiBo_RotFix*>(constraint)) {
      const MBS_RiBo_RiBo_RotFix::ResidualTerms* terms = lock->terms();
      const unsigned b1 = terms->bodyIndex1, b2 = terms->bodyIndex2;
      MBS_RiBo_RiBo_RotFix::JacobianBlocks blocks{};
      if (slotIn(rotFixTerms, terms, &slot) && b1 < bodies.size() && b2 < bodies.size() &&
          lock->jacobianBlocks(&blocks) && placeSingleRow(lambda, terms->constraintIndex, &row) &&
          placeLockBodies(false, b1, b2, placeBoth, &r1, &r2, &p1, &p2)) {
        entry = {rotFix, row, p1, p2, slot};
        rotFixBlocks[slot] = blocks;
        eulerParameters[b1] = p1;
        eulerParameters[b2] = p2;
      }
    }
    // a lock's blocks are fetched from its entry; the others' lines are listed
    if (entry.kind == ownCall) addConstraintJacobianLines(jacobianEntryLines, constraint, false);
    jacobianEntryLines.endElement();
    jacobianEntries.push_back(entry);
  }
  jacobianRotatedBodies.clear();
  // Bodies that no direct entry reads keep noRow and are left out, so no rotation matrix is formed
  // for them.
  for (unsigned b = 0; b < bodies.size(); ++b)
    if (eulerParameters[b] != noRow) jacobianRotatedBodies.push_back({eulerParameters[b], b});
  // Enlarged only when too small, as the residual walk uses the same array. Old contents do not
  // matter, because each walk forms the matrices it needs before reading them.
  if (bodyRotations.size() < 9 * bodies.size()) bodyRotations.assign(9 * bodies.size(), 0.0);
}

void MBS_InternalModel::addConstraintJacobianLines(FetchList& list,
                                                   const MBS_ExtConstraint* constraint,
                                                   bool perUpdate) {
  // With perUpdate each update closes its own element, to match constraintJacobianUpdates. Without
  // it the lines gather in one element for the whole constraint, which the caller closes.
  auto endUpdate = [&list, perUpdate] {
    if (perUpdate) list.endElement();
  };
  if (constraint->commons != nullptr) {
    list.add(constraint->commons);
    endUpdate();
  }
  for (const MBS_GeneralBodyBodyMatrix* piece : constraint->CqTLe_qPieces) {
    // A null piece has no entry among the updates, so it must not close an element either; the
    // indices of the following ones would shift.
    if (piece == nullptr) continue;
    list.addPiece(piece);
    list.addLockTerms(constraint);
    endUpdate();
  }
  for (const MBS_General_CqT* piece : constraint->CqTdTPieces) {
    if (piece == nullptr) continue;
    list.addPiece(piece);
    list.addLockTerms(constraint);
    endUpdate();
  }
}

void MBS_InternalModel::makeConstraintJacobianLines() {
  constraintJacobianLines.clear();
  constraintJacobianLines.starts.reserve(constraintJacobianUpdates.size() + 1);
  for (const MBS_ExtConstraint* constraint : externalConstraints)
    addConstraintJacobianLines(constraintJacobianLines, constraint, true);
  constraintJacobianLinesMade = true;
}

namespace {

// every line of [p, p + bytes); nothing for null
inline void fetchLines(const void* p, std::size_t bytes) {
  // Unlike FetchList::add it stores nothing and prefetches at once. bytes has to be above zero,
  // which the fixed sizes passed by fetchEntryLines ensure.
  if (p == nullptr) return;
  constexpr std::uintptr_t line = 64;
  const std::uintptr_t first = reinterpret_cast<std::uintptr_t>(p) & ~(line - 1);
  const std::uintptr_t last = (reinterpret_cast<std::uintptr_t>(p) + bytes - 1) & ~(line - 1);
  for (std::uintptr_t a = first; a <= last; a += line)
    // NOLINTNEXTLINE(performance-no-int-to-ptr): a cache line's address, only prefetched
    __builtin_prefetch(reinterpret_cast<const void*>(a));
}

}  // namespace

// Fetches the memory that entry i will need: for a lock its value blocks, found through the slot,
// for another constraint the lines listed for it. The walk looks two entries ahead, so an index
// past the end is simply ignored.
void MBS_InternalModel::fetchEntryLines(std::size_t i) const {
  if (i >= jacobianEntries.size()) return;
  const JacobianEntry& entry = jacobianEntries[i];
  constexpr std::size_t d = sizeof(double);
  switch (entry.kind) {
    case transFix: {
      const MBS_RiBo_RiBo_TransFix::JacobianBlocks& B = transFixBlocks[entry.slot];
      const double* const values[12] = {B.tr11, B.rt11, B.rr11, B.rt12, B.rr12, B.tr21,
                                        B.rr21, B.rr22, B.t1,   B.r1,   B.t2,   B.r2};
      // The number of values in each block, in the same order as the pointers above, so the two
      // arrays have to change together. With 3 translations and 4 Euler parameters a mixed block
      // has 12 values, a purely rotational one 16, and the columns 3 or 4.
      constexpr std::size_t sizes[12] = {12, 12, 16, 12, 16, 12, 16, 16, 3, 4, 3, 4};
      for (int k = 0; k < 12; ++k) fetchLines(values[k], sizes[k] * d);
      break;
    }
    case rotFix: {
      const MBS_RiBo_RiBo_RotFix::JacobianBlocks& B = rotFixBlocks[entry.slot];
      const double* const values[6] = {B.rr11, B.rr12, B.rr21, B.rr22, B.r1, B.r2};
      constexpr std::size_t sizes[6] = {16, 16, 16, 16, 4, 4};
      for (int k = 0; k < 6; ++k) fetchLines(values[k], sizes[k] * d);
      break;
    }
    default: jacobianEntryLines.fetch(i);
  }
}

// Asks each constraint two questions once, so that later calls visit only those concerned. The
// answers have to stay the same while the lists stand: they are asked again only when the number
// of constraints changes or stepListsMade is cleared.
void MBS_InternalModel::makeStepLists() {
  steppedConstraints.clear();
  timeDependentConstraints.clear();
  for (MBS_ExtConstraint* constraint : externalConstraints) {
    if (constraint->usesTimeOfLastSuccessfulStep()) steppedConstraints.push_back(constraint);
    if (constraint->dependsExplicitlyOnTime()) timeDependentConstraints.push_back(constraint);
  }
  listedStepConstraints = externalConstraints.size();
  stepListsMade = true;
}

void MBS_InternalModel::setTimeOfLastSuccessfulStep(double t) {
  // the bodies' lines a few ahead: the object's start (its virtual table pointer) and the time
  constexpr std::size_t ahead = 8;
  const std::size_t n = bodies.size();
  for (std::size_t i = 0; i < n; ++i) {
    // The bound protects the read of bodies[i + ahead] itself; the prefetch alone would not need
    // it.
    if (i + ahead < n) {
      const MBS_Body* next = bodies[i + ahead];
      __builtin_prefetch(next);
      // The second argument asks for the line with the intent to write, as the time is about to be
      // stored.
      __builtin_prefetch(&next->timeOfLastSuccessfulStep, 1);
    }
    bodies[i]->setTimeOfLastSuccessfulStep(t);
  }
  // Only constraints that said they use the time are visited, whereas bodies and forces all
  // receive it.
  if (!stepListsMade || listedStepConstraints != externalConstraints.size()) makeStepLists();
  for (MBS_ExtConstraint* constraint : steppedConstraints)
    constraint->setTimeOfLastSuccessfulStep(t);
  for (MBS_Force* force : forces) force->setTimeOfLastSuccessfulStep(t);
}

void MBS_InternalModel::updateForKinematicSolverAndComputeBbar(MBS_ModelPhysicalDofVector* q,
                                                               MBS_ModelPhysicalDofVector* bbar,
                                                               MBS_ModelConstraintDofVector* c) {
  // Evaluates the model at position level for the kinematic solver, going straight through the
  // objects without the lists of body updates. A null bbar is allowed, but one that is given has
  // to fit the bodies, or nothing is updated.
  if (!fitsBodies(q)) return;
  if (bbar != nullptr && !fitsBodies(bbar)) return;
  for (MBS_Body* body : bodies) {
    // time 0; the positions stand in for the velocities
    if (body->commons != nullptr) body->commons->update(body->parameter, 0.0, q, q, nullptr);
    if (body->innerCqT != nullptr) body->innerCqT->update(0.0, q, nullptr, nullptr);
    if (MBS_GeneralBodyBodyMatrix* abar = body->kinematicSolverPiece())
      abar->update(0.0, q, nullptr, nullptr, nullptr);
    body->updateForKinematicSolver(q, bbar);
  }
  // the motions' rows read the measures' stored values: the position-level ones of this q
  for (MBS_Measure* measure : measures)
    if (measure->derivativeLevel == 0) measure->evaluate(0.0, q, nullptr, nullptr, nullptr);
  getAndUpdateConstraints(0.0, q, nullptr, nullptr, c);
  // Here all pieces are updated, also those with formedWithRows, which the walk for the equation
  // of motion leaves to the rows.
  for (MBS_ExtConstraint* constraint : externalConstraints)
    for (MBS_General_CqT* piece : constraint->CqTPieces)
      if (piece != nullptr) piece->update(0.0, q, nullptr, nullptr);
}

// ---- constraint rows ----

void MBS_InternalModel::getAndUpdateConstraints(double t, MBS_ModelPhysicalDofVector* q,
                                                MBS_ModelPhysicalDofVector* qd,
                                                MBS_ModelPhysicalDofVector* qdd,
                                                MBS_ModelConstraintDofVector* c) {
  // Fills c in two stages: first the normalization rows of the bodies, then the rows of the
  // external constraints. If q or c does not fit the bodies, c keeps its old contents.
  if (!fitsBodies(q) || !fitsBodies(c)) return;
  if (!evaluationListsFit()) makeEvaluationLists();
  // C = e0^2 + e1^2 + e2^2 + e3^2 - 1 - c0
  auto normalization = [](const double* p, double offset) {
    // Example with offset 0: the Euler parameters (1, 0, 0, 0) give 0, and (1.1, 0, 0, 0) give
    // 1.21 - 1 = 0.21.
    return ((p[0] * p[0] + p[1] * p[1]) + p[2] * p[2]) + p[3] * p[3] - 1.0 - offset;
  };
  const MBM_DenseStandAloneVector* qWhole = q->wholeVector;
  const MBM_DenseStandAloneVector* cWhole = c->wholeVector;
  // The indices in normalizationRows are plain offsets into the whole vectors, with the inner rows
  // at the start of c. The sizes have to agree with the listed totals, or the offsets would point
  // at other values.
  if (qWhole != nullptr && qWhole->size == bodyCoordinates && cWhole != nullptr &&
      c->getNumOfInternalConstraints() == innerRows) {
    // the rows straight from the whole vectors when they are laid out as listed; the bodies'
    // offsets a few ahead
    constexpr std::size_t ahead = 8;
    const double* values = qWhole->data;
    double* rows = cWhole->data;
    const std::size_t n = bodies.size();
    for (std::size_t b = 0; b < n; ++b) {
      if (b + ahead < n) __builtin_prefetch(&bodies[b + ahead]->normalizationOffset);
      const NormalizationRow& r = normalizationRows[b];
      if (r.row == noRow) continue;
      rows[r.row] = normalization(values + r.eulerParameters, bodies[b]->normalizationOffset);
    }
  } else {
    // The same rows through the views of each body. Bodies with fewer than four rotational values
    // or without an inner row are skipped, and only the first inner row is written.
    for (unsigned b = 0; b < bodies.size(); ++b) {
      const MBM_DenseSubVector* e = part(q, b, R);
      MBM_DenseSubVector* row = c->innerViews[b];
      if (e == nullptr || e->size < 4 || row == nullptr) continue;
      row->data[0] = normalization(e->data, bodies[b]->normalizationOffset);
    }
  }
  // the lines of the constraints a few ahead
  constexpr std::size_t ahead = 4;
  const std::size_t n = externalConstraints.size();
  for (std::size_t i = 0; i < ahead; ++i) residualLines.fetch(i);
  // The entries address the whole vectors, so without these each constraint, locks included, goes
  // through its own call.
  if (qWhole == nullptr || cWhole == nullptr) {
    for (std::size_t i = 0; i < n; ++i) {
      residualLines.fetch(i + ahead);
      externalConstraints[i]->getAndUpdateConstraints(t, q, qd, qdd, c);
    }
    return;
  }
  // The same check as for the Jacobian entries, but with a layout of its own, since the two walks
  // may be given different vectors.
  const VectorLayout layout{
      n, bodies.size(), c->externalViews.size(), q->bodyViews.size(), cWhole->size, qWhole->size};
  if (!residualEntriesMade || !(layout == residualLayout)) {
    makeResidualEntries(q, c);
    residualLayout = layout;
    residualEntriesMade = true;
  }
  // the locks straight from their terms and the whole vectors, with each body's rotation
  // matrix formed once; the others through their call
  const double* x = qWhole->data;
  double* rows = cWhole->data;
  double* rotations = bodyRotations.data();
  double* columns = lockColumns.data();
  for (const RotatedBody& rotated : rotatedBodies)
    MBS_EulerParameterForms::rotationMatrix(x + rotated.eulerParameters,
                                            rotations + 9 * rotated.body);
  for (std::size_t i = 0; i < n; ++i) {
    residualLines.fetch(i + ahead);
    const ResidualEntry& entry = residualEntries[i];
    switch (entry.kind) {
      case transFix: {
        // The terms are passed as changeable: formRow leaves in them what the C_q^T and Jacobian
        // pieces read later. Besides the residual in rows it writes the lock's C_q^T values into
        // columns.
        MBS_RiBo_RiBo_TransFix::ResidualTerms& terms = transFixTerms[entry.slot];
        MBS_RiBo_RiBo_TransFix::formRow(terms, x + entry.first1, x + entry.first1 + 3,
                                        rotations + 9 * terms.bodyIndex1, x + entry.first2,
                                        x + entry.first2 + 3, rotations + 9 * terms.bodyIndex2,
                                        rows + entry.row, columns + entry.columns);
        break;
      }
      case rotFix: {
        MBS_RiBo_RiBo_RotFix::ResidualTerms& terms = rotFixTerms[entry.slot];
        MBS_RiBo_RiBo_RotFix::formRow(terms, x + entry.first1, rotations + 9 * terms.bodyIndex1,
                                      x + entry.first2, rotations + 9 * terms.bodyIndex2,
                                      rows + entry.row, columns + entry.columns);
        break;
      }
      default: externalConstraints[i]->getAndUpdateConstraints(t, q, qd, qdd, c);
    }
  }
}

void MBS_InternalModel::makeResidualEntries(const MBS_ModelPhysicalDofVector* q,
                                            const MBS_ModelConstraintDofVector* c) {
  // The counterpart of makeJacobianEntries for the rows. In addition it finds where each lock
  // keeps its C_q^T values; a lock that cannot be placed stays ownCall.
  residualEntries.clear();
  auto placeInQ = [q](unsigned b, unsigned kind, unsigned count, unsigned* start) {
    return placeGroup(q, b, kind, count, start);
  };
  // per body read by an entry the place of its Euler parameters
  std::vector<unsigned> eulerParameters(bodies.size(), noRow);
  // the place of a lock's C_q^T values in lockColumns
  auto placeColumns = [this](const double* values, unsigned count, unsigned* start) {
    const double* begin = lockColumns.data();
    // An index makes sense only if all count values lie inside lockColumns. The upper bound may be
    // reached, so a lock whose values end exactly at the end of the array is accepted.
    if (values < begin || values + count > begin + lockColumns.size()) return false;
    *start = static_cast<unsigned>(values - begin);
    return true;
  };
  for (MBS_ExtConstraint* constraint : externalConstraints) {
    ResidualEntry entry{ownCall, 0, 0, 0, 0, 0};
    unsigned row = 0, r1 = 0, p1 = 0, r2 = 0, p2 = 0, slot = 0, columns = 0;
    if (auto* lock = dynamic_cast<MBS_RiBo_RiBo_TransFix*>(constraint)) {
      const MBS_RiBo_RiBo_TransFix::ResidualTerms* terms = lock->terms();
      const unsigned b1 = terms->bodyIndex1, b2 = terms->bodyIndex2;
      // each body's translations followed by its Euler parameters
      if (slotIn(transFixTerms, terms, &slot) && slot < (1u << 30) &&
          placeColumns(lock->columnValues(), MBS_RiBo_RiBo_TransFix::columnCount, &columns) &&
          b1 < bodies.size() && b2 < bodies.size() &&
          placeSingleRow(c, terms->constraintIndex, &row) &&
          placeLockBodies(true, b1, b2, placeInQ, &r1, &r2, &p1, &p2)) {
        entry = {transFix, slot, row, r1, r2, columns};
        eulerParameters[b1] = p1;
        eulerParameters[b2] = p2;
      }
    } else if (auto* lock = dynamic_cast<MBS_RiBo_RiBo_RotFix*>(constraint)) {
      const MBS_RiBo_RiBo_RotFix::ResidualTerms* terms = lock->terms();
      const unsigned b1 = terms->bodyIndex1, b2 = terms->bodyIndex2;
      if (slotIn(rotFixTerms, terms, &slot) && slot < (1u << 30) &&
          placeColumns(lock->columnValues(), MBS_RiBo_RiBo_RotFix::columnCount, &columns) &&
          b1 < bodies.size() && b2 < bodies.size() &&
          placeSingleRow(c, terms->constraintIndex, &row) &&
          placeLockBodies(false, b1, b2, placeInQ, &r1, &r2, &p1, &p2)) {
        // p1 and p2 go where the other lock has r1 and r2, because this row reads no translations.
        entry = {rotFix, slot, row, p1, p2, columns};
        eulerParameters[b1] = p1;
        eulerParameters[b2] = p2;
      }
    }
    residualEntries.push_back(entry);
  }
  rotatedBodies.clear();
  for (unsigned b = 0; b < bodies.size(); ++b)
    if (eulerParameters[b] != noRow) rotatedBodies.push_back({eulerParameters[b], b});
  // assign may move the storage, so the walk takes its pointer to the matrices only after this
  // call.
  bodyRotations.assign(9 * bodies.size(), 0.0);
}

void MBS_InternalModel::getCqdT_Mult_Qd(MBS_ModelPhysicalDofVector* q,
                                        MBS_ModelPhysicalDofVector* qd,
                                        MBS_ModelPhysicalDofVector* qdd,
                                        MBS_ModelConstraintDofVector* c) {
  // Forms the product of the time derivative of C_q with qd, row by row: the inner rows from the
  // bodies' innerCqTdT pieces, the others by the constraints themselves.
  if (!fitsBodies(q) || !fitsBodies(qd) || !fitsBodies(c)) return;
  for (unsigned b = 0; b < bodies.size(); ++b) {
    MBS_General_CqT* D = bodies[b]->innerCqTdT;
    MBM_DenseSubVector* row = c->innerViews[b];
    if (row == nullptr) continue;
    // Cleared before the test of D, so that a body without this piece gets a zero row and not a
    // value from an earlier call. The products below are added to it.
    setToZero(row);
    if (D == nullptr) continue;
    // The blocks are read right afterwards, so the piece is first brought to this q and qd.
    D->update(0.0, q, qd, nullptr);
    // row = sum over k of D(k)^T qd.k
    for (unsigned k = 0; k < 3; ++k) addProduct(D->blocks[k], part(qd, b, k), row, true);
  }
  for (MBS_ExtConstraint* constraint : externalConstraints)
    constraint->getCqdT_Mult_Qd(q, qd, qdd, c);
}

void MBS_InternalModel::get_C_t(double t, MBS_ModelPhysicalDofVector* q,
                                MBS_ModelPhysicalDofVector* qd, MBS_ModelPhysicalDofVector* qdd,
                                MBS_ModelConstraintDofVector* c) {
  // Only constraints that depend explicitly on time are asked for their derivative. The whole
  // vector is cleared first, so the rows of all others are left at zero.
  if (c == nullptr) return;
  setToZero(c->wholeVector);
  // No step may have been set before this call, so the lists are made here when needed.
  if (!stepListsMade || listedStepConstraints != externalConstraints.size()) makeStepLists();
  for (MBS_ExtConstraint* constraint : timeDependentConstraints)
    constraint->get_C_t(t, q, qd, qdd, c);
}

void MBS_InternalModel::get_C_t_order2(double t, MBS_ModelPhysicalDofVector* q,
                                       MBS_ModelPhysicalDofVector* qd,
                                       MBS_ModelPhysicalDofVector* qdd,
                                       MBS_ModelConstraintDofVector* c) {
  // The same pattern as get_C_t for the second-order terms: clear the whole vector, then let the
  // time-dependent constraints fill in theirs.
  if (c == nullptr) return;
  setToZero(c->wholeVector);
  if (!stepListsMade || listedStepConstraints != externalConstraints.size()) makeStepLists();
  for (MBS_ExtConstraint* constraint : timeDependentConstraints)
    constraint->get_C_t_order2(t, q, qd, qdd, c);
}
