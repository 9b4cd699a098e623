/*
 * Turns an element kind into its open dialog. One switch constructs the matching dialog, and a
 * common tail shows it and hands it back while the user is still editing. Flexible bodies are
 * first looked up in gDatabase, so the database must exist before one is opened by name. A null
 * result means that no dialog was opened and that the user has been told why.
 */
#include "GUI_ElementDialogs.h"

#include <wx/msgdlg.h>
#include <wx/textctrl.h>

#include "Constraint.h"
#include "Constraint_Gear.h"
#include "Constraint_Mot.h"
#include "DATABASE.h"
#include "FlexBody_form.h"
#include "ForceTire.h"
#include "GUI_DataObjects.h"
#include "GUI_Forces.h"
#include "GUI_Globals.h"
#include "GUI_Message.h"
#include "Measures.h"
#include "RigidBody.h"
#include "Torque_Generic.h"

// The switch has no default, so a compiler that checks enum switches can point out a new kind
// without a title. A value outside the list gives an empty title.
wxString GUI_elementDialogTitle(StudioElementKind kind) {
  switch (kind) {
    case StudioElementKind::RigidBody: return "Rigid Body";
    case StudioElementKind::FlexibleBody: return "Flexible Body";
    case StudioElementKind::Constraint: return "Generic Constraint";
    case StudioElementKind::Gear: return "Gear Constraint";
    case StudioElementKind::Motion: return "Motion Constraint";
    case StudioElementKind::ExtSubForce: return "External Subroutine Force";
    case StudioElementKind::TireForce: return "Tire Force";
    case StudioElementKind::GenericForce: return "Generic Force";
    case StudioElementKind::GenericTorque: return "Generic Torque";
    case StudioElementKind::ContactForce: return "Contact Force";
    case StudioElementKind::Measure: return "Measure";
    case StudioElementKind::Parameter: return "Parameter";
    case StudioElementKind::Spline: return "Spline";
  }
  return wxString();
}

wxWindow* GUI_openElementDialog(StudioElementKind kind, wxWindow* parent, const wxString& name) {
  wxDialog* dialog = nullptr;
  switch (kind) {
    case StudioElementKind::RigidBody: {
      auto* body = new RigidBody(parent, name, wxGetTranslation("Rigid Body"), wxSize(600, 300));
      // a body keeps its name
      if (!name.empty()) body->m_nameText->Disable();
      dialog = body;
      break;
    }
    case StudioElementKind::FlexibleBody:
      // a body the database does not hold is not edited
      if (!name.empty() && gDatabase->GetFlexibleBody(std::string(name.utf8_str())) == nullptr) {
        GUI_showMessage(nullptr, "Flexible body " + name + " is not in the database!",
                        "Database info:", wxOK | wxICON_WARNING);
        // Leaves before a dialog is constructed, so there is nothing to destroy.
        return nullptr;
      }
      dialog = new FlexBody_form(parent, name);
      break;
    case StudioElementKind::Constraint: dialog = new Constraint(parent, name); break;
    case StudioElementKind::Gear: dialog = new Constraint_Gear(parent, name); break;
    case StudioElementKind::Motion: dialog = new Constraint_Mot(parent, name); break;
    case StudioElementKind::Parameter: dialog = new Data_Object_Param(parent, name); break;
    case StudioElementKind::Spline: dialog = new Data_Object_Spline(parent, name); break;
    case StudioElementKind::GenericForce:
    // Two kinds share this class, so the kind is passed along to tell them apart.
    case StudioElementKind::ExtSubForce: dialog = new Force_AtPoints(parent, name, kind); break;
    case StudioElementKind::ContactForce: dialog = new Force_Contact(parent, name); break;
    case StudioElementKind::GenericTorque: dialog = new Torque_Generic(parent, name); break;
    case StudioElementKind::TireForce: dialog = new ForceTire(parent, name); break;
    case StudioElementKind::Measure: {
      // The pointer keeps its own type because ValidateBody2 is not a wxDialog method. This case
      // shows the dialog itself, as the check must follow Show, and returns directly so that the
      // tail does not show it again.
      auto* measure = new Measures(parent, name);
      measure->Show(true);
      // a stored measure's bodies are checked again over the shown dialog
      if (!name.empty()) measure->ValidateBody2();
      return measure;
    }
    // A kind without a case leaves the pointer null, which leads past the tail to the message
    // below. A new kind needs a case here as well as a title.
    default: break;
  }
  if (dialog != nullptr) {
    dialog->Show(true);
    return dialog;
  }
  GUI_showMessage(
      nullptr, "The " + GUI_elementDialogTitle(kind) + " dialog is not available in this version.",
      "Information:", wxOK | wxICON_WARNING);
  return nullptr;
}
