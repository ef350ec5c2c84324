/*
 * Checks the Reporter's text and SVG output for a scenario run, and the text escaping helpers it
 * relies on, using hand-built desktop, menu and dialog pictures as fixed inputs. Static calls such
 * as traceLine, tables, svg, menuLines, menuSvg, dialogLines, dialogSvg and answerText are
 * compared with exact strings. An instance is built from an output stream, a quiet flag and an
 * optional picture folder, then driven through log, command, show, showMenu and the dialog calls.
 * Pictures written by one instance share one numbered series in that folder, and each file must
 * equal what the static renderer returns for the same input.
 */
#include "Reporter.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <sstream>

#include <gtest/gtest.h>

#include "ReportText.h"
#include "Storage/StorageTestSupport.h"

namespace varonel::scenario {
namespace {

using namespace std::chrono_literals;

// Two displays and three windows. Studio lies above and left of Laptop, so its origin is negative;
// it has no UUID, and only Laptop is main. E<1> has near-integer edges that the tables round and
// markup characters that the picture must escape, and M2 is the minimized window.
DesktopPicture twoDisplays() {
    DesktopPicture picture;
    picture.at = 12500ms;
    picture.displays = {{"Laptop", platform::Rect(0, 0, 1512, 982), "UUID-L", true},
                        {"Studio", platform::Rect(-524, -1440, 2560, 1440), std::nullopt, false}};
    picture.windows = {{"M1", "mail", platform::Rect(10, 20, 800, 600), false, true},
                       {"E<1>", "editor", platform::Rect(-400.0000001, -1000, 1200.5, 799.9999999), false, false},
                       {"M2", "mail", platform::Rect(0, 0, 300, 200), true, true}};
    picture.frontmost = "mail";
    return picture;
}

// Time is printed in seconds with three decimals, right-aligned in nine columns inside brackets.
// The category is padded to twelve columns and then followed by one more space: "auto-switch" has
// 11 characters and is followed by two spaces. 86400.001 fills all nine columns, and an empty
// message still leaves the padding.
TEST(Reporter, TraceLinesCarryVirtualSecondsAndCategory) {
    EXPECT_EQ(Reporter::traceLine(12500ms, "auto-switch", "restoring last positions — 3 windows"),
              "[   12.500] auto-switch  restoring last positions — 3 windows");
    EXPECT_EQ(Reporter::traceLine(86400s + 1ms, "capture", "x"), "[86400.001] capture      x");
    EXPECT_EQ(Reporter::traceLine(0s, "observer", ""), "[    0.000] observer     ");
}

// The same four calls go to a loud and a quiet reporter; only the second gets the quiet flag, and
// neither has a picture folder.
TEST(Reporter, QuietHidesDebugLinesAndCommandsOnly) {
    std::ostringstream loud;
    std::ostringstream quiet;
    for (auto* out : {&loud, &quiet}) {
        Reporter reporter(*out, out == &quiet, std::nullopt);
        reporter.log(1s, "capture", platform::LogLevel::debug, "debug line");
        reporter.log(2s, "capture", platform::LogLevel::normal, "normal line");
        reporter.log(3s, "capture", platform::LogLevel::error, "error line");
        // A command is echoed with its script line number right-aligned in four columns, as "   7:
        // wait 1s".
        reporter.command(4s, Command{7, "wait 1s", Wait{1s}});
    }
    EXPECT_NE(loud.str().find("debug line"), std::string::npos);
    EXPECT_NE(loud.str().find("   7: wait 1s"), std::string::npos);
    // Quiet drops debug-level lines and command echoes but keeps normal and error lines.
    EXPECT_EQ(quiet.str().find("debug line"), std::string::npos);
    EXPECT_EQ(quiet.str().find("wait 1s"), std::string::npos);
    EXPECT_NE(quiet.str().find("normal line"), std::string::npos);
    EXPECT_NE(quiet.str().find("error line"), std::string::npos);
}

// Each column is as wide as its longest entry plus two spaces. Frames print without needless
// decimals, so -400.0000001 shows as -400 and 799.9999999 as 800, while 1200.5 keeps its half.
// Windows keep the order of the picture, the minimized one is still listed, and each window of the
// frontmost application is marked.
TEST(Reporter, TablesListDisplaysAndWindowsFrontToBack) {
    const auto lines = Reporter::tables(twoDisplays());
    const std::vector<std::string> expected{
        "show at 12.500 s",
        "  display  frame                 uuid",
        "  Laptop   0,0 1512x982          UUID-L  main",
        "  Studio   -524,-1440 2560x1440  none",
        "  window  app     frame",
        "  M1      mail    10,20 800x600          frontmost app",
        "  E<1>    editor  -400,-1000 1200.5x800",
        "  M2      mail    0,0 300x200            minimized, frontmost app",
        "  frontmost: mail",
    };
    EXPECT_EQ(lines, expected);
}

TEST(Reporter, PictureDrawsWindowsBackToFrontAndMarksTheFrontmostApplication) {
    const std::string svg = Reporter::svg(twoDisplays());
    // The svg element must begin at the very first byte, not merely somewhere in the text.
    EXPECT_EQ(svg.rfind("<svg ", 0), 0u);
    EXPECT_NE(svg.find("</svg>"), std::string::npos);
    // Display outlines with their names; the main display says so.
    EXPECT_NE(svg.find(">Laptop (main)</text>"), std::string::npos);
    EXPECT_NE(svg.find(">Studio</text>"), std::string::npos);
    // The back window comes first in the file, so the front one is drawn over it.
    const auto back = svg.find("E&lt;1&gt; (editor)");
    const auto front = svg.find("★ M1 (mail)");
    ASSERT_NE(back, std::string::npos);
    ASSERT_NE(front, std::string::npos);
    EXPECT_LT(back, front);
    // A minimized window is not drawn as a rectangle but named under the picture.
    EXPECT_EQ(svg.find("M2 (mail)"), std::string::npos);
    EXPECT_NE(svg.find("minimized: M2"), std::string::npos);
    EXPECT_NE(svg.find("frontmost: mail"), std::string::npos);
    EXPECT_NE(svg.find("t = 12.500 s"), std::string::npos);
}

// Colours are handed out first by an application's index in the run's list, even when it has no
// window in this picture, and then to the remaining applications in drawing order.
TEST(Reporter, PictureColoursApplicationsByTheirPlaceInTheRunThenByDrawingOrder) {
    DesktopPicture picture = twoDisplays();
    // "notes" has no window here but keeps the first colour; "mail" is not named and comes last.
    picture.applications = {"notes", "editor"};
    const std::string svg = Reporter::svg(picture);
    // The fill of the rectangle drawn just before the window's label.
    const auto fillOf = [&](const std::string& label) {
        const auto at = svg.find(label);
        const auto end = svg.rfind("\" fill-opacity", at);
        return at == std::string::npos || end == std::string::npos ? std::string() : svg.substr(end - 7, 7);
    };
    // editor is second in the list and takes the second colour; mail is not listed, so it follows
    // both named applications and takes the third.
    EXPECT_EQ(fillOf("E&lt;1&gt; (editor)"), "#f28e2b") << svg;
    EXPECT_EQ(fillOf("★ M1 (mail)"), "#59a14f") << svg;
}

// Worked numbers: 2422 points scaled to 800 gives about 0.3303. The width is 2560 × 0.3303 + 40 =
// 885.6, rounded up to 886; the height is 800 + 40 + 34 + 30 = 904. Laptop's corner lands near x
// 193.1 and y 529.6, and its width is about 499.4.
TEST(Reporter, PictureScalesTheDesktopIntoView) {
    const std::string svg = Reporter::svg(twoDisplays());
    // The desktop spans x -524..2036 and y -1440..982: its height limits the scale to 800 px.
    const double scale = 800.0 / 2422.0;
    // Sizes are whole pixels rounded up, while element positions carry one decimal, so the
    // expected strings are printed with the same formats.
    char size[64];
    std::snprintf(size, sizeof size, "width=\"%.0f\" height=\"%.0f\"", std::ceil(2560 * scale + 40),
                  std::ceil(2422 * scale + 40 + 34 + 30));
    EXPECT_NE(svg.find(size), std::string::npos) << size << "\n" << svg.substr(0, 200);
    // The main display's top-left corner sits 524 px right of and 1440 px below the corner.
    char laptop[64];
    std::snprintf(laptop, sizeof laptop, "x=\"%.1f\" y=\"%.1f\" width=\"%.1f\"", 20 + 524 * scale,
                  34 + 20 + 1440 * scale, 1512 * scale);
    EXPECT_NE(svg.find(laptop), std::string::npos) << laptop;
}

// Each show writes the next three-digit numbered file, even for an empty picture, and the file
// holds exactly what svg returns.
TEST(Reporter, ShowWritesNumberedPictures) {
    const auto folder = std::filesystem::temp_directory_path() / "varonel-reporter-test";
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    std::ostringstream out;
    Reporter reporter(out, true, folder);
    EXPECT_TRUE(reporter.show(twoDisplays()));
    EXPECT_TRUE(reporter.show(DesktopPicture{}));
    EXPECT_TRUE(std::filesystem::exists(folder / "001.svg"));
    EXPECT_TRUE(std::filesystem::exists(folder / "002.svg"));
    EXPECT_EQ(testing::fileContents(folder / "001.svg"), Reporter::svg(twoDisplays()));
    // Once the folder is gone, a reporter aimed at a path inside it gets false from show.
    std::filesystem::remove_all(folder);
    Reporter broken(out, true, folder / "missing");
    EXPECT_FALSE(broken.show(DesktopPicture{}));
}

// Where a picture writes this text, from the left.
double textX(const std::string& svg, const std::string& text) {
    // Finds the text as a whole element body, then looks back to the nearest opening text tag and
    // reads its x value. 9 is the length of the tag up to the opening quote, and stod stops at the
    // closing quote.
    const auto at = svg.rfind("<text x=\"", svg.find(">" + text + "<"));
    return std::stod(svg.substr(at + 9));
}

MenuPicture deskMenu() {
    using Item = MenuPicture::Item;
    // Builds an item that is enabled, unchecked and without a key unless told otherwise.
    const auto item = [](std::string title, std::string key = "", bool enabled = true, bool checked = false) {
        Item result;
        result.title = std::move(title);
        result.key = std::move(key);
        result.enabled = enabled;
        result.checked = checked;
        return result;
    };
    // One separator item is reused at every divider; only its separator flag is set.
    Item separator;
    separator.separator = true;
    Item desk = item("Desk");
    desk.hasSubmenu = true;
    desk.submenu = {item("Mail, Alpha", "", false), separator, item("Apply Now", "⌃⌥⌘1"),
                    item("Set as Default", "", true, true)};
    MenuPicture picture;
    picture.at = 6s;
    picture.statusItem = true;
    picture.toolTip = "Varonel";
    // The eight bytes are given with an explicit length so that the string keeps all of them;
    // menuSvg embeds them as a base64 data URI.
    picture.iconPNG = std::string("\x89PNG\r\n\x1a\n", 8);
    picture.iconSize = {18, 18};
    picture.items = {item("Unnamed monitor setup", "", false),
                     separator,
                     desk,
                     separator,
                     item("Save as New Layout…", "⌃⌥⌘S"),
                     item("Auto-Switch", "", true, true),
                     item("Quit Varonel", "⌘Q")};
    return picture;
}

// Titles follow a check column and are indented under the status line; submenu items are indented
// four more columns, and their parent shows an arrow. Key equivalents start in one column and the
// disabled marker in another further right, for the menu and the submenu alike.
TEST(Reporter, MenuLinesShowTheMenuAsItOpens) {
    const std::vector<std::string> expected{
        "show menu at 6.000 s",
        "  status item, icon 18x18, tool tip \"Varonel\"",
        "    Unnamed monitor setup        (disabled)",
        "    ---",
        "    Desk  ▸",
        "        Mail, Alpha              (disabled)",
        "        ---",
        "        Apply Now          ⌃⌥⌘1",
        "      ✓ Set as Default",
        "    ---",
        "    Save as New Layout…    ⌃⌥⌘S",
        "  ✓ Auto-Switch",
        "    Quit Varonel           ⌘Q",
    };
    EXPECT_EQ(Reporter::menuLines(deskMenu()), expected);

    // Without a status item, only that fact follows the heading; 1500ms prints as 1.500.
    MenuPicture nothing;
    nothing.at = 1500ms;
    EXPECT_EQ(Reporter::menuLines(nothing), (std::vector<std::string>{"show menu at 1.500 s", "  no status item"}));
    // Clearing the icon bytes and the tool tip makes the second line name both as absent.
    MenuPicture bare = deskMenu();
    bare.iconPNG.clear();
    bare.toolTip.reset();
    EXPECT_EQ(Reporter::menuLines(bare)[1], "  status item, no icon, no tool tip");
}

TEST(Reporter, MenuPictureShowsTheRenderedIconAndOnePanelPerMenu) {
    const std::string svg = Reporter::menuSvg(deskMenu());
    EXPECT_NE(svg.find("href=\"data:image/png;base64,iVBORw0KGgo=\""), std::string::npos) << svg;
    // Panels are counted by their corner-radius attribute: two here, one for the menu and one for
    // the Desk submenu.
    const auto panels = [](const std::string& text) {
        std::size_t count = 0;
        for (auto at = text.find(R"(rx="6")"); at != std::string::npos; at = text.find(R"(rx="6")", at + 1)) {
            ++count;
        }
        return count;
    };
    EXPECT_EQ(panels(svg), 2u) << "the menu and the layout's submenu";
    for (const char* text : {">Unnamed monitor setup<", ">Apply Now<", ">⌃⌥⌘1<", ">✓<", ">⌘Q<", "t = 6.000 s"}) {
        EXPECT_NE(svg.find(text), std::string::npos) << text;
    }
    // The submenu stands right of the menu: its first item is further right than the menu's.
    EXPECT_GT(svg.find(">Mail, Alpha<"), svg.find(">Desk<"));
    EXPECT_GT(textX(svg, "Apply Now"), textX(svg, "Save as New Layout…") + 100);

    // With no icon bytes, no image element is written.
    MenuPicture bare = deskMenu();
    bare.iconPNG.clear();
    EXPECT_EQ(Reporter::menuSvg(bare).find("<image"), std::string::npos);
}

// Inputs of zero to six bytes cover each remainder of three: one byte left over gives two padding
// characters, and two give one. The last case is built with an explicit length so that its zero
// byte stays in the input.
TEST(Reporter, Base64FollowsTheStandardAlphabetAndPadding) {
    const std::pair<std::string, std::string> cases[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
        {std::string("\xff\xfe\xfd\x00", 4), "//79AA=="},
    };
    for (const auto& [bytes, text] : cases) {
        EXPECT_EQ(ReportText::base64(bytes), text) << text;
    }
}

// Names come from other programs: whatever bytes they hold, the terminal gets no control character
// but the line feed and the pictures stay XML 1.0 in valid UTF-8.
TEST(Reporter, NamesAreShownSafelyOnTheTerminalAndInPictures) {
    // The replacement character U+FFFD, written as its UTF-8 bytes.
    const std::string replacement = "\xEF\xBF\xBD";
    struct Case {
        std::string text;
        std::string terminal;
        std::string xml;
    };
    // Plain UTF-8 and markup reach the terminal untouched, while XML escapes <, &, " and >.
    // Control bytes become \x escapes in both outputs. On the terminal, tab and carriage return
    // are escaped too and only the line feed stays, while XML writes all three as numeric
    // references. The last valid case passes to the terminal as it is but is escaped in XML.
    const Case cases[] = {
        {"Café ★ 😀", "Café ★ 😀", "Café ★ 😀"},
        {"a<b & \"c\">", "a<b & \"c\">", "a&lt;b &amp; &quot;c&quot;&gt;"},
        {std::string("\x00\x01\x1b[31m\x1f", 8), "\\x00\\x01\\x1b[31m\\x1f", "\\x00\\x01\\x1b[31m\\x1f"},
        {"\t\r\n", "\\x09\\x0d\n", "&#9;&#13;&#10;"},
        {"\x7f\xc2\x80\xc2\x9b\xc2\xa0", "\\x7f\\u0080\\u009b\xc2\xa0", "\\x7f\\u0080\\u009b\xc2\xa0"},
        {"\xef\xbf\xbe\xef\xbf\xbf", "\xef\xbf\xbe\xef\xbf\xbf", "\\ufffe\\uffff"},
        // Bytes that are not UTF-8: one replacement for each byte that starts nothing and for each
        // sequence cut short, the byte that cut it read anew.
        {"a\xff"
         "b\x80",
         "a" + replacement + "b" + replacement, "a" + replacement + "b" + replacement},
        {"\xe2\x82<", replacement + "<", replacement + "&lt;"},
        {"x\xf0\x9f\x98", "x" + replacement, "x" + replacement},
        {"\xc0\xaf", replacement + replacement, replacement + replacement},  // overlong
        {"\xed\xa0\x80", replacement + replacement + replacement,
         replacement + replacement + replacement},  // surrogate
        {"\xf4\x90\x80\x80", replacement + replacement + replacement + replacement,
         replacement + replacement + replacement + replacement},  // past U+10FFFF
    };
    // Each case checks both outputs from the same input.
    for (const Case& c : cases) {
        EXPECT_EQ(ReportText::forTerminal(c.text), c.terminal) << c.terminal;
        EXPECT_EQ(ReportText::escapeXML(c.text), c.xml) << c.xml;
    }
}

// Column widths come from the shown text, where each escape counts its four characters and the
// replacement one column. "Ed\x01" plus the replacement is 7 wide, so Mail gets five spaces;
// "ed\x1b" is 6 wide, so mail gets four.
TEST(Reporter, TablesLineUpNamesAsTheyAreShown) {
    DesktopPicture picture;
    picture.windows = {{"Ed\x01\xff", "ed\x1b", platform::Rect(0, 0, 10, 10), false, false},
                       {"Mail", "mail", platform::Rect(0, 0, 10, 10), false, false}};
    const auto lines = Reporter::tables(picture);
    // With no displays, three lines still come before the first window row.
    ASSERT_GE(lines.size(), 5u);
    EXPECT_EQ(lines[3], "  Ed\\x01\xEF\xBF\xBD  ed\\x1b  0,0 10x10");
    EXPECT_EQ(lines[4], "  Mail     mail    0,0 10x10");
}

// The accessory view is 98 points high, with controls stacked from the text field at y 74 down to
// the Mail checkbox at y 0. Tags 100 and 101 mark the checkboxes, and tag 1 marks the field that
// takes focus first.
platform::Alert saveDialog() {
    using platform::AlertView;
    using platform::Rect;
    platform::Alert alert;
    alert.messageText = "Save \"current\" layout";
    alert.informativeText = "Name it";
    alert.buttonTitles = {"Save", "Cancel"};
    AlertView container = AlertView::container(Rect(0, 0, 260, 98));
    container.subviews.push_back(AlertView::textField(Rect(0, 74, 260, 24), "", "Layout 1", 1));
    container.subviews.push_back(
        AlertView::label(Rect(0, 44, 260, 22), "Include apps:", platform::TextColor::secondaryLabel));
    container.subviews.push_back(AlertView::checkbox(Rect(0, 22, 260, 22), "Editor", true, 100));
    container.subviews.push_back(AlertView::checkbox(Rect(0, 0, 260, 22), "Mail", false, 101));
    alert.accessoryView = container;
    alert.initialFirstResponderTag = 1;
    return alert;
}

// Quotes inside titles are escaped with backslashes. Controls are listed in subview order, and a
// checkbox shows [x] when on. A text field standing alone as the accessory view is listed the same
// way as one inside a container.
TEST(Reporter, DialogLinesListTheControlsInOrderAndTheButtons) {
    const std::vector<std::string> expected{
        "\"Save \\\"current\\\" layout\"",
        "  informative text \"Name it\"",
        "  text field \"\" placeholder \"Layout 1\"",
        "  label \"Include apps:\"",
        "  [x] \"Editor\"",
        "  [ ] \"Mail\"",
        "  buttons \"Save\" \"Cancel\"",
    };
    EXPECT_EQ(Reporter::dialogLines(saveDialog()), expected);
    platform::Alert plain;
    plain.messageText = "Rename layout";
    plain.buttonTitles = {"Save", "Cancel"};
    plain.accessoryView = platform::AlertView::textField(platform::Rect(0, 0, 200, 24), "Desk", "Desk", 1);
    EXPECT_EQ(Reporter::dialogLines(plain),
              (std::vector<std::string>{"\"Rename layout\"", "  text field \"Desk\" placeholder \"Desk\"",
                                        "  buttons \"Save\" \"Cancel\""}));
}

// The answered copy differs in the field text and both checkboxes, and each change is reported in
// subview order before the button. Response 1000 picks the first button and 1001 the second;
// without a waiting answer, the last button is reported as chosen.
TEST(Reporter, AnswerTextSaysWhatTheAnswerDid) {
    const platform::Alert shown = saveDialog();
    platform::Alert answered = shown;
    answered.accessoryView->subviews[0].text = "Desk";
    answered.accessoryView->subviews[2].on = false;
    answered.accessoryView->subviews[3].on = true;
    EXPECT_EQ(Reporter::answerText(shown, answered, 1000, true),
              "answered: typed \"Desk\", set \"Editor\" off, set \"Mail\" on, clicked \"Save\"");
    EXPECT_EQ(Reporter::answerText(shown, shown, 1001, true), "answered: clicked \"Cancel\"");
    EXPECT_EQ(Reporter::answerText(shown, shown, 1001, false),
              "no answer was waiting: \"Cancel\" (the last button) chosen");
}

// The accessory view's frames have their origin at the bottom left; the picture's at the top left.
TEST(Reporter, DialogPictureDrawsTheControlsAtTheirFrames) {
    // Frames flip from a bottom-left origin with the view's top at y 100, so a control at y with
    // height h starts at 100 + 98 − y − h. The field (y 74, h 24) starts at 100. Editor (y 22)
    // starts at 154, with its 14 px box drawn 4 px lower at 158 and 2 px right at 42. Mail gives
    // 180, and the label's text sits at 147.5. The focus ring stands 1.5 px outside the field on
    // every side.
    const std::string svg = Reporter::dialogSvg(6s, saveDialog());
    // The view's top-left corner stands at 40,100 under the message and the informative text; it
    // is 98 points high.
    for (const char* drawn :
         {R"(<rect x="40" y="100" width="260" height="24" rx="3")",                 // the name field at y 74
          R"(<rect x="42" y="158" width="14" height="14" rx="3" fill="#2b7bf3")",   // Editor, on, at y 22
          R"(<rect x="42" y="180" width="14" height="14" rx="3" fill="#ffffff")",   // Mail, off, at y 0
          R"(<text x="40" y="147.5" fill="#7a7a7a">Include apps:</text>)",          // the label at y 44
          R"(<rect x="38.5" y="98.5" width="263" height="27" rx="5" fill="none")",  // the focus ring
          R"(>Layout 1<)", R"(>Name it<)", "t = 6.000 s"}) {
        EXPECT_NE(svg.find(drawn), std::string::npos) << drawn << "\n" << svg;
    }
    // The default button stands at the right.
    EXPECT_GT(textX(svg, "Save"), textX(svg, "Cancel"));
}

// show, dialogShown and showMenu each take the next number in one series, while dialogAnswered
// writes only text. Dialog lines, the answer and the menu lines reach the stream even though quiet
// is set.
TEST(Reporter, PicturesOfEveryKindFormOneSeriesAndDialogsShowWhenQuiet) {
    const auto folder = std::filesystem::temp_directory_path() / "varonel-reporter-series-test";
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    std::ostringstream out;
    Reporter reporter(out, true, folder);
    EXPECT_TRUE(reporter.show(twoDisplays()));
    EXPECT_TRUE(reporter.dialogShown(6s, saveDialog()));
    reporter.dialogAnswered(7s, saveDialog(), saveDialog(), 1001, true);
    EXPECT_TRUE(reporter.showMenu(deskMenu()));
    EXPECT_EQ(testing::fileContents(folder / "001.svg"), Reporter::svg(twoDisplays()));
    EXPECT_EQ(testing::fileContents(folder / "002.svg"), Reporter::dialogSvg(6s, saveDialog()));
    EXPECT_EQ(testing::fileContents(folder / "003.svg"), Reporter::menuSvg(deskMenu()));
    const std::string text = out.str();
    EXPECT_NE(text.find("[    6.000] dialog       \"Save \\\"current\\\" layout\"\n"
                        "[    6.000] dialog         informative text"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("[    7.000] dialog       answered: clicked \"Cancel\""), std::string::npos) << text;
    EXPECT_NE(text.find("  ✓ Auto-Switch"), std::string::npos) << text;
    std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace varonel::scenario
