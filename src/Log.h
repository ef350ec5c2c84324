#pragma once

#include <utility>

#include <fmt/format.h>

#include "Platform/SystemLog.h"

namespace varonel {

// The system's three loggers. Each is made once, at its first use, from any thread.
namespace Log {

inline constexpr const char* subsystem = "app.varonel.Varonel";

const platform::LogCategory& autoSwitch();
const platform::LogCategory& capture();
const platform::LogCategory& observer();

// Renders the message and writes it to the system log.
template <typename... Args>
void write(platform::SystemLog& log, const platform::LogCategory& category, platform::LogLevel level,
           fmt::format_string<Args...> format, Args&&... args) {
    log.write(category, level, fmt::format(format, std::forward<Args>(args)...));
}

}  // namespace Log

}  // namespace varonel
