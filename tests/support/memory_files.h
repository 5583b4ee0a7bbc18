// Files held in memory, for the tests and fuzz targets: a small tree of directories,
// files and symbolic links that behaves as the POSIX calls do for what the program asks
// of them, and that can be told to fail any call with a chosen errno value, once or
// from the nth call on (a full disk, a failing fsync or rename).
//
// The modelled user is an ordinary one (uid 1000, gid 1000, umask 022) unless made the
// superuser, whom permission bits do not bind. Permissions are checked for reading and
// writing a file and for changing a directory's names (its write bit); search
// permission on directories is not modelled.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files.h"

namespace ona::platform {

// The calls of Files and of its open files, to name one to fail.
enum class FileCall {
  kOpen,  // openForReading
  kStatus,
  kRead,
  kCreate,  // createNew
  kCreateTemporary,
  kWrite,
  kSetOwner,
  kSetPermissions,
  kSync,
  kClose,
  kLinkStatus,
  kReadLink,
  kMayWrite,
  kRename,
  kRemove,
  kSyncDirectory,
  kRemoveOnFatalSignal,
  kCreateUnnamed,
  kOpenExisting,
  kPathStatus,  // Files::status
  kLink,        // WritableFile::link
  kCreateTemporaryDirectory,
  kRemoveDirectory,
  kHardLink,
};

// A call that fails with `error`: the nth call of its kind from the time it is given
// (counting from 1), or with `onward` that one and every later one. With a name, only
// the calls on a file of that name (the last component of its path; for rename and hardLink, of
// either path) count.
struct FileFault {
  // The nth call fails, the others go through.
  static FileFault once(FileCall call, int error, int nth = 1) {
    return {call, error, nth, false, {}};
  }
  // The nth call and every one after it fail.
  static FileFault from(FileCall call, int error, int nth = 1) {
    return {call, error, nth, true, {}};
  }
  // Only calls on a file of this name count.
  FileFault on(std::string fileName) const {
    FileFault named = *this;
    named.name = std::move(fileName);
    return named;
  }

  FileCall call;
  int error;
  int nth;
  bool onward;
  std::string name;
};

class MemoryFiles : public Files {
 public:
  static constexpr uid_t kUser = 1000;
  static constexpr gid_t kGroup = 1000;

  // Holds the directories "/" and "/tmp".
  MemoryFiles();
  ~MemoryFiles() override;

  // Faults.
  void fail(FileFault fault);
  // How many calls of this kind were made (failed ones too).
  int calls(FileCall call) const;

  void setSuperuser(bool superuser) { superuser_ = superuser; }
  void setUmask(mode_t umask) { umask_ = umask; }
  // Whether createUnnamed makes files (as on most Linux file systems) or gives
  // EOPNOTSUPP (as where a file system has no O_TMPFILE).
  void setUnnamedFiles(bool supported) { unnamedFiles_ = supported; }

  // The tree as a test sets it up and looks at it: never counted, never failed, and
  // not bound by permissions. A path names its links themselves, not their files,
  // except for writeFile and contents. Parents must exist. New files and directories
  // get these permission bits less the umask, as from open(2) and mkdir(2).
  void writeFile(const std::filesystem::path& path, std::string_view bytes,
                 mode_t permissions = 0666);
  // A file's bytes (through links); throws std::runtime_error if there is no such file.
  std::string contents(const std::filesystem::path& path) const;
  void makeDirectory(const std::filesystem::path& path, mode_t permissions = 0777);
  void makeLink(const std::filesystem::path& path, const std::filesystem::path& text);
  // A file that is neither a regular file nor a directory (a device, a FIFO): written by
  // openExisting only, each write appended to what contents() gives; a terminal if said.
  void makeSpecial(const std::filesystem::path& path, bool terminal = false);
  // Removes a name, and everything below it if it is a directory.
  void erase(const std::filesystem::path& path);
  void changePermissions(const std::filesystem::path& path, mode_t permissions);
  void changeOwner(const std::filesystem::path& path, uid_t owner, gid_t group);
  // The status of the name itself; nothing if there is no such name.
  std::optional<FileStatus> statusOf(const std::filesystem::path& path) const;
  // The names in a directory, sorted.
  std::vector<std::string> list(const std::filesystem::path& directory) const;
  // The files that a fatal signal would remove now.
  std::vector<std::string> removalsOnFatalSignal() const;

  int openForReading(const std::filesystem::path& path,
                     std::unique_ptr<ReadableFile>& file) override;
  int createNew(const std::filesystem::path& path, mode_t permissions,
                std::unique_ptr<WritableFile>& file) override;
  int createTemporary(std::string& pattern, std::unique_ptr<WritableFile>& file) override;
  int createUnnamed(const std::filesystem::path& directory, mode_t permissions,
                    std::unique_ptr<WritableFile>& file) override;
  int openExisting(const std::filesystem::path& path, std::unique_ptr<WritableFile>& file) override;
  int status(const std::filesystem::path& path, FileStatus& status) override;
  int linkStatus(const std::filesystem::path& path, FileStatus& status) override;
  int readLink(const std::filesystem::path& path, std::filesystem::path& text) override;
  int mayWrite(const std::filesystem::path& path) override;
  int hardLink(const std::filesystem::path& existing, const std::filesystem::path& name) override;
  int rename(const std::filesystem::path& from, const std::filesystem::path& to) override;
  int remove(const std::filesystem::path& path) override;
  int syncDirectory(const std::filesystem::path& path) override;
  int createTemporaryDirectory(std::string& pattern) override;
  int removeDirectory(const std::filesystem::path& path) override;
  int removeOnFatalSignal(const std::filesystem::path& path) override;
  void keepOnFatalSignal(const std::filesystem::path& path) override;

 private:
  // What a file or link is: its status, a file's bytes or a link's text.
  struct Node {
    FileStatus status;
    std::string bytes;
    bool terminal = false;
  };
  using NodePtr = std::shared_ptr<Node>;
  class OpenToRead;
  class OpenToWrite;

  // The fault this call is to give, if any; counts the call.
  int faultFor(FileCall call, const std::filesystem::path& path,
               const std::filesystem::path& otherPath = {});
  // Whether the user may read (4) or write (2) the node.
  bool permits(const Node& node, mode_t bits) const;
  struct Found {
    int error = 0;
    std::string path;  // the name found, links on the way followed
    NodePtr node;      // null when the last name is missing
  };
  // Looks a path up, following the links on its way and the last one too if asked. A
  // missing last name gives no error and no node, with the path where it would be.
  Found find(const std::filesystem::path& path, bool followLast) const;
  // The directory a new name goes in, which the user must be able to write.
  Found parentToChange(const std::filesystem::path& path) const;
  NodePtr makeNode(FileStatus::Type type, mode_t permissions) const;
  // A change of the node's status, and of its bytes too if said: its times are the next
  // count of changes.
  void touch(Node& node, bool bytes) const;
  NodePtr existing(const std::filesystem::path& path, bool followLast) const;
  // Replaces the pattern's "XXXXXX" with letters that name nothing in the directory yet;
  // EINVAL for a pattern without them.
  int nameTemporary(std::string& pattern, const std::string& directory);

  struct ArmedFault {
    FileFault fault;
    int seen = 0;
  };
  std::map<std::string, NodePtr> nodes_;  // by their full names, "/" the root
  std::vector<ArmedFault> faults_;
  std::map<FileCall, int> calls_;
  std::set<std::string> removals_;
  bool superuser_ = false;
  mode_t umask_ = 022;
  unsigned long temporaryCount_ = 0;
  mutable std::uint64_t lastInode_ = 0;
  mutable std::int64_t clock_ = 0;  // changes made, the in-memory times
  bool unnamedFiles_ = true;
};

}  // namespace ona::platform
