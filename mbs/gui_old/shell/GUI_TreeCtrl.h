#pragma once

// The model tree: fixed category items whose labels carry the element counts, one item per
// element labelled with its name, and the create, modify and delete commands of its context
// menu. It is the model database's tree.
#include <wx/treectrl.h>

#include "StudioView.h"

class TreeCtrl : public wxTreeCtrl, public StudioTree {
 public:
  explicit TreeCtrl(wxWindow* parent);
  ~TreeCtrl() override;
  // the item's Delete beside the private one of an element kind
  using wxTreeCtrl::Delete;

  /// Rewrites the sixteen category labels from the model database.
  void UpdateTreeCounts();

  // StudioTree
  void Upsert(StudioElementKind kind, const std::string& oldName,
              const std::string& newName) override;
  void UpdateTreeCounts(const StudioElementCounts& counts) override;
  void ResetCategories() override;

  /// Called by an element dialog when it ends with OK or Cancel.
  void ElementDialogEnded();
  /// Destroys the element dialog opened from the tree, if one is open, and unlocks the tree.
  void CloseElementDialog();

  /// The category item of a kind.
  wxTreeItemId CategoryItem(StudioElementKind kind) const;

  /// Sizes the tree's pane to its widest shown label, so that every label reads in full (200
  /// pixels at least, half the frame at most), and lays out the frame; once the user has
  /// dragged the pane's sash, the user's width holds.
  void FitPaneToLabels();

  bool dialogOpen = false;
  bool paneSizedByUser = false;

  wxTreeItemId rootItem, rigidBodiesItem, flexibleBodiesItem, constraintsItem,
      genericConstraintsItem, motionsItem, gearsItem, forcesTorquesItem, genericForcesItem,
      genericTorquesItem, tireForcesItem, contactForcesItem, extSubForcesItem, measuresItem,
      dataObjectsItem, parametersItem, splinesItem;
  wxTreeItemId editedRigidBodyItem, editedConstraintItem, editedForceItem, editedDataObjectItem,
      editedMeasureItem;

 private:
  void OnSelChanged(wxTreeEvent& event);
  void OnItemRightClick(wxTreeEvent& event);
  void OnTreeContextMenu(wxContextMenuEvent& event);
  void OnItemMenu(wxTreeEvent& event);
  void OnExpandedOrCollapsed(wxTreeEvent& event);
  void ShowContextMenu(const wxPoint& position);
  void OnCommand(wxCommandEvent& event);

  void Create(StudioElementKind kind);
  void Modify(StudioElementKind kind);
  void Delete(StudioElementKind kind);
  wxTreeItemId* EditedItem(StudioElementKind kind);
  /// The leaf category of an item (itself or its parent), or an invalid id.
  int LeafIndex(const wxTreeItemId& item) const;
  /// The right edge of the widest label of the item and its shown descendants.
  int LabelsRight(const wxTreeItemId& item) const;

  wxWindow* openDialog = nullptr;
  int paneWidth = 0;  ///< the width last given to the pane
};

extern TreeCtrl* gModelTree;
