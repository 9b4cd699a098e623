/*
 * Keeps the layers, maps data to pixels and paints. Scale and origin are set only in the long Fit,
 * which stores the wanted range and derives from it the view that x2p, y2p and the layers read
 * while drawing. Zooming, resizing and off-screen rendering all call it with a range based on the
 * stored one. The screen is painted later, in OnPaint, after UpdateAll has asked for it.
 */
#include "mpWindow.h"

#include <wx/dcbuffer.h>
#include <wx/dcgraph.h>
#include <wx/dcmemory.h>
#include <wx/graphics.h>
#include <wx/menu.h>

#include <algorithm>
#include <cmath>

#include "mpInfoLayer.h"

namespace {

enum { ID_FIT = 2000, ID_ZOOM_IN, ID_ZOOM_OUT };

// a pixel coordinate kept far inside the range of the drawing calls
wxCoord clampPixel(double pixel) {
  // Only NaN differs from itself; it has to go before clamp and lround, which give no useful
  // integer for it.
  if (!(pixel == pixel)) return 0;
  return static_cast<wxCoord>(std::lround(std::clamp(pixel, -1.0e6, 1.0e6)));
}

// a range of zero width widened so that the view can be scaled
void widenEmptyRange(double& lo, double& hi) {
  if (hi > lo) return;
  // Equal ends get a tenth of their size on each side: 5 to 5 becomes 4.5 to 5.5, while 0 to 0
  // becomes -1 to 1.
  const double half = lo == 0.0 ? 1.0 : std::fabs(lo) * 0.1;
  lo -= half;
  hi += half;
}

}  // namespace

mpWindow::mpWindow(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size,
                   long style, const wxString& name) {
  // wxAutoBufferedPaintDC in OnPaint requires this background style.
  SetBackgroundStyle(wxBG_STYLE_PAINT);
  Create(parent, id, pos, size, style, name);
  SetBackgroundColour(*wxWHITE);
  SetForegroundColour(*wxBLACK);
  Bind(wxEVT_PAINT, &mpWindow::OnPaint, this);
  Bind(wxEVT_SIZE, &mpWindow::OnSize, this);
  Bind(wxEVT_MOTION, &mpWindow::OnMouseMove, this);
  Bind(wxEVT_CONTEXT_MENU, &mpWindow::OnContextMenu, this);
  Bind(
      wxEVT_MENU, [this](wxCommandEvent&) { Fit(); }, ID_FIT);
  Bind(
      wxEVT_MENU, [this](wxCommandEvent&) { ZoomIn(); }, ID_ZOOM_IN);
  Bind(
      wxEVT_MENU, [this](wxCommandEvent&) { ZoomOut(); }, ID_ZOOM_OUT);
  const wxSize client = GetClientSize();
  m_scrX = std::max(client.x, 1);
  m_scrY = std::max(client.y, 1);
  Fit(-1, 1, -1, 1);
}

mpWindow::~mpWindow() {
  for (mpLayer* layer : m_layers) delete layer;
  m_layers.clear();
}

// A layer must be added once only, because the destructor deletes every entry of the list.
bool mpWindow::AddLayer(mpLayer* layer, bool refreshDisplay) {
  if (layer == nullptr) return false;
  m_layers.push_back(layer);
  UpdateBBox();
  if (refreshDisplay) UpdateAll();
  return true;
}

bool mpWindow::DelLayer(mpLayer* layer, bool deleteObject, bool refreshDisplay) {
  const auto found = std::find(m_layers.begin(), m_layers.end(), layer);
  if (found == m_layers.end()) return false;
  // Erased before the delete, so that UpdateBBox does not call a freed layer. Without deleteObject
  // the caller owns the layer again.
  m_layers.erase(found);
  if (deleteObject) delete layer;
  UpdateBBox();
  if (refreshDisplay) UpdateAll();
  return true;
}

mpLayer* mpWindow::GetLayerByName(const wxString& name) {
  for (mpLayer* layer : m_layers)
    if (layer->GetName() == name) return layer;
  return nullptr;
}

mpLayer* mpWindow::GetLayer(unsigned position) const {
  return position < m_layers.size() ? m_layers[position] : nullptr;
}

// GetPlotArea follows the new margins at once, but scale and origin keep the old ones until the
// next Fit.
void mpWindow::SetMargins(int top, int right, int bottom, int left) {
  m_marginTop = top;
  m_marginRight = right;
  m_marginBottom = bottom;
  m_marginLeft = left;
}

void mpWindow::SetMPScrollbars(bool enabled) {
  m_scrollbars = enabled;
  UpdateBBox();
  UpdateAll();
}

void mpWindow::UpdateBBox() {
  bool any = false;
  for (mpLayer* layer : m_layers) {
    if (!layer->HasBBox()) continue;
    // The first layer with bounds replaces the old values; merging with them would let the bounds
    // of removed layers linger.
    if (!any) {
      m_minX = layer->GetMinX();
      m_maxX = layer->GetMaxX();
      m_minY = layer->GetMinY();
      m_maxY = layer->GetMaxY();
      any = true;
      continue;
    }
    m_minX = std::min(m_minX, layer->GetMinX());
    m_maxX = std::max(m_maxX, layer->GetMaxX());
    m_minY = std::min(m_minY, layer->GetMinY());
    m_maxY = std::max(m_maxY, layer->GetMaxY());
  }
  if (!any) {
    m_minX = m_minY = -1;
    m_maxX = m_maxY = 1;
  }
}

void mpWindow::Fit() {
  UpdateBBox();
  Fit(m_minX, m_maxX, m_minY, m_maxY);
}

void mpWindow::Fit(double xMin, double xMax, double yMin, double yMax, const wxCoord* printSizeX,
                   const wxCoord* printSizeY) {
  if (printSizeX != nullptr && printSizeY != nullptr) {
    m_scrX = std::max(*printSizeX, 1);
    m_scrY = std::max(*printSizeY, 1);
  } else {
    const wxSize client = GetClientSize();
    m_scrX = std::max(client.x, 1);
    m_scrY = std::max(client.y, 1);
  }
  if (!std::isfinite(xMin) || !std::isfinite(xMax)) xMin = -1, xMax = 1;
  if (!std::isfinite(yMin) || !std::isfinite(yMax)) yMin = -1, yMax = 1;
  widenEmptyRange(xMin, xMax);
  widenEmptyRange(yMin, yMax);
  m_desiredXmin = xMin;
  m_desiredXmax = xMax;
  m_desiredYmin = yMin;
  m_desiredYmax = yMax;
  const int plotWidth = std::max(m_scrX - m_marginLeft - m_marginRight, 1);
  const int plotHeight = std::max(m_scrY - m_marginTop - m_marginBottom, 1);
  // x2p(xMin) = marginLeft, x2p(xMax) = scrX - marginRight; the same for y from the top
  m_scaleX = plotWidth / (xMax - xMin);
  m_scaleY = plotHeight / (yMax - yMin);
  // The origin is the data value at pixel 0. For -4 to 2 in 600 pixels with margins 100 and 20,
  // the scale is 480 / 6 = 80 and posX is -4 - 1.25 = -5.25, so x2p(-4) gives 100.
  m_posX = xMin - m_marginLeft / m_scaleX;
  m_posY = yMax + m_marginTop / m_scaleY;
  if (printSizeX == nullptr || printSizeY == nullptr) UpdateAll();
}

// A quarter of the range on each side of the centre halves it: -4 to 2 becomes -2.5 to 0.5.
void mpWindow::ZoomIn() {
  const double cx = (m_desiredXmin + m_desiredXmax) / 2, hx = (m_desiredXmax - m_desiredXmin) / 4;
  const double cy = (m_desiredYmin + m_desiredYmax) / 2, hy = (m_desiredYmax - m_desiredYmin) / 4;
  Fit(cx - hx, cx + hx, cy - hy, cy + hy);
}

// The whole range on each side doubles it: -4 to 2 becomes -7 to 5.
void mpWindow::ZoomOut() {
  const double cx = (m_desiredXmin + m_desiredXmax) / 2, hx = m_desiredXmax - m_desiredXmin;
  const double cy = (m_desiredYmin + m_desiredYmax) / 2, hy = m_desiredYmax - m_desiredYmin;
  Fit(cx - hx, cx + hx, cy - hy, cy + hy);
}

void mpWindow::UpdateAll() { Refresh(false); }

wxCoord mpWindow::x2p(double x) const { return clampPixel((x - m_posX) * m_scaleX); }

wxCoord mpWindow::y2p(double y) const { return clampPixel((m_posY - y) * m_scaleY); }

wxRect mpWindow::GetPlotArea() const {
  return wxRect(m_marginLeft, m_marginTop, std::max(m_scrX - m_marginLeft - m_marginRight, 1),
                std::max(m_scrY - m_marginTop - m_marginBottom, 1));
}

void mpWindow::drawLayers(wxDC& dc) {
  for (mpLayer* layer : m_layers) {
    if (!layer->IsVisible()) continue;
    layer->Plot(dc, *this);
    // Drops any clipping the layer set, which would otherwise cut off the next one.
    dc.DestroyClippingRegion();
  }
}

void mpWindow::OnPaint(wxPaintEvent&) {
  wxAutoBufferedPaintDC paintDC(this);
  // Declared after paintDC so that it is destroyed first and its drawing reaches the buffer before
  // that is copied to the screen.
  wxGCDC dc(paintDC);
  if (wxGraphicsContext* gc = dc.GetGraphicsContext()) gc->SetAntialiasMode(wxANTIALIAS_DEFAULT);
  dc.SetBackground(wxBrush(GetBackgroundColour()));
  dc.Clear();
  drawLayers(dc);
}

void mpWindow::OnSize(wxSizeEvent& event) {
  // Refits the stored range, not the layers' bounds, so a zoom survives resizing.
  Fit(m_desiredXmin, m_desiredXmax, m_desiredYmin, m_desiredYmax);
  event.Skip();
}

void mpWindow::OnMouseMove(wxMouseEvent& event) {
  bool shown = false;
  for (mpLayer* layer : m_layers) {
    if (!layer->IsInfo()) continue;
    // The cast needs every layer whose IsInfo is true to derive from mpInfoLayer. Hidden boxes are
    // updated too, but only a visible one causes a repaint.
    static_cast<mpInfoLayer*>(layer)->UpdateInfo(*this, event.GetPosition());
    shown = shown || layer->IsVisible();
  }
  if (shown) UpdateAll();
  event.Skip();
}

void mpWindow::OnContextMenu(wxContextMenuEvent& event) {
  wxMenu menu;
  menu.Append(ID_FIT, "Fit");
  menu.Append(ID_ZOOM_IN, "Zoom in");
  menu.Append(ID_ZOOM_OUT, "Zoom out");
  wxPoint at = event.GetPosition();
  at = at == wxDefaultPosition ? wxPoint(m_marginLeft, m_marginTop) : ScreenToClient(at);
  PopupMenu(&menu, at);
}

wxBitmap mpWindow::RenderToBitmap(const wxSize& size) {
  const double xMin = m_desiredXmin, xMax = m_desiredXmax;
  const double yMin = m_desiredYmin, yMax = m_desiredYmax;
  const wxCoord width = std::max(size.x, 1), height = std::max(size.y, 1);
  wxBitmap bitmap(width, height);
  {
    // The block ends both drawing contexts before the bitmap is returned: dc finishes its output
    // first, then memory lets go of the bitmap.
    wxMemoryDC memory(bitmap);
    memory.SetBrush(wxBrush(GetBackgroundColour()));
    memory.SetPen(*wxTRANSPARENT_PEN);
    memory.DrawRectangle(0, 0, width, height);
    wxGCDC dc(memory);
    if (wxGraphicsContext* gc = dc.GetGraphicsContext()) gc->SetAntialiasMode(wxANTIALIAS_DEFAULT);
    // The layers read the window's view, so it is switched to the picture's size for the drawing
    // and put back by the second Fit below. The margins keep their size in pixels.
    Fit(xMin, xMax, yMin, yMax, &width, &height);
    drawLayers(dc);
  }
  Fit(xMin, xMax, yMin, yMax);
  return bitmap;
}
