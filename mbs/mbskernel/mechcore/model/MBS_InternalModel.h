#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "MBM_DenseMatrix_ExternalDatas.h"
#include "MBS_Math.h"
#include "MBS_Model.h"

class IO_DataModel;
class IO_DataModelBlock;
class IO_OutputManager;
class MBM_DenseStandAloneMatrix;
class MBS_Actor;
class MBS_Body;
class MBS_BodyCommons;
class MBS_BodyParameter;
class MBS_ConstraintCommons;
class MBS_DataObject;
class MBS_ExtConstraint;
class MBS_General_CqT;
class MBS_GeneralBodyBodyMatrix;
class MBS_Force;
class MBS_Measure;
class MBS_ModelObject;
class MBS_RiBo_PAI_CqT;
class MBS_RigidBody_EulerP_PAI_Commons;
class MBS_RigidBody_EulerP_PAI_MassMatrix;
// the locks' terms and blocks that the model keeps in arrays of its own (joints/)
struct MBS_RiBo_RiBo_RotFix_JacobianBlocks;
struct MBS_RiBo_RiBo_RotFix_ResidualTerms;
struct MBS_RiBo_RiBo_TransFix_JacobianBlocks;
struct MBS_RiBo_RiBo_TransFix_ResidualTerms;

/// The model built from a data model: owned, ordered element lists and the model interface
/// over them. Body i has index i; its physical block follows the blocks of bodies 0 .. i-1
/// (3 translations, 4 Euler parameters, n modal coordinates). The constraint vector holds one
/// inner row per body in body order, then the rows of the external constraints in list order.
class MBS_InternalModel : public MBS_Model {
 public:
  /// Empty element lists; makeModel runs the build.
  MBS_InternalModel(IO_DataModel* dataModel, IO_OutputManager* outputManager);
  MBS_InternalModel(const MBS_InternalModel&) = delete;
  MBS_InternalModel& operator=(const MBS_InternalModel&) = delete;

  std::string getClassName() const override { return "MBS_InternalModel"; }
  // the build and the element factories report through the model
  using MBS_Model::appendErrorString;
  /// Deletes forces, external constraints, measures, actors, bodies and data objects, in
  /// that order.
  ~MBS_InternalModel() override;

  void resetModel() override;
  MBS_GlobalModelMatrix* createModelRelatedMatrix(unsigned blockRows, unsigned blockCols,
                                                  std::vector<unsigned>* kinds,
                                                  std::vector<unsigned>* rowBlocks,
                                                  std::vector<unsigned>* colBlocks,
                                                  std::vector<double>* scalings,
                                                  bool modifiedHHT) override;
  MBS_ResultFileManager* createResultFileManager(IO_DataModelBlock* settings) override;
  void modifyModelElement(IO_DataModelBlock* block) override;
  void getDataModelOfObject(MBS_ModelPhysicalDofVector* q, IO_DataModelBlock* block) override;

  void updateMeasures(double t, MBS_ModelPhysicalDofVector* q, MBS_ModelPhysicalDofVector* qd,
                      MBS_ModelPhysicalDofVector* qdd) override;
  void updateMatricesForEquationOfMotion(double t, MBS_ModelPhysicalDofVector* q,
                                         MBS_ModelPhysicalDofVector* qd,
                                         MBS_ModelPhysicalDofVector* qdd) override;
  void updateMatricesForEquationOfMotionAndComputeResiduumForConstrDOF(
      double t, MBS_ModelPhysicalDofVector* q, MBS_ModelPhysicalDofVector* qd,
      MBS_ModelPhysicalDofVector* qdd, MBS_ModelConstraintDofVector* c) override;
  void updateMatricesForJacobian(double t, MBS_ModelPhysicalDofVector* q,
                                 MBS_ModelPhysicalDofVector* qd, MBS_ModelPhysicalDofVector* qdd,
                                 MBS_ModelConstraintDofVector* lambda) override;
  /// The same walk in parts, so that the pieces of one part can be summed into a matrix while
  /// they are still in cache: part k forms the pieces of bodies [k B, (k + 1) B) and of the
  /// external constraints [k m / P, (k + 1) m / P), P parts of B bodies, m constraints. Returns
  /// P, or 0 when the walk is not split (bodies other than rigid ones, vectors without their
  /// whole storage, too few bodies for two parts), the pieces then unformed; otherwise the
  /// forces' pieces are formed here. The vectors must outlive the parts.
  std::size_t beginJacobianParts(double t, MBS_ModelPhysicalDofVector* q,
                                 MBS_ModelPhysicalDofVector* qd, MBS_ModelPhysicalDofVector* qdd,
                                 MBS_ModelConstraintDofVector* lambda);
  /// Forms the pieces of part k of the walk begun last.
  void formJacobianPart(std::size_t k);
  /// The parts of the walk begun last (0 when it was not split), the part that forms the
  /// pieces of body b and that of external constraint j; the forces' pieces are formed before
  /// the first part.
  std::size_t jacobianParts() const { return partsWalk.parts; }
  std::size_t jacobianPartOfBody(std::size_t b) const;
  std::size_t jacobianPartOfConstraint(std::size_t j) const;
  /// Changes whenever the parts' division changes.
  unsigned jacobianPartsLayout() const { return partsLayout; }
  void setTimeOfLastSuccessfulStep(double t) override;
  void updateForKinematicSolverAndComputeBbar(MBS_ModelPhysicalDofVector* q,
                                              MBS_ModelPhysicalDofVector* bbar,
                                              MBS_ModelConstraintDofVector* c) override;

  void getAccInertiaForces(MBS_ModelPhysicalDofVector* x, MBS_ModelPhysicalDofVector* out) override;
  void getVelInertiaForces(MBS_ModelPhysicalDofVector* q, MBS_ModelPhysicalDofVector* qd,
                           MBS_ModelPhysicalDofVector* out) override;
  void getElasticForces(MBS_ModelPhysicalDofVector* q, MBS_ModelPhysicalDofVector* out) override;
  void getDampingForces(MBS_ModelPhysicalDofVector* qd, MBS_ModelPhysicalDofVector* out) override;
  void getConstraintForces(MBS_ModelConstraintDofVector* lambda,
                           MBS_ModelPhysicalDofVector* out) override;
  void getExternalForces(double t, MBS_ModelPhysicalDofVector* q, MBS_ModelPhysicalDofVector* qd,
                         MBS_ModelPhysicalDofVector* qdd, MBS_ModelPhysicalDofVector* out) override;
  /// Constraint and external forces, then one walk over the bodies for their own terms.
  void getResidualForces(double t, MBS_ModelPhysicalDofVector* q, MBS_ModelPhysicalDofVector* qd,
                         MBS_ModelPhysicalDofVector* x, MBS_ModelConstraintDofVector* lambda,
                         MBS_ModelPhysicalDofVector* forces, MBS_ModelPhysicalDofVector* residual,
                         MBS_ModelPhysicalDofVector* work, double* scales) override;
  void getExternalForcesDPar(double t, MBS_ModelPhysicalDofVector* q,
                             MBS_ModelPhysicalDofVector* qd, MBS_ModelPhysicalDofVector* qdd,
                             std::string* name, MBS_ModelPhysicalDofVector* out) override;

  void getMqddDqTimesW(MBS_ModelPhysicalDofVector* w, MBS_ModelPhysicalDofVector* out) override;
  void getVelInertiaForcesDqTimesW(MBS_ModelPhysicalDofVector* w,
                                   MBS_ModelPhysicalDofVector* out) override;
  void getExternalForcesDqTimesW(MBS_ModelPhysicalDofVector* w,
                                 MBS_ModelPhysicalDofVector* out) override;
  void getConstraintForceDqTimesW(MBS_ModelPhysicalDofVector* w,
                                  MBS_ModelPhysicalDofVector* out) override;

  double getMeasureValueByLabel(std::string* label) override;
  double getMeasureValue(unsigned index) override;
  void getMeasure_q(std::string* label, double t, MBS_ModelPhysicalDofVector* q,
                    MBS_ModelPhysicalDofVector* qd, MBS_ModelPhysicalDofVector* qdd,
                    MBS_ModelConstraintDofVector* lambda, unsigned bodyIndex, double* out) override;
  void getMeasureLabel(unsigned index, std::string* out) override;

  void getAndUpdateConstraints(double t, MBS_ModelPhysicalDofVector* q,
                               MBS_ModelPhysicalDofVector* qd, MBS_ModelPhysicalDofVector* qdd,
                               MBS_ModelConstraintDofVector* c) override;
  void getCqdT_Mult_Qd(MBS_ModelPhysicalDofVector* q, MBS_ModelPhysicalDofVector* qd,
                       MBS_ModelPhysicalDofVector* qdd, MBS_ModelConstraintDofVector* c) override;
  void get_C_t(double t, MBS_ModelPhysicalDofVector* q, MBS_ModelPhysicalDofVector* qd,
               MBS_ModelPhysicalDofVector* qdd, MBS_ModelConstraintDofVector* c) override;
  void get_C_t_order2(double t, MBS_ModelPhysicalDofVector* q, MBS_ModelPhysicalDofVector* qd,
                      MBS_ModelPhysicalDofVector* qdd, MBS_ModelConstraintDofVector* c) override;

  void copyInitialDataIntoPhysicalDofVector(MBS_ModelPhysicalDofVector* q,
                                            MBS_ModelPhysicalDofVector* qd) override;
  void getOmegaOfFlexDof(unsigned bodyIndex, MBM_DenseStandAloneVector* out) override;

  unsigned getNumOfTransDofOfBody(unsigned bodyIndex) const override;
  unsigned getNumOfRotDofOfBody(unsigned bodyIndex) const override;
  unsigned getNumOfFlexDofOfBody(unsigned bodyIndex) const override;
  unsigned getNumOfInnerConstraintDofOfBody(unsigned bodyIndex) const override;
  unsigned getNumOfExternalConstraints() const override;
  unsigned getNumOfConstraintDofOfConstraint(unsigned index) const override;
  std::string getConstraintID(unsigned index) const override;
  std::string describeSingularMassMatrices() const override;
  unsigned getNumOfExternalForces() const override;
  unsigned getNumOfMeasures() const override;
  unsigned getNumOfDataObjects() const override;
  unsigned getNumOfBodies() const override;
  unsigned getNumOfFlexBodies() const override;
  unsigned getNumOfZeroInertiaRigidBodies() const override;
  unsigned getNumOfActors() const override;
  /// Asks the actors in order and stops at the first that is not final.
  bool isFinalStateReached() override;

  /// Per row i (at most rows->size()): translations of body i, then its rotation matrix
  /// column by column.
  void getCurrentStateResultFileBlock(MBS_ModelPhysicalDofVector* q,
                                      std::vector<double*>* rows) override;
  /// Per row i: the stored value of measure i.
  void getCurrentMeasureResultFileBlock(MBS_ModelPhysicalDofVector* q,
                                        std::vector<double*>* rows) override;
  /// Per row j: position and orientation (column by column) of the frame of constraint-state
  /// entry j; (0, 0, 0) and the identity for an empty entry.
  void getCurrentConstraintStateResultFileBlock(MBS_ModelPhysicalDofVector* q,
                                                std::vector<double*>* rows) override;
  /// The gravity forces before their activation time, in force order.
  std::vector<RunIn> getForcesInRunIn(double t) override;
  /// The time motions before the end of their run-in whose expression differs from the
  /// polynomial there, in constraint order.
  std::vector<RunIn> getMotionsInRunIn(double t) override;

  /// Creates the elements block type by block type: "DataObject", "Body", "Measure",
  /// "Constraint", "Force", "Actor". Elements left with error text are dropped. Throws
  /// MBS_ModelBuildError for a "DataObject" block of unknown sub-type.
  void buildModelObjects(IO_DataModel* dataModel);
  /// physical = sum of 3 + 4 + n, inner = one row per body, external = sum of constraint rows.
  void countModelDofs();
  /// Reserves the arrays of the locks' terms for the locks of that many "Generic" blocks;
  /// once, before the first build's constraints are made (buildModelObjects calls it).
  void reserveLockTerms(std::size_t blocks);
  /// Places for the terms and the C_q^T values of the next translational (rotational) lock
  /// between two bodies, from the reserved ones, which the lock takes from its construction
  /// on; nulls when none is left (the lock keeps its own). giveBackLockPlaces returns
  /// the last ones of the kind, taken for a lock that is not kept.
  void takeLockPlaces(MBS_RiBo_RiBo_TransFix_ResidualTerms** terms, double** columns);
  void takeLockPlaces(MBS_RiBo_RiBo_RotFix_ResidualTerms** terms, double** columns);
  void giveBackLockPlaces(bool translational);

  /// First body whose identifier equals id exactly; null when none does.
  MBS_Body* getBodyByID(const std::string& id);
  /// First measure whose label equals the lower-cased key; null when none does.
  MBS_Measure* getMeasureByLabel(const std::string& label);
  /// The same over the data objects, empty entries skipped.
  MBS_DataObject* getDataObjectByLabel(const std::string& label);
  /// The actor (block type "Actor") or data object with the block's identifier; null for
  /// every other element.
  MBS_ModelObject* getModelObjectOfBlock(IO_DataModelBlock* block);

  std::vector<MBS_Body*> bodies;
  std::vector<std::string> bodyIdentifiers;
  std::vector<MBS_Force*> forces;
  /// an external constraint's position is its constraint index
  std::vector<MBS_ExtConstraint*> externalConstraints;
  /// one entry per processed "Constraint" block, possibly null; not owned
  std::vector<MBS_ExtConstraint*> constraintStates;
  std::vector<MBS_Measure*> measures;
  /// one entry per "DataObject" block; null where the construction failed
  std::vector<MBS_DataObject*> dataObjects;
  std::vector<std::string> dataObjectIdentifiers;
  std::vector<MBS_Actor*> actors;
  std::vector<std::string> actorIdentifiers;

  MBS_Math math;
  MBM_DenseMatrix_ExternalDatas externalData1;
  MBM_DenseMatrix_ExternalDatas externalData2;

 private:
  // out.body += B lambda_0 of one body's piece of a one-row constraint, B the piece's columns
  // t, r, f one after the other (null for zeros)
  struct RowForceTerm {
    const double* values[3];
    unsigned rows[3];
    // the row in the whole constraint vector, the body's first entry in the whole physical one
    unsigned lambdaIndex;
    unsigned outStart;
    // when set, the constraint adds its own forces and the other fields are unused
    MBS_ExtConstraint* constraint;
  };
  // the external constraints' share of getConstraintForces in list order, made once for the
  // vector layout it was made with: per step out[outStart ..] += values lambda_0 of a rigid
  // body's one-row column (count 7: translations and Euler parameters side by side; 4: the
  // Euler parameters alone), or, for values null, the next of rowForceTerms
  struct RowForceStep {
    const double* values;
    unsigned lambdaIndex;
    unsigned outStart : 29;
    unsigned count : 3;
  };
  std::vector<RowForceStep> rowForceSteps;
  std::vector<RowForceTerm> rowForceTerms;
  struct VectorLayout {
    std::size_t constraints = 0, bodies = 0, lambdaViews = 0, outViews = 0;
    unsigned lambdaSize = 0, outSize = 0;
    bool operator==(const VectorLayout& o) const {
      return constraints == o.constraints && bodies == o.bodies && lambdaViews == o.lambdaViews &&
             outViews == o.outViews && lambdaSize == o.lambdaSize && outSize == o.outSize;
    }
  };
  VectorLayout rowForceLayout;
  bool rowForceTermsMade = false;
  void makeRowForceTerms(MBS_ModelConstraintDofVector* lambda, MBS_ModelPhysicalDofVector* out);
  // the whole of getConstraintForces in one walk over out, when every inner and external piece
  // is a plain column: the steps of rowForceSteps, each body's entries cleared and its inner
  // column added just before the first step that reaches the body (so every entry sums in the
  // same order as with the clearing, the inner pieces and the steps one after the other); a
  // step of count 0 clears lambdaIndex entries from outStart. A step reads its count values
  // from forceWalkValues (the next of them) when foreign is set, and otherwise the next count
  // values of lockColumns, which the locks' steps read one after the other. Empty when some
  // piece is not plain; made with rowForceSteps and the evaluation lists
  struct ForceWalkStep {
    unsigned lambdaIndex;
    unsigned outStart : 28;
    unsigned count : 3;
    unsigned foreign : 1;
  };
  std::vector<ForceWalkStep> forceWalk;
  std::vector<const double*> forceWalkValues;
  bool forceWalkMade = false;
  void makeForceWalk();
  void addForceWalk(const double* l, double* o) const;
  // rowForceSteps and rowForceTerms for the layout of lambda and out, made when it changed
  void makeRowForceTermsFor(MBS_ModelConstraintDofVector* lambda, MBS_ModelPhysicalDofVector* out);
  void addRowForceTerm(const RowForceTerm& term);

  // what an evaluation of the equations of motion and the constraint residual updates, in
  // build order: per body its commons, parameter, mass piece and inner C_q^T piece, and the
  // external constraints' C_q^T pieces other than those formed with the rows; made once the
  // element lists are complete (the pieces of built elements do not change)
  struct BodyUpdate {
    MBS_BodyCommons* commons;
    MBS_BodyParameter* parameter;
    MBS_GeneralBodyBodyMatrix* massMatrix;
    MBS_General_CqT* innerCqT;
    // for a rigid body with the rigid pieces (rigid null otherwise): the same pieces as their
    // kinds (null where the commons' update forms their values), and the index of its Euler
    // parameters in a whole physical vector
    MBS_RigidBody_EulerP_PAI_Commons* rigid;
    // the rigid commons' stored terms, whose lines the walk fetches with its object's
    const double* rigidTerms;
    MBS_RigidBody_EulerP_PAI_MassMatrix* rigidMass;
    MBS_RiBo_PAI_CqT* rigidInner;
    unsigned eulerParameters;
  };
  std::vector<BodyUpdate> bodyUpdates;
  std::vector<MBS_General_CqT*> constraintPieces;
  // the same for the Jacobian's pieces: per body (its flag read from the body at each update)
  // and, per external constraint, its commons, (C_q^T lambda)_q and C_q^T-dot pieces in call
  // order, one of the three set per entry
  struct BodyJacobianUpdate {
    const MBS_Body* body;
    MBS_BodyCommons* commons;
    MBS_BodyParameter* parameter;
    MBS_GeneralBodyBodyMatrix* Qvv_q;
    MBS_GeneralBodyBodyMatrix* Qvv_qd;
    MBS_GeneralBodyBodyMatrix* MQdd_q;
    MBS_GeneralBodyBodyMatrix* CqLi_q;
    MBS_General_CqT* innerCqTdT;
  };
  struct ConstraintJacobianUpdate {
    MBS_ConstraintCommons* commons;
    MBS_GeneralBodyBodyMatrix* CqTLe_q;
    MBS_General_CqT* CqTdT;
    // the update of whichever of the three is set first
    void run(double t, MBS_ModelPhysicalDofVector* q, MBS_ModelPhysicalDofVector* qd,
             MBS_ModelPhysicalDofVector* qdd, MBS_ModelConstraintDofVector* lambda) const;
  };
  std::vector<BodyJacobianUpdate> bodyJacobianUpdates;
  // every body's commons rigid: their Jacobian update does nothing
  bool rigidJacobianBodies = false;
  // per body its residual force terms: the index of its first coordinate in a physical vector
  // and, for a rigid body, the data its terms read (BTOmegaJ null: no velocity inertia); the
  // count of coordinates
  struct BodyForceTerm {
    MBS_Body* body;
    unsigned first;
    bool rigid;
    const double* BTOmegaJ;
    const double* omega;
    const double* massTT;
    const double* massRR;
  };
  std::vector<BodyForceTerm> bodyForceTerms;
  unsigned bodyCoordinates = 0;
  static BodyForceTerm bodyForceTerm(MBS_Body* body, unsigned first);
  // per body its inner C_q^T as a row force term, unless plain is false (general products),
  // and the count of inner rows
  struct InnerRowForceTerm {
    RowForceTerm term;
    bool plain;
  };
  std::vector<InnerRowForceTerm> innerRowForceTerms;
  unsigned innerRows = 0;
  // per body where its normalisation residual reads the Euler parameters in a whole physical
  // vector and writes its row in the whole constraint vector; noRow for a body without four
  // Euler parameters or without an inner row
  struct NormalizationRow {
    unsigned eulerParameters;
    unsigned row;
  };
  static constexpr unsigned noRow = ~0u;
  std::vector<NormalizationRow> normalizationRows;
  static InnerRowForceTerm innerRowForceTerm(const MBS_Body* body, unsigned lambdaIndex,
                                             unsigned outStart);
  std::vector<ConstraintJacobianUpdate> constraintJacobianUpdates;
  // the terms of the locks made on the places of takeLockPlaces, in constraint order
  std::vector<MBS_RiBo_RiBo_TransFix_ResidualTerms> transFixTerms;
  std::vector<MBS_RiBo_RiBo_RotFix_ResidualTerms> rotFixTerms;
  // the C_q^T values those locks form with their rows, lock after lock in
  // constraint order (the order in which the force walk reads them)
  std::vector<double> lockColumns;
  // per external constraint how the residual walk forms its rows: from the lock's terms in
  // the model's array of its kind (at slot) and the whole vectors (the row's place in c, the
  // first coordinates of the bodies it reads in q, the place of its C_q^T values in
  // lockColumns), or through its own call; made for the vector layout it was made with
  enum ResidualKind : unsigned { ownCall, transFix, rotFix };
  struct ResidualEntry {
    ResidualKind kind : 2;
    unsigned slot : 30;
    unsigned row;
    unsigned first1, first2;
    unsigned columns;
  };
  std::vector<ResidualEntry> residualEntries;
  // the bodies whose rotation matrices the locks of the entries read: the place of the Euler
  // parameters in q, the body's index; the matrices, 9 per body, formed once per walk
  struct RotatedBody {
    unsigned eulerParameters;
    unsigned body;
  };
  std::vector<RotatedBody> rotatedBodies;
  std::vector<double> bodyRotations;
  VectorLayout residualLayout;
  bool residualEntriesMade = false;
  void makeResidualEntries(const MBS_ModelPhysicalDofVector* q,
                           const MBS_ModelConstraintDofVector* c);
  // per external constraint how the Jacobian walk forms its pieces: a lock from its terms and
  // the blocks of its pieces, both at slot of its kind, and the whole vectors (the multiplier's
  // place in lambda, the bodies' first coordinates in q and in qd), or through the updates
  // constraintJacobianUpdates[jacobianStarts[i]] .. [jacobianStarts[i + 1] - 1]; made for the
  // vector layouts it was made with
  struct JacobianEntry {
    ResidualKind kind;
    unsigned multiplier;
    unsigned first1, first2;
    unsigned slot;
  };
  std::vector<JacobianEntry> jacobianEntries;
  std::vector<std::size_t> jacobianStarts;
  std::vector<MBS_RiBo_RiBo_TransFix_JacobianBlocks> transFixBlocks;
  std::vector<MBS_RiBo_RiBo_RotFix_JacobianBlocks> rotFixBlocks;
  std::vector<RotatedBody> jacobianRotatedBodies;
  VectorLayout jacobianLayout, jacobianRatesLayout;
  bool jacobianEntriesMade = false;
  // the bodies' Jacobian pieces [first, end) of the walk, the entries' pieces [first, end)
  void formBodyJacobians(std::size_t first, std::size_t end, double t,
                         MBS_ModelPhysicalDofVector* q, MBS_ModelPhysicalDofVector* qd,
                         MBS_ModelPhysicalDofVector* qdd, MBS_ModelConstraintDofVector* lambda);
  void formEntryJacobians(std::size_t first, std::size_t end, double t,
                          MBS_ModelPhysicalDofVector* q, MBS_ModelPhysicalDofVector* qd,
                          MBS_ModelPhysicalDofVector* qdd, MBS_ModelConstraintDofVector* lambda);
  // makes the entries for the vectors when needed and forms the rotation matrices; false when
  // a vector has no whole storage
  bool prepareJacobianEntries(MBS_ModelPhysicalDofVector* q, MBS_ModelPhysicalDofVector* qd,
                              MBS_ModelConstraintDofVector* lambda);
  // the walk begun by beginJacobianParts
  struct JacobianWalk {
    double t;
    MBS_ModelPhysicalDofVector *q, *qd, *qdd;
    MBS_ModelConstraintDofVector* lambda;
    std::size_t parts;
  };
  JacobianWalk partsWalk{};
  // the division of the last walk in parts: parts and constraints
  std::size_t partsMadeFor = 0, partsConstraints = 0;
  unsigned partsLayout = 0;
  void makeJacobianEntries(const MBS_ModelPhysicalDofVector* q,
                           const MBS_ModelPhysicalDofVector* qd,
                           const MBS_ModelConstraintDofVector* lambda);
  // the cache lines each element of a walk reads and writes, listed with the walk's elements:
  // element i's lines are lines[starts[i]] .. lines[starts[i + 1] - 1]; the walks fetch them
  // some elements ahead of the one they update
  struct FetchList {
    std::vector<const void*> lines;
    std::vector<std::size_t> starts{0};
    void clear() {
      lines.clear();
      starts.assign(1, 0);
    }
    // every line of the bytes [p, p + bytes) not yet listed for the element; nothing for null
    void add(const void* p, std::size_t bytes = 1);
    // the same for [begin, end) when it is a short run of lines; nothing otherwise
    void addRange(const void* begin, const void* end);
    // a block's values; its data pointer and its values
    void addValues(const MBM_DenseStandAloneMatrix* block);
    void addBlock(const MBM_DenseStandAloneMatrix* block);
    // a piece's virtual table pointer and block pointers, the members a derived piece puts
    // right after the base, and its blocks
    void addPiece(const MBS_General_CqT* piece);
    void addPiece(const MBS_GeneralBodyBodyMatrix* piece);
    // what the update of a body's commons (not a rigid one: the walk fetches its lines by
    // their layout) reads and writes: its own terms and the block of terms
    void addCommons(const MBS_BodyCommons* commons);
    // for a lock, the terms one of its pieces reads
    void addLockTerms(const MBS_ExtConstraint* constraint);
    void endElement() { starts.push_back(lines.size()); }
    void fetch(std::size_t i) const {
      if (i + 1 >= starts.size()) return;
      const void* const* end = lines.data() + starts[i + 1];
      for (const void* const* line = lines.data() + starts[i]; line != end; ++line) {
        __builtin_prefetch(*line);
        // an empty statement on the line keeps the loop, which the compiler would drop as one
        // without effect
        asm volatile("" : : "r"(*line));
      }
    }
  };
  // per entry of bodyUpdates, of externalConstraints (their residuals), of constraintPieces,
  // of bodyJacobianUpdates and of constraintJacobianUpdates (the last made by the walk that
  // reads it, which runs only when the entries cannot be used)
  FetchList bodyUpdateLines, residualLines, pieceLines, bodyJacobianLines, constraintJacobianLines;
  bool constraintJacobianLinesMade = false;
  void makeConstraintJacobianLines();
  // the lines of a constraint's Jacobian updates: an element per update when perUpdate,
  // otherwise in the list's current element
  static void addConstraintJacobianLines(FetchList& list, const MBS_ExtConstraint* constraint,
                                         bool perUpdate);
  // per entry of jacobianEntries the lines of the constraint's updates; empty for a lock, whose
  // blocks fetchEntryLines fetches from its entry
  FetchList jacobianEntryLines;
  void fetchEntryLines(std::size_t i) const;
  bool evaluationListsFit() const {
    return evaluationListsMade && listedBodies == bodies.size() &&
           listedConstraints == externalConstraints.size();
  }
  std::size_t listedBodies = 0, listedConstraints = 0;
  bool evaluationListsMade = false;
  void makeEvaluationLists();

  // per build of the bodies, the terms of its rigid bodies' commons, one after the other in
  // body order; freed after the bodies
  struct AlignedTermsFree {
    void operator()(double* p) const;
  };
  std::vector<std::unique_ptr<double[], AlignedTermsFree>> rigidBodyTerms;

  // position of the first occurrence of each identifier in bodyIdentifiers[0 ..
  // indexedBodyIdentifiers - 1]
  std::unordered_map<std::string, std::size_t> bodyPositionOfID;
  std::size_t indexedBodyIdentifiers = 0;

  // the external constraints whose setTimeOfLastSuccessfulStep does something and those whose
  // rows depend on time explicitly, listed for listedStepConstraints constraints
  std::vector<MBS_ExtConstraint*> steppedConstraints, timeDependentConstraints;
  std::size_t listedStepConstraints = 0;
  bool stepListsMade = false;
  void makeStepLists();

  void buildDataObjects(IO_DataModel* dataModel);
  void buildBodies(IO_DataModel* dataModel);
  void buildActors(IO_DataModel* dataModel);
  // true when v has the per-body views of every body of this model
  bool fitsBodies(const MBS_ModelPhysicalDofVector* v) const;
  bool fitsBodies(const MBS_ModelConstraintDofVector* v) const;
};
