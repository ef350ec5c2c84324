// The identifier parser: it accepts exactly the 8-4-4-4-12 hexadecimal form, and what it accepts
// writes back as the same text in upper case.
#include <cctype>
#include <cstddef>
#include <cstdint>

#include "FuzzSupport.h"
#include "Models/Uuid.h"

using namespace varonel;

namespace {

// The property's own oracle, independent of Uuid::parse: 36 characters, which is
// 8+1+4+1+4+1+4+1+12, with dashes at 8, 13, 18 and 23 and hex digits everywhere else.
bool hasUuidForm(std::string_view text) {
    if (text.size() != 36) {
        return false;
    }
    for (std::size_t index = 0; index < text.size(); ++index) {
        const bool dash = index == 8 || index == 13 || index == 18 || index == 23;
        // The cast keeps bytes above 0x7f non-negative, because std::isxdigit is undefined for
        // negative values other than EOF.
        const unsigned char c = static_cast<unsigned char>(text[index]);
        // std::isxdigit accepts both cases, so mixed-case text such as "aBc…" must parse too.
        if (dash ? c != '-' : !std::isxdigit(c)) {
            return false;
        }
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input = fuzz::bytesOf(data, size);
    const std::optional<Uuid> parsed = Uuid::parse(input);
    // Checked both ways: nothing parses without the form, and nothing with the form is refused.
    if (parsed.has_value() != hasUuidForm(input)) {
        fuzz::fail(parsed ? "a text that is not a UUID was parsed" : "a UUID was refused");
    }
    if (!parsed) {
        return 0;
    }
    // Accepted text is only hex digits and dashes, so upper-casing changes just a–f.
    std::string upper(input);
    for (char& c : upper) {
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    if (parsed->toString() != upper) {
        fuzz::fail("a parsed UUID writes back as other text");
    }
    if (Uuid::parse(parsed->toString()) != parsed) {
        fuzz::fail("a written UUID parses as another");
    }
    return 0;
}
