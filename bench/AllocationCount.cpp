#include "AllocationCount.h"

#include <cstdlib>
#include <new>

namespace {

// One count a thread: an increment that costs next to nothing beside the allocation it counts.
thread_local std::uint64_t count = 0;

}  // namespace

std::uint64_t varonel::bench::allocations() { return count; }

// The one allocation function the others (arrays, the non-throwing forms) go through in the
// standard library; the default operator delete frees with std::free, as this allocates with
// std::malloc.
void* operator new(std::size_t size) {
    ++count;
    if (void* block = std::malloc(size == 0 ? 1 : size)) {
        return block;
    }
    throw std::bad_alloc();
}
