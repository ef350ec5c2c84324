#pragma once

#include <any>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace varonel::platform {

// Keyboard modifier flags of a key equivalent, with the platform's bit values.
enum class ModifierFlags : std::uint64_t {
    none = 0,
    shift = 1u << 17,
    control = 1u << 18,
    option = 1u << 19,
    command = 1u << 20,
};

constexpr ModifierFlags operator|(ModifierFlags a, ModifierFlags b) {
    return static_cast<ModifierFlags>(static_cast<std::uint64_t>(a) | static_cast<std::uint64_t>(b));
}

constexpr bool contains(ModifierFlags mask, ModifierFlags flag) {
    return (static_cast<std::uint64_t>(mask) & static_cast<std::uint64_t>(flag)) == static_cast<std::uint64_t>(flag);
}

// The check mark of a menu item.
enum class ControlState { off, on };

class MenuItem;

// What choosing an item does. The selector names the action; `perform` is the target's method
// bound to it, called with the chosen item as the sender.
struct MenuAction {
    std::string selector;
    std::function<void(MenuItem& sender)> perform;
};

class Menu;

// One entry of a menu: a titled item or a separator. Items are shared because a menu and the
// platform that shows it both hold them while an action runs.
class MenuItem {
public:
    MenuItem(std::string title, std::optional<MenuAction> action, std::string keyEquivalent)
        : title_(std::move(title)), action_(std::move(action)), keyEquivalent_(std::move(keyEquivalent)) {}

    static std::shared_ptr<MenuItem> separator() {
        auto item = std::make_shared<MenuItem>("", std::nullopt, "");
        item->separator_ = true;
        return item;
    }

    bool isSeparator() const { return separator_; }
    const std::string& title() const { return title_; }
    const std::optional<MenuAction>& action() const { return action_; }
    const std::string& keyEquivalent() const { return keyEquivalent_; }

    // Command alone until set.
    ModifierFlags keyEquivalentModifierMask() const { return modifierMask_; }
    void setKeyEquivalentModifierMask(ModifierFlags mask) { modifierMask_ = mask; }

    bool isEnabled() const { return enabled_; }
    void setEnabled(bool enabled) { enabled_ = enabled; }

    ControlState state() const { return state_; }
    void setState(ControlState state) { state_ = state; }

    // Any value the owner attaches; empty when none.
    const std::any& representedObject() const { return representedObject_; }
    void setRepresentedObject(std::any object) { representedObject_ = std::move(object); }

    const std::shared_ptr<Menu>& submenu() const { return submenu_; }
    void setSubmenu(std::shared_ptr<Menu> submenu) { submenu_ = std::move(submenu); }

private:
    std::string title_;
    std::optional<MenuAction> action_;
    std::string keyEquivalent_;
    ModifierFlags modifierMask_ = ModifierFlags::command;
    bool enabled_ = true;
    bool separator_ = false;
    ControlState state_ = ControlState::off;
    std::any representedObject_;
    std::shared_ptr<Menu> submenu_;
};

// An ordered list of items. The platform shows a menu as it stands when it opens.
class Menu {
public:
    explicit Menu(std::string title = "") : title_(std::move(title)) {}

    const std::string& title() const { return title_; }
    const std::vector<std::shared_ptr<MenuItem>>& items() const { return items_; }

    // Makes an item, appends it and hands it back for further settings.
    MenuItem& addItem(std::string title, std::optional<MenuAction> action, std::string keyEquivalent) {
        items_.push_back(std::make_shared<MenuItem>(std::move(title), std::move(action), std::move(keyEquivalent)));
        return *items_.back();
    }
    void addSeparator() { items_.push_back(MenuItem::separator()); }
    void removeAllItems() { items_.clear(); }

private:
    std::string title_;
    std::vector<std::shared_ptr<MenuItem>> items_;
};

}  // namespace varonel::platform
