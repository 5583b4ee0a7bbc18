#include "data/detail_file.h"

#include <gtest/gtest.h>

#include <random>

#include "support/scripted_run.h"

namespace ona::data {
namespace {

// The lines a pass wants come out the same whether the file is read in small pieces,
// whatever lies between them, and with every line read one by one.
TEST(DetailFile, ReadUntilFindsTheSameLinesInPieces) {
  std::mt19937 random(1914);
  std::vector<std::string> lines = {"COMP header"};
  for (int i = 0; i < 3000; ++i) {
    switch (random() % 4) {
      case 0:
        lines.push_back("AREA " + std::string(1, static_cast<char>('A' + i % 26)) + "Y x");
        break;
      case 1:
        lines.push_back("TREF 1010 00" + std::to_string(i % 10));
        break;
      case 2:
        lines.push_back("TREF 2020 001 " + std::string(random() % 300, 'z'));
        break;
      default:
        lines.push_back(std::string(random() % 90, '-'));
        break;
    }
  }
  testing::TempDir dir;
  dir.writeLines(kDetailFileName, lines);
  const auto wanted = [](const DetailLine& line) {
    return line.kind == DetailLineKind::kArea ||
           (line.kind == DetailLineKind::kTariffRef && line.serviceCode() == "1010");
  };
  std::vector<std::string> oneByOne;
  {
    DetailFile detail(platform::systemFiles(), dir.path());
    while (!detail.atEnd()) {
      const DetailLine line = detail.readDetailLine();
      if (wanted(line)) oneByOne.emplace_back(line.text);
    }
  }
  ASSERT_GT(oneByOne.size(), 1000u);
  for (std::size_t piece : {std::size_t{300}, std::size_t{4096}, std::size_t{1} << 20}) {
    DetailFile detail(platform::systemFiles(), dir.path(), piece);
    std::vector<std::string> found;
    while (const auto line = detail.readUntil(wanted)) found.emplace_back(line->text);
    EXPECT_EQ(found, oneByOne) << "piece " << piece;
  }
}

}  // namespace
}  // namespace ona::data
