/*
 * Picks a code page from the locale named in the environment and maps that page to an interface
 * language, with 1252 and English as the fallbacks.
 */
#include "platform/system_locale.h"

#include <cstdlib>

namespace vestrand::platform {

std::uint32_t AnsiCodePageOfLocale(std::string_view localeName) {
  if (localeName.starts_with("ja")) return 932;
  if (localeName.starts_with("zh_CN") || localeName.starts_with("zh_SG")) return 936;
  if (localeName.starts_with("zh_TW") || localeName.starts_with("zh_HK")) return 950;
  return 1252;
}

std::uint32_t AnsiCodePage() {
  // POSIX precedence for the character type category.
  for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* value = std::getenv(variable);
    // An empty variable counts as unset, but the first non-empty one decides alone: LC_ALL=C with
    // LANG=ja_JP.UTF-8 gives 1252, not 932.
    if (value != nullptr && *value != '\0') return AnsiCodePageOfLocale(value);
  }
  return AnsiCodePageOfLocale("C");
}

InterfaceLanguage InterfaceLanguageOf(std::uint32_t ansiCodePage) {
  switch (ansiCodePage) {
    case 932:
      return InterfaceLanguage::Japanese;
    case 936:
      return InterfaceLanguage::SimplifiedChinese;
    case 950:
      return InterfaceLanguage::TraditionalChinese;
    default:
      return InterfaceLanguage::English;
  }
}

}  // namespace vestrand::platform
