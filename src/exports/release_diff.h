// What changed between two releases of the data files, as the reports would print it:
// one record per change, for `diff` on the command line and the changes pages of the
// web view alike (release_diff_forms.h writes them).
//
// A release is compared by what its reports read of it, not line by line:
//   - the company header of DETAIL.TR: the holding and the operating company, the date;
//   - the states: the first "AREA" line of each state code (a later one of the same code
//     opens no block the state reports read);
//   - the services of MASTER.SVC by code: the first line of each code, which every lookup
//     finds; its generic name, classification, scope and product name;
//   - the tariffs of MASTER.TR by state and tariff code: the first line of each pair; its
//     name and section;
//   - the references of each state's block (its first "AREA" line and the "TREF" lines
//     right after it, as the state reports read it), each service's filled slots in file
//     order across its lines: the place among them (from 1) is the reference's position.
// Texts are compared as the records hold them (without leading and trailing blanks), so
// that a record always shows a difference; codes, which the lookups match exactly, are
// compared as they stand.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/detail_file.h"
#include "platform/files.h"
#include "program/catalog.h"

namespace ona::exports {

enum class ChangeKind {
  kCompany,  // a field of the header: holding, operating, statusDate
  kStateAdded,
  kStateRemoved,
  kStateRenamed,
  kServiceAdded,
  kServiceRemoved,
  kServiceChanged,  // one record per field: genericName, classification, scope, productName
  kTariffAdded,
  kTariffRemoved,
  kTariffChanged,
  kReferenceAdded,
  kReferenceRemoved,
  kReferenceChanged,  // the same position now names another tariff code
};

// "company", "state-added", ... "reference-changed".
std::string_view kindName(ChangeKind kind);

// One change. Every text is UTF-8, without leading and trailing blanks; what does not
// apply to the kind is none. `before` and `after`: the field's texts for company and
// changed records; the state's name, the service's generic name or the tariff's name
// for added (after) and removed (before) ones; the tariff codes for references.
struct Change {
  ChangeKind kind = ChangeKind::kCompany;
  std::optional<std::string> state;
  std::optional<std::string> service;
  std::optional<std::string> tariff;
  std::optional<long> position;
  std::optional<std::string> field;
  std::optional<std::string> before;
  std::optional<std::string> after;
};

// The company header as the records and `report --format json` give it.
struct Company {
  std::string holding;
  std::string operating;
  std::string statusDate;
};
Company companyOf(const data::DetailHeader& header);

// A release loaded as start-up loads it (program::loadCatalog), and the files it was
// loaded from, whose DETAIL.TR the comparison reads from its first line.
struct Release {
  platform::Files& files;
  std::filesystem::path directory;
  const program::Catalog& catalog;
};

// The changes in a fixed order: the company, the states, the services, the tariffs, the
// references; within each, those of the newer release in its file order (added and
// changed), then the removed ones in the older release's file order.
struct ReleaseDiff {
  Company from;
  Company to;
  std::vector<Change> changes;
};

// Compares `older` with `newer`. A DETAIL.TR that cannot be read throws Failure (status 2)
// with the file's error.
ReleaseDiff diffReleases(const Release& older, const Release& newer);

}  // namespace ona::exports
