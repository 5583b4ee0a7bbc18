// The texts of HTTP and HTML as the web view reads and writes them: request targets
// taken apart and decoded (and their absolute form), text escaped for HTML, path segments
// encoded for links, the header of a stale release.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ona::web {

// A request target ("/report/state/NY.csv?x=1") taken apart: the path's segments
// percent-decoded, the query's name=value pairs decoded as a form sends them ("+" is a
// space). Nothing when the target is malformed: it does not start with "/", an escape is
// not "%" and two hex digits, a decoded segment is "." or "..", holds a "/", a NUL or
// another control character, or a decoded text is not UTF-8.
struct Target {
  std::vector<std::string> segments;  // "/" gives none; "/a/" gives "a" and ""
  std::vector<std::pair<std::string, std::string>> query;
};
std::optional<Target> parseTarget(std::string_view target);

// The value of the first query pair with the name; empty when there is none.
std::string queryValue(const Target& target, std::string_view name);

// UTF-8 text with &, <, >, " and ' as character references: safe in an element and in a
// quoted attribute.
std::string escapeHtml(std::string_view text);
void appendEscapedHtml(std::string& out, std::string_view text);

// A path segment for a link: every byte but the unreserved ones (RFC 3986: letters,
// digits, "-", ".", "_", "~") as "%XX"; "." and ".." are encoded whole.
std::string encodeSegment(std::string_view text);

// The path and query of a target in the absolute form ("http://HOST/PATH?Q", any case of
// the scheme), which a server takes as it takes "/PATH?Q" ("/" when it has no path); any
// other target as it is.
std::string originForm(std::string_view target);

// The value of the X-Ona-Release header of a stale release: "stale; reason=" and the
// notice as a quoted string in printable ASCII (any other byte as "?"), cut after 300
// characters with "..." to show it.
std::string releaseHeader(std::string_view notice);

// Whether the bytes are well-formed UTF-8.
bool isUtf8(std::string_view text);

}  // namespace ona::web
