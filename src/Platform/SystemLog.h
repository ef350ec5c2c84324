#pragma once

#include <string>
#include <string_view>

namespace varonel::platform {

enum class LogLevel { normal, debug, error };

// A logger's identity in the unified system log.
struct LogCategory {
    std::string subsystem;
    std::string category;
};

class SystemLog {
public:
    virtual ~SystemLog() = default;
    // Writes one rendered message. May be called from any thread.
    virtual void write(const LogCategory& category, LogLevel level, std::string_view message) = 0;
};

}  // namespace varonel::platform
