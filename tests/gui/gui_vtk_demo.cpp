// A frame whose client area is a GUI_VtkCanvas showing a cone, for looking at the canvas under
// Xvfb. File > Quit (Ctrl+Q) closes it.
#include <cstdio>

#include <wx/wx.h>

#include <vtkActor.h>
#include <vtkConeSource.h>
#include <vtkPolyDataMapper.h>
#include <vtkProperty.h>

#include "GUI_VtkCanvas.h"

namespace {

class DemoApp : public wxApp {
 public:
  bool OnInit() override {
    auto* frame = new wxFrame(nullptr, wxID_ANY, "talvero canvas demo", wxPoint(0, 0),
                              wxSize(800, 600));
    auto* fileMenu = new wxMenu;
    fileMenu->Append(wxID_EXIT, "&Quit\tCtrl+Q");
    auto* menuBar = new wxMenuBar;
    menuBar->Append(fileMenu, "&File");
    frame->SetMenuBar(menuBar);
    frame->Bind(wxEVT_MENU, [frame](wxCommandEvent&) { frame->Close(); }, wxID_EXIT);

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
    return true;
  }
};

}  // namespace

wxIMPLEMENT_APP(DemoApp);
