#pragma once

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

// Text helpers the reporter's tables and pictures share.
namespace varonel::scenario::ReportText {

// Virtual time in seconds.
double seconds(std::chrono::nanoseconds at);

// Three places at most; what rounds to a whole number prints as one.
std::string number(double value);

// The text with the characters XML gives a meaning escaped.
std::string escapeXML(std::string_view text);

// Width in characters, not bytes, so that names with accents line up.
std::size_t displayWidth(std::string_view text);

// Rows as columns padded to their widest cell, two spaces apart, each line indented by two.
std::vector<std::string> table(const std::vector<std::vector<std::string>>& rows);

// The bytes in base64, for data embedded in a picture.
std::string base64(std::string_view bytes);

}  // namespace varonel::scenario::ReportText
