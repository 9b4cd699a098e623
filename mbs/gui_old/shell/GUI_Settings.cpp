/*
 * Edits a copy of the display settings and shows accepted changes while the dialog is open.
 * Handlers alter the copy, hand it to gDatabase through Push and then have the affected geometry
 * or markers rebuilt. ApplyDisplaySettings works the other way, from the copy to the controls.
 * Refused fields set `invalid`; OnOK clears it, reads the fields again and closes only if it stays
 * clear. With no Cancel, nothing restores the settings of before.
 */
#include "GUI_Settings.h"

#include <wx/button.h>
#include <wx/clrpicker.h>
#include <wx/filedlg.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/slider.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "GUI_FieldRules.h"
#include "GUI_Globals.h"
#include "GUI_View.h"

namespace {

enum {
  ID_Background = 11501,
  ID_None,
  ID_Box,
  ID_Dimensions,
  ID_Stl,
  ID_Select,
  ID_StlColour,
  ID_Transparency,
  ID_CogSize,
  ID_ConstraintSize,
  ID_ForceSize
};

wxColour toWx(const StudioColour& c) { return wxColour(c.red, c.green, c.blue); }

// The fourth value is fixed at 255 whatever alpha the picker holds; the STL geometry's
// transparency is a setting of its own.
StudioColour fromWx(const wxColour& c) {
  return StudioColour{c.Red(), c.Green(), c.Blue(), 255, true};
}

void mark(wxTextCtrl* field, bool valid) {
  field->SetBackgroundColour(valid ? *wxWHITE : *wxYELLOW);
  // Refresh only queues the repaint. Update carries it out now, before the caller goes on to
  // rebuild and render.
  field->Refresh();
  field->Update();
}

}  // namespace

// The copy is read first and the controls are made second, because ApplyDisplaySettings fills one
// from the other. It also pushes the settings and updates the bounding geometry, so this happens
// on opening too.
Settings::Settings(wxWindow* parent) {
  gDatabase->GetDisplaySettings(settings);
  SetExtraStyle(wxWS_EX_BLOCK_EVENTS);
  Create(parent, 11500, wxGetTranslation("Display settings"), wxDefaultPosition, wxSize(400, 300),
         wxCAPTION | wxCLOSE_BOX | wxRESIZE_BORDER);
  LayoutControls();
  ApplyDisplaySettings();
  GetSizer()->SetSizeHints(this);
  CentreOnParent(wxBOTH);
}

void Settings::LayoutControls() {
  auto* top = new wxBoxSizer(wxVERTICAL);
  auto group = [this, top](const char* label, bool growing) {
    auto* box = new wxStaticBoxSizer(wxVERTICAL, this, wxGetTranslation(label));
    auto* grid = new wxFlexGridSizer(2, 0, 0);
    if (growing) grid->AddGrowableCol(1);
    box->Add(grid, 0, wxEXPAND);
    top->Add(box, 0, wxEXPAND | wxALL, 5);
    return grid;
  };
  auto text = [this](wxSizer* grid, const char* label, int flags) {
    grid->Add(new wxStaticText(this, wxID_STATIC, wxGetTranslation(label)), 0, flags | wxALL, 5);
  };
  auto field = [this](wxSizer* grid, int id) {
    auto* ctrl = new wxTextCtrl(this, id, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                                wxTE_PROCESS_ENTER);
    grid->Add(ctrl, 0, wxEXPAND | wxALIGN_CENTER_VERTICAL | wxALL, 5);
    return ctrl;
  };
  auto radio = [this](wxSizer* grid, const char* label, int id) {
    auto* button = new wxRadioButton(this, id, wxGetTranslation(label));
    grid->Add(button, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    return button;
  };

  wxFlexGridSizer* background = group("Background:", true);
  text(background, "Select background color:", wxALIGN_CENTER_VERTICAL);
  backgroundPicker = new wxColourPickerCtrl(this, ID_Background);
  background->Add(backgroundPicker, 0, wxEXPAND | wxALIGN_CENTER_VERTICAL | wxALL, 5);

  wxFlexGridSizer* boundings = group("Boundings:", false);
  noneRadio = radio(boundings, "none", ID_None);
  // The grid fills row by row in two columns; an empty text takes the right cell so that the next
  // radio button starts a new row.
  text(boundings, "", wxALIGN_CENTER);
  boxRadio = radio(boundings, "bounding box", ID_Box);
  text(boundings, "", wxALIGN_CENTER);
  text(boundings, "dimensions:", wxALIGN_CENTER);
  dimensionsField = field(boundings, ID_Dimensions);
  stlRadio = radio(boundings, "STL geometry", ID_Stl);
  selectButton = new wxButton(this, ID_Select, wxGetTranslation("select"));
  boundings->Add(selectButton, 0, wxEXPAND | wxALIGN_CENTER_VERTICAL | wxALL, 5);
  text(boundings, "select color:", wxALIGN_RIGHT | wxALIGN_CENTER_VERTICAL);
  stlPicker = new wxColourPickerCtrl(this, ID_StlColour);
  boundings->Add(stlPicker, 0, wxEXPAND | wxALIGN_CENTER_VERTICAL | wxALL, 5);
  text(boundings, "transparency:", wxALIGN_RIGHT | wxALIGN_CENTER_VERTICAL);
  transparencySlider = new wxSlider(this, ID_Transparency, 0, 0, 100, wxDefaultPosition,
                                    wxDefaultSize, wxSL_HORIZONTAL | wxSL_LABELS);
  boundings->Add(transparencySlider, 0, wxEXPAND | wxALIGN_CENTER_VERTICAL | wxALL, 5);

  wxFlexGridSizer* icons = group("Icons:", true);
  text(icons, "size of COG marker:", wxALIGN_CENTER_VERTICAL);
  cogField = field(icons, ID_CogSize);
  text(icons, "size of constraints:", wxALIGN_CENTER_VERTICAL);
  constraintField = field(icons, ID_ConstraintSize);
  text(icons, "size of forces:", wxALIGN_CENTER_VERTICAL);
  forceField = field(icons, ID_ForceSize);

  auto* buttons = new wxStdDialogButtonSizer;
  buttons->AddButton(new wxButton(this, wxID_OK, wxGetTranslation("&OK")));
  buttons->Realize();
  top->Add(buttons, 0, wxALIGN_RIGHT | wxALL, 5);
  SetSizer(top);
  // the close box and Escape act as OK: there is no Cancel
  SetEscapeId(wxID_OK);

  Bind(wxEVT_COLOURPICKER_CHANGED, &Settings::OnBackgroundColour, this, ID_Background);
  Bind(wxEVT_COLOURPICKER_CHANGED, &Settings::OnStlColour, this, ID_StlColour);
  // The three radio handlers only set the mode. ApplyDisplaySettings then enables the matching
  // controls, pushes the copy and updates the geometry.
  Bind(
      wxEVT_RADIOBUTTON,
      [this](wxCommandEvent&) {
        settings.boundingMode = 0;
        ApplyDisplaySettings();
      },
      ID_None);
  Bind(
      wxEVT_RADIOBUTTON,
      [this](wxCommandEvent&) {
        settings.boundingMode = 1;
        ApplyDisplaySettings();
      },
      ID_Box);
  Bind(
      wxEVT_RADIOBUTTON,
      [this](wxCommandEvent&) {
        settings.boundingMode = 2;
        ApplyDisplaySettings();
      },
      ID_Stl);
  Bind(
      wxEVT_TEXT_ENTER, [this](wxCommandEvent&) { ReadBoxDimensions(); }, ID_Dimensions);
  Bind(wxEVT_BUTTON, &Settings::OnSelectStlFile, this, ID_Select);
  Bind(wxEVT_SLIDER, &Settings::OnTransparency, this, ID_Transparency);
  Bind(
      wxEVT_TEXT_ENTER, [this](wxCommandEvent&) { ReadSize(cogField, settings.cogMarkerScale); },
      ID_CogSize);
  Bind(
      wxEVT_TEXT_ENTER,
      [this](wxCommandEvent&) {
        // Markers are rebuilt only after an accepted size, which ReadSize has already pushed to
        // the database.
        if (ReadSize(constraintField, settings.constraintIconScale))
          gDatabase->RefreshConstraintMarkers();
      },
      ID_ConstraintSize);
  Bind(
      wxEVT_TEXT_ENTER,
      [this](wxCommandEvent&) {
        if (ReadSize(forceField, settings.forceIconScale)) gDatabase->RefreshForceMarkers();
      },
      ID_ForceSize);
  Bind(wxEVT_BUTTON, &Settings::OnOK, this, wxID_OK);
  // The event is not passed on, so the window closes only through EndModal in OnOK and stays open
  // while a field is refused.
  Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&) {
    wxCommandEvent ok;
    OnOK(ok);
  });
}

void Settings::Push() { gDatabase->SetDisplaySettings(settings); }

// Any mode other than 0 and 1 counts as STL geometry. The controls of the modes not chosen are
// disabled and keep their old contents. The three size fields are rewritten from the copy, so text
// typed there without Enter is lost when the mode changes.
void Settings::ApplyDisplaySettings() {
  backgroundPicker->SetColour(toWx(settings.backgroundColor));
  const int mode = settings.boundingMode;
  noneRadio->SetValue(mode == 0);
  boxRadio->SetValue(mode == 1);
  stlRadio->SetValue(mode != 0 && mode != 1);
  dimensionsField->Enable(mode == 1);
  for (wxWindow* stlControl :
       {static_cast<wxWindow*>(selectButton), static_cast<wxWindow*>(stlPicker),
        static_cast<wxWindow*>(transparencySlider)})
    stlControl->Enable(mode != 0 && mode != 1);
  if (mode == 1)
    dimensionsField->SetValue(wxString::Format("%.1lf, %.1lf, %.1lf", settings.boxDim[0],
                                               settings.boxDim[1], settings.boxDim[2]));
  if (mode != 0 && mode != 1) {
    stlPicker->SetColour(toWx(settings.color));
    transparencySlider->SetValue(static_cast<int>(settings.transparency));
  }
  cogField->SetValue(wxString::Format("%lf", settings.cogMarkerScale));
  constraintField->SetValue(wxString::Format("%lf", settings.constraintIconScale));
  forceField->SetValue(wxString::Format("%lf", settings.forceIconScale));
  // Pushed before the update, which is asked of the database and not given the copy.
  Push();
  gDatabase->UpdateBoundingGeometry();
}

// "x, y, z": exactly two commas and three finite numbers
bool Settings::ReadBoxDimensions() {
  // A character outside ASCII becomes an underscore, which stops the number scan instead of being
  // converted by the locale.
  const std::string value(dimensionsField->GetValue().ToAscii('_'));
  double d[3] = {0, 0, 0};
  int end = 0;
  // "1, 2" has one comma and is refused. The finite tests are needed because %lf also reads "inf"
  // and "nan".
  const bool valid = std::count(value.begin(), value.end(), ',') == 2 &&
                     std::sscanf(value.c_str(), "%lf,%lf,%lf%n", &d[0], &d[1], &d[2], &end) == 3 &&
                     std::isfinite(d[0]) && std::isfinite(d[1]) && std::isfinite(d[2]);
  if (!valid) {
    invalid = true;
    mark(dimensionsField, false);
    return false;
  }
  dimensionsField->SetValue(wxString::Format("%.1lf, %.1lf, %.1lf", d[0], d[1], d[2]));
  mark(dimensionsField, true);
  for (int i = 0; i < 3; ++i) settings.boxDim[i] = d[i];
  Push();
  gDatabase->UpdateBoundingGeometry();
  // The box may have changed size, so the camera is fitted to the scene again before drawing.
  gView->ResetCamera();
  gView->Render();
  return true;
}

// a size above 0; non-finite ones are refused too
bool Settings::ReadSize(wxTextCtrl* field, double& target) {
  double v = 0;
  const bool read = GUI_readNumber(std::string(field->GetValue().utf8_str()), v);
  // A readable number is rewritten even when it is refused: -2 becomes -2.000000 on yellow.
  // `target` changes only after acceptance, and !(v > 0) also catches NaN.
  if (read) field->SetValue(wxString::Format("%lf", v));
  if (!read || !(v > 0)) {
    invalid = true;
    mark(field, false);
    return false;
  }
  mark(field, true);
  target = v;
  Push();
  return true;
}

// Goes straight to the view; the database receives the colour with the next Push, at the latest in
// OnOK.
void Settings::OnBackgroundColour(wxColourPickerEvent& event) {
  settings.backgroundColor = fromWx(event.GetColour());
  gView->SetViewBackground(settings.backgroundColor);
  gView->Render();
}

void Settings::OnStlColour(wxColourPickerEvent& event) {
  settings.color = fromWx(event.GetColour());
  Push();
  gDatabase->UpdateBoundingGeometry();
}

void Settings::OnSelectStlFile(wxCommandEvent&) {
  wxFileDialog dialog(this, "select file with STL geometry",
                      wxString::FromUTF8(gDatabase->modelDirectory), wxEmptyString,
                      "STL geometry (*.stl)|*.stl", wxFD_OPEN);
  dialog.Centre(wxBOTH);
  if (dialog.ShowModal() != wxID_OK) return;
  settings.stlFile = std::string(dialog.GetPath().utf8_str());
  // Refills the controls, pushes the new path and updates the geometry. After Cancel the earlier
  // file stays.
  ApplyDisplaySettings();
}

void Settings::OnTransparency(wxCommandEvent&) {
  // The slider reaches 100 but 99 is the most that is stored, so the geometry never becomes fully
  // transparent.
  settings.transparency = std::min(transparencySlider->GetValue(), 99);
  Push();
  gDatabase->UpdateBoundingGeometry();
}

// There is no early return between the checks, so each wrong field turns yellow in one go. The
// dimensions are read only in box mode; in the others their field is disabled and may never have
// been filled. An accepted size stays in force even when another field keeps the dialog open.
void Settings::OnOK(wxCommandEvent&) {
  invalid = false;
  if (settings.boundingMode == 1) ReadBoxDimensions();
  ReadSize(cogField, settings.cogMarkerScale);
  if (ReadSize(constraintField, settings.constraintIconScale))
    gDatabase->RefreshConstraintMarkers();
  if (ReadSize(forceField, settings.forceIconScale)) gDatabase->RefreshForceMarkers();
  if (invalid) return;
  Push();
  EndModal(wxID_OK);
}
