#pragma once

// The one way the model tree opens element dialogs.
#include <wx/string.h>

#include "StudioView.h"

class wxWindow;

/// Title of the kind's element dialog ("Generic Constraint", "Rigid Body", ...).
wxString GUI_elementDialogTitle(StudioElementKind kind);

/// Opens the kind's dialog modeless with the main window as parent, for the named element (an
/// empty name asks for a new one); the dialog calls TreeCtrl::ElementDialogEnded when it ends
/// with OK or Cancel. Returns the shown dialog, or null when the kind has no dialog in this
/// build, after telling the user so.
wxWindow* GUI_openElementDialog(StudioElementKind kind, wxWindow* parent, const wxString& name);
