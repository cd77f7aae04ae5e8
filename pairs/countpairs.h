// The greedy pass over neighbouring unlike characters, shared by both
// letter-pair programs.
#pragma once

#include <cstdint>

#include "rtl/shorttext.h"

namespace pairs {

// Walks the line from left to right and takes every pair of neighbouring
// unlike characters the moment it is met; each character joins at most one
// pair. Returns the count of pairs taken.
std::int16_t countPairs(const rtl::Text255& line);

}  // namespace pairs
