/*
 * Draws a series in two passes: it first asks the series for its sample step, then reads the
 * samples through the virtual cursor functions and turns them into pixels before drawing a line or
 * dots.
 */
#include "mpFXY.h"

#include <algorithm>
#include <vector>

#include "mpWindow.h"

mpFXY::mpFXY(const wxString& name, int flags) : m_flags(flags) { m_name = name; }

void mpFXY::Plot(wxDC& dc, mpWindow& window) {
  if (!m_visible) return;
  dc.SetPen(m_pen);
  if (!m_drawOutsideMargins) dc.SetClippingRegion(window.GetPlotArea());
  Rewind();
  int width = dc.GetSize().x;
  double xMin = window.GetDesiredXmin(), xMax = window.GetDesiredXmax();
  m_sampleStep = std::max(GetVisibleIndexRange(width, xMin, xMax), 1);
  // The series may have moved its cursor while working out the step, so reading starts afresh.
  Rewind();
  std::vector<wxPoint> points;
  for (double x = 0, y = 0; GetNextXY(x, y);) points.emplace_back(window.x2p(x), window.y2p(y));
  if (m_continuous) {
    if (points.size() > 1)
      dc.DrawLines(static_cast<int>(points.size()), points.data());
    else if (points.size() == 1)
      dc.DrawPoint(points[0]);
    return;
  }
  // dots as wide as the pen
  const int radius = std::max(m_pen.GetWidth() / 2, 1);
  dc.SetBrush(wxBrush(m_pen.GetColour()));
  dc.SetPen(wxPen(m_pen.GetColour(), 1));
  for (const wxPoint& p : points) dc.DrawCircle(p, radius);
}
