/*
 * Maps an error code of the matrix library to its fixed English message. The messages are string
 * literals, so the returned pointer stays valid for the whole run and must not be freed.
 */
#include "MBM_ErrorCode.h"

const char* MBM_errorText(int code) {
  // The switch is on a plain int, so values outside the enum are accepted too. A code added to the
  // enum needs a case here, or its text stays empty.
  switch (code) {
    // For example, 65536 x 65536 elements make 2^32, one more than a 32-bit unsigned int can hold.
    case MBM_AllocationTooLarge:
      return "Matrix allocation failed: number of matrix entries is largen than the numeric limits "
             "of unsigned int!";
    case MBM_MatrixFileNotOpened: return "Matrix reading from file: could not open file";
    case MBM_VectorFileNotOpened: return "Vector reading from file: could not open file";
    case MBM_VectorFileInvalidCount:
      return "Vector reading from file: element count is not a number, negative or larger than the "
             "file holds";
    case MBM_MatrixFileInvalidCount:
      return "Matrix reading from file: row or column count is not a number, negative or larger "
             "than the file holds";
    case MBM_SubMatrixExceedsBase: return "Dimensions of submatrix exceed surrounding base matrix";
    case MBM_SubMatrixHitsDiagonal:
      return "Dimensions of submatrix hit the main diagonal of the base matrix";
    case MBM_MatrixDimensionZero: return "Matrix definition with dimension 0";
    case MBM_SubVectorExceedsBase: return "Dimensions of subvector exceed surrounding base vector";
    case MBM_VectorDimensionZero: return "Vector definition with dimension 0";
    case MBM_SparseWrongDimensions: return "Sparse matrix does not have the correct dimensions";
    case MBM_SparseInvalidFileContent: return "Sparse matrix input holds an invalid count or index";
    case MBM_ExternalAssignMismatch:
      return "ERROR: Assign operator for MBM_DenseMatrix_ExternalDatas fails in case of non "
             "matching dimensions!";
    // An empty text rather than null, so the result can go straight into a std::string.
    default: return "";
  }
}
