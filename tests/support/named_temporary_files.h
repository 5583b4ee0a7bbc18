// The system's files as on a file system without unnamed files (O_TMPFILE): every call
// goes to the real one but createUnnamed, which gives EOPNOTSUPP. A report then keeps
// its temporary file under a name of its own, as it must where that is the only way.
#pragma once

#include <cerrno>

#include "platform/files.h"

namespace ona::platform {

class NamedTemporaryFiles : public Files {
 public:
  int openForReading(const std::filesystem::path& path,
                     std::unique_ptr<ReadableFile>& file) override {
    return real_.openForReading(path, file);
  }
  int createNew(const std::filesystem::path& path, mode_t permissions,
                std::unique_ptr<WritableFile>& file) override {
    return real_.createNew(path, permissions, file);
  }
  int createTemporary(std::string& pattern, std::unique_ptr<WritableFile>& file) override {
    return real_.createTemporary(pattern, file);
  }
  int createUnnamed(const std::filesystem::path&, mode_t, std::unique_ptr<WritableFile>&) override {
    return EOPNOTSUPP;
  }
  int openExisting(const std::filesystem::path& path,
                   std::unique_ptr<WritableFile>& file) override {
    return real_.openExisting(path, file);
  }
  int status(const std::filesystem::path& path, FileStatus& status) override {
    return real_.status(path, status);
  }
  int linkStatus(const std::filesystem::path& path, FileStatus& status) override {
    return real_.linkStatus(path, status);
  }
  int readLink(const std::filesystem::path& path, std::filesystem::path& text) override {
    return real_.readLink(path, text);
  }
  int mayWrite(const std::filesystem::path& path) override { return real_.mayWrite(path); }
  int rename(const std::filesystem::path& from, const std::filesystem::path& to) override {
    return real_.rename(from, to);
  }
  int remove(const std::filesystem::path& path) override { return real_.remove(path); }
  int syncDirectory(const std::filesystem::path& path) override {
    return real_.syncDirectory(path);
  }
  int removeOnFatalSignal(const std::filesystem::path& path) override {
    return real_.removeOnFatalSignal(path);
  }
  void keepOnFatalSignal(const std::filesystem::path& path) override {
    real_.keepOnFatalSignal(path);
  }

 private:
  Files& real_ = systemFiles();
};

}  // namespace ona::platform
