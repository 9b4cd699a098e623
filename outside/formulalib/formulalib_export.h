#pragma once

// Symbols of formulalib are hidden by default; the exported class carries FORMULALIB_API.
#if defined(_WIN32)
#define FORMULALIB_API __declspec(dllexport)
#else
#define FORMULALIB_API __attribute__((visibility("default")))
#endif
