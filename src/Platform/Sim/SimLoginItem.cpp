/*
 * Both requests go through grant, which logs the request first, so refused ones still appear in
 * requests(). It changes the status only when the service is not refusing.
 */
#include "Platform/Sim/SimLoginItem.h"

namespace varonel::sim {

bool SimLoginItem::registerMainApp() { return grant(Request::registration, platform::LoginItemStatus::enabled); }

bool SimLoginItem::unregisterMainApp() {
    return grant(Request::unregistration, platform::LoginItemStatus::notRegistered);
}

bool SimLoginItem::grant(Request request, platform::LoginItemStatus statusAfter) {
    requests_.push_back(request);
    if (refuses_) {
        return false;
    }
    status_ = statusAfter;
    return true;
}

}  // namespace varonel::sim
