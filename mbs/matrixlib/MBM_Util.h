#pragma once

// Helpers shared by the matrix classes.

// The zero tolerance 1.0e-10, read back from its text as the library always did.
double MBM_readZeroTolerance();

// Per-thread generator for fill("Random"): reseeded from the calendar time in whole seconds,
// draws integers 0..32767.
void MBM_reseedRandom();
int MBM_drawRandom();
