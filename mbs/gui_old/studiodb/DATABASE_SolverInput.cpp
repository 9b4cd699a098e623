// The solver-input (.tvs) writer of the model database.
#include <sys/stat.h>

#include <cctype>
#include <cmath>
#include <utility>
#include <vector>

#include "DATABASE.h"
#include "StudioTextFile.h"

namespace {

const char* yesNo(bool flag) { return flag ? "yes" : "no"; }

// Each doubled percent sign prints as one, so the title stands between two lines that hold a
// single %.
void section(std::FILE* f, const char* title) {
  StudioPrintf(f, "%%\n%%---------------- %s ------------------------\n%%\n", title);
}

// Builds a fixed frame in which each line after the Header line is 73 characters wide: % plus 72
// plus signs for the rules, % plus 35 pairs of "- " and "-+" for the dashed lines, and 72 padded
// characters plus a closing + for the text lines. The numbers in the margin count from the first
// rule, not from the Header line. The nine banner texts therefore fill 2 to 10, and adding or
// dropping one shifts everything below it.
void header(std::FILE* f) {
  const std::string rule(72, '+');
  std::string dashes;
  for (int i = 0; i < 35; ++i) dashes += "- ";
  dashes += "-+";
  const char* banner[] = {
      "", "talvero solver-input file", "", "written by talvero_studio", "", "", "", "", ""};
  auto framed = [&](const std::string& text) {
    std::string line = "% " + text;
    if (text.empty()) line = "%";
    // Pads short text with blanks and cuts long text, so that the closing + stays in one column.
    // With "% " in front, 70 characters of text fit; anything beyond that is lost.
    line.resize(72, ' ');
    StudioPrintf(f, "%s+\n", line.c_str());
  };
  StudioPrintf(f, "Header talveroHeader\n%%%s\n", rule.c_str());
  for (const char* text : banner) framed(text);  // lines 2 to 10
  StudioPrintf(f, "%%%s\n", dashes.c_str());     // 11
  framed("");                                    // 12
  framed("");                                    // 13
  StudioPrintf(f, "%%%s\n", dashes.c_str());     // 14
  framed("version = 01|20");                     // 15
  framed("");                                    // 16
  StudioPrintf(f, "%%%s\nEndHeader\n", rule.c_str());
}

// Prints three axis vectors as nine numbers, x first, with eight decimals instead of the six that
// a plain %lf gives. It also ends the line, so callers print only the key and the equals sign
// before calling it.
void axes9(std::FILE* f, const double* x, const double* y, const double* z) {
  StudioPrintf(f, "%.8lf,%.8lf,%.8lf,%.8lf,%.8lf,%.8lf,%.8lf,%.8lf,%.8lf\n", x[0], x[1], x[2], y[0],
               y[1], y[2], z[0], z[1], z[2]);
}

}  // namespace

// Looks for a model file that bears the analysis name but is not the model now open. With
// modelDirectory "/m/", analysisName "run2" and modelPath "/m/car.tvd", an existing /m/run2.tvd is
// returned. An empty result means there is no such file, it is the model's own file, or the
// directory or analysis name is not set.
std::string DATABASE::OtherModelOfRunFiles() const {
  if (modelDirectory.empty() || analysisName.empty()) return std::string();
  std::string other = modelDirectory + analysisName + ".tvd";
  struct stat otherFile {};
  // A failing stat is taken to mean that there is no other model, whatever the cause of the
  // failure.
  if (::stat(other.c_str(), &otherFile) != 0) return std::string();
  struct stat ownFile {};
  // Device and inode together identify a file, so two different spellings of a path, or a link,
  // still count as the same model where comparing the strings would not. If the model's own file
  // cannot be read by stat, the comparison is skipped and the other file is reported.
  if (::stat(modelPath.c_str(), &ownFile) == 0 && ownFile.st_dev == otherFile.st_dev &&
      ownFile.st_ino == otherFile.st_ino)
    return std::string();
  return other;
}

namespace {

// Compares the whole name without regard to case, so "Ground" matches and "GROUND2" does not. The
// length test comes first and keeps the loop inside kGround.
bool isGround(const std::string& name) {
  static const char kGround[] = "GROUND";
  // The size of the array includes the closing null, hence the minus one: 7 bytes, 6 letters.
  if (name.size() != sizeof(kGround) - 1) return false;
  for (std::size_t i = 0; i < name.size(); ++i)
    if (std::toupper(static_cast<unsigned char>(name[i])) != kGround[i]) return false;
  return true;
}

}  // namespace

// Gathers the body names that the elements use, then returns a message for the first one that
// GetBodyId does not know, or an empty string if there is none. Only one problem is reported per
// call, in the order in which the lists are added below. WriteSolverInput uses the result to
// refuse the export.
std::string DATABASE::MissingBodyOfElement() {
  // The names are copied and all lists are walked before the first lookup. The walks use a local
  // pointer, so they leave the cursors of the class where they are.
  std::vector<std::pair<std::string, std::string>> uses;  // element, body
  // The parameter is auto because the record types differ; a type fits if it has name, body1,
  // body2 and next.
  const auto add = [&uses](const auto* head) {
    for (const auto* r = head; r != nullptr; r = r->next) {
      uses.emplace_back(r->name, r->body1);
      uses.emplace_back(r->name, r->body2);
    }
  };
  add(constraintHead);
  add(gearHead);
  add(motionHead);
  add(extSubForceHead);
  // A tire force contributes only body1, since its block is written with a fixed 0 as the second
  // body.
  for (const TireForceRecord* r = tireForceHead; r != nullptr; r = r->next)
    uses.emplace_back(r->name, r->body1);
  add(genericForceHead);
  add(genericTorqueHead);
  add(contactForceHead);
  add(measureHead);
  for (const auto& [element, body] : uses)
    if (!body.empty() && !isGround(body) && GetBodyId(body) < 0) {
      std::string text = "The element " + element;
      text += " names the body >>";
      text += body;
      text += "<<, which is not in the model!";
      return text;
    }
  return std::string();
}

// Runs the checks first and opens the file last, so an unsaved model or an unknown body ends the
// call before a writer exists. Each failure shows a message and returns false; true is returned
// only after Commit has succeeded.
bool DATABASE::WriteSolverInput() {
  if (modelDirectory.empty()) {
    messages->Show("Please save database before starting a simulation!", "Database not saved!");
    return false;
  }
  // This has to come before the writing, because WriteSolverInputText prints what GetBodyId
  // returns without testing it. An unknown body would end up in the file as a negative id.
  const std::string missing = MissingBodyOfElement();
  if (!missing.empty()) {
    messages->Show(missing + " No solver-input file was written.", "Error:");
    return false;
  }
  solverInputBaseName = analysisName;
  // The parts are joined without a separator, so modelDirectory must already end with one: "/m/"
  // and "run2" give /m/run2.tvs.
  const std::string path = modelDirectory + analysisName + ".tvs";
  StudioFileWriter writer(path);
  if (writer.file() == nullptr) {
    messages->Show("Unable to write tvs-file >>" + path + "<< !", "Error while opening:");
    return false;
  }
  WriteSolverInputText(writer.file());
  // WriteSolverInputText returns nothing, so Commit is the one place where a failed write can be
  // noticed. The message promises an unchanged file and so relies on Commit leaving the old one in
  // place when it fails.
  if (!writer.Commit()) {
    messages->Show("Writing the tvs-file >>" + path + "<< failed; the file is unchanged!",
                   "Error while writing:");
    return false;
  }
  return true;
}

// Writes the whole text in a fixed order of sections to a file that is already open. Ids are not
// stored in the records but counted while writing, with separate counters for bodies, constraints,
// forces, data objects and measures. Changing the order of blocks that share a counter therefore
// changes their ids. The loops move the cursors of the class and leave them null, so a caller must
// not count on their old positions.
void DATABASE::WriteSolverInputText(std::FILE* f) {
  header(f);

  section(f, "Rigid Bodies");
  // Counting starts at 1 because 0 stands for the ground. Rigid bodies are numbered in list order,
  // and the numbers must agree with those from GetBodyId, since the BodyIDs lines of the later
  // sections refer to them.
  int bodyId = 0;
  for (rigidBodyCursor = rigidBodyHead; rigidBodyCursor; rigidBodyCursor = rigidBodyCursor->next) {
    const RigidBodyRecord& b = *rigidBodyCursor;
    StudioPrintf(f, "Body Rigid_EulerParameter_PAI\n\tBodyName = %s\n\tBodyID = %d\n",
                 b.name.c_str(), ++bodyId);
    StudioPrintf(f, "\tInitialVelocityVector = %lf,%lf,%lf\n", b.initialVelocity[0],
                 b.initialVelocity[1], b.initialVelocity[2]);
    StudioPrintf(f, "\tInitialOmegaVector = %lf,%lf,%lf\n", b.initialOmega[0], b.initialOmega[1],
                 b.initialOmega[2]);
    StudioPrintf(f, "\tRegardVelocityInertiaForcesInsideJacobian = %s\n",
                 yesNo(b.considerVelInertiaForces));
    StudioPrintf(f, "\tMass = %lf\n", b.mass);
    StudioPrintf(f, "\tLocationCenterMass = %lf,%lf,%lf\n", b.cog[0], b.cog[1], b.cog[2]);
    StudioPrintf(f, "\tInertia = %lf,%lf,%lf\n", b.inertia[0], b.inertia[1], b.inertia[2]);
    StudioPrintf(f, "\tOrientationPAI = ");
    axes9(f, b.i1Axis, b.i2Axis, b.i3Axis);
    StudioPrintf(f, "EndBody\n%%\n");
  }

  section(f, "Flexible Bodies");
  // The body counter runs on from the rigid bodies: with three of them, the first flexible body
  // gets id 4.
  for (const FlexibleBodyModel* b : flexibleBodies) {
    StudioPrintf(f, "Body MBS_FlexBody_Full\n\tBodyID = %d\n\tBodyName = %s\n", ++bodyId,
                 b->name.c_str());
    StudioPrintf(f, "\tPath2MtxFile = %s\n", b->mtx.c_str());
    StudioPrintf(f, "\tIs_Itf_active = %s\n", yesNo(b->useFastFormulation));
    StudioPrintf(f, "\tIs_QuadraticTermOF_Itt_active = %s\n", yesNo(b->useQuadraticTerms));
    StudioPrintf(f, "\tLocationCenterMass = %lf,%lf,%lf\n", b->position[0], b->position[1],
                 b->position[2]);
    StudioPrintf(f, "\tOrientationPAI = ");
    axes9(f, b->xAxis, b->yAxis, b->zAxis);
    // Flexible bodies start at rest; the zeros are fixed text and no field is read for them.
    StudioPrintf(f, "\tInitialVelocityVector = 0,0,0\n\tInitialOmegaVector = 0., 0., 0.\n");
    StudioPrintf(f, "\tGlobalDampingFactor = %.8lf\nEndBody\n%%\n", b->modalDamping);
  }

  // body 2 is the ground (0) or a body; the lookups walk the rigid-body list only
  auto secondId = [this](const std::string& body2) {
    // The ground is caught before the lookup because it is written as id 0 and has no record to be
    // found.
    return body2 == "GROUND" ? 0 : GetBodyId(body2);
  };

  // This counter is shared by the generic, gear and motion constraints. Two generic constraints,
  // one gear and one motion get the ids 1, 2, 3 and 4, although they stand in three sections.
  int constraintId = 0;
  section(f, "Generic Constraints");
  // The records are collected first and printed in a second loop, which then no longer depends on
  // constraintCursor, whatever the lookups called there do to the cursors of the class. The other
  // lists whose blocks need body ids are handled in the same way.
  std::vector<const ConstraintRecord*> constraints;
  for (constraintCursor = constraintHead; constraintCursor;
       constraintCursor = constraintCursor->next)
    constraints.push_back(constraintCursor);
  for (const ConstraintRecord* c : constraints) {
    // The kind of block depends on body2 alone. If it is flexible, the constraint is written as a
    // fixed joint at an interface node, and the six direction flags and the orientation are left
    // out. The continue keeps the generic block from being written as well, which would use up a
    // second id.
    if (IsFlexibleBody(c->body2)) {
      StudioPrintf(f, "Constraint FixRiBoFleBo\n\tConstraintID = %d\n", ++constraintId);
      StudioPrintf(f, "\tLocation = %lf, %lf, %lf\n", c->position[0], c->position[1],
                   c->position[2]);
      StudioPrintf(f, "\tBodyIDs = %d, %d\n", GetBodyId(c->body1), GetBodyId(c->body2));
      StudioPrintf(f, "\tInterfaceNode = %d\nEndConstraint\n%%\n", c->intNode);
      continue;
    }
    StudioPrintf(f, "Constraint Generic\n\t ConstraintID = %d\n", ++constraintId);
    StudioPrintf(f, "\t BodyIDs = %d, %d\n", GetBodyId(c->body1), secondId(c->body2));
    StudioPrintf(f, "\t dxFixed = %s\n\t dyFixed = %s\n\t dzFixed = %s\n", yesNo(c->dx),
                 yesNo(c->dy), yesNo(c->dz));
    StudioPrintf(f, "\t axFixed = %s\n\t ayFixed = %s\n\t azFixed = %s\n", yesNo(c->ax),
                 yesNo(c->ay), yesNo(c->az));
    StudioPrintf(f, "\t Location = %lf, %lf, %lf\n", c->position[0], c->position[1],
                 c->position[2]);
    StudioPrintf(f, "\t ConstraintOrientation = ");
    axes9(f, c->xAxis, c->yAxis, c->zAxis);
    StudioPrintf(f, "EndConstraint\n%%\n");
  }

  section(f, "Gear Constraint");
  std::vector<const GearRecord*> gears;
  for (gearCursor = gearHead; gearCursor; gearCursor = gearCursor->next)
    gears.push_back(gearCursor);
  for (const GearRecord* g : gears) {
    StudioPrintf(f, "Constraint Gear\n\t ConstraintID = %d\n", ++constraintId);
    StudioPrintf(f, "\t LocationBody1 =  %lf, %lf, %lf\n", g->positionBody1[0], g->positionBody1[1],
                 g->positionBody1[2]);
    StudioPrintf(f, "\t LocationBody2 =  %lf, %lf, %lf\n", g->positionBody2[0], g->positionBody2[1],
                 g->positionBody2[2]);
    StudioPrintf(f, "\t VectorBody1 =  %lf, %lf, %lf\n", g->rotVectorBody1[0], g->rotVectorBody1[1],
                 g->rotVectorBody1[2]);
    StudioPrintf(f, "\t VectorBody2 =  %lf, %lf, %lf\n", g->rotVectorBody2[0], g->rotVectorBody2[1],
                 g->rotVectorBody2[2]);
    StudioPrintf(f, "\t Multiplier =  %lf, %lf \n", g->gearRatio[0], g->gearRatio[1]);
    StudioPrintf(f, "\t BodyIDs = %d, %d\nEndConstraint\n%%\n", GetBodyId(g->body1),
                 GetBodyId(g->body2));
  }

  section(f, "Motion Constraint");
  // Motions keep counting with constraintId, so their ids follow those of the gears.
  std::vector<const MotionRecord*> motions;
  for (motionCursor = motionHead; motionCursor; motionCursor = motionCursor->next)
    motions.push_back(motionCursor);
  for (const MotionRecord* m : motions) {
    StudioPrintf(f, "Constraint TimeMotion\n\t ConstraintID = %d\n", ++constraintId);
    StudioPrintf(f, "\t PointOfApplication_Body1 =  %lf, %lf, %lf\n", m->pointOfApplicationBody1[0],
                 m->pointOfApplicationBody1[1], m->pointOfApplicationBody1[2]);
    StudioPrintf(f, "\t PointOfApplication_Body2 =  %lf, %lf, %lf\n", m->pointOfApplicationBody2[0],
                 m->pointOfApplicationBody2[1], m->pointOfApplicationBody2[2]);
    StudioPrintf(f, "\t BodyIDs = %d, %d\n", GetBodyId(m->body1), secondId(m->body2));
    // The measure name and the expression go out as plain text; nothing here checks that the
    // measure exists or that the expression can be parsed.
    StudioPrintf(f, "\t Measure = %s\n\t MotionExpression = %s\n", m->measure.c_str(),
                 m->motionExpression.c_str());
    StudioPrintf(f, "\t ActivationPeriod = %lf\nEndConstraint\n%%\n", m->activationPeriod);
  }

  section(f, "Forces");
  // One counter serves every kind of force. With gravity, two generic forces and one torque, the
  // ids are 1, 2 and 3, and 4; without gravity the generic forces start at 1.
  int forceId = 0;
  // One component of at least 1e-6 in size is enough for the block. 0, 0, -9.81 is written, while
  // 0, 0, 5e-7 counts as no gravity and uses no id.
  if (std::fabs(gravityVector[0]) >= 1e-6 || std::fabs(gravityVector[1]) >= 1e-6 ||
      std::fabs(gravityVector[2]) >= 1e-6) {
    StudioPrintf(f, "Force Gravity\n    ForceID = %d\n", ++forceId);
    StudioPrintf(f, "    GravityAccVector = %lf, %lf, %lf\n", gravityVector[0], gravityVector[1],
                 gravityVector[2]);
    StudioPrintf(f, "    ActivationTime = %lf\nEndForce\n%%\n", endOfActivationPeriod);
  }
  std::vector<const GenericForceRecord*> forces;
  for (genericForceCursor = genericForceHead; genericForceCursor;
       genericForceCursor = genericForceCursor->next)
    forces.push_back(genericForceCursor);
  for (const GenericForceRecord* g : forces) {
    StudioPrintf(f, "Force GenericForce\n\t ForceID = %d\n", ++forceId);
    StudioPrintf(f, "\t BodyIDs = %d,%d\n", GetBodyId(g->body1), secondId(g->body2));
    StudioPrintf(f, "\t PointOfApplication_Body1 = %lf,%lf,%lf\n", g->pointOfApplicationBody1[0],
                 g->pointOfApplicationBody1[1], g->pointOfApplicationBody1[2]);
    StudioPrintf(f, "\t PointOfApplication_Body2 = %lf,%lf,%lf\n", g->pointOfApplicationBody2[0],
                 g->pointOfApplicationBody2[1], g->pointOfApplicationBody2[2]);
    // The mode texts are translated into the keywords of the solver by exact comparison. A text
    // that matches none of the three yields no ForceDirectionType line, but the direction is still
    // written.
    if (g->mode == "Space fixed") StudioPrintf(f, "\t ForceDirectionType = SpaceFixed\n");
    if (g->mode == "Body fixed") StudioPrintf(f, "\t ForceDirectionType = BodyFixed\n");
    if (g->mode == "In-line-of-sight")
      StudioPrintf(f, "\t ForceDirectionType = In-line-of-sight\n");
    // a force in line of sight takes its direction from the points; the solver reads none
    if (g->mode != "In-line-of-sight")
      StudioPrintf(f, "\t ForceDirection = %lf,%lf,%lf\n", g->direction[0], g->direction[1],
                   g->direction[2]);
    StudioPrintf(f, "\t ForceExpression = %s\nEndForce\n%%\n", g->forceExpression.c_str());
  }
  std::vector<const GenericTorqueRecord*> torques;
  for (genericTorqueCursor = genericTorqueHead; genericTorqueCursor;
       genericTorqueCursor = genericTorqueCursor->next)
    torques.push_back(genericTorqueCursor);
  for (const GenericTorqueRecord* t : torques) {
    StudioPrintf(f, "Force GenericTorque\n\t ForceID = %d\n", ++forceId);
    StudioPrintf(f, "\t BodyIDs = %d,%d\n", GetBodyId(t->body1), secondId(t->body2));
    // Unlike a generic force, a torque has no line-of-sight mode, so its axis is written whatever
    // the mode is.
    if (t->mode == "Space fixed") StudioPrintf(f, "\t AxisType = SpaceFixed\n");
    if (t->mode == "Body fixed") StudioPrintf(f, "\t AxisType = BodyFixed\n");
    StudioPrintf(f, "\t Axis = %lf,%lf,%lf\n", t->direction[0], t->direction[1], t->direction[2]);
    StudioPrintf(f, "\t TorqueExpression = %s\nEndForce\n%%\n", t->torqueExpression.c_str());
  }
  std::vector<const TireForceRecord*> tires;
  for (tireForceCursor = tireForceHead; tireForceCursor; tireForceCursor = tireForceCursor->next)
    tires.push_back(tireForceCursor);
  for (const TireForceRecord* t : tires) {
    StudioPrintf(f, "Force TireForce\n\t ForceID = %d\n", ++forceId);
    // The second body is always the ground, which is why no body2 is looked up for tires.
    StudioPrintf(f, "\t BodyIDs = %d, %d\n", GetBodyId(t->body1), 0);
    StudioPrintf(f, "\t Path2TirePar = %s\n\t UnitSystem = %s\nEndForce\n%%\n", t->path2par.c_str(),
                 t->unit.c_str());
  }
  std::vector<const ContactForceRecord*> contacts;
  for (contactForceCursor = contactForceHead; contactForceCursor;
       contactForceCursor = contactForceCursor->next)
    contacts.push_back(contactForceCursor);
  for (const ContactForceRecord* c : contacts) {
    // a name that is no rigid body gives the origin and the unit axes
    double frame[2][4][3] = {{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
                             {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
    // The first index of frame is the contact partner, the second picks the position (0) or one of
    // the axes (1 to 3), and the third is the coordinate. Both frames must be filled before the
    // surface loop below, which prints them.
    GetRigidBodyFrame(c->body1, frame[0][0], frame[0][1], frame[0][2], frame[0][3]);
    GetRigidBodyFrame(c->body2, frame[1][0], frame[1][1], frame[1][2], frame[1][3]);
    StudioPrintf(f, "Force RigidContact\n\t ForceID = %d\n", ++forceId);
    StudioPrintf(f, "\t BodyIDs = %d,%d\n", GetBodyId(c->body1), GetBodyId(c->body2));
    StudioPrintf(f, "\t Task = %d\n", ContactTaskNumber(c->task));
    StudioPrintf(f, "\t IsNumericJacobiRequired = %s\n", yesNo(c->isNumericJacobiRequired));
    StudioPrintf(f, "\t MaxPenetration =  %lf\n", c->maxPenetration);
    StudioPrintf(f, "\t DampingCompression =  %lf\n", c->dampingCompression);
    StudioPrintf(f, "\t DampingExpansion =  %lf\n", c->dampingExpansion);
    // Only the exact text "Linear transition" gives 1; any other text, an empty one included,
    // gives 0.
    StudioPrintf(f, "\t ModeOfDampingTransition =  %d\n",
                 c->modeOfDampingTransition == "Linear transition" ? 1 : 0);
    StudioPrintf(f, "\t DepthOfDampingTransition =  %lf\n", c->depthOfDampingTransition);
    StudioPrintf(f, "\t SlidingFrictionCoeff =  %lf\n", c->slidingFrictionCoeff);
    StudioPrintf(f, "\t FrictionRegularizationVelocity =  %lf\n",
                 c->frictionRegularizationVelocity);
    // The paired fields are put into arrays so that one loop can write both surfaces with the same
    // keys. The pointers avoid copying the paths and stay valid because the record is not changed
    // here.
    const std::string* surfaces[2] = {&c->path2ContactSurface1, &c->path2ContactSurface2};
    const double material[2][3] = {{c->youngsModulus1, c->poissonsRatio1, c->layerThickness1},
                                   {c->youngsModulus2, c->poissonsRatio2, c->layerThickness2}};
    for (int s = 0; s < 2; ++s) {
      // The arrays count from 0 and the keys from 1. For s = 1 the loop writes YoungsModulus2 from
      // material[1][0], which is youngsModulus2, and takes position and axes from frame[1], the
      // frame of body2.
      StudioPrintf(f, "\t Path2ContactSurface%d =  %s\n", s + 1, surfaces[s]->c_str());
      StudioPrintf(f, "\t YoungsModulus%d =  %lf\n", s + 1, material[s][0]);
      StudioPrintf(f, "\t PoissonsRatio%d =  %lf\n", s + 1, material[s][1]);
      StudioPrintf(f, "\t LayerThickness%d =  %lf\n", s + 1, material[s][2]);
      StudioPrintf(f, "\t PositionContactGraphics%d = %lf,%lf,%lf\n", s + 1, frame[s][0][0],
                   frame[s][0][1], frame[s][0][2]);
      StudioPrintf(f, "\t OrientationContactGraphics%d = ", s + 1);
      axes9(f, frame[s][1], frame[s][2], frame[s][3]);
    }
    StudioPrintf(f, "EndForce\n%%\n");
  }
  std::vector<const ExtSubForceRecord*> extSubs;
  for (extSubForceCursor = extSubForceHead; extSubForceCursor;
       extSubForceCursor = extSubForceCursor->next)
    extSubs.push_back(extSubForceCursor);
  for (const ExtSubForceRecord* e : extSubs) {
    StudioPrintf(f, "Force ExternalSubroutine\n\t ForceID = %d\n", ++forceId);
    StudioPrintf(f, "\t BodyIDs = %d, %d\n", GetBodyId(e->body1), secondId(e->body2));
    StudioPrintf(f, "\t PointOfApplication_Body1 = %lf,%lf,%lf\n", e->pointOfApplicationBody1[0],
                 e->pointOfApplicationBody1[1], e->pointOfApplicationBody1[2]);
    StudioPrintf(f, "\t PointOfApplication_Body2 = %lf,%lf,%lf\n", e->pointOfApplicationBody2[0],
                 e->pointOfApplicationBody2[1], e->pointOfApplicationBody2[2]);
    // Only these two modes produce a type line; for any other text the line is missing from the
    // block.
    if (e->mode == "Space fixed") StudioPrintf(f, "\t ForceDirectionType = SpaceFixed\n");
    if (e->mode == "Body fixed") StudioPrintf(f, "\t ForceDirectionType = BodyFixed\n");
    StudioPrintf(f, "\t Path2Dll = %s\n", e->path2dll.c_str());
    if (e->isPath2ParUsed) StudioPrintf(f, "\t Path2Par = %s\n", e->path2par.c_str());
    StudioPrintf(f, "\t %% Measures\n");
    // The limit keeps the loop inside measureNames even if numofmea is larger than the number of
    // slots; the surplus is dropped without a message.
    const unsigned count = std::min(e->numofmea, ExtSubForceRecord::kMeasureSlots);
    for (unsigned i = 0; i < count; ++i)
      StudioPrintf(f, "\t Measure_%u = %s\n", i, e->measureNames[i].c_str());
    StudioPrintf(f, "EndForce\n%%\n");
  }

  section(f, "Data Object");
  // Splines and parameters share this counter, so the first parameter after two splines gets 3.
  // Both loops print straight from the cursor, since no body has to be looked up.
  int visualizationId = 0;
  for (splineCursor = splineHead; splineCursor; splineCursor = splineCursor->next) {
    const SplineRecord& s = *splineCursor;
    StudioPrintf(f, "DataObject Spline_1D\n\t Label  = %s\n\t VisualizationID = %d\n",
                 s.name.c_str(), ++visualizationId);
    StudioPrintf(f, "\t PathToSplineData = %s\n\t NumberOfHeaderLines = %u\n",
                 s.pathToSplineData.c_str(), s.numberOfHeaderLines);
    // The record counts columns from 1 and the file from 0, so columns 1 and 2 are written as 0
    // and 1. The stored numbers must be at least 1.
    StudioPrintf(f, "\t ColumnXData = %u\n\t ColumnYData = %u\nEndDataObject\n%%\n",
                 s.columnXData - 1, s.columnYData - 1);
  }
  for (parameterCursor = parameterHead; parameterCursor; parameterCursor = parameterCursor->next) {
    const ParameterRecord& p = *parameterCursor;
    StudioPrintf(f, "DataObject Parameter\n\t Label  = %s\n\t VisualizationID = %d\n",
                 p.name.c_str(), ++visualizationId);
    StudioPrintf(f, "\t InitialValue = %lf\nEndDataObject\n%%\n", p.initialValue);
  }

  section(f, "Measures");
  int measureId = 0;
  // Measures have a counter of their own, so their ids start at 1 whatever was written before.
  std::vector<const MeasureRecord*> measures;
  for (measureCursor = measureHead; measureCursor; measureCursor = measureCursor->next)
    measures.push_back(measureCursor);
  for (const MeasureRecord* m : measures) {
    // The type text selects one of three blocks, and each has its own set of keys. There is no
    // error branch: a text that is neither translational nor rotational is written as an EP
    // measure.
    const bool translational =
        m->type == "displacement" || m->type == "velocity" || m->type == "acceleration";
    const bool rotational = m->type == "angle" || m->type == "angular velocity";
    StudioPrintf(f, "Measure %s\n",
                 translational ? "Translational"
                 : rotational  ? "Rotational"
                               : "EP");
    StudioPrintf(f, "\t MeasureName = %s\n\t MeasureID = %d\n", m->name.c_str(), ++measureId);
    StudioPrintf(f, "\t BodyIDs = %d,%d\n", GetBodyId(m->body1), secondId(m->body2));
    if (translational) {
      // Inside this branch the type can only be one of three texts, so what is left after
      // displacement and velocity is acceleration.
      const char* mode = m->type == "displacement" ? "disp" : m->type == "velocity" ? "vel" : "acc";
      // Components 1, 2 and 3 select a single axis; any other value, such as 0, asks for XYZ.
      const char* coordinate = m->component == 1   ? "X"
                               : m->component == 2 ? "Y"
                               : m->component == 3 ? "Z"
                                                   : "XYZ";
      StudioPrintf(f, "\t MeasureMode = %s\n\t MeasureCoordinate = %s\n", mode, coordinate);
      StudioPrintf(f, "\t MeasureLocation_Body1 = %lf,%lf,%lf\n", m->locationBody1[0],
                   m->locationBody1[1], m->locationBody1[2]);
      StudioPrintf(f, "\t MeasureLocation_Body2 = %lf,%lf,%lf\n", m->locationBody2[0],
                   m->locationBody2[1], m->locationBody2[2]);
      StudioPrintf(f, "\t UseInitialValueAsOffset = %s\n", yesNo(m->useInitialValue));
    } else if (rotational) {
      StudioPrintf(f, "\t MeasureCoordinate = %s\n", m->type == "angle" ? "Angle" : "AngleVel");
      StudioPrintf(f, "\t MeasureVec = %lf,%lf,%lf\n", m->vectorBody1[0], m->vectorBody1[1],
                   m->vectorBody1[2]);
      StudioPrintf(f, "\t MeasurePlaneVec1 = %lf,%lf,%lf\n", m->vector1Body2[0], m->vector1Body2[1],
                   m->vector1Body2[2]);
      StudioPrintf(f, "\t MeasurePlaneVec2 = %lf,%lf,%lf\n", m->vector2Body2[0], m->vector2Body2[1],
                   m->vector2Body2[2]);
      StudioPrintf(f, "\t UseInitialValueAsOffset = %s\n", yesNo(m->useInitialValue));
    } else {
      StudioPrintf(f, "\t EulerParameterIndex = %d\n", m->eulerParameterIndex);
      // Only the time derivative is marked as no state measure; every other text that reaches this
      // branch gives yes.
      StudioPrintf(f, "\t IsStateMeasure  = %s\n",
                   m->type == "time der. euler parameter" ? "no" : "yes");
    }
    StudioPrintf(f, "EndMeasure\n");
  }

  section(f, "Solver");
  // The value 1 means a static analysis and anything else a dynamic one. The same test below picks
  // the solver block, so the two must be changed together.
  StudioPrintf(f, "Simulation %s\n", analysisType == 1 ? "Static" : "Dynamic");
  StudioPrintf(f, "\t SimulationTimeEnd = %lf\n", SimulationTimeEnd);
  StudioPrintf(f, "\t OutputTimeBegin = %lf\n", OutputTimeBegin);
  // The exponent form keeps small steps: 1e-7 would appear as 0.000000 with the %lf used for the
  // times above.
  StudioPrintf(f, "\t OutputTimeStepSize = %e\n", OutputTimeStepSize);
  StudioPrintf(f, "\t isExactOutputTimeEnforced = %s\n", yesNo(isExactOutputTimeEnforced));
  StudioPrintf(f, "\t WriteConstraintForceResultFile = %s\n",
               yesNo(WriteConstraintForceResultFile));
  StudioPrintf(f, "\t WriteForceResultFile = %s\n", yesNo(WriteForceResultFile));
  StudioPrintf(f, "\t WriteVelocityResultFile = %s\n", yesNo(WriteVelocityResultFile));
  StudioPrintf(f, "\t WriteStateResultFile = %s\n", yesNo(WriteStateResultFile));
  StudioPrintf(f, "\t WriteAccelerationResultFile = %s\n", yesNo(WriteAccelerationResultFile));
  StudioPrintf(f, "\t WriteExtConstraintLagrangeResultFile = %s\n",
               yesNo(WriteExtConstraintLagrangeResultFile));
  StudioPrintf(f, "\t WriteMeasureResultFile = %s\n", yesNo(WriteMeasureResultFile));
  // The two lines about start conditions are written only if their flag is set, so a path left in
  // the field has no effect while the flag is off.
  if (IsInitialPositionFromFileUsed)
    StudioPrintf(f, "\t UsePositionIniConditionsFromFile = %s \n",
                 UsePositionIniConditionsFromFile.c_str());
  if (IsInitialVelocityFromFileUsed)
    StudioPrintf(f, "\t UseVelocityIniConditionsFromFile = %s \n",
                 UseVelocityIniConditionsFromFile.c_str());
  StudioPrintf(f, "EndSimulation\n%%\n");
  // A static analysis gets the NEWTON block with its residual limits, a dynamic one the HHT block
  // with its step control. Settings of the solver that was not chosen do not reach the file.
  if (analysisType == 1) {
    StudioPrintf(f, "Solver NEWTON\n");
    // Only 1 and 0 have a keyword; with any other value the Mode line is left out.
    if (Mode == 1) StudioPrintf(f, "\t Mode = pardiso\n");
    if (Mode == 0) StudioPrintf(f, "\t Mode = svd\n");
    StudioPrintf(f, "\t EpsForNormOfForceResiduum = %e\n", EpsForNormOfForceResiduum);
    StudioPrintf(f, "\t EpsForNormOfConstraintResiduum = %e\n", EpsForNormOfConstraintResiduum);
    StudioPrintf(f, "\t MaxNumberOfIterations = %d\n", MaxNumberOfIterations);
    StudioPrintf(f, "\t MaxNumberOfStepSizeReductions = %d\n", MaxNumberOfStepSizeReductions);
  } else {
    StudioPrintf(f, "Solver HHT\n\t Alpha = %lf\n", Alpha);
    StudioPrintf(f, "\t MaxNumberOfInnerIterations = %d, %d\n", MaxNumberOfInnerIterations[0],
                 MaxNumberOfInnerIterations[1]);
    StudioPrintf(f, "\t GlobalErrorTolerance = %e\n", GlobalErrorTolerance);
    // The keys say Solver where the fields say Simulation, so a search for the key in the class
    // will not find them.
    StudioPrintf(f, "\t SolverMinTimeStep = %e\n", SimulationMinTimeStep);
    StudioPrintf(f, "\t SolverMaxTimeStep = %e\n", SimulationMaxTimeStep);
    StudioPrintf(f, "\t ModifyNewmark = %s\n", yesNo(ModifyNewmark));
    StudioPrintf(f, "\t MaxNumOfTimeStepsUsingSameFactorizedJacobian = %d\n",
                 MaxNumOfTimeStepsUsingSameFactorizedJacobian);
    StudioPrintf(f, "\t UsePardisoScalingAndMatching = %s\n", yesNo(UsePardisoScalingAndMatching));
    StudioPrintf(f, "\t DebugLevel = %d\n", DebugLevel);
    StudioPrintf(f, "\t DebugTimeBegin = %lf\n", DebugTimeBegin);
    StudioPrintf(f, "\t DebugTimeEnd = %lf\n", DebugTimeEnd);
  }
  StudioPrintf(f, "EndSolver\n%%\n");
}
