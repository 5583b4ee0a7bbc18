// REPORT.OUT, written safely: the report goes to a temporary file next to it, which
// replaces REPORT.OUT only once it is complete. An abandoned or failed report leaves
// the earlier REPORT.OUT as it was and no temporary file behind. Where the file system
// can, the temporary file has no name until the report is complete, so that not even a
// SIGKILL leaves it behind; elsewhere it has a name of its own, removed on a fatal signal.
//
// A new REPORT.OUT is readable and writable by all, less the umask. A REPORT.OUT that is
// there already keeps its permission bits (and its owner and group where the system lets
// us give them), and one the user may not write is not replaced at all. A REPORT.OUT that
// is a symbolic link stays one: the file at the end of its links is what the report
// replaces, and the temporary file is made beside that file.
//
// A target that is there and is not a regular file (a device such as /dev/null, a FIFO,
// a socket) or that names an open descriptor (/dev/stdout, /dev/fd/N) is written straight
// into, never replaced. A target that is one of the files the report must keep (the data
// files it reads), by any name or link, is refused before anything is made.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/byte_buffer.h"
#include "platform/files.h"
#include "platform/piece_writer.h"
#include "platform/text_file.h"

namespace ona::platform {

inline constexpr const char* kReportFileName = "REPORT.OUT";

class ReportFile {
 public:
  // Creates the temporary file for `directory`'s REPORT.OUT (or the file of that name);
  // throws FileError, naming the file as given, if it cannot, if the file may not be
  // written, if it is a directory or a link to a missing file, or if it is one of `kept`.
  ReportFile(Files& files, const std::filesystem::path& directory,
             const std::string& fileName = kReportFileName,
             std::span<const std::filesystem::path> kept = {});
  // Without commit(), removes the temporary file.
  ~ReportFile();
  ReportFile(const ReportFile&) = delete;
  ReportFile& operator=(const ReportFile&) = delete;

  // The bytes go out exactly as given (code page 437). Throws FileError on a write error.
  void write(std::string_view text) {
    checkUsable();
    buffer_.append(text);
    if (buffer_.size() >= pieceSize_) flush();
  }
  // Carriage return and line feed.
  void endLine() { write("\r\n"); }
  // The text and its line end.
  void writeLine(std::string_view text) {
    checkUsable();
    buffer_.appendLine(text);
    if (buffer_.size() >= pieceSize_) flush();
  }
  // A line rendered straight into the file's buffer: room for up to `size` bytes, which
  // the caller writes and then ends with endLineAt (as ByteBuffer's lineRoom and
  // endLineAt), with no other call between.
  char* lineRoom(std::size_t size) {
    checkUsable();
    return buffer_.lineRoom(size);
  }
  void endLineAt(char* end) {
    buffer_.endLineAt(end);
    if (buffer_.size() >= pieceSize_) flush();
  }
  // Writes out everything, syncs it and puts the file in place of REPORT.OUT, or of the
  // file its links lead to. Throws FileError if that fails or if that file may no longer
  // be written.
  void commit();

  // The temporary file while it has a name; empty while it has none, once committed or
  // removed, and when the target is written straight into.
  const std::filesystem::path& temporaryPath() const { return tempPath_; }
  // True once commit() has put the report in place.
  bool committed() const { return committed_; }
  // True when the report goes straight into a terminal (a target such as /dev/tty).
  bool toTerminal() const { return mode_ == Mode::kDirect && file_ && file_->isTerminal(); }
  // The file the report replaces: REPORT.OUT, or the file at the end of its links.
  const std::filesystem::path& targetPath() const { return target_; }

 private:
  static constexpr std::size_t kBufferSize = std::size_t{1} << 16;
  // A long report is written by a thread of its own while the report goes on: the
  // pieces after the first ones (kPiecesAlone of them) are handed to it in order, in
  // larger pieces, so that the thread is woken seldom.
  static constexpr std::size_t kPiecesAlone = 16;
  static constexpr std::size_t kThreadPieceSize = std::size_t{1} << 18;
  // How the report reaches its target: through a temporary file with a name, through one
  // without, or straight into a target that is not a regular file.
  enum class Mode { kNamed, kUnnamed, kDirect };

  void createTemporary(const std::optional<FileStatus>& existing);
  void nameTemporary();
  void flush();
  void writeOut();
  void removeTemporary();
  [[noreturn]] void fail(const char* verb, int error);
  void checkUsable() const {
    if (failure_ || committed_) throwUnusable();
  }
  [[noreturn]] void throwUnusable() const;

  Files& files_;
  std::string name_;
  std::filesystem::path target_;
  std::filesystem::path tempPath_;
  std::unique_ptr<WritableFile> file_;
  Mode mode_ = Mode::kNamed;
  std::unique_ptr<PieceWriter> writer_;  // once the report is long
  std::size_t pieces_ = 0;               // written so far
  std::size_t pieceSize_ = kBufferSize;
  ByteBuffer buffer_;
  std::optional<FileError> failure_;
  bool committed_ = false;
};

}  // namespace ona::platform
