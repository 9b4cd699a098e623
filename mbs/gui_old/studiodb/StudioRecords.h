#pragma once

// The element records of the studio's model database. Each record is a plain structure that is
// also the node of its kind's doubly linked list (prev, next). Texts are UTF-8 strings; the 3-D
// objects are handles of the view (StudioView.h), owned by the stored record.
#include <string>

struct StudioProp;

/// Red, green, blue and alpha, each 0 to 255; isSet is false for a colour never given.
struct StudioColour {
  int red = 0;
  int green = 0;
  int blue = 0;
  int alpha = 255;
  bool isSet = false;
};

struct RigidBodyRecord {
  std::string name;
  std::string geometry;  ///< shape description ("Box 1.000000 2.000000 3.000000") or mesh path
  double position[3] = {0, 0, 0};
  double xAxis[3] = {1, 0, 0};  ///< body frame
  double yAxis[3] = {0, 1, 0};
  double zAxis[3] = {0, 0, 1};
  StudioColour color;
  int transparency = 0;  ///< percent; opacity = (100 - transparency) * 0.01
  bool considerVelInertiaForces = false;
  double mass = 0;
  double cog[3] = {0, 0, 0};      ///< centre of mass
  double inertia[3] = {0, 0, 0};  ///< principal moments
  double i1Axis[3] = {1, 0, 0};   ///< principal axes
  double i2Axis[3] = {0, 1, 0};
  double i3Axis[3] = {0, 0, 1};
  double initialVelocity[3] = {0, 0, 0};
  double initialOmega[3] = {0, 0, 0};
  StudioProp* geometryMapper = nullptr;
  StudioProp* bodyActor = nullptr;
  RigidBodyRecord* prev = nullptr;
  RigidBodyRecord* next = nullptr;
};

struct ConstraintRecord {
  std::string name, body1, body2;           ///< body names, "GROUND" for the ground
  bool dx = false, dy = false, dz = false;  ///< translation locks along x, y, z
  bool ax = false, ay = false, az = false;  ///< rotation locks about x, y, z
  double position[3] = {0, 0, 0};
  int intNode = 0;              ///< interface node of body 2 when that is a flexible body
  double xAxis[3] = {1, 0, 0};  ///< joint frame
  double yAxis[3] = {0, 1, 0};
  double zAxis[3] = {0, 0, 1};
  StudioProp* markerActor = nullptr;
  ConstraintRecord* prev = nullptr;
  ConstraintRecord* next = nullptr;
};

struct GearRecord {
  std::string name, body1, body2;
  double positionBody1[3] = {0, 0, 0};
  double positionBody2[3] = {0, 0, 0};
  double rotVectorBody1[3] = {0, 0, 0};
  double rotVectorBody2[3] = {0, 0, 0};
  double gearRatio[2] = {0, 0};
  StudioProp* markerActor = nullptr;
  GearRecord* prev = nullptr;
  GearRecord* next = nullptr;
};

struct MotionRecord {
  std::string name, body1, body2;
  double pointOfApplicationBody1[3] = {0, 0, 0};
  double pointOfApplicationBody2[3] = {0, 0, 0};
  std::string motionExpression;
  std::string measure;  ///< name of the driven measure
  double activationPeriod = 0;
  MotionRecord* prev = nullptr;
  MotionRecord* next = nullptr;
};

// NOLINTNEXTLINE(bugprone-reserved-identifier): the index of the implicit copy of measureNames
struct ExtSubForceRecord {
  static constexpr unsigned kMeasureSlots = 100;
  StudioProp* markerActor = nullptr;
  std::string name, body1, body2;
  std::string mode;
  double pointOfApplicationBody1[3] = {0, 0, 0};
  double pointOfApplicationBody2[3] = {0, 0, 0};
  unsigned numofmea = 0;  ///< used slots of measureNames, at most kMeasureSlots
  std::string measureNames[kMeasureSlots];
  std::string path2dll;  ///< user library
  bool isPath2ParUsed = false;
  std::string path2par;  ///< parameter file
  ExtSubForceRecord* prev = nullptr;
  ExtSubForceRecord* next = nullptr;
};

struct TireForceRecord {
  std::string name, body1;  ///< body1: the wheel body
  StudioProp* markerActor = nullptr;
  std::string path2par;  ///< tyre property file
  std::string unit;      ///< length unit of that file, "meter" or "millimeter"
  TireForceRecord* prev = nullptr;
  TireForceRecord* next = nullptr;
};

struct GenericForceRecord {
  std::string name, body1, body2;
  std::string mode;  ///< "Space fixed", "Body fixed" or "In-line-of-sight"
  double pointOfApplicationBody1[3] = {0, 0, 0};
  double pointOfApplicationBody2[3] = {0, 0, 0};
  double direction[3] = {0, 0, 0};
  std::string forceExpression;
  StudioProp* markerActor = nullptr;
  GenericForceRecord* prev = nullptr;
  GenericForceRecord* next = nullptr;
};

struct GenericTorqueRecord {
  std::string name, body1, body2;
  std::string mode;                 ///< "Space fixed" or "Body fixed"
  double direction[3] = {0, 0, 0};  ///< torque axis
  std::string torqueExpression;
  StudioProp* markerActor = nullptr;
  GenericTorqueRecord* prev = nullptr;
  GenericTorqueRecord* next = nullptr;
};

struct ContactForceRecord {
  std::string name, body1, body2;
  std::string task;  ///< task caption; the writers map it to a number
  bool isNumericJacobiRequired = false;
  double maxPenetration = 0, dampingCompression = 0, dampingExpansion = 0;
  std::string modeOfDampingTransition;  ///< "No transition" or "Linear transition"
  double depthOfDampingTransition = 0, slidingFrictionCoeff = 0, frictionRegularizationVelocity = 0;
  std::string path2ContactSurface1;
  double youngsModulus1 = 0, poissonsRatio1 = 0, layerThickness1 = 0;
  std::string path2ContactSurface2;
  double youngsModulus2 = 0, poissonsRatio2 = 0, layerThickness2 = 0;
  StudioProp* markerActor = nullptr;
  ContactForceRecord* prev = nullptr;
  ContactForceRecord* next = nullptr;
};

struct MeasureRecord {
  std::string name, body1, body2;
  /// "displacement", "velocity", "acceleration", "angle", "angular velocity",
  /// "euler parameter" or "time der. euler parameter"
  std::string type;
  int component = 0;
  int eulerParameterIndex = 0;
  double locationBody1[3] = {0, 0, 0};
  double locationBody2[3] = {0, 0, 0};
  double vectorBody1[3] = {0, 0, 0};
  double vector1Body2[3] = {0, 0, 0};
  double vector2Body2[3] = {0, 0, 0};
  bool useInitialValue = false;
  MeasureRecord* prev = nullptr;
  MeasureRecord* next = nullptr;
};

struct SplineRecord {
  std::string name, pathToSplineData;
  unsigned numberOfHeaderLines = 0;
  unsigned columnXData = 1, columnYData = 2;  ///< counted from 1
  SplineRecord* prev = nullptr;
  SplineRecord* next = nullptr;
};

struct ParameterRecord {
  std::string name;
  double initialValue = 0;
  ParameterRecord* prev = nullptr;
  ParameterRecord* next = nullptr;
};
