#pragma once

// Every message box of the studio goes through GUI_showMessage. When the environment variable
// TALVERO_STUDIO_MESSAGE_LOG names a file, the box is not shown: a record
// "--- " + caption + "\n" + text + "\n" is appended to that file and the box's default answer
// is returned.
#include <wx/string.h>

class wxWindow;

/// Shows a message box (wxOK, wxYES_NO, icon and wxNO_DEFAULT styles as wxMessageBox) and
/// returns wxOK, wxYES, wxNO or wxCANCEL. Non-empty yesLabel and noLabel replace the labels of
/// the Yes and No buttons.
int GUI_showMessage(wxWindow* parent, const wxString& text, const wxString& caption, long style,
                    const wxString& yesLabel = wxString(), const wxString& noLabel = wxString());
