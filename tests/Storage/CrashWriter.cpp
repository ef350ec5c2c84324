// The process the crash-safety test kills: opens the database as the program does, then performs
// the workload's operations from a given number on, writing each operation's number to its standard
// output once the store call has returned. "open" is written just before the database is opened.
//
// Usage: crash_writer DATABASE FIRST-OPERATION
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "CrashWorkload.h"

namespace {

// Unbuffered: what reached the pipe is exactly what was acknowledged when the kill lands.
void say(const std::string& line) {
    const std::string text = line + "\n";
    std::size_t written = 0;
    while (written < text.size()) {
        const ssize_t result = write(STDOUT_FILENO, text.data() + written, text.size() - written);
        if (result <= 0) {
            std::_Exit(3);
        }
        written += static_cast<std::size_t>(result);
    }
}

}  // namespace

int main(int argc, char** argv) {
    using namespace varonel;
    if (argc != 3) {
        return 2;
    }
    std::uint64_t number = std::stoull(argv[2]);
    say("open");
    AppDatabase database{std::filesystem::path(argv[1])};
    LayoutStore layouts(database);
    SetupStore setups(database, testing::crash::clockValue);
    // Bounded, so that a test that fails to kill it does not leave it running for ever.
    for (const std::uint64_t last = number + 1'000'000; number < last; ++number) {
        testing::crash::perform(testing::crash::operation(number), layouts, setups);
        say(std::to_string(number));
    }
    return 0;
}
