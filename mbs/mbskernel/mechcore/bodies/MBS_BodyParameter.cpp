/*
 * Supplies neutral defaults for parameter objects: zero mass and an untouched inertia array.
 */
#include "MBS_BodyParameter.h"

MBS_BodyParameter::MBS_BodyParameter() = default;

MBS_BodyParameter::~MBS_BodyParameter() = default;

double MBS_BodyParameter::getMass() const { return 0.0; }

void MBS_BodyParameter::getInertiaComponents(double* /*out*/) const {}
