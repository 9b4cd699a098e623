/*
 * Computes how fast a vector on body 1 turns within a plane on body 2, as c sd - s cd, together
 * with the rows of that value by position and by velocity. The constructor converts the global
 * input vectors into body-fixed ones once; after that only Euler parameters and their rates enter.
 * evaluate, getMeasure_q and getMeasure_qd all go through updateVectorsAndRates, which refills the
 * shared members for g1, g2, g3, their rates and the scalar products, so they may be called in any
 * order. The row methods overwrite those members too, but leave value as it was.
 */
#include "MBS_RiBoRiBoMeasure_Diff_AngleVel.h"

#include "IO_DataModelBlock.h"
#include "MBM_DenseMatrix.h"
#include "MBS_Body.h"
#include "MBS_EulerParameterForms.h"
#include "MBS_MeasureForms.h"

// Starts from zero vectors and unit-length Euler parameters, so an early return below leaves every
// member declared by this class initialised.
MBS_RiBoRiBoMeasure_Diff_AngleVel::MBS_RiBoRiBoMeasure_Diff_AngleVel(IO_DataModelBlock* block,
                                                                     MBS_Model* owner)
    : MBS_RiBoRiBoMeasure_Difference(block, owner),
      bodyIndex1(0),
      bodyIndex2(0),
      planeCoord2(0.0),
      planeCoord1(0.0),
      measureRateDotPlane1(0.0),
      measureRateDotPlane2(0.0),
      measureDotPlane1Rate(0.0),
      measureDotPlane2Rate(0.0),
      measureVecBody(3, 0.0),
      planeVec1Body(3, 0.0),
      planeVec2Body(3, 0.0),
      measureVecGlobal(3, 0.0),
      planeVec1Global(3, 0.0),
      planeVec2Global(3, 0.0),
      measureVecRate(3, 0.0),
      planeVec1Rate(3, 0.0),
      planeVec2Rate(3, 0.0),
      E1{1.0, 0.0, 0.0, 0.0},
      E2{1.0, 0.0, 0.0, 0.0},
      Ed1{0.0, 0.0, 0.0, 0.0},
      Ed2{0.0, 0.0, 0.0, 0.0} {
  if (block == nullptr) return;
  double measureVec[3] = {0.0, 0.0, 0.0};
  double plane1[3] = {0.0, 0.0, 0.0};
  double plane2[3] = {0.0, 0.0, 0.0};
  block->getValue("MeasureVec", measureVec, IO_DOUBLE_VECTOR_3);
  block->getValue("MeasurePlaneVec1", plane1, IO_DOUBLE_VECTOR_3);
  block->getValue("MeasurePlaneVec2", plane2, IO_DOUBLE_VECTOR_3);
  if (block->isErrorOccured()) appendErrorString(block->getErrorString());
  if (isErrorOccured() || !hasBothBodies()) return;

  // u = A1_0^T v, p1 = A2_0^T d1, p2 = A2_0^T d2
  MBS_MeasureForms::transposedTimes(bodies[0]->A0.data, measureVec, measureVecBody.data);
  // The plane turns with body 2, so its vectors use that body's initial rotation, while u uses
  // body 1's. For example, with a body initially turned 90 degrees about z, the global vector (0,
  // 1, 0) becomes the body-fixed vector (1, 0, 0).
  MBS_MeasureForms::transposedTimes(bodies[1]->A0.data, plane1, planeVec1Body.data);
  MBS_MeasureForms::transposedTimes(bodies[1]->A0.data, plane2, planeVec2Body.data);
  bodyIndex1 = bodies[0]->bodyIndex;
  bodyIndex2 = bodies[1]->bodyIndex;
  // Set last, after the body-fixed vectors and indices are in place, because updateVectorsAndRates
  // refuses to compute unless the level is 1.
  derivativeLevel = 1;
}

MBS_RiBoRiBoMeasure_Diff_AngleVel::~MBS_RiBoRiBoMeasure_Diff_AngleVel() = default;

// Works in three stages: copy the parameters, rotate the body-fixed vectors and their rates into
// the global frame, then form the scalar products from those results. The row methods rely on all
// three stages having run for the same q and qd.
bool MBS_RiBoRiBoMeasure_Diff_AngleVel::updateVectorsAndRates(MBS_ModelPhysicalDofVector* q,
                                                              MBS_ModelPhysicalDofVector* qd) {
  if (!hasBothBodies() || derivativeLevel != 1) return false;
  const double* e1 = rotationalData(q, bodyIndex1);
  const double* e2 = rotationalData(q, bodyIndex2);
  const double* ed1 = rotationalData(qd, bodyIndex1);
  const double* ed2 = rotationalData(qd, bodyIndex2);
  // All four parts are checked before the first member is written, which is what keeps the old
  // state whole on a false return.
  if (e1 == nullptr || e2 == nullptr || ed1 == nullptr || ed2 == nullptr) return false;
  for (unsigned i = 0; i < 4; ++i) {
    E1[i] = e1[i];
    E2[i] = e2[i];
    Ed1[i] = ed1[i];
    Ed2[i] = ed2[i];
  }
  // g1 = A1 u, g2 = A2 p1, g3 = A2 p2
  MBS_MeasureForms::rotate(E1, measureVecBody.data, measureVecGlobal.data);
  MBS_MeasureForms::rotate(E2, planeVec1Body.data, planeVec1Global.data);
  MBS_MeasureForms::rotate(E2, planeVec2Body.data, planeVec2Global.data);
  // g1d = Ad(E1, Ed1) u, g2d = Ad(E2, Ed2) p1, g3d = Ad(E2, Ed2) p2
  double Ad[9];
  MBS_EulerParameterForms::rotationMatrixRate(E1, Ed1, Ad);
  MBS_MeasureForms::times(Ad, measureVecBody.data, measureVecRate.data);
  // Ad is reused for body 2, so g1d must already have been taken from the body 1 matrix. Both
  // plane vectors share this one matrix because they sit on the same body.
  MBS_EulerParameterForms::rotationMatrixRate(E2, Ed2, Ad);
  MBS_MeasureForms::times(Ad, planeVec1Body.data, planeVec1Rate.data);
  MBS_MeasureForms::times(Ad, planeVec2Body.data, planeVec2Rate.data);

  const double* g1 = measureVecGlobal.data;
  planeCoord1 = MBS_MeasureForms::dot(g1, planeVec1Global.data);
  planeCoord2 = MBS_MeasureForms::dot(g1, planeVec2Global.data);
  // The rates of c and s follow from the product rule: cd = g1d.g2 + g1.g2d and sd = g1d.g3 +
  // g1.g3d. The first term of each is the motion of body 1, the second that of body 2.
  measureRateDotPlane1 = MBS_MeasureForms::dot(measureVecRate.data, planeVec1Global.data);
  measureRateDotPlane2 = MBS_MeasureForms::dot(measureVecRate.data, planeVec2Global.data);
  measureDotPlane1Rate = MBS_MeasureForms::dot(g1, planeVec1Rate.data);
  measureDotPlane2Rate = MBS_MeasureForms::dot(g1, planeVec2Rate.data);
  return true;
}

double MBS_RiBoRiBoMeasure_Diff_AngleVel::evaluate(double, MBS_ModelPhysicalDofVector* q,
                                                   MBS_ModelPhysicalDofVector* qd,
                                                   MBS_ModelPhysicalDofVector*,
                                                   MBS_ModelConstraintDofVector*) {
  // If the state cannot be read, the result of the last successful evaluation is returned.
  // Otherwise the value scales with the vector lengths: with g1 of length 2 along g2, unit
  // perpendicular plane vectors and a turning rate of 3, c = 2, s = 0, sd = 6 and cd = 0 give 2 *
  // 6 = 12, which is 2^2 * 3. When g1 is perpendicular to the plane, c = s = 0 and the value is
  // simply 0, since nothing is divided.
  if (!updateVectorsAndRates(q, qd)) return value;
  // value = c sd - s cd
  value = planeCoord1 * (measureRateDotPlane2 + measureDotPlane2Rate) -
          planeCoord2 * (measureRateDotPlane1 + measureDotPlane1Rate);
  return value;
}

// Differentiates all four factors of c sd - s cd by the Euler parameters of one body. The Jacobian
// J(E, u) of A(E) u is linear in E, so passing Ed in place of E yields its time derivative; that
// is how the J1d, Jad and Jbd terms arise.
void MBS_RiBoRiBoMeasure_Diff_AngleVel::getMeasure_q(double, MBS_ModelPhysicalDofVector* q,
                                                     MBS_ModelPhysicalDofVector* qd,
                                                     MBS_ModelPhysicalDofVector*,
                                                     MBS_ModelConstraintDofVector*,
                                                     unsigned bodyIndex, MBM_DenseMatrix* out) {
  const int k = MBS_MeasureForms::bodyNumber(bodies, bodyIndex);
  if (!beginRow(k != 0, out, 7) || !updateVectorsAndRates(q, qd)) return;
  const double* g1 = measureVecGlobal.data;
  const double* g2 = planeVec1Global.data;
  const double* g3 = planeVec2Global.data;
  const double* g1d = measureVecRate.data;
  const double* g2d = planeVec1Rate.data;
  const double* g3d = planeVec2Rate.data;
  const double c = planeCoord1, s = planeCoord2;
  const double cd = measureRateDotPlane1 + measureDotPlane1Rate;
  const double sd = measureRateDotPlane2 + measureDotPlane2Rate;

  double row[4];
  if (k == 1) {
    // J1d^T (c g3 - s g2) + J1^T (sd g2 - cd g3 + c g3d - s g2d)
    double w1[3], w2[3], r1[4], r2[4];
    // w1 collects what multiplies dg1d/de and w2 what multiplies dg1/de, so two Jacobian products
    // suffice instead of one for each term.
    for (unsigned i = 0; i < 3; ++i) {
      w1[i] = c * g3[i] - s * g2[i];
      w2[i] = sd * g2[i] - cd * g3[i] + c * g3d[i] - s * g2d[i];
    }
    MBS_MeasureForms::pointJacobianTransposedTimes(Ed1, measureVecBody.data, w1, r1);
    MBS_MeasureForms::pointJacobianTransposedTimes(E1, measureVecBody.data, w2, r2);
    for (unsigned i = 0; i < 4; ++i) row[i] = r1[i] + r2[i];
  } else {
    // Ja^T (sd g1 - s g1d) + Jb^T (c g1d - cd g1) + c Jbd^T g1 - s Jad^T g1
    double wa[3], wb[3], ra[4], rb[4], rda[4], rdb[4];
    // For body 2 both plane vectors vary while g1 and g1d stay fixed. wa gathers the factors of
    // dg2/de and wb those of dg3/de; the terms with the Jacobian rates act on g1 alone and are
    // weighted with c and -s afterwards.
    for (unsigned i = 0; i < 3; ++i) {
      wa[i] = sd * g1[i] - s * g1d[i];
      wb[i] = c * g1d[i] - cd * g1[i];
    }
    MBS_MeasureForms::pointJacobianTransposedTimes(E2, planeVec1Body.data, wa, ra);
    MBS_MeasureForms::pointJacobianTransposedTimes(E2, planeVec2Body.data, wb, rb);
    MBS_MeasureForms::pointJacobianTransposedTimes(Ed2, planeVec1Body.data, g1, rda);
    MBS_MeasureForms::pointJacobianTransposedTimes(Ed2, planeVec2Body.data, g1, rdb);
    for (unsigned i = 0; i < 4; ++i) row[i] = ra[i] + rb[i] + c * rdb[i] - s * rda[i];
  }
  // The Euler parameters occupy columns 3 to 6. The translation columns get no entry here because
  // moving a body without turning it changes none of the vectors.
  for (unsigned i = 0; i < 4; ++i) setRowEntry(out, 3 + i, row[i]);
}

// c and s do not depend on the velocities, and the rates are linear in them, so only sd and cd are
// differentiated. The derivative of a rotated vector's rate by Ed is the same Jacobian J(E, u)
// that gives the derivative of the vector by E.
void MBS_RiBoRiBoMeasure_Diff_AngleVel::getMeasure_qd(double, MBS_ModelPhysicalDofVector* q,
                                                      MBS_ModelPhysicalDofVector* qd,
                                                      MBS_ModelPhysicalDofVector*,
                                                      MBS_ModelConstraintDofVector*,
                                                      unsigned bodyIndex, MBM_DenseMatrix* out) {
  const int k = MBS_MeasureForms::bodyNumber(bodies, bodyIndex);
  if (!beginRow(k != 0, out, 7) || !updateVectorsAndRates(q, qd)) return;
  const double* g1 = measureVecGlobal.data;
  const double c = planeCoord1, s = planeCoord2;
  double row[4];
  if (k == 1) {
    // J1^T (c g3 - s g2)
    double w[3];
    for (unsigned i = 0; i < 3; ++i)
      w[i] = c * planeVec2Global.data[i] - s * planeVec1Global.data[i];
    MBS_MeasureForms::pointJacobianTransposedTimes(E1, measureVecBody.data, w, row);
  } else {
    // c Jb^T g1 - s Ja^T g1
    double ra[4], rb[4];
    MBS_MeasureForms::pointJacobianTransposedTimes(E2, planeVec1Body.data, g1, ra);
    MBS_MeasureForms::pointJacobianTransposedTimes(E2, planeVec2Body.data, g1, rb);
    // The sign pattern is that of c sd - s cd: rb comes from g3 and belongs to sd, ra comes from
    // g2 and belongs to cd.
    for (unsigned i = 0; i < 4; ++i) row[i] = c * rb[i] - s * ra[i];
  }
  for (unsigned i = 0; i < 4; ++i) setRowEntry(out, 3 + i, row[i]);
}
