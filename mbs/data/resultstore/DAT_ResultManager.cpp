/*
 * Gives the base store its counters and empty frame access, and makes the concurrent-vector store
 * behind the base interface, so factory callers need no TBB header.
 */
#include "DAT_ResultManager.h"

#include "DAT_ResultManager_tbb.h"

DAT_ResultManager::DAT_ResultManager(uint32_t numFrames, uint32_t size)
    : initialNumberOfFrames(numFrames), sizeOfContainer(0), lastWrittenIndex(0), frameSize(size) {}

void DAT_ResultManager::writeFrame(uint32_t, const double*) {}

void DAT_ResultManager::readFrame(uint32_t, double*) {}

DAT_ResultManager* DAT_ResultManager::makeResultManager(uint32_t numFrames, uint32_t size) {
  return new DAT_ResultManager_tbb(numFrames, size);
}
