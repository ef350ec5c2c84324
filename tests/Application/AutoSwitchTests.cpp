/*
 * Checks the order in which AutoSwitch::resolveTarget picks a layout. A default id found among the
 * current layouts wins, then an auto-remembered layout taken as given, then a last-used id found
 * among the current layouts, else none. Each case names its rule in a description that is printed
 * when it fails.
 */
#include <gtest/gtest.h>

#include "Application/AutoSwitch.h"

namespace varonel {
namespace {

Layout layoutNamed(std::string name) {
    // Only the id and name vary between layouts built here. A fresh Uuid::random() per call keeps
    // the named layouts apart; only a copy, as with firstAgain, shares an id.
    return Layout{Uuid::random(), std::move(name), "A|B", {}, {}, std::nullopt, {}, {}, {}};
}

TEST(AutoSwitch, DefaultThenAutoRememberedThenLastUsed) {
    const Layout first = layoutNamed("first");
    const Layout second = layoutNamed("second");
    const Layout remembered = layoutNamed("remembered");
    const Layout deleted = layoutNamed("deleted");
    // Same id as `first`, later in the list: the first match in list order wins.
    Layout firstAgain = first;
    firstAgain.name = "first again";
    const std::vector<Layout> current{first, second, firstAgain};

    // One row of inputs and the expected pick; std::nullopt stands for an unset id or layout, or
    // for no pick.
    struct Case {
        const char* description;
        std::optional<Uuid> defaultID;
        std::optional<Layout> autoRemembered;
        std::optional<Uuid> lastUsedID;
        std::optional<Layout> expected;
    };
    const Case cases[] = {
        {"a valid default beats a valid last-used layout", second.id, std::nullopt, first.id, second},
        {"an auto-remembered layout never outranks a valid default", second.id, remembered, std::nullopt, second},
        {"the first layout with the default id in list order", first.id, std::nullopt, std::nullopt, first},
        {"a deleted default falls to the auto-remembered layout", deleted.id, remembered, second.id, remembered},
        {"the auto-remembered layout is taken as given, not looked up", std::nullopt, remembered, std::nullopt,
         remembered},
        {"a deleted default without auto-remembered layout falls to the last used", deleted.id, std::nullopt, second.id,
         second},
        {"a last-used id not among the current layouts gives none", std::nullopt, std::nullopt, deleted.id,
         std::nullopt},
        {"nothing set gives none", std::nullopt, std::nullopt, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(AutoSwitch::resolveTarget(c.defaultID, c.autoRemembered, c.lastUsedID, current), c.expected)
            << c.description;
    }
    // With an empty current list, a default and a last-used id that would both match give none,
    // since ids are only looked up, never taken as given.
    EXPECT_EQ(AutoSwitch::resolveTarget(first.id, std::nullopt, first.id, {}), std::nullopt);
}

}  // namespace
}  // namespace varonel
