#pragma once

#include <string>

// Shared libraries loaded at run time. The platform's loader header reaches only
// DynamicLibrary.cpp.
namespace tv_dynlib {

/// Loads the shared library at path (a path without a slash names a file of the working
/// directory, never one on the loader's search path) with every symbol resolved now and kept
/// local to it; null when it cannot be loaded, with the loader's reason in *reason when reason
/// is given. The library stays mapped until the process ends,
/// also after close, so that code and data of a library that the caller has let go of stay valid
/// (and remain visible to leak checkers and stack symbolisers).
void* open(const std::string& path, std::string* reason = nullptr);
/// The address of the exported symbol name of a library that open returned; null when it is
/// not exported or handle is null.
void* symbol(void* handle, const char* name);
/// Gives back one reference that open returned; nothing for null.
void close(void* handle);

}  // namespace tv_dynlib
