/*
 * Lays out one time frame of simulation results as a single array of doubles and gives access to
 * its parts by identifier. The constructor walks the data model and appends sections in a fixed
 * order: one leading value, q, qd, qdd, lambda, body states, measures, constraint forces, applied
 * forces. Once the total is known, it allocates the array and sets the pointers into it. Offsets
 * and counts sit in parallel vectors, the identifiers in a shorter one that findSection maps back
 * to section numbers.
 */
#include "DAT_ResultFrame.h"

#include <algorithm>
#include <cmath>

#include "IO_DataModel.h"
#include "IO_DataModelBlock.h"

namespace {

const uint32_t kDefaultNumberOfFrames = 1000;
const uint32_t kRigidBodyStateCount = 12;
const uint32_t kConstraintForceCount = 36;
const uint32_t kAppliedForceCount = 24;

// The caller's list wins over the block's own NumModes. It is indexed by the position among all
// bodies, rigid ones included, so a list of the flexible bodies alone would shift the counts.
uint32_t numModesOf(IO_DataModelBlock* block, uint32_t bodyIndex,
                    const std::vector<uint32_t>* modesPerBody) {
  if (modesPerBody != nullptr && bodyIndex < modesPerBody->size())
    return (*modesPerBody)[bodyIndex];
  uint32_t modes = 0;
  if (block->hasKey("NumModes")) block->getValue("NumModes", &modes, IO_UNSIGNED_INT);
  return modes;
}

// constraint rows of a constraint block
uint32_t constraintDofOf(IO_DataModelBlock* block) {
  // A Generic constraint has one row per direction flagged as fixed, and a missing flag counts as
  // free: dxFixed and ayFixed alone give 2. Kinds not named here add no row, yet still get a force
  // section in the frame.
  const std::string& kind = block->subName;
  if (kind == "Generic") {
    uint32_t rows = 0;
    for (const char* key : {"dxFixed", "axFixed", "dyFixed", "ayFixed", "dzFixed", "azFixed"}) {
      if (!block->hasKey(key)) continue;
      bool fixed = false;
      block->getValue(key, &fixed);
      if (fixed) ++rows;
    }
    return rows;
  }
  if (kind == "TimeMotion" || kind == "Gear") return 1;
  if (kind == "FixRiBoFleBo") return 6;
  return 0;
}

}  // namespace

DAT_ResultFrame::DAT_ResultFrame(IO_DataModel* dataModel, IO_DataModelBlock* simulation,
                                 const std::vector<uint32_t>* modesPerBody) {
  if (dataModel == nullptr) return;
  // Without a given block the first Simulation block is used. If there is none either, no section
  // exists and access by identifier does nothing.
  if (simulation == nullptr) simulation = dataModel->getBlockOfType("Simulation", 0);
  if (simulation == nullptr) return;

  approxNumberOfTimeFrames = kDefaultNumberOfFrames;
  if (simulation->subName == "Dynamic") {
    double timeEnd = 0.0;
    double outputStep = 0.0;
    simulation->getDoubleValue("SimulationTimeEnd", &timeEnd);
    simulation->getDoubleValue("OutputTimeStepSize", &outputStep);
    // a step of 0 or below, or a quotient past the unsigned range, keeps the default
    const double quotient = std::trunc(timeEnd / outputStep) + 1.0;
    if (simulation->errorString.empty() && outputStep > 0.0 && quotient >= 1.0 &&
        quotient < 4294967295.0)
      approxNumberOfTimeFrames = static_cast<uint32_t>(quotient);
  }

  hasStates = true;
  hasConstraintForces = true;
  if (simulation->hasKey("WriteForceResultFile"))
    simulation->getValue("WriteForceResultFile", &hasAppliedForces);
  if (simulation->hasKey("WriteMeasureResultFile"))
    simulation->getValue("WriteMeasureResultFile", &hasMeasures);

  addSection(1, std::string());

  const uint32_t numBodies = static_cast<uint32_t>(dataModel->getNumOfBlocksOfType("Body"));
  const uint32_t numConstraints =
      static_cast<uint32_t>(dataModel->getNumOfBlocksOfType("Constraint"));
  std::vector<uint32_t> bodyStateCounts;
  for (uint32_t i = 0; i < numBodies; ++i) {
    IO_DataModelBlock* body = dataModel->getBlockOfType("Body", i);
    // any body other than a flexible one counts as rigid
    const uint32_t modes =
        body->subName == "MBS_FlexBody_Full" ? numModesOf(body, i, modesPerBody) : 0u;
    // A rigid body and a flexible one with 3 modes give 7 + 10 = 17 coordinates, 2 constraint rows
    // and state counts of 12 and 15. With the leading value at 0, q then starts at 1, qd at 18,
    // qdd at 35 and lambda at 52.
    numOfPhysicalDof += 7 + modes;
    numOfConstraintDof += 1;
    bodyStateCounts.push_back(kRigidBodyStateCount + modes);
  }
  for (uint32_t i = 0; i < numConstraints; ++i)
    numOfConstraintDof += constraintDofOf(dataModel->getBlockOfType("Constraint", i));

  // These four sections carry no identifier and must stay directly behind the leading one, since
  // findSection skips exactly four.
  offsetOfQ = addSection(numOfPhysicalDof);
  offsetOfQd = addSection(numOfPhysicalDof);
  offsetOfQdd = addSection(numOfPhysicalDof);
  offsetOfLambda = addSection(numOfConstraintDof);

  for (uint32_t i = 0; i < numBodies; ++i) {
    const std::string& id = dataModel->getBlockOfType("Body", i)->uuid;
    vecOfBodyIDs.push_back(id);
    vecOfBodyStateCounts.push_back(bodyStateCounts[i]);
    vecOfBodyStateOffsets.push_back(addSection(bodyStateCounts[i], id));
    numOfBodyStateData += bodyStateCounts[i];
  }
  if (hasMeasures) {
    const uint32_t n = static_cast<uint32_t>(dataModel->getNumOfBlocksOfType("Measure"));
    for (uint32_t i = 0; i < n; ++i) {
      const std::string& id = dataModel->getBlockOfType("Measure", i)->uuid;
      vecOfMeasureIDs.push_back(id);
      vecOfMeasureCounts.push_back(1);
      vecOfMeasureOffsets.push_back(addSection(1, id));
    }
  }
  for (uint32_t i = 0; i < numConstraints; ++i) {
    const std::string& id = dataModel->getBlockOfType("Constraint", i)->uuid;
    vecOfConstraintIDs.push_back(id);
    vecOfConstraintForceCounts.push_back(kConstraintForceCount);
    vecOfConstraintForceOffsets.push_back(addSection(kConstraintForceCount, id));
    numOfConstraintForceData += kConstraintForceCount;
  }
  if (hasAppliedForces) {
    const uint32_t n = static_cast<uint32_t>(dataModel->getNumOfBlocksOfType("Force"));
    for (uint32_t i = 0; i < n; ++i) {
      IO_DataModelBlock* force = dataModel->getBlockOfType("Force", i);
      // Applied forces are recorded in no vector of their own, so their sections are reached by
      // identifier.
      if (force->subName != "Gravity") addSection(kAppliedForceCount, force->uuid);
    }
  }

  // Every section must have been added by now: the array is sized once, and the pointers set below
  // refer into it without owning anything.
  numberOfDataPerTimeFrame = nextOffset();
  frameData = new double[numberOfDataPerTimeFrame];
  pointer2Q = frameData + offsetOfQ;
  pointer2Qd = frameData + offsetOfQd;
  pointer2Qdd = frameData + offsetOfQdd;
  pointer2Lambda = frameData + offsetOfLambda;
  for (uint32_t offset : vecOfBodyStateOffsets) vecOfBodyStates.push_back(frameData + offset);
  for (uint32_t offset : vecOfMeasureOffsets) vecOfMeasures.push_back(frameData + offset);
  for (uint32_t offset : vecOfConstraintForceOffsets)
    vecOfConstraintForces.push_back(frameData + offset);
}

DAT_ResultFrame::~DAT_ResultFrame() { delete[] frameData; }

uint32_t DAT_ResultFrame::nextOffset() const {
  return vecOfDataOffsets.empty() ? 0u : vecOfDataOffsets.back() + vecOfDataCounts.back();
}

uint32_t DAT_ResultFrame::addSection(uint32_t count) {
  const uint32_t offset = nextOffset();
  vecOfDataCounts.push_back(count);
  vecOfDataOffsets.push_back(offset);
  return offset;
}

uint32_t DAT_ResultFrame::addSection(uint32_t count, const std::string& id) {
  // The identifier goes in at the same call as its section, which keeps both lists in the same
  // order.
  vecOfDataIDs.push_back(id);
  return addSection(count);
}

long DAT_ResultFrame::findSection(const std::string& id) const {
  // For a repeated identifier the first section wins. Position 1, the first entry after the
  // leading one, becomes section 5.
  const auto found = std::find(vecOfDataIDs.begin(), vecOfDataIDs.end(), id);
  if (found == vecOfDataIDs.end()) return -1;
  const long position = static_cast<long>(found - vecOfDataIDs.begin());
  // the four state blocks have no identifier
  return position == 0 ? 0 : position + 4;
}

void DAT_ResultFrame::setDataUsingID(const std::string& id, const double* values) {
  const long section = findSection(id);
  if (section < 0 || values == nullptr) return;
  // The section sets the number of values copied, so the caller's array must hold at least that
  // many.
  const uint32_t count = vecOfDataCounts[static_cast<std::size_t>(section)];
  std::copy(values, values + count,
            frameData + vecOfDataOffsets[static_cast<std::size_t>(section)]);
}

void DAT_ResultFrame::getDataUsingID(const std::string& id, double* values) const {
  const long section = findSection(id);
  // An unknown identifier leaves the caller's array untouched, with no error reported.
  if (section < 0 || values == nullptr) return;
  const double* start = frameData + vecOfDataOffsets[static_cast<std::size_t>(section)];
  std::copy(start, start + vecOfDataCounts[static_cast<std::size_t>(section)], values);
}
