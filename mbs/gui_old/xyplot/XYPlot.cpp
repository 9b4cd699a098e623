/*
 * Builds and runs the plot window: a frame with three sash windows that hold the controls, the
 * result tree and a notebook of plot pages. The constructor lays out the controls first and then
 * creates the tree, whose rebuild writes back into the frame through ResetDataFields.
 * GetResultValue joins the tree's texts with gDatabase to look up a value. The save, infobox and
 * grid commands act on the page from currentPage() and do nothing when there is none. Closing only
 * hides the frame, so its contents last until it is destroyed.
 */
#include "XYPlot.h"

#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/menu.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>

#include "DATABASE.h"
#include "GUI_Globals.h"
#include "TreeCtrlXYPlot.h"
#include "XYPlotPage.h"

// Width change in pixels for the next SetSize in OnSashDrag, alternately -1 and +1. It is a
// global, so all XYPlot frames share it, and constructing one sets it back to -1.
int gLayoutNudge = -1;

namespace {

// ID_TREE_WINDOW and ID_CONTROL_WINDOW bound the range of the sash event entry, 12201 to 12206, so
// a sash window numbered in between would reach OnSashDrag too. ID_RESULT_TREE has to match the
// value in the tree's own event table. The labels can share ID_STATIC_TEXT because no event entry
// refers to it.
enum {
  ID_FRAME = 12200,
  ID_TREE_WINDOW = 12201,
  ID_SAVE = 12202,
  ID_CLOSE = 12203,
  ID_INFOBOX = 12204,
  ID_GRID = 12205,
  ID_CONTROL_WINDOW = 12206,
  ID_CONTROL_PANEL = 12207,
  ID_X_DATA = 12208,
  ID_X_LABEL = 12209,
  ID_NEW_LAYER_NAME = 12210,
  ID_LAYER_NAME = 12211,
  ID_Y_DATA = 12214,
  ID_Y_LABEL = 12215,
  ID_ADD_LAYER = 12218,
  ID_NEW_PLOT = 12219,
  ID_DELETE_PLOT = 12220,
  ID_TITLE = 12221,
  ID_LAYER_CHOICE = 12222,
  ID_CONTINUITY = 12223,
  ID_LINE_TYPE = 12224,
  ID_LINE_WIDTH = 12225,
  ID_LINE_COLOUR = 12226,
  ID_APPLY = 12227,
  ID_SHOW_HIDE_LAYER = 12228,
  ID_DELETE_LAYER = 12229,
  ID_DELETE_ALL_LAYERS = 12230,
  ID_PLOT_WINDOW = 12232,
  ID_NOTEBOOK = 12233,
  ID_RESULT_TREE = 12000,
  ID_STATIC_TEXT = 5105,
};

wxString tr(const char* text) { return wxGetTranslation(text); }

}  // namespace

wxIMPLEMENT_CLASS(XYPlot, wxFrame);

wxBEGIN_EVENT_TABLE(XYPlot, wxFrame) EVT_MENU(ID_SAVE, XYPlot::OnSaveScreenshot)
    EVT_MENU(ID_CLOSE, XYPlot::OnCloseMenu) EVT_MENU(ID_INFOBOX, XYPlot::OnToggleInfobox)
        EVT_MENU(ID_GRID, XYPlot::OnToggleGrid) EVT_BUTTON(ID_APPLY, XYPlot::OnApply)
            EVT_BUTTON(ID_SHOW_HIDE_LAYER, XYPlot::OnShowHideLayer)
                EVT_BUTTON(ID_DELETE_LAYER, XYPlot::OnDeleteLayer)
                    EVT_BUTTON(ID_DELETE_ALL_LAYERS, XYPlot::OnDeleteAllLayers)
                        EVT_BUTTON(ID_ADD_LAYER, XYPlot::OnAddLayer) EVT_BUTTON(ID_NEW_PLOT,
                                                                                XYPlot::OnNewPlot)
                            EVT_BUTTON(ID_DELETE_PLOT, XYPlot::OnDeletePlot)
                                EVT_CHOICE(ID_LAYER_CHOICE, XYPlot::OnLayerSelected)
                                    EVT_NOTEBOOK_PAGE_CHANGED(ID_NOTEBOOK, XYPlot::OnPageChanged)
                                        EVT_SASH_DRAGGED_RANGE(ID_TREE_WINDOW, ID_CONTROL_WINDOW,
                                                               XYPlot::OnSashDrag)
                                            EVT_SIZE(XYPlot::OnSize) EVT_CLOSE(XYPlot::OnClose)
    // Enter in the title, label and layer-name fields applies them; it never reaches a default
    // button (there is none)
    EVT_TEXT_ENTER(ID_TITLE, XYPlot::OnApply) EVT_TEXT_ENTER(ID_X_LABEL, XYPlot::OnApply)
        EVT_TEXT_ENTER(ID_Y_LABEL, XYPlot::OnApply) EVT_TEXT_ENTER(ID_LAYER_NAME, XYPlot::OnApply)
            EVT_TEXT_ENTER(ID_NEW_LAYER_NAME, XYPlot::OnApply) wxEND_EVENT_TABLE()

                XYPlot::XYPlot(const wxString& title, const wxSize& size) {
  gLayoutNudge = -1;
  // The wxFrame base was default-constructed, so the window exists only from here on; children can
  // be created only after this call.
  Create(nullptr, ID_FRAME, title, wxDefaultPosition, size, wxDEFAULT_FRAME_STYLE);
  Centre(wxBOTH);
  // Has to precede the tree: it makes m_treeWindow, the tree's parent, and the two data fields
  // that the tree's first rebuild resets.
  LayoutControls();
  // The root is hidden, so the categories look like top-level items, but it is still their parent
  // when the tree walks up the ancestors of an item.
  m_resultTree =
      new TreeCtrlXYPlot(m_treeWindow, ID_RESULT_TREE, wxDefaultPosition, wxSize(170, 650),
                         wxTR_HAS_BUTTONS | wxTR_LINES_AT_ROOT | wxTR_HIDE_ROOT, this);
  // Reads gDatabase, which must therefore be set before a frame is constructed.
  m_resultTree->RebuildResultTree();
}

// Deletes the tree while the rest of the frame is still there. A wx window removes itself from its
// parent when deleted, so the base class does not destroy it a second time. The page loop stops at
// the smaller of m_pageCount and the vector's size.
XYPlot::~XYPlot() {
  delete m_resultTree;
  m_resultTree = nullptr;
  for (unsigned i = 0; i < m_pageCount && i < m_pages.size(); ++i) delete m_pages[i];
  m_pages.clear();
}

// Creates the menus, the control panel from left to right, and then the tree and plot windows. The
// order in which the sash windows are created matters, as the layout algorithm serves them in that
// order.
void XYPlot::LayoutControls() {
  auto* fileMenu = new wxMenu;
  fileMenu->Append(ID_SAVE, tr("&Save"));
  fileMenu->Append(ID_CLOSE, tr("&Close"));
  auto* viewMenu = new wxMenu;
  viewMenu->Append(ID_INFOBOX, tr("&Infobox on/off"));
  viewMenu->Append(ID_GRID, tr("&Grid on/off"));
  auto* menuBar = new wxMenuBar;
  menuBar->Append(fileMenu, tr("File"));
  menuBar->Append(viewMenu, tr("View"));
  SetMenuBar(menuBar);

  // Makes a child window that wxLayoutAlgorithm places at the given edge of the frame. The visible
  // sash is on the side facing the remaining space, so dragging it resizes the window.
  auto sashWindow = [this](wxWindowID id, wxLayoutAlignment alignment,
                           wxLayoutOrientation orientation, wxSize size, wxSashEdgePosition edge) {
    auto* window = new wxSashLayoutWindow(this, id, wxDefaultPosition, wxDefaultSize,
                                          wxNO_BORDER | wxSW_3D | wxCLIP_CHILDREN);
    // The layout uses only one dimension: the height of a horizontal window and the width of a
    // vertical one. Of wxSize(1000, 250) for the control window, just the 250 counts.
    window->SetDefaultSize(size);
    window->SetOrientation(orientation);
    window->SetAlignment(alignment);
    window->SetSashVisible(edge, true);
    window->SetBackgroundColour(wxColour(220, 220, 220));
    window->SetExtraBorderSize(0);
    window->Show();
    return window;
  };
  // Created first, so it takes the full width at the bottom before the tree and plot windows share
  // what is left above it.
  m_controlWindow = sashWindow(ID_CONTROL_WINDOW, wxLAYOUT_BOTTOM, wxLAYOUT_HORIZONTAL,
                               wxSize(1000, 250), wxSASH_TOP);

  // The panel's initial width also sets the spacer in column 4: a tenth of about 1500 is about 150
  // pixels. It is computed once, so it does not follow later resizing.
  auto* panel = new wxPanel(m_controlWindow, ID_CONTROL_PANEL, wxDefaultPosition, wxSize(1500, 220),
                            wxTAB_TRAVERSAL | wxBORDER_SUNKEN);
  auto* row = new wxBoxSizer(wxHORIZONTAL);
  panel->SetSizer(row);
  const int centred = wxALL | wxALIGN_CENTER;
  const int filled = wxEXPAND | wxALIGN_CENTER_VERTICAL | wxALL;
  const int column = wxALL | wxALIGN_CENTER_HORIZONTAL;
  auto label = [panel](const char* text) {
    return new wxStaticText(panel, ID_STATIC_TEXT, tr(text), wxDefaultPosition, wxDefaultSize, 0);
  };
  // wxTE_PROCESS_ENTER is what makes a field send the Enter event; without it the EVT_TEXT_ENTER
  // entries of the event table would not fire.
  auto text = [panel](wxWindowID id, const char* value) {
    return new wxTextCtrl(panel, id, tr(value), wxDefaultPosition, wxDefaultSize,
                          wxTE_PROCESS_ENTER);
  };
  auto button = [panel](wxWindowID id, const char* caption) {
    return new wxButton(panel, id, tr(caption), wxDefaultPosition, wxDefaultSize, 0);
  };
  // The preselected text goes through tr() like the items, so the two still match in a translated
  // interface. An empty list with a null selection gives an empty choice, as used for the layers.
  auto choice = [panel](wxWindowID id, std::initializer_list<const char*> items,
                        const char* selected) {
    auto* c = new wxChoice(panel, id, wxDefaultPosition, wxDefaultSize, 0, nullptr, 0);
    for (const char* item : items) c->Append(tr(item));
    if (selected != nullptr) c->SetStringSelection(tr(selected));
    return c;
  };

  // 1: X data
  auto* xBox = new wxStaticBoxSizer(new wxStaticBox(panel, wxID_ANY, tr("X-Daten:")), wxVERTICAL);
  auto* xGrid = new wxFlexGridSizer(2, 0, 0);
  xGrid->Add(label("Data:"), 0, centred, 5);
  // Disabled because its text comes from the tree's X choice and not from typing; SetValue still
  // works on a disabled field. The starting text is the one that ResetDataFields restores.
  m_xDataText = text(ID_X_DATA, "time");
  xGrid->Add(m_xDataText, 0, centred, 5);
  m_xDataText->Disable();
  xBox->Add(xGrid, 0, wxEXPAND | wxALL, 5);
  row->Add(xBox, 0, wxEXPAND | wxALL, 5);
  // 2: Y data and the new layer's name
  auto* yBox = new wxStaticBoxSizer(new wxStaticBox(panel, wxID_ANY, tr("Y-Data:")), wxVERTICAL);
  auto* yGrid = new wxFlexGridSizer(2, 0, 0);
  yGrid->Add(label("Data:"), 0, centred, 5);
  m_yDataText = text(ID_Y_DATA, "");
  yGrid->Add(m_yDataText, 0, centred, 5);
  m_yDataText->Disable();
  yGrid->Add(label("Layername:"), 0, centred, 5);
  // Unlike the data field above it, this one stays enabled: the tree proposes the channel's path
  // as a name and the user may change it.
  m_newLayerNameText = text(ID_NEW_LAYER_NAME, " ");
  yGrid->Add(m_newLayerNameText, 0, centred, 5);
  yBox->Add(yGrid, 0, wxALL | wxALIGN_CENTER_HORIZONTAL, 5);
  row->Add(yBox, 0, wxEXPAND | wxALL, 5);
  // 3: page and layer buttons
  auto* plotButtons = new wxBoxSizer(wxVERTICAL);
  m_addLayerButton = button(ID_ADD_LAYER, "Add Layer");
  plotButtons->Add(m_addLayerButton, 0, column, 5);
  m_newPlotButton = button(ID_NEW_PLOT, "New Plot");
  plotButtons->Add(m_newPlotButton, 0, column, 5);
  plotButtons->Add(button(ID_DELETE_PLOT, "Delete Plot"), 0, column, 5);
  row->Add(plotButtons, 0, wxEXPAND | wxALL, 5);
  // 4: spacer of a tenth of the panel's width
  row->Add(panel->GetClientSize().x / 10, 5, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
  // 5: representation
  auto* repBox =
      new wxStaticBoxSizer(new wxStaticBox(panel, wxID_ANY, tr("Representation:")), wxVERTICAL);
  auto* repRow = new wxBoxSizer(wxHORIZONTAL);
  auto* labelGrid = new wxFlexGridSizer(2, 0, 0);
  labelGrid->Add(label("Title:"), 0, centred, 5);
  m_titleText = text(ID_TITLE, "");
  labelGrid->Add(m_titleText, 0, filled, 5);
  m_titleText->Disable();
  labelGrid->Add(label("Layer:"), 0, centred, 5);
  m_layerChoice = choice(ID_LAYER_CHOICE, {}, nullptr);
  labelGrid->Add(m_layerChoice, 0, filled, 5);
  m_layerChoice->Disable();
  labelGrid->Add(label("Y-Label:"), 0, centred, 5);
  m_yLabelText = text(ID_Y_LABEL, "Y-Axis");
  labelGrid->Add(m_yLabelText, 0, centred, 5);
  labelGrid->Add(label("X-Label:"), 0, centred, 5);
  m_xLabelText = text(ID_X_LABEL, "X-Axis");
  labelGrid->Add(m_xLabelText, 0, centred, 5);
  labelGrid->Add(label("Layername:"), 0, centred, 5);
  m_layerNameText = text(ID_LAYER_NAME, "");
  labelGrid->Add(m_layerNameText, 0, centred, 5);
  auto* styleGrid = new wxFlexGridSizer(2, 0, 0);
  styleGrid->Add(label("Continuity: "), 0, centred, 5);
  m_continuityChoice = choice(ID_CONTINUITY, {"On", "Off"}, "On");
  styleGrid->Add(m_continuityChoice, 0, filled, 5);
  m_continuityChoice->Disable();
  styleGrid->Add(label("Line type:"), 0, centred, 5);
  // wxChoice reports a selection by position as well as by text, so an entry inserted in the
  // middle shifts the index of those behind it.
  m_lineTypeChoice =
      choice(ID_LINE_TYPE, {"solid", "dot", "long dash", "short dash", "dot dash"}, "solid");
  styleGrid->Add(m_lineTypeChoice, 0, filled, 5);
  m_lineTypeChoice->Disable();
  styleGrid->Add(label("Line width:"), 0, centred, 5);
  // The width is limited to 1 to 10. The constructor gets the text "2" but the initial number 1,
  // so the SetValue call settles the start value at 2.
  m_lineWidthSpin = new wxSpinCtrl(panel, ID_LINE_WIDTH, "2", wxDefaultPosition, wxDefaultSize,
                                   wxTE_PROCESS_ENTER, 1, 10, 1);
  m_lineWidthSpin->SetValue(2);
  styleGrid->Add(m_lineWidthSpin, 0, centred, 5);
  m_lineWidthSpin->Disable();
  styleGrid->Add(label("Line colour:"), 0, centred, 5);
  m_lineColourChoice =
      choice(ID_LINE_COLOUR, {"black", "red", "blue", "green", "cyan", "light grey"}, "black");
  styleGrid->Add(m_lineColourChoice, 0, filled, 5);
  m_lineColourChoice->Disable();
  repRow->Add(labelGrid, 0, wxALL | wxALIGN_CENTER_HORIZONTAL, 5);
  repRow->Add(styleGrid, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
  repBox->Add(repRow, 0, wxALL | wxALIGN_CENTER_HORIZONTAL, 5);
  row->Add(repBox, 0, wxEXPAND | wxALL, 5);
  // 6: layer buttons; none of them is a default button, so Enter never deletes a layer
  auto* layerButtons = new wxBoxSizer(wxVERTICAL);
  m_applyButton = button(ID_APPLY, "Apply");
  layerButtons->Add(m_applyButton, 0, column, 5);
  m_applyButton->Disable();
  m_showHideLayerButton = button(ID_SHOW_HIDE_LAYER, "Show/Hide Layer");
  layerButtons->Add(m_showHideLayerButton, 0, column, 5);
  m_showHideLayerButton->Disable();
  m_deleteLayerButton = button(ID_DELETE_LAYER, "Delete Layer");
  layerButtons->Add(m_deleteLayerButton, 0, column, 5);
  m_deleteLayerButton->Disable();
  m_deleteAllLayersButton = button(ID_DELETE_ALL_LAYERS, "Delete all Layer");
  layerButtons->Add(m_deleteAllLayersButton, 0, column, 5);
  m_deleteAllLayersButton->Disable();
  row->Add(layerButtons, 0, wxEXPAND | wxALL, 5);

  // Created before the plot window, so it gets the right edge at its own width, and the plot
  // window, the last one laid out, fills the remaining space.
  m_treeWindow =
      sashWindow(ID_TREE_WINDOW, wxLAYOUT_RIGHT, wxLAYOUT_VERTICAL, wxSize(200, 500), wxSASH_LEFT);
  m_plotWindow =
      sashWindow(ID_PLOT_WINDOW, wxLAYOUT_LEFT, wxLAYOUT_VERTICAL, wxSize(130, 1000), wxSASH_RIGHT);
  m_notebook = new wxNotebook(m_plotWindow, ID_NOTEBOOK, wxDefaultPosition, wxDefaultSize, 0);
  // Comes last because a page needs the notebook. The result tree is created only after this
  // function returns, so AddPlotPage must not depend on it during this first call.
  AddPlotPage();
}

void XYPlot::RebuildResultTree() {
  if (m_resultTree != nullptr) m_resultTree->RebuildResultTree();
}

// Called by the tree's rebuild, which has just dropped both channel choices. The name typed for
// the new layer is left alone.
void XYPlot::ResetDataFields() {
  m_xDataText->SetValue(tr("time"));
  m_yDataText->SetValue("");
}

// The items are reduced to their texts, and the category labels are read in the same call, so both
// carry the same counts. An invalid item becomes an empty text; gDatabase and the tree must exist.
XYResultValue XYPlot::GetResultValue(int step, wxTreeItemId item, wxTreeItemId parent,
                                     wxTreeItemId grandparent, wxTreeItemId greatGrandparent) {
  return lookUpResultValue(*gDatabase, m_resultTree->CategoryLabels(),
                           m_resultTree->PathOf(item, parent, grandparent, greatGrandparent), step);
}

// Goes by the extension alone, ignoring case: "run.JPG" gives JPEG and "run.png" PNG. A missing or
// unknown extension gives BMP, so "run" is written as a bitmap.
wxBitmapType XYPlotImageType(const wxString& path) {
  const wxString extension = wxFileName(path, wxPATH_NATIVE).GetExt().Lower();
  if (extension == "jpeg" || extension == "jpg") return wxBITMAP_TYPE_JPEG;
  if (extension == "png") return wxBITMAP_TYPE_PNG;
  return wxBITMAP_TYPE_BMP;
}

void XYPlot::OnSaveScreenshot(wxCommandEvent&) {
  // the patterns without blanks around them: " *.bmp" would match only names that begin with
  // a blank
  wxFileDialog dialog(this, tr("Save a screenshot"), "", "",
                      "BMP image (*.bmp)|*.bmp|JPEG image (*.jpg)|*.jpeg;*.jpg|PNG image (*.png)|"
                      "*.png",
                      wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
  // Cancelling the dialog leaves before anything is rendered.
  if (dialog.ShowModal() != wxID_OK) return;
  const wxString path = dialog.GetPath();
  // The type follows the name the user ended up with, not the filter picked in the dialog.
  const wxBitmapType type = XYPlotImageType(path);
  XYPlotPage* page = currentPage();
  if (page == nullptr) return;
  // The picture has the panel's current size in pixels, so a larger window gives a larger file.
  const wxBitmap bitmap = page->m_chart->RenderToBitmap(page->m_panel->GetSize());
  page->m_chart->UpdateAll();
  // wxImage writes JPEG and PNG only if their handlers were registered at program start; the BMP
  // handler is there by default.
  bitmap.ConvertToImage().SaveFile(path, type);
}

// The state is kept in the page's own info layer, so each page switches its box independently.
void XYPlot::OnToggleInfobox(wxCommandEvent&) {
  XYPlotPage* page = currentPage();
  if (page == nullptr) return;
  page->m_infoCoords->SetVisible(!page->m_infoCoords->IsVisible());
  page->m_chart->UpdateAll();
}

// m_ticks holds the state for the page, and both axes are set from it instead of each being
// toggled, so they cannot drift apart.
void XYPlot::OnToggleGrid(wxCommandEvent&) {
  XYPlotPage* page = currentPage();
  if (page == nullptr) return;
  page->m_ticks = !page->m_ticks;
  page->m_scaleX->SetTicks(page->m_ticks);
  page->m_scaleY->SetTicks(page->m_ticks);
  page->m_chart->UpdateAll();
  page->m_chart->Refresh(true);
}

void XYPlot::OnCloseMenu(wxCommandEvent&) { Hide(); }

// The event is neither skipped nor answered with Destroy(), so the frame survives being closed and
// can be shown again with its pages. Whoever owns it has to destroy it.
void XYPlot::OnClose(wxCloseEvent&) { Hide(); }

void XYPlot::OnSashDrag(wxSashEvent& event) {
  // A drag that ended outside the permitted range has no usable rectangle, so the old size stays.
  if (event.GetDragStatus() == wxSASH_STATUS_OUT_OF_RANGE) return;
  // Only the dragged dimension is taken from the rectangle. The layout stretches the other one to
  // fit, so the 2000 is just a filler.
  if (event.GetId() == ID_TREE_WINDOW)
    m_treeWindow->SetDefaultSize(wxSize(event.GetDragRect().width, 2000));
  else if (event.GetId() == ID_CONTROL_WINDOW)
    m_controlWindow->SetDefaultSize(wxSize(2000, event.GetDragRect().height));
  wxLayoutAlgorithm().LayoutFrame(this);
  const wxSize size = GetSize();
  // Changing the frame's width by one pixel brings on a real size event, and with it another
  // layout and repaint in OnSize. The sign flips each time so the width does not creep: 1200
  // becomes 1199 on one drag and 1200 again on the next.
  SetSize(size.x + gLayoutNudge, size.y);
  gLayoutNudge = -gLayoutNudge;
}

// Uses no member pointers, so a size event that arrives while the frame is still being built does
// no harm: the layout handles whichever sash windows exist by then.
void XYPlot::OnSize(wxSizeEvent&) {
  wxLayoutAlgorithm().LayoutFrame(this);
  Refresh(true);
}
