// The layers of a plot page: Add Layer samples the chosen channels over every output step,
// Show/Hide Layer, Delete Layer and Delete all Layer act on layers by name; Apply and the
// Layer choice edit and show a layer's appearance and the page's title and axis labels.
#include <wx/log.h>

#include "DATABASE.h"
#include "GUI_Globals.h"
#include "GUI_Message.h"
#include "TreeCtrlXYPlot.h"
#include "XYPlot.h"
#include "XYPlotPage.h"

namespace {

// The names are untranslated keys: OnApply and ShowLayerLook pass them through tr() before
// comparing or selecting, so the entries of the choice have to be the translations of these same
// words.
struct NamedColour {
  const char* name;
  const wxColour* colour;
};

// the colours of new layers by their count, and of the Line colour choice
const NamedColour kColours[6] = {{"black", wxBLACK}, {"red", wxRED},
                                 {"blue", wxBLUE},   {"green", wxGREEN},
                                 {"cyan", wxCYAN},   {"light grey", wxLIGHT_GREY}};

struct NamedStyle {
  const char* name;
  wxPenStyle style;
};

// Searched both ways: OnApply goes from the chosen word to the style, ShowLayerLook from the pen's
// style back to the word, so each style may appear only once here.
const NamedStyle kLineTypes[5] = {{"solid", wxPENSTYLE_SOLID},
                                  {"dot", wxPENSTYLE_DOT},
                                  {"long dash", wxPENSTYLE_LONG_DASH},
                                  {"short dash", wxPENSTYLE_SHORT_DASH},
                                  {"dot dash", wxPENSTYLE_DOT_DASH}};

wxString tr(const char* text) { return wxGetTranslation(text); }

}  // namespace

// Both channels are sampled into local vectors first, and the page, the Layer choice and the text
// fields are touched only after every step has been read. A channel that fails halfway therefore
// leaves no partial curve behind.
void XYPlot::OnAddLayer(wxCommandEvent&) {
  XYPlotPage* page = currentPage();
  if (page == nullptr) return;
  for (wxWindow* control :
       {static_cast<wxWindow*>(m_applyButton), static_cast<wxWindow*>(m_showHideLayerButton),
        static_cast<wxWindow*>(m_deleteLayerButton),
        static_cast<wxWindow*>(m_deleteAllLayersButton), static_cast<wxWindow*>(m_titleText),
        static_cast<wxWindow*>(m_layerChoice), static_cast<wxWindow*>(m_continuityChoice),
        static_cast<wxWindow*>(m_lineTypeChoice), static_cast<wxWindow*>(m_lineWidthSpin),
        static_cast<wxWindow*>(m_lineColourChoice)})
    control->Enable();
  if (m_yDataText->GetValue().empty()) {
    GUI_showMessage(nullptr, tr("No XY-data were selected!\nPlot was terminated."), tr("Error!"),
                    wxOK | wxICON_EXCLAMATION);
    return;
  }
  // sample every output step; a channel that cannot be read refuses the whole layer
  DATABASE& db = *gDatabase;
  TreeCtrlXYPlot& tree = *m_resultTree;
  std::vector<double> xs, ys;
  if (db.stateResultsLoaded) {
    // The smaller of the two counts bounds the loop because resultTimes is indexed without a range
    // check: 101 steps with 100 times give 100 samples.
    const int steps = std::min<int>(db.resultStepCount, static_cast<int>(db.resultTimes.size()));
    for (int i = 0; i < steps; ++i) {
      // Without an X channel the curve runs over the output times. With one, X and Y are read at
      // the same step, so the two vectors pair up by index.
      if (tree.m_xChannelSet) {
        const XYResultValue x = GetResultValue(i, tree.m_xItem, tree.m_xParent, tree.m_xGrandparent,
                                               tree.m_xGreatGrandparent);
        if (!x.valid) {
          GUI_showMessage(nullptr, wxString::FromUTF8(x.problem) + "\nNo layer was added.",
                          tr("Error!"), wxOK | wxICON_EXCLAMATION);
          return;
        }
        xs.push_back(x.value);
      } else {
        xs.push_back(db.resultTimes[i]);
      }
      if (tree.m_yChannelSet) {
        const XYResultValue y = GetResultValue(i, tree.m_yItem, tree.m_yParent, tree.m_yGrandparent,
                                               tree.m_yGreatGrandparent);
        if (!y.valid) {
          GUI_showMessage(nullptr, wxString::FromUTF8(y.problem) + "\nNo layer was added.",
                          tr("Error!"), wxOK | wxICON_EXCLAMATION);
          return;
        }
        ys.push_back(y.value);
      }
    }
  }
  const wxString name = m_newLayerNameText->GetValue();
  m_layerChoice->Append(name);
  m_layerChoice->SetStringSelection(name);
  m_layerChoice->Refresh();

  // From AddLayer on the chart owns this object; it goes away through DelLayer or together with
  // the chart, never by a delete here.
  auto* layer = new mpFXYVector(name, 3);
  page->m_layerNames.push_back(name);
  layer->SetData(xs, ys);
  layer->SetContinuity(true);
  layer->SetDrawOutsideMargins(false);
  // The name is already in the list, so n starts at 1: the first layer takes kColours[0], black,
  // the third blue, and from the seventh on it is black again. Deleting layers lowers n, so the
  // colour follows the number of layers present, not the number ever added.
  const std::size_t n = page->m_layerNames.size();
  const wxColour& colour = n >= 1 && n <= 6 ? *kColours[n - 1].colour : *wxBLACK;
  layer->SetPen(wxPen(colour, 2, wxPENSTYLE_SOLID));
  page->m_chart->AddLayer(layer);
  page->m_chart->Fit();
  page->m_chart->UpdateAll();
  layer->SetVisible(true);
  ++page->m_layerCount;

  // The layer is looked up through the selection of the Layer choice, so this has to come after
  // both SetStringSelection and AddLayer.
  ShowLayerLook(*page);  // the new layer is the chosen one

  // The tree's choice and the data fields are reset together, because sampling goes by the tree's
  // channel flags while the check for missing Y data goes by the text field.
  tree.ClearChannelChoice();
  m_xDataText->SetValue(tr("time"));
  m_yDataText->SetValue("");
  m_newLayerNameText->SetValue("");
}

void XYPlot::OnShowHideLayer(wxCommandEvent&) {
  XYPlotPage* page = currentPage();
  if (page == nullptr) return;
  mpLayer* layer = page->m_chart->GetLayerByName(m_layerChoice->GetStringSelection());
  if (layer == nullptr) return;
  layer->SetVisible(!layer->IsVisible());
  page->m_chart->UpdateAll();
}

void XYPlot::OnDeleteLayer(wxCommandEvent&) {
  XYPlotPage* page = currentPage();
  if (page == nullptr) return;
  page->DeleteLayer(m_layerChoice->GetStringSelection());
  // Refilling drops the selection, so the choice no longer names the deleted layer and the user
  // has to pick the next one.
  fillLayerChoice(*page);
}

void XYPlot::OnDeleteAllLayers(wxCommandEvent&) {
  XYPlotPage* page = currentPage();
  if (page == nullptr) return;
  page->DeleteAllLayers();
  // The last pass of DeleteAllLayers removes layers without a refresh, so the chart is redrawn
  // once here.
  page->m_chart->UpdateAll();
  m_layerChoice->Clear();
  m_layerChoice->Refresh();
}

// Title and axis labels are applied even when no layer is found under the chosen name; line look
// and continuity need a layer.
void XYPlot::OnApply(wxCommandEvent&) {
  XYPlotPage* page = currentPage();
  if (page == nullptr || !m_applyButton->IsEnabled()) return;
  const wxString selected = m_layerChoice->GetStringSelection();
  // Fetched under the old name before the rename below; a lookup by that name afterwards would
  // miss the layer, and the pen settings still need it.
  mpLayer* layer = page->m_chart->GetLayerByName(selected);
  // name
  const wxString newName = m_layerNameText->GetValue();
  if (!newName.empty()) {
    if (layer != nullptr) layer->SetName(newName);
    // The chart layer and the name list must change together, since XYPlotPage::DeleteLayer acts
    // only when it finds the name in both.
    const unsigned entry = page->FindLayerName(selected);
    if (entry < page->m_layerNames.size()) page->m_layerNames[entry] = newName;
  }
  if (layer != nullptr) {
    layer->SetContinuity(m_continuityChoice->GetStringSelection() == tr("On"));
    wxColour colour = *wxBLACK;
    for (const NamedColour& c : kColours)
      if (m_lineColourChoice->GetStringSelection() == tr(c.name)) colour = *c.colour;
    wxPenStyle style = wxPENSTYLE_SOLID;
    for (const NamedStyle& s : kLineTypes)
      if (m_lineTypeChoice->GetStringSelection() == tr(s.name)) style = s.style;
    layer->SetPen(wxPen(colour, m_lineWidthSpin->GetValue(), style));
    layer->SetDrawOutsideMargins(false);
  }
  // The label texts live as the names of the axis and title layers, which is where OnPageChanged
  // reads them back when the page is selected again.
  page->m_scaleX->SetName(m_xLabelText->GetValue());
  page->m_scaleY->SetName(m_yLabelText->GetValue());
  page->m_title->SetName(m_titleText->GetValue());
  page->m_chart->UpdateAll();

  fillLayerChoice(*page);
  // the applied layer stays chosen, shown as it now looks: a second Apply changes nothing
  const wxString applied = newName.empty() ? selected : newName;
  // Filling the choice has cleared its selection. If the applied name is not in the list, as when
  // no layer was chosen, the first entry is taken instead.
  if (!m_layerChoice->SetStringSelection(applied) && m_layerChoice->GetCount() > 0)
    m_layerChoice->SetSelection(0);
  m_layerNameText->SetValue("");
  ShowLayerLook(*page);
}

void XYPlot::OnLayerSelected(wxCommandEvent&) {
  XYPlotPage* page = currentPage();
  if (page != nullptr) ShowLayerLook(*page);
}

// The reverse of OnApply: the pen is translated back into the entries of the choices. Without a
// layer only colour and continuity return to their defaults; width and line type keep what they
// show.
void XYPlot::ShowLayerLook(XYPlotPage& page) {
  mpLayer* layer = page.m_chart->GetLayerByName(m_layerChoice->GetStringSelection());
  if (layer == nullptr) {
    m_lineColourChoice->SetStringSelection(tr("black"));
    m_continuityChoice->SetStringSelection(tr("On"));
    return;
  }
  const wxPen& pen = layer->GetPen();
  const char* colourName = "black";
  // Colours are compared by value, and a pen colour outside the table is shown as black.
  for (const NamedColour& c : kColours)
    if (pen.GetColour().IsOk() && pen.GetColour() == *c.colour) {
      colourName = c.name;
      break;
    }
  m_lineColourChoice->SetStringSelection(tr(colourName));
  m_lineWidthSpin->SetValue(pen.GetWidth());
  m_continuityChoice->SetStringSelection(tr(layer->GetContinuity() ? "On" : "Off"));
  for (const NamedStyle& s : kLineTypes)
    if (pen.GetStyle() == s.style) m_lineTypeChoice->SetStringSelection(tr(s.name));
}
