/*
 * Generates fixed-width data files from loop counters alone, so the same shape gives the same
 * bytes, and derives an edited copy of such a set. The copier edits by character position in the
 * columns the writer lays out, so the two must change together. It needs a set already on disk,
 * numbers the lines of three files as one run, edits them in memory and writes them out last.
 */
#include "bench_data.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <vector>

namespace ona::bench {
namespace {

std::string pad(std::string text, std::size_t width) {
  // Also cuts a longer text to the width, so the columns after it keep their place.
  text.resize(width, ' ');
  return text;
}

std::string threeDigits(std::size_t n) {
  // At most three digits remain, so the subtraction below cannot wrap: 7 gives 007, 1000 gives
  // 000.
  std::string s = std::to_string(n % 1000);
  return std::string(3 - s.size(), '0') + s;
}

std::vector<std::string> readLines(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  const std::string text(std::istreambuf_iterator<char>(in), {});
  std::vector<std::string> lines;
  for (std::size_t at = 0; at < text.size();) {
    // A last line without CRLF is kept: npos becomes the text's size, and the step past it ends
    // the loop.
    const std::size_t end = std::min(text.find("\r\n", at), text.size());
    lines.push_back(text.substr(at, end - at));
    at = end + 2;
  }
  return lines;
}

void writeLines(const std::filesystem::path& path, const std::vector<std::string>& lines) {
  std::ofstream out(path, std::ios::binary);
  for (const std::string& line : lines) {
    if (!line.empty()) out << line << "\r\n";
  }
}

// Change number `k`, on a line of the named file. A removed line is left empty, which
// writeLines leaves out.
void changeLine(const std::string& file, std::string& line, std::size_t k) {
  if (k % 10 == 9) {
    // The emptied line keeps its slot in the vector, so the positions of later changes do not
    // shift.
    line.clear();
    return;
  }
  const std::string mark = "Revised " + std::to_string(k);
  if (file == "MASTER.TR") {
    line = line.substr(0, 7) + pad("P.S.C. " + mark, 65);
  } else if (file == "MASTER.SVC") {
    line = line.substr(0, 36) + pad("Product " + mark, 24);
  } else if (line.starts_with("AREA")) {
    line = line.substr(0, 8) + pad("State " + mark, 19);
  } else {
    // In "TREF 1000 001 002" the second slot's digits start at 14, given a four-digit service
    // code.
    line.replace(14, 3, "998");
  }
}

}  // namespace

void writeChangedCopy(const std::filesystem::path& from, const std::filesystem::path& to,
                      std::size_t changes) {
  std::filesystem::create_directories(to);
  const std::vector<std::string> names = {"MASTER.TR", "MASTER.SVC", "DETAIL.TR"};
  std::vector<std::vector<std::string>> files;
  std::size_t total = 0;
  for (const std::string& name : names) {
    files.push_back(readLines(from / name));
    total += files.back().size();
  }
  const std::size_t step = std::max<std::size_t>(total / std::max<std::size_t>(changes, 1), 1);
  for (std::size_t k = 0; k < changes; ++k) {
    std::size_t at = std::min(k * step + step / 2, total - 1);
    std::size_t f = 0;
    while (at >= files[f].size()) at -= files[f++].size();
    if (f == 2 && at == 0) at = 1;  // DETAIL.TR's header stays
    changeLine(names[f], files[f][at], k);
  }
  for (std::size_t f = 0; f < names.size(); ++f) writeLines(to / names[f], files[f]);
  std::filesystem::copy_file(from / "INTRO", to / "INTRO",
                             std::filesystem::copy_options::overwrite_existing);
}

std::string stateCode(std::size_t index) {
  // Index 27 gives BB; codes repeat after 676.
  return {static_cast<char>('A' + index / 26 % 26), static_cast<char>('A' + index % 26)};
}

void writeDataSet(const std::filesystem::path& directory, const DataShape& shape) {
  // A divisor below, so there must be at least one tariff line per state.
  const std::size_t perState = shape.tariffLines / shape.states;
  {
    std::ofstream out(directory / "MASTER.TR", std::ios::binary);
    for (std::size_t i = 0; i < shape.tariffLines; ++i) {
      // The last state takes the remainder: 32767 lines over 50 states give 655 each and 672 to
      // the last.
      const std::size_t state = std::min(i / perState, shape.states - 1);
      const std::size_t code = i - state * perState + 1;
      out << stateCode(state) << ':' << threeDigits(code) << ' '
          << pad("P.S.C. No. " + std::to_string(100 + state) + " Exchange Service Sec. " +
                     std::to_string(code) + "." + std::to_string(i % 7),
                 65)
          << "\r\n";
    }
  }
  {
    std::ofstream out(directory / "MASTER.SVC", std::ios::binary);
    for (std::size_t i = 0; i < shape.services; ++i) {
      out << std::to_string(1000 + i) << ':' << pad("Generic service " + std::to_string(i), 24)
          << " BSA " << (i % 2 ? 'N' : 'R') << ' ' << pad("Product " + std::to_string(i), 24)
          << "\r\n";
    }
  }
  {
    std::ofstream out(directory / "INTRO", std::ios::binary);
    for (int i = 1; i <= 40; ++i) out << "Line " << i << " of the introduction.\r\n";
  }
  std::ofstream out(directory / "DETAIL.TR", std::ios::binary);
  out << "COMP " << pad("Meridian Holdings", 19) << ' ' << pad("Lakeshore Bell", 19)
      << "    REV 04.2  11/30/26 \r\n";
  // Runs on across lines and states, so unresolved references stay evenly spaced: with 10, numbers
  // 9, 19, 29.
  std::size_t reference = 0;
  for (std::size_t state = 0; state < shape.states; ++state) {
    out << "AREA " << stateCode(state) << ' ' << pad("State " + std::to_string(state), 19)
        << "\r\n";
    for (std::size_t r = 0; r < shape.refsPerState; ++r) {
      // Service 1000 first in every state, then the services in turn, two lines each.
      const std::size_t service =
          r == 0 ? 0 : (r / 2) % std::min(shape.services, shape.referencedServices);
      out << "TREF " << std::to_string(1000 + service);
      for (int slot = 0; slot < 4; ++slot, ++reference) {
        const bool unresolved = shape.unresolvedEvery != 0 &&
                                reference % shape.unresolvedEvery == shape.unresolvedEvery - 1;
        const std::size_t code =
            unresolved ? 999 : 1 + (r * 4 + static_cast<std::size_t>(slot)) % perState;
        out << ' ' << threeDigits(code);
      }
      out << "\r\n";
    }
  }
}

}  // namespace ona::bench
