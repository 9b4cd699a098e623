#pragma once

// Boxes placed in pixels over the chart: the base box, the coordinates of the mouse and the
// legend of the visible series. They have no data bounds and an empty name.
#include "mpLayer.h"

#include <wx/gdicmn.h>

class mpInfoLayer : public mpLayer {
 public:
  mpInfoLayer(const wxRect& rect, const wxBrush* brush);
  bool HasBBox() override { return false; }
  bool IsInfo() override { return true; }
  /// Called by the chart with the mouse position in pixels.
  virtual void UpdateInfo(mpWindow& window, const wxPoint& mouse);
  void Plot(wxDC& dc, mpWindow& window) override;
  const wxRect& GetRectangle() const { return m_dim; }

 protected:
  /// The box's place, moved inside the chart's window when the window is smaller than it.
  wxRect placed(mpWindow& window, wxSize content) const;
  wxRect m_dim;
  wxBrush m_brush;
};

class mpInfoCoords : public mpInfoLayer {
 public:
  mpInfoCoords(const wxRect& rect, const wxBrush* brush) : mpInfoLayer(rect, brush) {}
  void UpdateInfo(mpWindow& window, const wxPoint& mouse) override;
  void Plot(wxDC& dc, mpWindow& window) override;
  const wxString& GetText() const { return m_text; }

 private:
  wxString m_text;
};

class mpInfoLegend : public mpInfoLayer {
 public:
  mpInfoLegend(const wxRect& rect, const wxBrush* brush) : mpInfoLayer(rect, brush) {}
  void Plot(wxDC& dc, mpWindow& window) override;
};
