/*
 * Compares the command line with the two fixed INTRO texts, reads the file afresh for either one,
 * and passes its text, or the reason it could not be read, to the system shell.
 */
#include "intro/intro_shell.h"

#include <utility>

#include "intro/intro_file.h"
#include "platform/system_text.h"

namespace ona::intro {

// The shell and the files are kept by reference, so both must outlive this object; the directory
// is its own copy.
IntroShell::IntroShell(platform::SystemShell& shell, platform::Files& files,
                       std::filesystem::path directory)
    : shell_(shell), files_(files), directory_(std::move(directory)) {}

void IntroShell::runCommand(const std::string& commandLine) {
  if (commandLine == kPageIntro) {
    const IntroFile intro = readIntro(files_, directory_);
    if (!intro.error.empty()) {
      shell_.report(intro.error);
    } else {
      // A pager that names its file (less) names it INTRO.
      shell_.pageText(pagerText(intro.text, platform::utf8Locale()), "INTRO");
    }
  } else if (commandLine == kPrintIntro) {
    const IntroFile intro = readIntro(files_, directory_);
    if (!intro.error.empty()) {
      shell_.holdReport(platform::screenText(intro.error, platform::SystemCharset::kLocale));
    } else {
      shell_.printText(intro.text);
    }
  } else {
    shell_.runCommand(commandLine);
  }
}

}  // namespace ona::intro
