#pragma once

// The studio's application object: start-up builds the main window, the 3-D view, the model
// database, the model tree, the postprocessing dialog and the XY plot window, then shows the
// splash window for three seconds and the main window after it.
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/timer.h>
#include <wx/weakref.h>

class Talvero;

class TalveroApp : public wxApp {
 public:
  ~TalveroApp() override;
  bool OnInit() override;
  int OnExit() override;

 private:
  void OnSplashTimer(wxTimerEvent& event);

  // null once the splash window is gone, also when the user closed it before the timer
  wxWeakRef<wxFrame> splash;
  Talvero* mainFrame = nullptr;
  wxTimer* splashTimer = nullptr;
};
