// Counts the heap allocations the calling thread made in the benchmark binary: every replaceable form
// of operator new and, for code linked into the binary, the C library's allocation functions.
#pragma once

#include <cstdint>

int64_t allocationCount();
