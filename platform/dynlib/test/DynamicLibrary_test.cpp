#include <gtest/gtest.h>

#include <string>

#include "DynamicLibrary.h"

TEST(tv_dynlib, LoadsByPathOnlyAndFindsExportedSymbols) {
  const std::string library = std::string(TV_PLUGIN_DIR) + "/libtv_constant_force.so";
  void* handle = tv_dynlib::open(library);
  ASSERT_NE(handle, nullptr);
  EXPECT_NE(tv_dynlib::symbol(handle, "createExteralSubroutine"), nullptr);
  EXPECT_EQ(tv_dynlib::symbol(handle, "createExternalSubroutine"), nullptr);
  tv_dynlib::close(handle);

  // a bare name is a file of the working directory, not a library of the search path; the
  // loader's reason is handed out
  std::string reason;
  EXPECT_EQ(tv_dynlib::open("libc.so.6", &reason), nullptr);
  EXPECT_EQ(reason, "./libc.so.6: cannot open shared object file: No such file or directory");
  EXPECT_EQ(tv_dynlib::open("", &reason), nullptr);
  EXPECT_EQ(reason, "no path given");
  EXPECT_EQ(tv_dynlib::open(""), nullptr);
  EXPECT_EQ(tv_dynlib::symbol(nullptr, "createExteralSubroutine"), nullptr);
  tv_dynlib::close(nullptr);
}
