// vestrand: the desktop program.
//
//   vestrand [DEBUG] [IMAGE...]
//   vestrand --version | --help
//
// A first argument "DEBUG" (exactly so) shows the debug box, which then stays visible; every other
// argument is a disk image opened as a device beside the disks and FAT volumes of the machine.
//
// Start-up: the interface language follows the user's locale (Japanese, Simplified or Traditional
// Chinese, else English); the main window is created, the splash window shows until a click or
// for 5 seconds, then the main window comes up and its first activation shows the welcome dialog
// with its three tasks.
//
// With the environment variable VESTRAND_SCREENSHOTS set to a folder, the program instead walks
// through its main windows on the images given (no system devices), saves a picture of each into
// that folder and ends (scripts/screenshots).
#include <QApplication>
#include <QEvent>
#include <QIcon>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/screenshot_tour.h"
#include "platform/disk_access.h"
#include "ui/window/languages.h"
#include "ui/window/main_window.h"
#include "version.h"

namespace {

constexpr const char* kUsage =
    "Usage: vestrand [DEBUG] [IMAGE...]\n"
    "Recover deleted files, lost data and lost drives from FAT12, FAT16 and FAT32 disks.\n"
    "\n"
    "The program lists the disks and FAT volumes of this machine and the disk images given,\n"
    "reads them without ever writing to them and saves the files you pick into a folder.\n"
    "Disks you may not open are opened read-only through the system's disk service (UDisks2)\n"
    "after the system asks for your password.\n"
    "\n"
    "  DEBUG       show the debug box (only as the first argument)\n"
    "  IMAGE       a disk image to open beside the disks of the machine\n"
    "  --help      show this text and end\n"
    "  --version   show the program's version and end\n";

// --version and --help are answered before any window opens: they need no display.
std::optional<int> AnswerWithoutWindow(int argc, char* argv[]) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    if (argument == "--version") {
      std::printf("vestrand %s\n", vestrand::kVersion);
      return 0;
    }
    if (argument == "--help" || argument == "-h") {
      std::fputs(kUsage, stdout);
      return 0;
    }
  }
  return std::nullopt;
}

vestrand::ui::MainWindowSetup SetupFromArguments(const QStringList& arguments) {
  vestrand::ui::MainWindowSetup setup;
  for (qsizetype i = 1; i < arguments.size(); ++i) {
    if (i == 1 && arguments[i] == QStringLiteral("DEBUG")) {
      setup.ShowDebugBox = true;
      continue;
    }
    setup.Images.push_back(arguments[i].toStdString());
  }
  return setup;
}

// The first activation of the main window shows the welcome dialog. Activation comes once the
// window manager has placed the window, so the dialog opens centred on it rather than where the
// window was before it was placed. Where nothing activates windows (no window manager), the
// dialog comes after a while all the same.
class WelcomeOnFirstActivation final : public QObject {
 public:
  explicit WelcomeOnFirstActivation(vestrand::ui::TMainForm& window) : window_(window) {
    window_.installEventFilter(this);
    QTimer::singleShot(kFallbackMs, this, [this] { Show(); });
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == &window_ && event->type() == QEvent::WindowActivate) {
      QTimer::singleShot(0, this, [this] { Show(); });
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  static constexpr int kFallbackMs = 2000;

  void Show() {
    if (shown_) return;
    shown_ = true;
    window_.removeEventFilter(this);
    window_.ShowWelcome();
  }

  vestrand::ui::TMainForm& window_;
  bool shown_ = false;
};

}  // namespace

int main(int argc, char* argv[]) {
  if (const auto status = AnswerWithoutWindow(argc, argv)) return *status;
  QApplication application(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Vestrand"));
  QApplication::setApplicationVersion(QString::fromLatin1(vestrand::kVersion));
  // The desktop matches the window to the installed desktop entry and its icon.
  QGuiApplication::setDesktopFileName(QStringLiteral("org.vestrand.Vestrand"));
  QApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral("org.vestrand.Vestrand")));
  // Disks this user may not open are asked of the system's disk service (read-only).
  vestrand::platform::SetDiskAccessService(std::make_shared<vestrand::platform::UDisks2Access>());

  (void)vestrand::ui::InstallSystemInterfaceLanguage();

  vestrand::ui::MainWindowSetup setup = SetupFromArguments(QApplication::arguments());
  setup.RememberWindow = true;
  const char* screenshots = std::getenv("VESTRAND_SCREENSHOTS");
  if (screenshots != nullptr && *screenshots != '\0') {
    setup.IncludeSystemDevices = false;
    setup.RememberWindow = false;
    return vestrand::app::RunScreenshotTour(setup, screenshots);
  }

  vestrand::ui::TMainForm window(std::move(setup));
  window.Splash().ShowModal();
  WelcomeOnFirstActivation welcome(window);
  window.show();
  return QApplication::exec();
}
