#pragma once

#include <memory>

#include "AppDelegate.h"

namespace varonel::bench::copying {

// The menu refresh as it was before it shared the list it read: the status bar took its own copy of
// the layouts, the digit hot keys a copy of the first nine, and the positions were decoded frame by
// frame into vectors that grew as they were read. Kept unchanged as the reference the refresh is
// measured against: the same reads through the same stores and statements, the same menu rebuilt,
// the same hot keys registered.
void refreshMenu(const std::shared_ptr<AppDelegate>& controller, platform::Platform& platform);

}  // namespace varonel::bench::copying
