#pragma once

#include <cstdint>
#include <string>

#include "resultstore_export.h"

/// The result time frames of a run, kept in memory: an indexed sequence of frames of frameSize
/// doubles each, laid out as a DAT_ResultFrame of the same model. The base defines the
/// interface and the counters and stores nothing; makeResultManager makes the working store.
class RESULTSTORE_API DAT_ResultManager {
 public:
  DAT_ResultManager(uint32_t initialNumberOfFrames, uint32_t frameSize);
  /// Copy and assignment take the four counters and both texts, never frames.
  DAT_ResultManager(const DAT_ResultManager& other) = default;
  DAT_ResultManager& operator=(const DAT_ResultManager& other) = default;
  virtual ~DAT_ResultManager() = default;

  virtual bool isErrorOccured() const { return !errorString.empty(); }
  /// Base: nothing. Stores frameSize doubles from values as frame index; the frames up to the
  /// index become present.
  virtual void writeFrame(uint32_t index, const double* values);
  /// Base: nothing. Copies frameSize doubles of frame index into out when index is below
  /// sizeOfContainer; otherwise out is untouched.
  virtual void readFrame(uint32_t index, double* out);

  std::string getErrorString() const { return errorString; }
  std::string getWarningString() const { return warningString; }
  uint32_t getSizeOfContainer() const { return sizeOfContainer; }
  /// No frame is present any more; the frames stay allocated for later writes.
  void resetSizeOfContainer() { sizeOfContainer = 0; }

  /// A store of initialNumberOfFrames pre-allocated frames, which count as present until
  /// resetSizeOfContainer. The caller owns it. Throws std::bad_alloc when memory runs out.
  static DAT_ResultManager* makeResultManager(uint32_t initialNumberOfFrames, uint32_t frameSize);

  uint32_t initialNumberOfFrames;
  /// frames present: readFrame serves indices below it
  uint32_t sizeOfContainer;
  /// index of the latest writeFrame (0 at start)
  uint32_t lastWrittenIndex;
  /// doubles per frame
  uint32_t frameSize;
  std::string errorString;
  std::string warningString;
};
