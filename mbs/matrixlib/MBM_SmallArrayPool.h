#pragma once

// Value arrays of the small dense blocks and vectors of bodies and locks, carved from large slabs shared by
// all matrices of the process (one free list per length, guarded by a mutex) instead of one
// heap allocation each. The slabs go back to the heap when no pooled array is in use.

/// Longest array (in doubles) the pool hands out.
constexpr unsigned MBM_pooledArrayMax = 16;

/// An array of count doubles, 1 <= count <= MBM_pooledArrayMax, not set and aligned as one of
/// operator new[]; null when the heap is exhausted.
double* MBM_takePooledArray(unsigned count);
/// Gives back an array of MBM_takePooledArray with the count it was taken with.
void MBM_returnPooledArray(double* array, unsigned count);
