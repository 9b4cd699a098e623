// Contact evaluations through the C interface of the contact library: two closed spheres of
// about 10^3 and 10^4 faces each in shallow contact, and a small box on a large plane, each
// without the Jacobian blocks (jacobian 0), with them from the evaluation's elements (1), and with
// them by central differences (2: 56 evaluations more, with damping and friction on): penetration
// lines of both surfaces (task -1), and intersection polygons with the elements of both surfaces
// (task 1). The counters give, per evaluation, the tree node pairs and line tests of the
// detection beside the faces' product, the cost of testing every pair.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "PCM_ContactInterface.h"
#include "PCM_Core.h"
#include "PCM_TestMeshes.h"
#include "TV_TempDir.h"

namespace {

struct Scene {
  std::string meshE, meshF;
  double offsetF;  // surface F's origin at (0, 0, offsetF); both bodies at the identity
};

Scene spheres(int nlat) {
  const double R = 0.1, depth = 0.002;
  std::string sphere = pcmtest::sphereObj(R, nlat, nlat + 1);
  return {sphere, sphere, 2 * R - depth};
}

Scene boxOnPlane(int n) {
  const double depth = 0.0005;
  return {pcmtest::planeObj(1.0, n), pcmtest::boxObj(-0.0987, 0.1013, -0.0991, 0.1009, 0.0, 0.2),
          -depth};
}

// the core's messages of definition and release, kept out of the benchmark's table
class QuietStdout {
 public:
  QuietStdout() : saved(dup(1)) {
    std::fflush(stdout);
    int devnull = open("/dev/null", O_WRONLY);
    dup2(devnull, 1);
    close(devnull);
  }
  ~QuietStdout() {
    std::fflush(stdout);
    dup2(saved, 1);
    close(saved);
  }

 private:
  int saved;
};

void evaluate(benchmark::State& st, const Scene& scene, int task, int jacobian) {
  tvtest::TempDir dir;
  std::string pathE = dir.write("e.obj", scene.meshE), pathF = dir.write("f.obj", scene.meshF);
  std::string name = "bench";
  double zero[3] = {0, 0, 0}, identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  double gF[3] = {0, 0, scene.offsetF};
  PCM_ContactHandle h = nullptr;
  {
    QuietStdout quiet;
    h = PCM_Contact_Create(task, &name[0], &pathE[0], &pathF[0], 2.1e11, 2.1e11, 0.3, 0.3, 0.01,
                           0.01, 0.01, 1e6, 1e6, 0, 0, 0.2, 0.01, zero, identity, gF, identity,
                           zero, identity, gF, identity);
  }
  if (!h) {
    st.SkipWithError("contact not defined");
    return;
  }
  std::vector<double> qE = {0, 0, 0, 1, 0, 0, 0}, qF = {0, 0, scene.offsetF, 1, 0, 0, 0};
  std::vector<double> qdE(7, 0.0), qdF = {0.01, 0, -0.001, 0, 0, 0, 0};
  for (auto _ : st) {
    PCM_Contact_UpdateContactForce(h, qE.data(), qF.data(), qdE.data(), qdF.data());
    if (jacobian == 1)
      PCM_Contact_UpdateContactForceJacobian(h, qE.data(), qF.data(), qdE.data(), qdF.data());
    else if (jacobian == 2)
      h->updateContactForceJacobianByDifferences();
    benchmark::DoNotOptimize(PCM_Contact_GetContactForce(h)[2]);
  }
  // one more evaluation through the core for its counters
  tcont* cont = pcm_getroot()->conts.back().get();
  double force[3], torque[3], stat[PCM_NSTAT], vel[3] = {0.01, 0, -0.001};
  int status = 0;
  pcm_calcont(cont->id, identity, gF, zero, vel, force, torque, stat, &status);
  st.counters["facesE"] = cont->cosue->nface;
  st.counters["facesF"] = cont->cosuf->nface;
  st.counters["nodePairs"] = stat[0];
  st.counters["lineTests"] = stat[1];
  st.counters["elements"] = stat[5];
  st.counters["allPairs"] = static_cast<double>(cont->cosue->nface) * cont->cosuf->nface;
  st.counters["evals/s"] =
      benchmark::Counter(static_cast<double>(st.iterations()), benchmark::Counter::kIsRate);
  QuietStdout quiet;
  PCM_Contact_Destroy(h);
}

void BM_Contact_Spheres1e3(benchmark::State& st) {
  evaluate(st, spheres(22), static_cast<int>(st.range(0)), static_cast<int>(st.range(1)));
}
void BM_Contact_Spheres1e4(benchmark::State& st) {
  evaluate(st, spheres(70), static_cast<int>(st.range(0)), static_cast<int>(st.range(1)));
}
void BM_Contact_BoxOnPlane(benchmark::State& st) {
  evaluate(st, boxOnPlane(400), static_cast<int>(st.range(0)), static_cast<int>(st.range(1)));
}

}  // namespace

#define PCM_CONTACT_CASES ArgNames({"task", "jacobian"})->ArgsProduct({{-1, 1}, {0, 1, 2}})
BENCHMARK(BM_Contact_Spheres1e3)->PCM_CONTACT_CASES;
BENCHMARK(BM_Contact_Spheres1e4)->PCM_CONTACT_CASES;
BENCHMARK(BM_Contact_BoxOnPlane)->PCM_CONTACT_CASES;
