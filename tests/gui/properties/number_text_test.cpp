// Numbers typed into edit boxes: read as far as they go, kept in 32 bits.
#include "ui/properties/number_text.h"

#include <gtest/gtest.h>

#include <QString>

namespace vestrand::test {
namespace {

TEST(LeadingNumber, ReadsAsFarAsTheNumberGoes) {
  struct Case {
    const char* Text;
    std::uint32_t Value;
  };
  const Case cases[] = {
      {"4096", 4096},
      {"12abc", 12},
      {"", 0},
      {"abc", 0},
      {"   77", 77},
      {"7 7", 7},
      {"+5", 5},
      {"0x1F", 31},
      {"0X1f", 31},
      {"$ff", 255},
      {"$", 0},
      {"0x", 0},
      {"0xg", 0},
      {"0x1Fz", 31},
      {"-1", 0xFFFFFFFFU},
      {"-0x10", 0xFFFFFFF0U},
      {"4294967295", 0xFFFFFFFFU},
      {"4294967296", 0},  // kept in 32 bits
      {"\t5", 0},         // only blanks are skipped
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ui::LeadingNumber(QString::fromUtf8(c.Text)), c.Value) << '"' << c.Text << '"';
  }
}

}  // namespace
}  // namespace vestrand::test
