#pragma once

// The chart window: an ordered list of layers drawn over a white background through a
// graphics context with anti-aliasing, a view that maps data to pixels inside the margins, and
// the fit of that view to the bounds of the layers. The window owns its layers.
#include <wx/bitmap.h>
#include <wx/window.h>

#include <deque>

#include "mpLayer.h"

class mpWindow : public wxWindow {
 public:
  mpWindow(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
           const wxSize& size = wxDefaultSize, long style = 0, const wxString& name = "mpWindow");
  ~mpWindow() override;

  /// Appends the layer (the window takes it), recomputes the bounds and, with refresh, repaints;
  /// the view is not fitted. False for a null layer.
  bool AddLayer(mpLayer* layer, bool refreshDisplay = true);
  /// Takes the layer out of the list, frees it with deleteObject, recomputes the bounds and, with
  /// refreshDisplay, repaints; false when the window does not hold it.
  bool DelLayer(mpLayer* layer, bool deleteObject = false, bool refreshDisplay = true);
  /// The first layer in list order whose name equals name exactly; null when none has it.
  mpLayer* GetLayerByName(const wxString& name);
  mpLayer* GetLayer(unsigned position) const;
  unsigned CountAllLayers() const { return static_cast<unsigned>(m_layers.size()); }

  void SetMargins(int top, int right, int bottom, int left);
  int GetMarginTop() const { return m_marginTop; }
  int GetMarginRight() const { return m_marginRight; }
  int GetMarginBottom() const { return m_marginBottom; }
  int GetMarginLeft() const { return m_marginLeft; }
  void EnableDoubleBuffer(bool enabled) { m_doubleBuffer = enabled; }
  /// Scroll bars are not drawn by this chart; the setting is kept and the chart repainted.
  void SetMPScrollbars(bool enabled);

  /// Fits the view to the bounds of every layer that has bounds, hidden ones included.
  void Fit() override;
  /// Fits the view to the given range; with both sizes given, for a drawing area of that size
  /// in place of the window's client area.
  void Fit(double xMin, double xMax, double yMin, double yMax, const wxCoord* printSizeX = nullptr,
           const wxCoord* printSizeY = nullptr);
  void ZoomIn();
  void ZoomOut();
  /// Repaints the whole chart.
  void UpdateAll();

  // the range the view shows as the last fit or zoom set it
  double GetDesiredXmin() const { return m_desiredXmin; }
  double GetDesiredXmax() const { return m_desiredXmax; }
  double GetDesiredYmin() const { return m_desiredYmin; }
  double GetDesiredYmax() const { return m_desiredYmax; }
  // bounds of the layers with bounds (-1 to 1 when none has)
  double GetMinX() const { return m_minX; }
  double GetMaxX() const { return m_maxX; }
  double GetMinY() const { return m_minY; }
  double GetMaxY() const { return m_maxY; }

  // the view: pixel = (x - posX) * scaleX and (posY - y) * scaleY, within a drawing area of
  // scrX by scrY pixels
  int GetScrX() const { return m_scrX; }
  int GetScrY() const { return m_scrY; }
  double GetXpos() const { return m_posX; }
  double GetYpos() const { return m_posY; }
  double GetXscl() const { return m_scaleX; }
  double GetYscl() const { return m_scaleY; }
  wxCoord x2p(double x) const;
  wxCoord y2p(double y) const;
  double p2x(wxCoord pixel) const { return m_posX + pixel / m_scaleX; }
  double p2y(wxCoord pixel) const { return m_posY - pixel / m_scaleY; }
  /// The plot area: the drawing area less the margins.
  wxRect GetPlotArea() const;

  /// The chart drawn off screen into a bitmap of the given size with the range it shows now;
  /// the view on screen is the same afterwards.
  wxBitmap RenderToBitmap(const wxSize& size);

 private:
  void UpdateBBox();
  void drawLayers(wxDC& dc);
  void OnPaint(wxPaintEvent& event);
  void OnSize(wxSizeEvent& event);
  void OnMouseMove(wxMouseEvent& event);
  void OnContextMenu(wxContextMenuEvent& event);

  std::deque<mpLayer*> m_layers;
  int m_marginTop = 0, m_marginRight = 0, m_marginBottom = 0, m_marginLeft = 0;
  bool m_doubleBuffer = false, m_scrollbars = false;
  double m_minX = -1, m_maxX = 1, m_minY = -1, m_maxY = 1;
  double m_desiredXmin = -1, m_desiredXmax = 1, m_desiredYmin = -1, m_desiredYmax = 1;
  double m_posX = 0, m_posY = 0, m_scaleX = 1, m_scaleY = 1;
  int m_scrX = 1, m_scrY = 1;
};
