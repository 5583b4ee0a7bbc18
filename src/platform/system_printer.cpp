#include "platform/system_printer.h"

#include <cstdlib>
#include <cstring>
#include <optional>
#include <utility>

#include "platform/child_process.h"
#include "platform/system_text.h"
#include "text/cp437.h"

namespace ona::platform {
namespace {

// The first line with something on it, without surrounding blanks.
std::string firstLine(std::string_view text) {
  while (!text.empty()) {
    const std::size_t end = text.find_first_of("\r\n");
    std::string_view line = text.substr(0, end);
    const std::size_t first = line.find_first_not_of(" \t");
    if (first != std::string_view::npos) {
      line = line.substr(first);
      return std::string(line.substr(0, line.find_last_not_of(" \t") + 1));
    }
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return "";
}

// System text as screen text. The command's output is taken as UTF-8, as the job it is
// sent.
std::string screenMessage(std::string_view utf8) { return screenText(utf8, SystemCharset::kUtf8); }

// The form feed already ends the last sheet; a line end after it would start another.
// Works on the UTF-8 text: no glyph's encoding holds a form feed or a line end.
void dropLineEndAfterLastFormFeed(std::string& text) {
  if (text.ends_with("\f\r\n")) text.resize(text.size() - 2);
}

std::string failureMessage(const std::string& command, const ChildResult& result) {
  std::string message = "Printing failed: \"" + command + "\" ";
  const ChildEnding how = result.ending();
  switch (how.kind) {
    case ChildEnding::Kind::kNotStarted:
      message += "could not be started: ";
      message += std::strerror(how.value);
      return screenMessage(message);
    case ChildEnding::Kind::kExited:
      message += "exited with status " + std::to_string(how.value);
      break;
    case ChildEnding::Kind::kSignalled:
      message +=
          "was ended by signal " + std::to_string(how.value) + " (" + ::strsignal(how.value) + ")";
      break;
    case ChildEnding::Kind::kOther:
      message += "ended with wait status " + std::to_string(how.value);
      break;
  }
  std::string line = firstLine(result.error);
  if (line.empty()) line = firstLine(result.output);
  if (!line.empty()) message += ": " + line;
  return screenMessage(message);
}

}  // namespace

std::string printerCommand() {
  const char* value = std::getenv("ONA_PRINTER");
  if (value == nullptr || *value == '\0') return kDefaultPrinterCommand;
  return value;
}

std::string printJobText(std::string_view cp437Job) {
  std::string text = text::cp437ToUtf8Text(cp437Job);
  dropLineEndAfterLastFormFeed(text);
  return text;
}

std::optional<std::string> runPrintCommand(const std::string& command, std::string_view input) {
  ChildCommand child;
  child.commandLine = command;
  child.mode = PipedChild{input, kDefaultCaptureLimit};
  const ChildResult result = runChild(child);
  if (result.succeeded()) return std::nullopt;
  return failureMessage(command, result);
}

void SystemPrinter::writeText(std::string_view text) { text::appendCp437AsUtf8(job_, text); }

std::optional<std::string> SystemPrinter::finishJob() {
  std::string text = std::move(job_);
  job_.clear();
  dropLineEndAfterLastFormFeed(text);
  return runPrintCommand(printerCommand(), text);
}

}  // namespace ona::platform
