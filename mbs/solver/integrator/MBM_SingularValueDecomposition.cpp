/*
 * Allocates the square factors and the zeroed vectors once, so that repeated solves can reuse
 * them.
 */
#include "MBM_SingularValueDecomposition.h"

MBM_SingularValueDecomposition::MBM_SingularValueDecomposition(unsigned n)
    : U(new MBM_GeneralDenseMatrix(n, n)),
      VT(new MBM_GeneralDenseMatrix(n, n)),
      singularValues(new MBM_DenseStandAloneVector(n, 0.0)),
      work(new MBM_DenseStandAloneVector(n, 0.0)) {}
