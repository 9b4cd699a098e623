// Start-up of a large model: a planar chain of N links on revolute joints about z under gravity
// along -y, one HHT step (alpha -0.2, h 1e-3), built as the solver program builds it. One chain
// per process, so that the peak is this chain's:
//
//   tv_chain_startup N [N ...]   (each N in a child process of its own)
//   tv_chain_startup --here N    (in this process, for profilers that do not follow a fork)
//
// Prints per N the wall times of writing the model, reading, building and initialising it
// (set-up), the step, and freeing it; the process's peak resident size (VmHWM); and the
// allocation calls (malloc, calloc, realloc, hence operator new) and bytes asked for in each
// phase. Then the solver program runs the same model in a process of its own: its wall time
// from start to exit and its peak resident size.
#include <fcntl.h>
#include <malloc.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <locale>
#include <memory>
#include <sstream>
#include <string>

#include "BenchResident.h"
#include "BenchSimulation.h"
#include "SOL_Solver.h"

namespace {

std::atomic<unsigned long long> allocationCalls{0};
std::atomic<unsigned long long> allocatedBytes{0};

}  // namespace

// the address sanitizer brings its own allocator: there the counts stay 0
#ifndef __SANITIZE_ADDRESS__
// the C library's own entry points, which the counting wrappers below forward to
extern "C" {
void* __libc_malloc(size_t size);                  // NOLINT(bugprone-reserved-identifier)
void* __libc_calloc(size_t count, size_t size);    // NOLINT(bugprone-reserved-identifier)
void* __libc_realloc(void* pointer, size_t size);  // NOLINT(bugprone-reserved-identifier)
void __libc_free(void* pointer);                   // NOLINT(bugprone-reserved-identifier)
}

// every allocation of the process, C++ ones through operator new's default malloc
extern "C" void* malloc(size_t size) {
  allocationCalls.fetch_add(1, std::memory_order_relaxed);
  allocatedBytes.fetch_add(size, std::memory_order_relaxed);
  return __libc_malloc(size);
}
extern "C" void* calloc(size_t count, size_t size) {
  allocationCalls.fetch_add(1, std::memory_order_relaxed);
  allocatedBytes.fetch_add(count * size, std::memory_order_relaxed);
  return __libc_calloc(count, size);
}
extern "C" void* realloc(void* pointer, size_t size) {
  allocationCalls.fetch_add(1, std::memory_order_relaxed);
  allocatedBytes.fetch_add(size, std::memory_order_relaxed);
  return __libc_realloc(pointer, size);
}
extern "C" void free(void* pointer) { __libc_free(pointer); }
#endif

namespace {

std::string chainModel(int n) {
  std::ostringstream text;
  text.imbue(std::locale::classic());
  text << "Header talveroHeader\n% planar pendulum chain\nEndHeader\n";
  for (int i = 1; i <= n; ++i) {
    text << "Body Rigid_EulerParameter_PAI\n\tBodyName = link" << i << "\n\tBodyID = " << i
         << "\n\tInitialVelocityVector = 0,0,0\n\tInitialOmegaVector = 0,0,0\n\tMass = 1\n"
         << "\tLocationCenterMass = " << i << ",0,0\n\tInertia = 0.01,0.08,0.08\n"
         << "\tOrientationPAI = 1,0,0,0,1,0,0,0,1\nEndBody\n"
         << "Constraint Generic\n\tConstraintID = joint" << i << "\n\tBodyIDs = " << i << ", "
         << (i - 1) << "\n\tLocation = " << (i - 0.5) << ",0,0\n"
         << "\tdxFixed = yes\n\tdyFixed = yes\n\tdzFixed = yes\n\taxFixed = yes\n"
         << "\tayFixed = yes\nEndConstraint\n";
  }
  text << "Force Gravity\n\tForceID = gravity\n\tGravityAccVector = 0, -9.81, 0\nEndForce\n"
       << "Simulation Dynamic\n\t SimulationTimeEnd = 0.001\n\t OutputTimeStepSize = 0.001\n"
       << "\t WriteStateResultFile = no\nEndSimulation\n"
       << "Solver HHT\n\t Alpha = -0.2\n\t MaxNumberOfInnerIterations = 10, 4\n"
       << "\t ModifyNewmark = yes\n\t GlobalErrorTolerance = 1e-6\n"
       << "\t SolverMinTimeStep = 1e-14\n\t SolverMaxTimeStep = 1e-3\nEndSolver\n";
  return text.str();
}

struct Phase {
  double seconds;
  unsigned long long calls, bytes;
};

class PhaseClock {
 public:
  PhaseClock()
      : begin_(std::chrono::steady_clock::now()),
        calls_(allocationCalls.load()),
        bytes_(allocatedBytes.load()) {}
  Phase stop() const {
    return {std::chrono::duration<double>(std::chrono::steady_clock::now() - begin_).count(),
            allocationCalls.load() - calls_, allocatedBytes.load() - bytes_};
  }

 private:
  std::chrono::steady_clock::time_point begin_;
  unsigned long long calls_, bytes_;
};

void printPhase(const char* name, const Phase& p) {
  std::printf("  %-10s %9.3f s %12llu allocations %10.1f MB asked\n", name, p.seconds, p.calls,
              static_cast<double>(p.bytes) / 1048576.0);
}

int runChain(int n) {
  char folder[] = "/tmp/tv_startup_XXXXXX";
  if (mkdtemp(folder) == nullptr) return 1;
  const std::string path = std::string(folder) + "/chain.tvs";
  const PhaseClock whole;
  const PhaseClock writing;
  {
    std::ofstream file(path);
    file << chainModel(n);
  }
  const Phase written = writing.stop();
  const PhaseClock setUp;
  auto run = std::make_unique<bench::FileSimulation>(path);
  const Phase built = setUp.stop();
  if (!run->ok) {
    std::fprintf(stderr, "the chain of %d links could not be set up\n", n);
    return 1;
  }
  const double builtMB = bench::residentKilobytes("VmRSS:") / 1024.0;
  SOL_Solver* solver = run->simulation.getSolver();
  const PhaseClock stepping;
  int steps = 0;
  for (bool done = false; !done; ++steps) done = solver->solveNextStep();
  const Phase stepped = stepping.stop();
  const bool reached = solver->isEndTimeReached();
  if (!reached) std::fprintf(stderr, "%s\n", solver->errorText.c_str());
  const double peakMB = bench::residentKilobytes("VmHWM:") / 1024.0;
  const PhaseClock freeing;
  run.reset();
  const Phase freed = freeing.stop();
  const Phase total = whole.stop();
  std::printf("%d links: peak RSS %.1f MB (%.1f KB/link), %.1f MB after set-up, %d step%s%s\n", n,
              peakMB, peakMB * 1024.0 / n, builtMB, steps, steps == 1 ? "" : "s",
              reached ? "" : ", END TIME NOT REACHED");
  printPhase("write", written);
  printPhase("set-up", built);
  printPhase("step", stepped);
  printPhase("free", freed);
  printPhase("total", total);
  std::fflush(stdout);
  std::remove((std::string(folder) + "/chain.status").c_str());
  std::remove(path.c_str());
  rmdir(folder);
  return reached ? 0 : 1;
}

// The solver program on the chain, in a process of its own; false when it did not succeed
bool runProgram(int n) {
  char folder[] = "/tmp/tv_startup_XXXXXX";
  if (mkdtemp(folder) == nullptr) return false;
  const std::string path = std::string(folder) + "/chain.tvs";
  {
    std::ofstream file(path);
    file << chainModel(n);
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  std::string program = TV_SOLVER_PROGRAM, mode = "SCREENANDFILE";
  char* arguments[] = {&program[0], const_cast<char*>(path.c_str()), &mode[0], nullptr};
  const auto begin = std::chrono::steady_clock::now();
  pid_t child = 0;
  int status = 0;
  struct rusage usage {};
  const bool ran =
      posix_spawn(&child, program.c_str(), &actions, nullptr, arguments, environ) == 0 &&
      wait4(child, &status, 0, &usage) == child;
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
  posix_spawn_file_actions_destroy(&actions);
  // the solver program's success code is 2
  const bool succeeded = ran && WIFEXITED(status) && WEXITSTATUS(status) == 2;
  std::printf("  program    %9.3f s   peak RSS %.1f MB%s\n", seconds,
              static_cast<double>(usage.ru_maxrss) / 1024.0, succeeded ? "" : ", FAILED");
  std::fflush(stdout);
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
  return succeeded;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: tv_chain_startup N [N ...]\n");
    return 1;
  }
  if (argc == 3 && std::string(argv[1]) == "--here") {
    const int n = std::atoi(argv[2]);
    return n < 1 ? 1 : runChain(n);
  }
  int failed = 0;
  for (int i = 1; i < argc; ++i) {
    const int n = std::atoi(argv[i]);
    if (n < 1) {
      std::fprintf(stderr, "not a link count: %s\n", argv[i]);
      return 1;
    }
    std::fflush(stdout);
    const pid_t child = fork();
    if (child == 0) _exit(runChain(n));
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status) ||
        WEXITSTATUS(status) != 0)
      failed = 1;
    if (!runProgram(n)) failed = 1;
  }
  return failed;
}
