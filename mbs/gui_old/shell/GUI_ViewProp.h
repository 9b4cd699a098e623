#pragma once

// The 3-D view's handle of a prop (StudioView.h): the prop in the renderer and the mapper that
// feeds it. Only window code that builds or restyles props sees it.
#include <vtkPolyDataMapper.h>
#include <vtkProp3D.h>
#include <vtkSmartPointer.h>

struct StudioProp {
  vtkSmartPointer<vtkProp3D> prop;
  vtkSmartPointer<vtkPolyDataMapper> mapper;
};
