/*
 * Draws its name over the chart, or nothing when the name is empty.
 */
#include "mpText.h"

#include "mpWindow.h"

mpText::mpText(const wxString& name, int offsetX, int offsetY)
    : m_offsetX(offsetX), m_offsetY(offsetY) {
  m_name = name;
}

void mpText::Plot(wxDC& dc, mpWindow& window) {
  if (!m_visible || m_name.empty()) return;
  const wxRect area = window.GetPlotArea();
  dc.SetFont(m_font);
  dc.SetTextForeground(m_pen.GetColour());
  const wxSize extent = dc.GetTextExtent(m_name);
  // Multiplying before dividing keeps the percentage in integers: 50 percent of 480 pixels gives
  // 240.
  const int x = area.GetLeft() + area.GetWidth() * m_offsetX / 100 - extent.x / 2;
  const int y = window.GetScrY() * m_offsetY / 100;
  dc.DrawText(m_name, x, y);
}
