#pragma once

// The flexible body in the 3-D view: a surface over the nodes of its modal data (the imported
// faces, or the outer surface of the nodes' tetrahedralisation when there are none), drawn in
// the body's colour and pose, or deformed and coloured by displacement length.
#include <vector>

#include "FlexibleBodyFileImport.h"

class VTK;

class GUI_FlexBodyDisplay : public FlexibleBodyFileImport {
 public:
  explicit GUI_FlexBodyDisplay(VTK* view) : view_(view) {}
  /// Rebuilds the surface from the modal data and shows it; nothing without modal data.
  void BuildDisplay(FlexibleBodyModel& body) override;
  /// Draws the body at its display pose.
  void UpdatePose(FlexibleBodyModel& body) override;
  void SetColour(FlexibleBodyModel& body, const StudioColour& colour) override;
  /// Opacity from the transparency, wire frame or surface.
  void ApplyLook(FlexibleBodyModel& body) override;
  void Show(FlexibleBodyModel& body) override;
  /// Takes the body's surface out of the view and frees it.
  void RemoveDisplay(FlexibleBodyModel& body);
  /// Moves every node by its displacement times scale (three values per node of the modal
  /// data, in file order) and colours it by the unscaled length over 0 to maxDeformation.
  void ShowDeformation(FlexibleBodyModel& body, const std::vector<double>& displacement,
                       double scale) override;
  /// The undeformed surface in the body's colour, at its model pose.
  void ShowPlain(FlexibleBodyModel& body) override;

 private:
  VTK* view_;
};

/// Translational displacements of one mode (index into the body's mode shapes), three per
/// node of the modal data; zeros for a node or mode the shapes do not hold.
std::vector<double> GUI_modeDisplacement(const FlexibleBodyModel& body, unsigned mode);

extern GUI_FlexBodyDisplay* gFlexDisplay;
