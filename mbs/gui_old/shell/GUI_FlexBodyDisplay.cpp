/*
 * Draws flexible bodies in the 3-D view. BuildDisplay turns the nodes and faces of a body into one
 * VTK surface and hangs it on the body as meshActor; the other methods find that surface or its
 * actor through the body and change it in place. Point i of the surface is node i of the container
 * throughout, and faces, hull and deformation all rely on this. Colour and look can be set on a
 * body before it has an actor, since BuildDisplay applies the stored values.
 */
#include "GUI_FlexBodyDisplay.h"

#include <vtkActor.h>
#include <vtkCellArray.h>
#include <vtkDataSetSurfaceFilter.h>
#include <vtkDelaunay3D.h>
#include <vtkFloatArray.h>
#include <vtkIdTypeArray.h>
#include <vtkLookupTable.h>
#include <vtkMatrix4x4.h>
#include <vtkPointData.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>
#include <vtkProperty.h>
#include <vtkRenderer.h>
#include <vtkSmartPointer.h>

#include <algorithm>
#include <cmath>

#include "FeLib_FeElementContainer.h"
#include "FeLib_Mesh.h"
#include "FeLib_MtxContent.h"
#include "FlexibleBodyModel.h"
#include "GUI_View.h"
#include "GUI_ViewProp.h"

// Null until start-up points it at the display object, which it does not own.
GUI_FlexBodyDisplay* gFlexDisplay = nullptr;

namespace {

// Points go in by container order, which makes the point number the node index. Skipping a node
// here would shift all later ones and attach faces and displacements to the wrong nodes.
vtkSmartPointer<vtkPoints> nodePoints(const FeLib_MtxContent& content) {
  auto points = vtkSmartPointer<vtkPoints>::New();
  for (const FeLib_FeNode* node : content.nodeContainer->nodes)
    points->InsertNextPoint(node->x, node->y, node->z);
  return points;
}

// Triangles of the faces whose three labels all name nodes; point i is node i.
vtkSmartPointer<vtkCellArray> faceCells(const FeLib_MtxContent& content, const FeLib_Mesh& mesh) {
  auto cells = vtkSmartPointer<vtkCellArray>::New();
  const auto count = static_cast<int32_t>(content.nodeContainer->nodes.size());
  for (const FeLib_FeElement* face : mesh.elementContainer->elements) {
    vtkIdType ids[3];
    int found = 0;
    for (int32_t label : face->nodeLabels) {
      const int32_t index = content.nodeLabelMapper->getNodeIndex(static_cast<uint32_t>(label));
      // Labels without a node are dropped, which leaves fewer than three ids and so no triangle.
      // The test on found keeps ids from overrunning if more than three labels resolve.
      if (index >= 0 && index < count && found < 3) ids[found++] = index;
    }
    if (found == 3) cells->InsertNextCell(3, ids);
  }
  return cells;
}

// The outer surface of the tetrahedralised nodes, over the original point numbers.
vtkSmartPointer<vtkCellArray> hullCells(vtkPoints* points) {
  auto cells = vtkSmartPointer<vtkCellArray>::New();
  // A tetrahedron needs four points.
  if (points->GetNumberOfPoints() < 4) return cells;
  auto cloud = vtkSmartPointer<vtkPolyData>::New();
  cloud->SetPoints(points);
  auto delaunay = vtkSmartPointer<vtkDelaunay3D>::New();
  delaunay->SetInputData(cloud);
  auto surface = vtkSmartPointer<vtkDataSetSurfaceFilter>::New();
  surface->SetInputConnection(delaunay->GetOutputPort());
  // The filter numbers its output points anew, so each carries its original number along. If
  // output point 0 came from node 5, a triangle (0, 1, 2) is stored below with 5 as its first
  // corner.
  surface->PassThroughPointIdsOn();
  surface->Update();
  vtkPolyData* out = surface->GetOutput();
  auto* original = vtkIdTypeArray::SafeDownCast(
      out->GetPointData()->GetArray(surface->GetOriginalPointIdsName()));
  // Without the original numbers the triangles cannot be mapped back; the empty result makes
  // BuildDisplay draw points.
  if (original == nullptr) return cells;
  vtkCellArray* polys = out->GetPolys();
  polys->InitTraversal();
  vtkIdType n = 0;
  const vtkIdType* ids = nullptr;
  while (polys->GetNextCell(n, ids)) {
    std::vector<vtkIdType> mapped(static_cast<std::size_t>(n));
    for (vtkIdType k = 0; k < n; ++k) mapped[k] = original->GetValue(ids[k]);
    cells->InsertNextCell(n, mapped.data());
  }
  return cells;
}

// Gives null for a body that has no display yet, so callers need just one test.
vtkActor* actorOf(const FlexibleBodyModel& body) {
  return body.meshActor ? vtkActor::SafeDownCast(body.meshActor->prop) : nullptr;
}

// This is the very data the mapper draws, so changes to its points show in the view.
vtkPolyData* surfaceOf(const FlexibleBodyModel& body) {
  return body.meshActor && body.meshActor->mapper
             ? vtkPolyData::SafeDownCast(body.meshActor->mapper->GetInput())
             : nullptr;
}

}  // namespace

void GUI_FlexBodyDisplay::BuildDisplay(FlexibleBodyModel& body) {
  if (!body.mtxContent) return;
  // Takes the old actor out of the view before meshActor is overwritten. It comes after the
  // content check, so a body without content keeps the display it has.
  RemoveDisplay(body);
  const FeLib_MtxContent& content = *body.mtxContent;
  auto surface = vtkSmartPointer<vtkPolyData>::New();
  surface->SetPoints(nodePoints(content));
  vtkSmartPointer<vtkCellArray> cells;
  // The hull is used only when there are no faces at all. If faces exist but none of their labels
  // resolve, the body is drawn as points.
  if (body.faces && !body.faces->elementContainer->elements.empty())
    cells = faceCells(content, *body.faces);
  else
    cells = hullCells(surface->GetPoints());
  surface->SetPolys(cells);
  if (cells->GetNumberOfCells() == 0) {
    // nodes on a line or in a plane have no hull: they are drawn as points
    auto vertices = vtkSmartPointer<vtkCellArray>::New();
    for (vtkIdType i = 0; i < surface->GetNumberOfPoints(); ++i) vertices->InsertNextCell(1, &i);
    surface->SetVerts(vertices);
  }
  auto* handle = new StudioProp;
  handle->mapper = vtkSmartPointer<vtkPolyDataMapper>::New();
  handle->mapper->SetInputData(surface);
  handle->mapper->ScalarVisibilityOff();
  auto actor = vtkSmartPointer<vtkActor>::New();
  actor->SetMapper(handle->mapper);
  actor->GetProperty()->SetPointSize(8);
  actor->GetProperty()->RenderPointsAsSpheresOn();
  handle->prop = actor;
  // Must be set before the next three calls, which reach the actor through it.
  body.meshActor = handle;
  SetColour(body, body.color);
  ApplyLook(body);
  UpdatePose(body);
  view_->AddProp(handle);
  view_->Render();
  view_->ResetCamera();
  view_->Render();
}

void GUI_FlexBodyDisplay::RemoveDisplay(FlexibleBodyModel& body) {
  if (body.meshActor == nullptr) return;
  view_->ReleaseProp(body.meshActor);
  // Cleared at once, so later calls see a body without display and a second removal does nothing.
  body.meshActor = nullptr;
  view_->Render();
}

// The axes form the columns of the matrix and the position its last column. With unit axes and
// position (10, 0, 0), node (1, 2, 3) appears at (11, 2, 3). The points themselves stay in body
// coordinates.
void GUI_FlexBodyDisplay::UpdatePose(FlexibleBodyModel& body) {
  if (vtkActor* actor = actorOf(body)) {
    auto m = vtkSmartPointer<vtkMatrix4x4>::New();
    for (int i = 0; i < 3; ++i) {
      m->SetElement(i, 0, body.displayXAxis[i]);
      m->SetElement(i, 1, body.displayYAxis[i]);
      m->SetElement(i, 2, body.displayZAxis[i]);
      m->SetElement(i, 3, body.displayPosition[i]);
    }
    actor->SetUserMatrix(m);
    actor->Modified();
  }
  view_->Render();
}

void GUI_FlexBodyDisplay::SetColour(FlexibleBodyModel& body, const StudioColour& colour) {
  // Stored even without an actor. VTK takes colour parts from 0 to 1, so 51 becomes 0.2.
  body.color = colour;
  if (vtkActor* actor = actorOf(body))
    actor->GetProperty()->SetColor(colour.red / 255.0, colour.green / 255.0, colour.blue / 255.0);
  view_->Render();
}

void GUI_FlexBodyDisplay::ApplyLook(FlexibleBodyModel& body) {
  if (vtkActor* actor = actorOf(body)) {
    // Transparency is a percentage: 30 gives an opacity of 0.7.
    actor->GetProperty()->SetOpacity((100 - body.transparency) * 0.01);
    if (body.showAsWireframe)
      actor->GetProperty()->SetRepresentationToWireframe();
    else
      actor->GetProperty()->SetRepresentationToSurface();
  }
  view_->Render();
}

void GUI_FlexBodyDisplay::Show(FlexibleBodyModel& body) {
  view_->AddProp(body.meshActor);
  view_->Render();
  view_->ResetCamera();
  view_->Render();
}

void GUI_FlexBodyDisplay::ShowDeformation(FlexibleBodyModel& body,
                                          const std::vector<double>& displacement, double scale) {
  vtkPolyData* surface = surfaceOf(body);
  if (surface == nullptr || !body.mtxContent) return;
  const auto& nodes = body.mtxContent->nodeContainer->nodes;
  // Three values per node are needed, in container order: 2 nodes take 6. Any mismatch leaves the
  // picture as it is.
  if (displacement.size() != 3 * nodes.size() ||
      surface->GetNumberOfPoints() != static_cast<vtkIdType>(nodes.size()))
    return;
  auto lengths = vtkSmartPointer<vtkFloatArray>::New();
  lengths->SetNumberOfComponents(1);
  lengths->SetNumberOfTuples(static_cast<vtkIdType>(nodes.size()));
  vtkPoints* points = surface->GetPoints();
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    const double* d = &displacement[3 * i];
    // Starts from the stored node coordinates, not from the current points, so repeated calls do
    // not add up.
    points->SetPoint(static_cast<vtkIdType>(i), nodes[i]->x + scale * d[0],
                     nodes[i]->y + scale * d[1], nodes[i]->z + scale * d[2]);
    // The colour follows the unscaled length: (3, 4, 0) with scale 10 moves the point by 50 but is
    // coloured as 5.
    lengths->SetValue(static_cast<vtkIdType>(i),
                      static_cast<float>(std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2])));
  }
  // SetPoint does not mark the points as changed; without this call VTK could go on drawing the
  // old shape.
  points->Modified();
  surface->GetPointData()->SetScalars(lengths);
  vtkPolyDataMapper* mapper = body.meshActor->mapper;
  // BuildDisplay and ShowPlain switch the scalars off, so the table is built for the first
  // deformed picture after either and then reused.
  if (mapper->GetLookupTable() == nullptr || !mapper->GetScalarVisibility()) {
    auto table = vtkSmartPointer<vtkLookupTable>::New();
    // Runs from blue for no displacement to red for the largest.
    table->SetHueRange(0.6667, 0.0);
    table->SetNumberOfColors(256);
    table->Build();
    mapper->SetLookupTable(table);
  }
  // The range ends at the body's maxDeformation, not at the maximum of this picture, so a length
  // keeps its colour from one picture to the next while that value stands.
  mapper->SetScalarRange(0.0, body.maxDeformation);
  mapper->SetScalarModeToUsePointData();
  mapper->SetColorModeToMapScalars();
  mapper->ScalarVisibilityOn();
  // Comes last because it also renders the view.
  UpdatePose(body);
}

void GUI_FlexBodyDisplay::ShowPlain(FlexibleBodyModel& body) {
  vtkPolyData* surface = surfaceOf(body);
  if (surface != nullptr && body.mtxContent) {
    const auto& nodes = body.mtxContent->nodeContainer->nodes;
    vtkPoints* points = surface->GetPoints();
    // If the counts differ the points stay where they are, but the colouring is still switched
    // off.
    if (points->GetNumberOfPoints() == static_cast<vtkIdType>(nodes.size()))
      for (std::size_t i = 0; i < nodes.size(); ++i)
        points->SetPoint(static_cast<vtkIdType>(i), nodes[i]->x, nodes[i]->y, nodes[i]->z);
    points->Modified();
    body.meshActor->mapper->ScalarVisibilityOff();
  }
  FlexibleBodyImport::ShowPlain(body);
}

// Returns x, y, z for each node in container order, the layout ShowDeformation expects. Without
// content the result is empty; an unknown mode gives zeros, which is the undeformed shape.
std::vector<double> GUI_modeDisplacement(const FlexibleBodyModel& body, unsigned mode) {
  std::vector<double> d;
  if (!body.mtxContent) return d;
  const auto& nodes = body.mtxContent->nodeContainer->nodes;
  d.assign(3 * nodes.size(), 0.0);
  const FeLib_FeModes* modes = body.mtxContent->modes.get();
  if (modes == nullptr || mode >= FeLib_FeDisplacementShapes::getNumOfShapes(modes)) return d;
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    MBM_GeneralDenseMatrix rows(1, 1);  // stays 1 x 1 for a node without rows
    modes->getNodeShapeRows(nodes[i]->label, &rows);
    // Three rows and a column for this mode must exist before they are read. A node that fails
    // this keeps its zeros and stays at rest.
    if (rows.numRows < 3 || rows.numCols <= mode) continue;
    for (unsigned k = 0; k < 3; ++k) d[3 * i + k] = rows.getValue(k, mode);
  }
  return d;
}
