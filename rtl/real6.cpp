// Six-byte real arithmetic.
#include "real6.h"
