#pragma once

// A series of x-y samples. Drawing asks the series for its sample step (GetVisibleIndexRange),
// then reads the samples with Rewind and GetNextXY and draws them as dots or as a line, clipped
// to the plot area unless the series draws outside the margins. It draws no text.
#include "mpLayer.h"

class mpFXY : public mpLayer {
 public:
  explicit mpFXY(const wxString& name = wxEmptyString, int flags = 0);
  void Plot(wxDC& dc, mpWindow& window) override;

  /// Puts the read cursor on the first sample.
  virtual void Rewind() = 0;
  /// Writes the sample at the cursor and advances the cursor by the sample step; false after
  /// the last sample.
  virtual bool GetNextXY(double& x, double& y) = 0;
  /// The sample step for drawing into width pixels the x range [xMin, xMax].
  virtual int GetVisibleIndexRange(int& width, double& xMin, double& xMax) = 0;
  /// The y value of the first sample at or after the cursor whose x is at least x.
  virtual void GetNextY(double x, double& y) = 0;

  int GetAlign() const { return m_flags; }

 protected:
  int m_flags;
  int m_sampleStep = 1;
};
