#ifndef MODELAPI_H
#define MODELAPI_H

/* The C model interface of talvero: create a model from a solver-input file, compute its
 * initial state, solve or step it, read its states, vectors, matrices and measures, write
 * its result files and delete it.
 *
 * Conventions:
 * - Every function returns nothing and takes every argument by pointer.
 * - ok outputs: 1 success, 0 failure (no usable model, missing argument), -1 refused input
 *   or failed initialisation, as each function says; the reason is in the model's error or
 *   warning text. An exception thrown by a plug-in ends the call with its text in the error
 *   text: ok -1 from computeInitialConditions and from the evaluations (updateSystem, the
 *   dof-related vectors, getMeasureDerivative, writeResultFile), 0 from solveEoM and
 *   solveTimeInterval, as any run that does not finish.
 * - Every export but the creation acts on the active model (setModelAsActiv); it is usable
 *   while it exists, has not been deleted and has a built model.
 * - Text outputs go into caller buffers of MODELAPI_TEXT_SIZE characters: the text, cut to
 *   511 characters, a terminating zero and zeros up to the end of the buffer.
 * - State arrays follow the model's dof layout: q, qd, qdd one value per physical dof
 *   (bodies in creation order: 3 translations, 4 Euler parameters e0..e3, then the modal
 *   coordinates); lambda one value per constraint dof (one normalisation row per body, then
 *   the rows of each external constraint). The functions always copy the model's counts
 *   (getModelInfos), never a count given by the caller.
 * - One thread at a time: the registry takes no locks. */

#include "modelapi_export.h"

#ifdef __cplusplus
extern "C" {
#endif

#define MODELAPI_TEXT_SIZE 512

/* The size figures of a model (getModelInfoStruct); the same eight as getModelInfos. */
typedef struct ModelInfo {
  int numOfAllDofInModel;         /* physical + inner + external constraint dof */
  int numOfBodyStateData;         /* body-state values of one stored frame */
  int numOfInnerConstraintDof;    /* one per body */
  int numOfExternalConstraintDof; /* rows of the external constraints */
  int numOfBodies;
  int numOfExternalConstraints;
  int numOfExternalForces;
  int numOfMeasures;
} ModelInfo;

/* ---- model lifecycle ---- */

/* Reads the solver-input file and builds its model; extraText is the output mode of the
 * model's status messages ("SCREENANDFILE" echoes them to the console). id: the new model's
 * id (1, 2, ...; never reused), or -1 with the reason in text (may be null). */
MODELAPI_API void createTalveroModel(const char* path, const char* extraText, int* id, char* text);
/* The model that the other exports act on; ok = 1 (the id is checked by each later export). */
MODELAPI_API void setModelAsActiv(int* id, int* ok);
/* Frees the model; ok = 1, or 0 for an id that was never given out. */
MODELAPI_API void deleteTalveroModel(int* id, int* ok);
/* Consistent initial state of the active model: ok = 1; -1 when it cannot be computed (the
 * reason in getModelErrorString); 0 without a usable model or with a model in error. */
MODELAPI_API void computeInitialConditions(int* ok);
/* Runs the active model from its initial state to its end time, storing a frame at every
 * output time: ok = 1 when the run finished, else 0. Returns when the run is over. */
MODELAPI_API void solveEoM(int* ok);
/* Runs the active model on from its current state to endTime: ok as solveEoM; -1, with the
 * reason in the warning text, when endTime is not after the current time. */
MODELAPI_API void solveTimeInterval(double* endTime, int* ok);

/* ---- stored results, texts, infos, data objects ---- */

/* Frames stored by the runs since the last solveEoM; 0 before any run. A run that fails keeps
 * the frames stored before the failure (of earlier calls and of the failing one), and these
 * exports read them also while the model is in error. */
MODELAPI_API void getNumberOfSolutionTimeSteps(int* count);
/* Time and body states (numOfBodyStateData values: per body 3 positions, the rotation matrix
 * column by column, then its modal coordinates) of stored frame timeIndex (1-based). An index
 * of 0 or past the stored frames delivers the frame read last. */
MODELAPI_API void getStatesViaTimeIndexOfSolverResult(unsigned* timeIndex, double* time,
                                                      double* states);
/* Time and q, qd, qdd, lambda of stored frame timeIndex (1-based). */
MODELAPI_API void getStatesViaTimeIndexOfSolverResult2(unsigned* timeIndex, double* time, double* q,
                                                       double* qd, double* qdd, double* lambda);
/* Time and one value per measure (when the model writes measure results) of frame timeIndex. */
MODELAPI_API void getMeasuresViaTimeIndexOfSolverResult(unsigned* timeIndex, double* time,
                                                        double* values);
/* The active model's error or warning text; ok = 1, or 0 (buffer untouched) without a model. */
MODELAPI_API void getModelErrorString(char* text, int* ok);
MODELAPI_API void getModelWarningString(char* text, int* ok);
/* The eight figures of ModelInfo, in its order; nothing without a usable model. */
MODELAPI_API void getModelInfos(int* numOfAllDofInModel, int* numOfBodyStateData,
                                int* numOfInnerConstraintDof, int* numOfExternalConstraintDof,
                                int* numOfBodies, int* numOfExternalConstraints,
                                int* numOfExternalForces, int* numOfMeasures);
MODELAPI_API void getModelInfoStruct(ModelInfo* info);
/* kind 2: the parameter name takes value; kind 1: the spline name takes the numOfPoints
 * points x, y. ok = 1 done; 0, with the reason in the warning text, when nothing is changed:
 * no such data object, a value that is no finite number, a spline of fewer than 3 points,
 * with a point that is no finite number or with x values that do not increase; -1 any other
 * kind. */
MODELAPI_API void modifyDataObject(const char* name, int* kind, double* value, int* numOfPoints,
                                   double* x, double* y, int* ok);

/* ---- state evaluation ---- */

/* Evaluates the active model at this state, so that vectors, matrices and measures read
 * afterwards belong to it. ok = 1, or 0 without a usable model or with a null argument. */
MODELAPI_API void updateSystem(double* t, double* q, double* qd, double* qdd, double* lambda,
                               int* ok);
/* A vector over the physical dofs: "MBS_ACCINERTIAFORCE" (M qdd), "MBS_VELINERTIAFORCE",
 * "MBS_ELASTICFORCES", "MBS_DAMPINGFORCES", "MBS_CONSTRFORCE" (C_q^T lambda),
 * "MBS_SUMOFEXTFORCES", "MBS_SUMOFALLFORCES" (applied + velocity inertia - constraint
 * [- elastic - damping] forces); any other name is a parameter whose derivative of the applied
 * forces is returned. ok = 1; nothing written without a usable model or with a null argument. */
MODELAPI_API void getPhysicalDofRelatedVector(const char* quantity, double* t, double* q,
                                              double* qd, double* qdd, double* lambda, double* out,
                                              int* ok);
/* A vector over the constraint dofs: "MBS_CONSTRERROR" (C), "MBS_DCONSTRDT" (C_t),
 * "MBS_DCQDTMULTQD" (Cq-dot qd), "MBS_D2CONSTRDT2" (C_tt). ok = 1; -1 and out all zero for
 * any other name; nothing written without a usable model or with a null argument. */
MODELAPI_API void getLagrangeMultiplierRelatedVector(const char* quantity, double* t, double* q,
                                                     double* qd, double* qdd, double* lambda,
                                                     double* out, int* ok);

/* ---- model-related matrices ---- */

/* A sparse matrix of the active model over a grid of nBlockRows x nBlockCols blocks from
 * nEntries entries (piece kind, block row, block column, scaling); kinds 101-111 fill a
 * physical x physical block, 201-202 physical x constraint, 301-302 constraint x physical.
 * matrixIndex: its index (0, 1, ... over all models), or -1 with the reason in the model's
 * warning text when the request is refused. */
MODELAPI_API void createModelRelatedMatrix(unsigned* nBlockRows, unsigned* nBlockCols,
                                           unsigned* nEntries, int* kinds, int* blockRows,
                                           int* blockCols, double* scalings, int* matrixIndex);
/* Sizes of the one-based compressed-row form; 0, 0, 0 for an unknown index or a matrix
 * whose model was deleted. */
MODELAPI_API void getDimOfModelRelatedMatrix(int* matrixIndex, int* rows, int* cols, int* nnz);
/* The matrix at the model's last evaluated state: rows + 1 row pointers, nnz column indices
 * and nnz values, one-based, columns ascending within a row. Nothing for an unknown index
 * or a matrix whose model was deleted. */
MODELAPI_API void getModelRelatedMatrix(int* matrixIndex, int* rowPtr, int* colIdx, double* values);

/* ---- measures and result files ---- */

/* mode 2: count = number of measures; mode 1: label of measure index (lower case). The
 * fourth argument is not read. */
MODELAPI_API void getMeasureInformation(unsigned* index, int* mode, int* count, void* unused,
                                        char* label);
/* Value of the named measure (letter case ignored) at the model's last evaluation: ok = 1;
 * -1 and value 0 for an unknown name. */
MODELAPI_API void getMeasureValueWithMeasureName(const char* name, double* value, int* ok);
/* d(measure)/dq at the state, laid out like q: ok = 1; -1 and an all-zero row for an
 * unknown name. */
MODELAPI_API void getMeasureDerivative(const char* name, double* t, double* q, double* qd,
                                       double* qdd, double* lambda, double* dmdq, int* ok);
/* mode 1: opens the result files chosen by flags[0..6] (velocities, accelerations, applied
 * forces, constraint forces, Lagrange multipliers of the external constraints, measures,
 * body states); mode 2: one row for the state t, q, qd, qdd, lambda; mode 3: closes them.
 * The second argument is not read. ok = 1 done; 0 failed; unchanged for another mode or for
 * mode 2 before mode 1. */
MODELAPI_API void writeResultFile(int* mode, void* unused, int* flags, double* t, double* q,
                                  double* qd, double* qdd, double* lambda, int* ok);

#ifdef __cplusplus
}
#endif

#endif
