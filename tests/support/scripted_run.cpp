/*
 * Gives tests a data directory, on disk or in memory, behind one interface, and builds the texts
 * they write there or expect back. ScriptedRun chooses the directory and the file access together,
 * so the program and the test work on the same files. The line builders pad fields to fixed
 * columns, crlf joins lines into file contents, and screen and rowsAt make 25-row texts to compare
 * with dumps.
 */
#include "support/scripted_run.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <utility>

namespace ona::testing {

TempDir::TempDir() {
  // mkdtemp writes the chosen name over the six X's, so it needs a string of our own that it may
  // change.
  std::string pattern = (std::filesystem::temp_directory_path() / "ona-test-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempDir::~TempDir() {
  std::error_code ignored;
  // A test may have taken away the owner's rights to the directory, and without them its entries
  // could not be removed. The error_code forms keep file system errors from being thrown out of
  // the destructor.
  std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::add, ignored);
  std::filesystem::remove_all(path_, ignored);
}

void DataDir::writeLines(const std::string& name, const std::vector<std::string>& lines) const {
  write(name, crlf(lines));
}

void TempDir::write(const std::string& name, const std::string& bytes) const {
  std::ofstream out(path_ / name, std::ios::binary | std::ios::trunc);
  out << bytes;
}

std::string TempDir::read(const std::string& name) const {
  std::ifstream in(path_ / name, std::ios::binary);
  // A file that cannot be opened yields no characters, hence an empty string.
  return std::string(std::istreambuf_iterator<char>(in), {});
}

bool TempDir::exists(const std::string& name) const {
  // Looks at the link itself, so a link whose target is missing still exists.
  return std::filesystem::exists(std::filesystem::symlink_status(path_ / name));
}

std::vector<std::string> TempDir::files() const {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(path_)) {
    names.push_back(entry.path().filename().string());
  }
  // The directory iterator gives names in no fixed order; sorting makes lists comparable.
  std::sort(names.begin(), names.end());
  return names;
}

void TempDir::remove(const std::string& name) const { std::filesystem::remove_all(path_ / name); }

void TempDir::makeDirectory(const std::string& name) const {
  std::filesystem::create_directory(path_ / name);
}

void TempDir::makeLink(const std::string& name, const std::filesystem::path& text) const {
  std::filesystem::create_symlink(text, path_ / name);
}

void TempDir::setPermissions(const std::string& name, mode_t permissions) const {
  std::filesystem::permissions(path_ / name, static_cast<std::filesystem::perms>(permissions));
}

bool TempDir::isLink(const std::string& name) const {
  return std::filesystem::is_symlink(path_ / name);
}

bool TempDir::isDirectory(const std::string& name) const {
  // A link to a directory does not count as one, because the link is not followed.
  return std::filesystem::is_directory(std::filesystem::symlink_status(path_ / name));
}

MemoryDir::MemoryDir(platform::MemoryFiles& files, std::filesystem::path path)
    : files_(files), path_(std::move(path)) {
  files_.makeDirectory(path_);
}

void MemoryDir::write(const std::string& name, const std::string& bytes) const {
  files_.writeFile(path_ / name, bytes);
}

std::string MemoryDir::read(const std::string& name) const {
  // Turns the exception into an empty string, so that both kinds of directory answer alike for a
  // file that cannot be read.
  try {
    return files_.contents(path_ / name);
  } catch (const std::runtime_error&) {
    return {};
  }
}

bool MemoryDir::exists(const std::string& name) const {
  return files_.statusOf(path_ / name).has_value();
}

std::vector<std::string> MemoryDir::files() const { return files_.list(path_); }

void MemoryDir::remove(const std::string& name) const { files_.erase(path_ / name); }

void MemoryDir::makeDirectory(const std::string& name) const { files_.makeDirectory(path_ / name); }

void MemoryDir::makeLink(const std::string& name, const std::filesystem::path& text) const {
  files_.makeLink(path_ / name, text);
}

void MemoryDir::setPermissions(const std::string& name, mode_t permissions) const {
  files_.changePermissions(path_ / name, permissions);
}

bool MemoryDir::isLink(const std::string& name) const {
  const auto status = files_.statusOf(path_ / name);
  // A name without a status gives false rather than an error.
  return status && status->type == platform::FileStatus::Type::kSymbolicLink;
}

bool MemoryDir::isDirectory(const std::string& name) const {
  const auto status = files_.statusOf(path_ / name);
  return status && status->type == platform::FileStatus::Type::kDirectory;
}

// Members are set up in the order the struct declares them: memory comes before the directory that
// refers to it, and dir and files before the platform built from them. Reordering the declarations
// would break this.
ScriptedRun::ScriptedRun(DataFiles where)
    : directory(where == DataFiles::kInMemory ? std::unique_ptr<DataDir>(new MemoryDir(memory))
                                              : std::unique_ptr<DataDir>(new TempDir)),
      dir(*directory),
      files(where == DataFiles::kInMemory ? static_cast<platform::Files&>(memory)
                                          : platform::systemFiles()) {}

EnvironmentVariable::EnvironmentVariable(std::string name, const std::optional<std::string>& value)
    : name_(std::move(name)) {
  // Copied before set changes the variable, since getenv's pointer may not stay valid. A variable
  // that was not set leaves saved_ empty, and the destructor then unsets it again.
  if (const char* old = std::getenv(name_.c_str())) saved_ = old;
  set(value);
}

EnvironmentVariable::~EnvironmentVariable() { set(saved_); }

void EnvironmentVariable::set(const std::optional<std::string>& value) const {
  if (value) {
    ::setenv(name_.c_str(), value->c_str(), 1);
  } else {
    ::unsetenv(name_.c_str());
  }
}

std::string rule(const std::string& unit, int n) {
  std::string s;
  // The unit is a string because "─" takes several bytes in UTF-8; n counts units, not bytes, and
  // zero or less gives an empty rule.
  for (int i = 0; i < n; ++i) s += unit;
  return s;
}

std::string trimmed(std::string row) {
  // For a row of blanks only, or an empty one, the search gives npos, and npos + 1 wraps to 0, so
  // everything is erased. "ab  " gives 1 + 1 = 2 and keeps "ab".
  row.erase(row.find_last_not_of(' ') + 1);
  return row;
}

std::vector<std::string> operator+(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

std::string productLine(const std::string& product, const std::string& tariff) {
  return "  " + pad(product, 24) + "  " + pad(tariff, 50);
}

// The 28 blanks match productLine's 2 + 24 + 2, so both tariffs begin in column 29.
std::string tariffLine(const std::string& tariff) { return std::string(28, ' ') + pad(tariff, 50); }

std::string pad(std::string text, std::size_t width) {
  // Cuts longer text as well as padding shorter, and counts bytes, so a character of several bytes
  // takes up more than one place.
  text.resize(width, ' ');
  return text;
}

std::string serviceLine(const std::string& code, const std::string& generic,
                        const std::string& classification, const std::string& scope,
                        const std::string& product) {
  // The code fills columns 1 to 4, the generic name 6 to 29, the classification 31 to 33 and the
  // scope 35; the product starts in column 37 and is neither padded nor cut.
  return pad(code, 4) + ":" + pad(generic, 24) + " " + pad(classification, 3) + " " +
         pad(scope, 1) + " " + product;
}

std::string headerLine(const std::string& holding, const std::string& company,
                       const std::string& date) {
  // The holding fills columns 6 to 24 and the company 26 to 44; a longer name is cut, so REV stays
  // in column 49.
  return "COMP " + pad(holding, 19) + " " + pad(company, 19) + "    REV 04.2  " + date;
}

std::string crlf(const std::vector<std::string>& lines) {
  std::string out;
  for (const auto& line : lines) out += line + "\r\n";
  return out;
}

void ScriptedRun::writeDefaultData() {
  dir.writeLines("MASTER.TR", {
                                  "NY:001 P.S.C. N.Y. No. 900 General Exchange Sec. 13.4",
                                  "NY:002 F.C.C. No. 4 Access Service Sec. 6.2.1",
                                  "PA:001 Pa. P.U.C. No. 12 Exchange Service Sec. 4",
                              });
  dir.writeLines("MASTER.SVC",
                 {
                     serviceLine("1010", "Circuit Sw Line BSA", "BSA", "N", "ShoreLine Basic"),
                     serviceLine("2020", "Call Forwarding BSE", "BSE", "R", "ShoreForward"),
                 });
  // The numbers tie in with the other two files: 1010 is a service code in MASTER.SVC, and 001 and
  // 002 under AREA NY match the NY entries of MASTER.TR. Service 2020 appears in no TREF line.
  dir.writeLines("DETAIL.TR", {
                                  headerLine("Meridian Holdings", " Lakeshore Bell", "09/30/91"),
                                  "AREA NY New York",
                                  "TREF 1010 001 002",
                                  "AREA PA Pennsylvania",
                                  "TREF 1010 001",
                              });
}

std::string screen(const std::vector<std::string>& rows) {
  if (rows.size() > 25) throw std::invalid_argument("a screen has 25 rows");
  std::string out;
  for (const auto& row : rows) out += row + "\n";
  // Two rows given are followed by 23 empty ones; each of the 25 ends in a line end, the last too.
  for (std::size_t i = rows.size(); i < 25; ++i) out += "\n";
  return out;
}

std::string rowsAt(const std::vector<std::pair<int, std::string>>& rows) {
  std::vector<std::string> all(25);
  // Row 1 goes to index 0. Row 0 or 26 makes at() throw instead of writing outside the screen, and
  // a row given twice keeps its last text.
  for (const auto& [row, text] : rows) all.at(static_cast<std::size_t>(row - 1)) = text;
  return screen(all);
}

}  // namespace ona::testing
