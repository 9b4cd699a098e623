// The model database file (.tvd): writer.
#include "DATABASE.h"
#include "StudioTextFile.h"

namespace {

// Writes one "key: a, b, c" line with six decimals, for example "position: 1.500000, 0.000000,
// 0.000000". The commas are part of the format: TvdBlock::Numbers rejects a line whose numbers are
// not separated by them. v must hold three values.
void triple(std::FILE* f, const char* key, const double* v) {
  StudioPrintf(f, "%s: %lf, %lf, %lf\n", key, v[0], v[1], v[2]);
}

// Like triple, but with eight decimals, so a direction component such as 0.70710678 is not cut to
// 0.707107. No colon is added here: the key passed in must bring its own, as in "x_axis:", because
// the reader looks for the value behind a colon.
void axis(std::FILE* f, const char* key, const double* v) {
  StudioPrintf(f, "%s %.8lf, %.8lf, %.8lf\n", key, v[0], v[1], v[2]);
}

// Writes four integers separated by blanks, not commas, for example "color: 255 0 0   128".
// TvdBlock::Colour reads exactly four numbers and skips any run of blanks between them, so the
// wider gap before alpha does no harm.
void colour(std::FILE* f, const char* key, const StudioColour& c) {
  StudioPrintf(f, "%s: %d %d %d   %d\n", key, c.red, c.green, c.blue, c.alpha);
}

// Directory of a path with its closing separator ('/' or '\'), and the file name without
// directory and extension.
std::string directoryOf(const std::string& path) {
  const std::size_t slash = path.find_last_of("/\\");
  // A bare file name has no separator and yields "./", so the result can be put in front of a file
  // name in either case. "C:\m\a.tvd" yields "C:\m\".
  return slash == std::string::npos ? "./" : path.substr(0, slash + 1);
}

}  // namespace

// The directory is cut off first, so a dot in a folder name is not taken for the extension:
// "/a/b.c/model.v2.tvd" gives "model.v2tvd" without its last part, that is "model.v2". A name
// whose only dot is its first character, such as ".tvd", is returned whole instead of becoming
// empty.
std::string StudioBaseName(const std::string& path) {
  const std::size_t slash = path.find_last_of("/\\");
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  const std::size_t dot = name.find_last_of('.');
  return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

// Gives directoryOf external linkage, since the function in the unnamed namespace cannot be called
// from the reader's source file.
std::string StudioDirectoryOf(const std::string& path) { return directoryOf(path); }

// NOLINTNEXTLINE(performance-unnecessary-value-param): a copy, callers pass modelPath
bool DATABASE::SaveModelDatabase(std::string path) {
  // The text goes through the writer object and counts as saved once Commit succeeds. Every return
  // before that leaves modelPath and modelDirectory as they were.
  StudioFileWriter writer(path);
  if (writer.file() == nullptr) {
    messages->Show("Unable to open selected file >>" + path + "<< !", "Error while opening:");
    return false;
  }
  // Kept so that a failed commit can undo the renaming below. With modelPath "/a/x.tvd" and path
  // "/a/y.tvd" the analysis name becomes "y", and goes back to the old name if the file could not
  // be written.
  const std::string previousName = analysisName;
  // saved under a new name, the model's runs take that name
  if (analysisName.empty() || path != modelPath) analysisName = StudioBaseName(path);
  // Bounding mode 2 stands for a shape taken from an STL file. Without a path it falls back to 0,
  // so the settings block leaves out the STL file, colour and transparency lines.
  if (boundingMode == 2 && stlFile.empty()) boundingMode = 0;
  // The target's directory is passed, not modelDirectory, because modelDirectory still belongs to
  // the previous file at this point and the stored paths must be relative to the new one.
  WriteModelDatabaseText(writer.file(), directoryOf(path));
  if (!writer.Commit()) {
    analysisName = previousName;
    messages->Show(
        "Writing the model database file >>" + path + "<< failed; the file on disk is unchanged!",
        "Error while writing:");
    return false;
  }
  // The model is tied to the new file only after the commit, so later relative paths are resolved
  // against a folder that really holds the saved model.
  modelDirectory = directoryOf(path);
  modelPath = path;
  return true;
}

// Writes the whole model as blocks, each a "$WORD:" line followed by its value lines. The reader
// takes values by position and does not compare keys, so a line added, dropped or moved here needs
// the same change in the matching Read...Block method. The list cursors used are members: each
// loop moves its cursor and leaves it null at the end.
void DATABASE::WriteModelDatabaseText(std::FILE* f, const std::string& directory) {
  // paths inside the file's folder are stored relative to it
  const auto stored = [&directory](const std::string& path) {
    // Turns a path into its form for the file; the reader's counterpart is StudioResolvePath with
    // the same folder.
    return StudioStoredPath(path, directory);
  };
  for (rigidBodyCursor = rigidBodyHead; rigidBodyCursor; rigidBodyCursor = rigidBodyCursor->next) {
    const RigidBodyRecord& b = *rigidBodyCursor;
    // The geometry is either a mesh file or a shape word with its numbers, such as "Box 1 2 3".
    // Only the first is a path and may be made relative; the shape text is written as it stands.
    const std::string geometry = StudioIsMeshGeometry(b.geometry) ? stored(b.geometry) : b.geometry;
    StudioPrintf(f, "$RIGID_BODY:\nname: %s\ngeometry: %s\n", b.name.c_str(), geometry.c_str());
    triple(f, "position", b.position);
    axis(f, "x_axis:", b.xAxis);
    axis(f, "y_axis:", b.yAxis);
    // There is no blank behind this colon, unlike the other axis lines. Both forms read alike,
    // because the reader drops a blank only if there is one.
    StudioPrintf(f, "z_axis:%.8lf, %.8lf, %.8lf\n", b.zAxis[0], b.zAxis[1], b.zAxis[2]);
    colour(f, "color", b.color);
    StudioPrintf(f, "transparency: %d\n", b.transparency);
    triple(f, "initial velocity", b.initialVelocity);
    triple(f, "initial omega", b.initialOmega);
    StudioPrintf(f, "consider vel inertia forces: %d\nmass: %lf\n",
                 b.considerVelInertiaForces ? 1 : 0, b.mass);
    triple(f, "COG", b.cog);
    triple(f, "inertia", b.inertia);
    axis(f, "i1_axis:", b.i1Axis);
    axis(f, "i2_axis:", b.i2Axis);
    axis(f, "i3_axis:", b.i3Axis);
    StudioPrintf(f, "\n");
  }
  // Flexible bodies are written before the constraints because reading a constraint depends on
  // whether its second body is flexible.
  for (const FlexibleBodyModel* b : flexibleBodies) {
    StudioPrintf(f, "$FLEX_BODY:\nname: %s\nmtx: %s\nmesh: %s\n", b->name.c_str(),
                 stored(b->mtx).c_str(), stored(b->mesh).c_str());
    triple(f, "position", b->position);
    axis(f, "x_axis:", b->xAxis);
    axis(f, "y_axis:", b->yAxis);
    axis(f, "z_axis:", b->zAxis);
    colour(f, "color", b->color);
    StudioPrintf(f, "transparency: %d\nshow as wireframe: %d\n", b->transparency,
                 b->showAsWireframe ? 1 : 0);
    StudioPrintf(f, "use fast formulation: %d\nuse quadratic terms: %d\n",
                 b->useFastFormulation ? 1 : 0, b->useQuadraticTerms ? 1 : 0);
    // The node list becomes text such as "1:3 7 ", or "no" when there is none. The colons inside
    // it are harmless, since the reader splits a line at its first colon.
    StudioPrintf(f, "int_nodes: %s\n", flexImport->FormatInterfaceNodes(*b).c_str());
    StudioPrintf(f, "max deformation [mm]: %lf\ndeformation_scale: %lf\nmodal_damping: %lf\n\n",
                 b->maxDeformation, b->deformationScale, b->modalDamping);
  }
  for (constraintCursor = constraintHead; constraintCursor;
       constraintCursor = constraintCursor->next) {
    const ConstraintRecord& c = *constraintCursor;
    StudioPrintf(f, "$CONSTRAINT:\nname: %s\nbody1: %s\nbody2: %s\n", c.name.c_str(),
                 c.body1.c_str(), c.body2.c_str());
    StudioPrintf(f, "dx: %d\ndy: %d\ndz: %d\nax: %d\nay: %d\naz: %d\n", c.dx, c.dy, c.dz, c.ax,
                 c.ay, c.az);
    triple(f, "position", c.position);
    // The int_node line exists just for a flexible second body. The reader asks IsFlexibleBody the
    // same question to know whether to expect the line; a different answer there would shift all
    // lines after it.
    if (IsFlexibleBody(c.body2)) StudioPrintf(f, "int_node: %d\n", c.intNode);
    axis(f, "x_axis:", c.xAxis);
    axis(f, "y_axis:", c.yAxis);
    axis(f, "z_axis:", c.zAxis);
    StudioPrintf(f, "\n");
  }
  for (gearCursor = gearHead; gearCursor; gearCursor = gearCursor->next) {
    const GearRecord& g = *gearCursor;
    StudioPrintf(f, "$GEAR:\nname: %s\nbody1: %s\nbody2: %s\n", g.name.c_str(), g.body1.c_str(),
                 g.body2.c_str());
    triple(f, "positionBody1", g.positionBody1);
    triple(f, "positionBody2", g.positionBody2);
    triple(f, "RotVectorBody1", g.rotVectorBody1);
    triple(f, "RotVectorBody2", g.rotVectorBody2);
    // Both ratio numbers share one line and are read back as a pair with a comma between them.
    StudioPrintf(f, "GearRatio: %lf, %lf\n\n", g.gearRatio[0], g.gearRatio[1]);
  }
  for (motionCursor = motionHead; motionCursor; motionCursor = motionCursor->next) {
    const MotionRecord& m = *motionCursor;
    StudioPrintf(f, "$MOTION:\nname: %s\nbody1: %s\nbody2: %s\n", m.name.c_str(), m.body1.c_str(),
                 m.body2.c_str());
    triple(f, "PointOfApplication_Body1", m.pointOfApplicationBody1);
    triple(f, "PointOfApplication_Body2", m.pointOfApplicationBody2);
    // Blanks and tabs in the expression are removed on reading, so "a + b" comes back as "a+b".
    // The measure is plain text and keeps its blanks.
    StudioPrintf(f, "measure: %s\nMotionExpression: %s\nActivationPeriod: %lf\n\n",
                 m.measure.c_str(), m.motionExpression.c_str(), m.activationPeriod);
  }
  for (extSubForceCursor = extSubForceHead; extSubForceCursor;
       extSubForceCursor = extSubForceCursor->next) {
    const ExtSubForceRecord& e = *extSubForceCursor;
    StudioPrintf(f, "$FORCE_ExternalSubroutine:\nname: %s\nbody1: %s\nbody2: %s\n", e.name.c_str(),
                 e.body1.c_str(), e.body2.c_str());
    triple(f, "PointOfApplication_Body1", e.pointOfApplicationBody1);
    triple(f, "PointOfApplication_Body2", e.pointOfApplicationBody2);
    StudioPrintf(f, "mode: %s\npath2dll: %s\nIsPath2ParUsed:  %d\n", e.mode.c_str(),
                 stored(e.path2dll).c_str(), e.isPath2ParUsed ? 1 : 0);
    // Written only when the flag above it is 1; the reader tests that flag before it takes this
    // line.
    if (e.isPath2ParUsed) StudioPrintf(f, "path2par: %s\n", stored(e.path2par).c_str());
    // numofmea is capped at the number of slots so that the loop below stays inside measureNames.
    // The capped number is also the one written, because the reader takes exactly that many name
    // lines.
    const unsigned count = std::min(e.numofmea, ExtSubForceRecord::kMeasureSlots);
    StudioPrintf(f, "numofmea: %u\n", count);
    // These lines have no key and no colon, one name each, and are read with RawLine. An empty
    // name still takes its line, which keeps the count right.
    for (unsigned i = 0; i < count; ++i) StudioPrintf(f, "%s\n", e.measureNames[i].c_str());
    StudioPrintf(f, "\n");
  }
  for (tireForceCursor = tireForceHead; tireForceCursor; tireForceCursor = tireForceCursor->next) {
    const TireForceRecord& t = *tireForceCursor;
    StudioPrintf(f, "$FORCE_TireForce:\nname: %s\nbody1: %s\npath2par: %s\nunit: %s\n\n",
                 t.name.c_str(), t.body1.c_str(), stored(t.path2par).c_str(), t.unit.c_str());
  }
  for (genericForceCursor = genericForceHead; genericForceCursor;
       genericForceCursor = genericForceCursor->next) {
    const GenericForceRecord& g = *genericForceCursor;
    StudioPrintf(f, "$FORCE_GenericForce:\nname: %s\nbody1: %s\nbody2: %s\n", g.name.c_str(),
                 g.body1.c_str(), g.body2.c_str());
    triple(f, "PointOfApplication_Body1", g.pointOfApplicationBody1);
    triple(f, "PointOfApplication_Body2", g.pointOfApplicationBody2);
    StudioPrintf(f, "mode: %s\n", g.mode.c_str());
    triple(f, "direction", g.direction);
    StudioPrintf(f, "ForceExpression: %s\n\n", g.forceExpression.c_str());
  }
  for (genericTorqueCursor = genericTorqueHead; genericTorqueCursor;
       genericTorqueCursor = genericTorqueCursor->next) {
    const GenericTorqueRecord& t = *genericTorqueCursor;
    StudioPrintf(f, "$FORCE_GenericTorque:\nname: %s\nbody1: %s\nbody2: %s\nmode: %s\n",
                 t.name.c_str(), t.body1.c_str(), t.body2.c_str(), t.mode.c_str());
    triple(f, "direction", t.direction);
    StudioPrintf(f, "TorqueExpression: %s\n\n", t.torqueExpression.c_str());
  }
  for (contactForceCursor = contactForceHead; contactForceCursor;
       contactForceCursor = contactForceCursor->next) {
    const ContactForceRecord& c = *contactForceCursor;
    StudioPrintf(f, "$FORCE_ContactForce:\nname: %s\nbody1: %s\nbody2: %s\n", c.name.c_str(),
                 c.body1.c_str(), c.body2.c_str());
    // The task is stored as a number; the reader turns it back into its text with ContactTaskText.
    StudioPrintf(f, "Task: %d\nIsNumericJacobiRequired: %d\n", ContactTaskNumber(c.task),
                 c.isNumericJacobiRequired ? 1 : 0);
    StudioPrintf(f, "MaxPenetration: %lf\nDampingCompression: %lf\nDampingExpansion: %lf\n",
                 c.maxPenetration, c.dampingCompression, c.dampingExpansion);
    // Any text other than "Linear transition" is written as 0, which reads back as "No
    // transition".
    StudioPrintf(f, "ModeOfDampingTransition: %d\n",
                 c.modeOfDampingTransition == "Linear transition" ? 1 : 0);
    StudioPrintf(f, "DepthOfDampingTransition: %lf\nSlidingFrictionCoeff: %lf\n",
                 c.depthOfDampingTransition, c.slidingFrictionCoeff);
    StudioPrintf(f, "FrictionRegularizationVelocity: %lf\n", c.frictionRegularizationVelocity);
    StudioPrintf(f, "Path2ContactSurface1: %s\nYoungsModulus1: %lf\nPoissonsRatio1: %lf\n",
                 stored(c.path2ContactSurface1).c_str(), c.youngsModulus1, c.poissonsRatio1);
    StudioPrintf(f, "LayerThickness1: %lf\n", c.layerThickness1);
    StudioPrintf(f, "Path2ContactSurface2: %s\nYoungsModulus2: %lf\nPoissonsRatio2: %lf\n",
                 stored(c.path2ContactSurface2).c_str(), c.youngsModulus2, c.poissonsRatio2);
    StudioPrintf(f, "LayerThickness2: %lf\n\n", c.layerThickness2);
  }
  for (splineCursor = splineHead; splineCursor; splineCursor = splineCursor->next) {
    const SplineRecord& s = *splineCursor;
    StudioPrintf(f, "$DATAOBJECT_SPLINE_1D:\nname: %s\nPathToSplineData: %s\n", s.name.c_str(),
                 stored(s.pathToSplineData).c_str());
    StudioPrintf(f, "NumberOfHeaderLines: %u\nColumnXData: %u\nColumnYData: %u\n\n",
                 s.numberOfHeaderLines, s.columnXData, s.columnYData);
  }
  for (parameterCursor = parameterHead; parameterCursor; parameterCursor = parameterCursor->next)
    StudioPrintf(f, "$DATAOBJECT_PARAMETER:\nname: %s\nInitialValue: %lf\n\n",
                 parameterCursor->name.c_str(), parameterCursor->initialValue);
  for (measureCursor = measureHead; measureCursor; measureCursor = measureCursor->next) {
    const MeasureRecord& m = *measureCursor;
    StudioPrintf(f, "$MEASURE:\nname: %s\nbody1: %s\nbody2: %s\ntype: %s\n", m.name.c_str(),
                 m.body1.c_str(), m.body2.c_str(), m.type.c_str());
    // The type decides which lines follow, and ReadMeasureBlock has the same chain of cases. A new
    // type with values of its own must be added in both. For a type not named here the block ends
    // after the type line.
    if (m.type == "displacement" || m.type == "velocity" || m.type == "acceleration") {
      StudioPrintf(f, "component: %d\n", m.component);
      triple(f, "location_body1", m.locationBody1);
      triple(f, "location_body2", m.locationBody2);
      StudioPrintf(f, "use_initial_value: %d\n", m.useInitialValue ? 1 : 0);
    } else if (m.type == "angle" || m.type == "angular velocity") {
      triple(f, "vector_body1", m.vectorBody1);
      triple(f, "vector1_body2", m.vector1Body2);
      triple(f, "vector2_body2", m.vector2Body2);
      StudioPrintf(f, "use_initial_value: %d\n", m.useInitialValue ? 1 : 0);
    } else if (m.type == "euler parameter" || m.type == "time der. euler parameter") {
      StudioPrintf(f, "EulerParameterIndex: %d\n", m.eulerParameterIndex);
    }
    StudioPrintf(f, "\n");
  }

  // The begin time is always written as 0; the reader takes the line to stay in step and drops its
  // value.
  StudioPrintf(f, "$SOLVER:\nSimulationTimeBegin: %lf\nSimulationTimeEnd: %lf\n", 0.0,
               SimulationTimeEnd);
  // Step sizes use %e because they can be tiny: 2.5e-8 would come out as 0.000000 with %lf, but is
  // 2.500000e-08 here.
  StudioPrintf(f, "OutputTimeBegin: %lf\nOutputTimeStepSize: %e\n", OutputTimeBegin,
               OutputTimeStepSize);
  StudioPrintf(f, "SimulationMinTimeStep: %e\nSimulationMaxTimeStep: %e\n", SimulationMinTimeStep,
               SimulationMaxTimeStep);
  StudioPrintf(f, "isExactOutputTimeEnforced: %d\n", isExactOutputTimeEnforced ? 1 : 0);
  StudioPrintf(f, "WriteConstraintForceResultFile: %d\n", WriteConstraintForceResultFile ? 1 : 0);
  StudioPrintf(f, "WriteForceResultFile: %i\n", WriteForceResultFile ? 1 : 0);
  StudioPrintf(f, "WriteStateResultFile: %i\n", WriteStateResultFile ? 1 : 0);
  StudioPrintf(f, "WriteVelocityResultFile: %i\n", WriteVelocityResultFile ? 1 : 0);
  StudioPrintf(f, "WriteAccelerationResultFile: %d\n", WriteAccelerationResultFile ? 1 : 0);
  StudioPrintf(f, "WriteExtConstraintLagrangeResultFile: %d\n",
               WriteExtConstraintLagrangeResultFile ? 1 : 0);
  StudioPrintf(f, "WriteMeasureResultFile: %d\n", WriteMeasureResultFile ? 1 : 0);
  StudioPrintf(f, "DebugLevel: %d\nDebugTimeBegin: %lf\nDebugTimeEnd: %lf\n", DebugLevel,
               DebugTimeBegin, DebugTimeEnd);
  StudioPrintf(f, "useSimTimeInterval: %d\n", useSimTimeInterval ? 1 : 0);
  StudioPrintf(f, "IsInitialPositionFromFileUsed:  %d\n", IsInitialPositionFromFileUsed ? 1 : 0);
  // The path line follows only a flag of 1, for the positions here and for the velocities below,
  // and the reader makes the same choice.
  if (IsInitialPositionFromFileUsed)
    StudioPrintf(f, "UsePositionIniConditionsFromFile: %s\n",
                 stored(UsePositionIniConditionsFromFile).c_str());
  StudioPrintf(f, "IsInitialVelocityFromFileUsed:  %d\n", IsInitialVelocityFromFileUsed ? 1 : 0);
  if (IsInitialVelocityFromFileUsed)
    StudioPrintf(f, "UseVelocityIniConditionsFromFile: %s\n",
                 stored(UseVelocityIniConditionsFromFile).c_str());
  // The first line written in either branch, "Mode" or "Alpha", is how the reader recognises the
  // analysis kind, so it must stay the first. For kind 1 this needs Mode to be 0 or 1.
  if (analysisType == 1) {
    if (Mode == 1) StudioPrintf(f, "Mode: pardiso\n");
    if (Mode == 0) StudioPrintf(f, "Mode: svd\n");
    StudioPrintf(f, "EpsForNormOfForceResiduum: %e\nEpsForNormOfConstraintResiduum: %e\n",
                 EpsForNormOfForceResiduum, EpsForNormOfConstraintResiduum);
    StudioPrintf(f, "MaxNumberOfIterations: %d\nMaxNumberOfStepSizeReductions: %d\n",
                 MaxNumberOfIterations, MaxNumberOfStepSizeReductions);
  } else {
    StudioPrintf(f, "Alpha: %lf\nMaxNumberOfInnerIterations: %d, %d\n", Alpha,
                 MaxNumberOfInnerIterations[0], MaxNumberOfInnerIterations[1]);
    StudioPrintf(f, "GlobalErrorTolerance: %e\nModifyNewmark: %d\n", GlobalErrorTolerance,
                 ModifyNewmark ? 1 : 0);
    StudioPrintf(f, "MaxNumOfTimeStepsUsingSameFactorizedJacobian: %d\n",
                 MaxNumOfTimeStepsUsingSameFactorizedJacobian);
    StudioPrintf(f, "UsePardisoScalingAndMatching: %d\n", UsePardisoScalingAndMatching ? 1 : 0);
  }
  StudioPrintf(f, "\n");

  StudioPrintf(f, "$SETTINGS:\n");
  colour(f, "background color", backgroundColor);
  StudioPrintf(f, "bounding mode: %d\n", boundingMode);
  // The extra lines depend on the bounding mode written just before; the reader branches on the
  // value it has read.
  if (boundingMode == 1) triple(f, "box dim", boxDim);
  if (boundingMode == 2) {
    StudioPrintf(f, "STL file: %s\n", stored(stlFile).c_str());
    colour(f, "color", color);
    // This transparency is a floating-point number, unlike the integer one of the bodies.
    StudioPrintf(f, "transparency: %lf\n", transparency);
  }
  StudioPrintf(f, "COG marker scale: %lf\nconstraint icon scale: %lf\nforce icon scale: %lf\n",
               cogMarkerScale, constraintIconScale, forceIconScale);
  // Gravity is kept to three decimals: -9.80665 is written as -9.807.
  StudioPrintf(f, "gravity_vector: %.3lf, %.3lf, %.3lf\n", gravityVector[0], gravityVector[1],
               gravityVector[2]);
  // The reader treats this last line as optional and recognises it by its first letter, so the key
  // must go on beginning with "E".
  StudioPrintf(f, "End of activation period: %lf\n\n", endOfActivationPeriod);
}
