/*
 * Lists the gravity forces and time-driven motions that are still being run in at time t, each by
 * identifier with its current factor or gap.
 */
#include "MBS_FunctionExpression.h"
#include "MBS_GravityForce.h"
#include "MBS_InternalModel.h"
#include "MBS_RiBo_RiBo_Time_Motion.h"
#include "MBS_RiBo_Time_Motion.h"

std::vector<MBS_Model::RunIn> MBS_InternalModel::getForcesInRunIn(double t) {
  std::vector<RunIn> out;
  for (const MBS_Force* force : forces) {
    const auto* gravity = dynamic_cast<const MBS_GravityForce*>(force);
    if (gravity == nullptr) continue;
    const double factor = gravity->getRunInFactor(t);
    // A factor of exactly 1 means full load and is left out.
    if (factor < 1.0) out.push_back({gravity->identifier, factor});
  }
  return out;
}

std::vector<MBS_Model::RunIn> MBS_InternalModel::getMotionsInRunIn(double t) {
  std::vector<RunIn> out;
  for (MBS_ExtConstraint* constraint : externalConstraints) {
    MBS_MotionLaw* law = nullptr;
    if (auto* motion = dynamic_cast<MBS_RiBo_Time_Motion*>(constraint))
      law = &motion->law;
    else if (auto* motion2 = dynamic_cast<MBS_RiBo_RiBo_Time_Motion*>(constraint))
      law = &motion2->law;
    // A motion counts only while T lies after t.
    if (law == nullptr || law->expression == nullptr || !(law->T > t)) continue;
    // An expression value of 5 against a law value of 2 gives a gap of 3.
    const double gap = law->expression->evaluate(t) - law->value(t);
    if (gap != 0.0) out.push_back({constraint->identifier, gap});
  }
  return out;
}
