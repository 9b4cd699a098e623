// A frame whose client area is a GUI_VtkCanvas showing a cone, for looking at the canvas under
// Xvfb. File > Quit (Ctrl+Q) closes it. With the argument "--turn" a repeating VTK timer turns
// the camera by 10 degrees five times, then ends.
#include <cstdio>
#include <cstring>

#include <wx/wx.h>

#include <vtkActor.h>
#include <vtkCallbackCommand.h>
#include <vtkCamera.h>
#include <vtkConeSource.h>
#include <vtkPolyDataMapper.h>
#include <vtkProperty.h>

#include "GUI_VtkCanvas.h"

class DemoApp : public wxApp {
 public:
  bool OnInit() override {
    auto* frame =
        new wxFrame(nullptr, wxID_ANY, "talvero canvas demo", wxPoint(0, 0), wxSize(800, 600));
    auto* fileMenu = new wxMenu;
    fileMenu->Append(wxID_EXIT, "&Quit\tCtrl+Q");
    auto* menuBar = new wxMenuBar;
    menuBar->Append(fileMenu, "&File");
    frame->SetMenuBar(menuBar);
    frame->Bind(
        wxEVT_MENU, [frame](wxCommandEvent&) { frame->Close(); }, wxID_EXIT);

    auto* canvas = new GUI_VtkCanvas(frame, wxID_ANY);
    auto cone = vtkSmartPointer<vtkConeSource>::New();
    cone->SetResolution(48);
    auto mapper = vtkSmartPointer<vtkPolyDataMapper>::New();
    mapper->SetInputConnection(cone->GetOutputPort());
    auto actor = vtkSmartPointer<vtkActor>::New();
    actor->SetMapper(mapper);
    actor->GetProperty()->SetColor(1.0, 0.35, 0.1);
    vtkRenderer* renderer = canvas->getRenderer();
    renderer->SetBackground(0.1, 0.2, 0.4);
    renderer->AddActor(actor);
    renderer->ResetCamera();

    // before the frame is shown this must not touch GL
    canvas->render();
    std::printf("rendering ready before show: %s\n", canvas->isRenderingReady() ? "yes" : "no");
    std::fflush(stdout);
    frame->Show();
    if (argc > 1 && std::strcmp(argv[1].c_str(), "--turn") == 0) startTurning(canvas);
    return true;
  }

 private:
  static void onTick(vtkObject*, unsigned long, void* clientData, void*) {
    auto* app = static_cast<DemoApp*>(clientData);
    app->canvas_->getRenderer()->GetActiveCamera()->Azimuth(10);
    app->canvas_->render();
    if (++app->ticks_ == 5) {
      app->canvas_->getInteractor()->DestroyTimer(app->timerId_);
      std::printf("turned 5 times\n");
      std::fflush(stdout);
    }
  }

  void startTurning(GUI_VtkCanvas* canvas) {
    canvas_ = canvas;
    tick_ = vtkSmartPointer<vtkCallbackCommand>::New();
    tick_->SetCallback(&DemoApp::onTick);
    tick_->SetClientData(this);
    canvas->getInteractor()->AddObserver(vtkCommand::TimerEvent, tick_);
    timerId_ = canvas->getInteractor()->CreateRepeatingTimer(100);
  }

  GUI_VtkCanvas* canvas_ = nullptr;
  vtkSmartPointer<vtkCallbackCommand> tick_;
  int timerId_ = 0;
  int ticks_ = 0;
};

wxIMPLEMENT_APP(DemoApp);
