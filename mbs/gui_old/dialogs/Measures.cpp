/*
 * Edits one measure between two bodies: the constructor seeds defaults or loads a stored measure
 * into record, then fills the controls from it. The handlers check a control and write its value
 * back to record, which reaches the database only in OnOK. The chosen type decides which settings
 * page stands second in the notebook, and body 2 decides which types are offered. The validators
 * report failure through the shared flags invalid and notPerpendicular, which they only raise, so
 * OnOK has to reset them before it runs the checks in order.
 */
#include "Measures.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/dcclient.h>
#include <wx/notebook.h>
#include <wx/panel.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <cmath>
#include <string>

#include "DATABASE.h"
#include "GUI_DataObjects.h"
#include "GUI_DialogLayout.h"
#include "GUI_ElementLists.h"
#include "GUI_Globals.h"
#include "GUI_Message.h"

namespace {
// The radio buttons get their ids as first id plus position, so kComponentX and kEuler0 each
// reserve four consecutive values. The explicit numbers after them keep the next ids out of those
// ranges.
enum {
  kDialog = 11200,
  kNotebook,
  kGeneralPage,
  kTranslationalPage,
  kRotationalPage,
  kName,
  kBody1,
  kBody2,
  kType,
  kComponentX,  // 11209 .. 11212
  kLocation1 = 11213,
  kLocation2,
  kVectorBody1,
  kVector1Body2,
  kVector2Body2,
  kOffset,
  kEuler0,  // 11219 .. 11222
  kEulerPage = 11223
};

// Types offered only while body 2 is GROUND; ValidateBody2 adds them to the type choice and takes
// them out again.
const char* const kGroundTypes[] = {"acceleration", "euler parameter", "time der. euler parameter"};

// This test and isEulerParameter pick the settings page in ApplyType; a type that matches neither
// gets the rotational page.
bool isTranslational(const std::string& type) {
  return type == "displacement" || type == "velocity" || type == "acceleration";
}

bool isEulerParameter(const std::string& type) {
  return type == "euler parameter" || type == "time der. euler parameter";
}

// Vector 1 and vector 2 on body 2 from one origin, body 1's outline with its vector, and the
// angle from vector 1 on body 2 to the vector on body 1.
class RotationPicture : public wxPanel {
 public:
  // The drawing uses fixed pixel coordinates, so the panel is given a fixed size and the same
  // minimum, which keeps the sizer from cutting the picture.
  explicit RotationPicture(wxWindow* parent)
      : wxPanel(parent, wxID_STATIC, wxDefaultPosition, wxSize(200, 194)) {
    SetMinSize(wxSize(200, 194));
    SetBackgroundColour(*wxWHITE);
    Bind(wxEVT_PAINT, &RotationPicture::OnPaint, this);
  }

 private:
  static void arrow(wxDC& dc, wxPoint from, wxPoint to) {
    dc.DrawLine(from, to);
    // Screen y grows downwards, but the barbs are computed in the same coordinates as the shaft,
    // so no sign change is needed.
    const double a = std::atan2(to.y - from.y, to.x - from.x);
    // 2.6 rad is about 149 degrees from the shaft's direction, so both 10 pixel barbs point
    // backwards, about 31 degrees off the line.
    for (double side : {2.6, -2.6})
      dc.DrawLine(to, wxPoint(to.x + static_cast<int>(10 * std::cos(a + side)),
                              to.y + static_cast<int>(10 * std::sin(a + side))));
  }

  void OnPaint(wxPaintEvent&) {
    // A paint handler must create a wxPaintDC, even if it draws nothing; on Windows the area
    // otherwise stays invalid and paint events keep coming.
    wxPaintDC dc(this);
    const wxPoint origin(40, 150);
    dc.SetPen(wxPen(*wxBLUE, 2));
    arrow(dc, origin, wxPoint(180, 150));
    arrow(dc, origin, wxPoint(40, 15));
    dc.SetTextForeground(*wxBLUE);
    dc.DrawText("v1 (body 2)", 110, 156);
    dc.DrawText("v2 (body 2)", 46, 12);
    dc.SetPen(wxPen(*wxBLACK, 1, wxPENSTYLE_SHORT_DASH));
    // Without the transparent brush the ellipse would be filled and cover what lies under it, and
    // the arc below would become a filled sector.
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    dc.DrawEllipse(60, 50, 110, 80);
    dc.SetPen(wxPen(*wxRED, 2));
    arrow(dc, origin, wxPoint(150, 70));
    dc.SetTextForeground(*wxRED);
    dc.DrawText("v (body 1)", 120, 52);
    dc.SetPen(wxPen(*wxBLACK, 1));
    // The angles are degrees counter-clockwise from the right. The red arrow runs 110 pixels right
    // and 80 up, and atan(80/110) is about 36 degrees, so the arc ends on it. Moving the arrow's
    // tip means changing the 36.
    dc.DrawEllipticArc(origin.x - 50, origin.y - 50, 100, 100, 0, 36);
    dc.SetTextForeground(*wxBLACK);
    dc.DrawText(wxString::FromUTF8("\xCF\x86"), 94, 126);
    dc.DrawText("body 1", 130, 108);
  }
};
}  // namespace

// Dynamic creation calls the constructor without arguments, so Measures must remain constructible
// that way.
wxIMPLEMENT_DYNAMIC_CLASS(Measures, wxDialog);

// clang-format off
wxBEGIN_EVENT_TABLE(Measures, wxDialog)
  EVT_TEXT_ENTER(kName, Measures::OnNameEnter)
  EVT_CHOICE(kBody1, Measures::OnBody1Choice)
  EVT_CHOICE(kBody2, Measures::OnBody2Choice)
  EVT_CHOICE(kType, Measures::OnTypeChoice)
  EVT_RADIOBUTTON(kComponentX, Measures::OnComponent)
  EVT_RADIOBUTTON(kComponentX + 1, Measures::OnComponent)
  EVT_RADIOBUTTON(kComponentX + 2, Measures::OnComponent)
  EVT_RADIOBUTTON(kComponentX + 3, Measures::OnComponent)
  EVT_TEXT_ENTER(kLocation1, Measures::OnFieldEnter)
  EVT_TEXT_ENTER(kLocation2, Measures::OnFieldEnter)
  EVT_TEXT_ENTER(kVectorBody1, Measures::OnFieldEnter)
  EVT_TEXT_ENTER(kVector1Body2, Measures::OnFieldEnter)
  EVT_TEXT_ENTER(kVector2Body2, Measures::OnFieldEnter)
  EVT_CHECKBOX(kOffset, Measures::OnOffsetBox)
  EVT_RADIOBUTTON(kEuler0, Measures::OnEulerIndex)
  EVT_RADIOBUTTON(kEuler0 + 1, Measures::OnEulerIndex)
  EVT_RADIOBUTTON(kEuler0 + 2, Measures::OnEulerIndex)
  EVT_RADIOBUTTON(kEuler0 + 3, Measures::OnEulerIndex)
  EVT_BUTTON(wxID_OK, Measures::OnOK)
  EVT_BUTTON(wxID_CANCEL, Measures::OnCancel)
wxEND_EVENT_TABLE()
    // clang-format on

    Measures::Measures(wxWindow* parent, const wxString& name)
    : originalName(name), isNew(originalName.empty()) {
  // An empty name means a new measure. isNew is computed from the member originalName, so
  // originalName must be declared before isNew in the class. The extra style stops command events
  // at this dialog instead of passing them to the parent window.
  SetExtraStyle(wxWS_EX_BLOCK_EVENTS);
  Create(parent, kDialog, wxGetTranslation("Measure"), wxDefaultPosition, wxSize(600, 450),
         kElementDialogStyle);
  // Has to come after Create, since the controls need an existing window as parent, and before any
  // of the field pointers is used below.
  LayoutControls();
  DATABASE& db = *gDatabase;
  if (isNew) {
    // The count only proposes a name, for example new_measure_3 when three measures exist; whether
    // it is free is decided by ValidateName.
    record.name =
        std::string(wxString::Format("new_measure_%d", db.CountElements().measures).utf8_str());
    // With exactly one rigid body the only possible pair is that body against GROUND, so it is
    // preselected. Otherwise both names stay empty and the user has to choose.
    const bool one = db.CountElements().rigidBodies == 1;
    record.body1 = one ? db.rigidBodyHead->name : "";
    record.body2 = one ? "GROUND" : "";
    record.type = "displacement";
    record.component = 1;
    record.eulerParameterIndex = 0;
    for (int i = 0; i < 3; ++i) {
      record.locationBody1[i] = record.locationBody2[i] = 0;
      record.vectorBody1[i] = record.vector1Body2[i] = record.vector2Body2[i] = 0;
    }
    // Gives (1,0,0) on body 1 and (1,0,0), (0,1,0) on body 2. The last two are non-zero and
    // perpendicular, so the defaults pass the vector checks, and their cross product is +z.
    record.vectorBody1[0] = record.vector1Body2[0] = record.vector2Body2[1] = 1;
    record.useInitialValue = true;
  } else {
    db.GetMeasure(std::string(originalName.utf8_str()), record);
  }
  // ChangeValue sets the text without sending a text event, unlike SetValue.
  nameField->ChangeValue(wxString::FromUTF8(record.name));
  GUI_selectEntry(body1Choice, record.body1, false);
  GUI_selectEntry(body2Choice, record.body2, false);
  // Must run before the type is selected: it adds the GROUND types to the choice, and a stored
  // "acceleration" would otherwise have no entry to select.
  ValidateBody2();
  GUI_selectEntry(typeChoice, record.type, false);
  offsetBox->SetValue(record.useInitialValue);
  // The number fields are still empty here, so ApplyType reads nothing from them and shows the
  // values held in record.
  ApplyType();
  GetSizer()->SetSizeHints(this);
  CentreOnParent(wxBOTH);
}

void Measures::LayoutControls() {
  auto* top = new wxBoxSizer(wxVERTICAL);
  SetSizer(top);
  // The pages are created as children of the notebook, which also keeps those not currently shown
  // as tabs alive until the dialog is destroyed.
  notebook = new wxNotebook(this, kNotebook, wxDefaultPosition, wxSize(450, 400));
  notebook->SetMinSize(wxSize(450, 400));
  top->Add(notebook, 1, wxEXPAND | wxALL, 5);
  auto newPage = [&](int id) {
    return new wxPanel(notebook, id, wxDefaultPosition, wxDefaultSize,
                       wxTAB_TRAVERSAL | wxNO_BORDER);
  };
  auto newGrid = [](wxBoxSizer* column, bool growing) {
    auto* grid = new wxFlexGridSizer(2, 0, 0);
    if (growing) grid->AddGrowableCol(1);
    column->Add(grid, 0, wxEXPAND | wxALL, 5);
    return grid;
  };

  // general settings
  auto* general = newPage(kGeneralPage);
  auto* generalColumn = new wxBoxSizer(wxVERTICAL);
  general->SetSizer(generalColumn);
  auto* generalGrid = newGrid(generalColumn, false);
  nameField = GUI_addTextRow(general, generalGrid, "Name:", kName, 250);
  const wxArrayString bodies = GUI_rigidBodyNames();
  wxArrayString bodies2;
  // GROUND is offered for body 2 only; body 1 is always picked from the rigid bodies.
  bodies2.Add("GROUND");
  for (const wxString& body : bodies) bodies2.Add(body);
  body1Choice = GUI_addChoiceRow(general, generalGrid, "Body 1:", kBody1, bodies);
  body2Choice = GUI_addChoiceRow(general, generalGrid, "Body 2:", kBody2, bodies2);
  for (const char* type : {"displacement", "velocity", "angle", "angular velocity"})
    typeEntries.Add(wxGetTranslation(type));
  typeChoice = GUI_addChoiceRow(general, generalGrid, "Type:", kType, typeEntries);
  auto* initial = new wxStaticBoxSizer(
      new wxStaticBox(general, wxID_ANY, wxGetTranslation("Initial Value:")), wxVERTICAL);
  generalColumn->Add(initial, 0, wxEXPAND | wxALL, 5);
  offsetBox = new wxCheckBox(initial->GetStaticBox(), kOffset,
                             wxGetTranslation(" use initial value as offset"));
  initial->Add(offsetBox, 0, wxALL, 5);

  // Builds one row of radio buttons and stores them in buttons in label order, so the array passed
  // in needs room for as many entries as there are labels.
  auto radioRow = [](wxWindow* page, wxBoxSizer* column, int firstId,
                     std::initializer_list<const char*> labels, wxRadioButton** buttons) {
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    column->Add(row, 0, wxALL, 3);
    row->Add(new wxStaticText(page, wxID_STATIC, wxGetTranslation("Component:")), 0,
             wxALIGN_CENTER_VERTICAL | wxALL, 5);
    int i = 0;
    for (const char* label : labels) {
      // wxRB_GROUP on the first button starts a new group, and the following buttons without it
      // join that group, so just one of the row can be set.
      buttons[i] = new wxRadioButton(page, firstId + i, wxGetTranslation(label), wxDefaultPosition,
                                     wxDefaultSize, i == 0 ? wxRB_GROUP : 0);
      row->Add(buttons[i], 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
      ++i;
    }
  };

  // translational settings
  translationalPage = newPage(kTranslationalPage);
  auto* translationalColumn = new wxBoxSizer(wxVERTICAL);
  translationalPage->SetSizer(translationalColumn);
  auto* pointGrid = newGrid(translationalColumn, true);
  location1Field = GUI_addTextRow(translationalPage, pointGrid, "Location on body 1:", kLocation1);
  location2Field = GUI_addTextRow(translationalPage, pointGrid, "Location on body2:", kLocation2);
  radioRow(translationalPage, translationalColumn, kComponentX, {"X", "Y", "Z", "MAG"},
           componentButtons);
  translationalColumn->Add(new wxBoxSizer(wxHORIZONTAL), 0, wxALL, 3);

  // rotational settings
  rotationalPage = newPage(kRotationalPage);
  auto* rotationalColumn = new wxBoxSizer(wxVERTICAL);
  rotationalPage->SetSizer(rotationalColumn);
  auto* vectorGrid = newGrid(rotationalColumn, true);
  vectorBody1Field = GUI_addTextRow(rotationalPage, vectorGrid, "Vector on body 1:", kVectorBody1);
  vector1Body2Field =
      GUI_addTextRow(rotationalPage, vectorGrid, "Vector 1 on body 2:", kVector1Body2);
  vector2Body2Field =
      GUI_addTextRow(rotationalPage, vectorGrid, "Vector 2 on body 2:", kVector2Body2);
  rotationalColumn->Add(new RotationPicture(rotationalPage), 0, wxALIGN_CENTER_HORIZONTAL | wxALL,
                        5);
  auto* axisNote = new wxStaticText(
      rotationalPage, wxID_STATIC,
      wxGetTranslation("Rot. Axis is given by Cross[v1,v2] and defines the + direction of the "
                       "measure"));
  // Unwrapped, the sentence would count as one long line in the page's best size and widen the
  // whole dialog.
  axisNote->Wrap(420);  // the notebook's width
  rotationalColumn->Add(axisNote, 0, wxALL, 5);

  // Euler parameter settings
  eulerPage = newPage(kEulerPage);
  auto* eulerColumn = new wxBoxSizer(wxVERTICAL);
  eulerPage->SetSizer(eulerColumn);
  newGrid(eulerColumn, false);
  radioRow(eulerPage, eulerColumn, kEuler0, {"e0", "e1", "e2", "e3"}, eulerButtons);

  // room for the largest page, whichever is shown
  wxSize room = notebook->GetMinSize();
  // Takes the largest width and height over all four pages, so swapping the second page later does
  // not call for a larger notebook.
  for (wxWindow* page : {static_cast<wxWindow*>(general), static_cast<wxWindow*>(translationalPage),
                         static_cast<wxWindow*>(rotationalPage), static_cast<wxWindow*>(eulerPage)})
    room.IncTo(notebook->CalcSizeFromPage(page->GetBestSize()));
  notebook->SetMinSize(room);
  notebook->AddPage(general, wxGetTranslation("General Settings"), true);
  notebook->AddPage(translationalPage, wxGetTranslation("Translational Settings"));
  notebook->AddPage(rotationalPage, wxGetTranslation("Rotational Settings"));
  // RemovePage detaches a page without destroying it, which lets ApplyType add it again;
  // DeletePage would leave the pointer dangling. The rotational page sits at index 2, and once it
  // is gone the Euler page takes the same index, so both calls use 2. General and Translational
  // remain.
  notebook->RemovePage(2);
  notebook->AddPage(eulerPage, wxGetTranslation("Euler Parameter Settings"));
  notebook->RemovePage(2);
  GUI_addOkCancel(this, top);
}

void Measures::ValidateName() {
  const std::string opened(originalName.utf8_str());
  if (!GUI_validateName(nameField, record.name, [&](const std::string& name) -> wxString {
        DATABASE& db = *gDatabase;
        // An existing measure may keep the name it was opened with. For a new one opened is empty,
        // so a hit on any other name is a clash.
        if (GUI_findByName(db.measureHead, db.measureCursor, name) && name != opened)
          return "Measure name is already used in database!";
        return wxString();
      }))
    invalid = true;
}

void Measures::ValidateBody1() {
  record.body1 = GUI_choiceText(body1Choice);
  // Compares with body 2 as last stored in record, not with what its control shows, and marks the
  // field without a message of its own.
  const bool ok = !record.body1.empty() && record.body1 != record.body2;
  GUI_markField(body1Choice, ok);
  if (!ok) invalid = true;
}

void Measures::ValidateBody2() {
  // Stores the selection even when it is refused, because the type list below has to follow what
  // the control shows.
  record.body2 = GUI_choiceText(body2Choice);
  if (record.body2.empty()) {
    GUI_markField(body2Choice, false);
    invalid = true;
  } else if (record.body2 == record.body1) {
    GUI_fieldMessage("Body 1 and Body 2 must be different", "Error!");
    GUI_markField(body2Choice, false);
    GUI_markField(body1Choice, false);
    invalid = true;
  } else {
    GUI_markField(body2Choice, true);
    GUI_markField(body1Choice, true);
  }
  // This runs on opening, on each change of body 2 and again at OK, so every entry is looked up
  // first to avoid adding it twice.
  if (record.body2 == "GROUND") {
    for (const char* type : kGroundTypes)
      if (typeChoice->FindString(wxGetTranslation(type)) == wxNOT_FOUND)
        typeChoice->Append(wxGetTranslation(type));
  } else {
    for (const char* type : {kGroundTypes[1], kGroundTypes[0], kGroundTypes[2]}) {
      // Deleting an entry shifts those after it, so the index is looked up afresh for each type.
      const int index = typeChoice->FindString(wxGetTranslation(type));
      if (index != wxNOT_FOUND) typeChoice->Delete(index);
    }
  }
}

void Measures::ShowTriple(wxTextCtrl* field, const double v[3]) {
  // %lf prints six decimals. Triples are shown through numbers, the same object that reads them
  // back in CheckTriple and ApplyType.
  numbers.Show(field, v, 3, "%lf");
}

void Measures::ApplyType(bool atOk) {
  // Takes over the selected type, brings its page forward as the second tab and refreshes the
  // fields. With atOk set, the fields are neither read nor rewritten: OnOK validates their text
  // next, and showing record here would overwrite entries the user has not confirmed with Enter.
  record.type = GUI_choiceText(typeChoice);
  if (GUI_choiceText(body2Choice) != "GROUND" && record.type == "acceleration") {
    GUI_showMessage(nullptr,
                    "Translational Accelearation Measure is only supported against GROUND!",
                    "Information:", wxOK | wxCENTRE);
    GUI_markField(typeChoice, false);
    invalid = true;
  } else {
    GUI_markField(typeChoice, true);
  }
  // reads a non-empty field into the record; a text that does not read keeps the record
  auto take = [&](wxTextCtrl* field, double target[3]) {
    double v[3];
    // Reads into a local array first, so a text that fails halfway cannot leave a mixed triple in
    // the record.
    if (!atOk && !field->IsEmpty() && numbers.Read(field, v, 3))
      for (int i = 0; i < 3; ++i) target[i] = v[i];
  };
  wxPanel* page = rotationalPage;
  const char* caption = "Rotational Settings";
  if (isTranslational(record.type)) {
    page = translationalPage;
    caption = "Translational Settings";
    take(location1Field, record.locationBody1);
    take(location2Field, record.locationBody2);
  } else if (isEulerParameter(record.type)) {
    page = eulerPage;
    caption = "Euler Parameter Settings";
  } else {
    take(vectorBody1Field, record.vectorBody1);
    take(vector1Body2Field, record.vector1Body2);
    take(vector2Body2Field, record.vector2Body2);
  }
  // Swaps the page only when it differs from the one shown, which avoids needless rebuilding of
  // the tab. The count is tested first because GetPage(1) needs a second page.
  if (notebook->GetPageCount() < 2 || notebook->GetPage(1) != page) {
    if (notebook->GetPageCount() > 1) notebook->RemovePage(1);
    // The false leaves the current tab selected, so choosing a type does not take the user away
    // from the general settings.
    notebook->AddPage(page, wxGetTranslation(caption), false);
  }
  if (atOk) return;
  if (page == translationalPage) {
    ShowTriple(location1Field, record.locationBody1);
    ShowTriple(location2Field, record.locationBody2);
    // The component counts from 1 and the button array from 0: 4 selects index 3, MAG. A value
    // outside 1 to 4 leaves the buttons as they are.
    if (record.component >= 1 && record.component <= 4)
      componentButtons[record.component - 1]->SetValue(true);
  } else if (page == eulerPage) {
    if (record.eulerParameterIndex >= 0 && record.eulerParameterIndex <= 3)
      eulerButtons[record.eulerParameterIndex]->SetValue(true);
  } else {
    ShowTriple(vectorBody1Field, record.vectorBody1);
    ShowTriple(vector1Body2Field, record.vector1Body2);
    ShowTriple(vector2Body2Field, record.vector2Body2);
  }
}

bool Measures::CheckTriple(wxTextCtrl* field, double target[3], bool nonZero) {
  double v[3];
  // With nonZero set, a readable 0 0 0 is refused as well. The target changes only on success, so
  // a bad entry leaves the last good triple in record.
  const bool ok = numbers.Read(field, v, 3) && (!nonZero || GUI_length(v) > 0);
  if (ok) {
    ShowTriple(field, v);
    for (int i = 0; i < 3; ++i) target[i] = v[i];
  } else {
    invalid = true;
  }
  GUI_markField(field, ok);
  return ok;
}

void Measures::CheckPerpendicular() {
  const double* a = record.vector1Body2;
  const double* b = record.vector2Body2;
  // The limit applies to the raw dot product, not to the angle, so it depends on the lengths.
  // (1,0,0) with (0.00005,1,0) gives 0.00005 and passes, while (10,0,0) with the same vector gives
  // 0.0005 and fails.
  if (std::fabs(a[0] * b[0] + a[1] * b[1] + a[2] * b[2]) > 1.0e-4) {
    GUI_markField(vector1Body2Field, false);
    GUI_markField(vector2Body2Field, false);
    // Uses its own flag instead of invalid, because while one vector is being replaced the pair
    // may be out of square for a moment without the entry itself being wrong.
    notPerpendicular = true;
  }
}

// A location may be 0 0 0, the body's own reference point, so no length is demanded.
void Measures::ValidateLocationBody1() { CheckTriple(location1Field, record.locationBody1, false); }
void Measures::ValidateLocationBody2() { CheckTriple(location2Field, record.locationBody2, false); }
void Measures::ValidateVectorBody1() { CheckTriple(vectorBody1Field, record.vectorBody1, false); }

void Measures::ValidateVector1Body2() {
  // The pair is judged only after a successful read; otherwise the test would run on the old
  // vector in record, not on the text in the field.
  if (CheckTriple(vector1Body2Field, record.vector1Body2, true)) CheckPerpendicular();
}

void Measures::ValidateVector2Body2() {
  if (CheckTriple(vector2Body2Field, record.vector2Body2, true)) CheckPerpendicular();
}

void Measures::OnNameEnter(wxCommandEvent&) { ValidateName(); }
void Measures::OnBody1Choice(wxCommandEvent&) { ValidateBody1(); }
void Measures::OnBody2Choice(wxCommandEvent&) { ValidateBody2(); }
void Measures::OnTypeChoice(wxCommandEvent&) { ApplyType(); }
void Measures::OnComponent(wxCommandEvent& event) {
  // Ids run from kComponentX in the order X, Y, Z, MAG, so the third button, 11211, gives
  // component 3. OK does not read the buttons again; this handler is what keeps record current.
  record.component = event.GetId() - kComponentX + 1;
}
void Measures::OnEulerIndex(wxCommandEvent& event) {
  // Counts from 0, unlike the component: the button e3 has id 11222 and gives 3.
  record.eulerParameterIndex = event.GetId() - kEuler0;
}
void Measures::OnOffsetBox(wxCommandEvent&) { record.useInitialValue = offsetBox->GetValue(); }

void Measures::OnFieldEnter(wxCommandEvent& event) {
  // Enter checks just the field it was pressed in. Text left without Enter is read when OK runs
  // the same validators.
  switch (event.GetId()) {
    case kLocation1: ValidateLocationBody1(); break;
    case kLocation2: ValidateLocationBody2(); break;
    case kVectorBody1: ValidateVectorBody1(); break;
    case kVector1Body2: ValidateVector1Body2(); break;
    case kVector2Body2: ValidateVector2Body2(); break;
    default: break;
  }
}

void Measures::OnOK(wxCommandEvent&) {
  // Clears what earlier checks left behind, including those run while the dialog opened, so that
  // only the present values decide.
  invalid = false;
  notPerpendicular = false;
  // Called after each validator: returns true when the dialog must stay open, so the first failure
  // ends OnOK with one message. A null message stops silently.
  auto refused = [&](const char* message) {
    if (!invalid) return false;
    if (message != nullptr) GUI_fieldMessage(message, "Database info:");
    return true;
  };
  ValidateName();
  if (refused("Set a name which is not already used!")) return;
  ValidateBody1();
  if (refused("Please select body 1!")) return;
  ValidateBody2();
  if (refused("Please select body 2!")) return;
  ApplyType(true);
  // ApplyType has already shown its own message, so no second one is given.
  if (refused(nullptr)) return;
  // Euler parameter types match neither branch, as their only setting comes from radio buttons and
  // there is no text to validate.
  if (isTranslational(record.type)) {
    ValidateLocationBody1();
    if (refused("Please define a point on body 1!")) return;
    ValidateLocationBody2();
    if (refused("Please define a point on body 2!")) return;
  } else if (record.type == "angle" || record.type == "angular velocity") {
    ValidateVectorBody1();
    if (refused("Please define a vector on body 1!")) return;
    ValidateVector1Body2();
    if (refused("Please define a vector 1 on body 2!")) return;
    ValidateVector2Body2();
    if (refused("Please define a vector on body 2!")) return;
    // judged on both vectors as they now stand
    notPerpendicular = false;
    CheckPerpendicular();
    if (notPerpendicular) {
      GUI_fieldMessage("Vector 1 and vector2 on body 2 must be perpendicular to each other!",
                       "Database info:");
      return;
    }
  }
  // An existing measure is looked up under the name it was opened with, since record.name may hold
  // a new one by now.
  if (isNew)
    gDatabase->AddMeasure(record);
  else
    gDatabase->ModifyMeasure(std::string(originalName.utf8_str()), record);
  // Reached only when every check has passed and the record is stored; the earlier returns leave
  // the dialog open with the entries intact.
  EndDialog(wxID_OK);
  GUI_elementDialogEnded();
}

void Measures::OnCancel(wxCommandEvent&) {
  // Edits live in record alone, so leaving without a database call discards them. The closing
  // notice is still sent, as after OK.
  EndDialog(wxID_CANCEL);
  GUI_elementDialogEnded();
}
