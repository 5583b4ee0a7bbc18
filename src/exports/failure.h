// What stops a command of the command line, or a page of the web view: the status it
// ends with (1: a choice the interactive program rejects; 2: trouble, such as a data
// file that cannot be read) and the line for the user. Thrown where it is found and
// caught in one place (cli::runCommand, the web view's page handler).
#pragma once

#include <string>

namespace ona::exports {

inline constexpr int kStatusFine = 0;
inline constexpr int kStatusFound = 1;  // a finding, a rejected choice, nothing matched
inline constexpr int kStatusTrouble = 2;
inline constexpr int kStatusInternalError = 3;

struct Failure {
  int status;
  std::string message;
};

}  // namespace ona::exports
