#pragma once

#include <memory>
#include <string>
#include <vector>

#include "MBM_SparseMatrix.h"

class MBM_DenseMatrix;
class MBM_DenseVector;

// Sparse matrix in three-array compressed sparse rows, one-based as the sparse solver takes it:
// entry p (zero-based position) of row i lies at rowStart[i] - 1 <= p < rowStart[i + 1] - 1,
// with one-based column columnIndex[p] and value values[p]; rowStart[numRows] = nnz + 1.
// Every constructor leaves the columns ascending within each row. Rows and columns are
// addressed zero-based from the outside. The pattern is fixed once built: entry writes never
// add entries; only the products and the file constructor replace the arrays.
class MBM_SparseMat_CSR3 : public MBM_SparseMatrix {
 public:
  /// From one-based triplets (equal lengths); duplicated positions are kept as separate
  /// entries. Code 22 and an empty pattern when the lengths differ or an index lies outside
  /// the matrix.
  MBM_SparseMat_CSR3(unsigned rows, unsigned cols, const std::vector<double>& values,
                     const std::vector<int>& rowIndices, const std::vector<int>& colIndices);
  /// Stores the entries of magnitude above 0.1 and sets every other entry of the source
  /// (NaN included) to 0.0 through its setValue.
  explicit MBM_SparseMat_CSR3(MBM_DenseMatrix& dense);
  /// Reads a sparse matrix file: rows, cols, nnz, then nnz one-based triplets (row, column,
  /// value) in any order. Code 2 when the file cannot be opened and code 22 when a count is
  /// not a number or out of range: the matrix stays 1 x 1 without entries. Code 21 when a
  /// second reading of the counts differs, code 22 when a triplet is missing or its index
  /// lies outside the matrix: the header's dimensions with an empty pattern.
  explicit MBM_SparseMat_CSR3(const std::string& path);
  MBM_SparseMat_CSR3(const MBM_SparseMat_CSR3&) = delete;
  MBM_SparseMat_CSR3& operator=(const MBM_SparseMat_CSR3&) = delete;
  ~MBM_SparseMat_CSR3() override = default;

  std::string getClassName() const override { return "MBM_SparseMat_CSR3"; }
  bool isSparse() const override { return true; }
  /// The stored value, or 0.0 outside the pattern.
  double getValue(unsigned i, unsigned j) const override;
  /// Writes an entry of the pattern; false (nothing changed) outside it.
  bool setValue(unsigned i, unsigned j, double x) override;

  /// C := op(A) B with A = *this and dense B and C; C is overwritten (mirrored when it is an
  /// off-diagonal block of a symmetric matrix). Nothing when the dimensions do not conform.
  void multiplyDenseMatrix(const MBM_DenseMatrix& B, MBM_DenseMatrix& C, bool transposed) const;
  /// C := op(A) B with A = *this; C gets the product's pattern, rows sorted by column, and
  /// keeps its dimensions, which the caller sets to those of op(A) B (C may be A or B).
  /// Nothing when the dimensions do not conform.
  void multiplySparseMatrix(const MBM_SparseMat_CSR3& B, MBM_SparseMat_CSR3& C,
                            bool transposed) const;

  /// y := A x with A = *this (y overwritten); nothing when a vector is missing or shorter than
  /// the matrix needs.
  void multiplyDenseVector(const MBM_DenseVector* x, MBM_DenseVector* y) const;
  /// Solves A x = b once with A = *this and keeps nothing: analysis, factorisation, solve with
  /// iterative refinement and release within the call, on the arrays in place. matrixKind
  /// "GENERAL" (real unsymmetric) is the only kind; x and b have at least numRows entries, b
  /// is not changed. A failed phase gives false and its message with the solver's error code,
  /// printed to standard output, or stored in *failureMessage instead when that is given (for
  /// a caller that routes it); the solver memory is released on every path.
  bool solveLinearSystem(MBM_DenseVector* x, const MBM_DenseVector* b,
                         const std::string& matrixKind,
                         std::string* failureMessage = nullptr) const;

  /// Replaces the arrays by one block for n entries and numRows + 1 row starts, not set.
  /// False, code 1 and no arrays (nnz 0) when the block cannot be had.
  bool reorganizeMatrixFields(unsigned n);

  unsigned nnz;
  /// One block: values (nnz doubles), columnIndex (nnz ints), rowStart (numRows + 1 ints).
  std::unique_ptr<unsigned char[]> storage;
  int* columnIndex;
  int* rowStart;
  double* values;

 private:
  // position of entry (i, j) in the value array, or -1 outside the pattern
  long long findEntry(unsigned i, unsigned j) const;
  // no entries; every row start 1
  void setEmptyPattern();
  void readFromFile(const std::string& path);
};
