// A whole program run on the scripted screen, in a directory of data files held in
// memory or on disk.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "menu/run_program.h"
#include "platform/console.h"
#include "platform/platform.h"
#include "support/memory_files.h"
#include "support/recording_printer.h"
#include "support/recording_shell.h"
#include "support/scripted_face.h"

namespace ona::testing {

// A directory of data files as a test sets it up and looks at it. Names are relative to
// the directory; a name that is a link means the link itself, except to write and read.
class DataDir {
 public:
  DataDir() = default;
  virtual ~DataDir() = default;
  DataDir(const DataDir&) = delete;
  DataDir& operator=(const DataDir&) = delete;

  virtual const std::filesystem::path& path() const = 0;
  // Writes a file with these exact bytes.
  virtual void write(const std::string& name, const std::string& bytes) const = 0;
  // Writes a file of these lines, each ended by CR LF.
  void writeLines(const std::string& name, const std::vector<std::string>& lines) const;
  // A file's bytes; empty when it cannot be read.
  virtual std::string read(const std::string& name) const = 0;
  virtual bool exists(const std::string& name) const = 0;
  // Names of the files in the directory, sorted.
  virtual std::vector<std::string> files() const = 0;
  // Removes a file, or a directory with everything in it.
  virtual void remove(const std::string& name) const = 0;
  virtual void makeDirectory(const std::string& name) const = 0;
  virtual void makeLink(const std::string& name, const std::filesystem::path& text) const = 0;
  virtual void setPermissions(const std::string& name, mode_t permissions) const = 0;
  virtual bool isLink(const std::string& name) const = 0;
  virtual bool isDirectory(const std::string& name) const = 0;
};

// A temporary directory on disk, removed with everything in it when the value goes.
class TempDir : public DataDir {
 public:
  TempDir();
  ~TempDir() override;

  const std::filesystem::path& path() const override { return path_; }
  void write(const std::string& name, const std::string& bytes) const override;
  std::string read(const std::string& name) const override;
  bool exists(const std::string& name) const override;
  std::vector<std::string> files() const override;
  void remove(const std::string& name) const override;
  void makeDirectory(const std::string& name) const override;
  void makeLink(const std::string& name, const std::filesystem::path& text) const override;
  void setPermissions(const std::string& name, mode_t permissions) const override;
  bool isLink(const std::string& name) const override;
  bool isDirectory(const std::string& name) const override;

 private:
  std::filesystem::path path_;
};

// A directory of in-memory files (made when the value is).
class MemoryDir : public DataDir {
 public:
  explicit MemoryDir(platform::MemoryFiles& files, std::filesystem::path path = "/data");

  const std::filesystem::path& path() const override { return path_; }
  void write(const std::string& name, const std::string& bytes) const override;
  std::string read(const std::string& name) const override;
  bool exists(const std::string& name) const override;
  std::vector<std::string> files() const override;
  void remove(const std::string& name) const override;
  void makeDirectory(const std::string& name) const override;
  void makeLink(const std::string& name, const std::filesystem::path& text) const override;
  void setPermissions(const std::string& name, mode_t permissions) const override;
  bool isLink(const std::string& name) const override;
  bool isDirectory(const std::string& name) const override;

 private:
  platform::MemoryFiles& files_;
  std::filesystem::path path_;
};

// Sets an environment variable (nullopt: unsets it) for the life of the value, and puts
// back what was there.
class EnvironmentVariable {
 public:
  EnvironmentVariable(std::string name, const std::optional<std::string>& value);
  ~EnvironmentVariable();
  EnvironmentVariable(const EnvironmentVariable&) = delete;
  EnvironmentVariable& operator=(const EnvironmentVariable&) = delete;

 private:
  void set(const std::optional<std::string>& value) const;
  std::string name_;
  std::optional<std::string> saved_;
};

// A rule of n units as a screen dump or a report shows it ("─" on the screen, "-" in a
// file).
std::string rule(const std::string& unit, int n);

// The row without its trailing blanks, as a screen dump shows it.
std::string trimmed(std::string row);

// The lines of a and then those of b.
std::vector<std::string> operator+(std::vector<std::string> a, const std::vector<std::string>& b);

// Lines of the state and all-states reports: a group's first line with its product, and
// a further tariff of the same group.
std::string productLine(const std::string& product, const std::string& tariff);
std::string tariffLine(const std::string& tariff);

// The text padded with blanks (or cut) to the width.
std::string pad(std::string text, std::size_t width);

// A MASTER.SVC line with its fields in their columns.
std::string serviceLine(const std::string& code, const std::string& generic,
                        const std::string& classification, const std::string& scope,
                        const std::string& product);

// A DETAIL.TR header line with its fields in their columns.
std::string headerLine(const std::string& holding, const std::string& company,
                       const std::string& date);

// The lines joined, each ended by CR LF: the form of every data file and report.
std::string crlf(const std::vector<std::string>& lines);

enum class DataFiles { kInMemory, kOnDisk };

// The scripted console, a recording printer and shell, and a data directory: in memory,
// or a temporary directory on disk through the system's files. A run whose script is not
// used up fails its test, naming the keys left and showing the screen the program ended
// on (face.allowUnusedKeys() when that is meant).
struct ScriptedRun {
  explicit ScriptedRun(DataFiles where = DataFiles::kInMemory);
  ~ScriptedRun() { face.checkScriptUsed(console.screen().dump()); }
  ScriptedRun(const ScriptedRun&) = delete;
  ScriptedRun& operator=(const ScriptedRun&) = delete;

  platform::MemoryFiles memory;  // the files of a run in memory
  std::unique_ptr<DataDir> directory;
  const DataDir& dir;
  platform::Files& files;
  platform::ScriptedFace face;
  platform::Console console{face};
  platform::RecordingPrinter printer;
  platform::RecordingShell shell;
  platform::Platform platform{console, printer, shell, files, dir.path()};

  // Writes a small, valid data set.
  void writeDefaultData();
  menu::ProgramResult run() { return menu::runProgram(platform); }
};

// 25 rows of screen text from a literal block: a line per row, short blocks padded with
// empty rows. Lets a test write a screen as the user sees it.
std::string screen(const std::vector<std::string>& rows);

// 25 rows of screen text, empty but for the rows given (numbered from 1).
std::string rowsAt(const std::vector<std::pair<int, std::string>>& rows);

}  // namespace ona::testing
