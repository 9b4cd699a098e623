/*
 * Creates an empty mesh, or copies one by rebuilding its containers and filling them element by
 * element. The nodes come first, because the label mapper is built over the copied container.
 */
#include "FeLib_Mesh.h"

FeLib_Mesh::FeLib_Mesh()
    : nodeContainer(std::make_unique<FeLib_FeNodeContainer>()),
      elementContainer(std::make_unique<FeLib_FeElementContainer>(1000)) {}

FeLib_Mesh::FeLib_Mesh(const FeLib_Mesh& source) : FeLib_Item(source) {
  if (source.nodeContainer) {
    nodeContainer = std::make_unique<FeLib_FeNodeContainer>(*source.nodeContainer);
    // The mapper refers to the copied nodes and is made even when the source has none.
    nodeLabelMapper = std::make_unique<FeLib_FeNodeLabel2NodeIndexMapper>(*nodeContainer);
  } else {
    nodeContainer = std::make_unique<FeLib_FeNodeContainer>();
  }
  // Without source elements the container stays null, whereas missing nodes give an empty
  // container, so users of a copy must test elementContainer.
  if (!source.elementContainer) return;
  const auto& sourceElements = source.elementContainer->elements;
  elementContainer =
      std::make_unique<FeLib_FeElementContainer>(static_cast<unsigned>(sourceElements.size()));
  for (const FeLib_FeElement* from : sourceElements) {
    auto* element = new FeLib_FeElement();
    element->label = from->label;
    element->attribute = from->attribute;
    // the node-label count is kept as a 16-bit number
    const std::size_t count = from->nodeLabels.size() % 65536;
    // A list of 65537 labels keeps just its first one, since 65537 % 65536 = 1.
    element->nodeLabels.assign(from->nodeLabels.begin(),
                               from->nodeLabels.begin() + static_cast<std::ptrdiff_t>(count));
    elementContainer->addElement(element);
  }
}
