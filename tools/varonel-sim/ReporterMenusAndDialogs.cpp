// The program's own user interface as the reporter prints and draws it: the status menu and the
// dialogs.
#include <algorithm>
#include <cmath>
#include <map>

#include <fmt/format.h>

#include "ReportText.h"
#include "Reporter.h"

namespace varonel::scenario {

using platform::Alert;
using platform::AlertView;
using ReportText::displayWidth;
using ReportText::escapeXML;
using ReportText::number;
using ReportText::seconds;

namespace {

// Pictures are drawn in points and shown one and a half times as large.
constexpr double pictureScale = 1.5;
constexpr double fontSize = 13;
// A generous average advance of the picture's font at 13 points, so that texts fit their boxes.
constexpr double charWidth = 7.6;

// Width estimate in points: the count displayWidth gives for the text, times charWidth. A text
// counting 10 gets 76 points, which errs on the wide side so boxes sized from it hold their text.
double textWidth(std::string_view text) { return static_cast<double>(displayWidth(text)) * charWidth; }

// Opens the picture and paints a white background. The outer width and height are the viewBox
// scaled by pictureScale, so 320 by 100 points becomes width 480 and height 150. Every caller
// closes the element itself with "</svg>".
std::string svgOpen(double width, double height) {
    return fmt::format(R"(<svg xmlns="http://www.w3.org/2000/svg" width="{0:.0f}" height="{1:.0f}" )"
                       R"(viewBox="0 0 {2:.0f} {3:.0f}" font-family="DejaVu Sans, sans-serif" font-size="{4}">)"
                       "\n"
                       R"(<rect x="0" y="0" width="{2:.0f}" height="{3:.0f}" fill="#ffffff"/>)"
                       "\n",
                       width * pictureScale, height * pictureScale, width, height, fontSize);
}

// Caption at the picture's top left, such as "t = 12.500 s · dialog"; only the label is escaped.
std::string caption(Duration at, std::string_view what) {
    return fmt::format(R"(<text x="20" y="18" fill="#222">t = {:.3f} s · {}</text>)"
                       "\n",
                       seconds(at), escapeXML(what));
}

// Places one text at a baseline point. The content is escaped, but fill and extra are written as
// given, so callers pass only literal attribute text. A non-empty extra gets a leading space so it
// stands as its own attribute.
std::string text(double x, double y, std::string_view content, std::string_view fill, std::string_view extra = "") {
    return fmt::format(R"(<text x="{}" y="{}" fill="{}"{}>{}</text>)"
                       "\n",
                       number(x), number(y), fill, extra.empty() ? std::string() : fmt::format(" {}", extra),
                       escapeXML(content));
}

// Menus -------------------------------------------------------------------------------------------

constexpr double rowHeight = 22;
constexpr double separatorHeight = 10;
constexpr double panelPadding = 5;
// Room left of each title; the check mark is drawn at 8 points inside it.
constexpr double checkGutter = 22;

double itemHeight(const MenuPicture::Item& item) { return item.separator ? separatorHeight : rowHeight; }

// Padding above and below plus each item's height. Three rows and one separator give 10 + 66 + 10
// = 86, and an empty list still gives 10.
double panelHeight(const std::vector<MenuPicture::Item>& items) {
    double height = 2 * panelPadding;
    for (const auto& item : items) {
        height += itemHeight(item);
    }
    return height;
}

// Widest title, plus a key column (30 points of gap plus the widest key) when any item has a key.
// Add 24 for the submenu arrow when any item opens one, and 14 of right margin, with 180 as the
// floor. Titles of 76 points and keys of 30.4 give 22 + 76 + 60.4 + 14 = 172.4, so the panel is
// 180 wide.
double panelWidth(const std::vector<MenuPicture::Item>& items) {
    double titles = 0;
    double keys = 0;
    bool submenus = false;
    for (const auto& item : items) {
        titles = std::max(titles, textWidth(item.title));
        keys = std::max(keys, textWidth(item.key));
        submenus = submenus || item.hasSubmenu;
    }
    return std::max(180.0, checkGutter + titles + (keys > 0 ? 30 + keys : 0) + (submenus ? 24 : 0) + 14);
}

// Lays menu panels out in columns: each submenu right of its menu, level with the item that opens
// it, or lower where an earlier submenu of that column still stands.
class MenuDrawing {
public:
    // Draws the top panel in column 0 and everything it opens. out_ and the extents accumulate
    // across calls, so a second draw on the same object appends to the first.
    std::string draw(const std::vector<MenuPicture::Item>& items, double x, double y) {
        panel(items, x, y, 0);
        return out_;
    }
    double right() const { return right_; }
    double bottom() const { return bottom_; }

private:
    // Grows the picture's extents, then reserves this column down to 10 points below the panel
    // before drawing rows. A submenu opened from these rows therefore sees where earlier panels of
    // its own column end.
    void panel(const std::vector<MenuPicture::Item>& items, double x, double y, std::size_t column) {
        const double width = panelWidth(items);
        const double height = panelHeight(items);
        right_ = std::max(right_, x + width);
        bottom_ = std::max(bottom_, y + height);
        // New columns start at 0, meaning free from the top.
        if (freeFrom_.size() <= column) {
            freeFrom_.resize(column + 1, 0);
        }
        freeFrom_[column] = y + height + 10;
        out_ += fmt::format(R"(<rect x="{}" y="{}" width="{}" height="{}" rx="6" fill="#f6f6f6" stroke="#b8b8b8"/>)"
                            "\n",
                            number(x), number(y), number(width), number(height));
        double rowY = y + panelPadding;
        for (const auto& item : items) {
            if (item.separator) {
                out_ += fmt::format(R"(<line x1="{}" y1="{}" x2="{}" y2="{}" stroke="#d0d0d0"/>)"
                                    "\n",
                                    number(x + 10), number(rowY + separatorHeight / 2), number(x + width - 10),
                                    number(rowY + separatorHeight / 2));
                rowY += separatorHeight;
                continue;
            }
            // Row middle plus 4.5 centres 13-point text: a row starting at 5 has its baseline at
            // 20.5.
            const double baseline = rowY + rowHeight / 2 + 4.5;
            const char* colour = item.enabled ? "#1d1d1d" : "#a0a0a0";
            // An item with a submenu is drawn as open: highlighted, with an arrow at the right.
            if (item.hasSubmenu) {
                out_ += fmt::format(R"(<rect x="{}" y="{}" width="{}" height="{}" rx="4" fill="#dce7fb"/>)"
                                    "\n",
                                    number(x + 4), number(rowY), number(width - 8), number(rowHeight));
                out_ += text(x + width - 12, baseline, "▸", colour, R"(text-anchor="end")");
            }
            if (item.checked) {
                out_ += text(x + 8, baseline, "✓", colour);
            }
            out_ += text(x + checkGutter, baseline, item.title, colour);
            if (!item.key.empty()) {
                // Keys are right-aligned; beside an arrow they stop 30 points from the edge
                // instead of 12.
                out_ += text(x + width - (item.hasSubmenu ? 30 : 12), baseline, item.key,
                             item.enabled ? "#6e6e6e" : "#a0a0a0", R"(text-anchor="end")");
            }
            if (item.hasSubmenu) {
                const double subX = x + width + 6;
                // A submenu starts level with its item; subtracting the padding aligns its first
                // row with the opening row. It moves lower if an earlier panel of its column ends
                // below that. For an item at 49 whose column is busy until 90, the submenu starts
                // at 90.
                const double free = column + 1 < freeFrom_.size() ? freeFrom_[column + 1] : 0;
                const double subY = std::max(rowY - panelPadding, free);
                // Connector from the item's right edge to the middle of the submenu's first row,
                // wherever that row ended up.
                out_ += fmt::format(R"(<polyline points="{},{} {},{} {},{}" fill="none" stroke="#7d9fd8"/>)"
                                    "\n",
                                    number(x + width - 4), number(rowY + rowHeight / 2), number(subX - 3),
                                    number(rowY + rowHeight / 2), number(subX),
                                    number(subY + panelPadding + rowHeight / 2));
                // The submenu is drawn before the remaining rows of this panel, so its column
                // reservation is in place for any later submenu of the same panel.
                panel(item.submenu, subX, subY, column + 1);
            }
            rowY += rowHeight;
        }
    }

    std::string out_;
    std::vector<double> freeFrom_;  // per column, where the next panel may begin
    double right_ = 0;
    double bottom_ = 0;
};

// Flattens the menu depth first, with each submenu's rows directly after its item and indented
// four spaces per level. A separator is a one-cell row; an item has three cells: title with check
// mark and arrow, key, and a disabled flag.
void menuRows(const std::vector<MenuPicture::Item>& items, std::size_t depth,
              std::vector<std::vector<std::string>>& rows) {
    const std::string indent(depth * 4, ' ');
    for (const auto& item : items) {
        if (item.separator) {
            rows.push_back({indent + "  ---"});
            continue;
        }
        const std::string mark = item.checked ? "✓ " : "  ";
        const std::string title = indent + mark + item.title + (item.hasSubmenu ? "  ▸" : "");
        rows.push_back({title, item.key, item.enabled ? "" : "(disabled)"});
        menuRows(item.submenu, depth + 1, rows);
    }
}

// Dialogs -----------------------------------------------------------------------------------------

std::vector<const AlertView*> controlsOf(const Alert& alert) {
    // Empty without an accessory view. The order returned is what answerText relies on to pair
    // controls of the shown and answered dialogs.
    return alert.accessoryView ? alert.accessoryView->controls() : std::vector<const AlertView*>{};
}

// One line per control kind; a container yields an empty string.
std::string controlLine(const AlertView& control) {
    switch (control.kind) {
    case AlertView::Kind::textField:
        return fmt::format("text field {} placeholder {}", ReportText::quoted(control.text),
                           ReportText::quoted(control.placeholder));
    case AlertView::Kind::label: return fmt::format("label {}", ReportText::quoted(control.text));
    case AlertView::Kind::checkbox:
        return fmt::format("[{}] {}", control.on ? "x" : " ", ReportText::quoted(control.text));
    case AlertView::Kind::container: break;
    }
    return "";
}

constexpr double windowPadding = 20;
constexpr double buttonHeight = 22;
constexpr double buttonGap = 12;

// At least 72 points wide: "OK" counting 2 gives 15.2 + 28 = 43.2, so 72.
double buttonWidth(std::string_view title) { return std::max(72.0, textWidth(title) + 28); }

// Draws a view and its subviews; (x, y) is the top-left corner of its frame in the picture. The
// view with the focus tag takes the typing when the dialog comes up and shows a focus ring.
void drawView(const AlertView& view, double x, double y, std::optional<std::int64_t> focusTag, std::string& out) {
    const platform::Rect& frame = view.frame;
    // Frame middle plus 4.5, the same vertical centring as the menu rows.
    const double baseline = y + frame.height() / 2 + 4.5;
    switch (view.kind) {
    case AlertView::Kind::container: break;
    case AlertView::Kind::textField:
        // The ring is drawn before the field so the field's own rectangle covers the inner part of
        // its wide stroke.
        if (focusTag == view.tag) {
            out += fmt::format(R"(<rect x="{}" y="{}" width="{}" height="{}" rx="5" fill="none" )"
                               R"(stroke="#7aa7f7" stroke-width="3.5"/>)"
                               "\n",
                               number(x - 1.5), number(y - 1.5), number(frame.width() + 3), number(frame.height() + 3));
        }
        out += fmt::format(R"(<rect x="{}" y="{}" width="{}" height="{}" rx="3" fill="#ffffff" stroke="#b5b5b5"/>)"
                           "\n",
                           number(x), number(y), number(frame.width()), number(frame.height()));
        // An empty field shows its placeholder in grey instead of its text.
        out += view.text.empty() ? text(x + 5, baseline, view.placeholder, "#a0a0a0")
                                 : text(x + 5, baseline, view.text, "#1d1d1d");
        break;
    case AlertView::Kind::label:
        out +=
            text(x, baseline, view.text, view.textColor == platform::TextColor::secondaryLabel ? "#7a7a7a" : "#1d1d1d");
        break;
    case AlertView::Kind::checkbox: {
        // The 14-point box is centred vertically in the control's frame.
        const double boxY = y + (frame.height() - 14) / 2;
        out +=
            fmt::format(R"(<rect x="{}" y="{}" width="14" height="14" rx="3" fill="{}" stroke="{}"/>)"
                        "\n",
                        number(x + 2), number(boxY), view.on ? "#2b7bf3" : "#ffffff", view.on ? "#2b7bf3" : "#a8a8a8");
        if (view.on) {
            out += fmt::format(R"(<polyline points="{},{} {},{} {},{}" fill="none" stroke="#ffffff" )"
                               R"(stroke-width="2"/>)"
                               "\n",
                               number(x + 5.5), number(boxY + 7.5), number(x + 8), number(boxY + 10.5),
                               number(x + 12.5), number(boxY + 4));
        }
        out += text(x + 22, baseline, view.text, "#1d1d1d");
        break;
    }
    }
    // Subview frames stand in this view's coordinates, origin at the bottom left, y up.
    for (const AlertView& subview : view.subviews) {
        // Flips to the picture's top-down axis: a subview's top edge is its maxY in the parent.
        // For a parent 100 high at y 50 and a subview at y 60 that is 24 high, the top is at 50 +
        // 100 - 84 = 66.
        const double subY = y + frame.height() - subview.frame.maxY();
        drawView(subview, x + subview.frame.minX(), subY, focusTag, out);
    }
}

}  // namespace

// Menus -------------------------------------------------------------------------------------------

std::vector<std::string> Reporter::menuLines(const MenuPicture& picture) {
    // With no status item, only the header and that fact are printed, not the menu.
    std::vector<std::string> lines{fmt::format("show menu at {:.3f} s", seconds(picture.at))};
    if (!picture.statusItem) {
        lines.emplace_back("  no status item");
        return lines;
    }
    std::string item = "  status item";
    // The icon is reported by its size in points, not by its content.
    item += picture.iconPNG.empty()
                ? ", no icon"
                : fmt::format(", icon {}x{}", number(picture.iconSize.width), number(picture.iconSize.height));
    item += picture.toolTip ? ", tool tip " + ReportText::quoted(*picture.toolTip) : ", no tool tip";
    lines.push_back(std::move(item));
    std::vector<std::vector<std::string>> rows;
    menuRows(picture.items, 0, rows);
    // The rows go through ReportText::table, which returns the lines that are appended after the
    // status line.
    for (auto& line : ReportText::table(rows)) {
        lines.push_back(std::move(line));
    }
    return lines;
}

// The menu is rendered first into its own string so its extents can size the picture, which is at
// least 320 wide. The bar and highlighted item are then drawn beneath it.
std::string Reporter::menuSvg(const MenuPicture& picture) {
    constexpr double barTop = 28;
    constexpr double barHeight = 24;
    constexpr double itemX = 20;
    MenuDrawing drawing;
    // The menu hangs 2 points under the bar, its left edge aligned with the highlighted item face.
    const std::string menu = picture.statusItem ? drawing.draw(picture.items, itemX - 6, barTop + barHeight + 2) : "";
    const double width = std::max(drawing.right() + windowPadding, 320.0);
    const double height = std::max(drawing.bottom() + windowPadding, barTop + barHeight + windowPadding);

    std::string out = svgOpen(width, height);
    out += caption(picture.at, "status menu");
    out += fmt::format(R"(<rect x="0" y="{}" width="{}" height="{}" fill="#e9e9e9"/>)"
                       "\n",
                       number(barTop), number(width), number(barHeight));
    if (!picture.statusItem) {
        out += text(itemX, barTop + barHeight + 22, "no status item", "#7a7a7a");
    } else {
        // The item is open: its face is highlighted above the menu.
        const double iconWidth = picture.iconPNG.empty() ? 18 : picture.iconSize.width;
        const double iconHeight = picture.iconPNG.empty() ? 18 : picture.iconSize.height;
        out += fmt::format(R"(<rect x="{}" y="{}" width="{}" height="{}" rx="4" fill="#c9c9c9"/>)"
                           "\n",
                           number(itemX - 6), number(barTop + 2), number(iconWidth + 12), number(barHeight - 4));
        if (!picture.iconPNG.empty()) {
            out += fmt::format(R"(<image x="{}" y="{}" width="{}" height="{}" href="data:image/png;base64,{}"/>)"
                               "\n",
                               number(itemX), number(barTop + (barHeight - iconHeight) / 2), number(iconWidth),
                               number(iconHeight), ReportText::base64(picture.iconPNG));
        }
        out += menu;
    }
    out += "</svg>\n";
    return out;
}

// Dialogs -----------------------------------------------------------------------------------------

std::vector<std::string> Reporter::dialogLines(const Alert& alert) {
    std::vector<std::string> lines{ReportText::quoted(alert.messageText)};
    if (!alert.informativeText.empty()) {
        lines.push_back(fmt::format("  informative text {}", ReportText::quoted(alert.informativeText)));
    }
    for (const AlertView* control : controlsOf(alert)) {
        lines.push_back(fmt::format("  {}", controlLine(*control)));
    }
    std::string buttons = "  buttons";
    for (const std::string& title : alert.buttonTitles) {
        buttons += ' ';
        buttons += ReportText::quoted(title);
    }
    lines.push_back(std::move(buttons));
    return lines;
}

// The button is found by its offset from firstButtonReturn; an offset outside the shown titles
// prints the raw response. Controls of the two dialogs are compared by position, as far as the
// shorter list goes. Only changed text fields and checkboxes are reported, giving for example:
// answered: typed "Work", clicked "Save".
std::string Reporter::answerText(const Alert& shown, const Alert& answered, std::int64_t response, bool scripted) {
    const auto index = response - Alert::firstButtonReturn;
    const std::string button = index >= 0 && static_cast<std::size_t>(index) < shown.buttonTitles.size()
                                   ? ReportText::quoted(shown.buttonTitles[static_cast<std::size_t>(index)])
                                   : fmt::format("response {}", response);
    if (!scripted) {
        return fmt::format("no answer was waiting: {} (the last button) chosen", button);
    }
    std::string steps;
    const auto before = controlsOf(shown);
    const auto after = controlsOf(answered);
    for (std::size_t i = 0; i < before.size() && i < after.size(); ++i) {
        if (before[i]->kind == AlertView::Kind::textField && before[i]->text != after[i]->text) {
            steps += fmt::format("typed {}, ", ReportText::quoted(after[i]->text));
        }
        if (before[i]->kind == AlertView::Kind::checkbox && before[i]->on != after[i]->on) {
            steps += fmt::format("set {} {}, ", ReportText::quoted(after[i]->text), after[i]->on ? "on" : "off");
        }
    }
    return fmt::format("answered: {}clicked {}", steps, button);
}

std::string Reporter::dialogSvg(Duration at, const Alert& alert) {
    const platform::Size accessory = alert.accessoryView ? alert.accessoryView->frame.size : platform::Size{0, 0};
    double buttonsWidth = 0;
    for (const std::string& title : alert.buttonTitles) {
        // Widths plus one gap between neighbours: buttons of 72 and 80 make 72 + 80 + 12 = 164.
        buttonsWidth += buttonWidth(title) + (buttonsWidth > 0 ? buttonGap : 0);
    }
    // The message is bold, so its estimate gets ten percent more. The informative text is set at
    // 11 points, so its 13-point estimate is cut to 0.85.
    const double contentWidth = std::max({260.0, accessory.width, textWidth(alert.messageText) * 1.1,
                                          textWidth(alert.informativeText) * 0.85, buttonsWidth});
    const double left = 20;
    const double top = 30;
    const double windowWidth = contentWidth + 2 * windowPadding;

    std::string body;
    const double x = left + windowPadding;
    double y = top + windowPadding;
    // Each line of text is placed at a baseline below the running y, then y advances past it.
    body += text(x, y + 13, alert.messageText, "#1d1d1d", R"(font-weight="bold")");
    y += 22;
    if (!alert.informativeText.empty()) {
        body += text(x, y + 11, alert.informativeText, "#1d1d1d", R"(font-size="11")");
        y += 20;
    }
    if (alert.accessoryView) {
        // The accessory view sits 8 points below the texts, at the content's left edge; then y
        // moves past its height.
        y += 8;
        // The alert places its accessory view: the view's own origin does not move it.
        drawView(*alert.accessoryView, x, y, alert.initialFirstResponderTag, body);
        y += accessory.height;
    }
    y += 20;
    // The first button is the default one, at the right; the others follow to its left.
    double buttonRight = x + contentWidth;
    for (std::size_t i = 0; i < alert.buttonTitles.size(); ++i) {
        const double width = buttonWidth(alert.buttonTitles[i]);
        const bool isDefault = i == 0;
        body += fmt::format(R"(<rect x="{}" y="{}" width="{}" height="{}" rx="5" fill="{}" stroke="{}"/>)"
                            "\n",
                            number(buttonRight - width), number(y), number(width), number(buttonHeight),
                            isDefault ? "#2b7bf3" : "#ffffff", isDefault ? "#2b7bf3" : "#c2c2c2");
        body += text(buttonRight - width / 2, y + buttonHeight / 2 + 4.5, alert.buttonTitles[i],
                     isDefault ? "#ffffff" : "#1d1d1d", R"(text-anchor="middle")");
        buttonRight -= width + buttonGap;
    }
    y += buttonHeight + windowPadding;

    // The picture adds a 20-point margin on each side of the window; the window's height is
    // everything laid out from its top down to y.
    const double width = left + windowWidth + 20;
    const double height = y + 20;
    std::string out = svgOpen(width, height);
    out += caption(at, "dialog");
    out += fmt::format(R"(<rect x="{}" y="{}" width="{}" height="{}" rx="10" fill="#ececec" stroke="#a9a9a9"/>)"
                       "\n",
                       number(left), number(top), number(windowWidth), number(y - top));
    out += body;
    out += "</svg>\n";
    return out;
}

}  // namespace varonel::scenario
