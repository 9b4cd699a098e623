#pragma once

// The result tree of the XY plot window: category items made once, below them the imported
// bodies, forces and measures with their channels (rebuilt from the model database), and the
// context menu by which a channel becomes the Y or the X data of the next layer. Items carry
// only their text; a channel is named by its text and those of its three ancestors.
#include <wx/treectrl.h>

#include "XYResultValue.h"

class XYPlot;

class TreeCtrlXYPlot : public wxTreeCtrl {
 public:
  TreeCtrlXYPlot(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size,
                 long style, XYPlot* frame);
  ~TreeCtrlXYPlot() override;

  /// Empties the categories and fills them again from the model database.
  void RebuildResultTree();
  /// The current labels of the category items.
  XYCategoryLabels CategoryLabels() const;
  /// The texts of an item and of its parent, grandparent and great-grandparent.
  XYChannelPath PathOf(const wxTreeItemId& item, const wxTreeItemId& parent,
                       const wxTreeItemId& grandparent, const wxTreeItemId& greatGrandparent) const;
  /// Forgets both channel choices (after a layer was made, or when a rebuild deleted them).
  void ClearChannelChoice();

  bool m_yChannelSet = false;
  bool m_xChannelSet = false;
  wxTreeItemId m_rigidBodiesItem, m_flexibleBodiesItem, m_forcesTorquesItem, m_genericForcesItem,
      m_genericTorquesItem, m_tiresItem, m_contactsItem, m_extSubroutinesItem, m_measuresItem;
  wxTreeItemId m_clickedItem, m_clickedParent, m_clickedGrandparent, m_clickedGreatGrandparent;
  wxTreeItemId m_xGreatGrandparent, m_xGrandparent, m_xParent, m_xItem;
  wxTreeItemId m_yGreatGrandparent, m_yGrandparent, m_yParent, m_yItem;

 private:
  void OnSelectionChanged(wxTreeEvent& event);
  void OnItemRightClick(wxTreeEvent& event);
  void OnContextMenu(wxContextMenuEvent& event);
  /// The menu of the selected channel at `at` (client coordinates); nothing for a category.
  void ShowChannelMenu(const wxPoint& at);
  void OnAddAsXLayer(wxCommandEvent& event);
  void OnAddAsYLayer(wxCommandEvent& event);
  wxTreeItemId parentOf(const wxTreeItemId& item) const;
  void takeClickedAncestors();
  wxString clickedPath() const;
  void appendBodyGroups(const wxTreeItemId& body, int modeCount, bool flexible);

  XYPlot* m_frame;
  wxTreeItemId m_rootItem;
  wxDECLARE_EVENT_TABLE();
};
