/*
 * Tests MonitorSignature::current, which builds a string from the connected displays. A screen
 * counts only if its display number is a numeric Value; when none counts, the result is "none".
 * Counted displays are ordered by left edge, then by smaller minY, and keep the toolkit's order on
 * a tie. Each display contributes its UUID, or "x,y:wxh" when it has none, and the parts are
 * joined with "|". Frame values in that form truncate toward zero, saturate at the int64 limits,
 * and become 0 when NaN.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "Models/MonitorSignature.h"
#include "Platform/Sim/SimDesktop.h"

namespace varonel {
namespace {

using platform::Rect;
using platform::Value;
using sim::DisplaySpec;

const std::string uuidA = "11111111-2222-3333-4444-555555555555";
const std::string uuidB = "AAAAAAAA-BBBB-CCCC-DDDD-EEEEEEEEEEEE";
const std::string uuidC = "99999999-8888-7777-6666-555555555555";

// The display number is an integer Value; withoutUUID leaves the UUID absent so the frame form is
// used.
DisplaySpec withUUID(std::int64_t number, const std::string& uuid, Rect frame) {
    return DisplaySpec{Value(number), uuid, frame};
}
DisplaySpec withoutUUID(std::int64_t number, Rect frame) { return DisplaySpec{Value(number), std::nullopt, frame}; }

struct SignatureCase {
    const char* description;
    std::vector<DisplaySpec> displays;
    std::string expected;
};

TEST(MonitorSignature, SignatureOfTheConnectedDisplays) {
    // For "lower first", B at y = -1080 precedes A at y = 0 because both share left edge 0. In the
    // case after it, A at x = 0 still precedes B at x = 1440 even though B has the smaller y.
    const SignatureCase cases[] = {
        {"no display", {}, "none"},
        {"no display number", {DisplaySpec{std::nullopt, uuidA, Rect(0, 0, 1440, 900)}}, "none"},
        {"display number of another kind", {DisplaySpec{Value("1"), uuidA, Rect(0, 0, 1440, 900)}}, "none"},
        {"single display", {withUUID(1, uuidA, Rect(0, 0, 1440, 900))}, uuidA},
        {"side by side, left first",
         {withUUID(1, uuidA, Rect(1440, 0, 2560, 1440)), withUUID(2, uuidB, Rect(0, 0, 1440, 900))},
         uuidB + "|" + uuidA},
        {"stacked at the same left edge, lower first",
         {withUUID(1, uuidA, Rect(0, 0, 1440, 900)), withUUID(2, uuidB, Rect(0, -1080, 1920, 1080))},
         uuidB + "|" + uuidA},
        {"left first even when it sits lower",
         {withUUID(1, uuidA, Rect(0, 0, 1440, 900)), withUUID(2, uuidB, Rect(1440, -1080, 1920, 1080))},
         uuidA + "|" + uuidB},
        {"equal in both keys keep the toolkit's order",
         {withUUID(1, uuidC, Rect(0, 0, 1440, 900)), withUUID(2, uuidA, Rect(0, 0, 1920, 1080))},
         uuidC + "|" + uuidA},
        {"frame form for a display without UUID", {withoutUUID(1, Rect(-1440, 0, 1440, 900))}, "-1440,0:1440x900"},
        {"fractions truncate toward zero", {withoutUUID(1, Rect(10.75, -0.5, 1440.9, 899.99))}, "10,0:1440x899"},
        // Beyond the 64-bit range a value saturates at the range's end; a value that is no number counts as 0.
        {"frame beyond the integer range saturates",
         {withoutUUID(1, Rect(9.3e18, -1e300, std::numeric_limits<double>::infinity(), 9223372036854774784.0))},
         "9223372036854775807,-9223372036854775808:9223372036854775807x9223372036854774784"},
        {"frame at the integer range's lower end",
         {withoutUUID(1, Rect(-9223372036854775808.0, -std::numeric_limits<double>::infinity(), 1440, 900))},
         "-9223372036854775808,-9223372036854775808:1440x900"},
        {"frame value that is no number", {withoutUUID(1, Rect(std::nan(""), 0, 1440, 900))}, "0,0:1440x900"},
        {"uncounted screen left out",
         {DisplaySpec{std::nullopt, uuidC, Rect(-5000, 0, 100, 100)}, withUUID(2, uuidA, Rect(0, 0, 1440, 900))},
         uuidA},
        {"real display number counts", {DisplaySpec{Value(2.0), uuidB, Rect(0, 0, 1440, 900)}}, uuidB},
        {"a real display number is truncated, not rounded",
         {DisplaySpec{Value(2.7), uuidB, Rect(0, 0, 1440, 900)}, withUUID(3, uuidC, Rect(1440, 0, 1000, 800))},
         uuidB + "|" + uuidC},
    };
    for (const SignatureCase& c : cases) {
        sim::SimDesktop desktop;
        desktop.setDisplays(c.displays);
        EXPECT_EQ(MonitorSignature::current(desktop.platform().screens), c.expected) << c.description;
    }
}

// Each call reads the screens anew. Moving B to x = -1920 puts it first, and C added at x = 1440
// lands last.
TEST(MonitorSignature, RearrangingOrConnectingChangesTheNextSignature) {
    sim::SimDesktop desktop;
    desktop.setDisplays({withUUID(1, uuidA, Rect(0, 0, 1440, 900)), withUUID(2, uuidB, Rect(1440, 0, 1920, 1080))});
    auto& screens = desktop.platform().screens;
    EXPECT_EQ(MonitorSignature::current(screens), uuidA + "|" + uuidB);

    desktop.setDisplays({withUUID(1, uuidA, Rect(0, 0, 1440, 900)), withUUID(2, uuidB, Rect(-1920, 0, 1920, 1080))});
    EXPECT_EQ(MonitorSignature::current(screens), uuidB + "|" + uuidA);

    desktop.addDisplay(withUUID(3, uuidC, Rect(1440, 0, 1000, 800)));
    EXPECT_EQ(MonitorSignature::current(screens), uuidB + "|" + uuidA + "|" + uuidC);
}

}  // namespace
}  // namespace varonel
