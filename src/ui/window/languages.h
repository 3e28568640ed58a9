// The interface languages: 1 English, 2 Simplified Chinese, 3 Traditional Chinese, 4 Japanese,
// chosen from the locale's code page (see platform/system_locale.h). Each has a Qt translation
// set (translations/vestrand_{en,zh_CN,zh_TW,ja}.ts) built into the program's resources.
//
// The translator installed here also finds texts whose context lupdate recorded without the
// class's namespace (tr() of vestrand::ui::TMainForm asks for "vestrand::ui::TMainForm", the set
// may hold "TMainForm").
#pragma once

#include <QString>

#include "platform/system_locale.h"

namespace vestrand::ui {

// The suffix of a language's translation set: "en", "zh_CN", "zh_TW", "ja".
[[nodiscard]] QString TranslationName(platform::InterfaceLanguage language);

// Installs the translation set of language in the application, replacing the set installed
// before (and Qt's own texts for that language where the system has them). Windows created
// afterwards show the language's texts. True when the program's set was found and installed.
bool InstallInterfaceLanguage(platform::InterfaceLanguage language);

// The language chosen from the user's locale (LC_ALL, LC_CTYPE, LANG), installed. Returns it.
platform::InterfaceLanguage InstallSystemInterfaceLanguage();

// The language installed last (English before any).
[[nodiscard]] platform::InterfaceLanguage ActiveInterfaceLanguage();

}  // namespace vestrand::ui
