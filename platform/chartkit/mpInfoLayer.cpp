/*
 * Draws boxes over the chart: a plain one, one with the mouse coordinates and one with the series
 * names. They share one placement rule that enlarges a box to its content and keeps it inside the
 * window. The coordinate text is made when the mouse position is reported and only drawn later,
 * whereas the legend collects its rows anew at each drawing.
 */
#include "mpInfoLayer.h"

#include <algorithm>

#include "mpFXY.h"
#include "mpWindow.h"

mpInfoLayer::mpInfoLayer(const wxRect& rect, const wxBrush* brush)
    : m_dim(rect), m_brush(brush != nullptr ? *brush : *wxWHITE_BRUSH) {}

void mpInfoLayer::UpdateInfo(mpWindow&, const wxPoint&) {}

wxRect mpInfoLayer::placed(mpWindow& window, wxSize content) const {
  const int width = std::max(m_dim.width, content.x), height = std::max(m_dim.height, content.y);
  // In a window 200 wide, a box of width 50 starts at 148 at most. The outer limit comes last, so
  // a box wider than the window starts at 0.
  const int x = std::max(0, std::min(m_dim.x, window.GetScrX() - width - 2));
  const int y = std::max(0, std::min(m_dim.y, window.GetScrY() - height - 2));
  return wxRect(x, y, width, height);
}

void mpInfoLayer::Plot(wxDC& dc, mpWindow& window) {
  if (!m_visible) return;
  dc.SetPen(m_pen);
  dc.SetBrush(m_brush);
  dc.DrawRectangle(placed(window, wxSize()));
}

void mpInfoCoords::UpdateInfo(mpWindow& window, const wxPoint& mouse) {
  m_text = wxString::Format("x = %g\ny = %g", window.p2x(mouse.x), window.p2y(mouse.y));
}

void mpInfoCoords::Plot(wxDC& dc, mpWindow& window) {
  if (!m_visible) return;
  dc.SetFont(m_font);
  wxCoord width = 0, height = 0;
  // Before the first mouse report the text is empty, so a sample text gives the box its size.
  dc.GetMultiLineTextExtent(m_text.empty() ? wxString("x = 0\ny = 0") : m_text, &width, &height);
  const wxRect box = placed(window, wxSize(width + 10, height + 6));
  dc.SetPen(m_pen);
  dc.SetBrush(m_brush);
  dc.DrawRectangle(box);
  dc.SetTextForeground(m_pen.GetColour());
  dc.DrawText(m_text, box.x + 5, box.y + 3);
}

void mpInfoLegend::Plot(wxDC& dc, mpWindow& window) {
  if (!m_visible) return;
  // one row per visible series: a stroke in its pen, then its name
  constexpr int kStroke = 24, kGap = 6, kPad = 5;
  dc.SetFont(m_font);
  std::vector<mpLayer*> series;
  int textWidth = 0, rowHeight = dc.GetCharHeight() + 2;
  for (unsigned i = 0; i < window.CountAllLayers(); ++i) {
    mpLayer* layer = window.GetLayer(i);
    if (dynamic_cast<mpFXY*>(layer) == nullptr || !layer->IsVisible()) continue;
    series.push_back(layer);
    textWidth = std::max(textWidth, dc.GetTextExtent(layer->GetName()).x);
  }
  // The height follows the number of visible series, so hiding one shortens the box unless the set
  // height is larger.
  const wxSize content(2 * kPad + kStroke + kGap + textWidth,
                       2 * kPad + static_cast<int>(series.size()) * rowHeight);
  const wxRect box = placed(window, content);
  dc.SetPen(*wxBLACK_PEN);
  dc.SetBrush(m_brush);
  dc.DrawRectangle(box);
  dc.SetTextForeground(*wxBLACK);
  int y = box.y + kPad;
  for (mpLayer* layer : series) {
    wxPen stroke = layer->GetPen();
    stroke.SetStyle(wxPENSTYLE_SOLID);
    dc.SetPen(stroke);
    dc.DrawLine(box.x + kPad, y + rowHeight / 2, box.x + kPad + kStroke, y + rowHeight / 2);
    dc.DrawText(layer->GetName(), box.x + kPad + kStroke + kGap, y + 1);
    y += rowHeight;
  }
}
