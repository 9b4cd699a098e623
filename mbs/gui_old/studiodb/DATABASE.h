#pragma once

// The studio's in-memory model: one doubly linked list of records per element kind, the
// flexible bodies, display, gravity and solver settings, the model's paths and the imported
// results. It saves and loads the model database file (.tvd) and writes the solver-input file
// (.tvs). Every walk of a list uses that list's cursor member as its only iterator, so no walk
// may call an operation that walks the same list.
#include <cstdio>
#include <string>
#include <vector>

#include "FlexibleBodyModel.h"
#include "StudioRecords.h"
#include "StudioView.h"

class StudioLineReader;

/// The display settings the Settings dialog edits.
struct DisplaySettings {
  StudioColour backgroundColor;
  int boundingMode = 0;  ///< 0 none, 1 box, 2 ground STL
  double boxDim[3] = {0, 0, 0};
  std::string stlFile;
  StudioColour color;
  double transparency = 0;  ///< percent
  double cogMarkerScale = 0, constraintIconScale = 0, forceIconScale = 0;
};

/// Per output step 13 doubles (position, its length, nine rotation values) and, for flexible
/// bodies, 200 modal values.
struct BodyStateResult {
  std::vector<double> pose;
  std::vector<double> modal;
  int modeCount = 0;
};

/// Per output step 8 translational and rotational values and, for flexible bodies, 200 modal ones.
struct BodyMotionResult {
  std::vector<float> motion;
  std::vector<float> modal;
  int modeCount = 0;
};

struct ForceResultStep {
  double values[28];
};

/// The 3-D objects of one imported force's arrows; the second arrow is null for single-body
/// forces.
struct ForceArrowPipeline {
  StudioProp* first = nullptr;
  StudioProp* second = nullptr;
};

class DATABASE {
 public:
  /// The view, tree, message and flexible-body objects must outlive the database; null ones are
  /// replaced by the plain forms of StudioView.h.
  explicit DATABASE(StudioView* view = nullptr, StudioTree* tree = nullptr,
                    StudioMessages* messages = nullptr, FlexibleBodyImport* flexImport = nullptr);
  virtual ~DATABASE();
  DATABASE(const DATABASE&) = delete;
  DATABASE& operator=(const DATABASE&) = delete;

  // clearing, deleting, results
  void ClearDatabase();
  void DeleteRigidBody(const std::string& name);
  void DeleteConstraint(const std::string& name);
  void DeleteGear(const std::string& name);
  void DeleteMotion(const std::string& name);
  void DeleteGenericForce(const std::string& name);
  void DeleteGenericTorque(const std::string& name);
  void DeleteExtSubForce(const std::string& name);
  void DeleteTireForce(const std::string& name);
  void DeleteContactForce(const std::string& name);
  void DeleteMeasure(const std::string& name);
  void DeleteParameter(const std::string& name);
  void DeleteSpline(const std::string& name);
  void FreeStateResults();
  void FreeVelocityResults();
  void FreeAccelerationResults();
  /// Releases the force and measure results (the force arrows stay).
  void FreeForceAndMeasureResults();

  // results (DATABASE_Results.cpp)
  /// Reads a state result file (.srf) in place of the loaded state results; false (after a
  /// message naming the file) when it cannot be opened, does not fit the model or is broken,
  /// leaving earlier results as they were.
  bool LoadStateResults(const std::string& path);
  /// Releases every result, reads basePath + ".srf" and then the optional ".vrf", ".arf",
  /// ".frf" and ".mrf" and rebuilds the force arrows. A file that does not fit the model or the
  /// state results (other counts, other bodies, other step count, broken or truncated) is
  /// refused with a message and its kind stays released. True when the state results loaded.
  bool ImportResults(const std::string& basePath);
  /// Places every body, the camera and the force arrows at an output step (clamped to the
  /// loaded steps) and renders.
  void ApplyResultStep(int step);
  /// Camera carried by a body (result body index, -1 none) from the camera's pose at step.
  void SetCameraMountBody(int body, int step);
  /// Camera aimed at a body (result body index, -1 none) from the camera's pose at step.
  void SetCameraFollowBody(int body, int step);
  /// Adds or removes the force arrows of the imported forces in the view.
  void ShowForceArrows(bool shown);

  // display settings and markers
  void SetDisplaySettings(DisplaySettings settings);
  void GetDisplaySettings(DisplaySettings& settings) const;
  void UpdateBoundingGeometry();
  void RefreshConstraintMarkers();
  void RefreshForceMarkers();
  void PlaceCogMarker(const RigidBodyRecord& body, StudioProp* prop);
  void PlaceCogMarker(const RigidBodyRecord& body, StudioProp* prop, double scale);
  void HighlightSelection(std::string name, int kind);

  // lookups
  int GetBodyId(const std::string& name);
  void GetRigidBodyFrame(const std::string& name, double position[3], double xAxis[3],
                         double yAxis[3], double zAxis[3]);
  bool IsFlexibleBody(const std::string& name) const;
  FlexibleBodyModel* GetFlexibleBody(const std::string& name) const;
  StudioElementCounts CountElements();
  /// The names of the elements that name the body (rigid or flexible) as one of theirs, in the
  /// order of the model tree's categories.
  std::vector<std::string> UsersOfBody(const std::string& name) const;
  /// The names of the motions and external subroutine forces that read the measure.
  std::vector<std::string> UsersOfMeasure(const std::string& name) const;

  // adding
  void AddRigidBody(const RigidBodyRecord& record);
  void AddFlexibleBody(FlexibleBodyModel* body);
  void AddConstraint(const ConstraintRecord& record);
  void AddGear(const GearRecord& record);
  void AddMotion(const MotionRecord& record);
  void AddGenericForce(const GenericForceRecord& record);
  void AddGenericTorque(const GenericTorqueRecord& record);
  void AddTireForce(const TireForceRecord& record);
  void AddContactForce(const ContactForceRecord& record);
  void AddExtSubForce(const ExtSubForceRecord& record);
  void AddMeasure(const MeasureRecord& record);
  void AddParameter(const ParameterRecord& record);
  void AddSpline(const SplineRecord& record);

  // reading and modifying by name
  void GetRigidBody(const std::string& name, RigidBodyRecord& record);
  void GetConstraint(const std::string& name, ConstraintRecord& record);
  void GetGear(const std::string& name, GearRecord& record);
  void GetMotion(const std::string& name, MotionRecord& record);
  void GetExtSubForce(const std::string& name, ExtSubForceRecord& record);
  void GetTireForce(const std::string& name, TireForceRecord& record);
  void GetGenericForce(const std::string& name, GenericForceRecord& record);
  void GetGenericTorque(const std::string& name, GenericTorqueRecord& record);
  void GetContactForce(const std::string& name, ContactForceRecord& record);
  void GetMeasure(const std::string& name, MeasureRecord& record);
  void GetSpline(const std::string& name, SplineRecord& record);
  void GetParameter(const std::string& name, ParameterRecord& record);
  void ModifyRigidBody(std::string oldName, RigidBodyRecord record);
  void ModifyMotion(std::string oldName, const MotionRecord& record);
  void ModifyExtSubForce(std::string oldName, ExtSubForceRecord record);
  void ModifyGenericForce(std::string oldName, const GenericForceRecord& record);
  void ModifyGenericTorque(std::string oldName, const GenericTorqueRecord& record);
  void ModifyContactForce(std::string oldName, const ContactForceRecord& record);
  void ModifyMeasure(std::string oldName, const MeasureRecord& record);
  void ModifySpline(std::string oldName, const SplineRecord& record);

  // files
  /// Writes <modelDirectory><analysisName>.tvs; false (after a message) when the model has no
  /// directory or the file cannot be written. An old file is replaced only by a complete one.
  bool WriteSolverInput();
  /// The model database file beside the model whose runs wrote the files that a run of this
  /// model would replace: <modelDirectory><analysisName>.tvd when it exists and is not this
  /// model's own file; empty otherwise.
  std::string OtherModelOfRunFiles() const;
  /// The text naming the first element whose body (other than the ground) is not in the
  /// model; empty when every body is found.
  std::string MissingBodyOfElement();
  /// Writes the model database file; false (after a message, with the old file and the model's
  /// paths unchanged) when it cannot be written. Under a new path the analysis name becomes the
  /// file's base name.
  bool SaveModelDatabase(std::string path);
  /// Appends the file's elements and reads its settings; false when the file cannot be opened
  /// or is broken (each problem gets a message; the elements of complete blocks stay).
  bool LoadModelDatabase(std::string path);

  // display settings
  StudioColour backgroundColor;
  int boundingMode = 0;
  double boxDim[3] = {0, 0, 0};
  std::string stlFile;
  StudioColour color;
  double transparency = 0;
  double cogMarkerScale = 0, constraintIconScale = 0, forceIconScale = 0;

  // gravity
  double gravityVector[3] = {0, 0, 0};
  double endOfActivationPeriod = 0;

  // solver settings
  double SimulationTimeEnd = 0, SimulationMinTimeStep = 0, SimulationMaxTimeStep = 0,
         OutputTimeBegin = 0, OutputTimeStepSize = 0;
  bool isExactOutputTimeEnforced = false, WriteConstraintForceResultFile = false,
       WriteForceResultFile = false, WriteVelocityResultFile = false, WriteStateResultFile = false,
       WriteAccelerationResultFile = false, WriteExtConstraintLagrangeResultFile = false,
       WriteMeasureResultFile = false, IsInitialPositionFromFileUsed = false,
       IsInitialVelocityFromFileUsed = false;
  std::string UsePositionIniConditionsFromFile, UseVelocityIniConditionsFromFile;
  int analysisType = 0;  ///< 0 dynamic (HHT), 1 static (NEWTON)
  int DebugLevel = 0;
  double DebugTimeBegin = 0, DebugTimeEnd = 0;
  bool useSimTimeInterval = false;
  double Alpha = 0;
  int MaxNumberOfInnerIterations[2] = {0, 0};
  double GlobalErrorTolerance = 0;
  bool ModifyNewmark = false;
  int MaxNumOfTimeStepsUsingSameFactorizedJacobian = 0;
  bool UsePardisoScalingAndMatching = false;
  int Mode = 0;  ///< 0 svd, 1 pardiso
  double EpsForNormOfForceResiduum = 0, EpsForNormOfConstraintResiduum = 0;
  int MaxNumberOfIterations = 0, MaxNumberOfStepSizeReductions = 0;

  std::string analysisName;  ///< base name of the solver-input and result files

  // element lists: head and shared cursor per kind
  RigidBodyRecord* rigidBodyHead = nullptr;
  RigidBodyRecord* rigidBodyCursor = nullptr;
  std::vector<FlexibleBodyModel*> flexibleBodies;  ///< owned
  ConstraintRecord* constraintHead = nullptr;
  ConstraintRecord* constraintCursor = nullptr;
  GearRecord* gearHead = nullptr;
  GearRecord* gearCursor = nullptr;
  MotionRecord* motionHead = nullptr;
  MotionRecord* motionCursor = nullptr;
  ExtSubForceRecord* extSubForceHead = nullptr;
  ExtSubForceRecord* extSubForceCursor = nullptr;
  TireForceRecord* tireForceHead = nullptr;
  TireForceRecord* tireForceCursor = nullptr;
  MeasureRecord* measureHead = nullptr;
  MeasureRecord* measureCursor = nullptr;
  GenericForceRecord* genericForceHead = nullptr;
  GenericForceRecord* genericForceCursor = nullptr;
  GenericTorqueRecord* genericTorqueHead = nullptr;
  GenericTorqueRecord* genericTorqueCursor = nullptr;
  ContactForceRecord* contactForceHead = nullptr;
  ContactForceRecord* contactForceCursor = nullptr;
  SplineRecord* splineHead = nullptr;
  SplineRecord* splineCursor = nullptr;
  ParameterRecord* parameterHead = nullptr;
  ParameterRecord* parameterCursor = nullptr;

  StudioProp* principalAxesActor = nullptr;  ///< axes "I1", "I2", "I3" on the selected body

  // paths
  std::string lastStateResultPath;
  std::string
      modelDirectory;  ///< directory of the model file with a closing '/'; empty if never saved
  std::string modelPath;
  std::string solverInputBaseName;

  // imported results; each array knows its own length
  bool stateResultsLoaded = false, velocityResultsLoaded = false, accelerationResultsLoaded = false,
       forceResultsLoaded = false, measureResultsLoaded = false;
  int resultStepCount = 0;
  std::vector<BodyStateResult> stateResults;
  int resultRigidBodyCount = 0, resultFlexibleBodyCount = 0, resultMeasureCount = 0,
      resultForceCount = 0;
  std::vector<BodyMotionResult> velocityResults, accelerationResults;
  std::vector<std::vector<ForceResultStep>> forceResults;
  std::vector<std::vector<double>> measureResults;
  std::vector<double> resultTimes;
  std::vector<bool> singleBodyForces;
  /// The wheel body of each force result row that is a tyre's (its values are in the contact
  /// patch's frame), empty for the other forces.
  std::vector<std::string> forceResultWheels;

  // camera of the result animation
  bool useRotations = false;
  int cameraMountBody = -1, cameraFollowBody = -1;
  double cameraDistance = 0;
  double cameraPosition[3] = {0, 0, 0}, cameraFocalPoint[3] = {0, 0, 0},
         cameraPositionAtStep[3] = {0, 0, 0}, cameraViewDirection[3] = {0, 0, 0},
         cameraMountOffset[3] = {0, 0, 0}, cameraFollowOffset[3] = {0, 0, 0};

  bool forceArrowsShown = false;
  /// False until the marker and arrow sizes are the user's (read from a model file or set in
  /// the display settings); till then they follow the model's size.
  bool markerSizesStored = false;
  /// Diagonal of the box around the rigid bodies and the joints; 0 for an empty model.
  double ModelExtent();
  /// While the sizes are not stored: the markers a small share of the model's extent.
  void FitMarkerSizes();
  /// The principal axes' size of a body being edited, whose shape `shape` draws: the markers'
  /// size, or while the model has neither a stored size nor an extent, the same share of the
  /// body's own extent (its shape, frame origin and centre of mass, else its inertia cube).
  double CogMarkerScaleOf(const RigidBodyRecord& body, StudioProp* shape);
  std::vector<ForceArrowPipeline> forceArrows;  ///< owned, one per imported force
  /// The identifier line of the loaded state results, which the velocity and acceleration
  /// files must repeat.
  std::string stateResultIds;
  /// The body of each state result row by name, as the rows' identifiers named it at the import.
  std::vector<std::string> stateResultBodies;
  /// Row of the state results of the body `name`; -1 when they hold none.
  int ResultRowOfBody(const std::string& name) const;
  /// True when every body of the model has rows in the state results; else the reason.
  bool ResultsFitBodies(std::string& problem) const;
  /// The force of each force result row and the measure of each measure result row, as the
  /// rows' identifiers named them at the import (a force by ForceResultKey).
  std::vector<std::string> forceResultForces, measureResultMeasures;
  static std::string ForceResultKey(StudioElementKind kind, const std::string& name);
  /// Row of the force or measure results of the element; -1 when they hold none.
  int ResultRowOfForce(StudioElementKind kind, const std::string& name) const;
  int ResultRowOfMeasure(const std::string& name) const;

 private:
  void ReadRigidBodyBlock(StudioLineReader& in);
  void ReadFlexBodyBlock(StudioLineReader& in);
  void ReadConstraintBlock(StudioLineReader& in);
  void ReadGearBlock(StudioLineReader& in);
  void ReadMotionBlock(StudioLineReader& in);
  void ReadForceBlock(const std::string& blockWord, StudioLineReader& in);
  void ReadDataObjectBlock(const std::string& blockWord, StudioLineReader& in);
  void ReadMeasureBlock(StudioLineReader& in);
  void ReadSolverBlock(StudioLineReader& in);
  void ReadSettingsBlock(StudioLineReader& in);
  void WriteSolverInputText(std::FILE* file);
  void WriteModelDatabaseText(std::FILE* file, const std::string& directory);
  bool ReadMotionResults(const std::string& path, std::vector<BodyMotionResult>& out);
  bool ReadForceResults(const std::string& path);
  bool ReadMeasureResults(const std::string& path);
  void RebuildForceArrows();
  void ReleaseForceArrows();

  std::string loadPath;     ///< file of the load in progress
  bool loadFailed = false;  ///< a problem of that load was reported
  StudioView* view;
  StudioTree* tree;
  StudioMessages* messages;
  FlexibleBodyImport* flexImport;
};

/// Places a constraint's axes marker: matrix T(position) R(axes) S(scale) and the captions
/// "fixed", "trans", "rot" or "free" by the locks of each axis (size 10, or 0 when free).
void PlaceConstraintMarker(StudioView& view, double scale, ConstraintRecord record);

/// A path beginning with "..\" or "../" moves below the parent folder of the program's folder.
void ResolveProgramRelativePath(std::string& path, const std::string& executablePath);

/// The side of the uniform cube with the body's mass and mean moment of inertia
/// (I = m a^2 / 6); 0 when they give none.
double StudioInertiaCubeSide(const RigidBodyRecord& body);

/// A rigid body's geometry text that names a mesh file (".stl" or ".obj" in it), not a shape.
bool StudioIsMeshGeometry(const std::string& geometry);

/// A path read from a model database file in the folder `directory` (with its closing '/'):
/// a relative path is joined to the folder; an empty path, an absolute one and one with a
/// drive letter ("C:/...") stay as they are.
std::string StudioResolvePath(const std::string& path, const std::string& directory);

/// The form in which a model database file in `directory` stores a path: relative to the
/// folder when it lies inside it (without "..") , otherwise unchanged.
std::string StudioStoredPath(const std::string& path, const std::string& directory);

/// The settings of a new model.
void SetNewModelDefaults(DATABASE& database);

/// The contact task number of a task text (0 for an unknown text) and back.
int ContactTaskNumber(const std::string& task);
std::string ContactTaskText(int number);
