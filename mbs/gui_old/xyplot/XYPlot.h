#pragma once

// The XY plot window: one top-level frame, created hidden at start-up and only hidden when
// closed. A control strip along the bottom (data, layer and representation controls), the
// result tree on the right and a notebook of plot pages in the rest; each page is a chart
// whose curves (layers) sample imported result channels over time or against each other.
#include <wx/button.h>
#include <wx/choice.h>
#include <wx/frame.h>
#include <wx/laywin.h>
#include <wx/notebook.h>
#include <wx/spinctrl.h>
#include <wx/textctrl.h>
#include <wx/treebase.h>

#include <vector>

#include "XYResultValue.h"

class TreeCtrlXYPlot;
class XYPlotPage;

/// +1 or -1: the width change of the frame after a sash drag, negated after each drag.
extern int gLayoutNudge;

class XYPlot : public wxFrame {
 public:
  XYPlot(const wxString& title, const wxSize& size);
  ~XYPlot() override;

  void LayoutControls();
  void AddPlotPage();
  /// The value of a channel of the result tree at an output step (from 0).
  XYResultValue GetResultValue(int step, wxTreeItemId item, wxTreeItemId parent,
                               wxTreeItemId grandparent, wxTreeItemId greatGrandparent);
  /// Rebuilds the result tree from the model database.
  void RebuildResultTree();
  /// X data back to "time", Y data empty.
  void ResetDataFields();

  wxSashLayoutWindow* m_treeWindow = nullptr;
  wxSashLayoutWindow* m_controlWindow = nullptr;
  wxButton* m_addLayerButton = nullptr;
  wxButton* m_newPlotButton = nullptr;
  wxTextCtrl* m_titleText = nullptr;
  wxChoice* m_layerChoice = nullptr;
  wxChoice* m_continuityChoice = nullptr;
  wxChoice* m_lineTypeChoice = nullptr;
  wxSpinCtrl* m_lineWidthSpin = nullptr;
  wxChoice* m_lineColourChoice = nullptr;
  wxButton* m_applyButton = nullptr;
  wxButton* m_showHideLayerButton = nullptr;
  wxButton* m_deleteLayerButton = nullptr;
  wxButton* m_deleteAllLayersButton = nullptr;
  wxTextCtrl* m_xLabelText = nullptr;
  wxTextCtrl* m_xDataText = nullptr;
  wxTextCtrl* m_yLabelText = nullptr;
  wxTextCtrl* m_yDataText = nullptr;
  wxTextCtrl* m_newLayerNameText = nullptr;
  wxTextCtrl* m_layerNameText = nullptr;
  wxSashLayoutWindow* m_plotWindow = nullptr;
  wxNotebook* m_notebook = nullptr;
  TreeCtrlXYPlot* m_resultTree = nullptr;
  std::vector<XYPlotPage*> m_pages;
  unsigned m_pageCount = 0;

 private:
  /// The page at the notebook's selection; null when the notebook has none.
  XYPlotPage* currentPage() const;
  /// The Layer choice filled with the page's layer names, without a selection.
  void fillLayerChoice(const XYPlotPage& page);

  void OnSaveScreenshot(wxCommandEvent& event);
  void OnCloseMenu(wxCommandEvent& event);
  void OnToggleInfobox(wxCommandEvent& event);
  void OnToggleGrid(wxCommandEvent& event);
  void OnApply(wxCommandEvent& event);
  void OnShowHideLayer(wxCommandEvent& event);
  void OnDeleteLayer(wxCommandEvent& event);
  void OnDeleteAllLayers(wxCommandEvent& event);
  void OnAddLayer(wxCommandEvent& event);
  void OnNewPlot(wxCommandEvent& event);
  void OnDeletePlot(wxCommandEvent& event);
  void OnLayerSelected(wxCommandEvent& event);
  /// The representation box shows the look of the layer the Layer choice names.
  void ShowLayerLook(XYPlotPage& page);
  void OnPageChanged(wxBookCtrlEvent& event);
  void OnSashDrag(wxSashEvent& event);
  void OnSize(wxSizeEvent& event);
  void OnClose(wxCloseEvent& event);

  wxDECLARE_CLASS(XYPlot);
  wxDECLARE_EVENT_TABLE();
};

/// The image type of a picture path by its extension, ignoring case: JPEG for "jpg" and
/// "jpeg", PNG for "png", BMP for anything else.
wxBitmapType XYPlotImageType(const wxString& path);
