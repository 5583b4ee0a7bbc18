// A command that cannot go on: the status it ends with and the line for standard error
// (exports/failure.h, which the web view shares). Thrown where the command finds it and
// caught in one place, runCommand.
#pragma once

#include "exports/failure.h"

namespace ona::cli {

using exports::Failure;
using exports::kStatusFine;
using exports::kStatusFound;
using exports::kStatusInternalError;
using exports::kStatusTrouble;

}  // namespace ona::cli
