#pragma once

// Symbols of resultstore are hidden by default; the exported classes carry RESULTSTORE_API.
#if defined(_WIN32)
#define RESULTSTORE_API __declspec(dllexport)
#else
#define RESULTSTORE_API __attribute__((visibility("default")))
#endif
