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

// The writing process, started on a database file from a given operation number; killed with
// SIGKILL at the latest when this object goes.
class Writer {
public:
    Writer(const std::filesystem::path& file, std::uint64_t first) {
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
        const int spawned = posix_spawn(&pid_, VARONEL_CRASH_WRITER, &actions, nullptr, arguments.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        close(pipeEnds[1]);
        output_ = pipeEnds[0];
        if (spawned != 0) {
            close(output_);
            throw std::runtime_error("cannot start the writer");
        }
    }
    ~Writer() {
        if (!killed_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        close(output_);
    }
    Writer(const Writer&) = delete;
    Writer& operator=(const Writer&) = delete;

    // Waits until the writer has written `count` lines in all (or has ended).
    void waitForLines(std::size_t count) {
        while (static_cast<std::size_t>(std::count(text_.begin(), text_.end(), '\n')) < count && readMore()) {
        }
    }

    // Kills it and returns every line it wrote. Fails when it had ended by itself.
    std::vector<std::string> kill9() {
        kill(pid_, SIGKILL);
        int status = 0;
        waitpid(pid_, &status, 0);
        killed_ = true;
        while (readMore()) {
        }
        if (!WIFSIGNALED(status) || WTERMSIG(status) != SIGKILL) {
            throw std::runtime_error("the writer ended before the kill: " + text_);
        }
        std::vector<std::string> lines;
        std::istringstream stream(text_);
        for (std::string line; std::getline(stream, line);) {
            lines.push_back(line);
        }
        return lines;
    }

private:
    bool readMore() {
        char buffer[4096];
        const ssize_t got = read(output_, buffer, sizeof buffer);
        if (got <= 0) {
            return false;
        }
        text_.append(buffer, static_cast<std::size_t>(got));
        return true;
    }

    pid_t pid_ = 0;
    int output_ = -1;
    bool killed_ = false;
    std::string text_;
};

// What the writer acknowledged before it was killed.
struct Acknowledged {
    bool opening = false;
    std::vector<std::uint64_t> operations;
};

// Kills a writer `delay` after it has said it is opening the database and acknowledged
// `acknowledgedBeforeKill` operations. The delay is real time: the point is to land the kill at an
// unforeseen moment of real writes.
Acknowledged runAndKill(const std::filesystem::path& file, std::uint64_t first, std::size_t acknowledgedBeforeKill,
                        std::chrono::microseconds delay) {
    Writer writer(file, first);
    writer.waitForLines(1 + acknowledgedBeforeKill);
    std::this_thread::sleep_for(delay);
    Acknowledged result;
    for (const std::string& line : writer.kill9()) {
        if (line == "open") {
            result.opening = true;
        } else {
            result.operations.push_back(std::stoull(line));
        }
    }
    return result;
}

// How long this machine takes to create and migrate a fresh file, up to the first finished write.
std::chrono::microseconds timeToFirstWrite(const std::filesystem::path& file) {
    Writer writer(file, 0);
    writer.waitForLines(1);
    const auto start = std::chrono::steady_clock::now();
    writer.waitForLines(2);
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start);
}

std::string integrityCheck(AppDatabase& database) {
    return database.pool().read(
        [](SQLite::Database& db) { return db.execAndGet("PRAGMA integrity_check").getString(); });
}

TEST(CrashSafety, KilledWritesLoseNothingAcknowledgedAndTearNothing) {
    testing::TemporaryFolder folder;
    const std::filesystem::path file = folder.path() / "app.db";
    constexpr int rounds = 48;
    // Every fourth round starts on a fresh file and kills it most often while the file is being
    // created and migrated. The others kill it after a random number of finished operations, a random
    // fraction of an operation later.
    constexpr int freshEvery = 4;
    const std::chrono::microseconds opening = timeToFirstWrite(folder.path() / "calibration.db");

    std::random_device device;
    const unsigned seed = device();
    std::mt19937 random(seed);
    std::cout << "kill-timing seed " << seed << ", " << opening.count() << " us to the first write on a fresh file\n";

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
        const std::chrono::microseconds delay(
            std::uniform_int_distribution<std::int64_t>(0, fresh ? opening.count() * 5 / 4 : 3'000)(random));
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
              << acknowledged << " operations acknowledged, " << inFlightLanded << " operations in flight found done\n";
}

}  // namespace
}  // namespace varonel
