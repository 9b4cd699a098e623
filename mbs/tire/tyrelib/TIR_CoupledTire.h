#pragma once

#include <string>

#include "TIR_FunctionGroup.h"
#include "TIR_Tire.h"

/// The update and Jacobian that the MF 6.1 and PAC2002 tyres share: the coupled values Fx, Fy,
/// Fz, DfZ and Reff by fixed-point iteration from the values of the last converged step, then
/// the moments; contact-patch force (Fx, -Fy, -Fz) and torque (Mx, My, -Mz). A model owns its
/// eight parts and binds their values and nodes here.
class TIR_CoupledTire : public TIR_Tire {
 public:
  enum Iterate { FX, FY, FZ, DFZ, REFF };
  /// A part's value and its formula nodes, owned by the model.
  struct Part {
    double* value = nullptr;
    TIR_FunctionGroup* nodes = nullptr;
  };

  explicit TIR_CoupledTire(IO_DataModelBlock* block) : TIR_Tire(block) {}
  void update(double t, double* const q, double* const road) override;
  void updateJac(double t) override;
  void setTimeOfLastSuccessfulStep(double t) override;
  /// Texts of the formula parts that the differentiator could not read; empty normally.
  std::string partErrors() const;
  /// Why the property file makes no tyre: keys that a formula needs and that have neither a
  /// value nor a default, values that are no numbers, refused coefficients; empty when none.
  std::string refusalText() const;

  double lastIterates[5] = {};
  double iterates[5] = {};
  /// passes of the last update's fixed-point loop
  int passes = 0;

 protected:
  void bindParts(Part fx, Part fy, Part fz, Part dfz, Part reff, Part mx, Part my, Part mz);

 private:
  void integrateSpin(double t);
  /// Iterates and part values of the tyre without load.
  void unloadedIterates();
  Part fxPart, fyPart, fzPart, dfzPart, reffPart, mxPart, myPart, mzPart;
  /// the normal-load part's deflection node
  const TIR_Function* deflection = nullptr;
};
