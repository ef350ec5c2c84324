#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "Platform/Alerts.h"
#include "Platform/Sim/SimMainLoop.h"

namespace varonel::sim {

// What the user does with the next alert: optionally types into its editable text field, sets
// checkboxes (by what each stands for, never by title, which may repeat), lets time pass, then
// clicks a button or presses Escape.
struct SimAlertAnswer {
    // The title of the button clicked; absent for Escape, which chooses the last button.
    std::optional<std::string> button;
    // Replaces the editable text field's value when given.
    std::optional<std::string> fieldText;
    // The identifier a checkbox stands for (an application's bundle identifier) to the state it
    // is left in; checkboxes not named keep their state.
    std::map<std::string, bool> checkboxes;
    // Runs while the alert is open, before the user answers (the desktop may change meanwhile).
    std::function<void()> whileOpen;
    // How long the user takes; the loop runs in modal mode for this long.
    platform::Duration takes{0};

    static SimAlertAnswer click(std::string title) {
        SimAlertAnswer answer;
        answer.button = std::move(title);
        return answer;
    }
    static SimAlertAnswer escape() { return {}; }
    SimAlertAnswer& typing(std::string text) {
        fieldText = std::move(text);
        return *this;
    }
    SimAlertAnswer& setting(std::string identifier, bool on) {
        checkboxes[std::move(identifier)] = on;
        return *this;
    }
    SimAlertAnswer& during(std::function<void()> action) {
        whileOpen = std::move(action);
        return *this;
    }
    SimAlertAnswer& taking(platform::Duration duration) {
        takes = duration;
        return *this;
    }
};

// One alert as it was shown and how it ended.
struct SimAlertRecord {
    platform::Alert shown;        // as handed to the modal run, before the user touched it
    platform::Alert answered;     // as the user left it
    std::int64_t response = 0;    // the modal run's result
    bool scripted = false;        // false: nobody scripted an answer; the last button was chosen
    bool activatedFirst = false;  // whether the program activated itself since the previous alert
    platform::Duration at{0};     // virtual time the alert appeared
};

// Told of every alert twice: when it comes up (the record holds it as shown, not yet answered) and
// once it has been answered.
struct SimAlertWatcher {
    std::function<void(const SimAlertRecord&)> shown;
    std::function<void(const SimAlertRecord&)> answered;
};

// Modal alerts answered from a queue of scripted answers. An alert without a scripted answer is
// answered with its last button (usually "Cancel") and recorded as unscripted, so that a missing
// answer fails a test rather than hanging it. An answer that names a button or checkbox the alert
// does not have throws std::invalid_argument out of the modal run.
class SimAlerts final : public platform::Alerts {
public:
    // `activations` counts the program's own activations so far.
    SimAlerts(SimMainLoop& loop, std::function<std::size_t()> activations)
        : loop_(loop), activations_(std::move(activations)) {}

    std::int64_t runModal(platform::Alert& alert) override;

    // The control face.
    void script(SimAlertAnswer answer) { answers_.push_back(std::move(answer)); }
    std::size_t pendingAnswers() const { return answers_.size(); }
    const std::vector<SimAlertRecord>& shown() const { return records_; }
    std::size_t unscriptedCount() const;
    bool isRunning() const { return running_ > 0; }
    void setWatcher(SimAlertWatcher watcher) { watcher_ = std::move(watcher); }
    void clear() {
        answers_.clear();
        records_.clear();
    }

private:
    static void apply(const SimAlertAnswer& answer, platform::AlertView& view, std::map<std::string, bool>& unused,
                      bool& fieldTaken);

    SimMainLoop& loop_;
    std::function<std::size_t()> activations_;
    std::deque<SimAlertAnswer> answers_;
    SimAlertWatcher watcher_;
    std::vector<SimAlertRecord> records_;
    std::size_t activationsAtLastAlert_ = 0;
    int running_ = 0;
};

}  // namespace varonel::sim
