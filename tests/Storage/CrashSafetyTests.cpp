#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <iostream>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <SQLiteCpp/Database.h>

#include "CrashWorkload.h"
#include "Storage/AppDatabase.h"
#include "StorageTestSupport.h"

extern char** environ;

namespace varonel {
namespace {

using testing::crash::StoreState;

// What the writing process said before it was killed.
struct Acknowledged {
    bool opening = false;
    std::vector<std::uint64_t> operations;
};

// Starts the writer on `file` from operation `first` and kills it with SIGKILL `delay` after it has
// said it is opening the database and acknowledged `acknowledgedBeforeKill` operations. Returns all it
// acknowledged. The delay is real time: the point is to land the kill at an unforeseen moment of
// real writes.
Acknowledged runAndKill(const std::filesystem::path& file, std::uint64_t first, std::size_t acknowledgedBeforeKill,
                        std::chrono::microseconds delay) {
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) {
        throw std::runtime_error("cannot create a pipe");
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
    const std::string firstText = std::to_string(first);
    std::vector<char*> arguments = {const_cast<char*>(VARONEL_CRASH_WRITER), const_cast<char*>(file.c_str()),
                                    const_cast<char*>(firstText.c_str()), nullptr};
    pid_t child = 0;
    const int spawned = posix_spawn(&child, VARONEL_CRASH_WRITER, &actions, nullptr, arguments.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(pipeEnds[1]);
    if (spawned != 0) {
        close(pipeEnds[0]);
        throw std::runtime_error("cannot start the writer");
    }

    std::string output;
    char buffer[4096];
    const auto linesRead = [&] { return static_cast<std::size_t>(std::count(output.begin(), output.end(), '\n')); };
    // "open" and then the acknowledgements to wait for.
    while (linesRead() < 1 + acknowledgedBeforeKill) {
        const ssize_t got = read(pipeEnds[0], buffer, sizeof buffer);
        if (got <= 0) {
            break;
        }
        output.append(buffer, static_cast<std::size_t>(got));
    }
    std::this_thread::sleep_for(delay);
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    while (true) {
        const ssize_t got = read(pipeEnds[0], buffer, sizeof buffer);
        if (got <= 0) {
            break;
        }
        output.append(buffer, static_cast<std::size_t>(got));
    }
    close(pipeEnds[0]);
    if (!WIFSIGNALED(status) || WTERMSIG(status) != SIGKILL) {
        throw std::runtime_error("the writer ended before the kill: " + output);
    }

    Acknowledged result;
    std::istringstream lines(output);
    std::string line;
    while (std::getline(lines, line)) {
        if (line == "open") {
            result.opening = true;
        } else {
            result.operations.push_back(std::stoull(line));
        }
    }
    return result;
}

std::string integrityCheck(AppDatabase& database) {
    return database.pool().read(
        [](SQLite::Database& db) { return db.execAndGet("PRAGMA integrity_check").getString(); });
}

TEST(CrashSafety, KilledWritesLoseNothingAcknowledgedAndTearNothing) {
    testing::TemporaryFolder folder;
    const std::filesystem::path file = folder.path() / "app.db";
    constexpr int rounds = 48;
    // Every sixth round starts on a fresh file and kills it within its first tens of milliseconds,
    // most often while the file is being created and migrated. The others kill it after a random
    // number of finished operations, a random fraction of an operation later.
    constexpr int freshEvery = 6;

    std::random_device device;
    const unsigned seed = device();
    std::mt19937 random(seed);
    std::cout << "kill-timing seed " << seed << "\n";

    StoreState expected;
    std::uint64_t next = 0;
    int killedBeforeFirstWrite = 0;
    int inFlightLanded = 0;
    std::size_t acknowledged = 0;
    for (int round = 0; round < rounds; ++round) {
        const bool fresh = round % freshEvery == 0;
        if (fresh) {
            for (const char* suffix : {"", "-wal", "-shm"}) {
                std::filesystem::remove(file.string() + suffix);
            }
            expected = StoreState();
        }
        const std::size_t waitFor = fresh ? 0 : std::uniform_int_distribution<std::size_t>(0, 30)(random);
        const std::chrono::microseconds delay(std::uniform_int_distribution<int>(0, fresh ? 60'000 : 3'000)(random));
        const Acknowledged acks = runAndKill(file, next, waitFor, delay);
        ASSERT_TRUE(acks.opening) << "round " << round;
        for (std::size_t index = 0; index < acks.operations.size(); ++index) {
            ASSERT_EQ(acks.operations[index], next + index) << "round " << round;
            expected.apply(testing::crash::operation(acks.operations[index]));
        }
        killedBeforeFirstWrite += acks.operations.empty() ? 1 : 0;
        acknowledged += acks.operations.size();
        const std::uint64_t inFlight = next + acks.operations.size();

        SCOPED_TRACE("round " + std::to_string(round) + ", operation in flight " + std::to_string(inFlight));
        AppDatabase database(file);
        ASSERT_EQ(integrityCheck(database), "ok");
        const StoreState found = StoreState::read(database);
        if (found != expected) {
            // The one operation in flight may have been done without its acknowledgement.
            expected.apply(testing::crash::operation(inFlight));
            ASSERT_TRUE(found == expected) << "the stores hold neither the acknowledged state nor that plus the "
                                              "operation in flight";
            ++inFlightLanded;
        }
        next = inFlight + 1;
    }
    std::cout << rounds << " kills, " << killedBeforeFirstWrite << " before the first write was acknowledged, "
              << acknowledged << " operations acknowledged, " << inFlightLanded
              << " operations in flight found done\n";
}

}  // namespace
}  // namespace varonel
