// The system's "ANSI code page", derived from the locale the way the program's languages need it.
#pragma once

#include <cstdint>
#include <string_view>

namespace vestrand::platform {

// Code page for a locale name such as "ja_JP.UTF-8": ja* gives 932, zh_CN and zh_SG 936,
// zh_TW and zh_HK 950, anything else 1252.
[[nodiscard]] std::uint32_t AnsiCodePageOfLocale(std::string_view localeName);

// The code page of the user's character-type locale (LC_ALL, then LC_CTYPE, then LANG).
[[nodiscard]] std::uint32_t AnsiCodePage();

// Interface languages: 1 English, 2 Simplified Chinese, 3 Traditional Chinese, 4 Japanese.
enum class InterfaceLanguage {
  English = 1,
  SimplifiedChinese = 2,
  TraditionalChinese = 3,
  Japanese = 4
};

// 932 gives Japanese, 936 Simplified and 950 Traditional Chinese, anything else English.
[[nodiscard]] InterfaceLanguage InterfaceLanguageOf(std::uint32_t ansiCodePage);

}  // namespace vestrand::platform
