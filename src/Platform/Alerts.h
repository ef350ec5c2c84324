#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Platform/Geometry.h"

namespace varonel::platform {

// The colour a text view draws its text in.
enum class TextColor { label, secondaryLabel };

// One view of an alert's accessory view, described as data. Frames are in the coordinates of the
// view's superview (or, for the accessory view itself, its own), origin at the bottom left, y up.
struct AlertView {
    enum class Kind {
        container,  // a plain view holding its subviews
        textField,  // an editable text field: `text` is its value, `placeholder` its placeholder
        label,      // a non-editable label: `text` is the label, drawn in `textColor`
        checkbox,   // a checkbox without target or action: `text` is its title, `on` its state
    };

    Kind kind = Kind::container;
    Rect frame;
    std::string text;
    std::string placeholder;
    TextColor textColor = TextColor::label;
    bool on = false;
    // The caller's name for the view, to find it again (the initial first responder, read-back).
    std::int64_t tag = 0;
    // What the view stands for, for whoever works the alert from outside the program (assistive
    // software, a scripted user), where a title may not tell two views apart; empty for nothing.
    std::string identifier;
    std::vector<AlertView> subviews;  // in the order they were added

    static AlertView container(Rect frame, std::int64_t tag = 0) {
        return {Kind::container, frame, {}, {}, {}, false, tag, {}, {}};
    }
    static AlertView textField(Rect frame, std::string value, std::string placeholder, std::int64_t tag = 0) {
        return {Kind::textField, frame, std::move(value), std::move(placeholder), TextColor::label, false, tag, {}, {}};
    }
    static AlertView label(Rect frame, std::string text, TextColor color, std::int64_t tag = 0) {
        return {Kind::label, frame, std::move(text), {}, color, false, tag, {}, {}};
    }
    static AlertView checkbox(Rect frame, std::string title, bool on, std::int64_t tag = 0,
                              std::string identifier = {}) {
        return {Kind::checkbox, frame, std::move(title), {}, TextColor::label, on, tag, std::move(identifier), {}};
    }

    // The first view with this tag, depth first, the view itself included.
    const AlertView* find(std::int64_t wanted) const {
        if (tag == wanted) {
            return this;
        }
        for (const AlertView& subview : subviews) {
            if (const AlertView* found = subview.find(wanted)) {
                return found;
            }
        }
        return nullptr;
    }

    // The view and its subviews that are controls, in the order they were added, depth first:
    // containers left out.
    std::vector<const AlertView*> controls() const {
        std::vector<const AlertView*> result;
        if (kind != Kind::container) {
            result.push_back(this);
        }
        for (const AlertView& subview : subviews) {
            const auto inner = subview.controls();
            result.insert(result.end(), inner.begin(), inner.end());
        }
        return result;
    }

    friend bool operator==(const AlertView&, const AlertView&) = default;
};

// A standard alert: a message, an informative text under it (none when empty), buttons added left
// to right in reading order (the first is the default button), an optional accessory view and the
// view that takes the keyboard first.
struct Alert {
    // What a modal run returns for the first button; the n-th button answers this plus n.
    static constexpr std::int64_t firstButtonReturn = 1000;

    std::string messageText;
    // No dialog of the program sets it; kept because the scenario runner's dialog trace shows it.
    std::string informativeText;
    std::vector<std::string> buttonTitles;
    std::optional<AlertView> accessoryView;
    std::optional<std::int64_t> initialFirstResponderTag;

    friend bool operator==(const Alert&, const Alert&) = default;
};

class Alerts {
public:
    virtual ~Alerts() = default;

    // Shows the alert and runs it modally on the main thread until the user answers; returns
    // `Alert::firstButtonReturn` plus the index of the button chosen (Escape chooses the last
    // button). The accessory view is left as the user left it: field texts and checkbox states
    // are read back from `alert` afterwards. While it runs, the main queue is served, but timers
    // and accessibility notifications wait until it ends.
    virtual std::int64_t runModal(Alert& alert) = 0;
};

}  // namespace varonel::platform
