#pragma once
// GUI_VtkCanvas: a wxGLCanvas that owns its GL context and a vtkGenericOpenGLRenderWindow that
// renders into it. wx drives it: paint and size events render, mouse events go to a
// vtkGenericRenderWindowInteractor with a trackball-camera style (left: rotate, middle or
// shift+left: pan, right or wheel: zoom). Nothing is rendered before the canvas is shown on
// screen (realised); render() before then is a no-op, and the first paint catches up.

#include <wx/glcanvas.h>

#include <vtkCallbackCommand.h>
#include <vtkGenericOpenGLRenderWindow.h>
#include <vtkGenericRenderWindowInteractor.h>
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

  /// True once the render window has been set up on the canvas' GL context.
  bool isRenderingReady() const { return initialised_; }

 private:
  bool makeCurrent();
  bool ensureInitialised();
  void onPaint(wxPaintEvent& event);
  void onSize(wxSizeEvent& event);
  void onMouse(wxMouseEvent& event);
  void onMouseCaptureLost(wxMouseCaptureLostEvent& event);
  static void onRenderWindowEvent(vtkObject* caller, unsigned long eventId, void* clientData,
                                  void* callData);

  wxGLContext* context_ = nullptr;
  void* glxContext_ = nullptr;  // the GLX context of context_, recorded when first made current
  bool initialised_ = false;
  vtkSmartPointer<vtkGenericOpenGLRenderWindow> renderWindow_;
  vtkSmartPointer<vtkRenderer> renderer_;
  vtkSmartPointer<vtkGenericRenderWindowInteractor> interactor_;
  vtkSmartPointer<vtkCallbackCommand> windowCallback_;
};
