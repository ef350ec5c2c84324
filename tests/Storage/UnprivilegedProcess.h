#pragma once

#include <grp.h>
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <stdexcept>

namespace varonel::testing {

// Runs `check` in a child process as a user whom file modes bind, and returns the status it exits
// with (`check`'s result, or -1 when the child did not exit normally). Root ignores file modes, so
// when the test runs as root, `folder` and everything in it is handed to the user "nobody" and the
// child takes that user's identity before `check` runs; otherwise the child keeps the current user.
// `check` reports through its result only: assertions in the child would not reach the test.
inline int exitStatusAsUnprivilegedUser(const std::filesystem::path& folder, const std::function<int()>& check) {
    uid_t user = getuid();
    gid_t group = getgid();
    const bool root = geteuid() == 0;
    if (root) {
        const passwd* nobody = getpwnam("nobody");
        if (nobody == nullptr) {
            throw std::runtime_error("there is no user \"nobody\" to run the check as");
        }
        user = nobody->pw_uid;
        group = nobody->pw_gid;
        if (lchown(folder.c_str(), user, group) != 0) {
            throw std::runtime_error("cannot hand the test folder to \"nobody\"");
        }
        for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
            if (lchown(entry.path().c_str(), user, group) != 0) {
                throw std::runtime_error("cannot hand " + entry.path().string() + " to \"nobody\"");
            }
        }
    }
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child < 0) {
        throw std::runtime_error("cannot start a child process");
    }
    if (child == 0) {
        if (root && (setgroups(0, nullptr) != 0 || setgid(group) != 0 || setuid(user) != 0)) {
            _exit(125);
        }
        const int status = check();
        std::fflush(nullptr);
        _exit(status);
    }
    int status = 0;
    if (waitpid(child, &status, 0) != child) {
        throw std::runtime_error("lost the child process");
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace varonel::testing
