// talvero_studio, the pre/postprocessor. With two or more arguments, batch mode: load the model
// database file named first, write its solver-input file beside it and end; exit code 0 on
// success, 1 on failure, messages on stderr; no window and no display. Otherwise the studio
// window starts, with the model database file of a single argument opened.
#if defined(__SSE__) || defined(__x86_64__)
#include <xmmintrin.h>
#endif

#include <clocale>
#include <cstdio>

#include "DATABASE.h"
#include "FlexibleBodyFileImport.h"

#ifdef TALVERO_STUDIO_GUI
#include <wx/app.h>
#include <wx/log.h>

#include "GUI_App.h"

wxIMPLEMENT_APP_NO_MAIN(TalveroApp);
#endif

namespace {

int runBatch(const char* modelFile) {
  FlexibleBodyFileImport flexImport;
  DATABASE database(nullptr, nullptr, nullptr, &flexImport);
  SetNewModelDefaults(database);
  if (!database.LoadModelDatabase(modelFile)) {
    std::fprintf(stderr, "talvero_studio: %s was not loaded; no solver-input file written\n",
                 modelFile);
    return 1;
  }
  if (!database.WriteSolverInput()) return 1;
  std::fprintf(stderr, "talvero_studio: wrote %s%s.tvs\n", database.modelDirectory.c_str(),
               database.analysisName.c_str());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
#if defined(__SSE__) || defined(__x86_64__)
  // flush-to-zero and denormals-are-zero
  _mm_setcsr(_mm_getcsr() | 0x8040);
#endif
  std::setlocale(LC_NUMERIC, "C");
  if (argc >= 3) return runBatch(argv[1]);
#ifdef TALVERO_STUDIO_GUI
  wxSetAssertHandler(nullptr);
  wxLog::SetLogLevel(wxLOG_Info);
  return wxEntry(argc, argv);
#else
  std::fprintf(stderr,
               "talvero_studio: this build has no window; batch mode: talvero_studio "
               "<model>.tvd <any> writes <model>.tvs beside the model\n");
  return 1;
#endif
}
