#pragma once

#include <string>

#include "MBS_Item.h"

class IO_DataModelBlock;
class MBS_Model;
class MBS_ModelPhysicalDofVector;

/// Base of every model element (body, external constraint, force, measure, data object, actor):
/// identifier and lower-cased label of the defining block, the "active" flag and the owning
/// model, to which every error text is forwarded.
class MBS_ModelObject : public MBS_Item {
 public:
  /// Takes identifier and name of the block (null: both empty) and reads "active" when the
  /// block has it. The block's error text is left to the derived constructor.
  MBS_ModelObject(IO_DataModelBlock* block, MBS_Model* owner);
  MBS_ModelObject(const MBS_ModelObject&) = default;
  MBS_ModelObject& operator=(const MBS_ModelObject&) = default;

  std::string getClassName() const override { return "MBS_ModelObject"; }
  /// Appends the text here, then passes a copy to the owner.
  void appendErrorString(const std::string& text) override;
  /// Appends the text here, then passes the same pointer to the owner.
  void appendErrorString(std::string* text) override;
  ~MBS_ModelObject() override = default;

  /// Replaces the label by the block's name as written (not lower-cased) and re-reads "active";
  /// the identifier stays. A null block does nothing.
  virtual void modifyModelElement(IO_DataModelBlock* block);
  /// Nothing in the base.
  virtual void getDataModelOfObject(MBS_ModelPhysicalDofVector* q, IO_DataModelBlock* block);
  /// start + bodyID + " of <identifier>" + "!\n"; without an identifier start + bodyID + "!\n".
  std::string bodyNotFoundText(const std::string& start, const std::string& bodyID) const;

  /// "active", default true
  bool active;
  /// identifier of the defining block
  std::string identifier;
  /// block name in lower case (ASCII); lookups by label compare it with a lower-cased key
  std::string label;
  /// the model that created the element; not owned
  MBS_Model* owner;
};
