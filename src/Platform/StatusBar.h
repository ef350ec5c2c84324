#pragma once

#include <memory>
#include <string>

#include "Platform/Drawing.h"
#include "Platform/Menu.h"

namespace varonel::platform {

// The length that lets a status item grow and shrink with its content.
inline constexpr double variableStatusItemLength = -1;

// The clickable face of a status item.
class StatusBarButton {
public:
    virtual ~StatusBarButton() = default;
    virtual void setImage(std::shared_ptr<Image> image) = 0;
    virtual void setToolTip(std::string toolTip) = 0;
};

// One item in the system status bar; destroying it takes it off the bar.
class StatusItem {
public:
    virtual ~StatusItem() = default;
    // None when the item comes without a button.
    virtual StatusBarButton* button() = 0;
    // The item shows this menu when clicked.
    virtual void setMenu(std::shared_ptr<Menu> menu) = 0;
};

class StatusBar {
public:
    virtual ~StatusBar() = default;
    virtual std::unique_ptr<StatusItem> statusItem(double length) = 0;
};

}  // namespace varonel::platform
