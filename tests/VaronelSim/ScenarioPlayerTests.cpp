#include "ScenarioPlayer.h"

#include <expat.h>
#include <iconv.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <regex>
#include <sstream>
#include <type_traits>
#include <vector>

#include <fmt/format.h>

#include <gtest/gtest.h>

#include "ScenarioParser.h"
#include "Storage/StorageTestSupport.h"

namespace varonel::scenario {
namespace {

// Result of one play. The status stays -1 when the scenario did not parse, so any check for 0 or 1
// then fails as well.
struct Outcome {
    int status = -1;
    std::string output;
};

// Each test gets its own temporary support folder named after the test, so tests never see each
// other's stored data.
class ScenarioPlayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        support_ =
            std::filesystem::temp_directory_path() /
            ("varonel-player-test-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        // Clears anything left by an earlier run of the same test before recreating the folder
        // empty.
        std::filesystem::remove_all(support_);
        std::filesystem::create_directories(support_);
    }
    void TearDown() override { std::filesystem::remove_all(support_); }

    // Parses `text`, plays it with a reporter writing into a string, and returns the player's
    // status and that text. Passing `quiet` and a pictures folder lets tests control trace output
    // and SVG snapshots.
    Outcome play(const std::string& text, bool quiet = false,
                 std::optional<std::filesystem::path> pictures = std::nullopt) {
        auto parsed = ScenarioParser::parse(text);
        // A parse error is reported as a test failure at its scenario line, and the default
        // Outcome (status -1) is returned so the caller's status checks fail too.
        if (const auto* error = std::get_if<ParseError>(&parsed)) {
            ADD_FAILURE() << "line " << error->line << ": " << error->message;
            return {};
        }
        std::ostringstream out;
        Reporter reporter(out, quiet, std::move(pictures));
        // The player works inside `support_`, so stored data outlives this call and is seen by the
        // next play in the same test.
        ScenarioPlayer player(std::get<Scenario>(parsed), reporter, support_);
        const int status = player.play();
        return {status, out.str()};
    }

    // Plays `setUp` followed by expectations that hold, then, from a fresh database, followed by
    // expectations that fail with these messages.
    void expectHeldAndFailed(const std::string& setUp, const std::string& holding, const std::string& failing,
                             std::initializer_list<const char*> messages) {
        const Outcome held = play(setUp + holding);
        EXPECT_EQ(held.status, 0) << held.output;
        // Removing the program's data folder makes the second run start from an empty database
        // rather than one the first run already filled.
        std::filesystem::remove_all(support_ / "Varonel");
        const Outcome failed = play(setUp + failing);
        EXPECT_EQ(failed.status, 1);
        // Each message only needs to appear somewhere in the output, so one message can be a
        // prefix of a longer report.
        for (const char* message : messages) {
            EXPECT_NE(failed.output.find(message), std::string::npos) << message << "\n" << failed.output;
        }
    }

    // Root folder the player runs in; `Varonel` below it holds the program's database.
    std::filesystem::path support_;
};

// Declares one display and one application with one window. Every test appending to it starts
// counting its own lines at 4.
const std::string desk = "display Laptop 1512x982\n"
                         "launch com.example.mail name \"Mail\" as mail\n"
                         "open mail as M1 40,60 800x600\n";

TEST_F(ScenarioPlayerTest, HeldExpectationsGiveStatusZeroAndFailedOnesOneWithTheirLine) {
    const Outcome held = play(desk + "start\nwait 6s\nexpect frame M1 40,60 800x600\nexpect log \"startup sweep\"\n");
    EXPECT_EQ(held.status, 0) << held.output;
    EXPECT_NE(held.output.find("all expectations held"), std::string::npos);

    const Outcome failed = play(desk + "start\nwait 6s\nexpect frame M1 41,60 800x600\nexpect log \"startup sweep\"\n");
    EXPECT_EQ(failed.status, 1);
    EXPECT_NE(failed.output.find("FAILED line 6: frame of M1: expected 41,60 800x600, actual 40,60 800x600"),
              std::string::npos)
        << failed.output;
}

// Each `expect log` searches only after the previous match, and `expect nolog` looks only after it
// too.
TEST_F(ScenarioPlayerTest, TheLogIsReadInOrderFromTheLastMatch) {
    // The sweep comes after the observer's line: asking for them the other way round fails.
    const Outcome inOrder = play(desk + "start\nwait 6s\nexpect log \"watching\"\nexpect log \"startup sweep\"\n"
                                        "expect nolog \"watching\"\n");
    EXPECT_EQ(inOrder.status, 0) << inOrder.output;
    const Outcome reversed = play(desk + "start\nwait 6s\nexpect log \"startup sweep\"\nexpect log \"watching\"\n");
    EXPECT_EQ(reversed.status, 1);
    EXPECT_NE(reversed.output.find("FAILED line 7"), std::string::npos) << reversed.output;
    const Outcome present = play(desk + "start\nwait 6s\nexpect nolog \"startup sweep\"\n");
    EXPECT_EQ(present.status, 1);
}

TEST_F(ScenarioPlayerTest, TraceLinesCarryTheVirtualTimeTheyWereLoggedAt) {
    const Outcome run = play(desk + "start\nwait 1m\n");
    // The time column is right-aligned to nine characters, so 5 seconds prints as four spaces and
    // "5.000", and 30 seconds as three spaces and "30.000".
    EXPECT_TRUE(std::regex_search(run.output, std::regex(R"(\[ {4}5\.000\] auto-switch  startup sweep)")))
        << run.output;
    EXPECT_TRUE(std::regex_search(run.output, std::regex(R"(\[ {3}30\.000\] capture      captured \(timer\))")))
        << run.output;
}

TEST_F(ScenarioPlayerTest, VirtualTimePastADayCountsAsHung) {
    const Outcome run = play(desk + "start\nwait 23h\nwait 2h\nexpect frame M1 40,60 800x600\n");
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.output.find("FAILED line 6: virtual time passed 24 hours"), std::string::npos);
    EXPECT_NE(run.output.find("scenario stopped"), std::string::npos);
}

TEST_F(ScenarioPlayerTest, ADialogNobodyAnsweredFails) {
    const Outcome unanswered = play(desk + "start\nwait 6s\nhotkey S\nwait 1s\n");
    EXPECT_EQ(unanswered.status, 1);
    EXPECT_NE(unanswered.output.find("FAILED line 6: a dialog nobody answered: \"Save current layout\""),
              std::string::npos)
        << unanswered.output;

    // An answer must be queued before the command that brings up its dialog.
    const Outcome answered = play(desk + "start\nwait 6s\nanswer Save name \"Desk\"\nhotkey S\nwait 1s\n"
                                         "expect dialog \"Save current layout\"\nexpect menu \"Desk\"\n");
    EXPECT_EQ(answered.status, 0) << answered.output;

    // Update current shows no dialog: the answer waiting for one is a mistake of the scenario.
    const Outcome unused = play(desk + "start\nwait 6s\nanswer Save name \"Desk\"\nhotkey S\nwait 1s\n"
                                       "answer Update\nhotkey U\nwait 1s\n");
    EXPECT_EQ(unused.status, 1);
    EXPECT_NE(unused.output.find("FAILED line 11: 1 answer(s) left that no dialog used"), std::string::npos)
        << unused.output;
}

TEST_F(ScenarioPlayerTest, CommandsTheDesktopCannotCarryOutFail) {
    const Outcome run =
        play(desk + "start\nmenu \"No Such Item\"\nquit mail\ndrag M1 0,0\nexpect menu \"Quit Varonel\"\n");
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.output.find("FAILED line 5: the status menu has no item \"No Such Item\""), std::string::npos)
        << run.output;
    EXPECT_NE(run.output.find("FAILED line 7: window \"M1\" is closed"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("FAILED line 8"), std::string::npos) << run.output;
}

TEST_F(ScenarioPlayerTest, WithoutTrustNothingShowsUntilGranted) {
    // With trust off, no status item appears after three seconds. It appears within a second of
    // `grant`.
    const Outcome run = play(desk + "trust off\nstart\nwait 3s\nexpect nomenu \"Quit Varonel\"\ngrant\nwait 1s\n"
                                    "expect menu \"Quit Varonel\"\n");
    EXPECT_EQ(run.status, 0) << run.output;
}

TEST_F(ScenarioPlayerTest, ARestartAndASecondRunKeepWhatWasStored) {
    // The layout saved before the restart is still on the menu after it, because the database in
    // the support folder persisted.
    const Outcome first = play(desk + "start\nwait 6s\nanswer Save name \"Desk\"\nhotkey S\nwait 1s\nrestart\nwait 1s\n"
                                      "expect menu \"Desk\"\n");
    EXPECT_EQ(first.status, 0) << first.output;
    // This play reuses the same support folder, so the layout stored by the first play is read
    // back.
    const Outcome second = play(desk + "start\nwait 1s\nexpect menu \"Desk\"\n");
    EXPECT_EQ(second.status, 0) << second.output;
}

TEST_F(ScenarioPlayerTest, AfterQuittingTheScenarioGoesOnWithoutTheProgramUntilARestart) {
    // After quitting, the window can still be dragged but nothing is captured for a minute, since
    // the program is not running. Only `restart` brings its menu back.
    const Outcome run = play(desk + "start\nwait 1s\nmenu \"Quit Varonel\"\nexpect nomenu \"Quit Varonel\"\n"
                                    "drag M1 0,0\nwait 1m\nexpect nolog \"captured\"\nrestart\nwait 1s\n"
                                    "expect menu \"Quit Varonel\"\n");
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("Varonel ended with exit status 0"), std::string::npos) << run.output;
}

TEST_F(ScenarioPlayerTest, AProgramThatEndsWithAFailureFailsTheScenario) {
    // A file in the database's place that is no database: start-up cannot go on.
    std::filesystem::create_directories(support_ / "Varonel");
    std::ofstream(support_ / "Varonel" / "app.db") << std::string(4096, 'x');

    const Outcome run = play(desk + "start\nwait 1s\n");
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_NE(run.output.find("Varonel ended with exit status 1"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("FAILED line 4: Varonel ended with exit status 1"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("all expectations held"), std::string::npos) << run.output;
}

TEST_F(ScenarioPlayerTest, ExpectExitHoldsWhenTheLatestRunEndedWithThatStatus) {
    struct Case {
        std::string text;
        int status;
        // Null when the case expects no failure at all.
        const char* failure;  // the only failure, when there is one
    };
    const std::string unopenable = desk + "fault database unopenable\n";
    const Case cases[] = {
        {unopenable + "start\nexpect exit 1\nwait 1m\nexpect nomenu \"Quit Varonel\"\n", 0, nullptr},
        {unopenable + "start\nexpect exit 0\n", 1,
         "FAILED line 6: exit: expected status 0, Varonel ended with status 1"},
        {desk + "start\nmenu \"Quit Varonel\"\nexpect exit 0\n", 0, nullptr},
        {desk + "start\nwait 1s\nexpect exit 0\n", 1,
         "FAILED line 6: exit: expected Varonel to have ended with status 0; it is still running"},
        {desk + "expect exit 0\n", 1,
         "FAILED line 4: exit: expected Varonel to have ended with status 0; it was never started"},
        // Each run's ending is its own: the first failure went unexpected before the restart.
        {unopenable + "start\nrestart\nexpect exit 1\n", 1,
         "FAILED line 5: Varonel ended with exit status 1, and no `expect exit 1` expected it"},
    };
    // The support folder is shared by all cases, because SetUp runs once for the whole test.
    for (const Case& c : cases) {
        const Outcome run = play(c.text);
        // Checked only after the first case, while no earlier case could have written to the
        // folder.
        if (&c == &cases[0]) {
            // The unopenable database is made apart from the scenario's folder, which is left alone.
            EXPECT_TRUE(std::filesystem::is_empty(support_));
        }
        EXPECT_EQ(run.status, c.status) << c.text << run.output;
        // The first FAILED in the output. A second one found after it means the case failed more
        // than once.
        const auto failed = run.output.find("FAILED");
        if (c.failure == nullptr) {
            EXPECT_EQ(failed, std::string::npos) << c.text << run.output;
        } else {
            EXPECT_NE(run.output.find(c.failure), std::string::npos) << c.text << run.output;
            // Searching again from just past the first match proves the expected failure is the
            // only one.
            EXPECT_EQ(run.output.find("FAILED", failed + 1), std::string::npos) << c.text << run.output;
        }
    }
}

TEST_F(ScenarioPlayerTest, DisplaysStandWhereTheScenarioPutsThem) {
    // Laptop, declared by `desk`, sits at 0,0 with size 1512x982. The placements below are
    // measured from it or from each other.
    const Outcome run =
        play(desk + "display Studio 2560x1440 above Laptop\ndisplay Side 1080x1920 left-of Laptop nouuid\n"
                    "display Low 1920x1080 below Laptop\ndisplay Far 800x600 right-of Studio\n"
                    "display Free 640x480 at 3000,500\ndisplay Next 100x100\nshow\n"
                    "rearrange Free at -2000,0\nshow\n");
    // Worked values: "above" centres horizontally, (1512-2560)/2 = -524, at y = -1440. "left-of"
    // puts Side at x -1080 with tops aligned at 0. "below" gives (1512-1920)/2 = -204 at y 982.
    // Far "right-of" Studio starts at -524+2560 = 2036. Next, with no placement, follows the
    // previous display: 3000+640 = 3640, at y 500. "nouuid" shows as "none".
    for (const char* row : {"Studio   -524,-1440 2560x1440", "Side     -1080,0 1080x1920     none",
                            "Low      -204,982 1920x1080", "Far      2036,-1440 800x600", "Free     3000,500 640x480",
                            "Next     3640,500 100x100", "Free     -2000,0 640x480"}) {
        EXPECT_NE(run.output.find(row), std::string::npos) << row << "\n" << run.output;
    }
}

TEST_F(ScenarioPlayerTest, EachApplicationKeepsOneColourInEveryPicture) {
    // The colour each window of a picture is filled with, by window name.
    const auto colours = [](const std::filesystem::path& file) {
        const std::string text = testing::fileContents(file);
        std::map<std::string, std::string> found;
        const std::regex window(R"re(fill="(#[0-9a-f]{6})" fill-opacity[^\n]*\n<text[^>]*>(?:★ )?(\w+) \()re");
        for (auto it = std::sregex_iterator(text.begin(), text.end(), window); it != std::sregex_iterator(); ++it) {
            found[(*it)[2]] = (*it)[1];
        }
        return found;
    };
    const auto pictures = support_ / "pictures";
    std::filesystem::create_directories(pictures);
    // Mail comes first in the scenario but has a window only in the second picture.
    const Outcome run = play("display Laptop 1512x982\nlaunch com.example.mail as mail\n"
                             "launch com.example.editor as editor\nopen editor as E1 40,60 800x600\nshow\n"
                             "open mail as M1 500,60 800x600\nshow\nlaunch com.example.notes as notes\n"
                             "open notes as N1 0,0 300x200\nquit mail\nshow\n",
                             false, pictures);
    ASSERT_EQ(run.status, 0) << run.output;
    const auto first = colours(pictures / "001.svg");
    const auto second = colours(pictures / "002.svg");
    const auto third = colours(pictures / "003.svg");
    // The first picture has only E1. The second has E1 and M1. The third has E1 and N1, because
    // mail was quit.
    ASSERT_EQ(first.size(), 1u);
    ASSERT_EQ(second.size(), 2u);
    ASSERT_EQ(third.size(), 2u);
    // Colours follow launch order in the scenario, not the order windows first appear in a
    // picture.
    EXPECT_EQ(second.at("M1"), "#4e79a7") << "the first application of the scenario takes the first colour";
    EXPECT_EQ(first.at("E1"), "#f28e2b");
    EXPECT_EQ(second.at("E1"), "#f28e2b");
    EXPECT_EQ(third.at("E1"), "#f28e2b");
    EXPECT_EQ(third.at("N1"), "#59a14f");
}

TEST_F(ScenarioPlayerTest, ShowMenuPrintsWhatTheProgramPutOnTheStatusBar) {
    const Outcome run = play(desk + "show menu\nstart\nwait 6s\nanswer Save name \"Desk\"\nhotkey S\nwait 1s\n"
                                    "menu \"Desk/Set as Default\"\nshow menu\n");
    EXPECT_EQ(run.status, 0) << run.output;
    // Before the start nothing of the program's stands on the status bar.
    EXPECT_NE(run.output.find("show menu at 0.000 s\n  no status item\n"), std::string::npos) << run.output;
    // The trailing " +" in the pattern allows any padding before a disabled mark or shortcut.
    // Nested items indent two more spaces per level, and the ✓ takes the place of the indent on
    // checked items.
    EXPECT_TRUE(std::regex_search(run.output, std::regex("show menu at 7.000 s\n"
                                                         "  status item, icon 18x18, tool tip \"Varonel\"\n"
                                                         "    Unnamed monitor setup +\\(disabled\\)\n"
                                                         "    ---\n"
                                                         "    Desk  ▸\n"
                                                         "        Mail +\\(disabled\\)\n"
                                                         "        ---\n"
                                                         "        Apply Now +⌃⌥⌘1\n"
                                                         "      ✓ Set as Default\n"
                                                         "        ---\n"
                                                         "        Update\n"
                                                         "        Rename…\n"
                                                         "        ---\n"
                                                         "        Delete\n"
                                                         "    ---\n"
                                                         "    Update Current \\(Desk\\) +⌃⌥⌘U\n"
                                                         "    Rename Current \\(Desk\\)… +⌃⌥⌘R\n"
                                                         "    Save as New Layout… +⌃⌥⌘S\n"
                                                         "    Name this Monitor Setup…\n"
                                                         "    ---\n"
                                                         "  ✓ Auto-Switch\n"
                                                         "    Launch at Login\n"
                                                         "    ---\n"
                                                         "    Quit Varonel +⌘Q\n")))
        << run.output;
}

TEST_F(ScenarioPlayerTest, DialogsEnterTheTraceAsTheyComeUpAndAsAnswered) {
    const auto folder = support_ / "pictures";
    std::filesystem::create_directories(folder);
    // Quiet mode still prints the dialog lines, each stamped with the virtual time it came up at.
    const Outcome run = play(desk + "start\nwait 6s\nanswer Save name \"Desk\"\nhotkey S\nwait 1s\nshow menu\n"
                                    "hotkey R\nwait 1s\n",
                             true, folder);
    EXPECT_EQ(run.status, 1) << "the rename dialog had no answer";
    // Dialog contents are traced line by line. The picture path follows, then the answer as it was
    // applied.
    EXPECT_NE(run.output.find("[    6.000] dialog       \"Save current layout\"\n"
                              "[    6.000] dialog         text field \"\" placeholder \"Layout 1\"\n"
                              "[    6.000] dialog         label \"Include apps:\"\n"
                              "[    6.000] dialog         [x] \"Mail\"\n"
                              "[    6.000] dialog         buttons \"Save\" \"Cancel\"\n"
                              "  picture: " +
                              (folder / "001.svg").string() +
                              "\n"
                              "[    6.000] dialog       answered: typed \"Desk\", clicked \"Save\"\n"),
              std::string::npos)
        << run.output;
    EXPECT_NE(run.output.find("[    7.000] dialog       \"Rename layout\"\n"
                              "[    7.000] dialog         text field \"Desk\" placeholder \"Desk\"\n"),
              std::string::npos)
        << run.output;
    EXPECT_NE(run.output.find("[    7.000] dialog       no answer was waiting: \"Cancel\" (the last button) chosen\n"
                              "FAILED line 10: a dialog nobody answered: \"Rename layout\""),
              std::string::npos)
        << run.output;
    // One series of pictures: the save dialog, the menu with the status icon's rendering, the rename dialog.
    EXPECT_NE(testing::fileContents(folder / "001.svg").find(">Save current layout<"), std::string::npos);
    // The menu picture embeds the rendered status icon as a base64 PNG data URI.
    EXPECT_NE(testing::fileContents(folder / "002.svg").find("href=\"data:image/png;base64,iVBORw0KGgo"),
              std::string::npos);
    EXPECT_NE(testing::fileContents(folder / "003.svg").find(">Rename layout<"), std::string::npos);
}

TEST_F(ScenarioPlayerTest, MenuExpectationsCheckItemsAndTheirOrderLevelByLevel) {
    const std::string saved = desk + "start\nwait 6s\nanswer Save name \"Home/Away\"\nhotkey S\nwait 1s\n";
    expectHeldAndFailed(saved,
                        "expect menu \"Home\\/Away/Apply Now\" enabled unchecked key \"⌃⌥⌘1\"\n"
                        "expect menu \"Set as Default\" unchecked enabled key \"\"\n"
                        "expect menu \"Update Current (Home\\/Away)\" key \"⌃⌥⌘U\"\n"
                        "expect menu \"Unnamed monitor setup\" disabled\n"
                        "expect menu \"Auto-Switch\" checked\n"
                        "expect nomenu \"Home/Away\"\n"
                        "expect menuorder \"Apply Now\" \"Set as Default\" \"Delete\"\n"
                        "expect menuorder \"Home\\/Away/Apply Now\" \"Home\\/Away/Update\"\n"
                        "expect menuorder \"Unnamed monitor setup\" \"Home\\/Away\" \"Quit Varonel\"\n",
                        "expect menu \"Home\\/Away/Set as Default\" checked disabled key \"⌘D\"\n"
                        "expect menu \"Quit Varonel\" key \"⌘Q\" checked\n"
                        "expect menu \"Home/Away/Apply Now\"\n"
                        "expect menuorder \"Quit Varonel\" \"Auto-Switch\"\n"
                        "expect menuorder \"Apply Now\" \"Quit Varonel\"\n"
                        "expect menuorder \"Nothing\" \"Quit Varonel\"\n",
                        {"FAILED line 9: menu \"Home\\/Away/Set as Default\": expected checked, found unchecked; "
                         "expected disabled, found enabled; expected key \"⌘D\", found no key\n",
                         "FAILED line 10: menu \"Quit Varonel\": expected checked, found unchecked\n",
                         "FAILED line 11: menu: expected an item \"Home/Away/Apply Now\"; the menu reads:\n"
                         "    Unnamed monitor setup  (disabled)\n",
                         "FAILED line 12: menuorder: expected \"Auto-Switch\" after \"Quit Varonel\"; that level "
                         "reads: \"Unnamed monitor setup\" \"Home/Away\" \"Update Current (Home/Away)\"",
                         "FAILED line 13: menuorder: expected \"Quit Varonel\" after \"Apply Now\"; that level reads: "
                         "\"Mail\" \"Apply Now\" \"Set as Default\" \"Update\" \"Rename…\" \"Delete\"\n",
                         "FAILED line 14: menuorder: no item \"Nothing\"; the menu reads:\n"});
}

TEST_F(ScenarioPlayerTest, DialogExpectationsCheckTheDialogAsItCameUp) {
    const std::string saved = desk + "launch com.example.editor name \"Editor\" as editor\n"
                                     "open editor as E1 300,100 500x400\nstart\nwait 6s\n"
                                     "answer Save name \"Desk\" uncheck com.example.mail\nhotkey S\nwait 1s\n"
                                     "answer Update\nmenu \"Desk/Update\"\nwait 1s\n";
    // The answer cleared Mail's checkbox, but the dialog came up with it on.
    expectHeldAndFailed(
        saved,
        "expect dialog \"Save current layout\" button \"Save\" \"Cancel\" field \"\" placeholder \"Layout 1\" "
        "checkbox \"Editor\" on \"Mail\" on\n"
        "expect dialog \"Update \\\"Desk\\\"\" checkbox \"Editor\" on \"Mail\" off button \"Update\" \"Cancel\"\n",
        "expect dialog \"Save current layout\" button \"Cancel\" \"Save\" field \"Desk\" placeholder \"Layout 2\" "
        "checkbox \"Mail\" off \"Editor\" on\n"
        "expect dialog \"Update \\\"Desk\\\"\" placeholder \"Desk\" checkbox \"Editor\" off\n"
        "expect dialog \"Save current layout\"\n",
        {"FAILED line 14: dialog \"Save current layout\": expected buttons \"Cancel\" \"Save\", found \"Save\" "
         "\"Cancel\"; expected field \"Desk\", found \"\"; expected placeholder \"Layout 2\", found \"Layout 1\"; "
         "expected checkbox \"Mail\" off, found it on; expected checkbox \"Editor\" further down, found none; "
         "it came up as:\n    \"Save current layout\"\n      text field \"\" placeholder \"Layout 1\"\n",
         "FAILED line 15: dialog \"Update \\\"Desk\\\"\": expected a text field, found none; expected checkbox "
         "\"Editor\" off, found it on; it came up as:",
         // Each dialog is matched once: the save dialog lies before the previous match.
         "FAILED line 16: dialog: expected \"Save current layout\"; shown since the previous match: none"});
}

// Empty when the text is a well-formed XML document, else the parser's complaint.
std::string xmlProblem(const std::string& text) {
    // XML_Parser is a pointer type; its pointee type lets unique_ptr free the parser with
    // XML_ParserFree on every return path.
    const std::unique_ptr<std::remove_pointer_t<XML_Parser>, decltype(&XML_ParserFree)> parser(
        XML_ParserCreate(nullptr), &XML_ParserFree);
    if (XML_Parse(parser.get(), text.data(), static_cast<int>(text.size()), XML_TRUE) == XML_STATUS_OK) {
        return "";
    }
    return fmt::format("line {}: {}", XML_GetCurrentLineNumber(parser.get()),
                       XML_ErrorString(XML_GetErrorCode(parser.get())));
}

// True only when iconv converts every byte of `text` from UTF-8.
bool validUtf8(const std::string& text) {
    const std::unique_ptr<void, decltype(&iconv_close)> converter(iconv_open("UTF-32LE", "UTF-8"), &iconv_close);
    // A copy is made because iconv takes a non-const pointer to the input.
    std::string input = text;
    // Each code point takes at least one UTF-8 byte and exactly four UTF-32 bytes, so four output
    // bytes per input byte always suffice. The extra four keep the buffer non-empty for empty
    // input.
    std::vector<char> output(4 * text.size() + 4);
    char* in = input.data();
    char* out = output.data();
    std::size_t inLeft = input.size();
    std::size_t outLeft = output.size();
    // Besides iconv not returning an error, no input may be left over, such as a multibyte
    // sequence cut short at the end.
    return iconv(converter.get(), &in, &inLeft, &out, &outLeft) != static_cast<std::size_t>(-1) && inLeft == 0;
}

// A control character other than the line feed, as a byte (C0, DEL) or as UTF-8 (C1).
std::optional<std::size_t> controlAt(const std::string& text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        // C1 controls U+0080 to U+009F are encoded in UTF-8 as 0xC2 followed by 0x80-0x9F. For
        // "a\xC2\x85" the result is index 1.
        const bool c1 = byte == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
                        static_cast<unsigned char>(text[i + 1]) <= 0x9F;
        if ((byte < 0x20 && byte != '\n') || byte == 0x7F || c1) {
            return i;
        }
    }
    return std::nullopt;
}

TEST_F(ScenarioPlayerTest, HostileNamesReachTheTerminalEscapedAndThePicturesWellFormed) {
    const auto folder = support_ / "pictures";
    std::filesystem::create_directories(folder);
    // The file's own expectations hold on the program's raw text; the one added fails, so that its
    // message, which quotes the menu, is printed too.
    const std::string text =
        testing::fileContents(VARONEL_SCENARIO_DIR "/hostile-names.vsc") + "expect menu \"\x1b[2J\"\n";
    const Outcome run = play(text, false, folder);
    EXPECT_EQ(run.status, 1) << run.output;
    // The appended expectation is the last line, so the newline count is its line number, given
    // the file ends with a newline.
    const auto lines = std::count(text.begin(), text.end(), '\n');
    // The first FAILED must be the appended one, so all of the file's own expectations held.
    EXPECT_EQ(
        run.output.find("FAILED"),
        run.output.find(fmt::format("FAILED line {}: menu: expected an item \"\\x1b[2J\"; the menu reads:", lines)))
        << run.output;

    const auto control = controlAt(run.output);
    // gtest evaluates the streamed message only when the check fails, so `*control` is read only
    // when a control character was found. It prints up to 60 bytes before that character.
    EXPECT_FALSE(control) << run.output.substr(*control - std::min<std::size_t>(*control, 60), 80);
    EXPECT_TRUE(validUtf8(run.output)) << run.output;
    // Shown, not dropped: the escape character of an application's name and a byte of a layout's.
    EXPECT_NE(run.output.find("M\\x1b[31mail\\x7f"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("De\\x01sk\xEF\xBF\xBD\\x0d!"), std::string::npos) << run.output;

    // Every SVG written during the run must parse as XML, whatever names it contains.
    std::vector<std::filesystem::path> pictures(std::filesystem::directory_iterator(folder), {});
    ASSERT_FALSE(pictures.empty());
    for (const auto& picture : pictures) {
        EXPECT_EQ(xmlProblem(testing::fileContents(picture)), "") << picture;
    }
}

// derivedUUID depends only on its argument and is case-sensitive. The regex requires uppercase
// hex, version digit 5 and variant digit 8 to B.
TEST(ScenarioPlayerUUID, DerivedFromTheNameAlone) {
    const std::string laptop = ScenarioPlayer::derivedUUID("Laptop");
    EXPECT_EQ(laptop, ScenarioPlayer::derivedUUID("Laptop"));
    EXPECT_NE(laptop, ScenarioPlayer::derivedUUID("Studio"));
    EXPECT_NE(laptop, ScenarioPlayer::derivedUUID("laptop"));
    EXPECT_TRUE(
        std::regex_match(laptop, std::regex("[0-9A-F]{8}-[0-9A-F]{4}-5[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}")))
        << laptop;
}

}  // namespace
}  // namespace varonel::scenario
