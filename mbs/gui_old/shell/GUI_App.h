#pragma once

// The studio's application object: start-up builds the main window, the 3-D view, the model
// database, the model tree, the postprocessing dialog and the XY plot window, then shows the
// splash window for three seconds and the main window after it.
#include <wx/app.h>
#include <wx/timer.h>

class Talvero;
class wxFrame;

class TalveroApp : public wxApp {
 public:
  ~TalveroApp() override;
  bool OnInit() override;
  int OnExit() override;

 private:
  void OnSplashTimer(wxTimerEvent& event);

  wxFrame* splash = nullptr;
  Talvero* mainFrame = nullptr;
  wxTimer* splashTimer = nullptr;
};
