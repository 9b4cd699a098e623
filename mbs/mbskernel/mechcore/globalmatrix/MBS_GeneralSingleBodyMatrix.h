/*
 * Gives pieces that couple a body with itself a type of their own, with storage and block handling
 * inherited.
 */
#pragma once

#include <string>

#include "MBS_GeneralBodyBodyMatrix.h"

/// Matrix piece whose row body and column body are the same body.
class MBS_GeneralSingleBodyMatrix : public MBS_GeneralBodyBodyMatrix {
 public:
  // Equal row and column counts alone do not give symmetric blocks; by default they are general,
  // and symmetricBlocks must ask for others.
  MBS_GeneralSingleBodyMatrix(unsigned rowsTrans, unsigned rowsRot, unsigned rowsFlex,
                              unsigned colsTrans, unsigned colsRot, unsigned colsFlex,
                              unsigned generalBlocks = allBlocks, void* room = nullptr,
                              std::size_t roomBytes = 0, unsigned symmetricBlocks = 0);
  ~MBS_GeneralSingleBodyMatrix() override;
  std::string getClassName() const override { return "MBS_GeneralSingleBodyMatrix"; }
};
