/* A model through the C model interface: create it from a solver-input file, compute its
 * initial state, solve it, read its stored frames, step it on, query it and delete it.
 *
 *   modelapi_example <model.tvs> [states file]
 *
 * The states of every stored frame go to the states file (default: stdout) in the row layout
 * of a state result file: the time, then per body its position and rotation matrix, each
 * value "%.12E " so that they compare digit by digit with the solver program's .srf rows.
 * Exit code 0 on success, 1 on any failure (its text on stderr). */
#include <stdio.h>
#include <stdlib.h>

#include "modelapi.h"

static int fail(const char* what) {
  char text[MODELAPI_TEXT_SIZE];
  int ok = 0;
  getModelErrorString(text, &ok);
  fprintf(stderr, "%s failed%s%s\n", what, ok == 1 ? ": " : "", ok == 1 ? text : "");
  return 1;
}

/* the body states of every stored frame, as rows of a state result file */
static void writeStates(FILE* out, const ModelInfo* info) {
  int count = 0;
  unsigned k;
  double* states = malloc(sizeof(double) * (size_t)(info->numOfBodyStateData + 1));
  getNumberOfSolutionTimeSteps(&count);
  for (k = 1; k <= (unsigned)count; ++k) {
    double t = 0.0;
    int b, j;
    getStatesViaTimeIndexOfSolverResult(&k, &t, states);
    fprintf(out, "%.12E\n", t);
    /* rigid bodies: 12 values each */
    for (b = 0; b < info->numOfBodies; ++b) {
      for (j = 0; j < 12; ++j) fprintf(out, "%.12E ", states[12 * b + j]);
      fprintf(out, "\n");
    }
  }
  free(states);
}

int main(int argc, char** argv) {
  char text[MODELAPI_TEXT_SIZE];
  ModelInfo info;
  int id = -1, ok = 0, count = 0, nPhys, nConstr, mode, frames = 0, matrix = -1;
  int rows = 0, cols = 0, nnz = 0;
  unsigned last, index = 0, nBlocks = 1, nEntries = 1;
  int kind = 101, blockRow = 0, blockCol = 0;
  double scaling = 1.0, t = 0.0, endTime, height = 0.0;
  double *q, *qd, *qdd, *lambda, *forces;
  FILE* out = stdout;

  if (argc < 2) {
    fprintf(stderr, "Usage: modelapi_example <model.tvs> [states file]\n");
    return 1;
  }
  createTalveroModel(argv[1], "FILE", &id, text);
  if (id < 0) {
    fprintf(stderr, "createTalveroModel failed: %s\n", text);
    return 1;
  }
  setModelAsActiv(&id, &ok);
  computeInitialConditions(&ok);
  if (ok != 1) return fail("computeInitialConditions");
  solveEoM(&ok);
  if (ok != 1) return fail("solveEoM");
  getModelInfoStruct(&info);

  if (argc > 2 && (out = fopen(argv[2], "w")) == NULL) {
    fprintf(stderr, "cannot write %s\n", argv[2]);
    return 1;
  }
  writeStates(out, &info);
  if (out != stdout) fclose(out);

  /* the state of the last stored frame */
  nPhys = info.numOfAllDofInModel - info.numOfInnerConstraintDof - info.numOfExternalConstraintDof;
  nConstr = info.numOfInnerConstraintDof + info.numOfExternalConstraintDof;
  q = malloc(sizeof(double) * (size_t)nPhys);
  qd = malloc(sizeof(double) * (size_t)nPhys);
  qdd = malloc(sizeof(double) * (size_t)nPhys);
  forces = malloc(sizeof(double) * (size_t)nPhys);
  lambda = malloc(sizeof(double) * (size_t)nConstr);
  getNumberOfSolutionTimeSteps(&frames);
  last = (unsigned)frames;
  getStatesViaTimeIndexOfSolverResult2(&last, &t, q, qd, qdd, lambda);

  /* step on by a tenth of a second */
  endTime = t + 0.1;
  solveTimeInterval(&endTime, &ok);
  if (ok != 1) return fail("solveTimeInterval");
  getNumberOfSolutionTimeSteps(&count);
  printf("stepped on: %d frames, last at t = %.6f\n", count, endTime);

  /* measures, forces and the mass matrix at the last frame of the first run */
  mode = 2;
  getMeasureInformation(&index, &mode, &count, NULL, text);
  printf("measures: %d\n", count);
  if (count > 0) {
    mode = 1;
    getMeasureInformation(&index, &mode, &count, NULL, text);
    updateSystem(&t, q, qd, qdd, lambda, &ok);
    getMeasureValueWithMeasureName(text, &height, &ok);
    printf("measure %s at t = %.6f: %.12E\n", text, t, height);
  }
  updateSystem(&t, q, qd, qdd, lambda, &ok);
  getPhysicalDofRelatedVector("MBS_SUMOFALLFORCES", &t, q, qd, qdd, lambda, forces, &ok);
  printf("sum of all forces, first value: %.12E\n", forces[0]);
  createModelRelatedMatrix(&nBlocks, &nBlocks, &nEntries, &kind, &blockRow, &blockCol, &scaling,
                           &matrix);
  getDimOfModelRelatedMatrix(&matrix, &rows, &cols, &nnz);
  printf("mass matrix: %d x %d, %d entries\n", rows, cols, nnz);

  free(q);
  free(qd);
  free(qdd);
  free(forces);
  free(lambda);
  deleteTalveroModel(&id, &ok);
  return ok == 1 ? 0 : 1;
}
