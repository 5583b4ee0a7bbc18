#include "bench_data.h"

#include <algorithm>
#include <fstream>

namespace ona::bench {
namespace {

std::string pad(std::string text, std::size_t width) {
  text.resize(width, ' ');
  return text;
}

std::string threeDigits(std::size_t n) {
  std::string s = std::to_string(n % 1000);
  return std::string(3 - s.size(), '0') + s;
}

}  // namespace

std::string stateCode(std::size_t index) {
  return {static_cast<char>('A' + index / 26 % 26), static_cast<char>('A' + index % 26)};
}

void writeDataSet(const std::filesystem::path& directory, const DataShape& shape) {
  const std::size_t perState = shape.tariffLines / shape.states;
  {
    std::ofstream out(directory / "MASTER.TR", std::ios::binary);
    for (std::size_t i = 0; i < shape.tariffLines; ++i) {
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
