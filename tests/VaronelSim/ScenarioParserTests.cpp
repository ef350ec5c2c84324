/*
 * Checks ScenarioParser on scenario texts. parse must turn each non-blank, non-comment line into a
 * Command with its line number, source text and a typed body. parseDuration must read durations
 * exactly, and each kind of mistake must come back as a ParseError with the line and a message.
 * The parser checks names against earlier lines, so windows, applications and displays are
 * declared before use, and every rejection case runs after the same three declaring lines. Two
 * helpers unwrap a successful parse and pull one command's body of an expected kind by index.
 */
#include "ScenarioParser.h"

#include <gtest/gtest.h>

namespace varonel::scenario {
namespace {

using namespace std::chrono_literals;

// Turns a parse error into a non-fatal failure that names the line, and returns an empty scenario
// so the test fails on its own checks.
Scenario parsed(std::string_view text) {
    auto result = ScenarioParser::parse(text);
    if (const auto* error = std::get_if<ParseError>(&result)) {
        ADD_FAILURE() << "line " << error->line << ": " << error->message;
        return {};
    }
    return std::get<Scenario>(result);
}

// An index out of range fails the first check, and then at() throws, which ends the test. A body
// of another kind fails the second check and yields a default T, one per T and shared by every
// call, so later field checks fail instead of crashing.
template <typename T>
const T& only(const Scenario& scenario, std::size_t index) {
    EXPECT_LT(index, scenario.commands.size());
    const T* body = std::get_if<T>(&scenario.commands.at(index).body);
    EXPECT_NE(body, nullptr) << "command " << index << " is of another kind";
    static const T empty{};
    return body ? *body : empty;
}

// Durations are read as exact decimals. The value times the unit's nanoseconds must be whole, with
// no sign, exponent or comma, digits on both sides of any point, and at most 1000000000 s.
// 0.000000000005h is 5e-12 × 3.6e12 ns = 18 ns, while 0.000000000001h would be 3.6 ns and fails.
// 16666667m is 1000000020 s, over the limit. Leading and trailing zeros are accepted.
TEST(ScenarioParser, ReadsDurationsExactlyInEveryUnit) {
    struct Case {
        const char* word;
        std::optional<Duration> expected;
    };
    const Case cases[] = {
        {"500ms", 500ms},
        {"12s", 12s},
        {"2m", 120s},
        {"1h", 3600s},
        {"0s", 0s},
        // Values that fall short of their unit when read through binary floating point.
        {"1025ms", 1025ms},
        {"16900ms", 16900ms},
        {"16.9s", 16900ms},
        {"29.3s", 29300ms},
        {"0.7s", 700ms},
        // Decimals of every unit, down to the nanosecond.
        {"1.5s", 1500ms},
        {"2.5ms", 2500us},
        {"0.000001ms", 1ns},
        {"0.000000001s", 1ns},
        {"1.25m", 75s},
        {"0.1h", 360s},
        {"0.0001h", 360ms},
        {"0.000000000005h", 18ns},
        {"0.00000000000500h", 18ns},
        {"007s", 7s},
        {"1.50s", 1500ms},
        {"1000000000s", 1000000000s},
        // Neither a time nor a whole number of nanoseconds, or longer than the runner's limit.
        {"12", std::nullopt},
        {"s", std::nullopt},
        {"ms", std::nullopt},
        {"-1s", std::nullopt},
        {"-0s", std::nullopt},
        {"+1s", std::nullopt},
        {"1d", std::nullopt},
        {"1.s5", std::nullopt},
        {"1.s", std::nullopt},
        {".5s", std::nullopt},
        {"1e3s", std::nullopt},
        {"1,5s", std::nullopt},
        {"0.0000000001s", std::nullopt},
        {"0.0000001ms", std::nullopt},
        {"0.000000000001h", std::nullopt},
        {"1000000001s", std::nullopt},
        {"1000000000.5s", std::nullopt},
        {"16666667m", std::nullopt},
        {"99999999999999999999999s", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ScenarioParser::parseDuration(c.word), c.expected) << c.word;
    }
    // Every whole millisecond of a minute, in milliseconds and as a decimal of seconds.
    for (int ms = 0; ms <= 60000; ++ms) {
        const Duration expected = std::chrono::milliseconds(ms);
        ASSERT_EQ(ScenarioParser::parseDuration(std::to_string(ms) + "ms"), expected) << ms << "ms";
        const std::string seconds = std::to_string(ms / 1000) + "." + std::to_string(1000 + ms % 1000).substr(1) + "s";
        ASSERT_EQ(ScenarioParser::parseDuration(seconds), expected) << seconds;
    }
}

TEST(ScenarioParser, SkipsBlankLinesAndCommentsAndKeepsLineNumbers) {
    const Scenario scenario = parsed("# a day at the desk\n\n   \ndisplay Laptop 1512x982   # built in\nwait 2m\n");
    ASSERT_EQ(scenario.commands.size(), 2u);
    EXPECT_EQ(scenario.commands[0].line, 4);
    EXPECT_EQ(scenario.commands[0].source, "display Laptop 1512x982");
    EXPECT_EQ(scenario.commands[1].line, 5);
    EXPECT_EQ(only<Wait>(scenario, 1).duration, 120s);
}

// Without a uuid option the kind is derived, uuid stores the given text, and nouuid means none.
// Relative placements keep only the other display's name, and at keeps only the point. A display
// that was undisplayed may be connected again under its old name.
TEST(ScenarioParser, ReadsDisplaysWithPlacementAndUuid) {
    const Scenario scenario = parsed("display Laptop 1512x982\n"
                                     "display Studio 2560x1440 above Laptop uuid 0A1B2C3D-0000-4000-8000-000000000001\n"
                                     "display Side 1080x1920 at -1080,-400 nouuid\n"
                                     "display Right 1920x1080\n"
                                     "rearrange Side left-of Laptop\n"
                                     "undisplay Studio\n"
                                     "display Studio 2560x1440 right-of Laptop\n");
    ASSERT_EQ(scenario.commands.size(), 7u);
    const auto& laptop = only<Display>(scenario, 0);
    EXPECT_EQ(laptop.name, "Laptop");
    EXPECT_EQ(laptop.size, (platform::Size{1512, 982}));
    EXPECT_FALSE(laptop.placement);
    EXPECT_EQ(laptop.uuidKind, Display::Uuid::derived);
    const auto& studio = only<Display>(scenario, 1);
    EXPECT_EQ(studio.placement, (Placement{Placement::Kind::above, {}, "Laptop"}));
    EXPECT_EQ(studio.uuidKind, Display::Uuid::given);
    EXPECT_EQ(studio.uuid, "0A1B2C3D-0000-4000-8000-000000000001");
    const auto& side = only<Display>(scenario, 2);
    EXPECT_EQ(side.placement, (Placement{Placement::Kind::at, {-1080, -400}, ""}));
    EXPECT_EQ(side.uuidKind, Display::Uuid::none);
    EXPECT_FALSE(only<Display>(scenario, 3).placement);
    EXPECT_EQ(only<Rearrange>(scenario, 4).placement, (Placement{Placement::Kind::leftOf, {}, "Laptop"}));
    EXPECT_EQ(only<Undisplay>(scenario, 5).name, "Studio");
    EXPECT_EQ(only<Display>(scenario, 6).placement, (Placement{Placement::Kind::rightOf, {}, "Laptop"}));
}

// launch takes the alias after as, or the bundle id when there is none, and open accepts either. A
// bare late number counts milliseconds, read exactly: 1.001 becomes 1001 µs. drag is a user move
// to a point with no size, while appmove is a move by the application and here also carries a
// size.
TEST(ScenarioParser, ReadsApplicationsAndWindows) {
    const Scenario scenario =
        parsed("launch com.example.mail name \"Mail Client\" policy accessory as mail\n"
               "launch com.example.editor\n"
               "open mail as M1 10,20 800x600\n"
               "open com.example.editor as E1 -5.5,0 640x480 minimized minsize 300x200 late 1.001\n"
               "open mail as M2 0,0 400x300 late 2s\n"
               "drag M1 100,120\n"
               "appmove E1 30,40 700x500\n"
               "minimize M1\nunminimize M1\nfocus E1\nclose M2\nquit mail\n");
    const auto& mail = only<Launch>(scenario, 0);
    EXPECT_EQ(mail.bundle, "com.example.mail");
    EXPECT_EQ(mail.name, "Mail Client");
    EXPECT_EQ(mail.policy, platform::ActivationPolicy::accessory);
    EXPECT_EQ(mail.alias, "mail");
    EXPECT_EQ(only<Launch>(scenario, 1).alias, "com.example.editor");
    const auto& m1 = only<Open>(scenario, 2);
    EXPECT_EQ(m1.application, "mail");
    EXPECT_EQ(m1.window, "M1");
    EXPECT_EQ(m1.frame, platform::Rect(10, 20, 800, 600));
    EXPECT_FALSE(m1.minimized);
    const auto& e1 = only<Open>(scenario, 3);
    EXPECT_EQ(e1.frame, platform::Rect(-5.5, 0, 640, 480));
    EXPECT_TRUE(e1.minimized);
    EXPECT_EQ(e1.minimumSize, (platform::Size{300, 200}));
    EXPECT_EQ(e1.late, Duration(1001us)) << "a bare number counts milliseconds, exactly";
    EXPECT_EQ(only<Open>(scenario, 4).late, Duration(2s));
    const auto& drag = only<Move>(scenario, 5);
    EXPECT_TRUE(drag.byUser);
    EXPECT_EQ(drag.to, (platform::Point{100, 120}));
    EXPECT_FALSE(drag.size);
    const auto& appmove = only<Move>(scenario, 6);
    EXPECT_FALSE(appmove.byUser);
    EXPECT_EQ(appmove.size, (platform::Size{700, 500}));
    EXPECT_EQ(only<WindowAction>(scenario, 7).kind, WindowAction::Kind::minimize);
    EXPECT_EQ(only<WindowAction>(scenario, 10).kind, WindowAction::Kind::close);
    EXPECT_EQ(only<Quit>(scenario, 11).application, "mail");
}

// Commands 0 to 26 follow the lines in order, so each index picks a line. hotkey keeps a single
// character. answer keeps its quoted name with spaces and lists check and uncheck bundles as
// written. defaults values become a bool, a 64-bit integer or a string by their form, while remove
// leaves no value. fault window server has an empty target.
TEST(ScenarioParser, ReadsCommandsAnswersDefaultsAndFaults) {
    const Scenario scenario = parsed(
        "launch com.example.mail as mail\nopen mail as M1 0,0 800x600\n"
        "trust off\nstart\ngrant\nrestart\nhotkey S\nhotkey 7\n"
        "menu \"Apply Now\"\nmenu \"Layouts/Work \\\"A\\\"/Delete\"\n"
        "answer Save name \"  Desk  \" check com.b com.a uncheck com.c\nanswer \"Cancel\"\n"
        "defaults autoSwitch false\ndefaults zorderStaggerMs 40\ndefaults label \"x y\"\ndefaults carryoverOnDock remove\n"
        "fault M1 ignores writes\nfault mail window list unreadable\nfault window server unreadable\n"
        "fault database locked\nfault database unopenable\n"
        "key\nclick\nscroll\nmousemove\nlock\nunlock\n");
    EXPECT_EQ(only<Hotkey>(scenario, 6).key, 'S');
    EXPECT_EQ(only<Hotkey>(scenario, 7).key, '7');
    EXPECT_EQ(only<MenuChoice>(scenario, 8).path, std::vector<std::string>{"Apply Now"});
    // Escaped quotes inside a path title are unescaped, and slashes split the titles.
    EXPECT_EQ(only<MenuChoice>(scenario, 9).path, (std::vector<std::string>{"Layouts", "Work \"A\"", "Delete"}));
    const auto& save = only<Answer>(scenario, 10);
    EXPECT_EQ(save.button, "Save");
    EXPECT_EQ(save.name, "  Desk  ");
    EXPECT_EQ(save.check, (std::vector<std::string>{"com.b", "com.a"}));
    EXPECT_EQ(save.uncheck, std::vector<std::string>{"com.c"});
    EXPECT_EQ(only<Answer>(scenario, 11).button, "Cancel");
    EXPECT_EQ(only<Defaults>(scenario, 12).value, (std::variant<bool, std::int64_t, std::string>{false}));
    EXPECT_EQ(only<Defaults>(scenario, 13).value, (std::variant<bool, std::int64_t, std::string>{std::int64_t{40}}));
    EXPECT_EQ(only<Defaults>(scenario, 14).value, (std::variant<bool, std::int64_t, std::string>{std::string("x y")}));
    EXPECT_FALSE(only<Defaults>(scenario, 15).value);
    EXPECT_EQ(only<Fault>(scenario, 16).target, "M1");
    EXPECT_EQ(only<Fault>(scenario, 16).kind, FaultKind::ignoresWrites);
    EXPECT_EQ(only<Fault>(scenario, 17).kind, FaultKind::windowListUnreadable);
    EXPECT_EQ(only<Fault>(scenario, 18).target, "");
    EXPECT_EQ(only<Fault>(scenario, 19).kind, FaultKind::databaseLocked);
    EXPECT_EQ(only<Fault>(scenario, 20).kind, FaultKind::databaseUnopenable);
    EXPECT_EQ(only<Input>(scenario, 24).kind, Input::Kind::mouseMove);
    EXPECT_FALSE(only<Lock>(scenario, 26).locked);
}

// tol sets the frame tolerance, and front keeps its windows in the order written. log and menu set
// present while nolog and nomenu clear it, and exit accepts statuses from 0 through 255.
TEST(ScenarioParser, ReadsExpectations) {
    const Scenario scenario = parsed(
        "launch com.example.mail as mail\nopen mail as M1 0,0 800x600\nopen mail as M2 0,0 800x600\n"
        "expect frame M1 10,20 300x400 tol 2\nexpect front M2 M1\nexpect frontmost com.example.mail\n"
        "expect log \"restoring last positions\"\nexpect nolog \"nothing\"\nexpect menu \"Apply Now\"\n"
        "expect nomenu \"Delete\"\nexpect dialog \"Save current layout\"\nshow\nexpect exit 0\nexpect exit 255\n");
    const auto& frame = only<ExpectFrame>(scenario, 3);
    EXPECT_EQ(frame.frame, platform::Rect(10, 20, 300, 400));
    EXPECT_EQ(frame.tolerance, 2);
    EXPECT_EQ(only<ExpectFront>(scenario, 4).windows, (std::vector<std::string>{"M2", "M1"}));
    EXPECT_EQ(only<ExpectFrontmost>(scenario, 5).bundle, "com.example.mail");
    EXPECT_TRUE(only<ExpectLog>(scenario, 6).present);
    EXPECT_FALSE(only<ExpectLog>(scenario, 7).present);
    EXPECT_TRUE(only<ExpectMenu>(scenario, 8).present);
    EXPECT_FALSE(only<ExpectMenu>(scenario, 9).present);
    EXPECT_EQ(only<ExpectDialog>(scenario, 10).message, "Save current layout");
    // Only the kind of command 11 is checked.
    only<Show>(scenario, 11);
    EXPECT_EQ(only<ExpectExit>(scenario, 12).status, 0);
    EXPECT_EQ(only<ExpectExit>(scenario, 13).status, 255);
}

// Menu expectations take checked or unchecked, enabled or disabled and a quoted key in any order.
// Each is stored as an optional, so an empty key differs from no key. Dialog expectations gather
// buttons and checkboxes as they come.
TEST(ScenarioParser, ReadsTheMenuAndDialogExpectations) {
    const Scenario scenario =
        parsed("show menu\n"
               "expect menu \"Desk/Set as Default\" checked enabled key \"⌃⌥⌘1\"\n"
               "expect menu \"Unnamed monitor setup\" key \"\" disabled unchecked\n"
               "expect nomenu \"Apply Now\"\n"
               "expect menuorder \"Save as New Layout…\" \"Auto-Switch\" \"Quit Varonel\"\n"
               "expect menuorder \"Desk/Apply Now\" \"Desk/Delete\"\n"
               "expect dialog \"Save current layout\" button \"Save\" \"Cancel\" field \"\" placeholder \"Layout 1\" "
               "checkbox \"Editor\" on \"Mail\" off\n"
               "expect dialog \"Update \\\"Desk\\\"\" checkbox \"Mail\" on button \"Update\" checkbox \"Tool\" off "
               "button \"Cancel\"\n");
    EXPECT_EQ(only<Show>(scenario, 0).what, Show::What::menu);
    const auto& checked = only<ExpectMenu>(scenario, 1);
    EXPECT_EQ(checked.path, (MenuPath{"Desk", "Set as Default"}));
    EXPECT_TRUE(checked.present);
    EXPECT_EQ(checked.checked, true);
    EXPECT_EQ(checked.enabled, true);
    EXPECT_EQ(checked.key, "⌃⌥⌘1");
    const auto& header = only<ExpectMenu>(scenario, 2);
    EXPECT_EQ(header.checked, false);
    EXPECT_EQ(header.enabled, false);
    EXPECT_EQ(header.key, "");
    const auto& absent = only<ExpectMenu>(scenario, 3);
    EXPECT_FALSE(absent.present);
    // nomenu sets none of the item details.
    EXPECT_FALSE(absent.checked || absent.enabled || absent.key);
    EXPECT_EQ(only<ExpectMenuOrder>(scenario, 4).items,
              (std::vector<MenuPath>{{"Save as New Layout…"}, {"Auto-Switch"}, {"Quit Varonel"}}));
    EXPECT_EQ(only<ExpectMenuOrder>(scenario, 5).items,
              (std::vector<MenuPath>{{"Desk", "Apply Now"}, {"Desk", "Delete"}}));
    const auto& save = only<ExpectDialog>(scenario, 6);
    EXPECT_EQ(save.message, "Save current layout");
    EXPECT_EQ(save.buttons, (std::vector<std::string>{"Save", "Cancel"}));
    EXPECT_EQ(save.field, "");
    EXPECT_EQ(save.placeholder, "Layout 1");
    EXPECT_EQ(save.checkboxes, (std::vector<std::pair<std::string, bool>>{{"Editor", true}, {"Mail", false}}));
    // Options in any order; a second `button` or `checkbox` goes on with the list.
    const auto& update = only<ExpectDialog>(scenario, 7);
    EXPECT_EQ(update.message, "Update \"Desk\"");
    EXPECT_EQ(update.buttons, (std::vector<std::string>{"Update", "Cancel"}));
    // A dialog line without field or placeholder leaves both unset.
    EXPECT_FALSE(update.field || update.placeholder);
    EXPECT_EQ(update.checkboxes, (std::vector<std::pair<std::string, bool>>{{"Mail", true}, {"Tool", false}}));
    // The old forms read as before: a title alone, no details.
    const Scenario old = parsed("show\nexpect menu \"Desk\"\nexpect dialog \"Rename layout\"\n");
    EXPECT_EQ(only<Show>(old, 0).what, Show::What::desktop);
    EXPECT_EQ(only<ExpectMenu>(old, 1).path, MenuPath{"Desk"});
    // Without a button option the button list stays unset rather than empty.
    EXPECT_FALSE(only<ExpectDialog>(old, 2).buttons);
}

// "\/" writes a "/" that belongs to a title; elsewhere "/" separates the titles of a path.
TEST(ScenarioParser, MenuPathsSplitAtSlashesThatAreNotEscaped) {
    struct Case {
        const char* written;  // as it stands in the file, between the quotes
        MenuPath path;
    };
    // A backslash escapes a slash, a quote or another backslash. So back\\\\/slash in C++ is
    // back\\/slash in the file: an escaped backslash followed by a splitting slash.
    const Case cases[] = {
        {"Apply Now", {"Apply Now"}},
        {"Desk/Apply Now", {"Desk", "Apply Now"}},
        {"Home\\/Away/Delete", {"Home/Away", "Delete"}},
        {"Update Current (Home\\/Away)", {"Update Current (Home/Away)"}},
        {"a\\/\\/b", {"a//b"}},
        {"back\\\\/slash", {"back\\", "slash"}},
        {"Work \\\"A\\\"/Delete", {"Work \"A\"", "Delete"}},
    };
    // Each path goes into menu, expect menu and expect menuorder, written twice for menuorder
    // because it needs two items, so all three readers must split it alike.
    for (const Case& c : cases) {
        const std::string quoted = std::string("\"") + c.written + "\"";
        const Scenario scenario =
            parsed("menu " + quoted + "\nexpect menu " + quoted + "\nexpect menuorder " + quoted + " " + quoted + "\n");
        EXPECT_EQ(only<MenuChoice>(scenario, 0).path, c.path) << c.written;
        EXPECT_EQ(only<ExpectMenu>(scenario, 1).path, c.path) << c.written;
        EXPECT_EQ(only<ExpectMenuOrder>(scenario, 2).items.front(), c.path) << c.written;
    }
    // In any other text "\/" is a plain "/".
    EXPECT_EQ(only<ExpectLog>(parsed("expect log \"a\\/b\"\n"), 0).text, "a/b");
}

// Every mistake is reported with the line it is on.
TEST(ScenarioParser, RejectsBadFilesWithTheLineNumber) {
    struct Case {
        const char* text;
        int line;
        const char* message;
    };
    const std::string prelude =
        "display Laptop 1512x982\nlaunch com.example.mail as mail\nopen mail as M1 0,0 800x600\n";
    // A bare number is a bad duration for wait but counts milliseconds after late. Even there,
    // 0.0000001 is 0.1 ns and fails, as does 1e300. Order rules, such as restart before start or a
    // second start, are reported on the offending line, which is 5 or 6 when good lines come
    // first. menuorder items must share one parent and one depth.
    const Case cases[] = {
        {"jump M1", 4, "unknown command \"jump\""},
        {"drag", 4, "missing window"},
        {"drag M1", 4, "missing window position"},
        {"open mail as M2 0,0", 4, "missing window size"},
        {"display Studio", 4, "missing display size"},
        {"display Studio 2560x1440 above", 4, "missing display name"},
        {"drag M9 10,10", 4, "unknown window \"M9\""},
        {"open notes as N1 0,0 10x10", 4, "unknown application \"notes\""},
        {"quit notes", 4, "unknown application \"notes\""},
        {"display Studio 2560x1440 above Desk", 4, "unknown display \"Desk\""},
        {"undisplay Studio", 4, "unknown display \"Studio\""},
        {"expect frame M9 0,0 10x10", 4, "unknown window \"M9\""},
        {"expect front M1 M9", 4, "unknown window \"M9\""},
        {"drag M1 10;10", 4, "bad window position \"10;10\""},
        {"drag M1 10,ten", 4, "bad window position"},
        {"open mail as M2 0,0 800x-1", 4, "bad window size"},
        {"display Studio 0x1440", 4, "bad display size"},
        {"expect frame M1 0,0 10x10 tol x", 4, "bad tolerance \"x\""},
        {"wait 12", 4, "bad duration \"12\""},
        {"wait 3days", 4, "bad duration \"3days\""},
        {"wait", 4, "missing duration"},
        {"open mail as M2 0,0 10x10 late soon", 4, "bad delay \"soon\""},
        {"open mail as M2 0,0 10x10 late 0.0000001", 4, "bad delay \"0.0000001\""},
        {"wait 0.5", 4, "bad duration \"0.5\""},
        {"wait .5s", 4, "bad duration \".5s\""},
        {"wait 1e3s", 4, "bad duration \"1e3s\""},
        {"wait 0.0000000001s", 4, "bad duration \"0.0000000001s\""},
        {"open mail as M2 0,0 10x10 late 1e300", 4, "bad delay \"1e300\""},
        {"hotkey X", 4, "unknown hot key \"X\""},
        {"hotkey 0", 4, "unknown hot key \"0\""},
        {"menu Apply", 4, "must be a text in double quotes"},
        {"menu \"Apply", 4, "no closing double quote"},
        {"menu \"Layouts//Delete\"", 4, "a title is empty"},
        {"expect log restoring", 4, "must be a text in double quotes"},
        {"expect something \"x\"", 4, "unknown expectation \"something\""},
        {"expect exit", 4, "missing exit status"},
        {"expect exit one", 4, "bad exit status \"one\""},
        {"expect exit -1", 4, "bad exit status \"-1\""},
        {"expect exit 256", 4, "bad exit status \"256\""},
        {"expect exit 1.0", 4, "bad exit status \"1.0\""},
        {"expect exit \"1\"", 4, "must be a single word"},
        {"expect exit 1 2", 4, "unexpected \"2\""},
        {"defaults autoSwitch maybe", 4, "bad defaults value \"maybe\""},
        {"defaults autoSwitch", 4, "missing defaults value"},
        {"fault M1 melts", 4, "unknown window fault \"melts\""},
        {"fault mail unreadable frame", 4, "unknown application fault"},
        {"fault nobody ignores writes", 4, "unknown fault"},
        {"launch com.example.x policy sometimes", 4, "unknown activation policy"},
        {"open mail as M1 0,0 10x10", 4, "\"M1\" is taken already"},
        {"display Laptop 100x100", 4, "connected already"},
        {"show now", 4, "unexpected \"now\""},
        {"wait 1s\nwait 1s\nclick twice", 6, "unexpected \"twice\""},
        {"restart", 4, "restart before start"},
        {"start\nstart", 5, "started already"},
        {"start\ntrust off", 5, "trust off comes before start"},
        {"undisplay Laptop\ndisplay Studio 100x100 at 5,5", 5, "first display is the main display"},
        {"show desktop", 4, "unexpected \"desktop\""},
        {"show menu now", 4, "unexpected \"now\""},
        {"menu \"Home\\/Away//Delete\"", 4, "a title is empty"},
        {"menu \"Desk/\"", 4, "a title is empty"},
        {"expect menu Delete", 4, "menu title must be a text in double quotes"},
        {"expect menu \"/Delete\"", 4, "a title is empty"},
        {"expect menu \"Delete\" checked unchecked", 4, "checked or unchecked given twice"},
        {"expect menu \"Delete\" disabled enabled", 4, "enabled or disabled given twice"},
        {"expect menu \"Delete\" key", 4, "missing key equivalent"},
        {"expect menu \"Delete\" key S", 4, "key equivalent must be a text in double quotes"},
        {"expect menu \"Delete\" key \"S\" key \"R\"", 4, "key given twice"},
        {"expect menu \"Delete\" bold", 4, "unknown menu item option \"bold\""},
        {"expect menu \"Delete\" \"checked\"", 4, "menu item option must be a single word"},
        {"expect nomenu \"Delete\" checked", 4, "unexpected \"checked\""},
        {"expect menuorder \"Delete\"", 4, "expect menuorder needs at least two items"},
        {"expect menuorder", 4, "missing menu title"},
        {"expect menuorder \"Desk/Apply Now\" Delete", 4, "menu title must be a text in double quotes"},
        {"expect menuorder \"Desk/Apply Now\" \"Delete\"", 4, "names items of one level"},
        {"expect menuorder \"Apply Now\" \"Desk/Delete\"", 4, "names items of one level"},
        {"expect menuorder \"Desk/Apply Now\" \"Work/Delete\"", 4, "names items of one level"},
        {"expect dialog", 4, "missing dialog message"},
        {"expect dialog \"M\" button", 4, "missing button title"},
        {"expect dialog \"M\" button Save", 4, "button title must be a text in double quotes"},
        {"expect dialog \"M\" field", 4, "missing field value"},
        {"expect dialog \"M\" field \"a\" field \"b\"", 4, "field given twice"},
        {"expect dialog \"M\" placeholder \"a\" placeholder \"a\"", 4, "placeholder given twice"},
        {"expect dialog \"M\" placeholder Layout", 4, "placeholder must be a text in double quotes"},
        {"expect dialog \"M\" checkbox \"Mail\"", 4, "missing checkbox state"},
        {"expect dialog \"M\" checkbox \"Mail\" maybe", 4, "bad checkbox state \"maybe\""},
        {"expect dialog \"M\" checkbox \"Mail\" on \"Editor\"", 4, "missing checkbox state"},
        {"expect dialog \"M\" checkbox Mail on", 4, "checkbox title must be a text in double quotes"},
        {"expect dialog \"M\" size 3", 4, "unknown dialog option \"size\""},
    };
    // ASSERT stops the test at the first text that parses cleanly, since then there is no error to
    // inspect.
    for (const Case& c : cases) {
        auto result = ScenarioParser::parse(prelude + c.text + "\n");
        const auto* error = std::get_if<ParseError>(&result);
        ASSERT_NE(error, nullptr) << c.text;
        EXPECT_EQ(error->line, c.line) << c.text;
        EXPECT_NE(error->message.find(c.message), std::string::npos) << c.text << " gave: " << error->message;
    }
}

}  // namespace
}  // namespace varonel::scenario
