#pragma once
// GUI_VtkCanvas: a wxGLCanvas that owns its GL context and a vtkGenericOpenGLRenderWindow that
// renders into it. wx drives it: paint and size events render; mouse and key events go to a
// vtkGenericRenderWindowInteractor with a trackball-camera style (left: rotate, middle or
// shift+left: pan, right or wheel: zoom); the interactor's timers run on wxTimers. Nothing is
// rendered before the canvas is shown on screen (realised); render() before then is a no-op,
// and the first paint catches up. The interactor's exit request ('e', 'q') is ignored, and the
// key '3' (stereo rendering) is not passed on.

#include <map>

#include <wx/glcanvas.h>
#include <wx/timer.h>

#include <vtkCallbackCommand.h>
#include <vtkGenericOpenGLRenderWindow.h>
#include <vtkGenericRenderWindowInteractor.h>
#include <vtkImageData.h>
#include <vtkRenderer.h>
#include <vtkSmartPointer.h>

class GUI_VtkCanvas : public wxGLCanvas {
 public:
  GUI_VtkCanvas(wxWindow* parent, wxWindowID id);
  ~GUI_VtkCanvas() override;

  /// The renderer (layer 0) created with the canvas; further renderers go to getRenderWindow().
  vtkRenderer* getRenderer() const { return renderer_; }
  vtkGenericOpenGLRenderWindow* getRenderWindow() const { return renderWindow_; }
  vtkGenericRenderWindowInteractor* getInteractor() const { return interactor_; }

  /// Renders now when the canvas is realised; otherwise does nothing.
  void render();

  /// Asks for a render: the canvas renders once when the program is next idle, however many
  /// requests came before.
  void requestRender();

  /// The view rendered off screen at scale times the canvas size in each direction (scale
  /// clamped to what the GL context can hold), RGBA or RGB; null before the canvas is realised.
  vtkSmartPointer<vtkImageData> renderPicture(int scale, bool alpha);

  /// True once the render window has been set up on the canvas' GL context.
  bool isRenderingReady() const { return initialised_; }

 private:
  bool makeCurrent();
  bool ensureInitialised();
  void onPaint(wxPaintEvent& event);
  void onSize(wxSizeEvent& event);
  void onMouse(wxMouseEvent& event);
  void onMouseCaptureLost(wxMouseCaptureLostEvent& event);
  void onKey(wxKeyEvent& event);
  void onTimer(wxTimerEvent& event);
  static void onRenderWindowEvent(vtkObject* caller, unsigned long eventId, void* clientData,
                                  void* callData);

  wxGLContext* context_ = nullptr;
  void* glxContext_ = nullptr;  // the GLX context of context_, recorded when first made current
  bool initialised_ = false;
  bool offScreen_ = false;  // rendering a picture: nothing goes to the screen
  vtkSmartPointer<vtkGenericOpenGLRenderWindow> renderWindow_;
  vtkSmartPointer<vtkRenderer> renderer_;
  vtkSmartPointer<vtkGenericRenderWindowInteractor> interactor_;
  vtkSmartPointer<vtkCallbackCommand> windowCallback_;
  std::map<int, wxTimer*> timers_;  // by the interactor's platform timer id
};
