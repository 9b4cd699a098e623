/*
 * Draws the two axes with their labels. Both Plot methods take the same path: they turn the edges
 * of the plot area back into data values, ask mpTickValues for round positions between them, and
 * map each one to a pixel again. The ticks thus follow the window's current view.
 */
#include "mpScale.h"

#include <algorithm>
#include <cmath>

#include "mpWindow.h"

namespace {

// a tick value as text; values within rounding of zero read 0
wxString tickText(double value, double step) {
  // Rounding up lo / step can give a negative zero, which would print as -0: lo -1 with step 2
  // gives ceil(-0.5).
  if (std::fabs(value) < step * 1e-9) value = 0.0;
  return wxString::Format("%g", value);
}

}  // namespace

// Picks the smallest step of 1, 2, 5 or 10 times a power of ten that is at least the raw spacing.
// For 0 to 11 over 680 pixels at 70 each, count is 9, raw about 1.22 and step 2, so the ticks run
// from 0 to 10.
std::vector<double> mpTickValues(double lo, double hi, int lengthPixels, int minPixels) {
  std::vector<double> ticks;
  if (!(hi > lo) || !std::isfinite(lo) || !std::isfinite(hi) || lengthPixels <= 0) return ticks;
  const int count = std::max(2, lengthPixels / std::max(minPixels, 1));
  const double raw = (hi - lo) / count;
  const double magnitude = std::pow(10.0, std::floor(std::log10(raw)));
  double step = 10 * magnitude;
  for (double nice : {1.0, 2.0, 5.0})
    if (nice * magnitude >= raw) {
      step = nice * magnitude;
      break;
    }
  // Multiplying a whole k avoids adding up rounding errors. The small tolerance keeps a tick that
  // falls on hi, and the cap of 1000 ends the loop if ++k no longer changes a huge k.
  for (double k = std::ceil(lo / step); k * step <= hi + step * 1e-9 && ticks.size() < 1000; ++k)
    ticks.push_back(k * step);
  return ticks;
}

mpScaleBase::mpScaleBase(const wxString& name, int flags, bool ticks)
    : m_flags(flags), m_ticks(ticks), m_gridPen(wxColour(190, 190, 190), 1, wxPENSTYLE_DOT) {
  m_name = name;
  m_font = wxFontInfo(10);
}

void mpScaleX::Plot(wxDC& dc, mpWindow& window) {
  if (!m_visible) return;
  const wxRect area = window.GetPlotArea();
  int axisY = area.GetBottom();
  if (m_flags == mpALIGN_TOP) axisY = area.GetTop();
  // The axis stays at the nearest edge when y = 0 is out of view.
  if (m_flags == mpALIGN_CENTER_X)
    axisY = std::clamp(window.y2p(0.0), area.GetTop(), area.GetBottom());
  dc.SetFont(m_font);
  dc.SetTextForeground(m_pen.GetColour());
  const double lo = window.p2x(area.x), hi = window.p2x(area.x + area.width);
  const std::vector<double> ticks = mpTickValues(lo, hi, area.GetWidth());
  const double step = ticks.size() > 1 ? ticks[1] - ticks[0] : 1.0;
  for (double value : ticks) {
    const wxCoord x = window.x2p(value);
    if (m_ticks) {
      dc.SetPen(m_pen);
      dc.DrawLine(x, axisY, x, axisY + 5);
    } else {
      dc.SetPen(m_gridPen);
      dc.DrawLine(x, area.GetTop(), x, area.GetBottom());
    }
    const wxString text = tickText(value, step);
    const wxSize extent = dc.GetTextExtent(text);
    dc.DrawText(text, x - extent.x / 2, axisY + 7);
  }
  dc.SetPen(m_pen);
  dc.DrawLine(area.GetLeft(), axisY, area.GetRight() + 1, axisY);
  const wxSize nameExtent = dc.GetTextExtent(m_name);
  dc.DrawText(m_name, area.GetLeft() + (area.GetWidth() - nameExtent.x) / 2,
              axisY + 9 + nameExtent.y);
}

void mpScaleY::Plot(wxDC& dc, mpWindow& window) {
  if (!m_visible) return;
  const wxRect area = window.GetPlotArea();
  int axisX = area.GetLeft();
  if (m_flags == mpALIGN_RIGHT) axisX = area.GetRight();
  if (m_flags == mpALIGN_CENTER_Y)
    axisX = std::clamp(window.x2p(0.0), area.GetLeft(), area.GetRight());
  dc.SetFont(m_font);
  dc.SetTextForeground(m_pen.GetColour());
  // Pixels grow downward, so the low value comes from the bottom edge.
  const double lo = window.p2y(area.y + area.height), hi = window.p2y(area.y);
  const std::vector<double> ticks = mpTickValues(lo, hi, area.GetHeight(), 50);
  const double step = ticks.size() > 1 ? ticks[1] - ticks[0] : 1.0;
  for (double value : ticks) {
    const wxCoord y = window.y2p(value);
    if (m_ticks) {
      dc.SetPen(m_pen);
      dc.DrawLine(axisX - 5, y, axisX, y);
    } else {
      dc.SetPen(m_gridPen);
      dc.DrawLine(area.GetLeft(), y, area.GetRight(), y);
    }
    const wxString text = tickText(value, step);
    const wxSize extent = dc.GetTextExtent(text);
    dc.DrawText(text, axisX - 8 - extent.x, y - extent.y / 2);
  }
  dc.SetPen(m_pen);
  dc.DrawLine(axisX, area.GetTop(), axisX, area.GetBottom() + 1);
  const wxSize nameExtent = dc.GetTextExtent(m_name);
  // Turned by 90 degrees the text runs upward, so it starts half its length below the middle of
  // the plot area.
  dc.DrawRotatedText(m_name, 4, area.GetTop() + (area.GetHeight() + nameExtent.x) / 2, 90.0);
}
