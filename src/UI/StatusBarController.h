#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Models/ApplicationTitle.h"
#include "Models/Layout.h"
#include "Models/Uuid.h"
#include "Platform/Platform.h"

namespace varonel {

// The program's item in the system status bar: a drawn icon and a menu of the current monitor
// setup's layouts and the commands on them. Every choice comes back through a callback; storage
// is never touched here. Main thread only.
class StatusBarController {
public:
    explicit StatusBarController(platform::Platform& platform);
    StatusBarController(const StatusBarController&) = delete;
    StatusBarController& operator=(const StatusBarController&) = delete;

    // Keeps what it is given and rebuilds the menu from it. `layouts` are the current setup's
    // saved layouts, oldest first. The list is kept as it is, shared with whoever else holds it:
    // a refresh hands the menu the list it read, not a copy.
    void update(std::shared_ptr<const std::vector<Layout>> layouts, std::optional<std::string> setupName,
                std::optional<Uuid> defaultLayoutID, std::optional<Uuid> currentLayoutID);

    // Each is called with the id of the layout whose item was chosen, when set.
    std::function<void(Uuid)> onApplyLayout;
    std::function<void(Uuid)> onRenameLayout;
    std::function<void(Uuid)> onDeleteLayout;
    std::function<void(Uuid)> onUpdateLayout;
    std::function<void()> onSaveCurrentLayout;
    std::function<void()> onUpdateCurrentLayout;
    std::function<void()> onRenameCurrentLayout;
    std::function<void()> onNameVaronel;
    std::function<void(Uuid)> onSetDefaultLayout;
    std::function<void()> onToggleAutoSwitch;

private:
    static std::shared_ptr<platform::Image> menuBarIcon(platform::Fonts& fonts);

    void rebuildMenu(const std::vector<Layout>& layouts);
    void addLayoutItem(const Layout& layout, std::size_t position, const ApplicationTitle::Snapshot& titles);
    void addCurrentLayoutItems(const std::vector<Layout>& layouts, const ApplicationTitle::Snapshot& titles);
    platform::MenuAction action(std::string selector, void (StatusBarController::*method)(platform::MenuItem&));
    platform::MenuAction action(std::string selector, void (StatusBarController::*method)());

    void applyLayout(platform::MenuItem& sender);
    void setDefaultLayout(platform::MenuItem& sender);
    void updateLayout(platform::MenuItem& sender);
    void renameLayout(platform::MenuItem& sender);
    void deleteLayout(platform::MenuItem& sender);
    void saveCurrentLayout();
    void updateCurrentLayout();
    void renameCurrentLayout();
    void nameVaronel();
    void toggleAutoSwitch();
    void toggleLaunchAtLogin();

    platform::Platform& platform_;
    std::unique_ptr<platform::StatusItem> statusItem_;
    std::shared_ptr<platform::Menu> menu_;
    std::shared_ptr<const std::vector<Layout>> lastLayouts_ = std::make_shared<const std::vector<Layout>>();
    std::optional<std::string> setupName_;
    std::optional<Uuid> defaultLayoutID_;
    std::optional<Uuid> currentLayoutID_;
    // Expires with the controller: work after a callback checks it, as the callback may release us.
    std::shared_ptr<const bool> lifetime_ = std::make_shared<const bool>(true);
};

}  // namespace varonel
