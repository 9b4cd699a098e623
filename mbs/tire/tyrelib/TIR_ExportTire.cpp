/*
 * Creates the tyre model that a property file asks for and hands its Jacobians to the host in the
 * host's units. The file is read once just to find the model name; the chosen model is then built
 * from the data block. A tyre with errors is deleted again, and the caller gets null plus the
 * collected messages.
 */
#include "TIR_ExportTire.h"

#include "IO_DataModelBlock.h"
#include "IO_TimingLogInit.h"
#include "IO_TirFileReader.h"
#include "TIR_MF61Tire.h"
#include "TIR_PAC2002Tire.h"

TIR_ExportTire* TIR_ExportTire::makeTire(IO_DataModelBlock* block, std::string* messages) {
  if (!block) return nullptr;
  std::string path = TIR_TireParameters::tirPath(block);
  if (!block->errorString.empty()) return nullptr;
  std::string model;
  {
    IO_TirFileReader reader(path);
    if (reader.isErrorOccured()) {
      if (messages) *messages += reader.errorText;
      return nullptr;
    }
    IO_DataModelBlock* section = reader.getDataModel()->getFirstBlockOfType("MODEL");
    if (!section) {
      if (messages)
        *messages += "ERROR: Tyre property file <" + path + "> has no [MODEL] section!\n";
      return nullptr;
    }
    if (section->hasKey("PROPERTY_FILE_FORMAT")) section->getValue("PROPERTY_FILE_FORMAT", &model);
    // Read second, so FITTYP takes precedence when both keys are present.
    if (section->hasKey("FITTYP")) section->getValue("FITTYP", &model);
  }
  TIR_CoupledTire* tyre = nullptr;
  // Values keep their quotes from the file, which is why the PAC2002 name is compared with quotes
  // and the numbers without.
  if (model == "61" || model == "62") {
    tyre = new TIR_MF61Tire(block);
  } else if (model == "'PAC2002'") {
    tyre = new TIR_PAC2002Tire(block);
  } else {
    if (messages)
      *messages += "ERROR: Tyre model <" + model + "> of tyre property file <" + path +
                   "> is not supported!\n";
    return nullptr;
  }
  // Kept in a string because it decides below whether the tyre is refused, even when the caller
  // passes no messages pointer.
  const std::string warnings = tyre->refusalText();
  if (messages) *messages += warnings + tyre->partErrors();
  // a tyre whose block has errors after construction, or that lacks a coefficient, is no tyre
  if (!block->errorString.empty() || !warnings.empty() || !tyre->partErrors().empty()) {
    delete tyre;
    return nullptr;
  }
  return tyre;
}

bool TIR_ExportTire::hasJacobians() const {
  const auto* tyre = dynamic_cast<const TIR_Tire*>(this);
  return tyre && !tyre->reducedMode;
}

bool TIR_ExportTire::getJacobians(double t, double* forceJacobian, double* torqueJacobian) {
  if (!hasJacobians()) return false;
  // The static cast relies on hasJacobians having confirmed the type just above.
  auto* tyre = static_cast<TIR_Tire*>(this);
  tyre->updateJac(t);
  // lengths and velocities of the host are those of the tyre over the length factor
  for (int j = 0; j < 14; ++j) {
    // Columns 0 to 2 and 7 to 9 are positions and velocities. With a length factor of 1000, one
    // host unit is 1000 tyre units, so these derivatives grow by 1000.
    const double scale = j < 3 || (j >= 7 && j < 10) ? tyre->lengthFactor : 1.0;
    for (int k = 0; k < 3; ++k) {
      // Stored column by column, three entries per coordinate: the y force by coordinate 7 is at
      // index 1 + 21 = 22.
      forceJacobian[k + 3 * j] = scale * tyre->forceJacobian[k][j];
      torqueJacobian[k + 3 * j] = scale * tyre->torqueFactor * tyre->torqueJacobian[k][j];
    }
  }
  return true;
}
