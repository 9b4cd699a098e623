#pragma once

#include <string>

#include "MBS_ConstraintCell_Map_Procedure.h"

class MBS_InternalModel;
class MBS_PhysicalDOF_x_ConstraintDOF_Map_Procedure;

/// Serves one constraint x physical cell of a global model matrix: kind 301 places the C_q^T
/// pieces of the bodies' inner constraints and of the external constraints transposed, as
/// C_q; kind 302 their time derivatives.
class MBS_ConstraintDOF_x_PhysicalDOF_Map_Procedure : public MBS_ConstraintCell_Map_Procedure {
 public:
  /// Gathers the pieces of the kind; a model whose lists do not fit leaves the procedure
  /// invalid (as the physical x constraint procedure).
  MBS_ConstraintDOF_x_PhysicalDOF_Map_Procedure(unsigned rowOffset, unsigned colOffset,
                                                unsigned kind, double* scalingAddress,
                                                MBS_InternalModel* model);
  /// The same with the pieces and offsets of sameRate, a valid physical x constraint
  /// procedure of the model whose kind has the same rate (201 for 301, 202 for 302), instead
  /// of gathering them again; gathers them when sameRate is null or does not qualify.
  MBS_ConstraintDOF_x_PhysicalDOF_Map_Procedure(
      unsigned rowOffset, unsigned colOffset, unsigned kind, double* scalingAddress,
      MBS_InternalModel* model, const MBS_PhysicalDOF_x_ConstraintDOF_Map_Procedure* sameRate);

  virtual std::string getClassName() const { return "MBS_ConstraintDOF_x_PhysicalDOF_Map_Procedure"; }
};
