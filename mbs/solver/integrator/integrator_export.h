#pragma once

// Symbols of the integrator library are hidden by default; the solver interface carries
// INTEGRATOR_API.
#if defined(_WIN32)
#define INTEGRATOR_API __declspec(dllexport)
#else
#define INTEGRATOR_API __attribute__((visibility("default")))
#endif
