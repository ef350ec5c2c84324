#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace varonel::testing {

// The file's bytes as they are; empty when it cannot be read.
inline std::string fileContents(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

inline void writeFile(const std::filesystem::path& path, const std::string& contents) {
    std::ofstream(path, std::ios::binary) << contents;
}

}  // namespace varonel::testing
