/*
 * Renders menus as indented text lines, finds and chooses items by a path of titles, and
 * implements the simulated status items and their bar. Each item adds itself to its bar's list
 * when built and takes itself off when destroyed, so the bar's raw pointers name only living
 * items, and the bar must outlive every item it makes. Choosing from an item first reports a left
 * mouse down to the bar's recorder, then walks the titles through `SimMenu::find` and runs the
 * item's action.
 */
#include "Platform/Sim/SimStatusBar.h"

#include <algorithm>
#include <stdexcept>

namespace varonel::sim {

using platform::Menu;
using platform::MenuItem;
using platform::ModifierFlags;

namespace SimMenu {

namespace {

// Recurses into each submenu with depth plus one, so a second-level item gets two spaces and a
// third-level one four; a separator gets only "---" and no check, key or disabled mark.
void describe(const Menu& menu, std::size_t depth, std::vector<std::string>& lines) {
    const std::string indent(depth * 2, ' ');
    for (const auto& item : menu.items()) {
        if (item->isSeparator()) {
            lines.push_back(indent + "---");
            continue;
        }
        std::string line = indent;
        if (item->state() == platform::ControlState::on) {
            line += "✓ ";
        }
        line += item->title();
        if (!item->keyEquivalent().empty()) {
            line += "  " + keyText(*item);
        }
        if (!item->isEnabled()) {
            line += "  (disabled)";
        }
        lines.push_back(std::move(line));
        if (item->submenu()) {
            describe(*item->submenu(), depth + 1, lines);
        }
    }
}

// Returns the first item whose title is exactly `title`, or null; separators never match, even
// when their title would.
std::shared_ptr<MenuItem> find(const Menu& menu, const std::string& title) {
    const auto& items = menu.items();
    const auto found = std::find_if(items.begin(), items.end(), [&](const std::shared_ptr<MenuItem>& item) {
        return !item->isSeparator() && item->title() == title;
    });
    return found == items.end() ? nullptr : *found;
}

}  // namespace

std::string keyText(const MenuItem& item) {
    std::string text;
    if (item.keyEquivalent().empty()) {
        return text;
    }
    const ModifierFlags mask = item.keyEquivalentModifierMask();
    if (contains(mask, ModifierFlags::control)) {
        text += "⌃";
    }
    if (contains(mask, ModifierFlags::option)) {
        text += "⌥";
    }
    if (contains(mask, ModifierFlags::shift)) {
        text += "⇧";
    }
    if (contains(mask, ModifierFlags::command)) {
        text += "⌘";
    }
    // Only ASCII 'a' to 'z' are upper-cased; other bytes, multi-byte UTF-8 included, pass
    // unchanged, so "s" with control and command reads "⌃⌘S".
    for (char c : item.keyEquivalent()) {
        text += (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
    }
    return text;
}

std::vector<std::string> lines(const Menu& menu) {
    std::vector<std::string> result;
    describe(menu, 0, result);
    return result;
}

// Each title after the first looks in the submenu of the item the previous title found: {"File",
// "Save"} finds "File" at the top, then "Save" in its submenu. An empty list returns the top menu
// with no item, and a missing title or submenu returns an empty Found.
Found find(const Menu& menu, const std::vector<std::string>& titles) {
    Found found{&menu, nullptr};
    for (std::size_t i = 0; i < titles.size(); ++i) {
        if (i > 0) {
            if (!found.item->submenu()) {
                return {};
            }
            found.menu = found.item->submenu().get();
        }
        found.item = find(*found.menu, titles[i]);
        if (!found.item) {
            return {};
        }
    }
    return found;
}

bool choose(const Menu& menu, const std::vector<std::string>& titles) {
    const std::shared_ptr<MenuItem> item = find(menu, titles).item;
    if (!item || !item->isEnabled() || !item->action() || !item->action()->perform) {
        return false;
    }
    // The action may rebuild the menu; `item` keeps the sender alive until it returns.
    item->action()->perform(*item);
    return true;
}

}  // namespace SimMenu

// The bar keeps only this pointer, which stays valid because the destructor removes it again.
SimStatusItem::SimStatusItem(SimStatusBar& bar, double length, bool withButton) : bar_(bar), length_(length) {
    if (withButton) {
        button_.emplace();
    }
    bar_.items_.push_back(this);
}

// Removing by pointer shifts later items down one index, so indices given to `item` change as
// items go.
SimStatusItem::~SimStatusItem() { std::erase(bar_.items_, this); }

std::vector<std::string> SimStatusItem::menuLines() const {
    return menu_ ? SimMenu::lines(*menu_) : std::vector<std::string>{};
}

bool SimStatusItem::choose(const std::vector<std::string>& titles) const {
    // The click is recorded even when there is no menu or nothing is found.
    if (bar_.recordInput_) {
        bar_.recordInput_(platform::InputEventType::leftMouseDown);
    }
    // Hold the menu too: an action may replace it.
    const std::shared_ptr<Menu> menu = menu_;
    return menu && SimMenu::choose(*menu, titles);
}

SimRendering SimStatusItem::renderImage(double scale) const {
    const auto shown = image();
    if (!shown) {
        throw std::logic_error("the status item shows no image");
    }
    return sim::renderImage(*shown, shown->size(), scale);
}

bool SimStatusItem::writeImagePNG(const std::filesystem::path& file, double scale) const {
    return renderImage(scale).bitmap.writePNG(file);
}

std::unique_ptr<platform::StatusItem> SimStatusBar::statusItem(double length) {
    return std::make_unique<SimStatusItem>(*this, length, itemsHaveButtons_);
}

// Indices follow creation order among the items still alive.
SimStatusItem& SimStatusBar::item(std::size_t index) const {
    if (index >= items_.size()) {
        throw std::out_of_range("no status item " + std::to_string(index));
    }
    return *items_[index];
}

}  // namespace varonel::sim
