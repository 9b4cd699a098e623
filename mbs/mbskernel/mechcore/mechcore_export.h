#pragma once

// Symbols of mechcore are hidden by default; the exported classes carry MECHCORE_API.
#if defined(_WIN32)
#define MECHCORE_API __declspec(dllexport)
#else
#define MECHCORE_API __attribute__((visibility("default")))
#endif
