#pragma once

// A layer of a chart (mpWindow): axes, info boxes, texts and series all derive from it. The
// chart keeps its layers in one ordered list and draws them in that order.
#include <wx/brush.h>
#include <wx/dc.h>
#include <wx/font.h>
#include <wx/pen.h>
#include <wx/string.h>

class mpWindow;

class mpLayer {
 public:
  mpLayer();
  virtual ~mpLayer() = default;
  mpLayer(const mpLayer&) = delete;
  mpLayer& operator=(const mpLayer&) = delete;

  /// True when the layer has data bounds that a fit of the view takes into account.
  virtual bool HasBBox() { return true; }
  /// True for the boxes placed in pixels over the plot area (coordinates, legend).
  virtual bool IsInfo() { return false; }
  virtual double GetMinX() { return -1.0; }
  virtual double GetMaxX() { return 1.0; }
  virtual double GetMinY() { return -1.0; }
  virtual double GetMaxY() { return 1.0; }
  /// Draws the layer into dc with the chart's current view; a hidden layer draws nothing.
  virtual void Plot(wxDC& dc, mpWindow& window) = 0;

  const wxString& GetName() const { return m_name; }
  void SetName(const wxString& name) { m_name = name; }
  const wxFont& GetFont() const { return m_font; }
  void SetFont(const wxFont& font) { m_font = font; }
  const wxPen& GetPen() const { return m_pen; }
  void SetPen(const wxPen& pen) { m_pen = pen; }
  /// Continuity on: samples joined by lines; off: each sample a dot.
  bool GetContinuity() const { return m_continuous; }
  void SetContinuity(bool continuous) { m_continuous = continuous; }
  bool GetDrawOutsideMargins() const { return m_drawOutsideMargins; }
  void SetDrawOutsideMargins(bool drawOutside) { m_drawOutsideMargins = drawOutside; }
  bool IsVisible() const { return m_visible; }
  void SetVisible(bool visible) { m_visible = visible; }

 protected:
  wxString m_name;
  wxFont m_font;
  wxPen m_pen;
  bool m_continuous = false;
  bool m_drawOutsideMargins = true;
  bool m_visible = true;
};
