// Where the text of a report's file form goes: REPORT.OUT, a file the user names, or
// standard output. The report gives its text in code page 437 and ends each line with
// endLine(); once commit() has returned, the output holds the whole report.
#pragma once

#include <cstddef>
#include <filesystem>
#include <memory>
#include <ostream>
#include <span>
#include <string>
#include <string_view>

#include "platform/byte_buffer.h"
#include "platform/files.h"
#include "platform/piece_writer.h"
#include "platform/report_file.h"

namespace ona::platform {

class ReportOutput {
 public:
  ReportOutput() = default;
  virtual ~ReportOutput() = default;
  ReportOutput(const ReportOutput&) = delete;
  ReportOutput& operator=(const ReportOutput&) = delete;

  // Bytes of the report's text, as they are to stand in the output. Throws FileError
  // when they cannot be written.
  virtual void write(std::string_view text) = 0;
  // The end of a line.
  virtual void endLine() = 0;
  // A line and its end, as write and endLine give them: one call for the reports' every
  // line.
  virtual void writeLine(std::string_view text) {
    write(text);
    endLine();
  }
  // A line rendered straight into the output's own buffer, where it has one: room for up
  // to `size` bytes, which the caller writes from the pointer given, and then ends the
  // line with endLineAt(one past the last byte written), with no other call between. An
  // output without a buffer of its own gives room in a scratch buffer and takes the line
  // from there as writeLine does.
  virtual char* lineRoom(std::size_t size) {
    scratch_.resize(size);
    return scratch_.data();
  }
  virtual void endLineAt(char* end) {
    writeLine({scratch_.data(), static_cast<std::size_t>(end - scratch_.data())});
  }
  // Bytes rendered straight into the output's own buffer, as lineRoom renders a line but
  // with no line end added: room for up to `size` bytes, then wroteTo(one past the last
  // byte written), with no other call between.
  virtual char* room(std::size_t size) {
    scratch_.resize(size);
    return scratch_.data();
  }
  virtual void wroteTo(char* end) {
    write({scratch_.data(), static_cast<std::size_t>(end - scratch_.data())});
  }
  // The report is complete: everything out and in place. Throws FileError.
  virtual void commit() = 0;
  // True for an output that keeps nothing: a report need not make its text for it.
  virtual bool discards() const { return false; }

 private:
  std::string scratch_;  // the room lineRoom gives, for an output without a buffer
};

// A file written as REPORT.OUT is (report_file.h): aside, then put in place by commit();
// let go without commit(), it leaves the earlier file as it was. CR LF line ends.
class FileOutput final : public ReportOutput {
 public:
  // `kept`: the files the report must never replace (report_file.h).
  FileOutput(Files& files, const std::filesystem::path& directory,
             const std::string& fileName = kReportFileName,
             std::span<const std::filesystem::path> kept = {})
      : file_(files, directory, fileName, kept) {}

  void write(std::string_view text) override { file_.write(text); }
  void endLine() override { file_.endLine(); }
  void writeLine(std::string_view text) override { file_.writeLine(text); }
  char* lineRoom(std::size_t size) override { return file_.lineRoom(size); }
  void endLineAt(char* end) override { file_.endLineAt(end); }
  void commit() override { file_.commit(); }
  bool committed() const { return file_.committed(); }
  // True when the report goes straight into a terminal.
  bool toTerminal() const { return file_.toTerminal(); }

 private:
  ReportFile file_;
};

// A stream such as standard output: the bytes as given, CR LF line ends, gathered and
// written in large pieces (those of a long report by a thread of its own, PieceWriter,
// unless the output is made kAlone); commit() flushes the stream. `name` names the stream
// in a FileError ("standard output"). Every piece given to the stream is written, even
// when the report is left.
class StreamOutput final : public ReportOutput {
 public:
  // kAlone: every piece written by the caller's own thread from the one buffer, used
  // again: for an output of a few hundred KB, such as a listing, whose writing beside the
  // work would save less than the thread's start and its buffers' fresh pages cost.
  enum class Writing { kThreadWhenLong, kAlone };

  StreamOutput(std::ostream& stream, std::string name, Writing writing = Writing::kThreadWhenLong)
      : stream_(stream), name_(std::move(name)), alone_(writing == Writing::kAlone) {
    buffer_.reserve(kPieceSize + 512);  // a line more than the buffer flushes at
  }
  ~StreamOutput() override;

  void write(std::string_view text) override {
    buffer_.append(text);
    if (buffer_.size() >= pieceSize_) flush();
  }
  void endLine() override { write("\r\n"); }
  void writeLine(std::string_view text) override {
    buffer_.appendLine(text);
    if (buffer_.size() >= pieceSize_) flush();
  }
  char* lineRoom(std::size_t size) override { return buffer_.lineRoom(size); }
  void endLineAt(char* end) override {
    buffer_.endLineAt(end);
    if (buffer_.size() >= pieceSize_) flush();
  }
  char* room(std::size_t size) override { return buffer_.room(size); }
  void wroteTo(char* end) override {
    buffer_.wroteTo(end);
    if (buffer_.size() >= pieceSize_) flush();
  }
  void commit() override;

 private:
  static constexpr std::size_t kPieceSize = std::size_t{1} << 16;
  // The pieces after the first go to the thread, so that a report of more than one piece
  // is written beside the pass from its start; four times as large, so that the thread
  // is woken seldom, and given to the stream a quarter at a time.
  static constexpr std::size_t kPiecesAlone = 1;
  static constexpr std::size_t kThreadPieceSize = 4 * kPieceSize;
  void flush();
  // Writes a piece to the stream: 0, errno, or kStreamFailed.
  int writeOut(std::string_view piece);
  [[noreturn]] void fail(int error) const;
  static constexpr int kStreamFailed = -1;  // the stream failed without an errno

  std::ostream& stream_;
  std::string name_;
  ByteBuffer buffer_;
  bool alone_;
  std::size_t pieceSize_ = kPieceSize;
  std::size_t pieces_ = 0;               // written so far
  std::unique_ptr<PieceWriter> writer_;  // once the report is long
};

// The same lines in UTF-8 with LF line ends, for a terminal or a pager, given on to
// `next`: every byte of the text becomes its code page 437 glyph, control bytes too (a
// report's text holds no line end of its own).
class Utf8Output : public ReportOutput {
 public:
  explicit Utf8Output(ReportOutput& next) : next_(next) {}

  void write(std::string_view text) override;
  void endLine() override { next_.write("\n"); }
  void commit() override { next_.commit(); }

 private:
  ReportOutput& next_;
  std::string converted_;
};

// Keeps nothing: for a pass that runs for what it tells its listener, not for its text.
class DiscardedOutput : public ReportOutput {
 public:
  void write(std::string_view) override {}
  void endLine() override {}
  void commit() override {}
  bool discards() const override { return true; }
};

}  // namespace ona::platform
