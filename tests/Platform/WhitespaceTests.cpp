/*
 * Pins down what Whitespace::trimmed strips: space separators, including the no-break and
 * ideographic spaces, and tabs at either end. Line breaks, line and paragraph separators, the
 * zero-width space and inner runs stay. Each case carries its reason, which is streamed into any
 * failure message.
 */
#include <gtest/gtest.h>

#include <string>

#include "Platform/Whitespace.h"

namespace varonel::platform {
namespace {

struct TrimCase {
    const char* why;
    std::string text;
    std::string expected;
};

TEST(WhitespaceTest, TrimsSpaceSeparatorsAndTabsAtBothEndsOnly) {
    // Trimming stops at the first kept character from each end, so a space beyond a carriage
    // return survives; likewise an invalid byte ends trimming, though a space before it is still
    // removed.
    const TrimCase cases[] = {
        {"empty", "", ""},
        {"only spaces and tabs", " \t  \t", ""},
        {"plain spaces", "  Desk  ", "Desk"},
        {"inner spaces stay", "  Home  Office ", "Home  Office"},
        {"tabs", "\tDesk\t\t", "Desk"},
        {"no-break space", "\u00A0Desk\u00A0", "Desk"},
        {"ideographic space", "\u3000机\u3000", "机"},
        {"en quad to hair space, narrow and medium spaces", "\u2000\u200A\u202F\u205FDesk\u1680", "Desk"},
        {"line feed kept", "\nDesk\n", "\nDesk\n"},
        {"carriage return kept behind trimmed spaces", " \r Desk \r ", "\r Desk \r"},
        {"line and paragraph separators kept", "\u2028Desk\u2029", "\u2028Desk\u2029"},
        {"zero-width space is not a separator", "\u200BDesk\u200B", "\u200BDesk\u200B"},
        {"other text untouched", "Desk", "Desk"},
        {"multibyte text ending in a multibyte space", "Café\u00A0", "Café"},
        {"invalid bytes stop the trimming", " \xFF \xC2", "\xFF \xC2"},
    };
    for (const TrimCase& c : cases) {
        // A failing case prints its reason, so one table run still tells which rule broke.
        EXPECT_EQ(Whitespace::trimmed(c.text), c.expected) << c.why;
    }
}

}  // namespace
}  // namespace varonel::platform
