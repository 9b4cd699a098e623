#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "resultstore_export.h"

class IO_DataModel;
class IO_DataModelBlock;

/// One result time frame of a model: a flat array of doubles laid out from the solver-input
/// data model, with pointers to each block and element entry and an identifier table.
///
/// Sections in frame order (each starts where the one before ends):
///   time (1) | q, qd, qdd (numOfPhysicalDof each) | lambda (numOfConstraintDof) |
///   per "Body" block: 12 (rigid) or 12 + modes (flexible) | per "Measure" block: 1 (when
///   hasMeasures) | per "Constraint" block: 36 | per "Force" block other than "Gravity": 24
///   (when hasAppliedForces).
/// Identifier table: position 0 is the time (empty text), position k >= 1 is section k + 4.
/// The layout is fixed by the constructor; frames are not copyable (each owns its array).
class RESULTSTORE_API DAT_ResultFrame {
 public:
  /// Lays the frame out from the data model and its simulation block (null: the first
  /// "Simulation" block; with none the frame stays empty). A flexible body takes its mode
  /// count from modesPerBody[body index] when that list holds an entry for it, otherwise from
  /// the block's key "NumModes" (0 when absent). Throws std::bad_alloc when memory runs out.
  DAT_ResultFrame(IO_DataModel* dataModel, IO_DataModelBlock* simulationBlock,
                  const std::vector<uint32_t>* modesPerBody = nullptr);
  DAT_ResultFrame(const DAT_ResultFrame&) = delete;
  DAT_ResultFrame& operator=(const DAT_ResultFrame&) = delete;
  virtual ~DAT_ResultFrame();

  uint32_t getApproxNumberOfTimeFrames() const { return approxNumberOfTimeFrames; }
  uint32_t getNumberOfDataPerTimeFrame() const { return numberOfDataPerTimeFrame; }
  /// Only for frames with an array.
  void setTime(double t) { frameData[0] = t; }
  double getTime() const { return frameData[0]; }
  const std::vector<double*>* getPointer2VecOfBodyStates() const { return &vecOfBodyStates; }
  bool containsStates() const { return hasStates; }
  bool containsMeasures() const { return hasMeasures; }
  bool containsConstraintForces() const { return hasConstraintForces; }
  bool containsAppliedForces() const { return hasAppliedForces; }

  /// Copies the section count of the first section with this identifier from values into the
  /// frame; nothing for an unknown identifier.
  void setDataUsingID(const std::string& id, const double* values);
  /// Copies the section count of the first section with this identifier out of the frame.
  void getDataUsingID(const std::string& id, double* values) const;

  /// numberOfDataPerTimeFrame doubles, owned; null for an empty frame
  double* frameData = nullptr;
  uint32_t numOfPhysicalDof = 0;
  uint32_t numOfConstraintDof = 0;
  double* pointer2Q = nullptr;
  double* pointer2Qd = nullptr;
  double* pointer2Qdd = nullptr;
  double* pointer2Lambda = nullptr;
  /// per body in "Body" block order: identifier, start of its entry, values in it
  std::vector<std::string> vecOfBodyIDs;
  std::vector<double*> vecOfBodyStates;
  std::vector<uint32_t> vecOfBodyStateCounts;
  uint32_t numOfBodyStateData = 0;
  /// per constraint in "Constraint" block order (36 values each)
  std::vector<std::string> vecOfConstraintIDs;
  std::vector<double*> vecOfConstraintForces;
  std::vector<uint32_t> vecOfConstraintForceCounts;
  uint32_t numOfConstraintForceData = 0;
  /// per measure in "Measure" block order (1 value each), when hasMeasures
  std::vector<std::string> vecOfMeasureIDs;
  std::vector<double*> vecOfMeasures;
  std::vector<uint32_t> vecOfMeasureCounts;
  bool hasStates = false;
  bool hasMeasures = false;
  bool hasConstraintForces = false;
  bool hasAppliedForces = false;
  uint32_t approxNumberOfTimeFrames = 0;
  uint32_t numberOfDataPerTimeFrame = 0;
  uint32_t offsetOfQ = 0;
  uint32_t offsetOfQd = 0;
  uint32_t offsetOfQdd = 0;
  uint32_t offsetOfLambda = 0;
  /// every section in frame order, the four state blocks included
  std::vector<uint32_t> vecOfDataCounts;
  std::vector<uint32_t> vecOfDataOffsets;
  std::vector<uint32_t> vecOfBodyStateOffsets;
  std::vector<uint32_t> vecOfMeasureOffsets;
  std::vector<uint32_t> vecOfConstraintForceOffsets;
  std::vector<std::string> vecOfDataIDs;

 private:
  // offset where the next section starts
  uint32_t nextOffset() const;
  // appends a section; with an identifier also to the identifier table
  uint32_t addSection(uint32_t count);
  uint32_t addSection(uint32_t count, const std::string& id);
  // position in vecOfDataCounts of the identifier's section; -1 when unknown
  long findSection(const std::string& id) const;
};
