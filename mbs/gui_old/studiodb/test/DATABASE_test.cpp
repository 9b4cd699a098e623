/*
 * Exercises the model database through a Studio fixture that joins it to recording doubles of the
 * view, the element tree and the message sink. Records get their actors from the view first and
 * are then added, so the stored copy and the test's copy point to the same actor and the test can
 * see what the database does to it. The checks cover the linked element lists, the counts and
 * upserts sent to the tree, body numbering, copying by name, marker poses and highlighting. The
 * last tests follow references between elements up to the point where the solver input is refused,
 * and check the size of principal axes.
 */
#include "DATABASE.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "StudioModels.h"
#include "StudioTestDoubles.h"
#include "TV_TempDir.h"

using namespace studiotest;
using tvtest::TempDir;

namespace {

// a record with its name alone
template <class Record>
Record named(const std::string& name) {
  Record record;
  record.name = name;
  return record;
}

// Follows the next links alone, so it shows content and order but would not notice a wrong prev
// link; the delete test checks those separately.
std::vector<std::string> rigidNames(const DATABASE& db) {
  std::vector<std::string> names;
  for (const RigidBodyRecord* r = db.rigidBodyHead; r; r = r->next) names.push_back(r->name);
  return names;
}

}  // namespace

// Deleting the head, a middle element, the tail or an unknown name keeps both links of the list
// consistent, releases the element's actors and updates the counts only on a match.
TEST(DATABASE, DeleteKeepsTheListLinked) {
  struct Case {
    std::string deleted;
    std::vector<std::string> left;
  };
  // The last case differs from "c" in letter case only. Names match exactly, so nothing is deleted
  // and all three elements stay.
  const Case cases[] = {
      {"a", {"b", "c"}}, {"b", {"a", "c"}}, {"c", {"a", "b"}}, {"C", {"a", "b", "c"}}};
  for (const Case& c : cases) {
    Studio s;
    for (const char* name : {"a", "b", "c"}) {
      RigidBodyRecord body = rigidBody(name, 0);
      s.view.BuildRigidBody(body);
      s.db.AddRigidBody(body);
    }
    // The actor is fetched before the delete, because the record that points to it is gone
    // afterwards. It stays null for "C" and so also tells the checks below whether a match was
    // expected.
    StudioProp* actor = nullptr;
    for (RigidBodyRecord* r = s.db.rigidBodyHead; r; r = r->next)
      if (r->name == c.deleted) actor = r->bodyActor;
    // No real count is -1, so a -1 that survives the call shows that the counts were not sent
    // again. A match must replace it with 2.
    s.tree.counts.rigidBodies = -1;
    s.db.DeleteRigidBody(c.deleted);
    EXPECT_EQ(rigidNames(s.db), c.left) << c.deleted;
    // Matters most when "a" is deleted: "b" becomes the head and must lose its link back to the
    // deleted record.
    EXPECT_EQ(s.db.rigidBodyHead->prev, nullptr);
    const RigidBodyRecord* tail = s.db.rigidBodyHead;
    while (tail->next) {
      EXPECT_EQ(tail->next->prev, tail);
      tail = tail->next;
    }
    EXPECT_EQ(s.tree.counts.rigidBodies, actor ? 2 : -1) << c.deleted;
    if (actor) {
      EXPECT_TRUE(actor->released && !actor->inRenderer);
    }
  }
  // Deleting the sole element, head and tail at once, must leave the list empty.
  Studio s;
  s.db.AddParameter(ParameterRecord{"p", 1.0});
  s.db.DeleteParameter("p");
  EXPECT_EQ(s.db.parameterHead, nullptr);
}

TEST(DATABASE, AddAppendsAndShowsTheElementInTheTree) {
  Studio s;
  // The names go in against alphabetical order, so the checks below tell appending from sorting.
  s.db.AddMeasure(named<MeasureRecord>("m2"));
  s.db.AddMeasure(named<MeasureRecord>("m1"));
  s.db.AddSpline(named<SplineRecord>("s"));
  ASSERT_NE(s.db.measureHead, nullptr);
  EXPECT_EQ(s.db.measureHead->name, "m2");
  EXPECT_EQ(s.db.measureHead->next->name, "m1");
  EXPECT_EQ(s.db.measureHead->next->prev, s.db.measureHead);
  EXPECT_EQ(s.tree.counts.measures, 2);
  EXPECT_EQ(s.tree.counts.splines, 1);
  // One upsert per added element, in the order of the calls, so index 1 is the second measure. An
  // empty old name marks a new element; a rename carries the former name there.
  ASSERT_EQ(s.tree.upserts.size(), 3u);
  EXPECT_EQ(s.tree.upserts[1].kind, StudioElementKind::Measure);
  EXPECT_EQ(s.tree.upserts[1].oldName, "");
  EXPECT_EQ(s.tree.upserts[1].newName, "m1");
  EXPECT_EQ(s.db.measureCursor, nullptr);  // the count update walked every list

  RigidBodyRecord body = rigidBody("b", 0);
  s.view.BuildRigidBody(body);
  // The centre of mass changes after the actor was built, so the origin of 3 in z can only come
  // from AddRigidBody placing the actor.
  set3(body.cog, 1, 2, 3);
  s.db.AddRigidBody(body);
  EXPECT_EQ(body.bodyActor->origin[2], 3);
  // A null flexible body is ignored and leaves no empty entry in the list.
  s.db.AddFlexibleBody(nullptr);
  EXPECT_TRUE(s.db.flexibleBodies.empty());
}

TEST(DATABASE, ClearEmptiesTheModelAndKeepsTheSettings) {
  Studio s;
  RigidBodyRecord body = rigidBody("b", 0);
  s.view.BuildRigidBody(body);
  s.db.AddRigidBody(body);
  s.db.AddFlexibleBody(new FlexibleBodyModel("f"));
  ConstraintRecord joint = groundJoint("j", "b", 0);
  // The local record keeps its pointer to the marker, which lets the test look at the actor after
  // the database has dropped its own record.
  joint.markerActor = s.view.CreateAxesMarker();
  s.db.AddConstraint(joint);
  s.db.AddMotion(named<MotionRecord>("m"));
  s.db.AddParameter(ParameterRecord{"p"});
  s.db.analysisName = "crane";
  s.db.modelDirectory = "/models/";
  s.db.gravityVector[2] = -1;
  s.db.stateResults.resize(3);
  s.db.stateResultsLoaded = true;
  s.db.ClearDatabase();
  EXPECT_EQ(s.db.rigidBodyHead, nullptr);
  EXPECT_EQ(s.db.constraintHead, nullptr);
  EXPECT_EQ(s.db.motionHead, nullptr);
  EXPECT_EQ(s.db.parameterHead, nullptr);
  EXPECT_TRUE(s.db.flexibleBodies.empty());
  EXPECT_TRUE(s.db.stateResults.empty());
  EXPECT_FALSE(s.db.stateResultsLoaded);
  EXPECT_EQ(s.db.modelDirectory, "");
  EXPECT_EQ(s.db.analysisName, "");  // the next model's runs take that model's name
  // Gravity counts as a setting and survives, while the directory and the analysis name belong to
  // the model and are emptied with it.
  EXPECT_EQ(s.db.gravityVector[2], -1);
  EXPECT_TRUE(joint.markerActor->released);
  // The tree is reset once for the whole clear, not once for each list.
  EXPECT_EQ(s.tree.resets, 1);
}

TEST(DATABASE, BodyIdentifiersCountRigidThenFlexibleBodies) {
  Studio s;
  for (const char* name : {"r1", "r2", "r3", "shared"}) s.db.AddRigidBody(rigidBody(name, 0));
  s.db.DeleteRigidBody("shared");
  for (const char* name : {"f1", "f2", "shared"}) s.db.AddFlexibleBody(new FlexibleBodyModel(name));
  // From here "shared" names both a rigid and a flexible body. The rigid bodies take 1 to 4 and
  // the flexible ones 5 to 7, so a lookup by that name finds the rigid body, number 4.
  s.db.AddRigidBody(rigidBody("shared", 0));
  // The ground, a name in other letter case and a name with a trailing blank all give -1; nothing
  // is trimmed or folded.
  const std::pair<const char*, int> cases[] = {
      {"r1", 1}, {"r3", 3}, {"f2", 6}, {"shared", 4}, {"GROUND", -1}, {"R1", -1}, {"r1 ", -1}};
  for (const auto& [name, id] : cases) EXPECT_EQ(s.db.GetBodyId(name), id) << name;
  EXPECT_TRUE(s.db.IsFlexibleBody("f1"));
  EXPECT_FALSE(s.db.IsFlexibleBody("r1"));
  // Identifiers are positions, not stored numbers. Without "r1" three rigid bodies remain, so "f2"
  // moves from 6 to 5, and an identifier kept across a delete would point to another body.
  s.db.DeleteRigidBody("r1");
  EXPECT_EQ(s.db.GetBodyId("f2"), 5);
}

// Reads copy out by exact name and leave the caller's record alone otherwise; of the measure
// names only the used slots are copied, by reads and modifies alike.
TEST(DATABASE, ReadAndModifyByName) {
  Studio s;
  ExtSubForceRecord force;
  force.name = "user";
  force.numofmea = 5;
  for (int i = 0; i < 5; ++i) force.measureNames[i] = "m" + std::to_string(i);
  // Slot 7 lies past the count of 5, so the stored copy must leave it empty.
  force.measureNames[7] = "beyond the count";
  s.db.AddExtSubForce(force);
  EXPECT_EQ(s.db.extSubForceHead->measureNames[7], "");

  ExtSubForceRecord edited = force;
  edited.name = "renamed";
  // With a count of 2 only slots 0 and 1 are copied. Slot 3 of the stored record therefore keeps
  // the old "m3", although the new count no longer covers it.
  edited.numofmea = 2;
  edited.measureNames[0] = "new0";
  edited.measureNames[3] = "ignored";
  s.db.ModifyExtSubForce("user", edited);
  const ExtSubForceRecord& stored = *s.db.extSubForceHead;
  EXPECT_EQ(stored.name, "renamed");
  EXPECT_EQ(stored.numofmea, 2u);
  EXPECT_EQ(stored.measureNames[0], "new0");
  EXPECT_EQ(stored.measureNames[3], "m3");
  // The tree is told both names, because its entry still carries the old one.
  EXPECT_EQ(s.tree.upserts.back().oldName, "user");
  EXPECT_EQ(s.tree.upserts.back().newName, "renamed");

  ExtSubForceRecord read;
  // The stored count is 2 by now, so the read leaves this slot as the caller had it.
  read.measureNames[3] = "caller's";
  s.db.GetExtSubForce("renamed", read);
  EXPECT_EQ(read.measureNames[0], "new0");
  EXPECT_EQ(read.measureNames[3], "caller's");
  // The list links are not copied out; a caller's record never points into the database's list.
  EXPECT_EQ(read.next, nullptr);

  MeasureRecord untouched;
  untouched.name = "kept";
  // A value that the read would overwrite on a match. "wheel" and "Wheel " both miss the stored
  // "Wheel", so neither the caller's record nor the stored one may change.
  untouched.component = 9;
  s.db.AddMeasure(named<MeasureRecord>("Wheel"));
  s.db.GetMeasure("wheel", untouched);
  s.db.ModifyMeasure("Wheel ", named<MeasureRecord>("x"));
  EXPECT_EQ(untouched.name, "kept");
  EXPECT_EQ(untouched.component, 9);
  EXPECT_EQ(s.db.measureHead->name, "Wheel");

  // a count past the slots is clamped, not followed
  ExtSubForceRecord many;
  many.name = "many";
  many.numofmea = 100000;
  s.db.AddExtSubForce(many);
  EXPECT_EQ(s.db.extSubForceHead->next->numofmea, ExtSubForceRecord::kMeasureSlots);

  RigidBodyRecord body = rigidBody("b", 0);
  s.view.BuildRigidBody(body);
  s.db.AddRigidBody(body);
  RigidBodyRecord other = rigidBody("b2", 0);
  // The edited record brings another actor, which must not replace the stored one. The actor
  // already on display stays with the record and moves to the new centre of mass.
  other.bodyActor = s.view.make();
  set3(other.cog, 4, 5, 6);
  s.db.ModifyRigidBody("b", other);
  EXPECT_EQ(s.db.rigidBodyHead->name, "b2");
  EXPECT_EQ(s.db.rigidBodyHead->bodyActor, body.bodyActor);
  EXPECT_EQ(body.bodyActor->origin[0], 4);
}

TEST(DATABASE, ConstraintMarkerCaptionsAndPose) {
  RecordingView view;
  ConstraintRecord c;
  c.markerActor = view.make();
  c.dx = c.ax = true;  // x: both
  c.ay = true;         // y: rotation only; z: free
  set3(c.position, 1, 2, 3);
  // A quarter turn about z. A symmetric rotation would not show whether the axes go into the
  // columns or the rows of the matrix.
  set3(c.xAxis, 0, 1, 0);
  set3(c.yAxis, -1, 0, 0);
  PlaceConstraintMarker(view, 2.0, c);
  EXPECT_EQ(c.markerActor->captions[0], "fixed");
  EXPECT_EQ(c.markerActor->captions[1], "rot");
  EXPECT_EQ(c.markerActor->captions[2], "free");
  EXPECT_EQ(c.markerActor->fontSizes[1], 10);
  // A free axis still gets its caption text, but with font size 0.
  EXPECT_EQ(c.markerActor->fontSizes[2], 0);
  // T(position) R S(2): column 0 is 2 * xAxis, the last column the position
  const double expected[16] = {0, -2, 0, 1, 2, 0, 0, 2, 0, 0, 2, 3, 0, 0, 0, 1};
  for (int i = 0; i < 16; ++i) EXPECT_DOUBLE_EQ(c.markerActor->matrix[i], expected[i]) << i;
  // ay is still set from above, so adding dy turns y from "rot" into "fixed", while x falls back
  // to "free". Captions from an earlier call must not linger.
  c.dx = c.ax = false;
  c.dy = true;
  PlaceConstraintMarker(view, 1.0, c);
  EXPECT_EQ(c.markerActor->captions[0], "free");
  EXPECT_EQ(c.markerActor->captions[1], "fixed");
}

TEST(DATABASE, HighlightFadesAllButTheSelection) {
  Studio s;
  for (const auto& [name, transparency] :
       {std::pair<const char*, int>{"sel", 0}, {"half", 50}, {"faint", 90}}) {
    RigidBodyRecord body = rigidBody(name, 0);
    body.transparency = transparency;
    s.view.BuildRigidBody(body);
    s.db.AddRigidBody(body);
  }
  GenericForceRecord force;
  force.name = "f";
  force.markerActor = s.view.make();
  s.db.AddGenericForce(force);
  s.db.HighlightSelection("sel", 0);
  const RigidBodyRecord* sel = s.db.rigidBodyHead;
  EXPECT_DOUBLE_EQ(sel->bodyActor->opacity, 1.0);
  EXPECT_DOUBLE_EQ(sel->bodyActor->diffuse, 1.0);
  // The faded values fit a fifth of the element's own opacity with a floor of 0.05: 0.5 gives 0.1,
  // 0.1 would give 0.02 and is raised to 0.05, and the opaque force marker gives 0.2.
  EXPECT_DOUBLE_EQ(sel->next->bodyActor->opacity, 0.1);
  EXPECT_DOUBLE_EQ(sel->next->next->bodyActor->opacity, 0.05);
  EXPECT_DOUBLE_EQ(force.markerActor->opacity, 0.2);
  EXPECT_TRUE(s.db.principalAxesActor->inRenderer);
  EXPECT_EQ(s.db.principalAxesActor->captions[0], "I1");
  EXPECT_EQ(s.db.principalAxesActor->captions[2], "I3");
  // the principal-axes marker: T(cog) R(principal axes) S(cogMarkerScale)
  RigidBodyRecord turned = rigidBody("t", 0);
  // Again a quarter turn about z, on a record that is not in the database. Without a size argument
  // the marker takes cogMarkerScale, which shows as the 25 in the matrix.
  set3(turned.cog, 1, 2, 3);
  set3(turned.i1Axis, 0, 1, 0);
  set3(turned.i2Axis, -1, 0, 0);
  s.db.PlaceCogMarker(turned, s.db.principalAxesActor);
  const double expected[16] = {0, -25, 0, 1, 25, 0, 0, 2, 0, 0, 25, 3, 0, 0, 0, 1};
  for (int i = 0; i < 16; ++i) EXPECT_DOUBLE_EQ(s.db.principalAxesActor->matrix[i], expected[i]);
  // An empty name ends the highlight: the axes leave the renderer and each element returns to its
  // own opacity, 0.5 for a transparency of 50.
  s.db.HighlightSelection("", 4);
  EXPECT_FALSE(s.db.principalAxesActor->inRenderer);
  EXPECT_DOUBLE_EQ(sel->next->bodyActor->opacity, 0.5);
  EXPECT_DOUBLE_EQ(force.markerActor->opacity, 1.0);
}

TEST(DATABASE, ProgramRelativePaths) {
  // Only a leading ".." followed by either kind of slash is replaced, by the folder above the
  // program's own: /opt/tv/bin gives /opt/tv/. The rest of the path keeps its backslashes, and a
  // bare ".." or a name that starts with three dots stays as it is.
  const std::pair<std::string, std::string> cases[] = {{"..\\data\\m.mtx", "/opt/tv/data\\m.mtx"},
                                                       {"../data/m.mtx", "/opt/tv/data/m.mtx"},
                                                       {"..\\", "/opt/tv/"},
                                                       {".\\m.mtx", ".\\m.mtx"},
                                                       {".../m.mtx", ".../m.mtx"},
                                                       {"/abs/m.mtx", "/abs/m.mtx"},
                                                       {"..", ".."}};
  for (const auto& [path, expected] : cases) {
    std::string resolved = path;
    ResolveProgramRelativePath(resolved, "/opt/tv/bin/talvero_studio");
    EXPECT_EQ(resolved, expected) << path;
  }
}

// The elements that name a body or a measure, which deleting it would leave without it; the
// solver input is not written while an element names a body that is gone.
TEST(DATABASE, UsersOfBodiesAndMeasures) {
  TempDir dir;
  Studio s;
  for (const char* name : {"arm", "wheel"}) {
    RigidBodyRecord body = rigidBody(name, 1);
    s.view.BuildRigidBody(body);
    s.db.AddRigidBody(body);
  }
  ConstraintRecord pivot;
  pivot.name = "pivot";
  pivot.body1 = "arm";
  pivot.body2 = "GROUND";
  s.db.AddConstraint(pivot);
  TireForceRecord tyre;
  tyre.name = "tyre";
  tyre.body1 = "wheel";
  s.db.AddTireForce(tyre);
  MeasureRecord angle;
  angle.name = "angle";
  angle.body1 = "wheel";
  angle.body2 = "arm";
  s.db.AddMeasure(angle);
  MotionRecord drive;
  drive.name = "drive";
  drive.body1 = "arm";
  // In lower case on purpose. The search for users of "GROUND" compares exactly and leaves this
  // motion out, yet the check for missing bodies accepts it.
  drive.body2 = "ground";
  drive.measure = "angle";
  s.db.AddMotion(drive);
  ExtSubForceRecord user;
  user.name = "user";
  user.body1 = "wheel";
  user.body2 = "GROUND";
  user.numofmea = 2;
  // Slot 0 stays empty, so the search has to go through all used slots and not stop at the first.
  user.measureNames[1] = "angle";
  s.db.AddExtSubForce(user);

  // The result is grouped by kind of element, not by order of adding: the measure was added before
  // the motion but comes after it.
  EXPECT_EQ(s.db.UsersOfBody("arm"), (std::vector<std::string>{"pivot", "drive", "angle"}));
  EXPECT_EQ(s.db.UsersOfBody("wheel"), (std::vector<std::string>{"user", "tyre", "angle"}));
  EXPECT_EQ(s.db.UsersOfBody("GROUND"), (std::vector<std::string>{"pivot", "user"}));
  EXPECT_EQ(s.db.UsersOfMeasure("angle"), (std::vector<std::string>{"drive", "user"}));
  EXPECT_TRUE(s.db.UsersOfMeasure("arm").empty());

  // The model is saved first as m.tvd; the solver input is then looked for beside it as m.tvs.
  ASSERT_TRUE(s.db.SaveModelDatabase(dir.file("m.tvd")));
  EXPECT_EQ(s.db.MissingBodyOfElement(), "");
  EXPECT_TRUE(s.db.WriteSolverInput()) << s.messages.all();
  s.db.DeleteRigidBody("wheel");
  // The force, the tyre and the measure all name the deleted body; only the first of them is
  // reported.
  EXPECT_EQ(s.db.MissingBodyOfElement(),
            "The element user names the body >>wheel<<, which is not in the model!");
  // Removes the file of the successful write, so that a file found at the end could only come from
  // the refused one.
  std::remove(dir.file("m.tvs").c_str());
  EXPECT_FALSE(s.db.WriteSolverInput());
  EXPECT_TRUE(s.messages.all().find("No solver-input file was written.") != std::string::npos)
      << s.messages.all();
  EXPECT_EQ(std::fopen(dir.file("m.tvs").c_str(), "r"), nullptr);
}

// The principal axes of a body being edited take the markers' size; in a model without extent
// and without a stored size they take a tenth of the body's own extent: its frame origin and
// centre of mass, else the diagonal of its inertia cube (I = m a^2 / 6).
TEST(DATABASE, PrincipalAxesOfANewBodyFitTheBody) {
  struct Case {
    const char* what;
    double position[3], cog[3], mass, inertia;
    double expected;  // < 0: the markers' size
  };
  // Worked sizes: a centre of mass at (1, 2, 2) lies 3 from the frame origin, giving 0.3, and the
  // inertia is not consulted. With mass 6 and inertia 1 the cube has a = sqrt(6 * 1 / 6) = 1 and
  // the diagonal sqrt(3). With zero mass there is no cube to compute, so the markers' size
  // remains.
  const Case cases[] = {
      {"frame origin and centre of mass", {0, 0, 0}, {1, 2, 2}, 1, 1, 0.3},
      {"inertia cube", {0, 0, 0}, {0, 0, 0}, 6, 1, 0.1 * std::sqrt(3.0)},
      {"no extent at all", {0, 0, 0}, {0, 0, 0}, 0, 0, -1},
  };
  for (const Case& c : cases) {
    Studio s;
    RigidBodyRecord body;
    std::copy(c.position, c.position + 3, body.position);
    std::copy(c.cog, c.cog + 3, body.cog);
    body.mass = c.mass;
    set3(body.inertia, c.inertia, c.inertia, c.inertia);
    const double expected = c.expected < 0 ? s.db.cogMarkerScale : c.expected;
    EXPECT_DOUBLE_EQ(s.db.CogMarkerScaleOf(body, nullptr), expected) << c.what;
    StudioProp axes;
    s.db.PlaceCogMarker(body, &axes, s.db.CogMarkerScaleOf(body, nullptr));
    EXPECT_DOUBLE_EQ(axes.matrix[0], expected) << c.what;  // I1 along x, scaled
  }
  // a stored size, or a model with an extent, gives the markers' size
  Studio stored;
  stored.db.markerSizesStored = true;
  RigidBodyRecord body;
  // The same extent of 3 as in the first case, which would give 0.3 if the stored size did not
  // take precedence.
  set3(body.cog, 1, 2, 2);
  EXPECT_EQ(stored.db.CogMarkerScaleOf(body, nullptr), stored.db.cogMarkerScale);
  Studio model;
  model.db.AddRigidBody(rigidBody("first", 0));  // centre of mass at the origin
  RigidBodyRecord second = rigidBody("second", 4);
  set3(second.cog, 4, 0, 0);
  model.db.AddRigidBody(second);
  // The two centres of mass lie 4 apart, so the fitted size is 0.4; the edited body's own extent
  // would have given 0.3.
  model.db.FitMarkerSizes();
  EXPECT_DOUBLE_EQ(model.db.CogMarkerScaleOf(body, nullptr), 0.4);
}
