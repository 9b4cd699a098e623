/*
 * Anchors the virtual destructor of the dof vector base here.
 */
#include "MBS_ModelDofVector.h"

MBS_ModelDofVector::~MBS_ModelDofVector() = default;
