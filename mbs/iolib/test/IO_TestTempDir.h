#pragma once

#include "TV_TempDir.h"

using IO_TestTempDir = tvtest::TempDir;
