#pragma once

// The studio's 3-D view: the model renderer with its camera, the orientation axes and the
// gravity arrow, and the props of the model's elements. It is the model database's view.
#include <vtkAlgorithm.h>
#include <vtkSmartPointer.h>

#include <string>

#include "StudioView.h"

class wxWindow;
class vtkRenderer;
class vtkOrientationMarkerWidget;
class vtkActor;

class GUI_VtkCanvas;

/// The source of the shape of a body's geometry text: a reader of the mesh file it names (".stl"
/// or ".obj" anywhere in it, STL when it holds ".stl"; the file is read when the view draws), or
/// for a shape word at its start the shape with its sizes (Sphere D, Cylinder D H, Cone D H: D a
/// diameter, drawn with resolution 20; Box X Y Z). Null for any other text and for a size that
/// is not a positive number.
vtkSmartPointer<vtkAlgorithm> GUI_shapeSource(const std::string& geometry);

/// Row-major 4 x 4 matrix of a rigid body's modelled frame: rotation columns its x, y and z
/// axes, translation its position.
void GUI_bodyFrameMatrix(const RigidBodyRecord& body, double matrix[16]);

class VTK : public StudioView {
 public:
  /// Creates the view's window (identifier 12100) in the parent.
  explicit VTK(wxWindow* parent);
  ~VTK() override;
  VTK(const VTK&) = delete;
  VTK& operator=(const VTK&) = delete;

  wxWindow* window() const { return window_; }
  vtkRenderer* renderer() const { return renderer_; }

  /// "XY", "XZ", "YZ", "ISO": camera preset; then reset the camera and render.
  void SetStandardView(const std::string& name);
  void SetParallelProjection(bool on);
  /// One picture of the view rendered off screen at magnification times its size: PNG (with
  /// alpha) for a path containing ".png", TIFF for ".tiff", JPEG otherwise; false when it
  /// failed.
  bool SaveScreenshot(const std::string& path, int magnification);

  // StudioView
  void BuildRigidBody(RigidBodyRecord& body) override;
  StudioProp* CreateAxesMarker() override;
  StudioProp* CreateForceMarker() override;
  void SetMarkerPose(StudioProp* marker, const double matrix[16], const std::string captions[3],
                     const int fontSizes[3]) override;
  void SetUserTransform(StudioProp* prop, const double matrix[16]) override;
  void SetPropOrigin(StudioProp* prop, const double origin[3]) override;
  void AddProp(StudioProp* prop) override;
  void RemoveProp(StudioProp* prop) override;
  void ReleaseProp(StudioProp* prop) override;
  void SetLook(StudioProp* prop, double ambient, double diffuse, double opacity) override;
  void SetAxisLabels(StudioProp* marker, bool on) override;
  /// Asks for a render, which happens once when the program is next idle.
  void Render() override;
  bool GetBounds(StudioProp* prop, double bounds[6]) override;
  /// Fits the camera to the visible props where they are now drawn, then asks for a render.
  void ResetCamera() override;
  void SetViewBackground(const StudioColour& colour) override;
  void ShowGravityArrow(const double gravity[3]) override;
  void ShowBoundingBox(const double boxDim[3]) override;
  void ShowBoundingStl(const std::string& stlFile, const StudioColour& colour,
                       double opacity) override;
  void HideBoundingGeometry() override;
  void GetCamera(double position[3], double focalPoint[3]) override;
  void SetCamera(const double position[3], const double focalPoint[3]) override;
  StudioProp* CreateForceArrow(const double colour[3]) override;
  void PlaceForceArrow(StudioProp* arrow, const double point[3], const double direction[3],
                       double length) override;

 private:
  void EnableWidgets();

  wxWindow* window_ = nullptr;
  GUI_VtkCanvas* canvas_ = nullptr;
  vtkRenderer* renderer_ = nullptr;
  vtkOrientationMarkerWidget* orientationWidget_ = nullptr;
  vtkOrientationMarkerWidget* gravityWidget_ = nullptr;
  vtkActor* boundingActor_ = nullptr;
  bool widgetsEnabled_ = false;
  double gravity_[3] = {0, 0, 0};
};
