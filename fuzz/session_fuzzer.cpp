// Whole sessions: arbitrary data files, keys and file-system failures, the program run
// on the scripted screen over files in memory. The input is five parts split at "\xff\xfe"
// (fuzz_support.h): MASTER.TR, MASTER.SVC, DETAIL.TR, the keys, the failures.
//
// The keys are one byte each, the Enter key written as CR or LF; a 0 byte makes the byte
// after it a function or cursor key by its scan code. Each three bytes of the failures
// name a call to fail, which of its calls (and whether every later one too) and the
// errno value (see faultsFrom).
//
// A session must end normally (the user quit, or start-up failed with status 1 or 2) or
// run out of keys; never crash, hang or trip a sanitizer. REPORT.OUT, which holds an
// earlier report before the session, must end it as that report or as a complete one,
// and no temporary file may be left. A complete report is one that the same session puts
// in place when REPORT.OUT's own calls do not fail: the session runs again without those
// failures (failures of the data files' calls, which change what the session does, stay)
// and every report put in place the first time must be among those of the second.
#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "menu/run_program.h"
#include "support/recording_printer.h"
#include "support/recording_shell.h"
#include "support/scripted_face.h"

namespace {

using ona::platform::FileCall;
using ona::platform::FileFault;

constexpr std::string_view kEarlierReport = "an earlier report\r\n";
// Enough keys for every menu item and many page pauses; a session stays short.
constexpr std::size_t kMaxKeys = 4096;
constexpr std::size_t kMaxFaults = 4;

// The calls a session may see fail. Those of REPORT.OUT and its temporary file change
// only what the screen says; those of the data files change the course of the session.
struct FailingCall {
  FileCall call;
  bool ofTheReportFile;
};
constexpr std::array<FailingCall, 13> kCalls = {{
    {FileCall::kOpen, false},
    {FileCall::kStatus, false},
    {FileCall::kRead, false},
    {FileCall::kCreate, true},
    {FileCall::kWrite, true},
    {FileCall::kSetOwner, true},
    {FileCall::kSetPermissions, true},
    {FileCall::kSync, true},
    {FileCall::kClose, true},
    {FileCall::kLinkStatus, true},
    {FileCall::kMayWrite, true},
    {FileCall::kRename, true},
    {FileCall::kRemoveOnFatalSignal, true},
    // Not kRemove: a temporary file that cannot be removed is left, whatever the program
    // does. Not kSyncDirectory: its failure is ignored, as not every file system has it.
}};
constexpr std::array<int, 8> kErrors = {ENOSPC, EIO, EACCES, EROFS, EDQUOT, ENOENT, EISDIR, EPERM};

struct Fault {
  FileFault fault;
  bool ofTheReportFile;
};

std::vector<Fault> faultsFrom(std::string_view bytes) {
  std::vector<Fault> faults;
  for (std::size_t at = 0; at + 3 <= bytes.size() && faults.size() < kMaxFaults; at += 3) {
    const auto which = static_cast<unsigned char>(bytes[at]);
    const auto nth = static_cast<unsigned char>(bytes[at + 1]);
    const auto error = static_cast<unsigned char>(bytes[at + 2]);
    const FailingCall& call = kCalls[which % kCalls.size()];
    const int count = 1 + (nth & 0x3f);
    const int errorValue = kErrors[error % kErrors.size()];
    faults.push_back({(nth & 0x80) != 0 ? FileFault::from(call.call, errorValue, count)
                                        : FileFault::once(call.call, errorValue, count),
                      call.ofTheReportFile});
  }
  return faults;
}

void scriptKeys(ona::platform::ScriptedFace& face, std::string_view keys) {
  std::size_t given = 0;
  for (std::size_t i = 0; i < keys.size() && given < kMaxKeys; ++i, ++given) {
    const char byte = keys[i];
    if (byte == '\0' && i + 1 < keys.size()) {
      face.key(ona::platform::ScriptedFace::scanKey(static_cast<unsigned char>(keys[++i])));
    } else if (byte == '\n') {
      face.key(ona::platform::KeyText(1, ona::platform::kEnterKey));
    } else {
      face.key(ona::platform::KeyText(1, byte));
    }
  }
}

// The files of a session, which note every report put in place as REPORT.OUT.
class WatchedFiles : public ona::platform::MemoryFiles {
 public:
  int rename(const std::filesystem::path& from, const std::filesystem::path& to) override {
    std::string bytes;
    if (const auto status = statusOf(from);
        status && status->type == ona::platform::FileStatus::Type::kRegular) {
      bytes = contents(from);
    }
    const int error = MemoryFiles::rename(from, to);
    if (error == 0 && to.filename() == "REPORT.OUT") committed.push_back(std::move(bytes));
    return error;
  }

  std::vector<std::string> committed;
};

struct Session {
  std::vector<std::string> committed;
  std::string reportOut;
  bool temporaryLeft = false;
};

Session runSession(const std::vector<std::string_view>& parts, const std::vector<Fault>& faults,
                   bool failReportFile) {
  using namespace ona;
  WatchedFiles files;
  const std::filesystem::path directory = "/data";
  files.makeDirectory(directory);
  files.writeFile(directory / "MASTER.TR", parts[0]);
  files.writeFile(directory / "MASTER.SVC", parts[1]);
  files.writeFile(directory / "DETAIL.TR", parts[2]);
  files.writeFile(directory / "REPORT.OUT", kEarlierReport);
  for (const Fault& f : faults) {
    if (failReportFile || !f.ofTheReportFile) files.fail(f.fault);
  }

  platform::ScriptedFace face;
  face.keepScreens(false);
  scriptKeys(face, parts[3]);
  platform::Console console(face);
  platform::RecordingPrinter printer;
  platform::RecordingShell shell;
  platform::Platform platform{console, printer, shell, files, directory};
  try {
    const menu::ProgramResult result = menu::runProgram(platform);
    if (result.status != 0 && result.status != 1 && result.status != 2) __builtin_trap();
  } catch (const platform::ScriptExhausted&) {
    // The program waits for a key the script does not have: the session simply stops.
  }

  Session session;
  session.committed = std::move(files.committed);
  session.reportOut = files.contents(directory / "REPORT.OUT");
  for (const std::string& name : files.list(directory)) {
    session.temporaryLeft = session.temporaryLeft || name.starts_with("REPORT.OUT.");
  }
  session.temporaryLeft = session.temporaryLeft || !files.removalsOnFatalSignal().empty();
  return session;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto parts = ona::fuzz::splitInput(data, size, 5);
  const std::vector<Fault> faults = faultsFrom(parts[4]);
  const Session session = runSession(parts, faults, true);
  if (session.temporaryLeft) __builtin_trap();
  // REPORT.OUT changes only by a report put in place, the last one.
  const std::string_view expected =
      session.committed.empty() ? kEarlierReport : std::string_view(session.committed.back());
  if (session.reportOut != expected) __builtin_trap();

  const bool reportFileFailed =
      std::any_of(faults.begin(), faults.end(), [](const Fault& f) { return f.ofTheReportFile; });
  if (reportFileFailed && !session.committed.empty()) {
    const Session complete = runSession(parts, faults, false);
    for (const std::string& report : session.committed) {
      if (std::find(complete.committed.begin(), complete.committed.end(), report) ==
          complete.committed.end()) {
        __builtin_trap();
      }
    }
  }
  return 0;
}
