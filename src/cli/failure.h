// A command that cannot go on: the status it ends with (1: a choice the program rejects;
// 2: trouble, such as a data file that cannot be read) and the line for standard error.
// Thrown where the command finds it and caught in one place, runCommand.
#pragma once

#include <string>

namespace ona::cli {

inline constexpr int kStatusFine = 0;
inline constexpr int kStatusFound = 1;  // a finding, a rejected choice, nothing matched
inline constexpr int kStatusTrouble = 2;
inline constexpr int kStatusInternalError = 3;

struct Failure {
  int status;
  std::string message;
};

}  // namespace ona::cli
