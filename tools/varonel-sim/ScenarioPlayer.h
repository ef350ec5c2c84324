#pragma once

#include <cstddef>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Platform/Sim/SimDesktop.h"
#include "Platform/Sim/TemporaryFolder.h"

namespace SQLite {
class Database;
}
#include "Reporter.h"
#include "Scenario.h"

namespace varonel::scenario {

// Plays a scenario on a simulated desktop: sets the desktop up, runs the program through its real
// process entry, plays the commands on virtual time and checks the expectations. Never throws;
// whatever goes wrong is a failure of the scenario.
class ScenarioPlayer {
public:
    // Virtual time a scenario may use before it counts as hung.
    static constexpr std::chrono::hours timeLimit{24};

    // `applicationSupport` is the program's Application Support folder: its database lands in
    // "Varonel/app.db" below it.
    ScenarioPlayer(const Scenario& scenario, Reporter& reporter, std::filesystem::path applicationSupport);
    ~ScenarioPlayer();
    ScenarioPlayer(const ScenarioPlayer&) = delete;
    ScenarioPlayer& operator=(const ScenarioPlayer&) = delete;

    // 0 when every expectation held, 1 otherwise.
    int play();

    // A display's UUID when the scenario gives none: the same name always gives the same UUID.
    static std::string derivedUUID(const std::string& name);

private:
    struct ConnectedDisplay {
        std::string name;
        std::optional<std::string> uuid;
    };

    void runProgram();
    void judgeEnding();
    void playWhileRunning(std::size_t terminationsAtStart);
    void execute(const Command& command);
    void settle();
    void flushLog();
    void fail(int line, const std::string& message);
    void checkDialogs(int line);

    // Commands by kind.
    void perform(int line, const Display& command);
    void perform(int line, const Undisplay& command);
    void perform(int line, const Rearrange& command);
    void perform(int line, const Launch& command);
    void perform(int line, const Quit& command);
    void perform(int line, const Open& command);
    void perform(int line, const Move& command);
    void perform(int line, const WindowAction& command);
    void perform(int line, const Input& command);
    void perform(int line, const Lock& command);
    void perform(int line, const TrustOff& command);
    void perform(int line, const Grant& command);
    void perform(int line, const Start& command);
    void perform(int line, const Restart& command);
    void perform(int line, const Wait& command);
    void perform(int line, const Hotkey& command);
    void perform(int line, const MenuChoice& command);
    void perform(int line, const Answer& command);
    void perform(int line, const Defaults& command);
    void perform(int line, const Fault& command);
    void perform(int line, const ExpectFrame& command);
    void perform(int line, const ExpectFront& command);
    void perform(int line, const ExpectFrontmost& command);
    void perform(int line, const ExpectLog& command);
    void perform(int line, const ExpectMenu& command);
    void perform(int line, const ExpectMenuOrder& command);
    void perform(int line, const ExpectDialog& command);
    void perform(int line, const ExpectExit& command);
    void perform(int line, const Show& command);
    void lockDatabase();

    // Look-ups; each throws std::runtime_error with a message for the trace.
    platform::Pid runningApplication(const std::string& name) const;
    platform::Element liveWindow(const std::string& name) const;
    std::size_t displayIndex(const std::string& name) const;

    // Display frames in window coordinates (top-left origin of the main display, y down).
    std::vector<platform::Rect> displayFrames() const;
    platform::Rect placed(const Placement& placement, platform::Size size) const;
    platform::Rect toDesktopFrame(const platform::Rect& windowSpace, double mainTop) const;
    std::string windowName(platform::Element element) const;
    std::string applicationName(platform::Pid pid) const;
    DesktopPicture picture() const;
    // The program's status item (the latest one made); none when there is none.
    const sim::SimStatusItem* statusItem() const;
    // The status item's menu; none without status item or menu.
    const platform::Menu* statusMenu() const;
    MenuPicture menuPicture() const;
    // The status menu's lines, to say what was found when a menu expectation fails.
    std::string menuReads() const;

    const Scenario& scenario_;
    Reporter& reporter_;
    std::filesystem::path applicationSupport_;
    std::unique_ptr<sim::SimDesktop> desktop_;
    // A connection of another process holding the database's write lock (`fault database locked`).
    std::unique_ptr<SQLite::Database> databaseLock_;
    // Holds the plain file that stands in for the Application Support folder (`fault database
    // unopenable`), apart from the scenario's own folder so that nothing stored there is touched.
    std::optional<sim::TemporaryFolder> unopenableSupport_;
    std::size_t next_ = 0;
    int line_ = 0;  // the line of the command being played
    bool aborted_ = false;
    int failures_ = 0;

    // How the latest run of the program ended, while no later run has started.
    struct Ending {
        int status = 0;
        int line = 0;          // the command during which it ended
        bool checked = false;  // an `expect exit` has looked at it
    };
    bool started_ = false;
    std::optional<Ending> ending_;

    // The scenario's applications by alias, in the order they are first launched.
    std::vector<std::string> applicationOrder_;
    std::vector<ConnectedDisplay> displays_;  // in the desktop's order
    std::map<std::string, std::uint32_t> displayNumbers_;
    std::map<std::string, platform::Pid> applications_;  // alias or bundle to the latest launch
    std::map<platform::Pid, std::string> aliases_;
    std::map<std::string, platform::Element> windows_;
    std::map<platform::Element, std::string> windowNames_;

    std::size_t logPrinted_ = 0;
    std::size_t logMark_ = 0;     // entries before this were passed by `expect log`
    std::size_t dialogMark_ = 0;  // alerts before this were passed by `expect dialog`
    std::size_t dialogsChecked_ = 0;
};

}  // namespace varonel::scenario
