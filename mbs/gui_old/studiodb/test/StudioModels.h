/*
 * Supplies small named models as functions, so that nothing is created until a caller picks an
 * entry and runs its build on a database, a view and a folder. Elements refer to each other by
 * name strings, so the builds add bodies before the joints, gears and forces that name them, and
 * the measure before the motion that it drives. Some names recur, such as "b", so two builds run
 * on one database can add the same name twice. The rigid and flexible builds also write files into
 * the folder, while paths under /models are only text and no file is made for them.
 */
#pragma once

// Models with one or two elements of each kind, built through the add operations with values
// the file formats hold exactly.
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "StudioTestDoubles.h"
#include "TV_BeamMtx.h"

namespace studiotest {

// kind is the label that tells the entries apart. build changes the database it is given and
// returns nothing, so its effect is seen only there, in the view and in dir.
struct StudioModel {
  // dir must already exist: the builds open files in it but do not create it, and a failed fopen
  // of a mesh file is passed over silently.
  std::string kind;
  /// dir: a folder for the files a model needs (mesh files)
  std::function<void(DATABASE&, StudioView&, const std::string& dir)> build;
};

// The view writes its mapper and actor into the record through the reference, so it runs before
// the add, which then receives a record that already holds them.
inline void addBody(DATABASE& db, StudioView& view, const std::string& name, double x) {
  RigidBodyRecord body = rigidBody(name, x);
  view.BuildRigidBody(body);
  db.AddRigidBody(body);
}

/// Gear "pair" of ratio 1:2 between two wheels turning about z, the second one 1 along x.
inline GearRecord gearPair(const std::string& body1, const std::string& body2) {
  GearRecord gear;
  gear.name = "pair";
  gear.body1 = body1;
  gear.body2 = body2;
  // The offset equals the distance between the wheels that addGearedWheels places at x = 0 and x =
  // 1, so the two must change together.
  set3(gear.positionBody2, 1, 0, 0);
  set3(gear.rotVectorBody1, 0, 0, 1);
  set3(gear.rotVectorBody2, 0, 0, 1);
  gear.gearRatio[0] = 1;
  gear.gearRatio[1] = 2;
  return gear;
}

/// Two wheels on revolutes about z at x = 0 and 1 ("axle1", "axle2"), geared by gearPair.
inline void addGearedWheels(DATABASE& db, StudioView& view, const std::string& first,
                            const std::string& second) {
  addBody(db, view, first, 0);
  addBody(db, view, second, 1);
  // Each joint takes the x of its wheel, so the axle passes through the wheel's own position. The
  // joints and the gear come last because they name the bodies.
  db.AddConstraint(groundJoint("axle1", first, 0));
  db.AddConstraint(groundJoint("axle2", second, 1));
  db.AddGear(gearPair(first, second));
}

/// A motion of body against the ground, driving the measure along the expression.
inline MotionRecord groundMotion(const std::string& name, const std::string& body,
                                 const std::string& measure, const std::string& expression) {
  MotionRecord motion;
  motion.name = name;
  motion.body1 = body;
  motion.body2 = "GROUND";
  // This is the name of a measure record, not a measure type; the caller adds a measure of that
  // name to the same database.
  motion.measure = measure;
  motion.motionExpression = expression;
  return motion;
}

/// A force on body against the ground; direction and points stay zero.
inline GenericForceRecord groundForce(const std::string& name, const std::string& body,
                                      const std::string& mode, const std::string& expression) {
  GenericForceRecord force;
  force.name = name;
  force.body1 = body;
  force.body2 = "GROUND";
  force.mode = mode;
  force.forceExpression = expression;
  return force;
}

/// A torque about z on body against the ground.
inline GenericTorqueRecord groundTorque(const std::string& name, const std::string& body,
                                        const std::string& mode, const std::string& expression) {
  GenericTorqueRecord torque;
  torque.name = name;
  torque.body1 = body;
  torque.body2 = "GROUND";
  torque.mode = mode;
  // The axis is set here, unlike in groundForce, so callers need not give a direction.
  set3(torque.direction, 0, 0, 1);
  torque.torqueExpression = expression;
  return torque;
}

// The list is built anew at each call. The lambdas capture nothing, so an entry can be copied and
// used after the list is gone.
inline std::vector<StudioModel> studioModels() {
  return {
      {"rigid bodies",
       [](DATABASE& db, StudioView& v, const std::string& dir) {
         addBody(db, v, "front wheel", 0);
         // The hull and the ball go to the database without BuildRigidBody, so their records carry
         // no mapper or actor from the view, unlike the wheel's.
         RigidBodyRecord mesh = rigidBody("hull", 1);
         mesh.geometry = dir + "/hull with blanks.stl";
         // Creates an empty file, or empties an existing one, so that the path with blanks names a
         // real file.
         if (std::FILE* f = std::fopen(mesh.geometry.c_str(), "w")) std::fclose(f);
         db.AddRigidBody(mesh);
         RigidBodyRecord sphere = rigidBody("ball", 2);
         // The geometry field holds either a shape word with its sizes, as here and in rigidBody,
         // or a file path, as for the hull.
         sphere.geometry = "Sphere 10.000000";
         sphere.considerVelInertiaForces = false;
         // The axes are a quarter turn about z: (0,1,0) x (-1,0,0) = (0,0,1), so they stay
         // perpendicular and the third axis is still z.
         set3(sphere.i1Axis, 0, 1, 0);
         set3(sphere.i2Axis, -1, 0, 0);
         db.AddRigidBody(sphere);
       }},
      {"flexible bodies",
       [](DATABASE& db, StudioView& v, const std::string& dir) {
         addBody(db, v, "base", 0);
         // The beam is handed to the database as a raw pointer and is not deleted here, so it must
         // not live on the stack.
         FlexibleBodyModel* beam = new FlexibleBodyModel("beam");
         beam->mtx = dir + "/beam.mtx";
         beam->mesh = dir + "/beam faces.rpt";
         tvtest::writeBeamMtx(tvtest::clampedBeam(), beam->mtx, tvtest::MtxStorage::FullRows,
                              false);
         if (std::FILE* f = std::fopen(beam->mesh.c_str(), "w")) std::fclose(f);
         // Set by hand because no import runs in this build; the fields that an import would fill
         // are given directly.
         beam->hasModalData = true;
         beam->intNodes = {1, 2, 5};
         set3(beam->position, 0, 0, 1);
         beam->useFastFormulation = true;
         beam->modalDamping = 0.02;
         db.AddFlexibleBody(beam);
         ConstraintRecord clamp = groundJoint("clamp", "base", 0);
         // Replaces the "GROUND" that groundJoint put in, so the joint ties the base to the beam.
         clamp.body2 = "beam";
         // Must be one of the beam's intNodes, here the last of 1, 2 and 5.
         clamp.intNode = 5;
         db.AddConstraint(clamp);
         db.AddConstraint(groundJoint("fix", "base", 0));
       }},
      {"generic constraints",
       [](DATABASE& db, StudioView& v, const std::string&) {
         addBody(db, v, "b1", 0);
         addBody(db, v, "b2", 1);
         db.AddConstraint(groundJoint("hinge", "b1", 0));
         // At x = 0.5 the joint lies midway between b1 at 0 and b2 at 1.
         ConstraintRecord between = groundJoint("between", "b2", 0.5);
         between.body2 = "b1";
         // Takes back one of the two rotations that groundJoint sets, so of ax and ay only ax
         // stays on.
         between.ay = false;
         // Joint axes turned a quarter about y: z x x = (-1,0,0) x (0,0,1) = (0,1,0), so the y
         // axis keeps its direction while x and z differ from the global ones.
         set3(between.xAxis, 0, 0, 1);
         set3(between.zAxis, -1, 0, 0);
         db.AddConstraint(between);
       }},
      {"gear and motion",
       [](DATABASE& db, StudioView& v, const std::string&) {
         addGearedWheels(db, v, "wheel1", "wheel2");
         MeasureRecord angle;
         angle.name = "turn";
         angle.body1 = "wheel1";
         angle.body2 = "GROUND";
         angle.type = "angle";
         angle.component = 4;
         // The three vectors are mutually perpendicular: z on the wheel, the axis its joint turns
         // about, and x and y on the ground, which span the plane of the rotation.
         set3(angle.vectorBody1, 0, 0, 1);
         set3(angle.vector1Body2, 1, 0, 0);
         set3(angle.vector2Body2, 0, 1, 0);
         db.AddMeasure(angle);
         // Refers to the measure above by its name "turn", so renaming one means renaming both.
         MotionRecord drive = groundMotion("drive", "wheel1", "turn", "2*t");
         drive.activationPeriod = 0.5;
         db.AddMotion(drive);
       }},
      {"generic forces and torques",
       [](DATABASE& db, StudioView& v, const std::string&) {
         addBody(db, v, "mass", 0);
         GenericForceRecord spring =
             groundForce("spring", "mass", "In-line-of-sight", "-10*(dist-1)");
         // The body sits at the origin and its own point stays zero, so the two points start 1
         // apart and the spring expression gives -10*(1-1) = 0.
         set3(spring.pointOfApplicationBody2, 0, 0, 1);
         db.AddGenericForce(spring);
         GenericForceRecord push = groundForce("push", "mass", "Space fixed", "sin(t)");
         // groundForce leaves the direction zero, and a force of this mode has no second point to
         // take it from, so it is set here.
         set3(push.direction, 1, 0, 0);
         db.AddGenericForce(push);
         db.AddGenericTorque(groundTorque("twist", "mass", "Body fixed", "0.1"));
       }},
      {"tyre, contact and user-subroutine forces",
       [](DATABASE& db, StudioView& v, const std::string&) {
         addBody(db, v, "wheel", 0);
         addBody(db, v, "road", 1);
         TireForceRecord tyre;
         tyre.name = "tyre";
         tyre.body1 = "wheel";
         tyre.path2par = "/models/tyre.tir";
         tyre.unit = "meter";
         db.AddTireForce(tyre);
         ContactForceRecord contact;
         contact.name = "touch";
         contact.body1 = "wheel";
         contact.body2 = "road";
         contact.task = "contact/penetration: base/target = body1/body2";
         contact.isNumericJacobiRequired = true;
         contact.maxPenetration = 0.01;
         contact.modeOfDampingTransition = "Linear transition";
         contact.path2ContactSurface1 = "/models/wheel.stl";
         contact.youngsModulus1 = 210000;
         contact.poissonsRatio1 = 0.3;
         contact.path2ContactSurface2 = "/models/road.stl";
         db.AddContactForce(contact);
         ExtSubForceRecord user;
         user.name = "user force";
         user.body1 = "wheel";
         user.body2 = "GROUND";
         user.mode = "Body fixed";
         user.path2dll = "/models/libforce.so";
         user.isPath2ParUsed = true;
         user.path2par = "/models/force.par";
         // The count must agree with the names filled in below, which occupy indices 0 to 2. The
         // first name contains a blank.
         user.numofmea = 3;
         user.measureNames[0] = "m one";
         user.measureNames[1] = "m2";
         user.measureNames[2] = "m3";
         db.AddExtSubForce(user);
         // The same library with the parameter file and the measures left at the record's
         // defaults, the counterpart to the fully filled record above.
         ExtSubForceRecord bare;
         bare.name = "bare";
         bare.body1 = "wheel";
         bare.body2 = "road";
         bare.mode = "Space fixed";
         bare.path2dll = "/models/libforce.so";
         db.AddExtSubForce(bare);
       }},
      {"data objects",
       [](DATABASE& db, StudioView&, const std::string&) {
         SplineRecord table;
         table.name = "table";
         table.pathToSplineData = "/models/table.txt";
         table.numberOfHeaderLines = 2;
         table.columnXData = 1;
         table.columnYData = 2;
         db.AddSpline(table);
         // One value with a fraction and one whole number, so both ways of writing a number occur.
         db.AddParameter(ParameterRecord{"stiffness", 1500.5});
         db.AddParameter(ParameterRecord{"damping", 2});
       }},
      {"measures",
       [](DATABASE& db, StudioView& v, const std::string&) {
         addBody(db, v, "b", 0);
         const char* types[] = {"displacement",
                                "velocity",
                                "acceleration",
                                "angle",
                                "angular velocity",
                                "euler parameter",
                                "time der. euler parameter"};
         // Counts from 1 because it is raised while the name is made: the measures are m1 to m7.
         // The conditions below depend on it, so reordering the types changes which fields each
         // one gets.
         int i = 0;
         for (const char* type : types) {
           MeasureRecord m;
           m.name = std::string("m") + std::to_string(++i);
           m.body1 = "b";
           m.body2 = "GROUND";
           m.type = type;
           // Gives 1, 2, 3 for the first three types, 4 for the two angle types and 0 for the two
           // Euler types, which use eulerParameterIndex instead.
           m.component = i <= 3 ? i : i == 4 || i == 5 ? 4 : 0;
           m.eulerParameterIndex = i >= 6 ? 2 : 0;
           // True for i = 1, 3 and 5: displacement, acceleration and angular velocity.
           m.useInitialValue = i % 2 == 1 && i <= 5;
           if (i <= 3) set3(m.locationBody1, 0.5, 0, 0);
           if (i == 4 || i == 5) {
             set3(m.vectorBody1, 0, 0, 1);
             set3(m.vector1Body2, 1, 0, 0);
             set3(m.vector2Body2, 0, 1, 0);
           }
           db.AddMeasure(m);
         }
       }},
      {"static solver and settings",
       [](DATABASE& db, StudioView& v, const std::string&) {
         addBody(db, v, "b", 0);
         // Settings have no add operation here; they are written straight into the database's
         // fields, over whatever values it held before.
         db.analysisType = 1;
         db.Mode = 1;
         db.MaxNumberOfIterations = 25;
         db.IsInitialPositionFromFileUsed = true;
         db.UsePositionIniConditionsFromFile = "/models/start positions.srf";
         db.boundingMode = 2;
         db.stlFile = "/models/ground.stl";
         db.color = StudioColour{1, 2, 3, 4, true};
         db.transparency = 30;
         // Only the y component changes; the other two keep the values the database already had.
         db.gravityVector[1] = -1.5;
         db.endOfActivationPeriod = 0.25;
       }},
      {"dynamic solver and box",
       [](DATABASE& db, StudioView& v, const std::string&) {
         addBody(db, v, "b", 0);
         db.boundingMode = 1;
         set3(db.boxDim, 10, 20, 30);
         db.WriteForceResultFile = db.WriteVelocityResultFile = true;
         db.IsInitialVelocityFromFileUsed = true;
         db.UseVelocityIniConditionsFromFile = "/models/v.vrf";
         db.ModifyNewmark = true;
         db.MaxNumberOfInnerIterations[1] = 3;
         db.SimulationTimeEnd = 1;
         db.SimulationMaxTimeStep = 1e-3;
       }},
  };
}

}  // namespace studiotest
