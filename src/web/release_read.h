// Reading a release of the data files, beside the one being served. The data
// directory's path is resolved anew at every look, so that a symbolic link swapped to
// another directory changes every file at once; only regular files are taken, opened
// without waiting (a FIFO or a device in the directory holds nothing up) and read no
// further than the most that each can hold.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "platform/files.h"
#include "web/snapshot.h"

namespace ona::web {

// The most bytes each watched file may hold: MASTER.TR and MASTER.SVC 32,767 lines (the
// most their tables count) of 255 characters and CR LF; DETAIL.TR 1 GiB; INTRO 16 MiB.
inline constexpr std::uint64_t kLargestMaster = std::uint64_t{32767} * 257;
inline constexpr std::array<std::uint64_t, kWatchedFiles.size()> kLargestFiles = {
    kLargestMaster, kLargestMaster, std::uint64_t{1} << 30, std::uint64_t{16} << 20};

// The directory with every symbolic link on its path followed, through `files`: 0, or
// the errno that stopped it (ELOOP past 40 links).
int resolveDirectory(platform::Files& files, const std::filesystem::path& directory,
                     std::filesystem::path& resolved);

// The directory resolved and its watched files looked at (stat, links followed). A
// directory that cannot be resolved is looked at as it is named.
ReleaseStamp stampRelease(platform::Files& files, const std::filesystem::path& directory);

// Why a release cannot be used: the file that stops it, what is wrong with it as a
// running server's notice says it ("cannot be opened: No such file or directory",
// "is not a regular file"; UTF-8), and the message the program gives for it at start
// ("ona-tariff: cannot open DETAIL.TR: ...", as the command line gives it).
struct ReleaseFault {
  std::string file;
  std::string reason;
  std::string message;
};

// Reads and loads the release that `stamp` looked at, naming its files as in
// `directory`. None, with `fault` set, when the release cannot be used; none with
// `fault` left empty when the files changed while they were read.
std::shared_ptr<const Snapshot> readRelease(platform::Files& files,
                                            const std::filesystem::path& directory,
                                            const ReleaseStamp& stamp,
                                            std::optional<ReleaseFault>& fault);

}  // namespace ona::web
