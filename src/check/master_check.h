// The checks of MASTER.TR and MASTER.SVC, and the tables as start-up loads them, which
// the check of DETAIL.TR resolves its references in.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "check/line_walk.h"
#include "data/reference_data.h"
#include "lookup/lookup.h"

namespace ona::check {

struct Masters {
  data::ReferenceData data;  // the tables (the header is not used)
  // A table that could not be read or holds no lines: the program will not start, and
  // the references are not resolved against it.
  bool tariffsLoaded = false;
  bool servicesLoaded = false;
  // The editor's line of each tariff entry, and of each service entry (no more than the
  // entries, which the tables count in 32 bits).
  std::vector<std::uint32_t> tariffLines;
  // Each tariff entry's state code as a number (its two bytes; 0 for a shorter one), so
  // that what looks at the entries in the order of their codes reads 2 bytes of each, not
  // its line, which lies anywhere in the file.
  std::vector<std::uint16_t> tariffStates;
  // And its tariff code's number as data::codeNumber gives it for 3 digits (-1: none).
  std::vector<std::int16_t> tariffCodes;
  std::vector<std::uint32_t> serviceLines;

  // Entries first to last (from 1) of a state, after the state's first run of entries.
  struct Run {
    std::uint32_t first;
    std::uint32_t last;
  };
  std::vector<Run> laterRuns;
};

// A state code of two bytes as a number, first byte high; 0 for one of another length
// (and for "\0\0").
std::uint16_t stateNumber(std::string_view state);

// A (state, tariff code) pair as a key of a ShortKeyMap.
struct PairKey {
  char bytes[lookup::ShortKeyMap::kMaxKey];
  std::size_t size;
  std::string_view view() const { return {bytes, size}; }
};
PairKey pairKey(std::string_view stateCode, std::string_view tariffCode);

// Reads the lines, loads the table and checks each line as it goes.
void checkTariffMaster(std::string_view bytes, Masters& masters, FileFindings& findings);
void checkServiceMaster(std::string_view bytes, Masters& masters, FileFindings& findings);

// What needs the whole tariff table and its lookups: tariffs defined twice, and a state's
// later runs whose entries the lookup never reaches.
void checkTariffTable(const Masters& masters, const lookup::Lookups& lookups,
                      FileFindings& findings);

// The first entry (from 1) of the state with the code, in file order; 0 if there is none.
std::size_t firstEntryOf(const Masters& masters, const lookup::Lookups& lookups,
                         std::string_view stateCode, std::string_view tariffCode);

}  // namespace ona::check
