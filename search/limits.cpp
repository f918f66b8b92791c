// The record of what the interface asked.
#include "search/limits.h"

Limits limits = NO_LIMITS;
