/*
 * Supplies update stages that do nothing, so a derived class overrides just those its shared terms
 * need, and a virtual destructor for deletion through a base pointer.
 */
#include "MBS_ConstraintCommons.h"

MBS_ConstraintCommons::~MBS_ConstraintCommons() = default;

void MBS_ConstraintCommons::update(MBS_ModelPhysicalDofVector*, MBS_ModelPhysicalDofVector*,
                                   MBS_ModelPhysicalDofVector*, MBS_ModelConstraintDofVector*) {}

void MBS_ConstraintCommons::updateForJacobian(double, MBS_ModelPhysicalDofVector*,
                                              MBS_ModelPhysicalDofVector*,
                                              MBS_ModelPhysicalDofVector*,
                                              MBS_ModelConstraintDofVector*) {}
