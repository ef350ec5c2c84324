// Scenario files: the parser turns any text into commands or into an error naming a line of the
// text (which varonel-sim reports with exit status 2); it never fails otherwise.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <variant>

#include "FuzzSupport.h"
#include "ScenarioParser.h"

using namespace varonel;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text = fuzz::bytesOf(data, size);
    const auto parsed = scenario::ScenarioParser::parse(text);
    if (const auto* error = std::get_if<scenario::ParseError>(&parsed)) {
        const auto lines = static_cast<int>(std::count(text.begin(), text.end(), '\n')) + 1;
        if (error->line < 0 || error->line > lines) {
            fuzz::fail("a parse error names a line the text does not have");
        }
        if (error->message.empty()) {
            fuzz::fail("a parse error says nothing");
        }
    }
    return 0;
}
