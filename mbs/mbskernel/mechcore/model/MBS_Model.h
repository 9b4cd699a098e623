#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "MBS_Item.h"
#include "mechcore_export.h"

class IO_DataModel;
class IO_DataModelBlock;
class IO_OutputManager;
class MBM_DenseStandAloneVector;
class MBS_GlobalModelMatrix;
class MBS_ModelConstraintDofVector;
class MBS_ModelObject;
class MBS_ModelPhysicalDofVector;
class MBS_ResultFileManager;

/// The model interface that solvers, the C model interface and the driver hold. The order of
/// the virtual operations is fixed. MBS_Model itself answers every operation neutrally
/// (nothing, null, 0, 0.0, "", true); MBS_InternalModel, made by makeModel, implements them.
class MECHCORE_API MBS_Model : public MBS_Item {
  friend class MBS_ModelObject;

 public:
  /// Keeps the output manager (not owned) and copies the data model's name (empty for null).
  /// The dof counts are set by the build.
  MBS_Model(IO_DataModel* dataModel, IO_OutputManager* outputManager);
  /// Copies error text, dof counts, output manager and name; the copy is a plain MBS_Model.
  MBS_Model(const MBS_Model& other);
  MBS_Model& operator=(const MBS_Model& other);

  /// Builds the model of the data model; null for a null data model. The caller owns the
  /// result. Throws MBS_ModelBuildError for a "DataObject" block of unknown sub-type, after
  /// freeing the partial model.
  static MBS_Model* makeModel(IO_DataModel* dataModel, IO_OutputManager* outputManager);

 protected:
  /// Echoes the text through the output manager's status output, then appends "\n" + text.
  void appendErrorString(const std::string& text) override;
  /// Appends the text and "\n" to the status file only (no console), then the text itself.
  void appendErrorString(std::string* text) override;

 public:
  ~MBS_Model() override;

  virtual void resetModel();
  /// A new global matrix of this model; the caller owns it.
  virtual MBS_GlobalModelMatrix* createModelRelatedMatrix(unsigned blockRows, unsigned blockCols,
                                                          std::vector<unsigned>* kinds,
                                                          std::vector<unsigned>* rowBlocks,
                                                          std::vector<unsigned>* colBlocks,
                                                          std::vector<double>* scalings,
                                                          bool modifiedHHT);
  /// A new result-file manager for the settings block; the caller owns it.
  virtual MBS_ResultFileManager* createResultFileManager(IO_DataModelBlock* settings);
  virtual void modifyModelElement(IO_DataModelBlock* block);
  virtual void getDataModelOfObject(MBS_ModelPhysicalDofVector* q, IO_DataModelBlock* block);

  virtual void updateMeasures(double t, MBS_ModelPhysicalDofVector* q,
                              MBS_ModelPhysicalDofVector* qd, MBS_ModelPhysicalDofVector* qdd);
  virtual void updateMatricesForEquationOfMotion(double t, MBS_ModelPhysicalDofVector* q,
                                                 MBS_ModelPhysicalDofVector* qd,
                                                 MBS_ModelPhysicalDofVector* qdd);
  virtual void updateMatricesForEquationOfMotionAndComputeResiduumForConstrDOF(
      double t, MBS_ModelPhysicalDofVector* q, MBS_ModelPhysicalDofVector* qd,
      MBS_ModelPhysicalDofVector* qdd, MBS_ModelConstraintDofVector* c);
  virtual void updateMatricesForJacobian(double t, MBS_ModelPhysicalDofVector* q,
                                         MBS_ModelPhysicalDofVector* qd,
                                         MBS_ModelPhysicalDofVector* qdd,
                                         MBS_ModelConstraintDofVector* lambda);
  virtual void setTimeOfLastSuccessfulStep(double t);
  virtual void updateForKinematicSolverAndComputeBbar(MBS_ModelPhysicalDofVector* q,
                                                      MBS_ModelPhysicalDofVector* bbar,
                                                      MBS_ModelConstraintDofVector* c);

  // force vectors
  virtual void getAccInertiaForces(MBS_ModelPhysicalDofVector* x, MBS_ModelPhysicalDofVector* out);
  virtual void getVelInertiaForces(MBS_ModelPhysicalDofVector* q, MBS_ModelPhysicalDofVector* qd,
                                   MBS_ModelPhysicalDofVector* out);
  virtual void getElasticForces(MBS_ModelPhysicalDofVector* q, MBS_ModelPhysicalDofVector* out);
  virtual void getDampingForces(MBS_ModelPhysicalDofVector* qd, MBS_ModelPhysicalDofVector* out);
  virtual void getConstraintForces(MBS_ModelConstraintDofVector* lambda,
                                   MBS_ModelPhysicalDofVector* out);
  virtual void getExternalForces(double t, MBS_ModelPhysicalDofVector* q,
                                 MBS_ModelPhysicalDofVector* qd, MBS_ModelPhysicalDofVector* qdd,
                                 MBS_ModelPhysicalDofVector* out);
  /// The force terms of the dynamic residual in one pass: forces = C_q^T lambda - Q_e - Q_v +
  /// Q_k + Q_d, added in this order per coordinate, and, unless x or residual is null,
  /// residual = M x + forces. scales[0] is the largest |entry| of the five force terms,
  /// scales[1] that of M x (0 without it). work is overwritten.
  virtual void getResidualForces(double t, MBS_ModelPhysicalDofVector* q,
                                 MBS_ModelPhysicalDofVector* qd, MBS_ModelPhysicalDofVector* x,
                                 MBS_ModelConstraintDofVector* lambda,
                                 MBS_ModelPhysicalDofVector* forces,
                                 MBS_ModelPhysicalDofVector* residual,
                                 MBS_ModelPhysicalDofVector* work, double* scales);
  virtual void getExternalForcesDPar(double t, MBS_ModelPhysicalDofVector* q,
                                     MBS_ModelPhysicalDofVector* qd,
                                     MBS_ModelPhysicalDofVector* qdd, std::string* name,
                                     MBS_ModelPhysicalDofVector* out);

  // out = (dQ/dq)^T w for one kind of term
  virtual void getMqddDqTimesW(MBS_ModelPhysicalDofVector* w, MBS_ModelPhysicalDofVector* out);
  virtual void getVelInertiaForcesDqTimesW(MBS_ModelPhysicalDofVector* w,
                                           MBS_ModelPhysicalDofVector* out);
  virtual void getExternalForcesDqTimesW(MBS_ModelPhysicalDofVector* w,
                                         MBS_ModelPhysicalDofVector* out);
  virtual void getConstraintForceDqTimesW(MBS_ModelPhysicalDofVector* w,
                                          MBS_ModelPhysicalDofVector* out);

  // measures
  virtual double getMeasureValueByLabel(std::string* label);
  virtual double getMeasureValue(unsigned index);
  virtual void getMeasure_q(std::string* label, double t, MBS_ModelPhysicalDofVector* q,
                            MBS_ModelPhysicalDofVector* qd, MBS_ModelPhysicalDofVector* qdd,
                            MBS_ModelConstraintDofVector* lambda, unsigned bodyIndex, double* out);
  virtual void getMeasureLabel(unsigned index, std::string* out);

  // constraint rows
  virtual void getAndUpdateConstraints(double t, MBS_ModelPhysicalDofVector* q,
                                       MBS_ModelPhysicalDofVector* qd,
                                       MBS_ModelPhysicalDofVector* qdd,
                                       MBS_ModelConstraintDofVector* c);
  virtual void getCqdT_Mult_Qd(MBS_ModelPhysicalDofVector* q, MBS_ModelPhysicalDofVector* qd,
                               MBS_ModelPhysicalDofVector* qdd, MBS_ModelConstraintDofVector* c);
  virtual void get_C_t(double t, MBS_ModelPhysicalDofVector* q, MBS_ModelPhysicalDofVector* qd,
                       MBS_ModelPhysicalDofVector* qdd, MBS_ModelConstraintDofVector* c);
  virtual void get_C_t_order2(double t, MBS_ModelPhysicalDofVector* q,
                              MBS_ModelPhysicalDofVector* qd, MBS_ModelPhysicalDofVector* qdd,
                              MBS_ModelConstraintDofVector* c);

  // initial and modal data
  virtual void copyInitialDataIntoPhysicalDofVector(MBS_ModelPhysicalDofVector* q,
                                                    MBS_ModelPhysicalDofVector* qd);
  virtual void getOmegaOfFlexDof(unsigned bodyIndex, MBM_DenseStandAloneVector* out);

  // counts and identifiers
  virtual unsigned getNumOfTransDofOfBody(unsigned bodyIndex) const;
  virtual unsigned getNumOfRotDofOfBody(unsigned bodyIndex) const;
  virtual unsigned getNumOfFlexDofOfBody(unsigned bodyIndex) const;
  virtual unsigned getNumOfInnerConstraintDofOfBody(unsigned bodyIndex) const;
  virtual unsigned getNumOfExternalConstraints() const;
  virtual unsigned getNumOfConstraintDofOfConstraint(unsigned index) const;
  virtual std::string getConstraintID(unsigned index) const;
  virtual unsigned getNumOfExternalForces() const;
  virtual unsigned getNumOfMeasures() const;
  virtual unsigned getNumOfDataObjects() const;
  virtual unsigned getNumOfBodies() const;
  virtual unsigned getNumOfFlexBodies() const;
  virtual unsigned getNumOfZeroInertiaRigidBodies() const;
  virtual unsigned getNumOfActors() const;
  virtual bool isFinalStateReached();

  // result-file rows: 12 values per body or constraint frame, 1 per measure
  virtual void getCurrentStateResultFileBlock(MBS_ModelPhysicalDofVector* q,
                                              std::vector<double*>* rows);
  virtual void getCurrentMeasureResultFileBlock(MBS_ModelPhysicalDofVector* q,
                                                std::vector<double*>* rows);
  virtual void getCurrentConstraintStateResultFileBlock(MBS_ModelPhysicalDofVector* q,
                                                        std::vector<double*>* rows);
  /// One error line per rigid body whose mass matrix is singular (mass or a principal moment
  /// of inertia 0), for the report of a failed factorisation; "" when there is none.
  virtual std::string describeSingularMassMatrices() const;

  /// An element whose run-in is unfinished at a time: its identifier and a value.
  struct RunIn {
    std::string identifier;
    double value;
  };
  /// The forces whose load at time t is scaled by a run-in factor below 1, with the factor.
  virtual std::vector<RunIn> getForcesInRunIn(double t);
  /// The time motions whose prescribed value at time t is still the run-in's and differs from
  /// the motion expression, with the expression's value less the prescribed one.
  virtual std::vector<RunIn> getMotionsInRunIn(double t);

  void getModelName(std::string* out) const;
  unsigned getNumOfPhysicalDof() const { return numOfPhysicalDof; }
  unsigned getNumOfExternalConstraintDof() const { return numOfExternalConstraintDof; }
  unsigned getNumOfInnerConstraintDof() const { return numOfInnerConstraintDof; }
  unsigned getNumOfAllDofInModel() const { return numOfAllDof; }

  /// 3 + 4 + n per body
  uint32_t numOfPhysicalDof;
  /// rows of the external constraints
  uint32_t numOfExternalConstraintDof;
  /// one normalisation row per body
  uint32_t numOfInnerConstraintDof;
  /// physical + inner + external
  uint32_t numOfAllDof;
  /// made by the driver; not owned
  IO_OutputManager* outputManager;
  std::string modelName;
};
