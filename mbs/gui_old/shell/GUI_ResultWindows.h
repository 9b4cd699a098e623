#pragma once

// The postprocessing dialog and the XY plot window as the shell holds them: created hidden at
// start-up, shown by the main window's mode commands. Their controls come with the result
// playback and the XY plots.
#include <wx/dialog.h>

#include <string>

#include "GUI_Playback.h"
#include "XYPlot.h"

class wxButton;
class wxCheckBox;
class wxChoice;
class wxScrollEvent;
class wxSlider;
class wxTextCtrl;
class wxTimer;
class wxTimerEvent;

class Postprocessing : public wxDialog {
 public:
  Postprocessing() = default;
  ~Postprocessing() override;
  void Init();
  void LayoutControls();
  /// Fills the dialog from the imported results.
  void InitFromResults();

 private:
  void ReadStartTime();
  void ReadEndTime();
  void ReadFrameIncrement();
  void ReadFrameDelay();
  void ReadFields();
  void UpdateSliderRange();
  void ApplySliderStep();
  void ApplyCameraChoices();
  void StopAnimation();
  void EnableControls(bool enabled);
  void StartAnimation(int interval);
  void ShowStep(int step);
  void OnSlider(wxScrollEvent& event);
  void OnChoice(wxCommandEvent& event);
  void OnUseRotations(wxCommandEvent& event);
  void OnPlay(wxCommandEvent& event);
  void OnStop(wxCommandEvent& event);
  void OnRewind(wxCommandEvent& event);
  void OnRecord(wxCommandEvent& event);
  void OnReload(wxCommandEvent& event);
  void OnAnimationTimer(wxTimerEvent& event);
  void OnClose(wxCloseEvent& event);

  wxTextCtrl* startTimeCtrl = nullptr;
  wxTextCtrl* endTimeCtrl = nullptr;
  wxTextCtrl* frameIncCtrl = nullptr;
  wxTextCtrl* frameDelayCtrl = nullptr;
  wxSlider* timeStepSlider = nullptr;
  wxChoice* mountBodyChoice = nullptr;
  wxChoice* followBodyChoice = nullptr;
  wxCheckBox* useRotationsCheck = nullptr;
  wxButton* playButton = nullptr;
  wxButton* stopButton = nullptr;
  wxButton* rewindButton = nullptr;
  wxButton* recordButton = nullptr;
  wxButton* reloadButton = nullptr;
  wxTimer* animationTimer = nullptr;
  GUI_Playback playback;
  double playStartTime = 0, playEndTime = 0, timePerSliderUnit = 0;
  bool recording = false;
  std::string frameDirectory, framePath;
  int frameCounter = 1;
};
