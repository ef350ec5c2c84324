// What `show` and `show menu` draw, read from the simulated desktop as it stands.
#include "ScenarioPlayer.h"

namespace varonel::scenario {

using platform::Element;

namespace {

std::vector<MenuPicture::Item> pictureItems(const platform::Menu& menu) {
    std::vector<MenuPicture::Item> items;
    for (const auto& item : menu.items()) {
        MenuPicture::Item entry;
        entry.separator = item->isSeparator();
        if (!entry.separator) {
            entry.title = item->title();
            entry.checked = item->state() == platform::ControlState::on;
            entry.key = sim::SimMenu::keyText(*item);
            entry.enabled = item->isEnabled();
            entry.hasSubmenu = item->submenu() != nullptr;
            if (entry.hasSubmenu) {
                entry.submenu = pictureItems(*item->submenu());
            }
        }
        items.push_back(std::move(entry));
    }
    return items;
}

}  // namespace

// Read from what the program put on the status bar, as the user finds it on opening the menu.
// Looking does not count as input: the program is not told of it.
MenuPicture ScenarioPlayer::menuPicture() const {
    MenuPicture result;
    result.at = desktop_->loop().elapsed();
    const sim::SimStatusItem* item = statusItem();
    if (item == nullptr) {
        return result;
    }
    result.statusItem = true;
    result.toolTip = item->toolTip();
    if (const auto image = item->image()) {
        result.iconSize = image->size();
        // The icon as the icon test renders it, at two pixels per point.
        result.iconPNG = item->renderImage(2).bitmap.png();
    }
    if (item->menu()) {
        result.items = pictureItems(*item->menu());
    }
    return result;
}

DesktopPicture ScenarioPlayer::picture() const {
    DesktopPicture result;
    result.at = desktop_->loop().elapsed();
    const auto frames = displayFrames();
    for (std::size_t i = 0; i < displays_.size() && i < frames.size(); ++i) {
        result.displays.push_back({displays_[i].name, frames[i], displays_[i].uuid, i == 0});
    }
    const auto frontmost = desktop_->frontmostPid();
    for (const Element element : desktop_->stackingOrder()) {
        const sim::SimWindow& window = desktop_->window(element);
        result.windows.push_back({windowName(element), applicationName(window.pid), window.frame, window.minimized,
                                  frontmost && *frontmost == window.pid});
    }
    if (frontmost) {
        result.frontmost = applicationName(*frontmost);
    }
    result.applications = applicationOrder_;
    return result;
}

}  // namespace varonel::scenario
