/*
 * Bundles every operating-system service interface into one aggregate of references, so that a
 * single object carries all of them to whatever needs them. It owns nothing: each service must
 * outlive the Platform, and as a struct of references it cannot be default-built or reassigned.
 */
#pragma once

#include "Platform/Accessibility.h"
#include "Platform/Alerts.h"
#include "Platform/ApplicationObject.h"
#include "Platform/Drawing.h"
#include "Platform/EventSource.h"
#include "Platform/FileManager.h"
#include "Platform/HotKeys.h"
#include "Platform/LoginItem.h"
#include "Platform/MainLoop.h"
#include "Platform/Notifications.h"
#include "Platform/Screens.h"
#include "Platform/StatusBar.h"
#include "Platform/SystemLog.h"
#include "Platform/UserDefaults.h"
#include "Platform/WindowServer.h"
#include "Platform/Workspace.h"

namespace varonel::platform {

// The operating-system services the system calls, handed to every object that needs them.
struct Platform {
    // Aggregate order matters: a brace list binds services to these fields by position.
    Screens& screens;
    Accessibility& accessibility;
    Workspace& workspace;
    WindowServer& windowServer;
    EventSource& eventSource;
    UserDefaults& userDefaults;
    Notifications& notifications;
    MainLoop& mainLoop;
    SystemLog& systemLog;
    FileManager& fileManager;
    StatusBar& statusBar;
    ApplicationObject& applicationObject;
    HotKeys& hotKeys;
    LoginItem& loginItem;
    Fonts& fonts;
    Alerts& alerts;
};

}  // namespace varonel::platform
