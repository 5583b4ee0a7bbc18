// The check of DETAIL.TR passes over its usual references many at a time: on random
// files of such lines, broken now and then in every way a line can be, it gives exactly
// the findings of the check that takes every line through every rule.
#include "check/detail_check.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "support/memory_files.h"
#include "support/scripted_run.h"
#include "text/line_scanner.h"

namespace ona::check {
namespace {

struct Loaded {
  std::string tariffs;
  std::string services;
  Masters masters;
  lookup::Lookups lookups;
};

// NY with tariffs 001-009, PA with 001-003 and 010; services 1000-1009 and "AB", or
// no MASTER.SVC (whose references are then not looked at).
std::unique_ptr<Loaded> loadedMasters(bool withServices) {
  auto loaded = std::make_unique<Loaded>();
  for (int i = 1; i <= 9; ++i) loaded->tariffs += "NY:00" + std::to_string(i) + " Tariff\r\n";
  loaded->tariffs += "PA:001 One\r\nPA:002 Two\r\nPA:003 Three\r\nPA:010 Ten\r\n";
  for (int i = 0; i <= 9; ++i) {
    loaded->services += "100" + std::to_string(i) + ":Generic\r\n";
  }
  loaded->services += "AB  :Short code\r\n";
  if (!withServices) loaded->services.clear();
  Findings ignored;
  FileFindings tariffFindings(ignored, "MASTER.TR");
  FileFindings serviceFindings(ignored, "MASTER.SVC");
  checkTariffMaster(loaded->tariffs, loaded->masters, tariffFindings);
  checkServiceMaster(loaded->services, loaded->masters, serviceFindings);
  loaded->lookups = lookup::buildLookups(loaded->masters.data);
  return loaded;
}

std::string code(std::mt19937& random) {
  const int n = 1 + static_cast<int>(random() % 10);
  return n < 10 ? "00" + std::to_string(n) : "010";
}

// A usual reference most of the time; otherwise one broken in one way.
std::string detailLine(std::mt19937& random) {
  std::string service = "100" + std::to_string(random() % 10);
  std::string codes[4] = {code(random), code(random), code(random), code(random)};
  std::string line =
      "TREF " + service + " " + codes[0] + " " + codes[1] + " " + codes[2] + " " + codes[3];
  if (random() % 4 != 0) return line;
  switch (random() % 14) {
    case 0:
      return "AREA " + std::string(random() % 2 ? "NY" : "PA") + " State";
    case 1:
      line.replace(5, 4, random() % 2 ? "9999" : "AB  ");  // unknown, or known but short
      return line;
    case 2:
      line.replace(10 + 4 * (random() % 4), 3, "000");
      return line;
    case 3: {
      // Unknown, or not digits: ":" after "00" would count as 10 if it were taken for one.
      const char* const odd[] = {"099", "0A1", "00:"};
      line.replace(10 + 4 * (random() % 4), 3, odd[random() % 3]);
      return line;
    }
    case 4:
      line[5 + random() % 20] = static_cast<char>(random() % 2 ? 1 : 0x7f);
      return line;
    case 5:
      line[5 + random() % 20] = '\x1a';
      return line;
    case 6:
      return line + (random() % 2 ? " " : "");
    case 7:
      line.pop_back();
      return line;
    case 8: {
      const std::size_t gaps[] = {4, 9, 13, 17, 21};
      line[gaps[random() % 5]] = 'x';
      return line;
    }
    case 9:
      return "TREF " + service + " " + codes[0];
    case 10:
      return "OTHER LINE";
    case 11:
      line[6] = '\r';
      return line;
    case 12:
      line[6] = '\n';
      return line;
    default:
      return std::string(random() % 300, 'T');
  }
}

std::vector<Finding> checked(const Loaded& loaded, platform::MemoryFiles& files, Pace pace,
                             std::size_t piece) {
  Findings all;
  FileFindings findings(all, "DETAIL.TR");
  platform::TextFileReader reader(files, "/d/DETAIL.TR", false, piece);
  checkDetailFile(reader, loaded.masters, loaded.lookups, findings, pace);
  findings.finish();
  return all.list();
}

std::string text(const std::vector<Finding>& findings) {
  std::string all;
  for (const Finding& f : findings) {
    all += findingLine(f) + "\n";
    if (f.more > 0) all += noteLine(f) + "\n";
  }
  return all;
}

// Random files of usual references broken now and then, checked both ways in pieces of
// several sizes.
void checkRandomFiles(std::mt19937& random, const Loaded& withServices,
                      const Loaded& withoutServices) {
  const std::vector<std::string> ends = {"\r\n", "\n", "\r"};
  for (int round = 0; round < 300; ++round) {
    const std::string& end = ends[random() % ends.size()];
    std::string detail = testing::headerLine("Holding", "Company", "09/30/91") + end;
    detail += "AREA NY New York" + end;
    const int lines = static_cast<int>(random() % 400);
    for (int i = 0; i < lines; ++i) {
      detail += detailLine(random);
      // Now and then another line end than the file's first.
      detail += random() % 50 == 0 ? ends[random() % ends.size()] : end;
    }
    if (random() % 3 == 0) detail.resize(detail.size() - random() % 10);
    const Loaded& loaded = round % 5 == 0 ? withoutServices : withServices;
    platform::MemoryFiles files;
    files.makeDirectory("/d");
    files.writeFile("/d/DETAIL.TR", detail);
    for (const std::size_t piece : {std::size_t{300}, std::size_t{4096}, std::size_t{1} << 18}) {
      ASSERT_EQ(text(checked(loaded, files, Pace::kRuns, piece)),
                text(checked(loaded, files, Pace::kLineByLine, piece)))
          << "round " << round << ", piece " << piece;
    }
  }
}

// On every kernel of the line scanner this processor can run.
TEST(DetailRuns, GiveTheFindingsOfTheLineByLineCheck) {
  const auto withServices = loadedMasters(true);
  const auto withoutServices = loadedMasters(false);
  const text::LineKernel kernelBefore = text::lineKernel();
  for (const text::LineKernel kernel : text::availableLineKernels()) {
    SCOPED_TRACE("kernel " + std::string(text::lineKernelName(kernel)));
    ASSERT_TRUE(text::useLineKernel(kernel));
    std::mt19937 random(20261224);
    checkRandomFiles(random, *withServices, *withoutServices);
  }
  text::useLineKernel(kernelBefore);
}

}  // namespace
}  // namespace ona::check
