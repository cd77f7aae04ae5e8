// Reals in text.
#include "realtext.h"
