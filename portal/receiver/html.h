// The receiver's HTML: escaping of every value that came from outside, and
// the frame of its pages (UTF-8, no scripts, no outside resources).
#pragma once

#include <string>
#include <string_view>

namespace ruvoreviv::portal {

// UTF-8 text made safe for HTML text and for quoted attribute values;
// control characters are shown as signs and bytes that are not UTF-8 as
// the replacement character.
std::string escapeHtml(std::string_view text);

// A whole page: title and body are HTML already (escape what they hold).
std::string htmlPage(std::string_view title, std::string_view body);

// Percent-encodes a path segment (a game's name in a link).
std::string encodePathSegment(std::string_view text);

}  // namespace ruvoreviv::portal
