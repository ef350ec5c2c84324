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

// Names come from other programs and may hold anything. Both forms below are valid UTF-8: a byte
// that starts no well-formed sequence, or a sequence cut short, becomes U+FFFD, and a control
// character shows as "\x1b" (C0 and DEL) or "\u0085" (C1).

// The text as the terminal may show it: no control character is left but the line feed.
std::string forTerminal(std::string_view text);

// The text as content or attribute value of an XML 1.0 document: the characters XML gives a meaning
// escaped, tab, line feed and carriage return as character references, and U+FFFE and U+FFFF, which
// XML does not allow, shown as "\ufffe" and "\uffff".
std::string escapeXML(std::string_view text);

// The text in double quotes as a scenario file writes it, so that it can be copied into one.
std::string quoted(std::string_view text);

// Width in characters, not bytes, so that names with accents line up.
std::size_t displayWidth(std::string_view text);

// Rows as columns padded to their widest cell, two spaces apart, each line indented by two; the
// cells as the terminal shows them.
std::vector<std::string> table(const std::vector<std::vector<std::string>>& rows);

// The bytes in base64, for data embedded in a picture.
std::string base64(std::string_view bytes);

}  // namespace varonel::scenario::ReportText
