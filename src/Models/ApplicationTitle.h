#pragma once

#include <map>
#include <optional>
#include <string>

namespace varonel {

namespace platform {
class Workspace;
}

namespace ApplicationTitle {

// The text shown for a bundle identifier: the localized name of the first running application
// with it, else the part after the last "." (the whole identifier without one).
std::string of(const std::string& bundleID, platform::Workspace& workspace);

// The same titles for many identifiers from one reading of the running applications, for a caller
// that shows many at once.
class Snapshot {
public:
    explicit Snapshot(platform::Workspace& workspace);
    std::string of(const std::string& bundleID) const;

private:
    // The first running application's localized name, by bundle identifier.
    std::map<std::string, std::optional<std::string>> firstNames_;
};

}  // namespace ApplicationTitle

}  // namespace varonel
