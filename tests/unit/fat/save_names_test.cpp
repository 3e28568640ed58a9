// The names saved files get: safe, within the target's 255 bytes, and distinct within one save.
#include "fat/save_names.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace vestrand::fat {
namespace {

namespace fs = std::filesystem;

std::string Repeat(const std::string& part, std::size_t times) {
  std::string text;
  for (std::size_t i = 0; i < times; ++i)
    text += part;
  return text;
}

TEST(SaveNames, NamesLongerThanTheTargetAllowsAreCutKeepingTheirExtension) {
  struct Case {
    const char* Label;
    std::string Name;
    std::string Expected;
  };
  const std::string e = "\xC3\xA9";  // é, two bytes
  // The limit counts bytes. With ".txt" 251 are left for the stem, which takes 125 é (250 bytes),
  // as half a character may not remain; without an extension 127 é make 254. The 300 letters after
  // "a." do not count as an extension, so the name is cut at its end: 2 + 253 = 255.
  const Case cases[] = {
      {"a name that fits", "report.txt", "report.txt"},
      {"255 bytes fit", Repeat("a", 251) + ".txt", Repeat("a", 251) + ".txt"},
      {"256 bytes do not", Repeat("a", 252) + ".txt", Repeat("a", 251) + ".txt"},
      // 255 characters of é are 510 bytes: whole characters are kept, and the extension.
      {"two-byte characters", Repeat(e, 251) + ".txt", Repeat(e, 125) + ".txt"},
      {"no extension", Repeat(e, 200), Repeat(e, 127)},
      {"an extension too long to be one", "a." + Repeat("b", 300), "a." + Repeat("b", 253)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Label);
    const std::string fitted = FittedName(c.Name);
    EXPECT_EQ(fitted, c.Expected);
    EXPECT_LE(fitted.size(), 255u);
  }
}

TEST(SaveNames, NamesGivenTwiceInOneFolderGetNumbers) {
  FolderNames names;
  bool changed = true;
  // The flag starts out true, so this also shows that a claim clears it.
  EXPECT_EQ(names.Claim("_OO.TXT", changed), "_OO.TXT");
  EXPECT_FALSE(changed);
  EXPECT_EQ(names.Claim("_OO.TXT", changed), "_OO (2).TXT");
  EXPECT_TRUE(changed);
  EXPECT_EQ(names.Claim("_OO.TXT", changed), "_OO (3).TXT");
  // A slash becomes U+FFFD and counts as a change although no number is added. The literal is
  // split because "b" would otherwise be read as part of the hex escape.
  EXPECT_EQ(names.Claim("a/b", changed),
            "a\xEF\xBF\xBD"
            "b");
  EXPECT_TRUE(changed);
  // A long name that needs a number still fits.
  const std::string longName = Repeat("x", 251) + ".txt";
  EXPECT_EQ(names.Claim(longName, changed), longName);
  const std::string second = names.Claim(longName, changed);
  // The 4 bytes of " (2)" have to come out of the stem, which was already at the limit.
  EXPECT_LE(second.size(), 255u);
  EXPECT_TRUE(second.ends_with(" (2).txt")) << second;
}

TEST(SaveNames, AFreeNameIsNeitherGivenNorOnTheTarget) {
  const fs::path folder = fs::path(::testing::TempDir()) / "save-names-free";
  fs::remove_all(folder);
  fs::create_directories(folder);
  std::ofstream(folder / "photo (2).jpg") << "there";
  FolderNames names;
  bool changed = false;
  (void)names.Claim("photo (3).jpg", changed);
  // ClaimFree numbers the name although "photo.jpg" itself is free: 2 is on the target and 3 was
  // claimed, so 4 is next.
  EXPECT_EQ(names.ClaimFree("photo.jpg", TargetFolder::Open(folder)), "photo (4).jpg");
  fs::remove_all(folder);
}

}  // namespace
}  // namespace vestrand::fat
