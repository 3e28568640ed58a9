// vestrand: the desktop program.
//
//   vestrand [DEBUG] [IMAGE...]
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
#include <QTimer>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/screenshot_tour.h"
#include "ui/window/languages.h"
#include "ui/window/main_window.h"

namespace {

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

}  // namespace

int main(int argc, char* argv[]) {
  QApplication application(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Vestrand"));

  (void)vestrand::ui::InstallSystemInterfaceLanguage();

  vestrand::ui::MainWindowSetup setup = SetupFromArguments(QApplication::arguments());
  const char* screenshots = std::getenv("VESTRAND_SCREENSHOTS");
  if (screenshots != nullptr && *screenshots != '\0') {
    setup.IncludeSystemDevices = false;
    return vestrand::app::RunScreenshotTour(setup, screenshots);
  }

  vestrand::ui::TMainForm window(std::move(setup));
  window.Splash().ShowModal();
  window.show();
  // The first activation of the main window shows the welcome dialog.
  QTimer::singleShot(0, &window, &vestrand::ui::TMainForm::ShowWelcome);
  return QApplication::exec();
}
