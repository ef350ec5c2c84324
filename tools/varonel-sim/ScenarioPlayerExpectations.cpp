// The player's checks of what a scenario expects; each failure says what was expected and what was
// found.
#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "ReportText.h"
#include "ScenarioPlayer.h"

namespace varonel::scenario {

using platform::Element;
using platform::Rect;

namespace {

// A path of one title names the first item with it at any depth, in menu order (an item before
// its submenu); a longer path leads from the top.
sim::SimMenu::Found locate(const platform::Menu& menu, const MenuPath& path) {
    // Any path other than a single title goes to SimMenu::find, which leads from the top.
    if (path.size() != 1) {
        return sim::SimMenu::find(menu, path);
    }
    // The search is depth-first, and each item is checked before its submenu. So for a menu [A
    // with submenu [B], B], the path "B" returns the B inside A, because A's submenu is searched
    // before the later top-level B.
    for (const auto& item : menu.items()) {
        if (!item->isSeparator() && item->title() == path.front()) {
            // The result carries the menu that holds the item, not the top menu, so the menu-order
            // check can scan that item's siblings.
            return {&menu, item};
        }
        if (item->submenu()) {
            if (auto found = locate(*item->submenu(), path); found.item) {
                return found;
            }
        }
    }
    // An empty Found has a null item, which callers read as no match.
    return {};
}

// What differs between the dialog as it came up and the details the expectation names, "; " apart;
// empty when nothing does.
std::string dialogProblems(const ExpectDialog& command, const platform::Alert& dialog) {
    std::string problems;
    // Joins each problem to the ones before it with "; ", so a single mismatch reads without a
    // separator.
    const auto problem = [&](const std::string& text) { problems += (problems.empty() ? "" : "; ") + text; };
    // Formats ["OK", "Cancel"] as "OK" "Cancel", each title in quotes, and an empty list as none.
    // This keeps a missing button row readable in the message.
    const auto quotedList = [](const std::vector<std::string>& texts) {
        std::string list;
        for (const auto& text : texts) {
            list += fmt::format("{}\"{}\"", list.empty() ? "" : " ", text);
        }
        return list.empty() ? std::string("none") : list;
    };
    // Buttons are compared only when the expectation names them, and then as a whole list: the
    // order and count of titles must match exactly.
    if (command.buttons && *command.buttons != dialog.buttonTitles) {
        problem(fmt::format("expected buttons {}, found {}", quotedList(*command.buttons),
                            quotedList(dialog.buttonTitles)));
    }
    // A dialog without an accessory view yields no controls, so any field or checkbox it expects
    // is reported as found none.
    const auto controls =
        dialog.accessoryView ? dialog.accessoryView->controls() : std::vector<const platform::AlertView*>{};
    if (command.field || command.placeholder) {
        // Only the first text field is compared. A second field in the same dialog is never looked
        // at.
        const auto field = std::find_if(controls.begin(), controls.end(), [](const platform::AlertView* control) {
            return control->kind == platform::AlertView::Kind::textField;
        });
        if (field == controls.end()) {
            problem("expected a text field, found none");
        } else {
            if (command.field && *command.field != (*field)->text) {
                problem(fmt::format("expected field \"{}\", found \"{}\"", *command.field, (*field)->text));
            }
            if (command.placeholder && *command.placeholder != (*field)->placeholder) {
                problem(fmt::format("expected placeholder \"{}\", found \"{}\"", *command.placeholder,
                                    (*field)->placeholder));
            }
        }
    }
    // In this order, others may lie between.
    auto from = controls.begin();
    // Each checkbox is searched from just after the previous match. For controls [B, A] and
    // expected checkboxes A then B, A matches at index 1, and B is then missing "further down".
    // The loop stops at the first missing one, because later searches would have no sound starting
    // point.
    for (const auto& [title, on] : command.checkboxes) {
        const auto found = std::find_if(from, controls.end(), [&](const platform::AlertView* control) {
            return control->kind == platform::AlertView::Kind::checkbox && control->text == title;
        });
        if (found == controls.end()) {
            problem(fmt::format("expected checkbox \"{}\"{}, found none", title,
                                from == controls.begin() ? "" : " further down"));
            break;
        }
        // A checkbox in the wrong state still counts as found, so the search goes on past it.
        if ((*found)->on != on) {
            problem(
                fmt::format("expected checkbox \"{}\" {}, found it {}", title, on ? "on" : "off", on ? "off" : "on"));
        }
        from = found + 1;
    }
    return problems;
}

}  // namespace

void ScenarioPlayer::perform(int line, const ExpectFrame& command) {
    const Element element = liveWindow(command.window);
    const Rect actual = desktop_->frameOf(element);
    const Rect& expected = command.frame;
    const double tolerance = command.tolerance;
    // Each of the four numbers is checked on its own. With tolerance 1 and an expected x of 100,
    // an actual x of 101 passes and 101.5 fails.
    const auto near = [&](double a, double b) { return std::abs(a - b) <= tolerance; };
    if (!near(actual.origin.x, expected.origin.x) || !near(actual.origin.y, expected.origin.y) ||
        !near(actual.size.width, expected.size.width) || !near(actual.size.height, expected.size.height)) {
        fail(line, fmt::format("frame of {}: expected {}, actual {}", command.window, Reporter::frameText(expected),
                               Reporter::frameText(actual)));
    }
}

void ScenarioPlayer::perform(int line, const ExpectFront& command) {
    // The order runs front to back, as the failure text says. Windows the program does not name
    // still appear through windowName, so the trace shows the whole stack.
    const auto& order = desktop_->stackingOrder();
    std::vector<std::string> actual;
    for (const Element element : order) {
        actual.push_back(windowName(element));
    }
    std::string actualText;
    for (const auto& name : actual) {
        actualText += (actualText.empty() ? "" : " ") + name;
    }
    std::size_t previous = 0;
    // The named windows must keep the desktop's order, with others allowed between them. For a
    // stack [a b c] and an expectation "c a", c sits at index 2 and a at 0, which is lower, so the
    // check fails with "expected c in front of a".
    for (std::size_t i = 0; i < command.windows.size(); ++i) {
        const auto at = std::find(actual.begin(), actual.end(), command.windows[i]);
        if (at == actual.end()) {
            fail(line,
                 fmt::format("front: {} is not on the desktop; front to back: {}", command.windows[i], actualText));
            return;
        }
        const auto index = static_cast<std::size_t>(at - actual.begin());
        if (i > 0 && index < previous) {
            fail(line, fmt::format("front: expected {} in front of {}; front to back: {}", command.windows[i - 1],
                                   command.windows[i], actualText));
            return;
        }
        previous = index;
    }
}

void ScenarioPlayer::perform(int line, const ExpectFrontmost& command) {
    const auto frontmost = desktop_->platform().workspace.frontmostApplication();
    const std::string bundle = frontmost ? frontmost->bundleIdentifier.value_or("(no identifier)") : "none";
    const std::string alias = frontmost ? applicationName(frontmost->pid) : "none";
    // Either the bundle identifier or the scenario's alias satisfies the check. With no frontmost
    // application both read "none", so an expectation of "none" passes.
    if (bundle != command.bundle && alias != command.bundle) {
        fail(line, fmt::format("frontmost: expected {}, actual {}", command.bundle, bundle));
    }
}

void ScenarioPlayer::perform(int line, const ExpectLog& command) {
    // Flushes the log before reading entries, so that entries written since the last command are
    // also searched.
    flushLog();
    const auto entries = desktop_->logEntries();
    // Only entries after the last positive match are searched, and the first entry holding the
    // text decides the result.
    for (std::size_t i = logMark_; i < entries.size(); ++i) {
        if (entries[i].message.find(command.text) != std::string::npos) {
            if (command.present) {
                // Only `log` moves the mark. A later `log` must then match a newer entry, while
                // `nolog` leaves the mark where it is.
                logMark_ = i + 1;
            } else {
                fail(line, fmt::format("nolog: found \"{}\" in \"{}\"", command.text, entries[i].message));
            }
            return;
        }
    }
    if (command.present) {
        fail(line, fmt::format("log: no line containing \"{}\" after the previous match", command.text));
    }
}

void ScenarioPlayer::perform(int line, const ExpectMenu& command) {
    const platform::Menu* menu = statusMenu();
    // A missing status menu counts the same as a missing item. So `expect` with no item passes
    // when there is no menu at all.
    const auto found = menu != nullptr ? locate(*menu, command.path) : sim::SimMenu::Found{};
    if ((found.item != nullptr) != command.present) {
        fail(line, fmt::format("menu: expected {}an item \"{}\"; the menu reads:{}", command.present ? "" : "no ",
                               MenuPaths::written(command.path), menuReads()));
        return;
    }
    // An expected absence has been confirmed at this point, so there are no details left to
    // compare.
    if (!found.item) {
        return;
    }
    const platform::MenuItem& item = *found.item;
    std::string problems;
    const auto problem = [&](const std::string& text) { problems += (problems.empty() ? "" : "; ") + text; };
    // Only the on state counts as checked. Any other state, such as mixed, reads as unchecked.
    const bool checked = item.state() == platform::ControlState::on;
    if (command.checked && *command.checked != checked) {
        problem(fmt::format("expected {}, found {}", *command.checked ? "checked" : "unchecked",
                            checked ? "checked" : "unchecked"));
    }
    if (command.enabled && *command.enabled != item.isEnabled()) {
        problem(fmt::format("expected {}, found {}", *command.enabled ? "enabled" : "disabled",
                            item.isEnabled() ? "enabled" : "disabled"));
    }
    // An empty key text means the item has no key equivalent, and the failure text reports it as
    // no key.
    const std::string key = sim::SimMenu::keyText(item);
    if (command.key && *command.key != key) {
        problem(fmt::format("expected key \"{}\", found {}", *command.key,
                            key.empty() ? "no key" : fmt::format("\"{}\"", key)));
    }
    if (!problems.empty()) {
        fail(line, fmt::format("menu \"{}\": {}", MenuPaths::written(command.path), problems));
    }
}

void ScenarioPlayer::perform(int line, const ExpectMenuOrder& command) {
    const platform::Menu* menu = statusMenu();
    // Only the first path is located in full, and the expectation must list at least one item.
    // Every later entry contributes just its last title, searched among the siblings of that first
    // item.
    const auto first = menu != nullptr ? locate(*menu, command.items.front()) : sim::SimMenu::Found{};
    if (!first.item) {
        fail(line, fmt::format("menuorder: no item \"{}\"; the menu reads:{}",
                               MenuPaths::written(command.items.front()), menuReads()));
        return;
    }
    const auto& items = first.menu->items();
    // Lists every non-separator title at that level, so a failure shows what the level actually
    // reads.
    std::string level;
    for (const auto& item : items) {
        if (!item->isSeparator()) {
            level += fmt::format(" \"{}\"", item->title());
        }
    }
    auto at = std::find(items.begin(), items.end(), first.item);
    for (std::size_t i = 1; i < command.items.size(); ++i) {
        const std::string& title = command.items[i].back();
        // Each title must come after the previous match, with other items allowed between. A title
        // that appears only before the current position therefore fails the check.
        const auto next = std::find_if(at + 1, items.end(), [&](const std::shared_ptr<platform::MenuItem>& item) {
            return !item->isSeparator() && item->title() == title;
        });
        if (next == items.end()) {
            fail(line, fmt::format("menuorder: expected \"{}\" after \"{}\"; that level reads:{}", title,
                                   command.items[i - 1].back(), level));
            return;
        }
        at = next;
    }
}

void ScenarioPlayer::perform(int line, const ExpectDialog& command) {
    const auto& shown = desktop_->alerts().shown();
    const platform::Alert* dialog = nullptr;
    // Takes the first alert since the mark whose message matches exactly. The mark moves past it,
    // so each alert satisfies at most one expectation, and any unmatched alerts before it are
    // skipped for good.
    for (std::size_t i = dialogMark_; i < shown.size() && dialog == nullptr; ++i) {
        if (shown[i].shown.messageText == command.message) {
            dialogMark_ = i + 1;
            dialog = &shown[i].shown;
        }
    }
    if (dialog == nullptr) {
        std::string seen;
        // When nothing matches, the mark stays put and every alert shown since it is listed in the
        // failure.
        for (std::size_t i = dialogMark_; i < shown.size(); ++i) {
            seen += ' ';
            seen += ReportText::quoted(shown[i].shown.messageText);
        }
        fail(line, fmt::format("dialog: expected {}; shown since the previous match:{}",
                               ReportText::quoted(command.message), seen.empty() ? " none" : seen));
        return;
    }

    // Details are compared only once the message matches. Because the mark has already moved, a
    // dialog with wrong details is still used up.
    const std::string problems = dialogProblems(command, *dialog);
    if (!problems.empty()) {
        std::string reads;
        for (const std::string& text : Reporter::dialogLines(*dialog)) {
            reads += "\n    " + text;
        }
        fail(line,
             fmt::format("dialog {}: {}; it came up as:{}", ReportText::quoted(command.message), problems, reads));
    }
}

void ScenarioPlayer::perform(int line, const ExpectExit& command) {
    if (!ending_) {
        fail(line, fmt::format("exit: expected Varonel to have ended with status {}; it {}", command.status,
                               started_ ? "is still running" : "was never started"));
        return;
    }
    // The ending is marked as looked at even when the status differs, so the mismatch is reported
    // here only.
    ending_->checked = true;
    if (ending_->status != command.status) {
        fail(line,
             fmt::format("exit: expected status {}, Varonel ended with status {}", command.status, ending_->status));
    }
}

std::string ScenarioPlayer::menuReads() const {
    const sim::SimStatusItem* item = statusItem();
    std::string lines;
    if (item != nullptr) {
        for (const auto& text : item->menuLines()) {
            lines += "\n    " + text;
        }
    }
    // A status item whose menu yields no lines reads the same as having no status item at all.
    return lines.empty() ? " (no status menu)" : lines;
}

}  // namespace varonel::scenario
