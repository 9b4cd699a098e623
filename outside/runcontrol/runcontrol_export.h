#pragma once

// Symbols of runcontrol are hidden by default; the simulation-object classes carry
// RUNCONTROL_API.
#if defined(_WIN32)
#define RUNCONTROL_API __declspec(dllexport)
#else
#define RUNCONTROL_API __attribute__((visibility("default")))
#endif
