// Counts heap allocations made through operator new in the benchmark binary.
#pragma once

#include <cstdint>

int64_t allocationCount();
