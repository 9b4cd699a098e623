/*
 * Keeps each frame in its own heap array and appends arrays on demand. What can be read is decided
 * by sizeOfContainer, not by the vector's length, so arrays left over from before a reset are
 * reused by later writes.
 */
#include "DAT_ResultManager_tbb.h"

#include <algorithm>

DAT_ResultManager_tbb::DAT_ResultManager_tbb(uint32_t numFrames, uint32_t size)
    : DAT_ResultManager(numFrames, size) {
  try {
    vecOfFrames.reserve(numFrames);
    for (uint32_t i = 0; i < numFrames; ++i) appendFrame();
  } catch (...) {
    // The destructor does not run when a constructor throws, so the frames allocated so far are
    // released here.
    for (double* frame : vecOfFrames) delete[] frame;
    throw;
  }
  sizeOfContainer = numFrames;
}

DAT_ResultManager_tbb::~DAT_ResultManager_tbb() {
  for (double* frame : vecOfFrames) delete[] frame;
}

void DAT_ResultManager_tbb::appendFrame() {
  // the slot exists before the array, so a failed allocation leaves no entry behind
  double* frame = new double[frameSize];
  try {
    vecOfFrames.push_back(frame);
  } catch (...) {
    delete[] frame;
    throw;
  }
}

void DAT_ResultManager_tbb::writeFrame(uint32_t index, const double* values) {
  // UINT32_MAX is refused because index + 1 would wrap to 0.
  if (values == nullptr || index == UINT32_MAX) return;
  while (vecOfFrames.size() <= index) appendFrame();
  if (index >= sizeOfContainer) sizeOfContainer = index + 1;
  std::copy(values, values + frameSize, vecOfFrames[index]);
  lastWrittenIndex = index;
}

void DAT_ResultManager_tbb::readFrame(uint32_t index, double* out) {
  if (out == nullptr || index >= sizeOfContainer) return;
  const double* frame = vecOfFrames[index];
  std::copy(frame, frame + frameSize, out);
}
