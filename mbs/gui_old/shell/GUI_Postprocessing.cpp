// The postprocessing dialog: the imported results played back in the 3-D view, stepped with a
// slider, played, recorded as numbered PNG frames and reloaded.
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/dirdlg.h>
#include <wx/sizer.h>
#include <wx/slider.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/timer.h>

#include <algorithm>
#include <cstdio>

#include "DATABASE.h"
#include "GUI_Globals.h"
#include "GUI_Message.h"
#include "GUI_ResultWindows.h"
#include "GUI_Talvero.h"
#include "GUI_View.h"

namespace {

enum {
  ID_StartTime = 11301,
  ID_EndTime,
  ID_FrameInc,
  ID_FrameDelay,
  ID_Slider,
  ID_MountBody,
  ID_FollowBody,
  ID_UseRotations,
  ID_Play,
  ID_Stop,
  ID_Rewind,
  ID_Record,
  ID_Reload,
  ID_Timer
};

std::string text(const wxTextCtrl* field) { return std::string(field->GetValue().utf8_str()); }

wxString timeText(double t) { return wxString::Format("%lf", t); }

// result row of a camera choice's body: -1 for "GROUND", nothing chosen or a body gone
int chosenBody(const wxChoice* choice) {
  const wxString name = choice->GetStringSelection();
  if (name.empty() || name == "GROUND") return -1;
  return gDatabase->ResultRowOfBody(std::string(name.utf8_str()));
}

}  // namespace

// Init and LayoutControls must both have run before the dialog closes, because OnClose goes
// through StopAnimation, which uses the timer and the controls.
void Postprocessing::Init() {
  animationTimer = new wxTimer(this, ID_Timer);
  Bind(wxEVT_TIMER, &Postprocessing::OnAnimationTimer, this, ID_Timer);
  Bind(wxEVT_CLOSE_WINDOW, &Postprocessing::OnClose, this);
  // Escape closes the dialog, which leaves the mode
  Bind(wxEVT_CHAR_HOOK, [this](wxKeyEvent& event) {
    if (event.GetKeyCode() == WXK_ESCAPE)
      Close();
    else
      event.Skip();
  });
}

// The timer reports to this window, so it is stopped and deleted before the window itself goes.
// The database may already be gone at that point.
Postprocessing::~Postprocessing() {
  if (animationTimer != nullptr) animationTimer->Stop();
  delete animationTimer;
  if (gDatabase != nullptr) gDatabase->ShowForceArrows(false);
}

// Creates the controls first and binds their handlers last. InitFromResults writes to these
// controls, so it can only run afterwards.
void Postprocessing::LayoutControls() {
  auto* top = new wxBoxSizer(wxVERTICAL);
  auto section = [this, top](const char* label) {
    auto* box = new wxStaticBoxSizer(wxVERTICAL, this, wxGetTranslation(label));
    top->Add(box, 0, wxEXPAND | wxALL, 5);
    return box;
  };
  auto label = [this](wxSizer* grid, const char* caption) {
    grid->Add(new wxStaticText(this, wxID_ANY, wxGetTranslation(caption)), 0,
              wxALIGN_CENTER_VERTICAL | wxALL, 5);
  };
  auto field = [this, &label](wxSizer* grid, const char* caption, int id) {
    label(grid, caption);
    auto* ctrl = new wxTextCtrl(this, id, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                                wxTE_PROCESS_ENTER);
    grid->Add(ctrl, 0, wxEXPAND | wxALIGN_CENTER_VERTICAL | wxALL, 5);
    return ctrl;
  };

  wxStaticBoxSizer* times = section("Time Selection:");
  auto* timeGrid = new wxFlexGridSizer(2, 0, 0);
  timeGrid->AddGrowableCol(1);
  startTimeCtrl = field(timeGrid, "start time:", ID_StartTime);
  endTimeCtrl = field(timeGrid, "end time:", ID_EndTime);
  frameIncCtrl = field(timeGrid, "frame inc:", ID_FrameInc);
  frameDelayCtrl = field(timeGrid, "frame delay [ms]:", ID_FrameDelay);
  times->Add(timeGrid, 0, wxEXPAND | wxALL, 5);
  // The 1500 positions are only the starting range; UpdateSliderRange narrows it to the selection.
  timeStepSlider = new wxSlider(this, ID_Slider, 0, 0, GUI_Playback::kSliderPositions,
                                wxDefaultPosition, wxDefaultSize, wxSL_HORIZONTAL);
  times->Add(timeStepSlider, 0, wxEXPAND | wxALL, 5);

  wxStaticBoxSizer* camera = section("Camera Control:");
  auto* cameraGrid = new wxFlexGridSizer(3, 0, 0);
  const wxString ground[] = {"GROUND"};
  label(cameraGrid, "Camera Mount Body:");
  mountBodyChoice = new wxChoice(this, ID_MountBody, wxDefaultPosition, wxDefaultSize, 1, ground);
  cameraGrid->Add(mountBodyChoice, 0, wxEXPAND | wxALIGN_CENTER_VERTICAL | wxALL, 5);
  useRotationsCheck = new wxCheckBox(this, ID_UseRotations, wxGetTranslation("Use Rotations"));
  cameraGrid->Add(useRotationsCheck, 0, wxALIGN_CENTER | wxALL, 5);
  label(cameraGrid, "Body To Follow:");
  followBodyChoice = new wxChoice(this, ID_FollowBody, wxDefaultPosition, wxDefaultSize, 1, ground);
  followBodyChoice->SetSelection(0);
  cameraGrid->Add(followBodyChoice, 0, wxEXPAND | wxALIGN_CENTER_VERTICAL | wxALL, 5);
  camera->Add(cameraGrid, 0, wxEXPAND | wxALL, 5);

  wxStaticBoxSizer* animation = section("Animation Control:");
  auto* buttons = new wxGridSizer(3, 0, 0);
  auto button = [this, buttons](const char* caption, int id) {
    auto* b = new wxButton(this, id, wxGetTranslation(caption));
    buttons->Add(b, 0, wxALIGN_CENTER | wxALL, 5);
    return b;
  };
  playButton = button("Play!", ID_Play);
  stopButton = button("Stop", ID_Stop);
  rewindButton = button("Rewind", ID_Rewind);
  recordButton = button("Record", ID_Record);
  reloadButton = button("Reload", ID_Reload);
  animation->Add(buttons, 0, wxEXPAND | wxALL, 5);
  SetSizer(top);

  // Typing alone changes nothing: a field is read on Enter, or by ReadFields when Play, Record or
  // Reload is pressed.
  Bind(
      wxEVT_TEXT_ENTER, [this](wxCommandEvent&) { ReadStartTime(); }, ID_StartTime);
  Bind(
      wxEVT_TEXT_ENTER, [this](wxCommandEvent&) { ReadEndTime(); }, ID_EndTime);
  Bind(
      wxEVT_TEXT_ENTER, [this](wxCommandEvent&) { ReadFrameIncrement(); }, ID_FrameInc);
  Bind(
      wxEVT_TEXT_ENTER, [this](wxCommandEvent&) { ReadFrameDelay(); }, ID_FrameDelay);
  // Keys, clicks and dragging arrive as different scroll events, so each type is bound. One drag
  // can apply the same step more than once.
  for (const auto type : {wxEVT_SCROLL_TOP, wxEVT_SCROLL_BOTTOM, wxEVT_SCROLL_LINEUP,
                          wxEVT_SCROLL_LINEDOWN, wxEVT_SCROLL_PAGEUP, wxEVT_SCROLL_PAGEDOWN,
                          wxEVT_SCROLL_THUMBTRACK, wxEVT_SCROLL_THUMBRELEASE, wxEVT_SCROLL_CHANGED})
    Bind(type, &Postprocessing::OnSlider, this, ID_Slider);
  Bind(wxEVT_CHOICE, &Postprocessing::OnChoice, this, ID_MountBody);
  Bind(wxEVT_CHOICE, &Postprocessing::OnChoice, this, ID_FollowBody);
  Bind(wxEVT_CHECKBOX, &Postprocessing::OnUseRotations, this, ID_UseRotations);
  Bind(wxEVT_BUTTON, &Postprocessing::OnPlay, this, ID_Play);
  Bind(wxEVT_BUTTON, &Postprocessing::OnStop, this, ID_Stop);
  Bind(wxEVT_BUTTON, &Postprocessing::OnRewind, this, ID_Rewind);
  Bind(wxEVT_BUTTON, &Postprocessing::OnRecord, this, ID_Record);
  Bind(wxEVT_BUTTON, &Postprocessing::OnReload, this, ID_Reload);
}

// The playback is reset first, then the time fields are filled, because UpdateSliderRange reads
// the times back from those fields. Without loaded results the list of times is empty: both fields
// show 0 and the slider has the single position 0.
void Postprocessing::InitFromResults() {
  DATABASE& db = *gDatabase;
  playback.reset(db.stateResultsLoaded ? db.resultTimes : std::vector<double>());
  startTimeCtrl->SetValue(timeText(playback.timeOf(0)));
  endTimeCtrl->SetValue(timeText(playback.timeOf(playback.stepCount - 1)));
  frameIncCtrl->SetValue(wxString::Format("%d", playback.frameIncrement));
  frameDelayCtrl->SetValue(wxString::Format("%d", playback.frameDelay));
  UpdateSliderRange();
  wxArrayString bodies;
  bodies.Add("GROUND");
  for (const RigidBodyRecord* b = db.rigidBodyHead; b != nullptr; b = b->next)
    bodies.Add(wxString::FromUTF8(b->name));
  // GROUND is added first, so selection 0 means no body. SetSelection sends no choice event; the
  // database learns of the new selection at the next ApplyCameraChoices.
  for (wxChoice* choice : {mountBodyChoice, followBodyChoice}) {
    choice->Clear();
    choice->Append(bodies);
    choice->SetSelection(0);
  }
  db.ShowForceArrows(true);
  // the slider has the keys: Home, End and the arrows step through the results at once
  timeStepSlider->SetFocus();
}

// Slider and timer both show a step through here. The status text limits the step to the stored
// times, but ApplyResultStep gets it as passed, so callers must keep it in range.
void Postprocessing::ShowStep(int step) {
  if (gMainFrame != nullptr)
    gMainFrame->SetStatusText(
        wxString::Format("selected time step: %d at %lf", step, playback.timeOf(step)), 0);
  gDatabase->ApplyResultStep(step);
}

// The range has to be set before the value, which the slider would otherwise cut to its old range.
// The position is rounded down and the step read back from it, so the current step can move. With
// one step per second from 0 to 10 and increment 3 the slider has positions 0 to 3; step 5 gives 5
// * 3 / 10 = 1.5, position 1, and so step 3.
void Postprocessing::UpdateSliderRange() {
  playback.updateRange();
  timeStepSlider->SetRange(0, playback.sliderMaximum);
  timeStepSlider->SetValue(playback.positionOfCurrent(GUI_leadingNumber(text(startTimeCtrl)),
                                                      GUI_leadingNumber(text(endTimeCtrl))));
  ApplySliderStep();
  Update();
}

void Postprocessing::ApplySliderStep() {
  // The camera bodies are set while currentStep still names the old step; only then does the
  // slider's step replace it.
  ApplyCameraChoices();
  playback.currentStep = playback.stepAt(timeStepSlider->GetValue());
  ShowStep(playback.currentStep);
}

void Postprocessing::ApplyCameraChoices() {
  // After playback currentStep can lie past the last step: with 11 steps and increment 3 it ends
  // at 12, which is limited to 10 here. The outer max keeps the limit at 0 when there are no
  // steps.
  const int step = std::min(playback.currentStep, std::max(0, playback.stepCount - 1));
  gDatabase->SetCameraMountBody(chosenBody(mountBodyChoice), step);
  gDatabase->SetCameraFollowBody(chosenBody(followBodyChoice), step);
  gDatabase->useRotations = useRotationsCheck->GetValue();
}

void Postprocessing::ReadStartTime() {
  const int endStep = playback.endStep;
  startTimeCtrl->SetValue(timeText(playback.readStart(GUI_leadingNumber(text(startTimeCtrl)))));
  if (playback.endStep != endStep)  // a start past the end moved the end along
    endTimeCtrl->SetValue(timeText(playback.timeOf(playback.endStep)));
  UpdateSliderRange();
}

void Postprocessing::ReadEndTime() {
  // The start field's text is the lower limit for the end, so ReadFields reads the start first.
  endTimeCtrl->SetValue(timeText(playback.readEnd(GUI_leadingNumber(text(endTimeCtrl)),
                                                  GUI_leadingNumber(text(startTimeCtrl)))));
  UpdateSliderRange();
}

void Postprocessing::ReadFrameIncrement() {
  frameIncCtrl->SetValue(
      wxString::Format("%d", playback.readIncrement(GUI_leadingInteger(text(frameIncCtrl)))));
  UpdateSliderRange();
}

void Postprocessing::ReadFrameDelay() {
  frameDelayCtrl->SetValue(
      wxString::Format("%d", playback.readDelay(GUI_leadingInteger(text(frameDelayCtrl)))));
}

// The time per slider unit comes last because sliderMaximum depends on the start, the end and the
// increment. From 0 to 10 s with increment 3 the slider ends at 3, so one unit is about 3.33 s. A
// slider with maximum 0 gives a non-finite unit, which positionWhilePlaying turns into position 0.
// The first three readers also redraw the current step.
void Postprocessing::ReadFields() {
  ReadStartTime();
  ReadEndTime();
  ReadFrameIncrement();
  ReadFrameDelay();
  playStartTime = GUI_leadingNumber(text(startTimeCtrl));
  playEndTime = GUI_leadingNumber(text(endTimeCtrl));
  timePerSliderUnit = (playEndTime - playStartTime) / playback.sliderMaximum;
}

// Stop, the two camera choices and the rotations box are left out, so they stay usable during
// playback.
void Postprocessing::EnableControls(bool enabled) {
  for (wxWindow* control :
       {static_cast<wxWindow*>(startTimeCtrl), static_cast<wxWindow*>(endTimeCtrl),
        static_cast<wxWindow*>(frameIncCtrl), static_cast<wxWindow*>(frameDelayCtrl),
        static_cast<wxWindow*>(timeStepSlider), static_cast<wxWindow*>(playButton),
        static_cast<wxWindow*>(rewindButton), static_cast<wxWindow*>(recordButton),
        static_cast<wxWindow*>(reloadButton)})
    control->Enable(enabled);
}

void Postprocessing::StartAnimation(int interval) {
  EnableControls(false);
  // The control that had the focus may just have been disabled; on Stop the keyboard can end the
  // playback.
  stopButton->SetFocus();
  animationTimer->Start(interval);
}

// Also runs on closing, when nothing may be playing; stopping an idle timer does no harm. Clearing
// `recording` keeps the next Play from writing frames.
void Postprocessing::StopAnimation() {
  ApplyCameraChoices();
  animationTimer->Stop();
  EnableControls(true);
  recording = false;
}

void Postprocessing::OnSlider(wxScrollEvent&) { ApplySliderStep(); }

// Only repaints the control. The chosen body takes effect at the next ApplyCameraChoices, which
// the slider, Play, Stop, Rewind and Record call.
void Postprocessing::OnChoice(wxCommandEvent& event) {
  if (auto* choice = dynamic_cast<wxWindow*>(event.GetEventObject())) {
    choice->Update();
    choice->Refresh(true);
  }
}

void Postprocessing::OnUseRotations(wxCommandEvent&) {
  gDatabase->useRotations = useRotationsCheck->GetValue();
}

// Playback goes on from the slider's step, not from the start of the range; Rewind leads back
// there.
void Postprocessing::OnPlay(wxCommandEvent&) {
  ApplyCameraChoices();
  ReadFields();
  StartAnimation(playback.frameDelay);
}

void Postprocessing::OnStop(wxCommandEvent&) { StopAnimation(); }

void Postprocessing::OnRewind(wxCommandEvent&) {
  ApplyCameraChoices();
  // Position 0 is the selection's start step, which need not be step 0.
  timeStepSlider->SetValue(0);
  ApplySliderStep();
}

void Postprocessing::OnRecord(wxCommandEvent&) {
  ReadFields();
  wxDirDialog chooser(this, "select output directory for PNG frames", wxEmptyString,
                      wxDD_DEFAULT_STYLE);
  chooser.CentreOnParent(wxBOTH);
  // Cancel leaves the dialog idle, though the fields have been read and corrected by now.
  if (chooser.ShowModal() != wxID_OK) return;
  frameDirectory = std::string(chooser.GetPath().utf8_str());
  frameCounter = 1;
  recording = true;
  ApplyCameraChoices();
  // Interval 0 ignores the frame delay: frames follow as fast as drawing and writing allow.
  StartAnimation(0);
}

void Postprocessing::OnReload(wxCommandEvent&) {
  ReadFields();
  // the whole run again, so that no kind keeps the steps of an earlier one
  const std::string path = gDatabase->lastStateResultPath;
  // The name must end in ".srf", which is cut off for the import: "run1.srf" is imported as
  // "run1". The npos test comes first because npos + 4 would wrap round. With another name the
  // dialog is refilled from the results already loaded.
  const std::size_t dot = path.rfind(".srf");
  if (dot != std::string::npos && dot + 4 == path.size() && gMainFrame != nullptr)
    gMainFrame->ImportResultFiles(wxString::FromUTF8(path.substr(0, dot)));  // fills the dialog
  else
    InitFromResults();
}

// Each tick shows currentStep and then moves it on by the increment. With end step 10 and
// increment 3 the ticks show 0, 3, 6 and 9; the next one finds 12 and stops. The end step itself
// appears only when the increment lands on it.
void Postprocessing::OnAnimationTimer(wxTimerEvent&) {
  if (playback.currentStep > playback.endStep || playback.stepCount == 0) {
    recording = false;
    animationTimer->Stop();
    EnableControls(true);
    return;
  }
  const double t = playback.timeOf(playback.currentStep);
  ShowStep(playback.currentStep);
  // Setting the value from code sends no scroll event, so playing does not run OnSlider.
  timeStepSlider->SetValue(playback.positionWhilePlaying(t, playStartTime, timePerSliderUnit));
  if (recording) {
    char name[32];
    // Four digits with leading zeros keep the names in order up to 9999: the first is
    // frame_0001.png. The buffer also has room for longer numbers.
    std::snprintf(name, sizeof name, "/frame_%04d.png", frameCounter++);
    framePath = frameDirectory + name;
    // The step was drawn above, so the picture holds it. On failure the timer stops before the
    // message opens, since an open box still lets timer events through and each could fail again.
    if (!gView->SaveScreenshot(framePath, 1)) {
      StopAnimation();
      GUI_showMessage(this,
                      "The frame >>" + wxString::FromUTF8(framePath) +
                          "<< could not be written!\nRecording was stopped.",
                      "Error:", wxOK | wxICON_ERROR);
      return;
    }
  }
  playback.currentStep += playback.frameIncrement;
}

// Leaving the postprocessing mode: the tree pane comes back, every body stands in its model
// pose, the removed markers return, the force arrows go, and the frame's width is nudged so the
// panes are laid out.
void Postprocessing::OnClose(wxCloseEvent&) {
  // Stopped first, so that no later tick moves the bodies once the model pose is back. The dialog
  // is hidden, not destroyed, and can be shown again.
  StopAnimation();
  Hide();
  gDatabase->ShowForceArrows(false);
  if (gMainFrame != nullptr) gMainFrame->LeavePostprocessingMode();
}
