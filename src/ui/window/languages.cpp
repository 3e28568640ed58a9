#include "ui/window/languages.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>
#include <memory>

namespace vestrand::ui {
namespace {

using platform::InterfaceLanguage;

// lupdate records the context of tr() in a class declared inside `namespace vestrand::ui {` as the
// bare class name, while tr() asks with the full name: look for both.
class ProgramTranslator final : public QTranslator {
 public:
  QString translate(const char* context, const char* sourceText, const char* disambiguation,
                    int n) const override {
    QString text = QTranslator::translate(context, sourceText, disambiguation, n);
    if (!text.isNull() || context == nullptr) return text;
    const QByteArray full(context);
    const qsizetype separator = full.lastIndexOf("::");
    if (separator < 0) return text;
    const QByteArray bare = full.mid(separator + 2);
    return QTranslator::translate(bare.constData(), sourceText, disambiguation, n);
  }
};

struct Installed {
  std::unique_ptr<ProgramTranslator> Program;
  std::unique_ptr<QTranslator> Qt;
  InterfaceLanguage Language = InterfaceLanguage::English;
};

Installed& Current() {
  static Installed installed;
  return installed;
}

}  // namespace

QString TranslationName(InterfaceLanguage language) {
  switch (language) {
    case InterfaceLanguage::SimplifiedChinese:
      return QStringLiteral("zh_CN");
    case InterfaceLanguage::TraditionalChinese:
      return QStringLiteral("zh_TW");
    case InterfaceLanguage::Japanese:
      return QStringLiteral("ja");
    case InterfaceLanguage::English:
      break;
  }
  return QStringLiteral("en");
}

bool InstallInterfaceLanguage(InterfaceLanguage language) {
  Installed& installed = Current();
  for (QTranslator* old :
       {static_cast<QTranslator*>(installed.Program.get()), installed.Qt.get()}) {
    if (old != nullptr) QCoreApplication::removeTranslator(old);
  }
  installed.Program.reset();
  installed.Qt.reset();
  installed.Language = language;

  const QString name = TranslationName(language);
  // Qt's own texts (standard buttons of message boxes) where the system has them.
  auto qt = std::make_unique<QTranslator>();
  if (qt->load(QStringLiteral("qtbase_") + name,
               QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    QCoreApplication::installTranslator(qt.get());
    installed.Qt = std::move(qt);
  }
  // Translations installed beside the program (share/vestrand/translations) come before the
  // built-in ones, so that a corrected translation needs no new build.
  auto program = std::make_unique<ProgramTranslator>();
  const QString installedFolder =
      QCoreApplication::applicationDirPath() + QStringLiteral("/../share/vestrand/translations");
  if (!program->load(QStringLiteral("vestrand_") + name, installedFolder) &&
      !program->load(QStringLiteral(":/i18n/vestrand_") + name)) {
    return false;
  }
  QCoreApplication::installTranslator(program.get());
  installed.Program = std::move(program);
  return true;
}

InterfaceLanguage InstallSystemInterfaceLanguage() {
  const InterfaceLanguage language = platform::InterfaceLanguageOf(platform::AnsiCodePage());
  (void)InstallInterfaceLanguage(language);
  return language;
}

InterfaceLanguage ActiveInterfaceLanguage() {
  return Current().Language;
}

}  // namespace vestrand::ui
