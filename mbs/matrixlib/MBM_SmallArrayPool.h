#pragma once

#include <cstddef>

// Small pieces of the matrix library (the value arrays of the short blocks and vectors of
// bodies and locks, and in plain builds the matrix, vector and mapper objects themselves), taken
// from one pool of the process (a standard pool resource, guarded by a mutex) instead of one heap
// allocation each. The pool's chunks go back to the heap when no piece is in use.

/// Largest piece the pool hands out, in bytes.
constexpr std::size_t MBM_pooledBytesMax = 128;
/// Longest value array the pool hands out, in doubles.
constexpr unsigned MBM_pooledArrayMax = MBM_pooledBytesMax / sizeof(double);

/// A piece of bytes, 1 <= bytes <= MBM_pooledBytesMax, not set and aligned as one of operator
/// new; null when the heap is exhausted.
void* MBM_takePooled(std::size_t bytes);
/// Gives back a piece of MBM_takePooled with the size it was taken with; nothing for null.
void MBM_returnPooled(void* piece, std::size_t bytes);

/// Storage for an object of bytes: pooled up to MBM_pooledBytesMax, else operator new's;
/// throws std::bad_alloc when the heap is exhausted.
void* MBM_newPooledObject(std::size_t bytes);
/// Gives back storage of MBM_newPooledObject with the size it was taken with.
void MBM_deletePooledObject(void* object, std::size_t bytes) noexcept;

inline double* MBM_takePooledArray(unsigned count) {
  return static_cast<double*>(MBM_takePooled(count * sizeof(double)));
}
inline void MBM_returnPooledArray(double* array, unsigned count) {
  MBM_returnPooled(array, count * sizeof(double));
}
