#ifndef MODELAPI_EXPORT_H
#define MODELAPI_EXPORT_H

/* Symbols of modelapi are hidden by default; the C functions carry MODELAPI_API. */
#if defined(_WIN32)
#define MODELAPI_API __declspec(dllexport)
#else
#define MODELAPI_API __attribute__((visibility("default")))
#endif

#endif
