#include "DynamicLibrary.h"

#include <dlfcn.h>

namespace tv_dynlib {

void* open(const std::string& path, std::string* reason) {
  if (path.empty()) {
    if (reason != nullptr) *reason = "no path given";
    return nullptr;
  }
  // a name without a slash would be looked up on the loader's search path
  const std::string file = path.find('/') == std::string::npos ? "./" + path : path;
  dlerror();
  void* handle = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
  if (handle == nullptr && reason != nullptr) {
    const char* text = dlerror();
    *reason = text != nullptr ? text : "unknown reason";
  }
  return handle;
}

void* symbol(void* handle, const char* name) {
  if (handle == nullptr || name == nullptr) return nullptr;
  // clear a message left by an earlier failure before the lookup
  dlerror();
  return dlsym(handle, name);
}

void close(void* handle) {
  if (handle != nullptr) dlclose(handle);
}

}  // namespace tv_dynlib
