/*
 * Provides in-memory user defaults with lenient typed reads, a mutex-guarded log stamped by an
 * optional clock, a file manager that takes its data directory from the environment, and a
 * notification center that hands subscriptions to a subscriber list.
 */
#include "Platform/Sim/SimServices.h"

#include <cmath>
#include <cstdlib>

namespace varonel::sim {

using platform::Value;

std::optional<Value> SimUserDefaults::object(const std::string& key) {
    const auto found = values_.find(key);
    if (found == values_.end()) {
        return std::nullopt;
    }
    return found->second;
}

// Checks in order: bool, then a nonzero number (0.5 reads true), then the exact texts. A missing
// key reads false.
bool SimUserDefaults::boolForKey(const std::string& key) {
    const auto value = object(key);
    if (!value) {
        return false;
    }
    if (const auto boolean = value->asBool()) {
        return *boolean;
    }
    if (const auto number = value->asNumber()) {
        return *number != 0;
    }
    // Only the texts the platform names are read, exactly as written; any other text is false.
    if (const std::string* text = value->asText()) {
        return *text == "true" || *text == "YES" || *text == "1";
    }
    return false;
}

// Tries an integer first, then a finite number truncated toward zero (2.9 gives 2, -2.9 gives -2).
// NaN and infinity fall through, and a bool reads as 1 or 0.
std::int64_t SimUserDefaults::integerForKey(const std::string& key) {
    const auto value = object(key);
    if (!value) {
        return 0;
    }
    if (const auto integer = value->asInteger()) {
        return *integer;
    }
    if (const auto number = value->asNumber(); number && std::isfinite(*number)) {
        return static_cast<std::int64_t>(*number);
    }
    if (const auto boolean = value->asBool()) {
        return *boolean ? 1 : 0;
    }
    return 0;
}

void SimUserDefaults::setBool(bool value, const std::string& key) { values_[key] = Value(value); }

void SimSystemLog::write(const platform::LogCategory& category, platform::LogLevel level, std::string_view message) {
    // The clock is read before taking the lock. Without a clock, entries are stamped zero.
    const platform::Duration at = clock_ ? clock_() : platform::Duration::zero();
    std::lock_guard lock(mutex_);
    entries_.push_back(SimLogEntry{category.subsystem, category.category, level, std::string(message), at});
}

std::vector<SimLogEntry> SimSystemLog::entries() const {
    std::lock_guard lock(mutex_);
    // Returns a copy taken under the lock, so callers iterate without holding the mutex.
    return entries_;
}

void SimSystemLog::clear() {
    std::lock_guard lock(mutex_);
    entries_.clear();
}

SimFileManager::SimFileManager() {
    // XDG_DATA_HOME wins if set and non-empty. Otherwise HOME/.local/share is used, and with
    // neither set the list stays empty.
    if (const char* dataHome = std::getenv("XDG_DATA_HOME"); dataHome != nullptr && *dataHome != '\0') {
        directories_.emplace_back(dataHome);
    } else if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') {
        directories_.emplace_back(std::filesystem::path(home) / ".local" / "share");
    }
}

std::error_code SimFileManager::createDirectory(const std::filesystem::path& path) {
    std::error_code error;
    std::filesystem::create_directories(path, error);
    // If no error was reported, this confirms the path is a directory; a path that is something
    // else becomes not_a_directory.
    if (!error && !std::filesystem::is_directory(path, error)) {
        error = std::make_error_code(std::errc::not_a_directory);
    }
    return error;
}

// Uses the distributed channel under a fixed name, so anything posted under that name reaches
// these handlers.
platform::Subscription SimNotificationCenter::subscribeScreenParameters(std::function<void()> handler) {
    return subscribeDistributed(screenParametersName, std::move(handler));
}

platform::Subscription SimNotificationCenter::subscribeDistributed(const std::string& name,
                                                                   std::function<void()> handler) {
    return subscribers_.subscribe(name, std::move(handler));
}

}  // namespace varonel::sim
