#include "MBS_RiBoRiBoMeasure_Difference.h"

MBS_RiBoRiBoMeasure_Difference::MBS_RiBoRiBoMeasure_Difference(IO_DataModelBlock* block,
                                                               MBS_Model* owner)
    : MBS_RiBoRiBoMeasure(block, owner) {}

MBS_RiBoRiBoMeasure_Difference::~MBS_RiBoRiBoMeasure_Difference() = default;
