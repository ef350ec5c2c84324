#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Platform/EventSource.h"
#include "Platform/Sim/SimDrawing.h"
#include "Platform/StatusBar.h"

namespace varonel::sim {

// What a user sees of a menu and what a user can do with it.
namespace SimMenu {

// One line per item, submenus indented by two spaces under their item. A separator is "---"; an
// item reads "✓ " when checked, its title, its key equivalent with the modifier symbols in the
// platform's order (two spaces before it), and "  (disabled)" when it cannot be chosen.
std::vector<std::string> lines(const platform::Menu& menu);

// The key equivalent as the menu shows it: the modifier symbols in the platform's order, then the
// key in upper case ("⌃⌥⌘S"); empty when the item has no key.
std::string keyText(const platform::MenuItem& item);

// An item and the menu that holds it.
struct Found {
    const platform::Menu* menu = nullptr;
    std::shared_ptr<platform::MenuItem> item;  // none when nothing was found
};

// Finds the item by its title and those of the items leading to it, from the top (the first
// match at each level).
Found find(const platform::Menu& menu, const std::vector<std::string>& titles);

// Finds the item as `find` does and chooses it. Returns whether an action ran: a missing,
// disabled or action-less item does nothing.
bool choose(const platform::Menu& menu, const std::vector<std::string>& titles);

}  // namespace SimMenu

class SimStatusButton final : public platform::StatusBarButton {
public:
    void setImage(std::shared_ptr<platform::Image> image) override { image_ = std::move(image); }
    void setToolTip(std::string toolTip) override { toolTip_ = std::move(toolTip); }

    const std::shared_ptr<platform::Image>& image() const { return image_; }
    const std::optional<std::string>& toolTip() const { return toolTip_; }

private:
    std::shared_ptr<platform::Image> image_;
    std::optional<std::string> toolTip_;
};

class SimStatusBar;

class SimStatusItem final : public platform::StatusItem {
public:
    SimStatusItem(SimStatusBar& bar, double length, bool withButton);
    ~SimStatusItem() override;
    SimStatusItem(const SimStatusItem&) = delete;
    SimStatusItem& operator=(const SimStatusItem&) = delete;

    platform::StatusBarButton* button() override { return button_ ? &*button_ : nullptr; }
    void setMenu(std::shared_ptr<platform::Menu> menu) override { menu_ = std::move(menu); }

    // The control face.
    double length() const { return length_; }
    bool hasButton() const { return button_.has_value(); }
    // None without a button or before one is set.
    std::shared_ptr<platform::Image> image() const { return button_ ? button_->image() : nullptr; }
    std::optional<std::string> toolTip() const { return button_ ? button_->toolTip() : std::nullopt; }
    const std::shared_ptr<platform::Menu>& menu() const { return menu_; }
    std::vector<std::string> menuLines() const;
    // The user clicks the item and chooses from its menu (a left mouse down, whatever is chosen).
    bool choose(const std::vector<std::string>& titles) const;
    // Renders the button's image at its own size, scaled (2 for a high-resolution display).
    // Throws when there is no image.
    SimRendering renderImage(double scale) const;
    bool writeImagePNG(const std::filesystem::path& file, double scale) const;

private:
    SimStatusBar& bar_;
    double length_;
    std::optional<SimStatusButton> button_;
    std::shared_ptr<platform::Menu> menu_;
};

// The system status bar. Items stay on it while the system holds them.
class SimStatusBar final : public platform::StatusBar {
public:
    std::unique_ptr<platform::StatusItem> statusItem(double length) override;

    // The control face.
    // Items made afterwards come without a button.
    void setItemsHaveButtons(bool withButtons) { itemsHaveButtons_ = withButtons; }
    // Told of the clicks on the items, as the session's input state would be.
    void setInputRecorder(std::function<void(platform::InputEventType)> recorder) {
        recordInput_ = std::move(recorder);
    }
    std::size_t itemCount() const { return items_.size(); }
    // Throws when there is no such item.
    SimStatusItem& item(std::size_t index = 0) const;

private:
    friend class SimStatusItem;
    std::vector<SimStatusItem*> items_;
    std::function<void(platform::InputEventType)> recordInput_;
    bool itemsHaveButtons_ = true;
};

}  // namespace varonel::sim
