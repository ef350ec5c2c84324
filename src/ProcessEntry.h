#pragma once

namespace varonel {

namespace platform {
struct Platform;
}

// Runs the program on the platform until it ends: an accessory application (no Dock icon, no main
// window) whose controller receives the launch. Call on the main thread. Returns the exit status.
int runApplication(platform::Platform& platform);

}  // namespace varonel
