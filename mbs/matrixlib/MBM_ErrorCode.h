#pragma once

// Error codes of the matrix library; each comes with the fixed text of MBM_errorText.
enum MBM_ErrorCode : int {
  MBM_NoError = 0,
  MBM_AllocationTooLarge = 1,
  MBM_MatrixFileNotOpened = 2,
  MBM_VectorFileNotOpened = 3,
  MBM_VectorFileInvalidCount = 4,
  MBM_MatrixFileInvalidCount = 5,
  MBM_SubMatrixExceedsBase = 12,
  MBM_SubMatrixHitsDiagonal = 13,
  MBM_MatrixDimensionZero = 14,
  MBM_SubVectorExceedsBase = 15,
  MBM_VectorDimensionZero = 16,
  MBM_SparseWrongDimensions = 21,
  MBM_SparseInvalidFileContent = 22,
  MBM_ExternalAssignMismatch = 100
};

// The text that accompanies an error code (empty for MBM_NoError and unknown codes).
const char* MBM_errorText(int code);
