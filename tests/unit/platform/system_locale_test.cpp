/*
 * Checks which ANSI code page a locale name leads to.
 */
#include "platform/system_locale.h"

#include <gtest/gtest.h>

namespace vestrand::platform {
namespace {

TEST(SystemLocale, CodePageFollowsTheLanguageAndRegion) {
  struct Case {
    const char* Locale;
    std::uint32_t CodePage;
  };
  // Bare "ja" is enough for 932, but Chinese needs its region: "zh" alone gives 1252, like the
  // other languages here.
  for (const Case c :
       {Case{"ja_JP.UTF-8", 932}, Case{"ja", 932}, Case{"zh_CN.UTF-8", 936}, Case{"zh_SG", 936},
        Case{"zh_TW.Big5", 950}, Case{"zh_HK.UTF-8", 950}, Case{"zh", 1252},
        Case{"de_DE.UTF-8", 1252}, Case{"C", 1252}, Case{"", 1252}}) {
    EXPECT_EQ(AnsiCodePageOfLocale(c.Locale), c.CodePage) << c.Locale;
  }
}

}  // namespace
}  // namespace vestrand::platform
