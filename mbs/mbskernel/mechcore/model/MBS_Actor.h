#pragma once

#include <cstdint>
#include <string>

#include "MBM_DiagonalDenseMatrix.h"
#include "MBM_GeneralDenseMatrix.h"
#include "MBS_ModelObject.h"

class IO_DataModelBlock;
class MBS_Body;
class MBS_Model;
class MBS_ModelPhysicalDofVector;

/// Kinematic actor ("Actor" block "KinematicActor"): moves an acting point of one body in
/// steps towards a goal given from outside. It acts only in the kinematic solution, through
/// its body's kinematic-solver terms, which read the current target, the acting point, the
/// ScaleB matrix, "ScaleA_t", "ScaleA_r" and "active".
///
/// A goal at distance x from the current target is split into ceil(x / maxUpdate) steps;
/// isFinalStateReached takes one step per call. The actor joins its body's actor table only
/// once all its keys were read without error.
class MBS_Actor : public MBS_ModelObject {
 public:
  /// Reads "BodyID", "ScaleA_t", "ScaleA_r", "ScaleB", "MaxUpdateOfActorTargets" (optional),
  /// "ActingPointIRF" and the goal "TargetPointIRF"; stops at the first error.
  MBS_Actor(IO_DataModelBlock* block, MBS_Model* owner);
  MBS_Actor(const MBS_Actor&) = delete;
  MBS_Actor& operator=(const MBS_Actor&) = delete;

  std::string getClassName() const override { return "MBS_Actor"; }
  ~MBS_Actor() override;

  /// Re-reads identity and "active", then "ScaleA_t", "ScaleA_r", "ScaleB" and
  /// "ActingPointIRF" when present (stopping at the first error), then a new goal when
  /// "TargetPointIRF" is present. A null block does nothing.
  void modifyModelElement(IO_DataModelBlock* block) override;
  /// Writes r + A(e) u, the acting point's global position at q, as "x, y, z" ("%f" each)
  /// into the block's "ActingPointIRF"; a block without the key is left unchanged.
  void getDataModelOfObject(MBS_ModelPhysicalDofVector* q, IO_DataModelBlock* block) override;
  /// Advances the current target by at most one step; true when the goal is reached (and
  /// always when the actor is inactive).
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
  /// steps of the current move (0: the goal was taken in one jump) and steps done
  uint32_t stepCount;
  uint32_t stepCounter;
  /// "ScaleA_t", "ScaleA_r", "ScaleB"
  double scaleA_t;
  double scaleA_r;
  double scaleB;
  /// W = ScaleB * I (3 x 3)
  MBM_DiagonalDenseMatrix scaleBMatrix;
  /// "MaxUpdateOfActorTargets", the largest step length; <= 0: no stepping
  double maxUpdate;
  /// the actor's body, not owned; null until found
  MBS_Body* body;

  // working storage of the body's kinematic-solver piece
  /// B_u = d(A(e) u)/de (3 x 4)
  MBM_GeneralDenseMatrix Bu;
  /// W B_u (3 x 4)
  MBM_GeneralDenseMatrix WBu;
  /// (W B_u)^T B_u (4 x 4)
  MBM_GeneralDenseMatrix WBuTBu;

 private:
  /// Reads "TargetPointIRF" and starts a move from the current target; false (state
  /// unchanged) on a read error.
  bool readGoal(IO_DataModelBlock* block);
  /// Reads a double or three doubles of key; false after appending the block's error text.
  bool readScalar(IO_DataModelBlock* block, const std::string& key, double* value);
  bool readPoint(IO_DataModelBlock* block, const std::string& key, double* point);
  void setScaleB(double value);
  /// Joins the body's actor table.
  void registerWithBody();
};
