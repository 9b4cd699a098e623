/*
 * Common construction of the rigid body's matrix pieces: it sets the 3 + 4 row and column layout
 * and looks up the body's commons and parameter once, for the derived updates to use.
 */
#include "MBS_RigidBody_EulerP_PAI_Matrix.h"

#include "MBS_Body.h"
#include "MBS_RigidBody_EulerP_PAI_Commons.h"
#include "MBS_RigidBody_EulerP_PAI_Parameter.h"

MBS_RigidBody_EulerP_PAI_Matrix::MBS_RigidBody_EulerP_PAI_Matrix(MBS_Body* body,
                                                                 unsigned generalBlocks, void* room,
                                                                 std::size_t roomBytes)
    : MBS_GeneralSingleBodyMatrix(3, 4, 0, 3, 4, 0, generalBlocks, room, roomBytes),
      bodyIndex(body ? body->bodyIndex : 0),
      body(body),
      commons(nullptr),
      parameter(nullptr),
      isZeroMass(body != nullptr && body->getMass() == 0.0) {
  // Without a body the index stays 0 and both pointers stay null.
  if (!body) return;
  // only the rigid body's own commons and parameter carry the terms the pieces read
  if (body->commons && MBS_hasClassName<MBS_RigidBody_EulerP_PAI_Commons>(
                           *body->commons, "MBS_RigidBody_EulerP_PAI_Commons"))
    commons = static_cast<MBS_RigidBody_EulerP_PAI_Commons*>(body->commons);
  // The class name is tested first because static_cast checks nothing at run time; on a mismatch
  // the pointer stays null, which derived pieces have to test.
  if (body->parameter && MBS_hasClassName<MBS_RigidBody_EulerP_PAI_Parameter>(
                             *body->parameter, "MBS_RigidBody_EulerP_PAI_Parameter"))
    parameter = static_cast<MBS_RigidBody_EulerP_PAI_Parameter*>(body->parameter);
}

MBS_RigidBody_EulerP_PAI_Matrix::~MBS_RigidBody_EulerP_PAI_Matrix() = default;
