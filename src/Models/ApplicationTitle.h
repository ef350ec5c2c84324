#pragma once

#include <string>

namespace varonel {

namespace platform {
class Workspace;
}

namespace ApplicationTitle {

// The text shown for a bundle identifier: the localized name of the first running application
// with it, else the part after the last "." (the whole identifier without one).
std::string of(const std::string& bundleID, platform::Workspace& workspace);

}  // namespace ApplicationTitle

}  // namespace varonel
