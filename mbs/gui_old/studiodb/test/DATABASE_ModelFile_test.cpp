#include "DATABASE.h"
