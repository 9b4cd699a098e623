/*
 * Places a window anywhere in a dense matrix; the offsets are stored only when the base
 * constructor reported no error.
 */
#include "MBM_GDSubM_of_GDM.h"

MBM_GDSubM_of_GDM::MBM_GDSubM_of_GDM(unsigned rows, unsigned cols, unsigned rowOff, unsigned colOff,
                                     MBM_DenseMatrix& base)
    : MBM_DenseSubMatrix(rows, cols, rowOff, colOff, base) {
  if (errorCode != 0) return;
  rowOffset = rowOff;
  colOffset = colOff;
}
