/*
 * Manages the process-wide record of contact surfaces and contacts, from definition to release,
 * together with its message log. A definition starts in pcm_defcont, which checks the parameters,
 * condenses both materials into one stiffness, has both surfaces loaded and pre-processed, and
 * then hands over to pcm_addcont, which builds the contact and its work arrays. Contacts point
 * into surfaces that the root owns, so releasing a contact must sort out which surfaces are still
 * in use before dropping the rest. The accessors at the end transform geometry of surface F into
 * the frame of E on first request and then serve it from the contact's cache.
 */
#include "PCM_Core.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace {

// The record is null until a root is set. Being a function-local static, it is constructed at the
// first call, whatever the initialisation order of other globals.
std::unique_ptr<troot>& rootRecord() {
  static std::unique_ptr<troot> root;
  return root;
}

// contact ids are handed out once per process, so an id never names a later contact
int nextContactId = 1;

}  // namespace

std::string& errorLog() {
  static std::string log;
  return log;
}

// Messages below level 3 vanish, levels 3 and 4 go to stdout, and from level 5 on the text is also
// appended to the error log that pcm_errors returns.
void pcm_print(int level, const char* format, ...) {
  if (level < 3) return;
  va_list args;
  va_start(args, format);
  if (level >= 5) {
    // Formatting consumes an argument list, and the print to stdout below still needs it, so the
    // log text is made from a copy. The log keeps at most 2047 characters of a message; stdout
    // gets it whole.
    va_list copy;
    va_copy(copy, args);
    char text[2048];
    std::vsnprintf(text, sizeof(text), format, copy);
    va_end(copy);
    for (const char* line = text; *line != '\0';) {
      const char* end = std::strchr(line, '\n');
      const std::size_t length =
          end != nullptr ? static_cast<std::size_t>(end - line) : std::strlen(line);
      // Lines of blanks and tabs are dropped, so "\n** FATAL ERROR ...:\n   task = 5\n\n" leaves
      // two lines in the log.
      if (std::string(line, length).find_first_not_of(" \t") != std::string::npos)
        errorLog().append(line, length).append("\n");
      // Steps over the newline when there is one; an unterminated last line ends exactly on the
      // null character, which stops the loop.
      line += length + (end != nullptr ? 1 : 0);
    }
  }
  std::vfprintf(stdout, format, args);
  va_end(args);
  std::fflush(stdout);
}

// The reference is to the live log: later errors extend it and pcm_clearerrors empties it, so copy
// the string to keep it.
const std::string& pcm_errors() { return errorLog(); }

void pcm_clearerrors() { errorLog().clear(); }

troot* pcm_getroot() { return rootRecord().get(); }

// Replacing the pointer destroys the former record with its surfaces and contacts, so any troot,
// tcont or tcosu pointer taken from it is dangling afterwards.
void pcm_setroot(std::unique_ptr<troot> root) { rootRecord() = std::move(root); }

tcont* pcm_findcont(int id) {
  troot* root = pcm_getroot();
  if (!root || id < 1) return nullptr;
  for (auto& cont : root->conts)
    if (cont->id == id) return cont.get();
  return nullptr;
}

void pcm_defcont(const int* task, const char* name, const int* kinde, const int* kindf,
                 const int* oriente, const int* orientf, const double* scalee, const double* scalef,
                 const char* pathe, const char* pathf, const void*, const void*,
                 const double* penmax, const double* ee, const double* ef, const double* nue,
                 const double* nuf, const double* be, const double* bf, const int* dampmode,
                 const double* dcomp, const double* dexp, const int* transmode,
                 const double* transdepth, const double* mu, const double* vreg, int* id,
                 int* error) {
  *id = 0;
  *error = 0;
  // Also reached after a release has removed the root. The root is made before the parameters are
  // checked, so it exists even if this definition fails.
  if (!pcm_getroot()) {
    pcm_print(2, " * Initialise PCM root pointers.\n");
    pcm_setroot(std::make_unique<troot>());
  }
  troot* root = pcm_getroot();
  auto fail = [&]() { *error = 1; };

  // The sign of the task picks the method and its magnitude the surfaces that carry elements: 1
  // both, 2 E, 3 F. Task 0 uses polygons without elements, so the material block is skipped and
  // its values stay at these defaults.
  const int t = *task;
  double stiff = 0, share = 0.5, cdamp = 0, edamp = 0, tdepth = 0, regvel = 0;
  if (t != 0) {
    if (t < -3 || t > 3) {
      pcm_print(6, "\n** FATAL ERROR in %s: Invalid task flag:\n   task = %d\n\n", name, t);
      return fail();
    }
    // Penetration lines need a positive length, as penmax is the depth of their tree. Writing the
    // test as a negation rejects NaN too. Polygon tasks accept 0, which merely turns off the
    // penetration report.
    if (t < 0 && !(*penmax > 0)) {
      pcm_print(6, "\n** FATAL ERROR in %s: Max. penetration penmax = %g [m] is not positive.\n\n",
                name, *penmax);
      return fail();
    }
    if (t > 0 && *penmax < 0) {
      pcm_print(6, "\n** FATAL ERROR in %s: Max. penetration penmax = %g [m] is negative.\n\n",
                name, *penmax);
      return fail();
    }
    // One of the two moduli may be 0, but not both; the layer depths below follow the same rule.
    if (*ee < 0 || *ef < 0 || (*ee == 0 && *ef == 0)) {
      pcm_print(6,
                "\n** FATAL ERROR in %s: Young's moduli out of range:\n   Body E: E = %g [Pa]\n"
                "   Body F: E = %g [Pa]\n\n",
                name, *ee, *ef);
      return fail();
    }
    if (*nue < 0 || *nue > 0.5 || *nuf < 0 || *nuf > 0.5) {
      pcm_print(6,
                "\n** FATAL ERROR in %s: Poisson's ratios are out of range:\n   Body E: nu = %g\n"
                "   Body F: nu = %g\n\n",
                name, *nue, *nuf);
      return fail();
    }
    if (*be < 0 || *bf < 0 || (*be == 0 && *bf == 0)) {
      pcm_print(6,
                "\n** FATAL ERROR in %s: Layer depths are out of range:\n   Body E: b = %g [m]\n"
                "   Body F: b = %g [m]\n\n",
                name, *be, *bf);
      return fail();
    }
    // k = E (1 - nu)/(1 + nu)/(1 - 2 nu)/b of each body, 0 without modulus or layer
    double ke = 0, kf = 0;
    if (*ee > 0 && *be > 0) {
      // The stiffness divides by 1 - 2 nu, which reaches 0 at nu = 0.5, hence the tighter limit
      // here. It is tested just for a body that has both a modulus and a layer.
      if (*nue > 0.45) {
        pcm_print(6,
                  "\n** FATAL ERROR in %s: Poisson's ratio of body E\n   nu = %g\n   is out of "
                  "range [0;0.45] of elastic foundation model.\n\n",
                  name, *nue);
        return fail();
      }
      // For example E = 1e6, nu = 0.25 and b = 0.01 give 1e6 * 0.6 / 0.5 / 0.01 = 1.2e8.
      ke = *ee * ((1 - *nue) / (1 + *nue)) / (1 - 2 * *nue) / *be;
    }
    if (*ef > 0 && *bf > 0) {
      if (*nuf > 0.45) {
        pcm_print(6,
                  "\n** FATAL ERROR in %s: Poisson's ratio of body F\n   nu = %g\n   is out of "
                  "range [0;0.45] of elastic foundation model.\n\n",
                  name, *nuf);
        return fail();
      }
      kf = *ef * ((1 - *nuf) / (1 + *nuf)) / (1 - 2 * *nuf) / *bf;
    }
    // series stiffness k = kE kF/(kE + kF); share of body E kF/(kE + kF)
    stiff = ke * kf != 0 ? ke * kf / (ke + kf) : (ke != 0 ? ke : kf);
    // With ke = 1e8 and kf = 3e8 the series stiffness is 7.5e7 and the share 0.75: the softer body
    // E takes the larger part. The test avoids 0/0 when neither body has a stiffness.
    share = ke + kf != 0 ? kf / (ke + kf) : 0.5;
    cdamp = *dcomp;
    if (cdamp < 0) {
      pcm_print(4,
                "** Warning from %s:\n   Change sign of negative compression areal damping factor "
                "%g [Ns/m].\n",
                name, cdamp);
      cdamp = -cdamp;
    }
    // In mode 1 the expansion factor is not read and is passed on as 0.
    if (*dampmode != 1) {
      edamp = *dexp;
      if (edamp < 0) {
        pcm_print(4,
                  "** Warning from %s:\n   Change sign of negative expansion areal damping factor "
                  "%g [Ns/m].\n",
                  name, edamp);
        edamp = -edamp;
      }
    }
    if (*transmode == 1) {
      tdepth = *transdepth;
      if (tdepth < 0) {
        pcm_print(4, "** Warning from %s:\n   Change sign of negative damping transition %g [m].\n",
                  name, tdepth);
        tdepth = -tdepth;
      }
      // A transition depth of practically zero is replaced by 1 mm. This comes after the sign
      // change, so -0.002 becomes 0.002 and is kept.
      if (tdepth < 1e-16) {
        tdepth = 0.001;
        pcm_print(3, " * %s: Set damping transition %g [m].\n", name, tdepth);
      }
    }
    if (*mu < 0) {
      pcm_print(6, "\n** FATAL ERROR in %s: Friction coefficient is negative:\n   mu = %g\n\n",
                name, *mu);
      return fail();
    }
    regvel = *vreg;
    // Unlike the damping values, a negative velocity is not mirrored but replaced by the default,
    // as is zero.
    if (regvel < 1e-16) {
      regvel = 0.001;
      pcm_print(3, " * %s: Set friction regularisation velocity := %g [m/s].\n", name, regvel);
    }
  }
  // load and pre-process both surfaces. Intersection polygons: edge lists and face trees of
  // both; penetration lines: the lines of a surface need its penetration tree, the faces they
  // meet the face tree of the other
  const int absTask = t < 0 ? -t : t;
  const bool polygons = t >= 0;
  const bool linesE = !polygons && (absTask == 1 || absTask == 2);
  const bool linesF = !polygons && (absTask == 1 || absTask == 3);
  int ids[2] = {0, 0};
  const int* kinds[2] = {kinde, kindf};
  const int* orients[2] = {oriente, orientf};
  const double* scales[2] = {scalee, scalef};
  const char* paths[2] = {pathe, pathf};
  const bool lines[2] = {linesE, linesF};
  // Each surface needs its face tree when the other one casts lines. Task -2, for instance, gives
  // E a penetration tree and F a face tree; task 2 gives both surfaces edge lists and face trees
  // and neither a penetration tree.
  const bool faces[2] = {polygons || linesF, polygons || linesE};
  for (int s = 0; s < 2; ++s) {
    int result = pcm_creacosu(root, *kinds[s], *orients[s], *scales[s], paths[s]);
    if (result == 0) return fail();
    // A negative result names an existing surface that is used instead, so its magnitude is the id
    // in either case.
    ids[s] = result < 0 ? -result : result;
    // Runs for a reused surface as well, since this contact may need lists or trees that an
    // earlier one did not.
    if (pcm_cosupre(root->surfs[ids[s] - 1].get(), polygons, faces[s], lines[s], *penmax) != 0)
      return fail();
  }
  int result = pcm_addcont(root, absTask, polygons ? 0 : 1, name, ids[0], ids[1], *penmax, stiff,
                           share, *dampmode, cdamp, edamp, *transmode, tdepth, *mu, regvel);
  if (result < 0) return fail();
  *id = result;
}

// Expects surfaces that are already pre-processed. Returns the new contact id, or -1 before
// anything has been added to the root.
int pcm_addcont(troot* root, int task, int penmode, const char* name, int idse, int idsf,
                double penmax, double stiff, double share, int dampmode, double dcomp, double dexp,
                int transmode, double transdepth, double mu, double vreg) {
  // The range test comes first because it guards the index into the surface list.
  auto defined = [&](int ids) {
    return ids >= 1 && ids <= root->nsurf() && root->surfs[ids - 1]->nvert >= 3 &&
           root->surfs[ids - 1]->nface >= 1;
  };
  if (!defined(idse) || !defined(idsf)) {
    pcm_print(6, "\n** FATAL ERROR in %s:\nContact surfaces are not defined.\n\n", name);
    return -1;
  }
  tcosu* se = root->surfs[idse - 1].get();
  tcosu* sf = root->surfs[idsf - 1].get();
  // A surface can hold trees for several depths; the first whose depth differs from penmax by less
  // than 1e-6 is taken. Null means that none was built for it.
  auto findTree = [&](tcosu* s) -> const tbvtr* {
    for (int k = 0; k < s->npen; ++k)
      if (std::fabs(s->penval[k] - penmax) < 1e-6) return s->pentr[k].get();
    return nullptr;
  };
  const tbvtr *pentre = nullptr, *pentrf = nullptr;
  if (penmode == 1) {
    if (task == 1 || task == 2) {
      pentre = findTree(se);
      if (!pentre) {
        pcm_print(6,
                  "\n** FATAL ERROR in %s (pcm_addcont):\n   Cannot assign contact surface E "
                  "penetration line BV-Tree, penmax = %g [m].\n\n",
                  name, penmax);
        return -1;
      }
    }
    if (task == 1 || task == 3) {
      pentrf = findTree(sf);
      if (!pentrf) {
        pcm_print(6,
                  "\n** FATAL ERROR in %s (pcm_addcont):\n   Cannot assign contact surface F "
                  "penetration line BV-Tree, penmax = %g [m].\n\n",
                  name, penmax);
        return -1;
      }
    }
  }
  auto cont = std::make_unique<tcont>();
  // The id is drawn after the checks have passed, so a refused definition uses none up.
  cont->id = nextContactId++;
  pcm_print(2, " * %s: Define contact %d between surfaces %s and %s.\n", name, cont->id,
            se->name.c_str(), sf->name.c_str());
  cont->task = task;
  cont->penmode = penmode;
  cont->name = name;
  cont->idse = idse;
  cont->idsf = idsf;
  cont->penmax = penmax;
  cont->stiff = stiff;
  cont->share = share;
  cont->dampmode = dampmode;
  cont->dcomp = dcomp;
  cont->dexp = dexp;
  cont->transmode = transmode;
  cont->transdepth = transdepth;
  cont->mu = mu;
  cont->vreg = vreg;
  // Plain pointers are enough here: the root owns each surface through its own unique_ptr, so the
  // addresses hold when the surface list grows or is compacted.
  cont->cosue = se;
  cont->cosuf = sf;
  cont->pentre = pentre;
  cont->pentrf = pentrf;
  cont->work = std::make_unique<twork>();
  twork& w = *cont->work;
  // The cache for F starts with every flag at 0, meaning not yet transformed. Task 0 gets vertices
  // alone, so pcm_fcent and pcm_fnorm must not be called for such a contact.
  w.fvert.resize(sf->nvert);
  w.fvertok.assign(sf->nvert, 0);
  if (task != 0) {
    w.fcent.resize(sf->nface);
    w.fcentok.assign(sf->nface, 0);
    w.fnorm.resize(sf->nface);
    w.fnormok.assign(sf->nface, 0);
  }
  if (task == 1 || task == 2) w.acele.assign(static_cast<std::size_t>(se->nface));
  if (task == 1 || task == 3) w.acelf.assign(static_cast<std::size_t>(sf->nface));
  // Read before the move, which leaves cont null.
  int id = cont->id;
  root->conts.push_back(std::move(cont));
  return id;
}

namespace {

void reportMaxPenetration(const tcont& cont) {
  if (cont.task == 0 || !(cont.penmax > 0)) return;
  double penact = cont.work ? cont.work->penact : 0.0;
  // With penmax = 0.01 the warning starts above 0.009; up to there the value is reported at the
  // lower level 3.
  if (penact > 0.9 * cont.penmax)
    pcm_print(4,
              " * Warning: Max. penetration of %s = %.2e [m] is close to user limit = %.2e "
              "[m].\n",
              cont.name.c_str(), penact, cont.penmax);
  else
    pcm_print(3, " * Max. penetration of %s = %.2e [m].\n", cont.name.c_str(), penact);
}

}  // namespace

void pcm_freemem(int* status) {
  *status = 0;
  troot* root = pcm_getroot();
  if (!root) return;
  // The reports read the contacts' work data, so they must come before the root is destroyed.
  for (auto& cont : root->conts) reportMaxPenetration(*cont);
  pcm_print(2, " * Free PCM memory.\n");
  pcm_setroot(nullptr);
}

void pcm_freecont(int id, int* status) {
  *status = 1;
  troot* root = pcm_getroot();
  if (!root || id < 1) return;
  auto found = std::find_if(root->conts.begin(), root->conts.end(),
                            [id](const std::unique_ptr<tcont>& cont) { return cont->id == id; });
  if (found == root->conts.end()) return;
  *status = 0;
  reportMaxPenetration(**found);
  pcm_print(2, " * Free PCM contact %d.\n", id);
  // Destroys the contact with its work data. It has to go before the surfaces are sorted, or it
  // would still count as a user of its own.
  root->conts.erase(found);
  // Without contacts no surface is in use, so the whole root goes. The id counter lives outside it
  // and carries on with the next definition.
  if (root->conts.empty()) {
    pcm_setroot(nullptr);
    return;
  }
  // the surfaces (with their trees) that the remaining contacts use stay, renumbered in order
  std::vector<std::unique_ptr<tcosu>> kept;
  for (std::unique_ptr<tcosu>& surf : root->surfs) {
    const bool used = std::any_of(root->conts.begin(), root->conts.end(),
                                  [&surf](const std::unique_ptr<tcont>& cont) {
                                    return cont->cosue == surf.get() || cont->cosuf == surf.get();
                                  });
    if (used) kept.push_back(std::move(surf));
  }
  // Surfaces that were not moved to the kept list are destroyed here along with their trees.
  root->surfs = std::move(kept);
  // Ids are positions, so they are found again by comparing pointers: if surfaces 1 and 3 of three
  // remain, 3 becomes 2. Both comparisons run for each surface because one surface may serve as E
  // and F of the same contact.
  for (std::unique_ptr<tcont>& cont : root->conts)
    for (int s = 0; s < root->nsurf(); ++s) {
      if (root->surfs[s].get() == cont->cosue) cont->idse = s + 1;
      if (root->surfs[s].get() == cont->cosuf) cont->idsf = s + 1;
    }
}

namespace {

// out = rot x + shift (shift null: rotation only)
void transform(const twork& w, const double* x, const double* shift, double* out) {
  // Row i of the rotation starts at rot[3 * i]. Since out is written while x is still being read,
  // the two must not be the same array.
  for (int i = 0; i < 3; ++i)
    out[i] = w.rot[3 * i] * x[0] + w.rot[3 * i + 1] * x[1] + w.rot[3 * i + 2] * x[2] +
             (shift ? shift[i] : 0.0);
}

}  // namespace

// The flag decides whether the stored point is used, so flags must be back at 0 after a change of
// rot or pos; otherwise the vertex of the former pose is returned. The same holds for centres and
// normals.
void pcm_fvert(tcont* cont, int i, double* out) {
  twork& w = *cont->work;
  if (!w.fvertok[i]) {
    transform(w, cont->cosuf->vert[i].data(), w.pos, w.fvert[i].data());
    w.fvertok[i] = 1;
  }
  for (int k = 0; k < 3; ++k) out[k] = w.fvert[i][k];
}

void pcm_fcent(tcont* cont, int i, double* out) {
  twork& w = *cont->work;
  if (!w.fcentok[i]) {
    transform(w, cont->cosuf->cent[i].data(), w.pos, w.fcent[i].data());
    w.fcentok[i] = 1;
  }
  for (int k = 0; k < 3; ++k) out[k] = w.fcent[i][k];
}

void pcm_fnorm(tcont* cont, int i, double* out) {
  twork& w = *cont->work;
  if (!w.fnormok[i]) {
    // A normal is a direction, so it is rotated but not shifted by the origin of F, and its length
    // is kept.
    transform(w, cont->cosuf->norm[i].data(), nullptr, w.fnorm[i].data());
    w.fnormok[i] = 1;
  }
  for (int k = 0; k < 3; ++k) out[k] = w.fnorm[i][k];
}
