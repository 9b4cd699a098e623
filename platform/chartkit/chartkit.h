#pragma once

// The chart kit: a chart window with ordered layers (axes, info boxes, a title text and x-y
// series), drawn with anti-aliasing.
#include "mpFXY.h"
#include "mpFXYVector.h"
#include "mpInfoLayer.h"
#include "mpLayer.h"
#include "mpScale.h"
#include "mpText.h"
#include "mpWindow.h"
