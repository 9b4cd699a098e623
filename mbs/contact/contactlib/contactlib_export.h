#pragma once

// Symbols of the contact library are hidden by default; the contact object and the C interface
// carry CONTACTLIB_API.
#if defined(_WIN32)
#define CONTACTLIB_API __declspec(dllexport)
#else
#define CONTACTLIB_API __attribute__((visibility("default")))
#endif
