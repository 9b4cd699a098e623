/*
 * Holds the data of a modal file and turns its raw mode tables into a shape matrix. The node
 * container is the base: the label mapper, the subset and the modes are built over it, so both the
 * copy constructor and buildModeShapes set them up after the nodes are in place. A change to the
 * node list therefore calls for building these three again.
 */
#include "FeLib_MtxContent.h"

FeLib_MtxContent::FeLib_MtxContent()
    : nodeContainer(std::make_unique<FeLib_FeNodeContainer>()),
      nodeSubset(std::make_unique<FeLib_FeNodeSubset>(*nodeContainer, "")) {}

FeLib_MtxContent::FeLib_MtxContent(const FeLib_MtxContent& source) : FeLib_Item(source) {
  mass = source.mass;
  for (int k = 0; k < 3; ++k) firstMassMoment[k] = source.firstMassMoment[k];
  // The copy has four unit names whatever the source holds; names the source lacks stay empty
  // strings.
  unitNames.resize(4);
  for (std::size_t k = 0; k < 4 && k < source.unitNames.size(); ++k)
    unitNames[k] = source.unitNames[k];
  for (std::size_t k = 0; k < invariants.size(); ++k)
    if (source.invariants[k])
      invariants[k] = std::make_unique<MBM_GeneralDenseMatrix>(*source.invariants[k]);
  if (source.stiffness) stiffness = std::make_unique<MBM_GeneralDenseMatrix>(*source.stiffness);
  nodeContainer = source.nodeContainer
                      ? std::make_unique<FeLib_FeNodeContainer>(*source.nodeContainer)
                      : std::make_unique<FeLib_FeNodeContainer>();
  nodeLabelMapper = std::make_unique<FeLib_FeNodeLabel2NodeIndexMapper>(*nodeContainer);
  nodeSubset = std::make_unique<FeLib_FeNodeSubset>("");
  if (source.nodeSubset) {
    for (const FeLib_FeNode* node : source.nodeSubset->nodes) {
      // Node pointers of the source belong to its own container, so each subset node is found
      // again by label. A label without a position in the copied container is left out of the
      // subset.
      const int32_t position = nodeLabelMapper->getNodeIndex(node->label);
      if (position >= 0 && static_cast<std::size_t>(position) < nodeContainer->nodes.size())
        nodeSubset->addNode(nodeContainer->nodes[position]);
    }
  }
  if (source.modes) {
    modes = std::make_unique<FeLib_FeModes>(
        *nodeContainer, FeLib_FeDisplacementShapes::getNumOfShapes(source.modes.get()));
    *modes = *source.modes;
  }
}

void FeLib_MtxContent::buildModeShapes(const MBM_GeneralDenseMatrix& S,
                                       const MBM_GeneralDenseMatrix& T,
                                       const MBM_GeneralDenseMatrix& R,
                                       const std::vector<int32_t>& modeNumbers) {
  if (!nodeContainer) return;
  nodeLabelMapper = std::make_unique<FeLib_FeNodeLabel2NodeIndexMapper>(*nodeContainer);
  nodeSubset = std::make_unique<FeLib_FeNodeSubset>(*nodeContainer, "");
  modes = std::make_unique<FeLib_FeModes>(*nodeContainer, S.numCols);

  const std::vector<FeLib_FeNode*>& nodes = nodeContainer->nodes;
  const uint64_t nodeCount = nodes.size();
  // A mode table without data counts as zero modes, which leaves the shape matrix out and makes
  // the frequency vector empty.
  const unsigned M = S.data ? S.numRows : 0u;
  uint64_t D = 0;
  bool sixDofs = true;
  for (const FeLib_FeNode* node : nodes) {
    D += node->numActiveDofs;
    sixDofs = sixDofs && node->numActiveDofs == 6;
  }
  // T and R must hold a column for every node and mode; nothing outside them is read
  const uint64_t columns = nodeCount * M;
  const bool shapesFit = sixDofs && T.data && R.data && T.numRows >= 3 && R.numRows >= 3 &&
                         T.numCols >= columns && R.numCols >= columns;
  // The summed degrees of freedom must agree with the pattern's row count, as the rows of phi are
  // addressed as 6 * node + d.
  if (shapesFit && D == modes->dofPattern->dofRowCount && modeNumbers.size() == M && M > 0) {
    modes->shapeMatrix = std::make_unique<MBM_GeneralDenseMatrix>(static_cast<unsigned>(D), M, 0.0);
    MBM_GeneralDenseMatrix& phi = *modes->shapeMatrix;
    for (unsigned i = 0; i < nodeCount; ++i) {
      for (unsigned j = 0; j < M; ++j) {
        // The modes of one node lie side by side: with M = 3, mode 2 of node 1 is column 1 * 3 + 2
        // = 5.
        const unsigned column = i * M + j;
        for (unsigned d = 0; d < 3; ++d) {
          // Node 1 fills rows 6 to 8 with its translations and rows 9 to 11 with its rotations.
          phi.setValue(6 * i + d, j, T.getValue(d, column));
          phi.setValue(6 * i + 3 + d, j, R.getValue(d, column));
        }
      }
    }
    modes->shapeCoordinates = std::make_unique<MBM_DenseStandAloneVector>(M, 0.0);
    modes->shapeNumbers = modeNumbers;
  }
  // the frequencies are column 0 of the mode table
  modes->frequencies = std::make_unique<MBM_DenseStandAloneVector>(M, 0.0);
  if (S.numCols > 0)
    for (unsigned j = 0; j < M; ++j) modes->frequencies->data[j] = S.getValue(j, 0);
}
