/*
 * Reads running applications' window lists and frames through accessibility attribute reads,
 * checking that each read succeeded and has the expected type before its value is used. snapshot
 * ties the pieces together: it filters applications with takesPart, lists their windows with
 * windowsOf and keeps the frames that windowFrame accepts. A failed or mistyped read never raises
 * an error; it drops the window, or the whole application, from the result.
 */
#include "WindowGeometry/WindowReader.h"

#include "Platform/Platform.h"

namespace varonel::WindowReader {

using platform::ActivationPolicy;

std::optional<std::vector<platform::Element>> windowsOf(platform::Accessibility& accessibility, platform::Pid pid) {
    // Builds an application element for the process and hands it to the element overload, so both
    // overloads share one reading path.
    return windowsOf(accessibility, accessibility.createApplicationElement(pid));
}

std::optional<std::vector<platform::Element>> windowsOf(platform::Accessibility& accessibility,
                                                        platform::Element application) {
    const auto result = accessibility.copyAttributeValue(application, platform::ax::windows);
    if (!result.succeeded()) {
        return std::nullopt;
    }
    const platform::Value::List* list = result.value->asList();
    if (list == nullptr) {
        return std::nullopt;
    }
    std::vector<platform::Element> windows;
    windows.reserve(list->size());
    for (const platform::Value& entry : *list) {
        const auto element = entry.asElement();
        // A single entry that is not an element discards the whole list rather than just that
        // entry.
        if (!element) {
            return std::nullopt;
        }
        windows.push_back(*element);
    }
    return windows;
}

std::optional<platform::Rect> reportedFrame(platform::Accessibility& accessibility, platform::Element window) {
    const auto position = accessibility.copyAttributeValue(window, platform::ax::position);
    if (!position.succeeded()) {
        return std::nullopt;
    }
    const auto size = accessibility.copyAttributeValue(window, platform::ax::size);
    if (!size.succeeded()) {
        return std::nullopt;
    }
    const auto point = position.value->asPoint();
    const auto extent = size.value->asSize();
    // Position and size must both be readable and of the right type; either failing yields no
    // frame.
    if (!point || !extent) {
        return std::nullopt;
    }
    return platform::Rect(point->x, point->y, extent->width, extent->height);
}

std::optional<platform::Rect> windowFrame(platform::Accessibility& accessibility, platform::Element window) {
    const auto frame = reportedFrame(accessibility, window);
    // The test is strictly greater than: 50 x 300 is rejected, 51 x 51 is accepted.
    if (!frame || !(frame->size.width > minimumWindowSize && frame->size.height > minimumWindowSize)) {
        return std::nullopt;
    }
    return frame;
}

bool isMinimized(platform::Accessibility& accessibility, platform::Element window) {
    const auto result = accessibility.copyAttributeValue(window, platform::ax::minimized);
    // A failed read or a value that is not a Boolean fails the comparison and counts as not
    // minimized.
    return result.succeeded() && result.value->asBool() == true;
}

bool isPlaceable(platform::Accessibility& accessibility, platform::Element window) {
    const auto result = accessibility.copyAttributeValue(window, platform::ax::size);
    // Only the size is read, so a position that cannot be read does not stop a window from being
    // placeable.
    const auto size = result.succeeded() ? result.value->asSize() : std::nullopt;
    return size && size->width > minimumWindowSize && size->height > minimumWindowSize;
}

bool takesPart(const platform::RunningApplication& application) {
    return application.activationPolicy == ActivationPolicy::regular && application.bundleIdentifier.has_value();
}

WindowSnapshot snapshot(platform::Platform& platform) {
    WindowSnapshot result;
    for (const auto& app : platform.workspace.runningApplications()) {
        if (!takesPart(app)) {
            continue;
        }
        const auto windows = windowsOf(platform.accessibility, app.pid);
        // An application whose window list cannot be read is skipped, leaving in place any frames
        // an earlier instance with the same bundle identifier already stored.
        if (!windows) {
            continue;
        }
        std::vector<platform::Rect> frames;
        for (const platform::Element window : *windows) {
            if (const auto frame = windowFrame(platform.accessibility, window)) {
                frames.push_back(*frame);
            }
        }
        if (!frames.empty()) {
            // Assignment overwrites an earlier instance's frames, but an instance with no counted
            // window never reaches this line, so it cannot erase them.
            result[*app.bundleIdentifier] = std::move(frames);
        }
    }
    return result;
}

}  // namespace varonel::WindowReader
