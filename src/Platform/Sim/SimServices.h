#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "Platform/EventSource.h"
#include "Platform/FileManager.h"
#include "Platform/Notifications.h"
#include "Platform/Sim/SimMainLoop.h"
#include "Platform/Sim/SimSubscribers.h"
#include "Platform/SystemLog.h"
#include "Platform/UserDefaults.h"

namespace varonel::sim {

class SimUserDefaults final : public platform::UserDefaults {
public:
    std::optional<platform::Value> object(const std::string& key) override;
    bool boolForKey(const std::string& key) override;
    std::int64_t integerForKey(const std::string& key) override;
    void setBool(bool value, const std::string& key) override;

    void set(const std::string& key, platform::Value value) { values_[key] = std::move(value); }
    void remove(const std::string& key) { values_.erase(key); }

private:
    std::map<std::string, platform::Value> values_;
};

struct SimLogEntry {
    std::string subsystem;
    std::string category;
    platform::LogLevel level;
    std::string message;
    platform::Duration at{0};  // virtual time of the write

    friend bool operator==(const SimLogEntry&, const SimLogEntry&) = default;
};

// Records every message with the time the clock gives; safe to write from several threads at once.
class SimSystemLog final : public platform::SystemLog {
public:
    using Clock = std::function<platform::Duration()>;
    // Without a clock every entry is stamped zero.
    explicit SimSystemLog(Clock clock = {}) : clock_(std::move(clock)) {}

    void write(const platform::LogCategory& category, platform::LogLevel level, std::string_view message) override;
    std::vector<SimLogEntry> entries() const;
    void clear();

private:
    Clock clock_;
    mutable std::mutex mutex_;
    std::vector<SimLogEntry> entries_;
};

// Works on the real file system; the Application Support directories are whatever the desktop
// says, by default the data directory of the XDG rules.
class SimFileManager final : public platform::FileManager {
public:
    SimFileManager();
    std::vector<std::filesystem::path> applicationSupportDirectories() override { return directories_; }
    std::error_code createDirectory(const std::filesystem::path& path) override;
    void setDirectories(std::vector<std::filesystem::path> directories) { directories_ = std::move(directories); }

private:
    std::vector<std::filesystem::path> directories_;
};

// Screen-parameter and distributed notifications, delivered on the main loop to the subscribers
// that are still subscribed when the delivery runs.
class SimNotificationCenter final : public platform::Notifications {
public:
    explicit SimNotificationCenter(SimMainLoop& loop) : subscribers_(loop) {}

    platform::Subscription subscribeScreenParameters(std::function<void()> handler) override;
    platform::Subscription subscribeDistributed(const std::string& name, std::function<void()> handler) override;

    void post(const std::string& name) { subscribers_.post(name); }

    static constexpr const char* screenParametersName = "NSApplicationDidChangeScreenParametersNotification";

private:
    SimSubscribers<std::string> subscribers_;
};

class SimEventSource final : public platform::EventSource {
public:
    using Reader = std::function<double(platform::InputEventType)>;
    explicit SimEventSource(Reader reader) : reader_(std::move(reader)) {}
    double secondsSinceLastEvent(platform::InputEventType type) override { return reader_(type); }

private:
    Reader reader_;
};

}  // namespace varonel::sim
