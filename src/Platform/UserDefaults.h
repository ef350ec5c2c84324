#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "Platform/Value.h"

namespace varonel::platform {

class UserDefaults {
public:
    virtual ~UserDefaults() = default;

    virtual std::optional<Value> object(const std::string& key) = 0;
    // A Boolean or a number reads as its truth, and the texts "true", "YES" and "1" as true;
    // anything else (other texts included), or no value, as false.
    virtual bool boolForKey(const std::string& key) = 0;
    // A number reads as its integer part; anything else, or no value, as 0.
    virtual std::int64_t integerForKey(const std::string& key) = 0;
    virtual void setBool(bool value, const std::string& key) = 0;
};

}  // namespace varonel::platform
