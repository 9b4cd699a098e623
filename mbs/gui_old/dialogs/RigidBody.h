#pragma once

// The rigid-body dialog: creates a rigid body (empty body name) or edits the named one, on the
// pages "Visualization settings" and "Computational settings". It edits a working copy of the
// record; the body's preview in the 3-D view follows the geometry, frame, colour and
// transparency as they are entered, and a triad shows the principal axes at the COG. OK stores
// the record in the model database; Cancel leaves the database as it was at opening.
#include <wx/dialog.h>

#include <string>

#include "GUI_FieldValidation.h"
#include "StudioRecords.h"

class wxButton;
class wxCheckBox;
class wxColourPickerCtrl;
class wxColourPickerEvent;
class wxFileDirPickerEvent;
class wxFilePickerCtrl;
class wxRadioButton;
class wxScrollEvent;
class wxSlider;
class wxTextCtrl;
class SimpleGeometry;

class RigidBody : public wxDialog {
 public:
  /// Builds the dialog (identifier 11400) and its preview; the caller shows it modeless.
  RigidBody(wxWindow* parent, const wxString& bodyName, const wxString& caption,
            const wxSize& size);
  ~RigidBody() override;

  /// Reads the geometry picker's text as the body's geometry (a mesh path containing ".stl" or
  /// ".obj", or "Sphere D", "Cylinder D H", "Cone D H", "Box X Y Z") and rebuilds the preview.
  /// Does nothing once the dialog has ended.
  void LoadBodyGeometry();

  bool m_isCreateMode = false;
  bool m_hasError = false;
  bool m_inertiaAxesNotOrthogonal = false;
  RigidBodyRecord m_body;
  RigidBodyRecord m_backupBody;
  wxString m_bodyName;

  wxTextCtrl* m_nameText = nullptr;
  wxFilePickerCtrl* m_geometryPicker = nullptr;
  wxButton* m_simpleGeometryButton = nullptr;
  wxTextCtrl* m_positionText = nullptr;
  wxTextCtrl* m_xAxisText = nullptr;
  wxTextCtrl* m_yAxisText = nullptr;
  wxTextCtrl* m_zAxisText = nullptr;
  wxRadioButton* m_xAxisRadio = nullptr;
  wxRadioButton* m_yAxisRadio = nullptr;
  wxRadioButton* m_zAxisRadio = nullptr;
  wxColourPickerCtrl* m_colourPicker = nullptr;
  wxSlider* m_transparencySlider = nullptr;
  wxCheckBox* m_velInertiaCheck = nullptr;
  wxTextCtrl* m_massText = nullptr;
  wxTextCtrl* m_cogText = nullptr;
  wxTextCtrl* m_velocityText = nullptr;
  wxTextCtrl* m_omegaText = nullptr;
  wxTextCtrl* m_inertiaText = nullptr;
  wxTextCtrl* m_i1AxisText = nullptr;
  wxTextCtrl* m_i2AxisText = nullptr;
  wxTextCtrl* m_i3AxisText = nullptr;
  wxRadioButton* m_i1AxisRadio = nullptr;
  wxRadioButton* m_i2AxisRadio = nullptr;
  wxRadioButton* m_i3AxisRadio = nullptr;
  wxButton* m_okButton = nullptr;
  wxButton* m_cancelButton = nullptr;

  StudioProp* m_previewMapper = nullptr;
  StudioProp* m_previewActor = nullptr;
  StudioProp* m_principalAxesActor = nullptr;
  SimpleGeometry* m_simpleGeometryDialog = nullptr;
  wxString m_openedGeometry;

 private:
  void CreateControls();
  void FillControls();

  void ValidateName(wxCommandEvent& event);
  void ValidatePosition(wxCommandEvent& event);
  void ValidateXAxis(wxCommandEvent& event);
  void ValidateYAxis(wxCommandEvent& event);
  void ValidateZAxis(wxCommandEvent& event);
  void ValidateMass(wxCommandEvent& event);
  void ValidateCog(wxCommandEvent& event);
  void ValidateInertia(wxCommandEvent& event);
  void ValidateI1Axis(wxCommandEvent& event);
  void ValidateI2Axis(wxCommandEvent& event);
  void ValidateI3Axis(wxCommandEvent& event);
  void ValidateVelocity(wxCommandEvent& event);
  void ValidateOmega(wxCommandEvent& event);
  void OnXAxisRadio(wxCommandEvent& event);
  void OnYAxisRadio(wxCommandEvent& event);
  void OnZAxisRadio(wxCommandEvent& event);
  void OnI1AxisRadio(wxCommandEvent& event);
  void OnI2AxisRadio(wxCommandEvent& event);
  void OnI3AxisRadio(wxCommandEvent& event);
  void OnGeometryPicked(wxFileDirPickerEvent& event);
  void OnColourChanged(wxColourPickerEvent& event);
  void OnTransparencyScroll(wxScrollEvent& event);
  void OnCreateSimpleGeometry(wxCommandEvent& event);
  void OnOK(wxCommandEvent& event);
  void OnCancel(wxCommandEvent& event);

  /// Vector rule on the field (unit: normalised, zero refused); shows the values in the format
  /// and returns true, or marks the field rejected.
  bool ReadVectorField(wxTextCtrl* field, double values[3], const char* format, bool unit);
  void ValidateFrameAxis(wxTextCtrl* field, double axis[3]);
  void ValidatePrincipalAxis(wxTextCtrl* field, double axis[3]);
  void UpdateBodyFrame();
  /// The principal-axes triad at the centre of mass, sized to the model or, in a model without
  /// extent, to the body itself.
  void PlacePrincipalAxes();
  void UpdateAutoInertiaAxis();
  bool ArePrincipalAxesOrthogonal() const;
  void ApplyColour();
  void ApplyOpacity(double opacity);
  void ShowVector(wxTextCtrl* field, const double v[3], const char* format);
  /// Removes the triad and the simple-geometry dialog; from here on nothing reaches the preview.
  void EndEditing(int code);

  GUI_NumberFields m_fields;
  bool m_ended = false;

  wxDECLARE_EVENT_TABLE();
};
