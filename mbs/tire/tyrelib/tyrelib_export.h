#pragma once

// Symbols of tyrelib are hidden by default; the exported class carries TYRELIB_API.
#if defined(_WIN32)
#define TYRELIB_API __declspec(dllexport)
#else
#define TYRELIB_API __attribute__((visibility("default")))
#endif
