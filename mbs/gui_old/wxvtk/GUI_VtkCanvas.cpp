#include "GUI_VtkCanvas.h"

#include <GL/glx.h>

#include <algorithm>
#include <cctype>

#include <wx/dcclient.h>

#include <vtkCommand.h>
#include <vtkInteractorStyleTrackballCamera.h>
#include <vtkNew.h>
#include <vtkWindowToImageFilter.h>

namespace {

// RGBA with alpha, double buffer and depth; without alpha where the
// display offers no such visual.
wxGLAttributes canvasAttributes() {
  wxGLAttributes withAlpha;
  withAlpha.PlatformDefaults().RGBA().MinRGBA(8, 8, 8, 8).DoubleBuffer().Depth(24).EndList();
  if (wxGLCanvas::IsDisplaySupported(withAlpha)) return withAlpha;
  wxGLAttributes plain;
  plain.PlatformDefaults().RGBA().DoubleBuffer().Depth(24).EndList();
  return plain;
}

}  // namespace

GUI_VtkCanvas::GUI_VtkCanvas(wxWindow* parent, wxWindowID id)
    : wxGLCanvas(parent, canvasAttributes(), id, wxDefaultPosition, wxDefaultSize,
                 wxFULL_REPAINT_ON_RESIZE | wxWANTS_CHARS) {
  // VTK's OpenGL2 back end needs a 3.2 core profile at least; Mesa's legacy context also works
  wxGLContextAttrs contextAttrs;
  contextAttrs.PlatformDefaults().CoreProfile().OGLVersion(3, 2).EndList();
  context_ = new wxGLContext(this, nullptr, &contextAttrs);
  if (!context_->IsOK()) {
    delete context_;
    context_ = new wxGLContext(this);
  }

  renderWindow_ = vtkSmartPointer<vtkGenericOpenGLRenderWindow>::New();
  renderWindow_->SetReadyForRendering(false);
  renderer_ = vtkSmartPointer<vtkRenderer>::New();
  renderWindow_->AddRenderer(renderer_);
  interactor_ = vtkSmartPointer<vtkGenericRenderWindowInteractor>::New();
  interactor_->SetRenderWindow(renderWindow_);
  interactor_->SetInteractorStyle(vtkSmartPointer<vtkInteractorStyleTrackballCamera>::New());
  // wx decides when to render: the interactor only asks for it through RenderEvent
  interactor_->EnableRenderOff();

  windowCallback_ = vtkSmartPointer<vtkCallbackCommand>::New();
  windowCallback_->SetCallback(&GUI_VtkCanvas::onRenderWindowEvent);
  windowCallback_->SetClientData(this);
  for (unsigned long eventId :
       {vtkCommand::WindowMakeCurrentEvent, vtkCommand::WindowIsCurrentEvent,
        vtkCommand::WindowFrameEvent, vtkCommand::WindowSupportsOpenGLEvent,
        vtkCommand::WindowIsDirectEvent})
    renderWindow_->AddObserver(eventId, windowCallback_);
  for (unsigned long eventId : {vtkCommand::RenderEvent, vtkCommand::CreateTimerEvent,
                                vtkCommand::DestroyTimerEvent, vtkCommand::ExitEvent})
    interactor_->AddObserver(eventId, windowCallback_);

  Bind(wxEVT_PAINT, &GUI_VtkCanvas::onPaint, this);
  Bind(wxEVT_SIZE, &GUI_VtkCanvas::onSize, this);
  Bind(wxEVT_ERASE_BACKGROUND, [](wxEraseEvent&) {});
  Bind(wxEVT_MOUSE_CAPTURE_LOST, &GUI_VtkCanvas::onMouseCaptureLost, this);
  for (auto type :
       {wxEVT_LEFT_DOWN, wxEVT_LEFT_UP, wxEVT_LEFT_DCLICK, wxEVT_MIDDLE_DOWN, wxEVT_MIDDLE_UP,
        wxEVT_MIDDLE_DCLICK, wxEVT_RIGHT_DOWN, wxEVT_RIGHT_UP, wxEVT_RIGHT_DCLICK, wxEVT_MOTION,
        wxEVT_MOUSEWHEEL, wxEVT_ENTER_WINDOW, wxEVT_LEAVE_WINDOW})
    Bind(type, &GUI_VtkCanvas::onMouse, this);
  for (auto type : {wxEVT_KEY_DOWN, wxEVT_KEY_UP, wxEVT_CHAR})
    Bind(type, &GUI_VtkCanvas::onKey, this);
  Bind(wxEVT_TIMER, &GUI_VtkCanvas::onTimer, this);
}

GUI_VtkCanvas::~GUI_VtkCanvas() {
  // graphics resources are released in their own context while the X window still exists,
  // also when the closing frame has already hidden it
  if (initialised_ && GetXWindow() != 0 && context_->SetCurrent(*this)) {
    glxContext_ = glXGetCurrentContext();
    renderWindow_->Finalize();
  }
  renderWindow_->SetReadyForRendering(false);
  renderWindow_->RemoveObserver(windowCallback_);
  interactor_->RemoveObserver(windowCallback_);
  if (HasCapture()) ReleaseMouse();
  for (auto& [id, timer] : timers_) delete timer;
  delete context_;
}

bool GUI_VtkCanvas::makeCurrent() {
  // an unrealised canvas has no X window yet, and a context cannot be bound to it
  if (!IsShownOnScreen() || GetXWindow() == 0) return false;
  if (!context_->SetCurrent(*this)) return false;
  glxContext_ = glXGetCurrentContext();
  return true;
}

bool GUI_VtkCanvas::ensureInitialised() {
  if (!makeCurrent()) return false;
  const wxSize size = GetClientSize() * GetContentScaleFactor();
  if (!initialised_) {
    renderWindow_->SetReadyForRendering(true);
    renderWindow_->SetSize(size.x, size.y);
    if (!renderWindow_->InitializeFromCurrentContext()) {
      renderWindow_->SetReadyForRendering(false);
      return false;
    }
    renderWindow_->SetMapped(1);
    interactor_->Initialize();
    initialised_ = true;
  }
  renderWindow_->SetSize(size.x, size.y);
  interactor_->UpdateSize(size.x, size.y);
  return true;
}

void GUI_VtkCanvas::render() {
  if (ensureInitialised()) renderWindow_->Render();
}

void GUI_VtkCanvas::requestRender() { Refresh(false); }

vtkSmartPointer<vtkImageData> GUI_VtkCanvas::renderPicture(int scale, bool alpha) {
  if (!ensureInitialised()) return nullptr;
  const int width = renderWindow_->GetSize()[0], height = renderWindow_->GetSize()[1];
  if (width <= 0 || height <= 0) return nullptr;
  GLint largest = 4096;
  glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &largest);
  scale = std::max(1, std::min(scale, static_cast<int>(largest) / std::max(width, height)));
  // the render window draws into its own framebuffers; at a larger size they hold the picture,
  // and nothing is copied to the screen meanwhile
  const auto blitMode = renderWindow_->GetFrameBlitMode();
  offScreen_ = true;
  renderWindow_->SetFrameBlitModeToNoBlit();
  renderWindow_->SetSize(width * scale, height * scale);
  renderWindow_->Render();
  // the filter would render through the interactor, which leaves rendering to the canvas
  vtkNew<vtkWindowToImageFilter> grab;
  grab->SetInput(renderWindow_);
  grab->ShouldRerenderOff();
  grab->ReadFrontBufferOff();
  if (alpha)
    grab->SetInputBufferTypeToRGBA();
  else
    grab->SetInputBufferTypeToRGB();
  grab->Update();
  auto picture = vtkSmartPointer<vtkImageData>::New();
  picture->DeepCopy(grab->GetOutput());
  renderWindow_->SetSize(width, height);
  renderWindow_->SetFrameBlitMode(blitMode);
  offScreen_ = false;
  renderWindow_->Render();
  return picture;
}

void GUI_VtkCanvas::onPaint(wxPaintEvent&) {
  wxPaintDC dc(this);
  render();
}

void GUI_VtkCanvas::onSize(wxSizeEvent& event) {
  if (initialised_) {
    const wxSize size = GetClientSize() * GetContentScaleFactor();
    renderWindow_->SetSize(size.x, size.y);
    interactor_->UpdateSize(size.x, size.y);
  }
  Refresh(false);
  event.Skip();
}

void GUI_VtkCanvas::onMouse(wxMouseEvent& event) {
  if (!initialised_) {
    event.Skip();
    return;
  }
  const double scale = GetContentScaleFactor();
  const wxPoint p = event.GetPosition();
  const int lastX = interactor_->GetEventPosition()[0];
  const int lastY = interactor_->GetEventPosition()[1];
  interactor_->SetEventInformationFlipY(static_cast<int>(p.x * scale),
                                        static_cast<int>(p.y * scale), event.ControlDown(),
                                        event.ShiftDown(), 0, event.ButtonDClick() ? 1 : 0);
  interactor_->SetAltKey(event.AltDown());
  const wxEventType type = event.GetEventType();
  const bool buttonUp = type == wxEVT_LEFT_UP || type == wxEVT_MIDDLE_UP || type == wxEVT_RIGHT_UP;
  // GTK compresses motion events: a release may arrive where no motion was reported, so the
  // drag is first carried to the release point
  if (buttonUp &&
      (interactor_->GetEventPosition()[0] != lastX || interactor_->GetEventPosition()[1] != lastY))
    interactor_->MouseMoveEvent();
  // a drag keeps its events when it leaves the canvas
  if ((type == wxEVT_LEFT_DOWN || type == wxEVT_MIDDLE_DOWN || type == wxEVT_RIGHT_DOWN) &&
      !HasCapture())
    CaptureMouse();
  if (type == wxEVT_LEFT_DOWN || type == wxEVT_LEFT_DCLICK) {
    SetFocus();
    interactor_->LeftButtonPressEvent();
  } else if (type == wxEVT_LEFT_UP) {
    interactor_->LeftButtonReleaseEvent();
  } else if (type == wxEVT_MIDDLE_DOWN || type == wxEVT_MIDDLE_DCLICK) {
    interactor_->MiddleButtonPressEvent();
  } else if (type == wxEVT_MIDDLE_UP) {
    interactor_->MiddleButtonReleaseEvent();
  } else if (type == wxEVT_RIGHT_DOWN || type == wxEVT_RIGHT_DCLICK) {
    interactor_->RightButtonPressEvent();
  } else if (type == wxEVT_RIGHT_UP) {
    interactor_->RightButtonReleaseEvent();
  } else if (type == wxEVT_MOTION) {
    interactor_->MouseMoveEvent();
  } else if (type == wxEVT_MOUSEWHEEL) {
    if (event.GetWheelRotation() > 0)
      interactor_->MouseWheelForwardEvent();
    else if (event.GetWheelRotation() < 0)
      interactor_->MouseWheelBackwardEvent();
  } else if (type == wxEVT_ENTER_WINDOW) {
    interactor_->EnterEvent();
  } else if (type == wxEVT_LEAVE_WINDOW) {
    interactor_->LeaveEvent();
  }
  if (buttonUp && HasCapture()) ReleaseMouse();
  event.Skip();
}

void GUI_VtkCanvas::onMouseCaptureLost(wxMouseCaptureLostEvent&) {
  // the drag ends where the capture went
  if (initialised_) {
    interactor_->LeftButtonReleaseEvent();
    interactor_->MiddleButtonReleaseEvent();
    interactor_->RightButtonReleaseEvent();
  }
}

void GUI_VtkCanvas::onKey(wxKeyEvent& event) {
  if (!initialised_) {
    event.Skip();
    return;
  }
  // VTK names keys by their character; keys without one (arrows, F keys) pass with code 0
  const wxChar unicode = event.GetUnicodeKey();
  const char code = (unicode != WXK_NONE && unicode < 128) ? static_cast<char>(unicode) : '\0';
  // the interactor style's "3" switches stereo rendering on, which nothing here asks for
  if (code == '3') {
    event.Skip();
    return;
  }
  const char keySym[2] = {code, 0};
  const wxEventType type = event.GetEventType();
  interactor_->SetKeyEventInformation(
      event.ControlDown(), event.ShiftDown(),
      type == wxEVT_CHAR ? code : static_cast<char>(std::tolower(code)), 0, keySym);
  interactor_->SetAltKey(event.AltDown());
  if (type == wxEVT_KEY_DOWN) {
    interactor_->KeyPressEvent();
  } else if (type == wxEVT_KEY_UP) {
    interactor_->KeyReleaseEvent();
  } else {
    interactor_->CharEvent();
  }
  // menus and other windows see every key too
  event.Skip();
}

void GUI_VtkCanvas::onTimer(wxTimerEvent& event) {
  for (const auto& [platformId, timer] : timers_) {
    if (timer != &event.GetTimer()) continue;
    // before the first paint the interactor takes no events: the tick waits
    if (!interactor_->GetEnabled()) {
      timer->StartOnce(timer->GetInterval());
      return;
    }
    // a repeating VTK timer is reset by the interactor through Destroy and Create
    interactor_->SetTimerEventPlatformId(platformId);
    interactor_->TimerEvent();
    return;
  }
}

void GUI_VtkCanvas::onRenderWindowEvent(vtkObject*, unsigned long eventId, void* clientData,
                                        void* callData) {
  auto* canvas = static_cast<GUI_VtkCanvas*>(clientData);
  switch (eventId) {
    case vtkCommand::WindowMakeCurrentEvent: canvas->makeCurrent(); break;
    case vtkCommand::WindowIsCurrentEvent:
      // VTK renders only while it sees its context current
      *static_cast<bool*>(callData) =
          canvas->glxContext_ != nullptr && glXGetCurrentContext() == canvas->glxContext_;
      break;
    case vtkCommand::WindowFrameEvent:
      if (canvas->IsShownOnScreen() && !canvas->offScreen_) canvas->SwapBuffers();
      break;
    case vtkCommand::WindowSupportsOpenGLEvent:
    case vtkCommand::WindowIsDirectEvent: *static_cast<int*>(callData) = 1; break;
    case vtkCommand::RenderEvent: canvas->Refresh(false); break;
    case vtkCommand::CreateTimerEvent: {
      // one-shot wx timers: the interactor renews a repeating one after each tick
      vtkGenericRenderWindowInteractor* interactor = canvas->interactor_;
      const int platformId = interactor->GetTimerEventId();
      wxTimer*& timer = canvas->timers_[platformId];
      if (timer == nullptr) timer = new wxTimer(canvas, 1001);
      timer->StartOnce(std::max(1, interactor->GetTimerEventDuration()));
      interactor->SetTimerEventPlatformId(platformId);
      break;
    }
    case vtkCommand::DestroyTimerEvent: {
      auto found = canvas->timers_.find(canvas->interactor_->GetTimerEventPlatformId());
      if (found != canvas->timers_.end()) {
        delete found->second;
        canvas->timers_.erase(found);
      }
      break;
    }
    case vtkCommand::ExitEvent:  // the style's exit keys do not end the program
    default: break;
  }
}
