/*
 * Points the vector at the caller's array instead of allocating one.
 */
#include "MBM_DenseVectorExternalField.h"

MBM_DenseVectorExternalField::MBM_DenseVectorExternalField(unsigned n, double* array)
    : MBM_DenseVector(n) {
  data = array;
}
