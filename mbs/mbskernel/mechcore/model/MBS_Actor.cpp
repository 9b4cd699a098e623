#include "MBS_Actor.h"

MBS_Actor::MBS_Actor(IO_DataModelBlock* block, MBS_Model* owner)
    : MBS_ModelObject(block, owner),
      bodyIndex(0),
      actingPoint{0.0, 0.0, 0.0},
      actingPointConverted(false),
      targetPoint{0.0, 0.0, 0.0},
      moveStart{0.0, 0.0, 0.0},
      step{0.0, 0.0, 0.0},
      stepCount(0),
      stepCounter(0),
      scaleA_t(1.0),
      scaleA_r(1.0),
      scaleB(1.0),
      scaleBMatrix(3, 1.0),
      maxUpdate(-1.0),
      Bu(3, 4, 0.0),
      WBu(3, 4, 0.0),
      WBuTBu(4, 4, 0.0) {}

MBS_Actor::~MBS_Actor() = default;

bool MBS_Actor::isFinalStateReached() { return true; }
