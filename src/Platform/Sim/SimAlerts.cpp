/*
 * Answers modal alerts in simulation: each run takes the next scripted answer, if any, records the
 * alert as shown and as answered, and reports both stages to the watcher. While an alert is up,
 * the loop sits in modal mode, its queue is served and virtual time passes for as long as the
 * answer takes. Answers are checked against the alert's buttons, text field and checkboxes.
 */
#include "Platform/Sim/SimAlerts.h"

#include <algorithm>
#include <stdexcept>

namespace varonel::sim {

using platform::Alert;
using platform::AlertView;

namespace {

// Keeps the loop in modal mode for the life of a run, however the run ends.
class ModalRun {
public:
    // Counts nested runs so isRunning() stays true until the outermost one ends; the destructor
    // undoes both steps even when a scripted answer throws.
    ModalRun(SimMainLoop& loop, int& running) : loop_(loop), running_(running) {
        ++running_;
        loop_.beginModal();
    }
    ~ModalRun() {
        loop_.endModal();
        --running_;
    }
    ModalRun(const ModalRun&) = delete;
    ModalRun& operator=(const ModalRun&) = delete;

private:
    SimMainLoop& loop_;
    int& running_;
};

}  // namespace

std::int64_t SimAlerts::runModal(Alert& alert) {
    platform::assertMainThread(loop_);
    // An alert given no button shows a single "OK", as the platform's does.
    if (alert.buttonTitles.empty()) {
        alert.buttonTitles.push_back("OK");
    }

    SimAlertRecord record;
    record.shown = alert;
    record.at = loop_.elapsed();
    // True when the application object counted at least one activation since the previous alert
    // returned, or since the start for the first alert.
    record.activatedFirst = activations_() > activationsAtLastAlert_;

    std::optional<SimAlertAnswer> answer;
    if (!answers_.empty()) {
        answer = std::move(answers_.front());
        answers_.pop_front();
    }
    record.scripted = answer.has_value();
    if (const auto shown = watcher_.shown) {
        shown(record);
    }

    // The default when no answer is scripted or the answer names no button: with titles OK and
    // Cancel this is index 1.
    const auto lastButton = static_cast<std::int64_t>(alert.buttonTitles.size()) - 1;
    std::int64_t chosen = lastButton;
    {
        ModalRun modal(loop_, running_);
        // The main queue is served while the alert is up.
        loop_.runUntilIdle();
        if (answer) {
            if (answer->whileOpen) {
                answer->whileOpen();
            }
            loop_.advance(answer->takes);

            if (answer->button) {
                const auto found = std::find(alert.buttonTitles.begin(), alert.buttonTitles.end(), *answer->button);
                if (found == alert.buttonTitles.end()) {
                    throw std::invalid_argument("scripted answer clicks \"" + *answer->button +
                                                "\", a button the alert \"" + alert.messageText + "\" does not have");
                }
                chosen = found - alert.buttonTitles.begin();
            }
            // Checkbox names still to be found; apply erases each one it sets, so anything left
            // names no checkbox in the accessory view.
            std::map<std::string, bool> unused = answer->checkboxes;
            // Already true when nothing is to be typed; apply sets it once it fills a text field.
            bool fieldTaken = !answer->fieldText.has_value();
            if (alert.accessoryView) {
                apply(*answer, *alert.accessoryView, unused, fieldTaken);
            }
            if (!fieldTaken) {
                throw std::invalid_argument("scripted answer types into the alert \"" + alert.messageText +
                                            "\", which has no editable text field");
            }
            if (!unused.empty()) {
                throw std::invalid_argument("scripted answer sets the checkbox of \"" + unused.begin()->first +
                                            "\", which the alert \"" + alert.messageText + "\" does not have");
            }
        }
    }

    activationsAtLastAlert_ = activations_();
    record.answered = alert;
    // Buttons map to consecutive codes from the first: clicking Cancel among OK, Cancel gives
    // firstButtonReturn + 1.
    record.response = Alert::firstButtonReturn + chosen;
    records_.push_back(record);
    if (const auto answered = watcher_.answered) {
        answered(records_.back());
    }
    return record.response;
}

// Walks the view tree depth first, parent before subviews; only the first text field met gets the
// typed text, and a checkbox without an identifier is never set.
void SimAlerts::apply(const SimAlertAnswer& answer, AlertView& view, std::map<std::string, bool>& unused,
                      bool& fieldTaken) {
    if (view.kind == AlertView::Kind::textField && !fieldTaken) {
        view.text = *answer.fieldText;
        fieldTaken = true;
    }
    if (view.kind == AlertView::Kind::checkbox && !view.identifier.empty()) {
        if (const auto state = answer.checkboxes.find(view.identifier); state != answer.checkboxes.end()) {
            view.on = state->second;
            unused.erase(view.identifier);
        }
    }
    for (AlertView& subview : view.subviews) {
        apply(answer, subview, unused, fieldTaken);
    }
}

std::size_t SimAlerts::unscriptedCount() const {
    return static_cast<std::size_t>(
        std::count_if(records_.begin(), records_.end(), [](const SimAlertRecord& r) { return !r.scripted; }));
}

}  // namespace varonel::sim
