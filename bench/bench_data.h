// Deterministic data sets for the benchmarks: the largest files the program is meant for.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>

namespace ona::bench {

struct DataShape {
  std::size_t tariffLines = 32767;  // MASTER.TR
  std::size_t states = 50;
  std::size_t services = 9999;       // MASTER.SVC
  std::size_t refsPerState = 2000;   // "TREF" lines per state, four filled slots each
  std::size_t unresolvedEvery = 10;  // one reference in ten names no known tariff; 0: none
  // Services the "TREF" lines name, in turn: 9,000 keeps every code four digits long.
  std::size_t referencedServices = 9000;
};

// Writes MASTER.TR, MASTER.SVC, DETAIL.TR and a short INTRO for the shape into the
// directory.
// Service 1000 is referenced in every state; the first state has the most lines.
void writeDataSet(const std::filesystem::path& directory, const DataShape& shape);

std::string stateCode(std::size_t index);

// Copies the data set in `from` into `to` with `changes` changes scattered evenly over
// the lines of MASTER.TR, MASTER.SVC and DETAIL.TR (its header left as it is): a tariff
// renamed, a service's product renamed, a state renamed, a reference's second slot naming
// another tariff; one change in ten removes its line instead.
void writeChangedCopy(const std::filesystem::path& from, const std::filesystem::path& to,
                      std::size_t changes);

}  // namespace ona::bench
