#include "platform/link_target.h"

#include <cerrno>
#include <cstring>

#include "platform/text_file.h"

namespace ona::platform {
namespace {

// Links followed before the chain counts as a loop, as the kernel counts them.
constexpr int kMaxLinks = 40;
constexpr const char* kDanglingLink = "it is a symbolic link to a missing file";

}  // namespace

LinkTarget followLinks(Files& files, const std::filesystem::path& given, const std::string& name) {
  std::filesystem::path path = given;
  for (int links = 0;; ++links) {
    if (ownDescriptor(path)) return {path, true};
    FileStatus info;
    if (const int error = files.linkStatus(path, info)) {
      // No such file yet, or no such directory: creating the new file says which.
      if (links == 0) return {path};
      if (error == ENOENT) throw FileError(name, "write", kDanglingLink);
      throw FileError(name, "write", std::strerror(error));
    }
    if (info.type != FileStatus::Type::kSymbolicLink) return {path};
    if (links == kMaxLinks) throw FileError(name, "write", std::strerror(ELOOP));
    std::filesystem::path text;
    if (const int error = files.readLink(path, text)) {
      throw FileError(name, "write", std::strerror(error));
    }
    path = text.is_absolute() ? text : path.parent_path() / text;
  }
}

}  // namespace ona::platform
