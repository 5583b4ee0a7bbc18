// The data's codes in the pages' addresses. A code is named as typed, as the command
// line's operands name it: upper-cased as the dialogs upper-case what is typed, so
// /report/state/ny is NY's report. Or exactly as the data holds it, after "=": the state
// written "ny" is /report/state/=ny. In the exact form the segment holds the code's
// characters (a control byte as its code page glyph) with "%", "/", "." and a NUL byte
// written "%25", "%2F", "%2E" and "%00", and is percent-encoded once more as a segment of
// the address: "N/" is /report/state/=N%252F. The links of the pages name each code as
// typed where that reads back as the code, and exactly otherwise, so every link reaches
// the code it shows.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace ona::web {

// The address segment (percent-encoded, for a link) that names the code (code page 437).
std::string codeSegment(std::string_view code);

// The code (code page 437) that a decoded segment names; none when its exact form is
// malformed (an escape that is not "%" and two hex digits, text that is not UTF-8, a
// character code page 437 lacks).
std::optional<std::string> segmentCode(std::string_view segment);

}  // namespace ona::web
