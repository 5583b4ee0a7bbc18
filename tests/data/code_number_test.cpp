// The number of a code, which the lookups index by and the check and the passes read
// slots with: only a code of exactly its digits has one, and a slot is filled when it
// reads as a number other than 0, whether it has one or not.
#include "data/code_number.h"

#include <gtest/gtest.h>

#include <string>

#include "data/detail_file.h"

namespace ona::data {
namespace {

TEST(CodeNumber, OnlyACodeOfExactlyItsDigitsHasOne) {
  struct Case {
    std::string code;
    int asTariffCode;   // codeNumber(code, 3)
    int asServiceCode;  // codeNumber(code, 4)
    bool filledSlot;    // slotFilled(code)
  };
  const Case cases[] = {
      {"001", 1, -1, true},
      {"042", 42, -1, true},
      {"999", 999, -1, true},
      {"000", 0, -1, false},
      {"1000", -1, 1000, true},
      {"0000", -1, 0, false},
      {"9999", -1, 9999, true},
      {"0042", -1, 42, true},
      {"", -1, -1, false},
      {"42", -1, -1, true},
      {"12345", -1, -1, true},
      // The characters either side of 0-9: "/" is '0' - 1, ":" is '9' + 1.
      {"/00", -1, -1, false},
      {"00/", -1, -1, false},
      {"00:", -1, -1, false},
      {"10:", -1, -1, true},
      {":00", -1, -1, false},
      // Blanks, signs, a point, letters, bytes above 127: no number, whatever they read as.
      {" 42", -1, -1, true},
      {"4 2", -1, -1, true},
      {"  0", -1, -1, false},
      {"   ", -1, -1, false},
      {"+42", -1, -1, true},
      {"-01", -1, -1, true},
      {"0.5", -1, -1, true},
      {"1a2", -1, -1, true},
      {"a12", -1, -1, false},
      {"\xb0\xb1\xb2", -1, -1, false},
      {"1\xb9", -1, -1, true},
      {"1O00", -1, -1, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(codeNumber(c.code, 3), c.asTariffCode) << '"' << c.code << '"';
    EXPECT_EQ(codeNumber(c.code, 4), c.asServiceCode) << '"' << c.code << '"';
    EXPECT_EQ(slotFilled(c.code), c.filledSlot) << '"' << c.code << '"';
  }
}

}  // namespace
}  // namespace ona::data
