// Matrix text files: the first byte chooses a dense vector, a dense matrix or a sparse matrix.
#include <cstdint>

#include "FZ_InputFile.h"
#include "MBM_DenseStandAloneVector.h"
#include "MBM_GeneralDenseMatrix.h"
#include "MBM_SparseMat_CSR3.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const std::string path = fuzzInputFile(data + 1, size - 1, "matrix.txt");
  switch (data[0] % 3) {
    case 0: {
      MBM_DenseStandAloneVector vector(path);
      (void)vector.getErrorString();
      break;
    }
    case 1: {
      MBM_GeneralDenseMatrix matrix(path);
      (void)matrix.getErrorString();
      break;
    }
    default: {
      MBM_SparseMat_CSR3 matrix(path);
      (void)matrix.getErrorString();
    }
  }
  return 0;
}
