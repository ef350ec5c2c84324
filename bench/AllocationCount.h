#pragma once

#include <cstdint>

namespace varonel::bench {

// The blocks the calling thread has allocated through operator new since it started: every string,
// vector, map node and callback of ours. SQLite allocates with malloc, and its blocks are
// not among them. Counted in the programs that link AllocationCount.cpp.
std::uint64_t allocations();

}  // namespace varonel::bench
