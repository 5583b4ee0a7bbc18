#include "web/data_store.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "check/check.h"
#include "exports/failure.h"
#include "text/cp437.h"

namespace ona::web {
namespace {

// A watched file's bytes in memory.
class BytesFile : public platform::ReadableFile {
 public:
  explicit BytesFile(std::shared_ptr<const platform::FileBytes> bytes) : bytes_(std::move(bytes)) {}

  int status(platform::FileStatus& status) override {
    status = {};
    status.type = platform::FileStatus::Type::kRegular;
    status.permissions = 0444;
    status.size = bytes_->size;
    return 0;
  }
  int read(char* into, std::size_t size, std::size_t& got) override {
    got = std::min(size, bytes_->size - position_);
    std::memcpy(into, bytes_->data.get() + position_, got);
    position_ += got;
    return 0;
  }

 private:
  std::shared_ptr<const platform::FileBytes> bytes_;
  std::size_t position_ = 0;
};

// The whole of a file, or the errno that stopped its reading.
int readWhole(platform::Files& files, const std::filesystem::path& path,
              std::shared_ptr<const platform::FileBytes>& out) {
  std::unique_ptr<platform::ReadableFile> file;
  if (const int error = files.openForReading(path, file)) return error;
  platform::FileStatus status;
  if (const int error = file->status(status)) return error;
  if (status.type == platform::FileStatus::Type::kDirectory) return EISDIR;
  std::string text;
  std::size_t got = 0;
  do {
    const std::size_t had = text.size();
    text.resize(had + (std::size_t{1} << 16));
    if (const int error = file->read(text.data() + had, text.size() - had, got)) return error;
    text.resize(had + got);
  } while (got > 0);
  auto bytes = std::make_shared<platform::FileBytes>();
  bytes->data = std::make_unique<char[]>(text.size() + 1);
  std::memcpy(bytes->data.get(), text.data(), text.size());
  bytes->size = text.size();
  out = std::move(bytes);
  return 0;
}

// The load's message on one line, without the program's name.
std::string oneLine(std::string message) {
  constexpr std::string_view kPrefix = "ona-tariff: ";
  if (message.rfind(kPrefix, 0) == 0) message.erase(0, kPrefix.size());
  std::string line;
  for (const char c : message) {
    const char out = c == '\n' ? ' ' : c;
    if (out == ' ' && (line.empty() || line.back() == ' ')) continue;
    line += out;
  }
  while (!line.empty() && line.back() == ' ') line.pop_back();
  return line;
}

}  // namespace

Stamps stampFiles(platform::Files& files, const std::filesystem::path& directory) {
  Stamps stamps;
  for (std::size_t i = 0; i < kWatchedFiles.size(); ++i) {
    platform::FileStatus status;
    FileStamp& stamp = stamps[i];
    if (const int error = files.status(directory / kWatchedFiles[i], status)) {
      stamp.error = error;
      continue;
    }
    stamp.device = status.device;
    stamp.inode = status.inode;
    stamp.size = status.size;
    stamp.modified = status.modified;
    stamp.changed = status.changed;
  }
  return stamps;
}

void SnapshotFiles::add(const std::string& name, std::shared_ptr<const platform::FileBytes> bytes) {
  entries_[name] = Entry{std::move(bytes), 0};
}

void SnapshotFiles::addError(const std::string& name, int error) {
  entries_[name] = Entry{nullptr, error};
}

const SnapshotFiles::Entry* SnapshotFiles::find(const std::filesystem::path& path) const {
  if (path.parent_path() != directory_) return nullptr;
  const auto found = entries_.find(path.filename().string());
  return found == entries_.end() ? nullptr : &found->second;
}

std::shared_ptr<const platform::FileBytes> SnapshotFiles::bytes(const std::string& name,
                                                                int& error) const {
  const auto found = entries_.find(name);
  if (found == entries_.end()) {
    error = ENOENT;
    return nullptr;
  }
  error = found->second.error;
  return found->second.bytes;
}

int SnapshotFiles::openForReading(const std::filesystem::path& path,
                                  std::unique_ptr<platform::ReadableFile>& file) {
  const Entry* entry = find(path);
  if (entry == nullptr) return ENOENT;
  if (entry->error != 0) return entry->error;
  file = std::make_unique<BytesFile>(entry->bytes);
  return 0;
}

int SnapshotFiles::createNew(const std::filesystem::path&, mode_t,
                             std::unique_ptr<platform::WritableFile>&) {
  return EROFS;
}
int SnapshotFiles::createTemporary(std::string&, std::unique_ptr<platform::WritableFile>&) {
  return EROFS;
}

int SnapshotFiles::createUnnamed(const std::filesystem::path&, mode_t,
                                 std::unique_ptr<platform::WritableFile>&) {
  return EROFS;
}
int SnapshotFiles::openExisting(const std::filesystem::path&,
                                std::unique_ptr<platform::WritableFile>&) {
  return EROFS;
}
// A snapshot holds no links: a name's file is the name itself.
int SnapshotFiles::status(const std::filesystem::path& path, platform::FileStatus& status) {
  return linkStatus(path, status);
}

int SnapshotFiles::linkStatus(const std::filesystem::path& path, platform::FileStatus& status) {
  if (path == directory_) {
    status = {};
    status.type = platform::FileStatus::Type::kDirectory;
    status.permissions = 0555;
    return 0;
  }
  const Entry* entry = find(path);
  if (entry == nullptr) return ENOENT;
  if (entry->error != 0) return entry->error;
  status = {};
  status.type = platform::FileStatus::Type::kRegular;
  status.permissions = 0444;
  status.size = entry->bytes->size;
  return 0;
}

int SnapshotFiles::readLink(const std::filesystem::path&, std::filesystem::path&) { return EINVAL; }
int SnapshotFiles::mayWrite(const std::filesystem::path&) { return EROFS; }
int SnapshotFiles::rename(const std::filesystem::path&, const std::filesystem::path&) {
  return EROFS;
}
int SnapshotFiles::remove(const std::filesystem::path&) { return EROFS; }
int SnapshotFiles::syncDirectory(const std::filesystem::path&) { return EROFS; }
int SnapshotFiles::removeOnFatalSignal(const std::filesystem::path&) { return 0; }
void SnapshotFiles::keepOnFatalSignal(const std::filesystem::path&) {}

DataStore::DataStore(platform::Files& files, std::filesystem::path directory)
    : files_(files), directory_(std::move(directory)) {
  std::shared_ptr<const Snapshot> snapshot;
  for (int tries = 1; !snapshot; ++tries) {
    ReadFailure failure;
    snapshot = read(stampFiles(files_, directory_), failure);
    if (!failure.message.empty()) throw exports::Failure{exports::kStatusTrouble, failure.message};
    if (!snapshot && tries == kReadTries) {
      throw exports::Failure{exports::kStatusTrouble,
                             "ona-tariff: the data files kept changing while they were read"};
    }
  }
  view_ = std::make_shared<const View>(View{std::move(snapshot), "", 1});
}

bool DataStore::upToDate(const Stamps& stamps) const {
  return stamps == view_->snapshot->stamps || (failed_ && stamps == *failed_);
}

std::shared_ptr<const View> DataStore::current() {
  const Stamps stamps = stampFiles(files_, directory_);
  {
    std::lock_guard lock(mutex_);
    if (upToDate(stamps)) return view_;
  }
  std::lock_guard reading(reading_);
  {
    std::lock_guard lock(mutex_);
    if (upToDate(stamps)) return view_;
  }
  ReadFailure failure;
  std::shared_ptr<const Snapshot> snapshot = read(stamps, failure);
  std::lock_guard lock(mutex_);
  if (snapshot) {
    failed_.reset();
    view_ = std::make_shared<const View>(View{std::move(snapshot), "", view_->generation + 1});
  } else if (!failure.message.empty()) {
    failed_ = stamps;
    view_ = std::make_shared<const View>(
        View{view_->snapshot,
             "The data files were changed and cannot be used, so these pages show the data as "
             "it was before. " +
                 failure.finding,
             view_->generation + 1});
  }
  // Neither: the files changed while they were read; the next request reads them again.
  return view_;
}

std::shared_ptr<const Snapshot> DataStore::read(const Stamps& stamps, ReadFailure& failed) const {
  auto snapshot = std::make_shared<Snapshot>(directory_);
  snapshot->stamps = stamps;
  for (const char* name : kWatchedFiles) {
    std::shared_ptr<const platform::FileBytes> bytes;
    if (const int error = readWhole(files_, directory_ / name, bytes)) {
      snapshot->files.addError(name, error);
    } else {
      snapshot->files.add(name, std::move(bytes));
    }
  }
  if (stampFiles(files_, directory_) != stamps) return nullptr;
  try {
    snapshot->loaded = std::make_unique<exports::Session>(snapshot->files, directory_);
  } catch (const exports::Failure& failure) {
    failed.message = failure.message;
    // The full check names the line and column of what stopped the load.
    const std::vector<check::Finding> findings = check::checkDataFiles(snapshot->files, directory_);
    const auto error = std::find_if(findings.begin(), findings.end(), [](const check::Finding& f) {
      return check::kindInfo(f.kind).stopsStartUp;
    });
    failed.finding = error != findings.end() ? text::cp437ToUtf8(check::findingLine(*error))
                                             : oneLine(failure.message);
    return nullptr;
  }
  return snapshot;
}

}  // namespace ona::web
