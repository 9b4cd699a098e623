#include "GUI_App.h"

#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/image.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/statusbr.h>

#include <clocale>
#include <csignal>

#include "DATABASE.h"
#include "GUI_FlexBodyDisplay.h"
#include "GUI_Globals.h"
#include "GUI_Message.h"
#include "GUI_ResultWindows.h"
#include "GUI_Talvero.h"
#include "GUI_TreeCtrl.h"
#include "GUI_View.h"

namespace {

constexpr int kSplashTimer = 1000;

// Message boxes of the model database.
class StudioMessageBoxes : public StudioMessages {
 public:
  void Show(const std::string& text, const std::string& caption) override {
    GUI_showMessage(nullptr, wxString::FromUTF8(text), wxString::FromUTF8(caption),
                    wxOK | wxICON_WARNING);
  }
  void ShowStatus(const std::string& text) override {
    if (gMainFrame != nullptr) gMainFrame->SetStatusText(wxString::FromUTF8(text), 0);
  }
};

StudioMessageBoxes gMessageBoxes;

// The program icon: 32 x 32, a grey body on a blue ground with a white joint.
wxIcon programIcon() {
  wxBitmap bitmap(32, 32);
  {
    wxMemoryDC dc(bitmap);
    dc.SetBackground(wxBrush(wxColour(30, 60, 140)));
    dc.Clear();
    dc.SetBrush(wxBrush(wxColour(200, 200, 200)));
    dc.SetPen(wxPen(wxColour(0, 0, 0)));
    dc.DrawRectangle(6, 12, 20, 8);
    dc.SetBrush(wxBrush(wxColour(255, 255, 255)));
    dc.DrawCircle(8, 16, 3);
  }
  wxIcon icon;
  icon.CopyFromBitmap(bitmap);
  return icon;
}

// The splash picture, 893 x 463.
wxBitmap splashPicture() {
  wxBitmap bitmap(893, 463);
  wxMemoryDC dc(bitmap);
  dc.SetBackground(wxBrush(wxColour(30, 60, 140)));
  dc.Clear();
  dc.SetTextForeground(*wxWHITE);
  dc.SetFont(wxFontInfo(36).Bold());
  dc.DrawText("talvero studio", 60, 160);
  dc.SetFont(wxFontInfo(14));
  dc.DrawText("Pre/Postprocessor for multibody dynamics", 64, 240);
  return bitmap;
}

}  // namespace

TalveroApp::~TalveroApp() { delete splashTimer; }

bool TalveroApp::OnInit() {
  wxInitAllImageHandlers();
  std::setlocale(LC_NUMERIC, "C");

  auto* frame = new Talvero(wxGetTranslation("Talvero"));
  frame->Centre(wxBOTH);
  frame->CreateMainMenus();
  frame->Hide();
  frame->SetIcon(programIcon());
  gMainFrame = frame;

  gView = new VTK(frame);
  frame->viewWindow = gView->window();

  // the database is told of the tree at construction, so the tree is made first; it reads no
  // count before the database exists
  auto* tree = new TreeCtrl(frame->treePane);
  static GUI_FlexBodyDisplay flexDisplay(gView);  // outlives the database
  gFlexDisplay = &flexDisplay;
  gDatabase = new DATABASE(gView, tree, &gMessageBoxes, &flexDisplay);
  gView->RemoveProp(gDatabase->principalAxesActor);
  SetNewModelDefaults(*gDatabase);
  gDatabase->modelPath = std::string(wxGetTranslation("new model").utf8_str());
  gView->SetViewBackground(gDatabase->backgroundColor);
  gView->ShowGravityArrow(gDatabase->gravityVector);

  tree->UpdateTreeCounts();

  auto* post = new Postprocessing;
  post->Init();
  post->SetExtraStyle(wxWS_EX_BLOCK_EVENTS);
  post->Create(frame, 11300, wxGetTranslation("Postprocessing"), wxDefaultPosition,
               wxSize(400, 300), wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER | wxSTAY_ON_TOP);
  post->LayoutControls();
  if (post->GetSizer() != nullptr) post->GetSizer()->SetSizeHints(post);
  post->CentreOnParent(wxBOTH);
  gPostprocessingDialog = post;
  post->Hide();

  gXYPlotFrame = new XYPlot(wxGetTranslation("XY Plot"), wxSize(1280, 900));
  gXYPlotFrame->Hide();

  frame->hasModelFile = false;
  mainFrame = frame;

  splash =
      new wxFrame(nullptr, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize, wxCAPTION);
  splash->CreateStatusBar(1);
  splash->SetTitle("Starting Talvero Pre/Postprocessor");
  splash->SetBackgroundColour(wxColour(220, 220, 220));
  splash->SetClientSize(893, 462);
  new wxStaticBitmap(splash, 5105, splashPicture(), wxPoint(0, 0), wxSize(893, 462));
  splash->SetStatusText("Setting up 3D rendering engine and database ...", 0);
  splash->Centre(wxBOTH);
  splash->SetFocus();
  splash->Show();
  if (argc == 2) frame->OpenModelDatabase(argv[1]);
  // The toolkit reports no end of the session here; the hang-up that ends it is a close
  // that cannot be vetoed. The handler runs in the event loop, not in the signal's context.
  SetSignalHandler(SIGHUP, [](int) {
    if (gMainFrame != nullptr && gMainFrame->IsShown() && !gMainFrame->IsBeingDeleted())
      gMainFrame->Close(true);
  });
  splashTimer = new wxTimer(this, kSplashTimer);
  Bind(wxEVT_TIMER, &TalveroApp::OnSplashTimer, this, kSplashTimer);
  splashTimer->Start(3000, wxTIMER_CONTINUOUS);
  return true;
}

int TalveroApp::OnExit() { return wxApp::OnExit(); }

void TalveroApp::OnSplashTimer(wxTimerEvent&) {
  splashTimer->Stop();
  if (wxFrame* window = splash.get()) {
    splash = nullptr;
    window->Hide();  // at once: the close destroys it only when the program is next idle
    window->Close();
  }
  mainFrame->Show();
}
