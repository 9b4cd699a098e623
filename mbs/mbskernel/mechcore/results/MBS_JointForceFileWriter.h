#pragma once

#include <memory>
#include <string>

#include "MBS_ResultFileWriter.h"

class CC_ContactResultFileWriter;
class MBS_FleBo_JointForce;

/// ".<identifier>jrf": gaps, pressures (positive in compression), contact status, tangential
/// displacements and tangential stress magnitudes at the slave points of one lap-joint force,
/// as its output flags select. The file is the contact result writer's, which this writer
/// creates, hands to the force (not owning) and keeps: it opens, closes and deletes it, so the
/// file never outlives its writer and no close touches the force. The writer's own file base
/// stays closed.
class MBS_JointForceFileWriter : public MBS_ResultFileWriter {
 public:
  MBS_JointForceFileWriter(const std::string& fileName, MBS_InternalModel* model, bool appendMode,
                           MBS_FleBo_JointForce* force);
  ~MBS_JointForceFileWriter() override;

  std::string getClassName() const override { return "MBS_JointForceFileWriter"; }
  /// Creates or truncates the lap-joint file whatever the append mode; a failure leaves
  /// "ERROR: Could not open file : <path>" in the error text.
  bool openDelegatedFile() override;
  bool closeResultFile() override;
  bool isReadyToWrite() const override;
  bool flushAndCheck() override;
  std::FILE* rowStream() const override;
  void writeHeader() override;
  /// The time, then one line per selected quantity with one value per slave point, from the
  /// calculator's latest evaluation; the vectors are not used.
  void writeRow(double t, MBS_ModelPhysicalDofVector* q, MBS_ModelPhysicalDofVector* qd,
                MBS_ModelPhysicalDofVector* qdd, MBS_ModelConstraintDofVector* lambda) override;

  /// not owned
  MBS_FleBo_JointForce* force;
  /// holds the lap-joint file; owned
  std::unique_ptr<CC_ContactResultFileWriter> contactWriter;
};
