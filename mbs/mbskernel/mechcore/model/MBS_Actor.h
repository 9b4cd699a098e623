#pragma once

#include <cstdint>
#include <string>

#include "MBM_DiagonalDenseMatrix.h"
#include "MBM_GeneralDenseMatrix.h"
#include "MBS_ModelObject.h"

class IO_DataModelBlock;
class MBS_Model;

/// Kinematic actor: pulls an acting point of one body towards a target in the kinematic
/// solution. This base holds the actor's contract with its body (targets, gains and the
/// working matrices of the body's kinematic-solver terms); reading an "Actor" block and
/// stepping towards a goal belong to the derived actor.
class MBS_Actor : public MBS_ModelObject {
 public:
  /// Identity, "active" and owner from the block; gains 1.0, no stepping, points at 0.
  MBS_Actor(IO_DataModelBlock* block, MBS_Model* owner);
  MBS_Actor(const MBS_Actor&) = delete;
  MBS_Actor& operator=(const MBS_Actor&) = delete;

  std::string getClassName() const override { return "MBS_Actor"; }
  ~MBS_Actor() override;

  /// Advances the current target by at most one step; true when the goal is reached. The base
  /// does not step and answers true.
  virtual bool isFinalStateReached();

  /// index of the actor's body in the model
  unsigned bodyIndex;
  /// the acting point: global coordinates until actingPointConverted, then body coordinates
  double actingPoint[3];
  /// set by the body's kinematic-solver piece once it has converted the acting point
  bool actingPointConverted;
  /// target of the current step, global coordinates
  double targetPoint[3];
  /// current target when the last goal was given, and the increment per step
  double moveStart[3];
  double step[3];
  uint32_t stepCount;
  uint32_t stepCounter;
  /// "ScaleA_t", "ScaleA_r", "ScaleB"
  double scaleA_t;
  double scaleA_r;
  double scaleB;
  /// W = ScaleB * I (3 x 3)
  MBM_DiagonalDenseMatrix scaleBMatrix;
  /// "MaxUpdateOfActorTargets"; negative: no stepping
  double maxUpdate;

  // working storage of the body's kinematic-solver piece
  /// B_u = d(A(e) u)/de (3 x 4)
  MBM_GeneralDenseMatrix Bu;
  /// W B_u (3 x 4)
  MBM_GeneralDenseMatrix WBu;
  /// (W B_u)^T B_u (4 x 4)
  MBM_GeneralDenseMatrix WBuTBu;
};
