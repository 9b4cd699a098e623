/*
 * Fills a tree with the bodies, forces and measures of gDatabase and lets the user pick a leaf
 * channel as X or Y data. The constructor makes the category items once; RebuildResultTree empties
 * and refills them, and the other methods tell what an item is by comparing its ancestors with the
 * stored category ids. A pick goes from a right click or the menu key through ShowChannelMenu,
 * which records the item and its ancestors, to OnAddAsXLayer or OnAddAsYLayer, which store the
 * choice and show its path in the frame. CategoryLabels and PathOf turn items into text for the
 * value lookup.
 */
#include "TreeCtrlXYPlot.h"

#include <wx/menu.h>
#include <wx/textctrl.h>

#include "DATABASE.h"
#include "GUI_Globals.h"
#include "XYPlot.h"

namespace {

// ID_RESULT_TREE must equal the id that the frame passes to the constructor: the tree entries of
// the event table match on it, and with another id neither selections nor right clicks would
// arrive here.
enum { ID_RESULT_TREE = 12000, ID_ADD_AS_Y_LAYER = 12001, ID_ADD_AS_X_LAYER = 12002 };

// These texts become the leaf labels, and PathOf hands them on as the channel's name, so an edit
// here also changes the name that the value lookup receives.
const char* const kForceChannels[16] = {"Body1_FX", "Body1_FY", "Body1_FZ", "Body1_F_Magnitude",
                                        "Body2_FX", "Body2_FY", "Body2_FZ", "Body2_F_Magnitude",
                                        "Body1_MX", "Body1_MY", "Body1_MZ", "Body1_M_Magnitude",
                                        "Body2_MX", "Body2_MY", "Body2_MZ", "Body2_M_Magnitude"};
const char* const kTireChannels[6] = {"F_Longitudinal",   "F_Lateral",
                                      "F_Vertical",       "M_OverturningCouple",
                                      "M_ReactionTorque", "M_AligningTorque"};
const char* const kComponents[4] = {"X", "Y", "Z", "magnitude"};

wxString tr(const char* text) { return wxGetTranslation(text); }

}  // namespace

wxBEGIN_EVENT_TABLE(TreeCtrlXYPlot, wxTreeCtrl)
    EVT_TREE_SEL_CHANGED(ID_RESULT_TREE, TreeCtrlXYPlot::OnSelectionChanged)
        EVT_TREE_ITEM_RIGHT_CLICK(ID_RESULT_TREE, TreeCtrlXYPlot::OnItemRightClick)
            EVT_CONTEXT_MENU(TreeCtrlXYPlot::OnContextMenu)
                EVT_MENU(ID_ADD_AS_X_LAYER, TreeCtrlXYPlot::OnAddAsXLayer)
                    EVT_MENU(ID_ADD_AS_Y_LAYER, TreeCtrlXYPlot::OnAddAsYLayer) wxEND_EVENT_TABLE()

                        TreeCtrlXYPlot::TreeCtrlXYPlot(wxWindow* parent, wxWindowID id,
                                                       const wxPoint& pos, const wxSize& size,
                                                       long style, XYPlot* frame)
    : wxTreeCtrl(parent, id, pos, size, style), m_frame(frame) {
  // Returns the item so that its id can be kept. Later code recognises categories by id, because
  // their labels change with the counts.
  auto category = [this](const wxTreeItemId& parentItem, const char* label) {
    const wxTreeItemId item = AppendItem(parentItem, tr(label));
    SetItemBold(item, true);
    SetItemTextColour(item, *wxBLACK);
    return item;
  };
  m_rootItem = AddRoot(tr("Database"));
  m_rigidBodiesItem = category(m_rootItem, "Rigid Bodies (0)");
  m_flexibleBodiesItem = category(m_rootItem, "Flexible Bodies (0)");
  m_forcesTorquesItem = category(m_rootItem, "Forces/Torques");
  m_genericForcesItem = category(m_forcesTorquesItem, "forces generic (0)");
  m_genericTorquesItem = category(m_forcesTorquesItem, "torques generic (0)");
  m_tiresItem = category(m_forcesTorquesItem, "tire (0)");
  m_contactsItem = category(m_forcesTorquesItem, "contact (0)");
  m_extSubroutinesItem = category(m_forcesTorquesItem, "external subroutine (0)");
  // Comes after the appends, since an item without children has nothing to expand.
  Expand(m_forcesTorquesItem);
  m_measuresItem = category(m_rootItem, "Measure (0)");
}

TreeCtrlXYPlot::~TreeCtrlXYPlot() = default;

// The flags and the ids are reset together. A default-constructed wxTreeItemId fails IsOk(), and
// PathOf gives an empty text for it.
void TreeCtrlXYPlot::ClearChannelChoice() {
  m_xChannelSet = m_yChannelSet = false;
  m_xItem = m_xParent = m_xGrandparent = m_xGreatGrandparent = wxTreeItemId();
  m_yItem = m_yParent = m_yGrandparent = m_yGreatGrandparent = wxTreeItemId();
}

// Works in three stages: forget the stored leaf ids, empty the categories and set their counts to
// zero, then append what the database holds now. gDatabase must be set, as it is dereferenced
// here. A category with nothing to list keeps its zero label from the second stage.
void TreeCtrlXYPlot::RebuildResultTree() {
  // the rebuild deletes the chosen leaves: the pending choice goes with them
  ClearChannelChoice();
  m_clickedItem = m_clickedParent = m_clickedGrandparent = m_clickedGreatGrandparent =
      wxTreeItemId();
  // Brings the frame's X and Y fields back in line with the cleared choice. Both fields must exist
  // by now, which is why XYPlot builds its controls before the tree.
  if (m_frame != nullptr) m_frame->ResetDataFields();

  struct Reset {
    wxTreeItemId item;
    bool deleteChildren;
    const char* label;
  };
  // Only Forces/Torques keeps its children: they are category items made in the constructor, and
  // deleting them would leave m_genericForcesItem and its siblings referring to removed items.
  const Reset resets[] = {{m_rigidBodiesItem, true, "Rigid Bodies (0)"},
                          {m_flexibleBodiesItem, true, "Flexible Bodies (0)"},
                          {m_forcesTorquesItem, false, "Forces/Torques (0)"},
                          {m_genericForcesItem, true, "forces generic (0)"},
                          {m_genericTorquesItem, true, "torques generic (0)"},
                          {m_tiresItem, true, "tire (0)"},
                          {m_contactsItem, true, "contact (0)"},
                          {m_extSubroutinesItem, true, "external subroutine (0)"},
                          {m_measuresItem, true, "Measures (0)"}};
  for (const Reset& reset : resets) {
    if (reset.deleteChildren) DeleteChildren(reset.item);
    SetItemText(reset.item, tr(reset.label));
  }
  DATABASE& db = *gDatabase;
  auto element = [this](const wxTreeItemId& parent, const std::string& name) {
    const wxTreeItemId item = AppendItem(parent, wxString::FromUTF8(name));
    SetItemBold(item, true);
    return item;
  };

  // The list is walked twice, first for the number in the label and then for the items: three
  // bodies give "Rigid Bodies (3)".
  int rigidCount = 0;
  for (const RigidBodyRecord* r = db.rigidBodyHead; r != nullptr; r = r->next) ++rigidCount;
  if (rigidCount > 0) {
    SetItemText(m_rigidBodiesItem, wxString::Format(tr("Rigid Bodies (%d)"), rigidCount));
    for (const RigidBodyRecord* r = db.rigidBodyHead; r != nullptr; r = r->next)
      appendBodyGroups(element(m_rigidBodiesItem, r->name), 0, false);
  }
  if (!db.flexibleBodies.empty()) {
    SetItemText(m_flexibleBodiesItem, wxString::Format(tr("Flexible Bodies (%d)"),
                                                       static_cast<int>(db.flexibleBodies.size())));
    for (std::size_t i = 0; i < db.flexibleBodies.size(); ++i) {
      // the mode count of the body's state-result rows, when it has rows
      int modes = 0;
      // The row is used only when it is not negative and lies inside stateResults. The sign is
      // tested before the cast, because -1 as a size_t would be a huge number. Otherwise modes
      // stays 0 and the modal groups get no leaves.
      const int row = db.ResultRowOfBody(db.flexibleBodies[i]->name);
      if (db.stateResultsLoaded && row >= 0 &&
          static_cast<std::size_t>(row) < db.stateResults.size())
        modes = db.stateResults[row].modeCount;
      appendBodyGroups(element(m_flexibleBodiesItem, db.flexibleBodies[i]->name), modes, true);
    }
  }
  if (db.forceResultsLoaded) {
    // The deduced pointer type lets one lambda walk lists of different record types, which need
    // only name and next. An empty list returns before the label is touched. A tire gets 6 leaves,
    // any other force 16.
    auto fill = [&](const wxTreeItemId& category, const char* format, auto* head, bool tire) {
      int count = 0;
      for (auto* r = head; r != nullptr; r = r->next) ++count;
      if (count == 0) return;
      SetItemText(category, wxString::Format(tr(format), count));
      for (auto* r = head; r != nullptr; r = r->next) {
        const wxTreeItemId force = element(category, r->name);
        if (tire)
          for (const char* channel : kTireChannels) AppendItem(force, tr(channel));
        else
          for (const char* channel : kForceChannels) AppendItem(force, tr(channel));
      }
    };
    fill(m_genericForcesItem, "forces_generic (%d)", db.genericForceHead, false);
    fill(m_genericTorquesItem, "torques generic (%d)", db.genericTorqueHead, false);
    fill(m_tiresItem, "tire (%d)", db.tireForceHead, true);
    fill(m_contactsItem, "contact (%d)", db.contactForceHead, false);
    fill(m_extSubroutinesItem, "external subroutine (%d)", db.extSubForceHead, false);
  }
  // A measure gets the single leaf "Value", which puts its channel at the same depth as a force
  // channel: leaf, element, category. ShowChannelMenu depends on that depth.
  if (db.measureResultsLoaded && db.measureHead != nullptr) {
    int count = 0;
    for (const MeasureRecord* m = db.measureHead; m != nullptr; m = m->next) ++count;
    SetItemText(m_measuresItem, wxString::Format(tr("Measure (%d)"), count));
    for (const MeasureRecord* m = db.measureHead; m != nullptr; m = m->next)
      AppendItem(element(m_measuresItem, m->name), tr("Value"));
  }
  // Repaints at once instead of waiting for the next paint event.
  Update();
}

// Adds two levels below the body, groups and their leaves, so a body channel lies one level deeper
// than a force channel. The velocity flag also governs CM_omega and modal_vel, the acceleration
// flag CM_alpha and modal_acc. A rigid body returns before the modal groups.
void TreeCtrlXYPlot::appendBodyGroups(const wxTreeItemId& body, int modeCount, bool flexible) {
  const DATABASE& db = *gDatabase;
  auto group = [&](const char* label, bool listed) {
    if (!listed) return;
    const wxTreeItemId item = AppendItem(body, tr(label));
    for (const char* component : kComponents) AppendItem(item, tr(component));
  };
  group("CM_position", true);
  group("CM_velocity", db.velocityResultsLoaded);
  group("CM_acceleration", db.accelerationResultsLoaded);
  group("CM_omega", db.velocityResultsLoaded);
  group("CM_alpha", db.accelerationResultsLoaded);
  if (!flexible) return;
  auto modal = [&](const char* label, bool listed) {
    if (!listed) return;
    const wxTreeItemId item = AppendItem(body, tr(label));
    // Mode numbers start at 1: a modeCount of 3 gives "mode 1" to "mode 3", and 0 gives none.
    for (int k = 1; k <= modeCount; ++k) AppendItem(item, wxString::Format(tr("mode %d"), k));
  };
  modal("modal_coord", true);
  modal("modal_vel", db.velocityResultsLoaded);
  modal("modal_acc", db.accelerationResultsLoaded);
}

// Reads the labels at call time, counts included, so that a category has the same text here as in
// PathOf, for example "tire (2)". The initialisers follow the field order of XYCategoryLabels; as
// they are all strings, the compiler would not notice a swap.
XYCategoryLabels TreeCtrlXYPlot::CategoryLabels() const {
  auto text = [this](const wxTreeItemId& item) {
    return std::string(GetItemText(item).utf8_str());
  };
  return {text(m_measuresItem),      text(m_rigidBodiesItem),    text(m_flexibleBodiesItem),
          text(m_genericForcesItem), text(m_genericTorquesItem), text(m_tiresItem),
          text(m_contactsItem),      text(m_extSubroutinesItem)};
}

// The X leaf of a rigid body gives "X", "CM_position", the body's name and "Rigid Bodies (3)". An
// invalid id gives an empty string without asking the tree.
XYChannelPath TreeCtrlXYPlot::PathOf(const wxTreeItemId& item, const wxTreeItemId& parent,
                                     const wxTreeItemId& grandparent,
                                     const wxTreeItemId& greatGrandparent) const {
  auto text = [this](const wxTreeItemId& id) {
    return id.IsOk() ? std::string(GetItemText(id).utf8_str()) : std::string();
  };
  return {text(item), text(parent), text(grandparent), text(greatGrandparent)};
}

// An invalid id stays invalid, so calls can be chained past the root without handing GetItemParent
// a bad item.
wxTreeItemId TreeCtrlXYPlot::parentOf(const wxTreeItemId& item) const {
  return item.IsOk() ? GetItemParent(item) : wxTreeItemId();
}

// m_clickedItem must be set first; each line then builds on the one before it.
void TreeCtrlXYPlot::takeClickedAncestors() {
  m_clickedParent = parentOf(m_clickedItem);
  m_clickedGrandparent = parentOf(m_clickedParent);
  m_clickedGreatGrandparent = parentOf(m_clickedGrandparent);
}

// Covers three levels only. A force channel therefore shows its category, as in "tire
// (1)/Tire_A/F_Lateral", while a body channel starts at the body, as in "Body_A/CM_position/X".
wxString TreeCtrlXYPlot::clickedPath() const {
  auto text = [this](const wxTreeItemId& id) { return id.IsOk() ? GetItemText(id) : wxString(); };
  return wxString::Format("%s/%s/%s", text(m_clickedGrandparent), text(m_clickedParent),
                          text(m_clickedItem));
}

void TreeCtrlXYPlot::OnItemRightClick(wxTreeEvent& event) {
  m_clickedItem = event.GetItem();
  if (!m_clickedItem.IsOk() || m_clickedItem == m_rootItem) return;
  // ShowChannelMenu and the add handlers work on the selection, so the item under the mouse has to
  // be selected before the menu opens.
  SelectItem(m_clickedItem);
  takeClickedAncestors();
  // the handled click makes no context menu event of its own: the menu is shown here
  ShowChannelMenu(event.GetPoint());
}

// Shift+F10 and the menu key
void TreeCtrlXYPlot::OnContextMenu(wxContextMenuEvent& event) {
  // A request from the keyboard carries wxDefaultPosition and gets a fixed spot near the top left
  // corner. A mouse position is in screen coordinates, while PopupMenu expects client ones.
  const wxPoint at = event.GetPosition();
  ShowChannelMenu(at == wxDefaultPosition ? wxPoint(10, 10) : ScreenToClient(at));
}

// Starts from the selection, so mouse and keyboard share one path. The clicked ids set here are
// the ones clickedPath() reads when a menu entry is chosen.
void TreeCtrlXYPlot::ShowChannelMenu(const wxPoint& at) {
  m_clickedItem = GetSelection();
  if (!m_clickedItem.IsOk() || m_clickedItem == m_rigidBodiesItem ||
      m_clickedItem == m_flexibleBodiesItem || m_clickedItem == m_measuresItem ||
      m_clickedItem == m_forcesTorquesItem || m_clickedItem == m_rootItem)
    return;
  takeClickedAncestors();
  // A body channel has its category as great-grandparent. A group such as CM_position has it as
  // grandparent, matches neither test and gets no menu.
  const bool bodyChannel =
      m_clickedGreatGrandparent.IsOk() && (m_clickedGreatGrandparent == m_rigidBodiesItem ||
                                           m_clickedGreatGrandparent == m_flexibleBodiesItem);
  const wxTreeItemId& g = m_clickedGrandparent;
  // Force and measure channels have their category as grandparent. A force item itself has
  // Forces/Torques there, which is not in this list, so it gets no menu.
  const bool otherChannel =
      g.IsOk() && (g == m_measuresItem || g == m_genericForcesItem || g == m_genericTorquesItem ||
                   g == m_tiresItem || g == m_contactsItem || g == m_extSubroutinesItem);
  if (!bodyChannel && !otherChannel) return;
  wxMenu menu;
  menu.Append(ID_ADD_AS_Y_LAYER, tr("Add as Y-Layer"));
  menu.Append(ID_ADD_AS_X_LAYER, tr("Add as X-Layer"));
  // PopupMenu returns only once the menu is closed, so the local wxMenu lives long enough.
  PopupMenu(&menu, at);
}

// Keeps the leaf and three ancestors, since GetResultValue takes all four ids; the text in the
// frame only shows the choice. The ids hold until the next rebuild deletes the leaves.
void TreeCtrlXYPlot::OnAddAsXLayer(wxCommandEvent&) {
  if (!GetSelection().IsOk()) return;
  m_xChannelSet = true;
  m_xItem = GetSelection();
  m_xParent = parentOf(m_xItem);
  m_xGrandparent = parentOf(m_xParent);
  m_xGreatGrandparent = parentOf(m_xGrandparent);
  m_frame->m_xDataText->SetValue(clickedPath());
  m_frame->m_xDataText->Refresh();
}

void TreeCtrlXYPlot::OnAddAsYLayer(wxCommandEvent&) {
  if (!GetSelection().IsOk()) return;
  m_yChannelSet = true;
  m_yItem = GetSelection();
  m_yParent = parentOf(m_yItem);
  m_yGrandparent = parentOf(m_yParent);
  m_yGreatGrandparent = parentOf(m_yGrandparent);
  // The path also goes into the new layer's name field as a starting name, replacing what was
  // there; the user can still edit it.
  const wxString path = clickedPath();
  m_frame->m_yDataText->SetValue(path);
  m_frame->m_yDataText->Refresh();
  m_frame->m_newLayerNameText->SetValue(path);
  m_frame->m_newLayerNameText->Refresh();
}

// Only the direct parent decides. The name of a rigid body goes out with 0, of a flexible body
// with 1, and of a generic force, generic torque, tire or external subroutine with 3. A channel
// leaf, a category, a contact or a measure ends in the last branch with an empty name.
void TreeCtrlXYPlot::OnSelectionChanged(wxTreeEvent&) {
  const wxTreeItemId selected = GetSelection();
  if (!selected.IsOk() || selected == m_rootItem || gDatabase == nullptr) return;
  const wxTreeItemId parent = GetItemParent(selected);
  const std::string label(GetItemText(selected).utf8_str());
  if (parent == m_rigidBodiesItem)
    gDatabase->HighlightSelection(label, 0);
  else if (parent == m_flexibleBodiesItem)
    gDatabase->HighlightSelection(label, 1);
  else if (parent == m_genericForcesItem || parent == m_genericTorquesItem ||
           parent == m_tiresItem || parent == m_extSubroutinesItem)
    gDatabase->HighlightSelection(label, 3);
  else
    gDatabase->HighlightSelection("", 0);
}
