/*
 * Supplies the key list and defaults of a PAC2002 tyre and runs the whole load in the constructor.
 * The object is therefore filled, or carries its messages, as soon as it exists.
 */
#include "TIR_TireParameters_PAC2002.h"

namespace {

// A key of the property file becomes a constant only if it is listed here or is an alternative
// spelling of a listed key; others are skipped. The grouping has no effect on the load.
const char* const requiredKeyList[] = {
    // reference speed, size and vertical
    "LONGVL", "UNLOADED_RADIUS", "VERTICAL_STIFFNESS", "VERTICAL_DAMPING", "BREFF", "DREFF",
    "FREFF", "FNOMIN",
    // scaling factors
    "LFZ0", "LCX", "LMUX", "LEX", "LKX", "LHX", "LVX", "LCY", "LMUY", "LEY", "LKY", "LHY", "LVY",
    "LTR", "LRES", "LXAL", "LYKA", "LVYKA", "LS", "LKYC", "LKZC", "LMUV", "LMX", "LMY", "LGAX",
    "LGAY", "LGAZ",
    // longitudinal force
    "PCX1", "PDX1", "PDX2", "PDX3", "PEX1", "PEX2", "PEX3", "PEX4", "PKX1", "PKX2", "PKX3", "PHX1",
    "PHX2", "PVX1", "PVX2", "RBX1", "RBX2", "RBX3", "RCX1", "REX1", "REX2", "RHX1", "PTX1", "PTX2",
    "PTX3",
    // overturning couple
    "QSX1", "QSX2", "QSX3", "QSX4", "QSX5", "QSX6", "QSX7", "QSX8", "QSX9", "QSX10", "QSX11",
    "QSX12", "QSX13", "QSX14",
    // lateral force
    "PCY1", "PDY1", "PDY2", "PDY3", "PEY1", "PEY2", "PEY3", "PEY4", "PEY5", "PKY1", "PKY2", "PKY3",
    "PKY4", "PKY5", "PKY6", "PKY7", "PHY1", "PHY2", "PHY3", "PVY1", "PVY2", "PVY3", "PVY4", "RBY1",
    "RBY2", "RBY3", "RBY4", "RCY1", "REY1", "REY2", "RHY1", "RHY2", "RVY1", "RVY2", "RVY3", "RVY4",
    "RVY5", "RVY6", "PTY1", "PTY2",
    // rolling resistance
    "QSY1", "QSY2", "QSY3", "QSY4",
    // aligning torque
    "QBZ1", "QBZ2", "QBZ3", "QBZ4", "QBZ5", "QBZ6", "QBZ9", "QBZ10", "QCZ1", "QDZ1", "QDZ2", "QDZ3",
    "QDZ4", "QDZ6", "QDZ7", "QDZ8", "QDZ9", "QDZ10", "QDZ11", "QEZ1", "QEZ2", "QEZ3", "QEZ4",
    "QEZ5", "QHZ1", "QHZ2", "QHZ3", "QHZ4", "SSZ1", "SSZ2", "SSZ3", "SSZ4", "QTZ1", "MBELT",
    // rolling radius and normal load
    "QREO", "QV1", "QV2", "QFCX1", "QFCY1", "QFCG1", "QFZ1", "QFZ2"};

// An entry works only for a key that is also in the required list, because loadModel compares it
// with the missing keys. A zero entry gives the same value getParameter would return anyway, but
// it spares the key its warning. The entries other than zero, PKY4 with 2.0 and QREO, LGAX, LGAY
// and LGAZ with 1.0, also change the value read.
const TIR_TireParameters::Default defaults[] = {
    {"PDX3", 0.0},  {"RBX3", 0.0},  {"QSX4", 0.0},  {"QSX5", 0.0},  {"QSX6", 0.0},  {"QSX7", 0.0},
    {"QSX8", 0.0},  {"QSX9", 0.0},  {"QSX10", 0.0}, {"QSX11", 0.0}, {"QSX12", 0.0}, {"QSX13", 0.0},
    {"QSX14", 0.0}, {"PEY5", 0.0},  {"PKY4", 2.0},  {"PKY5", 0.0},  {"PKY6", 0.0},  {"PKY7", 0.0},
    {"RBY4", 0.0},  {"QDZ10", 0.0}, {"QDZ11", 0.0}, {"QREO", 1.0},  {"LGAX", 1.0},  {"LGAY", 1.0},
    {"LGAZ", 1.0}};

}  // namespace

TIR_TireParameters_PAC2002::TIR_TireParameters_PAC2002(IO_DataModelBlock* block)
    : TIR_TireParameters(block) {
  // the load scale as PAC2002 files commonly spell it, with the letter O
  alternativeSpellings.emplace_back("LFZ0", "LFZO");
  // Must follow the registration of the alternative spelling, which is consulted while the file is
  // read. The sizeof quotients count the entries, which works because both names are arrays here
  // and not pointers.
  loadModel(requiredKeyList, sizeof requiredKeyList / sizeof requiredKeyList[0], defaults,
            sizeof defaults / sizeof defaults[0]);
}
