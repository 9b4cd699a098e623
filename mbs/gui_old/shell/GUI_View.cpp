/*
 * Draws the model through VTK on a wxWidgets canvas: body shapes, axes markers, force arrows,
 * bounding geometry and two corner widgets. Callers hold each drawn object as a StudioProp handle,
 * pose it with a row-major 4 x 4 matrix and give it back through ReleaseProp. Renderer, widgets
 * and bounding actor are counted references that the class holds itself and drops in its
 * destructor. Camera presets, projection and background changes request a redraw, whereas posing,
 * looks and visibility only change state, so the caller follows a batch of them with Render.
 */
#include "GUI_View.h"

#include <fstream>

#include <vtkActor.h>
#include <vtkArrowSource.h>
#include <vtkAxesActor.h>
#include <vtkBoundingBox.h>
#include <vtkCamera.h>
#include <vtkCaptionActor2D.h>
#include <vtkConeSource.h>
#include <vtkCubeSource.h>
#include <vtkCylinderSource.h>
#include <vtkImageData.h>
#include <vtkJPEGWriter.h>
#include <vtkMatrix4x4.h>
#include <vtkNew.h>
#include <vtkOBJReader.h>
#include <vtkObject.h>
#include <vtkOrientationMarkerWidget.h>
#include <vtkPNGWriter.h>
#include <vtkPolyDataMapper.h>
#include <vtkPropCollection.h>
#include <vtkProperty.h>
#include <vtkRenderWindow.h>
#include <vtkRenderWindowInteractor.h>
#include <vtkRenderer.h>
#include <vtkSTLReader.h>
#include <vtkSmartPointer.h>
#include <vtkSphereSource.h>
#include <vtkTIFFWriter.h>
#include <vtkTextActor.h>
#include <vtkTextProperty.h>
#include <vtkTransform.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <initializer_list>
#include <locale>
#include <sstream>

#include "DATABASE.h"
#include "GUI_Globals.h"
#include "GUI_ViewProp.h"
#include "GUI_VtkCanvas.h"

namespace {

// Copies the sixteen values row by row into a new matrix, so the caller's array may go out of
// scope and no two props share a matrix.
vtkSmartPointer<vtkMatrix4x4> toMatrix(const double m[16]) {
  auto matrix = vtkSmartPointer<vtkMatrix4x4>::New();
  matrix->DeepCopy(m);
  return matrix;
}

// Where an axes actor is drawn: its three arrows (shaft and tip along each local axis, as
// thick as the widest of them) under its matrix. The actor's own bounds take a new pose only
// when it is drawn and are mirrored about the world origin, so they do not serve a camera fit.
void addAxesBounds(vtkAxesActor* axes, vtkBoundingBox& box) {
  const double* total = axes->GetTotalLength();
  const double* shaft = axes->GetNormalizedShaftLength();
  const double* tip = axes->GetNormalizedTipLength();
  double length[3], radius = 0;
  for (int i = 0; i < 3; ++i) {
    // Shaft and tip are fractions of the total length: a total of 2 with 0.8 and 0.2 reaches 2 *
    // (0.8 + 0.2) = 2 along the axis.
    length[i] = total[i] * (shaft[i] + tip[i]);
    // The thickest part on any axis sets one radius for all three, counted for the cylinder, cone
    // and sphere sizes whichever tip is in use, so the box can be slightly too large but not too
    // small.
    radius = std::max({radius, axes->GetCylinderRadius() * total[i] * shaft[i],
                       axes->GetConeRadius() * total[i] * tip[i],
                       axes->GetSphereRadius() * total[i] * tip[i]});
  }
  vtkMatrix4x4* matrix = axes->GetMatrix();
  for (int corner = 0; corner < 8; ++corner) {
    double local[4] = {0, 0, 0, 1}, world[4];
    // Each bit of the corner number picks one end of an axis: corner 5, binary 101, is (length x,
    // -radius, length z). All eight corners are transformed because a rotated box can have its
    // extremes at any of them.
    for (int i = 0; i < 3; ++i) local[i] = ((corner >> i) & 1) != 0 ? length[i] : -radius;
    matrix->MultiplyPoint(local, world);
    box.AddPoint(world[0] / world[3], world[1] / world[3], world[2] / world[3]);
  }
}

// The bounds of the renderer's visible props as they will be drawn (those that count for a
// camera fit); false when there is none.
bool drawnBounds(vtkRenderer* renderer, double bounds[6]) {
  vtkBoundingBox box;
  vtkPropCollection* props = renderer->GetViewProps();
  // A local iterator leaves the collection's own traversal position untouched, so a traversal
  // under way elsewhere is not disturbed.
  vtkCollectionSimpleIterator it;
  props->InitTraversal(it);
  while (vtkProp* prop = props->GetNextProp(it)) {
    if (prop->GetVisibility() == 0 || prop->GetUseBounds() == 0) continue;
    if (auto* axes = vtkAxesActor::SafeDownCast(prop)) {
      addAxesBounds(axes, box);
      continue;
    }
    const double* b = prop->GetBounds();
    if (b == nullptr || !vtkBoundingBox::IsValid(b)) continue;
    // Infinite limits can pass the minimum-to-maximum test, yet a single one would make the
    // combined box useless for the camera.
    if (!std::all_of(b, b + 6, [](double v) { return std::isfinite(v); })) continue;
    box.AddBounds(b);
  }
  if (!box.IsValid()) return false;
  box.GetBounds(bounds);
  return true;
}

// An axes actor has no single property, so the look is written to the shaft and tip of each axis.
// Their colours stay as they are.
void setAxesLook(vtkAxesActor* axes, double ambient, double diffuse, double opacity) {
  for (vtkProperty* p :
       {axes->GetXAxisShaftProperty(), axes->GetYAxisShaftProperty(), axes->GetZAxisShaftProperty(),
        axes->GetXAxisTipProperty(), axes->GetYAxisTipProperty(), axes->GetZAxisTipProperty()}) {
    p->SetAmbient(ambient);
    p->SetDiffuse(diffuse);
    p->SetOpacity(opacity);
  }
}

}  // namespace

// Turns a geometry text into a VTK source. A text containing .stl or .obj is taken as a file name;
// otherwise it is a shape word followed by its sizes, such as "Cylinder 0.2 1.5". An unknown word
// or a bad size gives null. The mesh readers are returned without reading the file, so a missing
// file is not noticed here.
vtkSmartPointer<vtkAlgorithm> GUI_shapeSource(const std::string& geometry) {
  if (geometry.find(".stl") != std::string::npos) {
    auto reader = vtkSmartPointer<vtkSTLReader>::New();
    reader->SetFileName(geometry.c_str());
    return reader;
  }
  if (geometry.find(".obj") != std::string::npos) {
    auto reader = vtkSmartPointer<vtkOBJReader>::New();
    reader->SetFileName(geometry.c_str());
    return reader;
  }
  const auto startsWith = [&geometry](const char* word) { return geometry.rfind(word, 0) == 0; };
  std::istringstream in(geometry);
  // The decimal sign must be a point whatever language the program runs in; a locale with decimal
  // commas would read 0.2 as 0.
  in.imbue(std::locale::classic());
  std::string word;
  in >> word;
  double a = 0, b = 0, c = 0;
  const auto sizes = [](std::initializer_list<double> values) {
    // A missing or unreadable number ends up as 0 and is refused together with negative and
    // non-finite ones, so "Cylinder 0.2" without a height gives null.
    for (double v : values)
      if (!std::isfinite(v) || v <= 0) return false;
    return true;
  };
  if (startsWith("Sphere")) {
    in >> a;
    if (!sizes({a})) return nullptr;
    auto s = vtkSmartPointer<vtkSphereSource>::New();
    // The text gives a diameter: "Sphere 0.4" becomes radius 0.2. Cylinder and cone halve their
    // first size in the same way.
    s->SetRadius(a * 0.5);
    s->SetThetaResolution(20);
    s->SetPhiResolution(20);
    return s;
  }
  if (startsWith("Cylinder")) {
    in >> a >> b;
    if (!sizes({a, b})) return nullptr;
    // VTK lays this cylinder along the local y axis, centred at the origin, while the cone below
    // points along local x; the body's frame matrix turns them from there.
    auto s = vtkSmartPointer<vtkCylinderSource>::New();
    s->SetRadius(a * 0.5);
    s->SetHeight(b);
    s->SetResolution(20);
    return s;
  }
  if (startsWith("Cone")) {
    in >> a >> b;
    if (!sizes({a, b})) return nullptr;
    auto s = vtkSmartPointer<vtkConeSource>::New();
    s->SetRadius(a * 0.5);
    s->SetHeight(b);
    s->SetResolution(20);
    return s;
  }
  if (startsWith("Box")) {
    in >> a >> b >> c;
    if (!sizes({a, b, c})) return nullptr;
    // Three full edge lengths, centred on the body's origin.
    auto s = vtkSmartPointer<vtkCubeSource>::New();
    s->SetXLength(a);
    s->SetYLength(b);
    s->SetZLength(c);
    return s;
  }
  return nullptr;
}

// The body's axes become the first three columns and its position the fourth, so the matrix takes
// body coordinates to world ones. The storage is row by row: the y coordinate of the position
// lands in m[4 * 1 + 3] = m[7].
void GUI_bodyFrameMatrix(const RigidBodyRecord& b, double m[16]) {
  for (int r = 0; r < 3; ++r) {
    m[4 * r + 0] = b.xAxis[r];
    m[4 * r + 1] = b.yAxis[r];
    m[4 * r + 2] = b.zAxis[r];
    m[4 * r + 3] = b.position[r];
  }
  m[12] = m[13] = m[14] = 0;
  m[15] = 1;
}

VTK::VTK(wxWindow* parent) {
  canvas_ = new GUI_VtkCanvas(parent, 12100);
  window_ = canvas_;
  renderer_ = canvas_->getRenderer();
  // Takes an extra reference to the canvas's renderer, matched by the Delete in the destructor, so
  // the renderer stays valid for this class even if the canvas goes first.
  renderer_->Register(nullptr);
  window_->SetName("view3d");
  // This switch is global, so it silences VTK warnings for the whole program; failures have to be
  // found by checking results, as SaveScreenshot does.
  vtkObject::GlobalWarningDisplayOff();
  renderer_->GetActiveCamera()->ParallelProjectionOn();
  renderer_->GetActiveCamera()->SetClippingRange(-100000, 100000);

  vtkNew<vtkAxesActor> axes;
  axes->SetXAxisLabelText("x");
  axes->SetYAxisLabelText("y");
  axes->SetZAxisLabelText("z");
  axes->SetShaftTypeToCylinder();
  axes->SetTipTypeToCone();
  axes->SetNormalizedLabelPosition(1.3, 1.3, 1.3);
  axes->AxisLabelsOn();
  vtkNew<vtkTextProperty> label;
  label->SetFontFamilyToArial();
  label->SetColor(0, 0, 0);
  label->SetFontSize(11);
  label->ShadowOff();
  for (vtkCaptionActor2D* caption : {axes->GetXAxisCaptionActor2D(), axes->GetYAxisCaptionActor2D(),
                                     axes->GetZAxisCaptionActor2D()})
    caption->SetCaptionTextProperty(label);
  orientationWidget_ = vtkOrientationMarkerWidget::New();
  // The widget keeps its own reference, so the axes survive the end of this constructor.
  orientationWidget_->SetOrientationMarker(axes);
  orientationWidget_->SetViewport(0, 0, 0.15, 0.15);
  gravityWidget_ = vtkOrientationMarkerWidget::New();
  // The lower right corner, opposite the axes. This widget has no marker yet; ShowGravityArrow
  // supplies one.
  gravityWidget_->SetViewport(0.85, 0, 1, 0.15);
  EnableWidgets();
  Render();
}

VTK::~VTK() {
  // The widgets are switched off before they are released, which detaches them from the interactor
  // and the render window.
  if (widgetsEnabled_) {
    orientationWidget_->SetEnabled(0);
    gravityWidget_->SetEnabled(0);
  }
  orientationWidget_->Delete();
  gravityWidget_->Delete();
  if (boundingActor_ != nullptr) boundingActor_->Delete();
  // Drops the reference taken by Register; the canvas's own reference is not affected.
  renderer_->Delete();
  // the window is a child of the main window and goes with it
}

// The widgets need the render window's interactor, which only the VTK canvas has.
void VTK::EnableWidgets() {
  // May be called repeatedly. When the render window or its interactor is absent the flag stays
  // false, so a later call can try again.
  if (widgetsEnabled_ || renderer_->GetRenderWindow() == nullptr) return;
  vtkRenderWindowInteractor* interactor = renderer_->GetRenderWindow()->GetInteractor();
  if (interactor == nullptr) return;
  orientationWidget_->SetInteractor(interactor);
  orientationWidget_->SetEnabled(1);
  orientationWidget_->InteractiveOff();
  gravityWidget_->SetInteractor(interactor);
  // Must be set before the next call, because ShowGravityArrow returns early while it is false.
  // That call then shows the vector remembered so far.
  widgetsEnabled_ = true;
  ShowGravityArrow(gravity_);
}

void VTK::Render() { canvas_->requestRender(); }

// On false the caller's array is left unchanged; this covers a missing prop as well as empty or
// non-finite bounds.
bool VTK::GetBounds(StudioProp* prop, double bounds[6]) {
  if (prop == nullptr || prop->prop == nullptr) return false;
  const double* b = prop->prop->GetBounds();
  if (b == nullptr || !vtkBoundingBox::IsValid(b) ||
      !std::all_of(b, b + 6, [](double v) { return std::isfinite(v); }))
    return false;
  std::copy(b, b + 6, bounds);
  return true;
}

void VTK::ResetCamera() {
  // the bounds come from the props' current poses: no draw is needed first, and a view not yet
  // on the screen is fitted as well
  double bounds[6];
  if (drawnBounds(renderer_, bounds))
    renderer_->ResetCamera(bounds);
  else
    renderer_->ResetCamera();
  Render();
}

// The positions only give a viewing direction from the origin; ResetCamera then sets the distance
// and centre. XY looks down from +z, XZ from -y, YZ from +x and ISO from (1, 1, 1). An unknown
// name keeps the direction and only refits the view.
void VTK::SetStandardView(const std::string& name) {
  vtkCamera* camera = renderer_->GetActiveCamera();
  double position[3] = {0, 0, 0}, up[3] = {0, 0, 1};
  bool preset = true;
  if (name == "XY") {
    position[2] = 1;
    // The default up vector z would be parallel to this line of sight, which leaves the camera's
    // roll undefined, so y is up here.
    up[1] = 1;
    up[2] = 0;
  } else if (name == "XZ") {
    position[1] = -1;
  } else if (name == "YZ") {
    position[0] = 1;
  } else if (name == "ISO") {
    position[0] = position[1] = position[2] = 1;
  } else {
    preset = false;
  }
  if (preset) {
    camera->SetFocalPoint(0, 0, 0);
    camera->SetPosition(position);
    camera->SetViewUp(up);
  }
  ResetCamera();
  Render();
}

void VTK::SetParallelProjection(bool on) {
  renderer_->GetActiveCamera()->SetParallelProjection(on ? 1 : 0);
  Render();
}

bool VTK::SaveScreenshot(const std::string& path, int magnification) {
  const bool png = path.find(".png") != std::string::npos;
  // colours only, as the screen shows them: the alpha the framebuffer holds is no part of it
  vtkSmartPointer<vtkImageData> picture = canvas_->renderPicture(magnification, false);
  if (picture == nullptr) return false;
  // a file that cannot be made is found out here: the PNG writer would leak its buffers
  if (!std::ofstream(path, std::ios::binary)) return false;
  // The format follows the text of the path: .png, then .tiff, and JPEG for everything else.
  vtkSmartPointer<vtkImageWriter> writer;
  if (png)
    writer = vtkSmartPointer<vtkPNGWriter>::New();
  else if (path.find(".tiff") != std::string::npos)
    writer = vtkSmartPointer<vtkTIFFWriter>::New();
  else
    writer = vtkSmartPointer<vtkJPEGWriter>::New();
  writer->SetFileName(path.c_str());
  writer->SetInputData(picture);
  writer->Write();
  // Success needs both no writer error and a file with at least one byte; peek gives EOF for an
  // empty file and for one that cannot be opened.
  return writer->GetErrorCode() == 0 && std::ifstream(path, std::ios::binary).peek() != EOF;
}

void VTK::BuildRigidBody(RigidBodyRecord& body) {
  vtkSmartPointer<vtkAlgorithm> source = GUI_shapeSource(body.geometry);
  // a mesh file that cannot be read: a wire box in its place, the uniform cube of the body's
  // mass and mean moment of inertia (I = m a^2 / 6), else of the COG marker's size
  bool placeholder = false;
  if (StudioIsMeshGeometry(body.geometry)) {
    // The reader reports nothing until it runs, so opening the file is the test for a readable
    // mesh. It is closed at once, as the reader opens it itself.
    std::FILE* file = std::fopen(body.geometry.c_str(), "rb");
    if (file != nullptr) std::fclose(file);
    if (file == nullptr) {
      double scale = StudioInertiaCubeSide(body);
      // Written as a negation so that NaN is caught along with zero and negative sizes. By the
      // formula above, mass 6 and inertia 1 give a side of 1.
      if (!(scale > 0))
        scale =
            gDatabase != nullptr && gDatabase->cogMarkerScale > 0 ? gDatabase->cogMarkerScale : 1.0;
      auto box = vtkSmartPointer<vtkCubeSource>::New();
      box->SetXLength(scale);
      box->SetYLength(scale);
      box->SetZLength(scale);
      source = box;
      placeholder = true;
    }
  }
  // A geometry text that gives no shape leaves the record's mapper and actor handles untouched and
  // adds nothing to the scene.
  if (source == nullptr) return;
  // Mapper and actor get a handle each, so the record can pass them on separately; this one has a
  // mapper but no prop.
  auto* mapperHandle = new StudioProp;
  mapperHandle->mapper = vtkSmartPointer<vtkPolyDataMapper>::New();
  mapperHandle->mapper->SetInputConnection(source->GetOutputPort());
  auto* actorHandle = new StudioProp;
  auto actor = vtkSmartPointer<vtkActor>::New();
  actor->SetMapper(mapperHandle->mapper);
  if (body.color.isSet)
    actor->GetProperty()->SetColor(body.color.red / 255.0, body.color.green / 255.0,
                                   body.color.blue / 255.0);
  // Transparency is a percentage: 30 gives an opacity of 0.7.
  actor->GetProperty()->SetOpacity((100 - body.transparency) * 0.01);
  if (placeholder) {
    // its edges in the body's colour, unlit, so that they read as a stand-in
    actor->GetProperty()->SetRepresentationToWireframe();
    actor->GetProperty()->SetLineWidth(2);
    actor->GetProperty()->LightingOff();
  }
  double m[16];
  GUI_bodyFrameMatrix(body, m);
  actor->SetUserMatrix(toMatrix(m));
  actorHandle->prop = actor;
  renderer_->AddActor(actor);
  // The record now holds both handles. Earlier values are overwritten, so handles from a previous
  // build have to be released before this method is called again.
  body.geometryMapper = mapperHandle;
  body.bodyActor = actorHandle;
}

// The marker is in the scene as soon as it is created, with its pose and captions still to come
// from SetMarkerPose. The caller keeps the handle and ends it with ReleaseProp.
StudioProp* VTK::CreateAxesMarker() {
  auto* handle = new StudioProp;
  auto axes = vtkSmartPointer<vtkAxesActor>::New();
  axes->SetShaftTypeToCylinder();
  axes->SetTipTypeToCone();
  // black captions clear of the tips, sized with the view, readable on the light background
  axes->SetNormalizedLabelPosition(1.3, 1.3, 1.3);
  for (vtkCaptionActor2D* caption : {axes->GetXAxisCaptionActor2D(), axes->GetYAxisCaptionActor2D(),
                                     axes->GetZAxisCaptionActor2D()}) {
    caption->GetCaptionTextProperty()->SetColor(0, 0, 0);
    caption->GetCaptionTextProperty()->ItalicOff();
    caption->GetCaptionTextProperty()->ShadowOff();
    caption->GetTextActor()->SetTextScaleModeToViewport();
  }
  handle->prop = axes;
  renderer_->AddActor(axes);
  return handle;
}

StudioProp* VTK::CreateForceMarker() {
  auto* handle = new StudioProp;
  // An actor without a mapper draws nothing; it only reserves the handle and its place in the
  // scene.
  handle->prop = vtkSmartPointer<vtkActor>::New();
  renderer_->AddActor(handle->prop);
  return handle;
}

void VTK::SetMarkerPose(StudioProp* marker, const double matrix[16], const std::string captions[3],
                        const int fontSizes[3]) {
  if (marker == nullptr) return;
  // The pose applies to every kind of marker. Captions and font sizes exist only on axes actors,
  // so a force marker is finished after this step.
  marker->prop->SetUserMatrix(toMatrix(matrix));
  auto* axes = vtkAxesActor::SafeDownCast(marker->prop);
  if (axes == nullptr) return;
  axes->SetXAxisLabelText(captions[0].c_str());
  axes->SetYAxisLabelText(captions[1].c_str());
  axes->SetZAxisLabelText(captions[2].c_str());
  vtkCaptionActor2D* parts[3] = {axes->GetXAxisCaptionActor2D(), axes->GetYAxisCaptionActor2D(),
                                 axes->GetZAxisCaptionActor2D()};
  for (int i = 0; i < 3; ++i) parts[i]->GetCaptionTextProperty()->SetFontSize(fontSizes[i]);
}

void VTK::SetUserTransform(StudioProp* prop, const double matrix[16]) {
  if (prop != nullptr && prop->prop != nullptr) prop->prop->SetUserMatrix(toMatrix(matrix));
}

void VTK::SetPropOrigin(StudioProp* prop, const double origin[3]) {
  // The origin is the point about which the prop's own rotation and scaling act; the user matrix
  // is applied after it.
  if (prop != nullptr && prop->prop != nullptr)
    prop->prop->SetOrigin(origin[0], origin[1], origin[2]);
}

void VTK::AddProp(StudioProp* prop) {
  // The membership test makes a repeated call harmless, so callers need not track whether a prop
  // is in the scene.
  if (prop != nullptr && prop->prop != nullptr && !renderer_->HasViewProp(prop->prop))
    renderer_->AddViewProp(prop->prop);
}

void VTK::RemoveProp(StudioProp* prop) {
  // Takes the prop out of the scene but keeps the handle, so AddProp can bring it back.
  if (prop != nullptr && prop->prop != nullptr) renderer_->RemoveViewProp(prop->prop);
}

// Ends the handle as well: the caller's pointer is invalid afterwards. A handle that holds only a
// mapper has nothing to remove and is simply deleted.
void VTK::ReleaseProp(StudioProp* prop) {
  if (prop == nullptr) return;
  if (prop->prop != nullptr) renderer_->RemoveViewProp(prop->prop);
  delete prop;
}

void VTK::SetLook(StudioProp* prop, double ambient, double diffuse, double opacity) {
  if (prop == nullptr || prop->prop == nullptr) return;
  // Axes actors are not vtkActor objects and carry several properties, so they need their own
  // branch. Props of other types are ignored.
  if (auto* axes = vtkAxesActor::SafeDownCast(prop->prop)) {
    setAxesLook(axes, ambient, diffuse, opacity);
  } else if (auto* actor = vtkActor::SafeDownCast(prop->prop)) {
    actor->GetProperty()->SetAmbient(ambient);
    actor->GetProperty()->SetDiffuse(diffuse);
    actor->GetProperty()->SetOpacity(opacity);
  }
}

void VTK::SetAxisLabels(StudioProp* marker, bool on) {
  if (marker == nullptr) return;
  if (auto* axes = vtkAxesActor::SafeDownCast(marker->prop)) axes->SetAxisLabels(on ? 1 : 0);
}

void VTK::SetViewBackground(const StudioColour& colour) {
  renderer_->SetBackground(colour.red / 255.0, colour.green / 255.0, colour.blue / 255.0);
  Render();
}

void VTK::ShowGravityArrow(const double gravity[3]) {
  // Stored before the early return, so a vector set while the widgets are still off is shown once
  // EnableWidgets succeeds.
  for (int i = 0; i < 3; ++i) gravity_[i] = gravity[i];
  if (!widgetsEnabled_) return;
  const double length =
      std::sqrt(gravity[0] * gravity[0] + gravity[1] * gravity[1] + gravity[2] * gravity[2]);
  // With all components near zero there is no direction to show, and dividing by the length below
  // would fail, so the arrow is hidden.
  if (std::fabs(gravity[0]) < 1e-6 && std::fabs(gravity[1]) < 1e-6 &&
      std::fabs(gravity[2]) < 1e-6) {
    gravityWidget_->SetEnabled(0);
    return;
  }
  vtkNew<vtkArrowSource> arrow;
  vtkNew<vtkPolyDataMapper> mapper;
  mapper->SetInputConnection(arrow->GetOutputPort());
  vtkNew<vtkActor> actor;
  actor->SetMapper(mapper);
  actor->GetProperty()->SetColor(0, 0, 0);
  // the arrow source points along +x: turn +x into the gravity direction
  const double d[3] = {gravity[0] / length, gravity[1] / length, gravity[2] / length};
  double axis[3] = {0, -d[2], d[1]};  // x cross d
  const double sine = std::sqrt(axis[1] * axis[1] + axis[2] * axis[2]);
  // For gravity (0, 0, -9.81), d is (0, 0, -1), the axis (0, 1, 0) and the sine 1, so the angle is
  // atan2(1, 0) = 90 degrees; turning +x by that about y gives -z.
  const double angle = std::atan2(sine, d[0]) * 180.0 / 3.14159265358979323846;
  vtkNew<vtkTransform> turn;
  // A vanishing sine means gravity lies along x and the cross product gives no usable axis. Along
  // +x no turn is needed; along -x a half turn about z does it.
  if (sine > 1e-12)
    turn->RotateWXYZ(angle, axis);
  else if (d[0] < 0)
    turn->RotateWXYZ(180, 0, 0, 1);
  actor->SetUserTransform(turn);
  // The widget is off while its marker is exchanged: switching off removes the old arrow from its
  // renderer, and switching on adds the new one.
  gravityWidget_->SetEnabled(0);
  gravityWidget_->SetOrientationMarker(actor);
  gravityWidget_->SetEnabled(1);
  gravityWidget_->InteractiveOff();
}

void VTK::ShowBoundingBox(const double boxDim[3]) {
  // Box and STL share one actor slot, so whatever was shown before is removed and released first.
  HideBoundingGeometry();
  vtkNew<vtkCubeSource> box;
  // Full edge lengths; the box is centred on the world origin.
  box->SetXLength(boxDim[0]);
  box->SetYLength(boxDim[1]);
  box->SetZLength(boxDim[2]);
  vtkNew<vtkPolyDataMapper> mapper;
  mapper->SetInputConnection(box->GetOutputPort());
  boundingActor_ = vtkActor::New();
  boundingActor_->SetMapper(mapper);
  boundingActor_->GetProperty()->SetRepresentationToWireframe();
  boundingActor_->GetProperty()->SetColor(0.5, 0.5, 0.5);
  renderer_->AddActor(boundingActor_);
  // The camera is refitted to include the box, while ShowBoundingStl leaves the camera as it is.
  ResetCamera();
}

void VTK::ShowBoundingStl(const std::string& stlFile, const StudioColour& colour, double opacity) {
  HideBoundingGeometry();
  vtkNew<vtkSTLReader> reader;
  reader->SetFileName(stlFile.c_str());
  vtkNew<vtkPolyDataMapper> mapper;
  mapper->SetInputConnection(reader->GetOutputPort());
  boundingActor_ = vtkActor::New();
  boundingActor_->SetMapper(mapper);
  boundingActor_->GetProperty()->SetColor(colour.red / 255.0, colour.green / 255.0,
                                          colour.blue / 255.0);
  boundingActor_->GetProperty()->SetOpacity(opacity);
  renderer_->AddActor(boundingActor_);
}

void VTK::HideBoundingGeometry() {
  if (boundingActor_ == nullptr) return;
  renderer_->RemoveActor(boundingActor_);
  // Releases the reference taken by vtkActor::New; the null that follows keeps the destructor from
  // releasing it twice.
  boundingActor_->Delete();
  boundingActor_ = nullptr;
}

void VTK::GetCamera(double position[3], double focalPoint[3]) {
  vtkCamera* camera = renderer_->GetActiveCamera();
  camera->GetPosition(position);
  camera->GetFocalPoint(focalPoint);
}

void VTK::SetCamera(const double position[3], const double focalPoint[3]) {
  vtkCamera* camera = renderer_->GetActiveCamera();
  camera->SetPosition(position[0], position[1], position[2]);
  camera->SetFocalPoint(focalPoint[0], focalPoint[1], focalPoint[2]);
  // The stored up vector may not be at right angles to the new line of sight, so it is corrected
  // here. Zoom and redraw are left to the caller.
  camera->OrthogonalizeViewUp();
}

StudioProp* VTK::CreateForceArrow(const double colour[3]) {
  vtkNew<vtkArrowSource> source;  // length 1 along +x: tip length 0.35, radii 0.1 and 0.03
  source->SetTipResolution(12);
  source->SetShaftResolution(12);
  auto* handle = new StudioProp;
  handle->mapper = vtkSmartPointer<vtkPolyDataMapper>::New();
  handle->mapper->SetInputConnection(source->GetOutputPort());
  auto actor = vtkSmartPointer<vtkActor>::New();
  actor->SetMapper(handle->mapper);
  actor->GetProperty()->SetColor(colour[0], colour[1], colour[2]);
  // The arrow starts hidden and is not added to the renderer: the caller does that with AddProp,
  // and PlaceForceArrow makes it visible.
  actor->VisibilityOff();
  handle->prop = actor;
  return handle;
}

// Puts the arrow's tail at the point. The direction must have unit length, since it is used
// unscaled as a matrix column and the arrow's size comes from length alone.
void VTK::PlaceForceArrow(StudioProp* arrow, const double point[3], const double direction[3],
                          double length) {
  if (arrow == nullptr || arrow->prop == nullptr) return;
  // The negated comparison also catches NaN, so zero, negative and undefined lengths all hide the
  // arrow.
  if (!(length > 0) || !std::isfinite(length)) {
    arrow->prop->VisibilityOff();
    return;
  }
  // columns: the direction and two axes across it, each scaled by the length
  const double* d = direction;
  // The helper must not be nearly parallel to the direction, or the cross product would shrink
  // towards zero. It is the x axis unless |d[0]| reaches 0.9, then the y axis, which keeps ny
  // above 0.4 for a unit direction.
  const double helper[3] = {std::fabs(d[0]) < 0.9 ? 1.0 : 0.0, std::fabs(d[0]) < 0.9 ? 0.0 : 1.0,
                            0.0};
  double y[3] = {d[1] * helper[2] - d[2] * helper[1], d[2] * helper[0] - d[0] * helper[2],
                 d[0] * helper[1] - d[1] * helper[0]};
  const double ny = std::sqrt(y[0] * y[0] + y[1] * y[1] + y[2] * y[2]);
  for (double& v : y) v /= ny;
  // Completes a right-handed set: for d = (0, 0, 1) the helper is x, y becomes (0, 1, 0) and z
  // becomes (-1, 0, 0).
  const double z[3] = {d[1] * y[2] - d[2] * y[1], d[2] * y[0] - d[0] * y[2],
                       d[0] * y[1] - d[1] * y[0]};
  double m[16] = {0};
  for (int r = 0; r < 3; ++r) {
    // Scaling all three columns alike keeps the arrow's proportions: a length of 2 doubles the
    // shaft radius from 0.03 to 0.06 as well.
    m[4 * r + 0] = d[r] * length;
    m[4 * r + 1] = y[r] * length;
    m[4 * r + 2] = z[r] * length;
    m[4 * r + 3] = point[r];
  }
  m[15] = 1;
  arrow->prop->SetUserMatrix(toMatrix(m));
  // Undoes an earlier hiding, so an arrow whose length was zero reappears when it gets a valid
  // one.
  arrow->prop->VisibilityOn();
}
