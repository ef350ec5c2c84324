#pragma once

#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "Models/Layout.h"

namespace varonel::fuzz {

inline std::string_view bytesOf(const std::uint8_t* data, std::size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

// A broken property: libFuzzer keeps the input that led here as a crasher.
[[noreturn]] inline void fail(const char* what) {
    std::fprintf(stderr, "fuzz property broken: %s\n", what);
    std::abort();
}

// Equal down to the bits of every number, so that -0 and 0 or two NaN payloads count as different.
inline bool sameBits(const PositionsMap& left, const PositionsMap& right) {
    if (left.size() != right.size()) {
        return false;
    }
    for (auto l = left.begin(), r = right.begin(); l != left.end(); ++l, ++r) {
        if (l->first != r->first || l->second.size() != r->second.size()) {
            return false;
        }
        for (std::size_t frame = 0; frame < l->second.size(); ++frame) {
            const NormalizedFrame& a = l->second[frame];
            const NormalizedFrame& b = r->second[frame];
            if (a.size() != b.size()) {
                return false;
            }
            for (std::size_t index = 0; index < a.size(); ++index) {
                if (std::bit_cast<std::uint32_t>(a[index]) != std::bit_cast<std::uint32_t>(b[index])) {
                    return false;
                }
            }
        }
    }
    return true;
}

// A folder of the fuzzer's own under the system's temporary directory, removed when the process ends
// normally. One per process, so that parallel fuzzing jobs do not share database files.
class ScratchFolder {
public:
    ScratchFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "varonel-fuzz-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) {
            fail("cannot create a scratch folder");
        }
        path_ = pattern;
    }
    ~ScratchFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

}  // namespace varonel::fuzz
