/*
 * Converts between rectangles and the bounds dictionaries of the window list, whose four numbers
 * are keyed "X", "Y", "Width" and "Height".
 */
#include "Platform/WindowServer.h"

namespace varonel::platform {

std::optional<Rect> WindowServer::rectFromDictionary(const Value& bounds) {
    if (bounds.asDictionary() == nullptr) {
        return std::nullopt;
    }
    double numbers[4] = {};
    const char* keys[4] = {"X", "Y", "Width", "Height"};
    // Any of the four keys that is absent or not a number rejects the whole dictionary, so a
    // partial rectangle is never built; other keys are ignored.
    for (int i = 0; i < 4; ++i) {
        const Value* member = bounds.member(keys[i]);
        const std::optional<double> number = member ? member->asNumber() : std::nullopt;
        if (!number) {
            return std::nullopt;
        }
        numbers[i] = *number;
    }
    return Rect(numbers[0], numbers[1], numbers[2], numbers[3]);
}

Value WindowServer::dictionaryFromRect(const Rect& rect) {
    return Value::Dictionary{
        {"X", rect.origin.x}, {"Y", rect.origin.y}, {"Width", rect.size.width}, {"Height", rect.size.height}};
}

}  // namespace varonel::platform
