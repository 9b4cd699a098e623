#pragma once

#include <oneapi/tbb/concurrent_vector.h>

#include "DAT_ResultManager.h"

/// The result store over a concurrent vector of frame arrays. Frames never move once
/// allocated, so a frame pointer stays valid while others are appended. Invariant:
/// sizeOfContainer <= vecOfFrames.size(), and every entry is an allocated frame. Not copyable:
/// its frames belong to it.
class DAT_ResultManager_tbb : public DAT_ResultManager {
 public:
  /// initialNumberOfFrames frames allocated (values unset) and present.
  DAT_ResultManager_tbb(uint32_t initialNumberOfFrames, uint32_t frameSize);
  DAT_ResultManager_tbb(const DAT_ResultManager_tbb&) = delete;
  DAT_ResultManager_tbb& operator=(const DAT_ResultManager_tbb&) = delete;
  ~DAT_ResultManager_tbb() override;

  void writeFrame(uint32_t index, const double* values) override;
  void readFrame(uint32_t index, double* out) override;

  /// one array of frameSize doubles per frame, owned
  tbb::concurrent_vector<double*> vecOfFrames;

 private:
  void appendFrame();
};
