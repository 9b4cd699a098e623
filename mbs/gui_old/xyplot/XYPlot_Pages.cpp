// The plot pages of the XY plot window: creation with the chart and its own layers, New Plot,
// Delete Plot and the controls that follow the selected page.
#include <wx/sizer.h>

#include "XYPlot.h"
#include "XYPlotPage.h"

// The notebook's selection is used directly as an index into m_pages, so both must keep the same
// order. The range check covers moments when the two differ in length, as while OnDeletePlot has
// removed the record but not yet the notebook page.
XYPlotPage* XYPlot::currentPage() const {
  const int selection = m_notebook != nullptr ? m_notebook->GetSelection() : wxNOT_FOUND;
  if (selection == wxNOT_FOUND || static_cast<std::size_t>(selection) >= m_pages.size())
    return nullptr;
  return m_pages[selection];
}

void XYPlot::fillLayerChoice(const XYPlotPage& page) {
  m_layerChoice->Clear();
  for (unsigned i = 0; i < page.m_layerCount && i < page.m_layerNames.size(); ++i)
    m_layerChoice->Append(page.m_layerNames[i]);
  m_layerChoice->Refresh();
}

void XYPlot::AddPlotPage() {
  auto* panel = new wxPanel(m_notebook, 12234, wxDefaultPosition, m_plotWindow->GetClientSize(),
                            wxTAB_TRAVERSAL | wxBORDER_SUNKEN);
  // Raised before the label is made, so the first page is "Plot (1)". OnDeletePlot lowers it
  // again, which makes the number a count of pages rather than a lasting id: after deleting one of
  // three, the next page is again "Plot (3)".
  ++m_pageCount;
  const wxString label = wxString::Format("Plot (%d)", static_cast<int>(m_pageCount));
  auto* page = new XYPlotPage;
  page->m_panel = panel;

  page->m_chart = new mpWindow(panel, 1, wxDefaultPosition, wxSize(590, 510), wxSUNKEN_BORDER);
  auto* sizer = new wxBoxSizer(wxVERTICAL);
  // Proportion 1 with wxEXPAND lets the chart fill the panel in both directions; the size given to
  // its constructor is only the starting one.
  sizer->Add(page->m_chart, 1, wxEXPAND, 0);
  panel->SetSizer(sizer);

  const wxFont axisFont(wxFontInfo(11).Family(wxFONTFAMILY_DEFAULT));
  page->m_scaleX = new mpScaleX(wxGetTranslation("X-Axis"), mpALIGN_BOTTOM, false);
  page->m_scaleY = new mpScaleY(wxGetTranslation("Y-Axis"), mpALIGN_LEFT, false);
  for (mpLayer* axis :
       {static_cast<mpLayer*>(page->m_scaleX), static_cast<mpLayer*>(page->m_scaleY)}) {
    axis->SetFont(axisFont);
    axis->SetDrawOutsideMargins(false);
  }
  // The chart takes over the layers, while the page keeps their pointers so that IsOwnLayer can
  // tell them from user layers when layers are deleted.
  page->m_chart->AddLayer(page->m_scaleX);
  page->m_chart->AddLayer(page->m_scaleY);
  page->m_chart->SetMargins(35, 20, 50, 100);
  page->m_infoCoords = new mpInfoCoords(wxRect(850, 480, 10, 10), wxWHITE_BRUSH);
  page->m_infoCoords->SetVisible(false);
  page->m_chart->AddLayer(page->m_infoCoords);
  page->m_legend = new mpInfoLegend(wxRect(850, 60, 40, 40), wxWHITE_BRUSH);
  page->m_legend->SetVisible(true);
  page->m_chart->AddLayer(page->m_legend);
  page->m_title = new mpText("", 50, 1);
  page->m_title->SetFont(wxFontInfo(15).Family(wxFONTFAMILY_DEFAULT));
  page->m_chart->AddLayer(page->m_title);
  page->m_title->SetVisible(true);
  page->m_ticks = false;
  page->m_chart->EnableDoubleBuffer(true);
  page->m_chart->SetMPScrollbars(true);
  page->m_chart->Fit();

  // The record must be complete and listed before AddPage: selecting the new page can trigger
  // OnPageChanged, which finds it through m_pages and reads its title and axis layers.
  m_pages.push_back(page);
  m_notebook->AddPage(panel, label, true);
  Refresh();
}

void XYPlot::OnNewPlot(wxCommandEvent&) { AddPlotPage(); }

void XYPlot::OnDeletePlot(wxCommandEvent&) {
  const int selection = m_notebook->GetSelection();
  if (selection == wxNOT_FOUND || static_cast<std::size_t>(selection) >= m_pages.size()) return;
  // the record leaves first, so that the page change the removal reports reads only pages
  // the notebook still holds
  XYPlotPage* page = m_pages[selection];
  m_pages.erase(m_pages.begin() + selection);
  --m_pageCount;
  // RemovePage takes the panel out of the notebook without destroying it, so the panel can still
  // be hidden and the chart on it is still there for the page's destructor to delete.
  m_notebook->RemovePage(selection);
  page->m_panel->Hide();
  delete page;
  // the controls show the page that the notebook selects now
  if (XYPlotPage* shown = currentPage()) {
    m_titleText->SetValue(shown->m_title->GetName());
    m_xLabelText->SetValue(shown->m_scaleX->GetName());
    m_yLabelText->SetValue(shown->m_scaleY->GetName());
    fillLayerChoice(*shown);
  }
}

// Each page carries its own texts and layer names, so the shared control strip is reloaded from
// the page now selected. With no page the controls stay as they are.
void XYPlot::OnPageChanged(wxBookCtrlEvent&) {
  XYPlotPage* page = currentPage();
  if (page == nullptr) return;
  m_titleText->SetValue(page->m_title->GetName());
  m_xLabelText->SetValue(page->m_scaleX->GetName());
  m_yLabelText->SetValue(page->m_scaleY->GetName());
  fillLayerChoice(*page);
}
