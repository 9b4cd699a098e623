#include "GUI_ResultWindows.h"

#include <wx/sizer.h>
#include <wx/stattext.h>

#include "DATABASE.h"
#include "GUI_Globals.h"
#include "GUI_Talvero.h"
#include "GUI_View.h"

XYPlot::XYPlot(const wxString& title, const wxSize& size)
    : wxFrame(nullptr, 12200, title, wxDefaultPosition, size, wxDEFAULT_FRAME_STYLE) {
  Bind(wxEVT_CLOSE_WINDOW, &XYPlot::OnClose, this);
}

void XYPlot::RebuildResultTree() {}

void XYPlot::OnClose(wxCloseEvent& event) {
  if (event.CanVeto()) {
    event.Veto();
    Hide();
  } else {
    event.Skip();
  }
}
