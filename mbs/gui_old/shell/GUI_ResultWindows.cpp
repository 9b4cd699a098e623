#include "GUI_ResultWindows.h"

#include <wx/sizer.h>
#include <wx/stattext.h>

#include "DATABASE.h"
#include "GUI_Globals.h"
#include "GUI_Talvero.h"
#include "GUI_View.h"

void Postprocessing::Init() {
  Bind(wxEVT_CLOSE_WINDOW, &Postprocessing::OnClose, this);
  // Escape closes the dialog, which leaves the mode
  Bind(wxEVT_CHAR_HOOK, [this](wxKeyEvent& event) {
    if (event.GetKeyCode() == WXK_ESCAPE)
      Close();
    else
      event.Skip();
  });
}

void Postprocessing::LayoutControls() {
  auto* top = new wxBoxSizer(wxVERTICAL);
  top->Add(new wxStaticText(this, wxID_ANY, "Result playback is not available in this version."),
           0, wxALL, 10);
  SetSizer(top);
}

void Postprocessing::InitFromResults() {}

// Leaving the postprocessing mode: the tree pane comes back, every body stands in its model
// pose, the removed markers return, and the frame's width is nudged so the panes are laid out.
void Postprocessing::OnClose(wxCloseEvent&) {
  Hide();
  if (gMainFrame != nullptr) gMainFrame->LeavePostprocessingMode();
}
