/*
 * Shows the model as a tree and turns selections and context-menu commands into highlights,
 * element dialogs and deletions in the model database. One table row per leaf category ties
 * together its tree item, command identifiers, highlight kind and message texts, so menu building
 * and command decoding both work from the row's index. Commands act on the current selection, and
 * a dialog opened from here locks highlighting and the menu until it reports its end. The database
 * answers through the StudioTree methods, which add or rename items and rewrite the counts. Label
 * changes made here end in a refit of the pane's width.
 */
#include "GUI_TreeCtrl.h"

#include <wx/laywin.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/settings.h>

#include <algorithm>

#include "DATABASE.h"
#include "GUI_ElementDialogs.h"
#include "GUI_Globals.h"
#include "GUI_Message.h"
#include "GUI_Talvero.h"
#include "GUI_View.h"

// Set by the constructor and cleared by the destructor, so it is null while no tree exists.
TreeCtrl* gModelTree = nullptr;

namespace {

constexpr int kTreeId = 11900;
// Each leaf takes three consecutive identifiers from here, create, modify and delete; with
// thirteen leaves the range is 11901 to 11939. The tree's own identifier lies just below it.
constexpr int kFirstCommand = 11901;
constexpr int kPaneWidth = 200;  // the pane's width when every label fits in it
constexpr int kLabelMargin = 8;  // right of the widest label

// The leaf categories in the order of their command identifiers (create, modify, delete from
// 11901 on), with the selection's highlight kind (-1 none), the rigid bodies a create needs and
// the texts of a failed create and of the delete question.
struct Leaf {
  StudioElementKind kind;
  // A pointer to member, so that the constant table needs no tree object; it is resolved with
  // this->* on the tree in use.
  wxTreeItemId TreeCtrl::*item;
  int highlightKind;
  int minimumRigidBodies;
  // Null where minimumRigidBodies is 0, because Create reads it only after a failed body count.
  const char* preconditionMessage;
  const char* deleteQuestion;
};

// A row's position fixes its command identifiers: Gear is row 3, so its create is 11901 + 3 * 3 =
// 11910, its modify 11911 and its delete 11912. Menu and handler both compute from the index, so a
// new row needs no other identifier changes.
const Leaf kLeaves[] = {
    {StudioElementKind::RigidBody, &TreeCtrl::rigidBodiesItem, 0, 0, nullptr,
     "Do you really want to delete this rigid body?"},
    {StudioElementKind::FlexibleBody, &TreeCtrl::flexibleBodiesItem, 1, 0, nullptr,
     "Do you really want to delete this flexible body?"},
    {StudioElementKind::Constraint, &TreeCtrl::genericConstraintsItem, 2, 1,
     "No rigid bodies in database!\nUnable to apply a constraint to the system.",
     "Do you really want to delete this constraint?"},
    {StudioElementKind::Gear, &TreeCtrl::gearsItem, 2, 2,
     "Two rigid bodies are needed for a gear constraint!\nUnable to apply a constraint to the "
     "system.",
     "Do you really want to delete this gear?"},
    {StudioElementKind::Motion, &TreeCtrl::motionsItem, 2, 0, nullptr,
     "Do you really want to delete this motion?"},
    {StudioElementKind::ExtSubForce, &TreeCtrl::extSubForcesItem, 3, 1,
     "No rigid bodies in database!\nUnable to apply force to a body.",
     "Do you really want to delete this external subroutine force?"},
    {StudioElementKind::TireForce, &TreeCtrl::tireForcesItem, 3, 1,
     "One rigid body is needed for a tire force!\nUnable to apply a tire force to the system.",
     "Do you really want to delete this tire force?"},
    {StudioElementKind::GenericForce, &TreeCtrl::genericForcesItem, 3, 1,
     "No rigid bodies in database!\nUnable to apply a generic force to a body.",
     "Do you really want to delete this force element?"},
    {StudioElementKind::GenericTorque, &TreeCtrl::genericTorquesItem, 3, 1,
     "No rigid bodies in database!\nUnable to apply a generic torque to a body.",
     "Do you really want to delete this torque element?"},
    {StudioElementKind::ContactForce, &TreeCtrl::contactForcesItem, 3, 1,
     "No rigid bodies in database!\nUnable to apply a contact force to a body.",
     "Do you really want to delete this force element?"},
    {StudioElementKind::Spline, &TreeCtrl::splinesItem, 4, 0, nullptr,
     "Do you really want to delete this spline?"},
    {StudioElementKind::Parameter, &TreeCtrl::parametersItem, 4, 0, nullptr,
     "Do you really want to delete this parameter?"},
    {StudioElementKind::Measure, &TreeCtrl::measuresItem, -1, 1,
     "No rigid bodies in database!\nUnable to create a measure.",
     "Do you really want to delete this measure?"},
};
constexpr int kLeafCount = sizeof(kLeaves) / sizeof(kLeaves[0]);

// The search result is dereferenced without a test for the end, so a kind passed here must have a
// row in kLeaves.
const Leaf& leafOf(StudioElementKind kind) {
  return *std::find_if(std::begin(kLeaves), std::end(kLeaves),
                       [kind](const Leaf& leaf) { return leaf.kind == kind; });
}

wxString countLabel(const char* format, int count) { return wxString::Format(format, count); }

}  // namespace

TreeCtrl::TreeCtrl(wxWindow* parent)
    : wxTreeCtrl(parent, kTreeId, wxDefaultPosition, wxDefaultSize,
                 wxTR_HAS_BUTTONS | wxTR_LINES_AT_ROOT | wxTR_HIDE_ROOT) {
  SetName("modelTree");
  rootItem = AddRoot("Database");
  // Creates one fixed category item. These items are never deleted by this class, so the ids
  // stored in the members stay valid for the life of the tree.
  auto category = [this](const wxTreeItemId& parentItem, const char* label) {
    const wxTreeItemId item = AppendItem(parentItem, label);
    SetItemBold(item, true);
    SetItemTextColour(item, *wxBLACK);
    return item;
  };
  rigidBodiesItem = category(rootItem, "Rigid Bodies (0)");
  flexibleBodiesItem = category(rootItem, "Flexible Bodies (0)");
  constraintsItem = category(rootItem, "Constraints (0)");
  genericConstraintsItem = category(constraintsItem, "generic (0)");
  motionsItem = category(constraintsItem, "motion (0)");
  gearsItem = category(constraintsItem, "gear (0)");
  // A group is expanded only after its children are appended, as there is nothing to expand
  // before. The handlers are bound further down, so these expansions do not run them.
  Expand(constraintsItem);
  forcesTorquesItem = category(rootItem, "Forces/Torques (0)");
  genericForcesItem = category(forcesTorquesItem, "forces generic (0)");
  genericTorquesItem = category(forcesTorquesItem, "torques generic (0)");
  tireForcesItem = category(forcesTorquesItem, "tire (0)");
  contactForcesItem = category(forcesTorquesItem, "force contact (0)");
  extSubForcesItem = category(forcesTorquesItem, "external subroutine (0)");
  Expand(forcesTorquesItem);
  measuresItem = category(rootItem, "Measures (0)");
  dataObjectsItem = category(rootItem, "Data Objects (0)");
  parametersItem = category(dataObjectsItem, "parameter (0)");
  splinesItem = category(dataObjectsItem, "spline (0)");
  Expand(dataObjectsItem);

  Bind(wxEVT_TREE_SEL_CHANGED, &TreeCtrl::OnSelChanged, this, kTreeId);
  Bind(wxEVT_TREE_ITEM_RIGHT_CLICK, &TreeCtrl::OnItemRightClick, this, kTreeId);
  Bind(wxEVT_CONTEXT_MENU, &TreeCtrl::OnTreeContextMenu, this);
  Bind(wxEVT_TREE_ITEM_MENU, &TreeCtrl::OnItemMenu, this, kTreeId);
  Bind(wxEVT_TREE_ITEM_EXPANDED, &TreeCtrl::OnExpandedOrCollapsed, this, kTreeId);
  Bind(wxEVT_TREE_ITEM_COLLAPSED, &TreeCtrl::OnExpandedOrCollapsed, this, kTreeId);
  // a new height may add or remove the scroll bar beside the labels
  Bind(wxEVT_SIZE, [this](wxSizeEvent& event) {
    // Skip lets the tree do its own resizing, and the fit is postponed until that is finished. A
    // fit can resize the pane and so cause another size event; the unchanged-width test in
    // FitPaneToLabels ends that cycle.
    event.Skip();
    CallAfter([this] { FitPaneToLabels(); });
  });
  // The last identifier is inclusive, hence the minus one.
  Bind(wxEVT_MENU, &TreeCtrl::OnCommand, this, kFirstCommand, kFirstCommand + 3 * kLeafCount - 1);

  dialogOpen = false;
  gModelTree = this;
  StudioElementCounts none;
  UpdateTreeCounts(none);
  // a cleared model's label, until the next count
  SetItemText(genericForcesItem, "force generic (0)");
  // Needed again although UpdateTreeCounts has just fitted the pane, because a label was changed
  // after it.
  FitPaneToLabels();
}

TreeCtrl::~TreeCtrl() {
  // Only the tree that is registered clears the pointer, so destroying an older tree does not
  // unregister a newer one.
  if (gModelTree == this) gModelTree = nullptr;
}

wxTreeItemId TreeCtrl::CategoryItem(StudioElementKind kind) const {
  return this->*leafOf(kind).item;
}

void TreeCtrl::UpdateTreeCounts() {
  // Without a database the labels keep their last counts.
  if (gDatabase != nullptr) UpdateTreeCounts(gDatabase->CountElements());
}

// Group labels show the sum of their leaves: two generic constraints, one gear and one motion give
// "Constraints (4)". A new element kind has to be added both to its own label and to the sum of
// its group.
void TreeCtrl::UpdateTreeCounts(const StudioElementCounts& c) {
  SetItemText(rigidBodiesItem, countLabel("Rigid Bodies (%d)", c.rigidBodies));
  SetItemText(flexibleBodiesItem, countLabel("Flexible Bodies (%d)", c.flexibleBodies));
  SetItemText(constraintsItem, countLabel("Constraints (%d)", c.constraints + c.gears + c.motions));
  SetItemText(genericConstraintsItem, countLabel("generic (%d)", c.constraints));
  SetItemText(gearsItem, countLabel("gear (%d)", c.gears));
  SetItemText(motionsItem, countLabel("motion (%d)", c.motions));
  SetItemText(forcesTorquesItem, countLabel("Forces/Torques (%d)",
                                            c.genericForces + c.genericTorques + c.extSubForces +
                                                c.tireForces + c.contactForces));
  SetItemText(genericForcesItem, countLabel("forces generic (%d)", c.genericForces));
  SetItemText(genericTorquesItem, countLabel("torques generic (%d)", c.genericTorques));
  SetItemText(extSubForcesItem, countLabel("external subroutine (%d)", c.extSubForces));
  SetItemText(tireForcesItem, countLabel("tire (%d)", c.tireForces));
  SetItemText(contactForcesItem, countLabel("force contact (%d)", c.contactForces));
  SetItemText(dataObjectsItem, countLabel("Data Object (%d)", c.parameters + c.splines));
  SetItemText(parametersItem, countLabel("parameter (%d)", c.parameters));
  SetItemText(splinesItem, countLabel("spline (%d)", c.splines));
  SetItemText(measuresItem, countLabel("Measures (%d)", c.measures));
  FitPaneToLabels();
}

// Walks the shown part of the tree recursively. The root is hidden and has no label to measure,
// but its children are visited regardless; children of a collapsed item are skipped, so collapsing
// a group can narrow the pane.
int TreeCtrl::LabelsRight(const wxTreeItemId& item) const {
  int right = 0;
  wxRect rect;
  // The rectangle covers the text only and is relative to the scrolled view, so it is converted
  // back to make the result independent of scrolling. The right edge of a wxRect is its last
  // pixel: x 10 and width 50 end at 59, and the added 1 gives 60.
  if (item != rootItem && GetBoundingRect(item, rect, true))
    right = CalcUnscrolledPosition(rect.GetBottomRight()).x + 1;
  if (item == rootItem || IsExpanded(item)) {
    wxTreeItemIdValue cookie;
    for (wxTreeItemId child = GetFirstChild(item, cookie); child.IsOk();
         child = GetNextChild(item, cookie))
      right = std::max(right, LabelsRight(child));
  }
  return right;
}

void TreeCtrl::FitPaneToLabels() {
  auto* pane = wxDynamicCast(GetParent(), wxSashLayoutWindow);
  // Does nothing when the tree is not directly inside a sash window, or once the user has chosen a
  // width.
  if (pane == nullptr || paneSizedByUser) return;
  // the best size places every expanded item (and spans them in height); the widest label is
  // measured item by item, bold categories included
  InvalidateBestSize();
  // The cached best size has to be dropped before this call, or a height from before the last
  // label or expansion change could be returned.
  const int height = GetBestSize().y;
  int width = LabelsRight(rootItem) + kLabelMargin + GetWindowBorderSize().x +
              pane->GetDefaultBorderSize() + 2 * pane->GetExtraBorderSize();
  // The scroll bar allowance and the half-width limit depend on client sizes, so they are applied
  // only when the tree is on the screen.
  if (IsShownOnScreen()) {
    if (height > GetClientSize().y) width += wxSystemSettings::GetMetric(wxSYS_VSCROLL_X, this);
    width = std::min(width, pane->GetParent()->GetClientSize().x / 2);
  }
  // Applied after the upper limit, so the minimum wins in a narrow frame: with a client width of
  // 300 the limit gives 150 and this raises it to 200.
  width = std::max(width, kPaneWidth);
  // Avoids a needless layout and stops the chain of fit, layout, size event and fit again.
  if (width == paneWidth) return;
  paneWidth = width;
  pane->SetDefaultSize(wxSize(width, 2000));
  // The tree may be built before the frame's view exists; then the pane only gets its default size
  // and no layout is run.
  if (gMainFrame != nullptr && gMainFrame->viewWindow != nullptr && gView != nullptr)
    wxLayoutAlgorithm().LayoutFrame(gMainFrame, gMainFrame->viewWindow);
}

void TreeCtrl::ResetCategories() {
  // Removes the element items but leaves the category items in place, then shows the counts of a
  // default-constructed StudioElementCounts.
  for (const Leaf& leaf : kLeaves) DeleteChildren(this->*leaf.item);
  StudioElementCounts none;
  UpdateTreeCounts(none);
}

// Returns the slot that remembers which item a dialog is working on. Kinds of one group share a
// slot, which suffices because the menu is locked while a dialog is open. Flexible bodies have
// none, so callers must test for null.
wxTreeItemId* TreeCtrl::EditedItem(StudioElementKind kind) {
  switch (kind) {
    case StudioElementKind::RigidBody: return &editedRigidBodyItem;
    case StudioElementKind::FlexibleBody: return nullptr;
    case StudioElementKind::Constraint:
    case StudioElementKind::Gear:
    case StudioElementKind::Motion: return &editedConstraintItem;
    case StudioElementKind::Spline:
    case StudioElementKind::Parameter: return &editedDataObjectItem;
    case StudioElementKind::Measure: return &editedMeasureItem;
    // Covers the five force and torque kinds; a new kind without a case of its own would share
    // their slot.
    default: return &editedForceItem;
  }
}

void TreeCtrl::Upsert(StudioElementKind kind, const std::string& oldName,
                      const std::string& newName) {
  const wxTreeItemId category = CategoryItem(kind);
  const wxString name = wxString::FromUTF8(newName);
  wxTreeItemId* edited = EditedItem(kind);
  if (!oldName.empty()) {
    // The item to rename is the one Modify stored before it opened the dialog; oldName only tells
    // a rename from an addition and is not searched for.
    if (edited != nullptr && edited->IsOk()) SetItemText(*edited, name);
  } else {
    // Making the new item visible also expands its parents, so the fit below includes its label.
    EnsureVisible(AppendItem(category, name));
  }
  SortChildren(category);
  FitPaneToLabels();
}

// Compares the item itself and returns its row in kLeaves. Callers holding an element pass its
// parent. The result is -1 for an invalid id and for group items such as Forces/Torques, which
// have no row.
int TreeCtrl::LeafIndex(const wxTreeItemId& item) const {
  if (!item.IsOk()) return -1;
  for (int i = 0; i < kLeafCount; ++i)
    if (item == this->*kLeaves[i].item) return i;
  return -1;
}

void TreeCtrl::OnSelChanged(wxTreeEvent&) {
  const wxTreeItemId selected = GetSelection();
  if (!selected.IsOk() || selected == rootItem) return;
  const wxTreeItemId parent = GetItemParent(selected);
  // While a dialog is open the highlight is left alone, whatever gets selected in the tree.
  if (dialogOpen || gDatabase == nullptr) return;
  const int leaf = LeafIndex(parent);
  // The selection is an element only if its parent is a leaf category. Categories and measures,
  // whose highlight kind is -1, take the other branch and pass no name.
  if (leaf >= 0 && kLeaves[leaf].highlightKind >= 0)
    gDatabase->HighlightSelection(std::string(GetItemText(selected).utf8_str()),
                                  kLeaves[leaf].highlightKind);
  else
    gDatabase->HighlightSelection("", 0);
}

void TreeCtrl::OnItemRightClick(wxTreeEvent& event) {
  const wxTreeItemId item = event.GetItem();
  // The menu and its commands read the selection and not the clicked item, so the clicked item
  // must be selected first.
  if (item.IsOk() && item != rootItem) SelectItem(item);
}

void TreeCtrl::OnTreeContextMenu(wxContextMenuEvent& event) {
  const wxPoint position = event.GetPosition();
  // A request from the keyboard carries the default position and opens the menu at the tree's
  // corner; a mouse position is in screen coordinates, while PopupMenu expects client ones.
  ShowContextMenu(position == wxDefaultPosition ? wxPoint(0, 0) : ScreenToClient(position));
}

// The tree control of this toolkit reports a right click as an item-menu request and sends no
// context-menu event for it.
void TreeCtrl::OnItemMenu(wxTreeEvent& event) { ShowContextMenu(event.GetPoint()); }

void TreeCtrl::OnExpandedOrCollapsed(wxTreeEvent& event) {
  FitPaneToLabels();
  event.Skip();
}

void TreeCtrl::ShowContextMenu(const wxPoint& position) {
  const wxTreeItemId selected = GetSelection();
  if (!selected.IsOk() || dialogOpen || selected == rootItem) return;
  wxMenu menu;
  // A leaf category offers create, an element offers modify and delete, and a group item gets no
  // menu. For a tire force, row 6, the last two are 11901 + 18 + 1 = 11920 and 11921.
  int leaf = LeafIndex(selected);
  if (leaf >= 0) {
    menu.Append(kFirstCommand + 3 * leaf, "create");
  } else {
    leaf = LeafIndex(GetItemParent(selected));
    if (leaf < 0) return;
    menu.Append(kFirstCommand + 3 * leaf + 1, "modify");
    menu.Append(kFirstCommand + 3 * leaf + 2, "delete");
  }
  // Returns only when the menu is dismissed, which is why the menu can live on the stack.
  PopupMenu(&menu, position);
}

void TreeCtrl::OnCommand(wxCommandEvent& event) {
  // Reverses the arithmetic of ShowContextMenu: 11920 gives offset 19, row 19 / 3 = 6 for a tire
  // force, and 19 % 3 = 1 for modify.
  const int offset = event.GetId() - kFirstCommand;
  const StudioElementKind kind = kLeaves[offset / 3].kind;
  switch (offset % 3) {
    case 0: Create(kind); break;
    case 1: Modify(kind); break;
    default: Delete(kind); break;
  }
}

void TreeCtrl::Create(StudioElementKind kind) {
  const Leaf& leaf = leafOf(kind);
  if (wxTreeItemId* edited = EditedItem(kind)) *edited = GetSelection();
  // The check runs before any dialog opens: a gear needs two rigid bodies, so with one body 1 < 2
  // shows its message and ends the command.
  if (leaf.minimumRigidBodies > 0 &&
      gDatabase->CountElements().rigidBodies < leaf.minimumRigidBodies) {
    GUI_showMessage(nullptr, leaf.preconditionMessage, "Database info:", wxOK | wxICON_WARNING);
    return;
  }
  // The name is empty for a create, where Modify passes the selected label. The tree is locked
  // only if a dialog was really returned.
  openDialog = GUI_openElementDialog(kind, gMainFrameWindow(), wxString());
  if (openDialog != nullptr) dialogOpen = true;
}

void TreeCtrl::Modify(StudioElementKind kind) {
  const wxTreeItemId selected = GetSelection();
  if (!selected.IsOk()) return;
  // Remembered so that Upsert can relabel this item if the dialog changes the name.
  if (wxTreeItemId* edited = EditedItem(kind)) *edited = selected;
  openDialog = GUI_openElementDialog(kind, gMainFrameWindow(), GetItemText(selected));
  if (openDialog != nullptr) dialogOpen = true;
}

void TreeCtrl::Delete(StudioElementKind kind) {
  const wxTreeItemId selected = GetSelection();
  if (!selected.IsOk()) return;
  const wxString label = GetItemText(selected);
  // Copied as UTF-8 before the item is removed, since the label is the only link between the item
  // and its database element.
  const std::string name(label.utf8_str());
  DATABASE& db = *gDatabase;
  // the elements that would be left naming a deleted body or measure are named first
  std::vector<std::string> users;
  if (kind == StudioElementKind::RigidBody || kind == StudioElementKind::FlexibleBody)
    users = db.UsersOfBody(name);
  else if (kind == StudioElementKind::Measure)
    users = db.UsersOfMeasure(name);
  // The users are listed in front of the translated question, as in "B1 is used by J1, J2; they
  // will name an element that no longer exists." They are only reported; answering Yes does not
  // delete them here.
  wxString question = wxGetTranslation(leafOf(kind).deleteQuestion);
  if (!users.empty()) {
    std::string list;
    for (const std::string& user : users) list += (list.empty() ? "" : ", ") + user;
    question = wxString::FromUTF8(name + " is used by " + list +
                                  "; they will name an element that no longer exists.\n") +
               question;
  }
  if (GUI_showMessage(this, question, label, wxYES_NO | wxICON_QUESTION) != wxYES) return;
  // The qualified call removes the tree item; the switch below then removes the element of that
  // name from the database.
  wxTreeCtrl::Delete(selected);
  switch (kind) {
    case StudioElementKind::RigidBody: db.DeleteRigidBody(name); break;
    case StudioElementKind::FlexibleBody: {
      // Flexible bodies are removed right here. Null entries in the list are skipped, and the mesh
      // actor is released while the object that holds its pointer still exists. The counts are
      // rewritten after the erase so that they no longer include the body.
      auto found =
          std::find_if(db.flexibleBodies.begin(), db.flexibleBodies.end(),
                       [&name](const FlexibleBodyModel* b) { return b && b->name == name; });
      if (found != db.flexibleBodies.end()) {
        if (gView != nullptr) gView->ReleaseProp((*found)->meshActor);
        delete *found;
        db.flexibleBodies.erase(found);
        UpdateTreeCounts();
      }
      break;
    }
    case StudioElementKind::Constraint: db.DeleteConstraint(name); break;
    case StudioElementKind::Gear: db.DeleteGear(name); break;
    case StudioElementKind::Motion: db.DeleteMotion(name); break;
    case StudioElementKind::ExtSubForce: db.DeleteExtSubForce(name); break;
    case StudioElementKind::TireForce: db.DeleteTireForce(name); break;
    case StudioElementKind::GenericForce: db.DeleteGenericForce(name); break;
    case StudioElementKind::GenericTorque: db.DeleteGenericTorque(name); break;
    case StudioElementKind::ContactForce: db.DeleteContactForce(name); break;
    case StudioElementKind::Spline: db.DeleteSpline(name); break;
    case StudioElementKind::Parameter: db.DeleteParameter(name); break;
    case StudioElementKind::Measure: db.DeleteMeasure(name); break;
  }
}

// Unlocks the tree and forgets the dialog; without this call the context menu and highlighting
// would stay off.
void TreeCtrl::ElementDialogEnded() {
  dialogOpen = false;
  openDialog = nullptr;
  if (gDatabase != nullptr) gDatabase->FitMarkerSizes();  // the model may have grown or shrunk
}

void TreeCtrl::CloseElementDialog() {
  // The pointer is cleared straight afterwards by ElementDialogEnded, so a second call does not
  // destroy the dialog again.
  if (openDialog != nullptr) openDialog->Destroy();
  ElementDialogEnded();
}
