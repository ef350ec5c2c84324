#include "ProcessEntry.h"

#include "AppDelegate.h"
#include "Platform/Platform.h"

namespace varonel {

int runApplication(platform::Platform& platform) {
    platform::assertMainThread(platform.mainLoop);
    platform::ApplicationObject& application = platform.applicationObject;
    application.setActivationPolicy(platform::ActivationPolicy::accessory);
    // The application object does not own its delegate: this frame holds it while the loop runs.
    const std::shared_ptr<AppDelegate> controller = AppDelegate::create(platform);
    application.setDelegate(controller.get());
    const int status = application.run();
    application.setDelegate(nullptr);
    return status;
}

}  // namespace varonel
