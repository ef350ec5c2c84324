#pragma once

#include <filesystem>
#include <system_error>
#include <vector>

namespace varonel::platform {

class FileManager {
public:
    virtual ~FileManager() = default;

    // The user domain's Application Support directories, most preferred first; may be empty.
    virtual std::vector<std::filesystem::path> applicationSupportDirectories() = 0;
    // Creates the directory and any missing parents; an existing directory is no error.
    virtual std::error_code createDirectory(const std::filesystem::path& path) = 0;
};

}  // namespace varonel::platform
