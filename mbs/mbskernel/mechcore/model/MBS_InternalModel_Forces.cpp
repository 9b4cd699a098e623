/*
 * Sums the model's generalized forces over bodies, constraints and applied forces, and multiplies
 * vectors by the transposed derivatives of those forces. Constraint forces get the most
 * preparation: columns with a single multiplier are flattened into terms and steps, then reordered
 * body by body into a walk that clears and fills the output in one pass. Where a layout does not
 * suit a stage, a more general path does the work. The cached lists depend on the vectors' layout,
 * so makeRowForceTermsFor has to run before the walk is made or used. getResidualForces combines
 * constraint and external forces and then visits the bodies once.
 */
#include "MBS_InternalModel.h"

#include <algorithm>

#include "MBS_Force.h"
#include "MBS_InternalModel_Views.h"
#include "MBS_Measure.h"
#include "MBS_RiBo_RiBo_TransFix.h"
#include "MBS_RigidBody_EulerP_PAI.h"
#include "MBS_SingleBodyConstraint.h"

namespace {

// out.body(k) += B(X, Y)^T w.body(r)(X) for every block of a piece between row body r and
// column body k
void addTransposedPieceProduct(const MBS_GeneralBodyBodyMatrix* piece, unsigned r, unsigned k,
                               MBS_ModelPhysicalDofVector* w, MBS_ModelPhysicalDofVector* out) {
  // A null piece counts as a zero derivative, so callers can pass their lists without checking the
  // entries.
  if (piece == nullptr) return;
  for (unsigned X = 0; X < 3; ++X)
    for (unsigned Y = 0; Y < 3; ++Y)
      addProduct(piece->blocks[X][Y], part(w, r, X), part(out, k, Y), true);
}

}  // namespace

// ---- force vectors ----

void MBS_InternalModel::getAccInertiaForces(MBS_ModelPhysicalDofVector* x,
                                            MBS_ModelPhysicalDofVector* out) {
  // When a vector does not fit, out is left as it was, so a caller must not take it for a zero
  // force.
  if (!fitsBodies(x) || !fitsBodies(out)) return;
  for (MBS_Body* body : bodies) body->getAccInertiaForces(x, out);
}

void MBS_InternalModel::getVelInertiaForces(MBS_ModelPhysicalDofVector* q,
                                            MBS_ModelPhysicalDofVector* qd,
                                            MBS_ModelPhysicalDofVector* out) {
  // Only out is checked here; q and qd go to the bodies as they come.
  if (!fitsBodies(out)) return;
  for (MBS_Body* body : bodies) body->getVelInertiaForces(q, qd, out);
}

void MBS_InternalModel::getElasticForces(MBS_ModelPhysicalDofVector* q,
                                         MBS_ModelPhysicalDofVector* out) {
  if (!fitsBodies(out)) return;
  for (MBS_Body* body : bodies) body->getElasticForces(q, out);
}

void MBS_InternalModel::getDampingForces(MBS_ModelPhysicalDofVector* qd,
                                         MBS_ModelPhysicalDofVector* out) {
  if (!fitsBodies(out)) return;
  for (MBS_Body* body : bodies) body->getDampingForces(qd, out);
}

// Computes C_q^T lambda by the fastest way the layouts allow: the prepared walk, the list of plain
// columns, or each constraint's own call. A null lambda gives zero forces.
void MBS_InternalModel::getConstraintForces(MBS_ModelConstraintDofVector* lambda,
                                            MBS_ModelPhysicalDofVector* out) {
  if (!fitsBodies(out)) return;
  // the pieces' plain columns straight from the whole vectors when they are laid out as listed
  bool whole = false;
  if (lambda != nullptr && lambda->wholeVector != nullptr && fitsBodies(lambda)) {
    if (!evaluationListsFit()) makeEvaluationLists();
    // The inner terms address both vectors by offsets, so the inner row count and the coordinate
    // count must match before raw pointers may be used.
    whole = lambda->getNumOfInternalConstraints() == innerRows &&
            out->wholeVector->size == bodyCoordinates;
  }
  if (whole) {
    makeRowForceTermsFor(lambda, out);
    if (!forceWalkMade) makeForceWalk();
    // An empty walk means that there are no bodies or that some column did not suit it. Nothing
    // has been written to out yet, so the slower path below can do the whole job without counting
    // a force twice.
    if (!forceWalk.empty()) {
      addForceWalk(lambda->wholeVector->data, out->wholeVector->data);
      return;
    }
  }
  // The paths below only add, so out has to start at zero. The walk above does its own clearing.
  setToZero(out->wholeVector);
  if (lambda == nullptr) return;
  if (fitsBodies(lambda)) {
    if (!evaluationListsFit()) makeEvaluationLists();
    const double* l = whole ? lambda->wholeVector->data : nullptr;
    double* o = out->wholeVector->data;
    // out.body(k) = C_q^T(k) lambda_inner(b), k = t, r, f
    for (unsigned b = 0; b < bodies.size(); ++b) {
      const InnerRowForceTerm& inner = innerRowForceTerms[b];
      if (whole && inner.plain) {
        const RowForceTerm& term = inner.term;
        MBS_ExtConstraint::addRowForces(term.values, term.rows, l[term.lambdaIndex],
                                        o + term.outStart);
        continue;
      }
      const MBS_General_CqT* CqT = bodies[b]->innerCqT;
      if (CqT == nullptr) continue;
      for (unsigned k = 0; k < 3; ++k)
        addProduct(CqT->blocks[k], lambda->innerViews[b], part(out, b, k), false);
    }
  }
  // Without a whole vector the lambda indices have no base to count from, so each constraint is
  // given the vector object itself.
  if (lambda->wholeVector == nullptr) {
    for (MBS_ExtConstraint* constraint : externalConstraints)
      constraint->getConstraintForces(lambda, out);
    return;
  }
  makeRowForceTermsFor(lambda, out);
  // one walk in list order; the pieces' columns are fetched a few steps ahead
  const double* l = lambda->wholeVector->data;
  double* o = out->wholeVector->data;
  const std::size_t n = rowForceSteps.size();
  constexpr std::size_t ahead = 8;
  // Counts the entries of rowForceTerms taken so far. It moves on only at steps with null values,
  // which were pushed together with those entries; advancing it elsewhere would pair steps with
  // the wrong terms.
  std::size_t general = 0;
  for (std::size_t i = 0; i < n; ++i) {
    // Steps without values have nothing to fetch. The second fetch aims at the last value, since
    // four or seven doubles can straddle two cache lines.
    if (i + ahead < n && rowForceSteps[i + ahead].values != nullptr) {
      const double* next = rowForceSteps[i + ahead].values;
      __builtin_prefetch(next);
      __builtin_prefetch(next + rowForceSteps[i + ahead].count - 1);
    }
    const RowForceStep& step = rowForceSteps[i];
    if (step.values != nullptr) {
      const double* b = step.values;
      const double lambda0 = l[step.lambdaIndex];
      double* x = o + step.outStart;
      // addRowForceTerm makes value steps of 7 or 4 entries only, so the else branch can rely on
      // 4. A new width would need its own branch here.
      if (step.count == 7) {
        for (int k = 0; k < 7; ++k) x[k] += b[k] * lambda0;
      } else {
        for (int k = 0; k < 4; ++k) x[k] += b[k] * lambda0;
      }
      continue;
    }
    const RowForceTerm& term = rowForceTerms[general++];
    if (term.constraint != nullptr)
      term.constraint->getConstraintForces(lambda, out);
    else
      MBS_ExtConstraint::addRowForces(term.values, term.rows, l[term.lambdaIndex],
                                      o + term.outStart);
  }
}

// Rebuilds the terms only when a count or size has changed. They hold offsets into lambda and out,
// so another pair of vectors with the same layout can share them. They also hold pointers to the
// blocks' data: values refreshed in place are seen, but blocks that move while all sizes stay
// equal need rowForceTermsMade reset.
void MBS_InternalModel::makeRowForceTermsFor(MBS_ModelConstraintDofVector* lambda,
                                             MBS_ModelPhysicalDofVector* out) {
  const VectorLayout layout{externalConstraints.size(),   bodies.size(),
                            lambda->externalViews.size(), out->bodyViews.size(),
                            lambda->wholeVector->size,    out->wholeVector->size};
  if (rowForceTermsMade && layout == rowForceLayout) return;
  makeRowForceTerms(lambda, out);
  rowForceLayout = layout;
  rowForceTermsMade = true;
  // The walk is derived from these steps and would otherwise keep their old pointers and offsets.
  forceWalkMade = false;
}

// Carries out the steps of makeForceWalk. A step holds no pointer and finds its values by position
// alone, so the order of the steps and of both value streams must stay as built.
void MBS_InternalModel::addForceWalk(const double* l, double* o) const {
  // the locks' values in one stream; the others' fetched a few ahead
  const double* run = lockColumns.data();
  const double* const* foreign = forceWalkValues.data();
  const std::size_t foreignCount = forceWalkValues.size();
  constexpr std::size_t ahead = 4;
  std::size_t f = 0;
  for (const ForceWalkStep& step : forceWalk) {
    double* x = o + step.outStart;
    const unsigned count = step.count;
    // A count of 0 marks a clearing step, whose lambdaIndex holds the number of entries to zero:
    // with lambdaIndex 7 and outStart 14, x[0] to x[6] are o[14] to o[20].
    if (count == 0) {
      std::fill(x, x + step.lambdaIndex, 0.0);
      continue;
    }
    const double* b;
    if (step.foreign) {
      // Offset 6 is the last value of the widest step. For a narrower one the address may lie past
      // its values, which is harmless because a prefetch is only a hint and does not fault.
      if (f + ahead < foreignCount) {
        __builtin_prefetch(foreign[f + ahead]);
        __builtin_prefetch(foreign[f + ahead] + 6);
      }
      b = foreign[f++];
    } else {
      b = run;
      // Must move by the step's width, just as makeForceWalk moved its own pointer when it marked
      // the step as not foreign.
      run += count;
    }
    const double lambda0 = l[step.lambdaIndex];
    if (count == 7) {
      for (int k = 0; k < 7; ++k) x[k] += b[k] * lambda0;
    } else if (count == 4) {
      for (int k = 0; k < 4; ++k) x[k] += b[k] * lambda0;
    } else {
      for (int k = 0; k < 3; ++k) x[k] += b[k] * lambda0;
    }
  }
}

// Reorders nothing among the external columns, but puts each body's clearing step and inner
// columns right before its first external one. forceWalk is filled only at the end, so an early
// return leaves it empty and getConstraintForces takes the slower path.
void MBS_InternalModel::makeForceWalk() {
  forceWalk.clear();
  forceWalkValues.clear();
  // Set before the attempt, so that a failed one is not repeated on every call with the same
  // layout.
  forceWalkMade = true;
  const std::size_t n = bodies.size();
  // each body's first entry and count of entries in out, as listed
  std::vector<unsigned> starts(n), sizes(n);
  for (std::size_t b = 0; b < n; ++b) {
    const InnerRowForceTerm& inner = innerRowForceTerms[b];
    // An inner constraint with a matrix but no plain form needs a matrix product, which a walk
    // step cannot express.
    if (!inner.plain && bodies[b]->innerCqT != nullptr) return;
    const unsigned* rows = inner.term.rows;
    starts[b] = inner.term.outStart;
    sizes[b] = rows[0] + rows[1] + rows[2];
    // Keeps every start in the walk below 2^28, since each step has to lie within a body.
    if (starts[b] + sizes[b] >= (1u << 28)) return;
  }
  std::vector<RowForceStep> walk;
  std::vector<bool> reached(n, false);
  // Emits the clearing step of body b, then its inner columns. This has to come before any other
  // step for b, because a later clearing would wipe out forces already added.
  auto reach = [&](std::size_t b) {
    reached[b] = true;
    walk.push_back({nullptr, sizes[b], starts[b], 0});
    const InnerRowForceTerm& inner = innerRowForceTerms[b];
    if (!inner.plain) return;
    unsigned start = starts[b];
    for (unsigned k = 0; k < 3; ++k) {
      if (inner.term.values[k] != nullptr)
        walk.push_back({inner.term.values[k], inner.term.lambdaIndex, start, inner.term.rows[k]});
      // A block without values still takes up its rows, so start moves past it either way.
      start += inner.term.rows[k];
    }
  };
  // false when the step's entries are not all in one body
  auto add = [&](const RowForceStep& step) {
    // The last body starting at or before the step should own it, which relies on starts being in
    // ascending order. With starts 0, 7, 14 and sizes of 7, a step at 10 with 4 entries belongs to
    // body 1, as 10 + 4 does not exceed 7 + 7.
    const auto next = std::upper_bound(starts.begin(), starts.end(), unsigned{step.outStart});
    if (next == starts.begin()) return false;
    const std::size_t b = static_cast<std::size_t>(next - starts.begin()) - 1;
    if (unsigned{step.outStart} + step.count > starts[b] + sizes[b]) return false;
    if (!reached[b]) reach(b);
    walk.push_back(step);
    return true;
  };
  std::size_t general = 0;
  for (const RowForceStep& step : rowForceSteps) {
    if (step.values != nullptr) {
      if (!add(step)) return;
      continue;
    }
    // a general column: a step per block, each adding to its own entries
    const RowForceTerm& term = rowForceTerms[general++];
    // A constraint's own call is not a column with a known place, so the walk is given up.
    if (term.constraint != nullptr) return;
    unsigned start = term.outStart;
    for (unsigned k = 0; k < 3; ++k) {
      if (term.values[k] != nullptr) {
        // addForceWalk has loops for 7, 4 and 3 values, so a block of another height ends the
        // attempt. A column at 14 with blocks of 3 and 4 rows becomes steps at 14 and 17.
        if ((term.rows[k] != 3 && term.rows[k] != 4) || start + 4 >= (1u << 29) ||
            !add({term.values[k], term.lambdaIndex, start, term.rows[k]}))
          return;
      }
      start += term.rows[k];
    }
  }
  // Bodies that no external column reaches still need clearing and their inner forces; without
  // this, out would keep old values there.
  for (std::size_t b = 0; b < n; ++b)
    if (!reached[b]) reach(b);
  // the values that continue the locks' run from it, the others from the list
  const double* run = lockColumns.data();
  const double* runEnd = run + lockColumns.size();
  forceWalk.reserve(walk.size());
  for (const RowForceStep& step : walk) {
    // A step reads from the run only if its values begin exactly where the run has got to. If
    // 7-value steps point at offsets 0, 14 and 7 of lockColumns, the first and third belong to the
    // run and the second goes to the list, since the run waits at 7.
    const bool inRun = step.values != nullptr && step.values == run && run + step.count <= runEnd;
    if (inRun) run += step.count;
    if (step.values != nullptr && !inRun) forceWalkValues.push_back(step.values);
    forceWalk.push_back({step.lambdaIndex, step.outStart, step.values != nullptr ? step.count : 0u,
                         step.values != nullptr && !inRun});
  }
}

// Splits each constraint either wholly into terms or not at all, so that no piece is dropped or
// counted twice.
void MBS_InternalModel::makeRowForceTerms(MBS_ModelConstraintDofVector* lambda,
                                          MBS_ModelPhysicalDofVector* out) {
  rowForceSteps.clear();
  rowForceTerms.clear();
  std::vector<RowForceTerm> terms;
  for (MBS_ExtConstraint* constraint : externalConstraints) {
    // the pieces whose forces the constraint's getConstraintForces adds, with their bodies
    // and the sizes of their work vectors
    const MBS_General_CqT* pieces[2] = {nullptr, nullptr};
    unsigned bodyIndices[2] = {0, 0}, workSizes[2] = {0, 0}, count = 0;
    if (const auto* pair = dynamic_cast<const MBS_BodyBodyConstraint*>(constraint)) {
      pieces[0] = pair->CqT_1;
      pieces[1] = pair->CqT_2;
      bodyIndices[0] = pair->bodyIndex1;
      bodyIndices[1] = pair->bodyIndex2;
      workSizes[0] = pair->bodyEntries(0);
      workSizes[1] = pair->bodyEntries(1);
      count = 2;
    } else if (const auto* single = dynamic_cast<const MBS_SingleBodyConstraint*>(constraint)) {
      pieces[0] = single->CqT;
      bodyIndices[0] = single->bodyIndex;
      workSizes[0] = single->workVector.size;
      count = 1;
    }
    // terms only where every piece takes the one-row path; otherwise the constraint's own call
    bool plain = count > 0;
    terms.clear();
    for (unsigned j = 0; j < count && plain; ++j) {
      const MBS_General_CqT* CqT = pieces[j];
      // the cases in which the constraint adds nothing for this body
      if (CqT == nullptr || constraint->constraintIndex >= lambda->externalViews.size() ||
          bodyIndices[j] >= out->bodyViews.size())
        continue;
      const MBM_DenseVector* lambdaC = lambda->externalViews[constraint->constraintIndex];
      const MBM_DenseVector* outBody = out->bodyViews[bodyIndices[j]];
      if (lambdaC == nullptr || outBody == nullptr || outBody->size != workSizes[j]) continue;

      RowForceTerm term{};
      const unsigned* rows = CqT->rowsOfKind;
      // A single multiplier turns the product into a scaled column. The groups must fill the
      // body's view exactly, because later groups are found by adding up rows. placeIn also stores
      // the two offsets, and fails when a view lies outside its whole vector.
      plain = lambdaC->size == 1 && rows[0] + rows[1] + rows[2] == outBody->size &&
              placeIn(lambdaC, lambda->wholeVector, &term.lambdaIndex) &&
              placeIn(outBody, out->wholeVector, &term.outStart);
      for (unsigned k = 0; k < 3 && plain; ++k) {
        const MBM_DenseStandAloneMatrix* B = CqT->blocks[k];
        // A null block is accepted as a zero contribution; an existing one must be a single column
        // of its group's height.
        plain = B == nullptr || (B->numRows == rows[k] && B->numCols == 1);
        term.values[k] = B != nullptr ? B->data : nullptr;
        term.rows[k] = rows[k];
      }
      terms.push_back(term);
    }
    // If a later piece fails, the terms already collected are discarded in favour of the call. A
    // constraint matched by neither cast has count 0 and takes the call too. If all pieces were
    // skipped, terms is empty and nothing is added.
    if (plain) {
      for (const RowForceTerm& term : terms) addRowForceTerm(term);
    } else {
      RowForceTerm call{};
      call.constraint = constraint;
      addRowForceTerm(call);
    }
  }
}

// Stores a rigid body's column as one compact step, and anything else as a step with null values
// plus an entry in rowForceTerms. Those two pushes belong together, because readers match them by
// order.
void MBS_InternalModel::addRowForceTerm(const RowForceTerm& term) {
  // a rigid body's column: translations (3) and Euler parameters (4), no modal rows
  const bool rigid = term.constraint == nullptr && term.rows[0] == 3 && term.rows[1] == 4 &&
                     term.values[1] != nullptr && term.values[2] == nullptr &&
                     term.outStart + 3 < (1u << 29);
  // One step of 7 needs the Euler parameter values directly behind the three translations in
  // memory; blocks stored apart take the general way.
  if (rigid && term.values[0] != nullptr && term.values[1] == term.values[0] + 3) {
    rowForceSteps.push_back({term.values[0], term.lambdaIndex, term.outStart, 7});
  } else if (rigid && term.values[0] == nullptr) {
    // Without a translation block the column begins 3 entries into the body: a term at 14 becomes
    // a step at 17 with 4 values.
    rowForceSteps.push_back({term.values[1], term.lambdaIndex, term.outStart + 3, 4});
  } else {
    rowForceSteps.push_back({nullptr, 0, 0, 0});
    rowForceTerms.push_back(term);
  }
}

void MBS_InternalModel::getExternalForces(double t, MBS_ModelPhysicalDofVector* q,
                                          MBS_ModelPhysicalDofVector* qd,
                                          MBS_ModelPhysicalDofVector*,
                                          MBS_ModelPhysicalDofVector* out) {
  if (!fitsBodies(out)) return;
  // Each force adds its share, so out must be cleared first. The forces get null for the
  // accelerations, whatever the caller passed.
  setToZero(out->wholeVector);
  for (MBS_Force* force : forces) force->addExternalForces(t, q, qd, nullptr, out);
}

// Puts the constraint forces into forces and the external forces into work, then lets each body
// bring in its own terms in a single pass. The old content of work is lost, and scales needs room
// for two values.
void MBS_InternalModel::getResidualForces(double t, MBS_ModelPhysicalDofVector* q,
                                          MBS_ModelPhysicalDofVector* qd,
                                          MBS_ModelPhysicalDofVector* x,
                                          MBS_ModelConstraintDofVector* lambda,
                                          MBS_ModelPhysicalDofVector* forces,
                                          MBS_ModelPhysicalDofVector* residual,
                                          MBS_ModelPhysicalDofVector* work, double* scales) {
  if (!evaluationListsFit()) makeEvaluationLists();
  // Without x no residual is formed; a null residual passes the layout check below and tells the
  // bodies to leave it out.
  if (x == nullptr) residual = nullptr;
  // the bodies read their coordinates at their first indices in the whole vectors
  auto fitsWhole = [this](const MBS_ModelPhysicalDofVector* v) {
    return v == nullptr || (fitsBodies(v) && v->wholeVector->size == bodyCoordinates);
  };
  // The loop indexes raw arrays, so other layouts go to the base class. Here x and residual may be
  // null, but forces and work may not.
  if (forces == nullptr || work == nullptr || !fitsWhole(forces) || !fitsWhole(work) ||
      !fitsWhole(x) || !fitsWhole(residual)) {
    MBS_Model::getResidualForces(t, q, qd, x, lambda, forces, residual, work, scales);
    return;
  }
  getConstraintForces(lambda, forces);
  getExternalForces(t, q, qd, x, work);
  // The scales are shared by all bodies, so they are reset once before the loop.
  scales[0] = 0.0;
  scales[1] = 0.0;
  const double* w = work->wholeVector->data;
  const double* xv = x != nullptr ? x->wholeVector->data : nullptr;
  double* f = forces->wholeVector->data;
  double* r = residual != nullptr ? residual->wholeVector->data : nullptr;
  constexpr std::size_t ahead = 4;
  const std::size_t n = bodyForceTerms.size();
  for (std::size_t i = 0; i < n; ++i) {
    if (i + ahead < n && bodyForceTerms[i + ahead].rigid) {
      // the commons' terms and the mass blocks of a body a few ahead
      const BodyForceTerm& next = bodyForceTerms[i + ahead];
      // An offset of 8 doubles is 64 bytes, the next cache line on common processors.
      __builtin_prefetch(next.omega);
      if (next.BTOmegaJ != nullptr) {
        __builtin_prefetch(next.BTOmegaJ);
        __builtin_prefetch(next.BTOmegaJ + 8);
      }
      if (next.massTT != nullptr) {
        __builtin_prefetch(next.massTT);
        __builtin_prefetch(next.massTT + 8);
      }
      if (next.massRR != nullptr) {
        __builtin_prefetch(next.massRR);
        __builtin_prefetch(next.massRR + 8);
      }
    }
    const BodyForceTerm& term = bodyForceTerms[i];
    // Bodies without a rigid term get the vector objects and do the same job through their own
    // method.
    if (!term.rigid) {
      term.body->getResidualForceTerms(q, qd, x, work, forces, residual, scales);
      continue;
    }
    const unsigned k = term.first;
    // Here k is the body's first coordinate in all the vectors. The accelerations are passed on
    // only together with a residual.
    MBS_RigidBody_EulerP_PAI::addResidualForceTerms(
        term.BTOmegaJ, term.omega, term.massTT, term.massRR, w + k,
        xv != nullptr && r != nullptr ? xv + k : nullptr, f + k, r != nullptr ? r + k : nullptr,
        scales);
  }
}

void MBS_InternalModel::getExternalForcesDPar(double t, MBS_ModelPhysicalDofVector* q,
                                              MBS_ModelPhysicalDofVector* qd,
                                              MBS_ModelPhysicalDofVector* qdd, std::string* name,
                                              MBS_ModelPhysicalDofVector* out) {
  if (!fitsBodies(out)) return;
  setToZero(out->wholeVector);
  // forces whose expressions read measures see the state passed in
  for (MBS_Measure* measure : measures) measure->evaluate(t, q, qd, qdd, nullptr);
  const std::string parameterName = name != nullptr ? *name : std::string();
  for (MBS_Force* force : forces) force->getForceDPar(t, q, qd, qdd, parameterName, out);
}

// ---- products with transposed force Jacobians ----

void MBS_InternalModel::getMqddDqTimesW(MBS_ModelPhysicalDofVector* w,
                                        MBS_ModelPhysicalDofVector* out) {
  if (!fitsBodies(w) || !fitsBodies(out)) return;
  for (MBS_Body* body : bodies) body->getMqddDqTimesW(w, out);
}

// Only rotational and modal blocks enter the product, so the translational entries of out keep the
// zeros set here.
void MBS_InternalModel::getVelInertiaForcesDqTimesW(MBS_ModelPhysicalDofVector* w,
                                                    MBS_ModelPhysicalDofVector* out) {
  if (!fitsBodies(w) || !fitsBodies(out)) return;
  for (unsigned b = 0; b < bodies.size(); ++b) {
    // Clearing comes before the null check so that a body without a matrix gives zeros and not old
    // values.
    setToZero(out->bodyViews[b]);
    const MBS_GeneralBodyBodyMatrix* P = bodies[b]->Qvv_q;
    if (P == nullptr) continue;
    // out.r = P(r,r)^T w.r + P(f,r)^T w.f; out.f = P(f,f)^T w.f + P(r,f)^T w.r
    addProduct(P->blocks[R][R], part(w, b, R), part(out, b, R), true);
    addProduct(P->blocks[F][R], part(w, b, F), part(out, b, R), true);
    addProduct(P->blocks[F][F], part(w, b, F), part(out, b, F), true);
    addProduct(P->blocks[R][F], part(w, b, R), part(out, b, F), true);
  }
}

// Reads the derivative pieces as the forces currently hold them and evaluates none, so they must
// already match the state of interest.
void MBS_InternalModel::getExternalForcesDqTimesW(MBS_ModelPhysicalDofVector* w,
                                                  MBS_ModelPhysicalDofVector* out) {
  if (!fitsBodies(w) || !fitsBodies(out)) return;
  setToZero(out->wholeVector);
  for (const MBS_Force* force : forces) {
    // The three lists are read in parallel, so the shortest one sets the limit.
    const std::size_t n = std::min(
        {force->dQdqPieces.size(), force->rowBodyIndices.size(), force->colBodyIndices.size()});
    for (std::size_t j = 0; j < n; ++j)
      addTransposedPieceProduct(force->dQdqPieces[j], force->rowBodyIndices[j],
                                force->colBodyIndices[j], w, out);
  }
}

// As with the external forces, the stored derivatives of bodies and constraints are used as they
// are and must be up to date.
void MBS_InternalModel::getConstraintForceDqTimesW(MBS_ModelPhysicalDofVector* w,
                                                   MBS_ModelPhysicalDofVector* out) {
  if (!fitsBodies(w) || !fitsBodies(out)) return;
  setToZero(out->wholeVector);
  // out.r = (d(C_q^T lambda)/dq)(r,r)^T w.r of the inner constraint
  for (unsigned b = 0; b < bodies.size(); ++b) {
    const MBS_GeneralBodyBodyMatrix* P = bodies[b]->CqLi_q;
    if (P != nullptr) addProduct(P->blocks[R][R], part(w, b, R), part(out, b, R), true);
  }
  for (const MBS_ExtConstraint* constraint : externalConstraints) {
    const std::size_t n =
        std::min({constraint->CqTLe_qPieces.size(), constraint->CqTLe_qRowBodyIndices.size(),
                  constraint->CqTLe_qColBodyIndices.size()});
    for (std::size_t j = 0; j < n; ++j)
      addTransposedPieceProduct(constraint->CqTLe_qPieces[j], constraint->CqTLe_qRowBodyIndices[j],
                                constraint->CqTLe_qColBodyIndices[j], w, out);
  }
}
