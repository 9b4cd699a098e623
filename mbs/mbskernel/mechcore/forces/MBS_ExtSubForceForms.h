#pragma once

#include <string>
#include <vector>

class IO_DataModelBlock;
class MBM_DenseMatrix;
class MBM_DenseVector;
class MBS_Force;
class MBS_GeneralBodyBodyMatrix;
class MBS_InternalModel;
class MBS_Measure;
class MBS_ModelConstraintDofVector;
class MBS_ModelPhysicalDofVector;

/// The entry points of a user force plug-in: plain C functions of a shared library, every
/// argument a pointer, results ignored.
extern "C" {
typedef void (*MBS_ExtSubCreateEntry)(int* numOfMeasures, char* parameterFilePath,
                                      int* subroutineId);
typedef void (*MBS_ExtSubVectorEntry)(int* subroutineId, double* time, double* measureValues,
                                      double* vector3);
typedef void (*MBS_ExtSubDerivativeEntry)(int* subroutineId, double* time, double* measureValues,
                                          int* measureIndex, double* derivative3);
typedef void (*MBS_ExtSubResultEntry)(int* subroutineId, double* force3, double* torque3);
typedef void (*MBS_ExtSubSetTimeEntry)(int* subroutineId, double* time);
}

/// The bound entry points of one element; index 0 is body 1 (the single body), index 1 body 2.
struct MBS_ExtSubEntries {
  MBS_ExtSubCreateEntry createEntry = nullptr;
  MBS_ExtSubResultEntry resultFileEntry = nullptr;
  MBS_ExtSubSetTimeEntry setTimeEntry = nullptr;
  MBS_ExtSubVectorEntry forceEntry[2] = {nullptr, nullptr};
  MBS_ExtSubVectorEntry torqueEntry[2] = {nullptr, nullptr};
  MBS_ExtSubDerivativeEntry forceDerivativeEntry[2] = {nullptr, nullptr};
  MBS_ExtSubDerivativeEntry torqueDerivativeEntry[2] = {nullptr, nullptr};
};

/// Steps shared by the user-subroutine forces and their Jacobian pieces: the keys, loading and
/// binding the plug-in, calls into it with cleared outputs, and the Euler-parameter forms of
/// their generalized forces. Matrices are column-major arrays: entry (i, j) of an r x c matrix
/// at [i + j*r].
class MBS_ExtSubForceForms {
 public:
  /// What the keys of a block give.
  struct Keys {
    /// "Path2Dll" and "Path2Par" resolved; path2Par empty without the key
    std::string path2Dll, path2Par;
    /// "PointOfApplication_Body1" and "PointOfApplication_Body2", global, initial configuration
    double point1[3] = {0.0, 0.0, 0.0};
    double point2[3] = {0.0, 0.0, 0.0};
  };

  /// Reads "Path2Dll", "Path2Par", "PointOfApplication_Body1" (and, for two bodies,
  /// "PointOfApplication_Body2") and the measures "Measure_0", "Measure_1", ... up to the first
  /// missing index into the force's measure list; checks that the library is a regular file,
  /// the parameter file exists, every measure is found and none depends on modal coordinates.
  /// Failures go to the force's error text, with className in the messages; false then.
  static bool readKeys(IO_DataModelBlock* block, MBS_InternalModel* model, MBS_Force* force,
                       const std::string& className, bool twoBodies, Keys* keys);
  /// A relative path (backslashes read as slashes) joined to the block's directory ("." without
  /// one).
  static std::string resolvePath(const IO_DataModelBlock* block, const std::string& value);

  /// Loads the library, binds the entry points the element calls and lets the plug-in create
  /// its instance (count: the number of measures) into *subroutineId. Without measures the
  /// derivative entries are not needed. On failure the texts go to the force, nothing is
  /// called and the library is given back; *handle stays null.
  static bool loadAndCreate(MBS_Force* force, const std::string& className, bool twoBodies,
                            const Keys& keys, unsigned count, void** handle,
                            MBS_ExtSubEntries* entries, bool* usesCommonEntryPoints,
                            int* subroutineId);
  /// Gives back a library of loadAndCreate; nothing for null.
  static void unload(void* handle);

  /// values[k] = value of measure k
  static void copyMeasureValues(const std::vector<MBS_Measure*>& measures,
                                std::vector<double>* values);
  /// The data of values, null when it is empty.
  static double* valueData(std::vector<double>* values);
  /// out (3) cleared, then entry(id, t, values, out); out negated when negate.
  static void callVector(MBS_ExtSubVectorEntry entry, int* id, double t, double* values,
                         bool negate, double* out);
  /// The same for a derivative entry by measure index k.
  static void callDerivative(MBS_ExtSubDerivativeEntry entry, int* id, double t, double* values,
                             int k, bool negate, double* out);
  /// force3 and torque3 cleared, then the result entry.
  static void callResult(MBS_ExtSubResultEntry entry, int* id, double* force3, double* torque3);
  /// The set-time entry with a copy of t.
  static void callSetTime(MBS_ExtSubSetTimeEntry entry, int* id, double t);

  /// FX and TX (3 x 7) = sum_k dF/dm_k dm_k/dx_c and the same for T, x_c the coordinates
  /// (velocityLevel: the velocities) of the column body c; the derivative entries of row body
  /// row (0 or 1), their results negated when negate. values receives the measure values,
  /// measureRow (1 x 7) each measure's row. No call without measures.
  static void chainRule(const MBS_ExtSubEntries& entries, unsigned row, bool negate, int* id,
                        const std::vector<MBS_Measure*>& measures, std::vector<double>* values,
                        bool velocityLevel, double t, MBS_ModelPhysicalDofVector* q,
                        MBS_ModelPhysicalDofVector* qd, MBS_ModelPhysicalDofVector* qdd,
                        MBS_ModelConstraintDofVector* lambda, unsigned c,
                        MBM_DenseMatrix* measureRow, double* FX, double* TX);

  /// C (m x n) = A (m x k) B (k x n)
  static void product(const double* A, unsigned m, unsigned k, const double* B, unsigned n,
                      double* C);
  /// C (m x n) += A (m x k) B (k x n)
  static void addProduct(const double* A, unsigned m, unsigned k, const double* B, unsigned n,
                         double* C);
  /// x (3) = A(e) u
  static void rotate(const double* e, const double* u, double* x);
  /// P (4 x 3) = 2 Gbar(e)^T ũ, the Euler-parameter load of a body-axes force at u
  static void bodyLever(const double* e, const double* u, double* P);
  /// B (4 x 3) = D(e, u)^T = (d(A(e) u)/de)^T, the Euler-parameter load of a global force at u
  static void globalLever(const double* e, const double* u, double* B);
  /// G2T (4 x 3) = 2 G(e)^T, the Euler-parameter load of a global torque
  static void globalTorqueMap(const double* e, double* G2T);
  /// Gb2T (4 x 3) = 2 Gbar(e)^T, the Euler-parameter load of a body-axes torque
  static void bodyTorqueMap(const double* e, double* Gb2T);

  /// Qe (4) of a body-axes force F at u and torque T: 2 Gbar(e)^T (T + ũ F)
  static void bodyAxesLoad(const double* e, const double* u, const double* F, const double* T,
                           double* Qe);
  /// Qe (4) of a global force F at u and torque T: 2 G(e)^T T + D(e, u)^T F
  static void globalLoad(const double* e, const double* u, const double* F, const double* T,
                         double* Qe);

  /// The blocks tt (3 x 3), tr (3 x 4), rt (4 x 3), rr (4 x 4) of a rigid piece from X (3 x 7,
  /// the translational rows) and Y (4 x 7, the Euler-parameter rows); false when the piece
  /// lacks one of them.
  static bool setRigidBlocks(MBS_GeneralBodyBodyMatrix* piece, const double* X, const double* Y);

  /// Data of body b's translational (3) or rotational (4) part of v; null when v lacks it.
  static double* translationalData(const MBS_ModelPhysicalDofVector* v, unsigned b);
  static double* rotationalData(const MBS_ModelPhysicalDofVector* v, unsigned b);
};
