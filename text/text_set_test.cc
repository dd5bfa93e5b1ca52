#include "text/text_set.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace quorin {
namespace {

constexpr TextSet<5> kRouting({"License", "Users of", "RESERVATION", ", start ", "Error:"});

// What a search for each text on its own says.
uint32_t HeldOneByOne(std::string_view line) {
  const char* texts[] = {"License", "Users of", "RESERVATION", ", start ", "Error:"};
  uint32_t held = 0;
  for (size_t k = 0; k < 5; ++k) {
    if (line.find(texts[k]) != std::string_view::npos) held |= uint32_t{1} << k;
  }
  return held;
}

TEST(TextSet, TellsWhichTextsALineHolds) {
  struct Case {
    const char* line;
    uint32_t held;
  } cases[] = {
      {"", 0},
      {"L", 0},
      {"Li", 0},
      {"License", 1},
      {"Licens", 0},
      {"Users of X:  (Total of 1 license issued;  Total of 0 licenses in use)", 2},
      {"Users of X:  (Error: 1 licenses, unsupported by licensed server)", 2 | 16},
      {"    user host host (v1.0) (srv/27000 1), start Mon 5/12 9:05", 8},
      {"    1 RESERVATION for HOST pc1 (srv/27000)", 4},
      {"License server status: 27000@srv", 1},
      {", start , start ", 8},
      {"LLLLLLLLLLLLLLLLLicense", 1},  // the text across the first sixteen characters
      {"xxxxxxxxxxxxxxx, start x", 8},
      {"xxxxxxxxxxxxxxxxx, start ", 8},  // the text ends the line
      {"xxxxxxxxxxxxxxxxxxxxxxxxxxxxxx, start", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(kRouting.Held(c.line), c.held);
    EXPECT_EQ(kRouting.HeldPortable(c.line), c.held);
  }
}

// Lines of the texts' own characters, of every length up to 80, cut from a
// longer buffer so that the characters after a line's end are texts too:
// the set must not read past the line.
TEST(TextSet, AgreesWithOneSearchPerTextOnRandomLines) {
  const std::string pieces[] = {
      "License", "Users of", "RESERVATION", ", start ", "Error:", "L", "Li", "RE",
      ", ",      " ",        "x",           "U",        "Er",     "s", std::string(1, 0)};
  std::mt19937 random(7);
  for (int round = 0; round < 20000; ++round) {
    std::string buffer;
    while (buffer.size() < 120) buffer += pieces[random() % std::size(pieces)];
    const size_t start = random() % 20;
    const std::string_view line = std::string_view(buffer).substr(start, random() % 81);
    ASSERT_EQ(kRouting.Held(line), HeldOneByOne(line)) << '"' << line << '"';
  }
}

}  // namespace
}  // namespace quorin
