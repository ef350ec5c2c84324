// The entry of every benchmark program.

#include <benchmark/benchmark.h>
#include <malloc.h>

int main(int argc, char** argv) {
    // Freed memory stays with the process, as it does in a program that runs for days. Otherwise the
    // allocator hands the top of the heap back to the system whenever a benchmark frees a large
    // block, and fetches it again on the next iteration, and that is what would be measured.
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
