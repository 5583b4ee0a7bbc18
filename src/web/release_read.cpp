#include "web/release_read.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <deque>
#include <vector>

#include "check/check.h"
#include "exports/failure.h"
#include "text/cp437.h"

namespace ona::web {
namespace {

constexpr int kMostLinks = 40;
constexpr std::size_t kIntro = 3;  // INTRO's place in kWatchedFiles

// What stopped a file's reading.
struct Problem {
  enum class Kind { kNone, kOpen, kRead, kNotRegular, kTooLarge };
  Kind kind = Kind::kNone;
  int error = 0;
};

Problem checkType(const platform::FileStatus& status, std::uint64_t largest) {
  using Type = platform::FileStatus::Type;
  if (status.type == Type::kDirectory) return {Problem::Kind::kRead, EISDIR};
  if (status.type != Type::kRegular) return {Problem::Kind::kNotRegular, 0};
  if (status.size > largest) return {Problem::Kind::kTooLarge, 0};
  return {};
}

// The file's bytes, when it is a regular file of at most `largest` bytes. It is looked
// at before it is opened, so that a FIFO or a device is never opened, and opened without
// waiting, so that one put in its place meanwhile is not waited for; and it is read no
// further than one byte past `largest`, whatever it has grown to.
Problem readDataFile(platform::Files& files, const std::filesystem::path& path,
                     std::uint64_t largest, std::shared_ptr<const platform::FileBytes>& out) {
  platform::FileStatus status;
  if (const int error = files.status(path, status)) return {Problem::Kind::kOpen, error};
  if (const Problem wrong = checkType(status, largest); wrong.kind != Problem::Kind::kNone) {
    return wrong;
  }
  std::unique_ptr<platform::ReadableFile> file;
  if (const int error = files.openWithoutWaiting(path, file)) return {Problem::Kind::kOpen, error};
  if (const int error = file->status(status)) return {Problem::Kind::kRead, error};
  if (const Problem wrong = checkType(status, largest); wrong.kind != Problem::Kind::kNone) {
    return wrong;
  }
  const std::size_t most = static_cast<std::size_t>(largest) + 1;
  std::size_t capacity = std::min(static_cast<std::size_t>(status.size) + 1, most);
  auto bytes = std::make_shared<platform::FileBytes>();
  bytes->data = std::make_unique_for_overwrite<char[]>(capacity + 1);
  std::size_t used = 0;
  for (;;) {
    if (used == capacity) {
      if (capacity == most) return {Problem::Kind::kTooLarge, 0};
      const std::size_t larger = std::min(capacity * 2, most);
      auto grown = std::make_unique_for_overwrite<char[]>(larger + 1);
      std::memcpy(grown.get(), bytes->data.get(), used);
      bytes->data = std::move(grown);
      capacity = larger;
    }
    std::size_t got = 0;
    if (const int error = file->read(bytes->data.get() + used, capacity - used, got)) {
      return {Problem::Kind::kRead, error};
    }
    if (got == 0) break;
    used += got;
  }
  bytes->data[used] = '\0';
  bytes->size = used;
  out = std::move(bytes);
  return {};
}

// 8421119 as "8,421,119".
std::string withCommas(std::uint64_t number) {
  std::string digits = std::to_string(number);
  for (std::size_t at = digits.size(); at > 3; at -= 3) digits.insert(at - 3, ",");
  return digits;
}

ReleaseFault faultOf(const std::string& name, const Problem& problem, std::uint64_t largest) {
  switch (problem.kind) {
    case Problem::Kind::kOpen:
    case Problem::Kind::kRead: {
      const bool open = problem.kind == Problem::Kind::kOpen;
      const std::string why = std::strerror(problem.error);
      return {name, std::string(open ? "cannot be opened: " : "cannot be read: ") + why,
              std::string("ona-tariff: ") +
                  platform::FileError(name, open ? "open" : "read", why).what()};
    }
    case Problem::Kind::kNotRegular:
      return {name, "is not a regular file", "ona-tariff: " + name + " is not a regular file"};
    case Problem::Kind::kTooLarge:
    case Problem::Kind::kNone:
      break;
  }
  const std::string reason =
      "is larger than " + withCommas(largest) + " bytes, the most that it can hold";
  return {name, reason, "ona-tariff: " + name + " " + reason};
}

// A finding's text without what it does to the interactive program, which a running
// server does not do: "...: the program will not start (lines 1 to 9 must have it)"
// is "... (lines 1 to 9 must have it)".
std::string withoutConsequence(std::string text) {
  constexpr std::string_view kWontStart = "the program will not start";
  const std::size_t at = text.find(kWontStart);
  if (at == std::string::npos) return text;
  std::size_t from = at;
  while (from > 0 && (text[from - 1] == ' ' || text[from - 1] == ':' || text[from - 1] == ';')) {
    --from;
  }
  text.erase(from, at + kWontStart.size() - from);
  return text;
}

// The fault of a release that fails the start-up load: the first finding of the full
// check that stops the program, which names its line and column (not the load's, which
// names the line only).
ReleaseFault loadFault(SnapshotFiles& files, const std::string& message) {
  const std::vector<check::Finding> findings = check::checkDataFiles(files, files.directory());
  const auto stops = std::find_if(findings.begin(), findings.end(), [](const check::Finding& f) {
    return check::kindInfo(f.kind).stopsStartUp;
  });
  if (stops == findings.end()) {
    constexpr std::string_view kPrefix = "ona-tariff: ";
    return {
        "",
        "cannot be used: " + message.substr(message.rfind(kPrefix, 0) == 0 ? kPrefix.size() : 0),
        message};
  }
  std::string reason = "cannot be used";
  if (stops->line > 0) {
    reason +=
        " at line " + std::to_string(stops->line) + ", column " + std::to_string(stops->column);
  }
  reason += ": " + withoutConsequence(text::cp437ToUtf8(stops->text));
  return {stops->file, reason, message};
}

}  // namespace

int resolveDirectory(platform::Files& files, const std::filesystem::path& directory,
                     std::filesystem::path& resolved) {
  std::filesystem::path done = directory.root_path();
  const std::filesystem::path relative = directory.relative_path();
  std::deque<std::filesystem::path> todo(relative.begin(), relative.end());
  int links = 0;
  while (!todo.empty()) {
    const std::filesystem::path part = todo.front();
    todo.pop_front();
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      if (done.empty() || done.filename() == "..") {
        done /= "..";
      } else if (done != done.root_path()) {
        done = done.parent_path();
      }
      continue;
    }
    const std::filesystem::path next = done / part;
    platform::FileStatus status;
    if (const int error = files.linkStatus(next, status)) return error;
    if (status.type != platform::FileStatus::Type::kSymbolicLink) {
      done = next;
      continue;
    }
    if (++links > kMostLinks) return ELOOP;
    std::filesystem::path text;
    if (const int error = files.readLink(next, text)) return error;
    if (text.is_absolute()) done = text.root_path();
    const std::filesystem::path rest = text.relative_path();
    todo.insert(todo.begin(), rest.begin(), rest.end());
  }
  resolved = done.empty() ? std::filesystem::path(".") : done;
  return 0;
}

ReleaseStamp stampRelease(platform::Files& files, const std::filesystem::path& directory) {
  ReleaseStamp stamp;
  stamp.directoryError = resolveDirectory(files, directory, stamp.directory);
  if (stamp.directoryError != 0) stamp.directory = directory;
  for (std::size_t i = 0; i < kWatchedFiles.size(); ++i) {
    platform::FileStatus status;
    FileStamp& file = stamp.files[i];
    if (const int error = files.status(stamp.directory / kWatchedFiles[i], status)) {
      file.error = error;
      continue;
    }
    file.device = status.device;
    file.inode = status.inode;
    file.size = status.size;
    file.modified = status.modified;
    file.changed = status.changed;
  }
  return stamp;
}

std::shared_ptr<const Snapshot> readRelease(platform::Files& files,
                                            const std::filesystem::path& directory,
                                            const ReleaseStamp& stamp,
                                            std::optional<ReleaseFault>& fault) {
  fault.reset();
  auto snapshot = std::make_shared<Snapshot>(directory);
  snapshot->stamp = stamp;
  std::optional<ReleaseFault> first;  // in the order the program reads the files
  for (std::size_t i = 0; i < kWatchedFiles.size(); ++i) {
    const std::string name = kWatchedFiles[i];
    std::shared_ptr<const platform::FileBytes> bytes;
    const Problem problem = readDataFile(files, stamp.directory / name, kLargestFiles[i], bytes);
    switch (problem.kind) {
      case Problem::Kind::kNone:
        snapshot->files.add(name, std::move(bytes));
        continue;
      case Problem::Kind::kOpen:
      case Problem::Kind::kRead:
        // The program needs the three data files; INTRO's page says what became of it.
        snapshot->files.addError(name, problem.error);
        if (i == kIntro) continue;
        break;
      case Problem::Kind::kNotRegular:
      case Problem::Kind::kTooLarge:
        break;
    }
    if (!first) first = faultOf(name, problem, kLargestFiles[i]);
  }
  if (stampRelease(files, directory) != stamp) return nullptr;
  if (first) {
    fault = std::move(first);
    return nullptr;
  }
  try {
    snapshot->loaded = std::make_unique<exports::Session>(snapshot->files, directory);
  } catch (const exports::Failure& failure) {
    fault = loadFault(snapshot->files, failure.message);
    return nullptr;
  }
  return snapshot;
}

}  // namespace ona::web
