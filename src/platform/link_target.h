// The file a write to a name replaces: the name itself, or when it is a symbolic link the
// file at the end of its chain of links. Replacing that file, and not the link, keeps the
// links pointing at the new bytes, for a report's file and a release's data files alike.
#pragma once

#include <filesystem>
#include <string>

#include "platform/files.h"

namespace ona::platform {

struct LinkTarget {
  std::filesystem::path path;
  bool descriptor = false;  // a name of an open descriptor: written into, not replaced
};

// `given`, or the end of its chain of links, each relative one read from the directory of
// its link. A chain that ends at a missing file, or loops, is an error (a FileError for
// `name`, the file as the user names it): a new file would be made somewhere the user
// did not name. The chain stops at a name of one of the process's open descriptors
// (/dev/stdout leads to /proc/self/fd/1), whose link text is no file name to follow. A
// `given` that is not there at all is given back as it is.
LinkTarget followLinks(Files& files, const std::filesystem::path& given, const std::string& name);

}  // namespace ona::platform
