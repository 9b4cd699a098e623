#pragma once

// The two axes of a chart. Each is named after its label, has no data bounds, and draws either
// short tick marks at the axis or grid lines across the plot area at its tick positions.
#include "mpLayer.h"

#include <vector>

/// Alignment of an X axis: centred on y = 0, at the top or at the bottom edge of the plot area.
enum { mpALIGN_CENTER_X = 0, mpALIGN_TOP = 1, mpALIGN_BOTTOM = 2 };
/// Alignment of a Y axis: centred on x = 0, at the right or at the left edge of the plot area.
enum { mpALIGN_CENTER_Y = 0, mpALIGN_RIGHT = 1, mpALIGN_LEFT = 2 };

/// Tick positions of [lo, hi] at a round step, about one per minPixels of the given length.
std::vector<double> mpTickValues(double lo, double hi, int lengthPixels, int minPixels = 70);

class mpScaleBase : public mpLayer {
 public:
  mpScaleBase(const wxString& name, int flags, bool ticks);
  bool HasBBox() override { return false; }
  /// True: tick marks at the axis; false: grid lines across the plot area.
  void SetTicks(bool ticks) { m_ticks = ticks; }
  bool GetTicks() const { return m_ticks; }
  int GetAlign() const { return m_flags; }

 protected:
  int m_flags;
  bool m_ticks;
  wxPen m_gridPen;
};

class mpScaleX : public mpScaleBase {
 public:
  explicit mpScaleX(const wxString& name = "X", int flags = mpALIGN_BOTTOM, bool ticks = true)
      : mpScaleBase(name, flags, ticks) {}
  void Plot(wxDC& dc, mpWindow& window) override;
};

class mpScaleY : public mpScaleBase {
 public:
  explicit mpScaleY(const wxString& name = "Y", int flags = mpALIGN_LEFT, bool ticks = true)
      : mpScaleBase(name, flags, ticks) {}
  void Plot(wxDC& dc, mpWindow& window) override;
};
