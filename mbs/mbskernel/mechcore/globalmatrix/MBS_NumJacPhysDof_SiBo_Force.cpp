/*
 * Runs the base constructor and then sets the step factor to 1e-5, leaving the differencing itself
 * to the base class.
 */
#include "MBS_NumJacPhysDof_SiBo_Force.h"

MBS_NumJacPhysDof_SiBo_Force::MBS_NumJacPhysDof_SiBo_Force(MBS_GeneralBodyBodyMatrix* piece,
                                                           MBS_Model* model, MBS_Force* force)
    : MBS_NumJacPhysDof(piece, model, force) {
  stepFactor = 1e-5;
}

MBS_NumJacPhysDof_SiBo_Force::~MBS_NumJacPhysDof_SiBo_Force() = default;
