// Start-up: the interface language chosen from the locale (LANG) and the splash window with its
// picture, its click and its timer.
#include <QAction>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <array>

#include "ui/dialogs/welcome_dialog.h"
#include "ui/window/languages.h"
#include "ui/window/main_window.h"
#include "ui/window/splash_window.h"

namespace vestrand::test {

using platform::InterfaceLanguage;

// Qt Test runs the private slots as tests in the order they are declared. They share process-wide
// state, the installed interface language and the locale variables, so each language test sets
// both itself and relies on nothing left by the test before it.
class StartUpTest : public QObject {
  Q_OBJECT

 private slots:
  // Qt Test finds this slot by its name and calls it after every test function, failed ones
  // included.
  void cleanup();

  void choosesTheLanguageFromTheLocale();
  void showsTheWindowsInTheChosenLanguage();
  void keepsTheFixedChineseTexts();

  void decodesTheSplashPicture();
  void refusesDataThatIsNoJpeg();
  void splashClosesOnAClick();
  void splashClosesAtTheTimersTick();
  void splashShownAgainClosesAtTheSameRunningTimer();
};

// Puts English back, because the language tests can end with another one installed;
// choosesTheLanguageFromTheLocale, for example, finishes in Japanese.
void StartUpTest::cleanup() {
  (void)ui::InstallInterfaceLanguage(InterfaceLanguage::English);
}

// Sets LANG alone (LC_ALL and LC_CTYPE would take precedence) for the scope.
class LocaleScope {
 public:
  // Saves all three variables before changing any, in the order of kNames, since the destructor
  // pairs the values with the names by index.
  explicit LocaleScope(const char* lang) {
    for (const char* name : kNames)
      saved_.push_back(qgetenv(name));
    qunsetenv("LC_ALL");
    qunsetenv("LC_CTYPE");
    qputenv("LANG", lang);
  }
  // Also runs when a failing QCOMPARE returns early from the test, so the environment is restored
  // in that case too.
  ~LocaleScope() {
    for (std::size_t i = 0; i < kNames.size(); ++i) {
      // qgetenv gives a null array for a variable that was not set. Such a variable is removed
      // again instead of being left behind as an empty one.
      if (saved_[i].isNull()) {
        qunsetenv(kNames[i]);
      } else {
        qputenv(kNames[i], saved_[i]);
      }
    }
  }
  // A copy would restore the environment a second time, possibly after another scope has changed
  // it.
  LocaleScope(const LocaleScope&) = delete;
  LocaleScope& operator=(const LocaleScope&) = delete;

 private:
  static constexpr std::array<const char*, 3> kNames{"LC_ALL", "LC_CTYPE", "LANG"};
  std::vector<QByteArray> saved_;
};

struct LanguageCase {
  const char* Lang;
  InterfaceLanguage Language;
  const char* ObjectMenu;
  const char* DriveItem;
  const char* DriveHint;
  const char* WelcomeTitle;
  const char* ProgressCancel;  // the progress window's fixed captions
};

// The German row has no language of its own and expects the English set, which covers the fallback
// for a locale without a translation.
const LanguageCase kLanguageCases[] = {
    {"en_US.UTF-8", InterfaceLanguage::English, "&Object", "&Drive...",
     "Select a logical drive to access", "Welcome to Vestrand", "Cancel"},
    {"de_DE.UTF-8", InterfaceLanguage::English, "&Object", "&Drive...",
     "Select a logical drive to access", "Welcome to Vestrand", "Cancel"},
    {"zh_CN.UTF-8", InterfaceLanguage::SimplifiedChinese, "对象(&O)", "驱动器(&D)...",
     "选择要访问的逻辑驱动器", "欢迎使用 Vestrand", "取消"},
    {"zh_TW.UTF-8", InterfaceLanguage::TraditionalChinese, "物件(&O)", "磁碟機(&D)...",
     "選擇要存取的邏輯磁碟機", "歡迎使用 Vestrand", "取消"},
    {"ja_JP.UTF-8", InterfaceLanguage::Japanese, "オブジェクト(&O)", "ドライブ(&D)...",
     "アクセスする論理ドライブを選択します", "Vestrand へようこそ", "キャンセル"},
};

void StartUpTest::choosesTheLanguageFromTheLocale() {
  for (const LanguageCase& item : kLanguageCases) {
    LocaleScope locale(item.Lang);
    QCOMPARE(ui::InstallSystemInterfaceLanguage(), item.Language);
    QCOMPARE(ui::ActiveInterfaceLanguage(), item.Language);
  }
  // Every language has its set in the program.
  for (const auto language : {InterfaceLanguage::English, InterfaceLanguage::SimplifiedChinese,
                              InterfaceLanguage::TraditionalChinese, InterfaceLanguage::Japanese}) {
    QVERIFY2(ui::InstallInterfaceLanguage(language), qPrintable(ui::TranslationName(language)));
  }
  // Qt's own texts come along: the standard buttons of message boxes.
  QVERIFY(ui::InstallInterfaceLanguage(InterfaceLanguage::Japanese));
  // translate() returns the source text when no translation is found, so any other result shows
  // that a translator for Qt's own texts is installed.
  QVERIFY(QCoreApplication::translate("QPlatformTheme", "Cancel") != QStringLiteral("Cancel"));
}

void StartUpTest::showsTheWindowsInTheChosenLanguage() {
  for (const LanguageCase& item : kLanguageCases) {
    LocaleScope locale(item.Lang);
    (void)ui::InstallSystemInterfaceLanguage();
    // Built anew for each row, because the setup is moved into the window. The language is
    // installed before that, so the windows are constructed with it already active.
    ui::MainWindowSetup setup;
    setup.Options.emplace();
    setup.IncludeSystemDevices = false;
    ui::TMainForm window(std::move(setup));
    const QString lang = QString::fromLatin1(item.Lang);
    QCOMPARE(window.menuBar()->actions().front()->text(), QString::fromUtf8(item.ObjectMenu));
    QCOMPARE(window.Action(QStringLiteral("MenuDrive"))->text(), QString::fromUtf8(item.DriveItem));
    QCOMPARE(window.Action(QStringLiteral("MenuDrive"))->statusTip(),
             QString::fromUtf8(item.DriveHint));
    // A dialog of the namespace finds its texts too.
    ui::WelcomeDialog welcome;
    QCOMPARE(welcome.windowTitle(), QString::fromUtf8(item.WelcomeTitle));
    QCOMPARE(window.Progress().Dialog().CancelButton()->text(),
             QString::fromUtf8(item.ProgressCancel));
    // The English set keeps the program's caption; the others show the product's name.
    QCOMPARE(window.windowTitle() == QStringLiteral("ZEKELMAR"),
             item.Language == InterfaceLanguage::English);
  }
}

void StartUpTest::keepsTheFixedChineseTexts() {
  // Japanese is chosen so that a translated caption would differ from the Simplified Chinese
  // expected below.
  LocaleScope locale("ja_JP.UTF-8");
  (void)ui::InstallSystemInterfaceLanguage();
  ui::MainWindowSetup setup;
  setup.Options.emplace();
  setup.IncludeSystemDevices = false;
  ui::TMainForm window(std::move(setup));
  QCOMPARE(window.Action(QStringLiteral("ButtonOpenDrive"))->text(), QStringLiteral("打开驱动器"));
  QCOMPARE(window.Action(QStringLiteral("ButtonFindLostData"))->text(), QStringLiteral("查找数据"));
}

void StartUpTest::decodesTheSplashPicture() {
  const QImage picture = ui::SplashPicture();
  QCOMPARE(picture.size(), QSize(ui::SplashWindow::kWidth, ui::SplashWindow::kHeight));
  // Not a blank picture: the disk and the dark background differ.
  QVERIFY(picture.pixelColor(10, 10) != picture.pixelColor(330, 150));
  ui::SplashWindow splash;
  // Literal numbers here pin the size itself; the check above only ties the picture to the
  // window's constants.
  QCOMPARE(splash.size(), QSize(499, 350));
  QVERIFY(!splash.Picture()->pixmap().isNull());
  QCOMPARE(splash.NameLabel()->geometry(), QRect(8, 16, 399, 56));
  QVERIFY(splash.NameLabel()->font().bold());
  QVERIFY(splash.windowFlags().testFlag(Qt::FramelessWindowHint));
}

void StartUpTest::refusesDataThatIsNoJpeg() {
  QFile file(QStringLiteral(":/vestrand/splash.jpg"));
  QVERIFY(file.open(QIODevice::ReadOnly));
  const QByteArray jpeg = file.readAll();
  // The span only views the bytes, so the array must outlive the call. A temporary such as
  // jpeg.left(...) lives until the end of the full expression, which is long enough.
  const auto bytes = [](const QByteArray& data) {
    return std::as_bytes(std::span(data.constData(), static_cast<std::size_t>(data.size())));
  };
  const QByteArray cases[] = {
      QByteArray(), QByteArray("not a picture at all"),
      jpeg.left(2),    // the start-of-image marker alone
      jpeg.left(300),  // cut inside the headers
  };
  for (const QByteArray& data : cases)
    QVERIFY2(ui::DecodeJpeg(bytes(data)).isNull(), data.left(8).toHex().constData());
  // Cut inside the picture data: libjpeg fills the rest; the picture keeps its size.
  QCOMPARE(ui::DecodeJpeg(bytes(jpeg.left(jpeg.size() / 2))).size(), QSize(499, 350));
}

void StartUpTest::splashClosesOnAClick() {
  // A timer of 60 seconds lies far beyond the 10 second limit below, so a pass means that the
  // click closed the window.
  ui::SplashWindow splash(nullptr, 60'000);
  // Scheduled beforehand because ShowModal returns only once the window has closed. With splash as
  // context object, the call is dropped if the window is destroyed first.
  QTimer::singleShot(100, &splash, [&splash] {
    QTest::mouseClick(splash.Picture(), Qt::LeftButton, {}, QPoint(200, 200));
  });
  QElapsedTimer clock;
  clock.start();
  splash.ShowModal();
  QVERIFY(!splash.isVisible());
  QVERIFY2(clock.elapsed() < 10'000, qPrintable(QString::number(clock.elapsed())));
}

void StartUpTest::splashClosesAtTheTimersTick() {
  ui::SplashWindow splash(nullptr, 300);
  QElapsedTimer clock;
  clock.start();
  splash.ShowModal();
  QVERIFY(!splash.isVisible());
  // The lower bound shows that the window did stay open. The 50 ms of slack allow for the timer
  // starting before the clock and for a coarse timer firing slightly early.
  QVERIFY2(clock.elapsed() >= 250, qPrintable(QString::number(clock.elapsed())));
  QVERIFY(splash.Timer().isActive());  // never stopped
}

void StartUpTest::splashShownAgainClosesAtTheSameRunningTimer() {
  ui::SplashWindow splash(nullptr, 1000);
  // About 300 of the 1000 ms remain after this wait. If ShowModal restarted the timer, closing
  // would take about 1000 ms and miss the limit of 800.
  QTest::qWait(700);  // the timer has been running since the window was created
  QElapsedTimer clock;
  clock.start();
  splash.ShowModal();
  QVERIFY2(clock.elapsed() < 800, qPrintable(QString::number(clock.elapsed())));
}

}  // namespace vestrand::test

// Supplies main() with the application object that must exist before any widget is created.
QTEST_MAIN(vestrand::test::StartUpTest)
#include "start_up_test.moc"
