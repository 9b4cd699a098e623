#pragma once

#include <memory>
#include <string>
#include <vector>

#include "FeLib_MtxContent.h"
#include "MBM_DenseStandAloneVector.h"
#include "MBM_GeneralDenseMatrix.h"
#include "MBM_SymmetricDenseMatrix.h"
#include "MBS_BodyParameter.h"

class IO_DataModelBlock;

/// Keys and modal data of a modally reduced flexible body. Reads "Is_Itf_active",
/// "Is_QuadraticTermOF_Itt_active", "Path2MtxFile" (relative to the input file), then
/// "LocationCenterMass", "OrientationPAI" (column by column, orthonormalised),
/// "InitialVelocityVector", "InitialOmegaVector" and "GlobalDampingFactor" (comma-separated,
/// the last value serves every further mode); then reads and converts the MTX file. Every
/// failure is error text; warnings of the conversion (centre of mass) are kept apart.
class MBS_FlexBody_Full_Parameter : public MBS_BodyParameter {
 public:
  explicit MBS_FlexBody_Full_Parameter(IO_DataModelBlock* block);
  ~MBS_FlexBody_Full_Parameter() override;
  std::string getClassName() const override { return "MBS_FlexBody_Full_Parameter"; }
  /// the body mass of the modal data (gravity and the mass piece read it)
  double getMass() const override { return mass; }
  /// Ixx, Iyy, Izz, Ixy, Ixz, Iyz of .Itt_tt, as stored
  void getInertiaComponents(double out[6]) const override;
  /// Reads and converts the file; fills the members or appends an error text.
  void loadMtxFile(const std::string& path);

  bool isItfActive = false;
  bool isQuadraticTermActive = false;
  unsigned numModes = 0;
  double mass = 0.0;
  MBM_DenseStandAloneVector locationCenterMass;
  MBM_DenseStandAloneVector initialVelocity;
  MBM_DenseStandAloneVector initialOmega;
  /// orthonormalised "OrientationPAI": columns are the body axes in global components
  MBM_GeneralDenseMatrix orientation;

  std::unique_ptr<MBM_SymmetricDenseMatrix> Itt_tt;  ///< 3 x 3
  std::unique_ptr<MBM_SymmetricDenseMatrix> Wff;     ///< 3n x 3n, quadratic term only
  std::unique_ptr<MBM_SymmetricDenseMatrix> Wff2;    ///< blocks Wff_ab + Wff_ba
  std::unique_ptr<MBM_GeneralDenseMatrix> Wrf;       ///< 3 x 3n
  std::unique_ptr<MBM_GeneralDenseMatrix> Wtf;       ///< 3n x n, I_tf only
  std::unique_ptr<MBM_GeneralDenseMatrix> Mred;
  std::unique_ptr<MBM_GeneralDenseMatrix> Kred;
  std::unique_ptr<MBM_GeneralDenseMatrix> Dred;
  /// 2 pi times the mode frequencies
  std::unique_ptr<MBM_DenseStandAloneVector> angularFrequencies;
  std::vector<double> dampingFactors;
  std::unique_ptr<FeLib_MtxContent> mtxContent;
  /// notes of the conversion that do not stop the body ("WARNING: ...")
  std::string warningText;
};
