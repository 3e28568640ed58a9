#include "app/screenshot_tour.h"

#include <QAbstractItemView>
#include <QEventLoop>
#include <QListWidget>
#include <QMessageBox>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <iostream>
#include <set>
#include <string>
#include <system_error>

#include "ui/dialogs/drive_dialog.h"
#include "ui/dialogs/modal_runner.h"
#include "ui/dialogs/target_folder_dialog.h"
#include "ui/dialogs/welcome_dialog.h"

namespace vestrand::app {
namespace {

namespace fs = std::filesystem;

// Lets the window system lay out and paint for a while.
void Settle(int milliseconds) {
  QEventLoop loop;
  QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
  loop.exec();
}

class Tour {
 public:
  Tour(ui::TMainForm& window, fs::path folder)
      : window_(window), folder_(std::move(folder)), saveFolder_(folder_ / ".saved") {}

  int Run() {
    std::error_code error;
    fs::create_directories(saveFolder_, error);
    const ui::ScopedModalRunner runner([this](QDialog& dialog) { return Answer(dialog); });
    window_.resize(820, 540);
    window_.show();
    Settle(200);
    window_.ShowWelcome();  // Recover deleted files: scan, drive dialog, Deleted shown
    Settle(400);            // the list fills 100 ms after the tree's selection settles
    Grab(window_, "main-window");
    SaveDeletedFiles();
    fs::remove_all(saveFolder_, error);
    for (const char* name : {"welcome", "drive-dialog", "main-window", "progress-window"}) {
      if (!written_.contains(name)) {
        std::cerr << "vestrand: no picture of " << name << "\n";
        return 1;
      }
    }
    return 0;
  }

 private:
  void Grab(QWidget& widget, const std::string& name) {
    const fs::path file = folder_ / (name + ".png");
    if (widget.grab().save(QString::fromStdString(file.string()))) written_.insert(name);
  }

  void ShowAndGrab(QDialog& dialog, const std::string& name) {
    dialog.show();
    Settle(200);
    Grab(dialog, name);
  }

  int Answer(QDialog& dialog) {
    if (auto* welcome = qobject_cast<ui::WelcomeDialog*>(&dialog)) {
      ShowAndGrab(*welcome, "welcome");
      welcome->RecoverDeletedButton()->click();
      return welcome->result();
    }
    if (auto* drives = qobject_cast<ui::DriveDialog*>(&dialog)) {
      drives->Pages()->setCurrentIndex(static_cast<int>(ui::DriveDialog::Page::Logical));
      drives->LogicalList()->setCurrentRow(0);
      drives->UpdateButtons();
      ShowAndGrab(*drives, "drive-dialog");
      drives->hide();
      return QDialog::Accepted;
    }
    if (auto* target = qobject_cast<ui::TargetFolderDialog*>(&dialog)) {
      target->SelectFolder(saveFolder_);
      return QDialog::Accepted;
    }
    if (qobject_cast<QMessageBox*>(&dialog) != nullptr) return QMessageBox::Yes;
    return QDialog::Rejected;
  }

  // Saves every item of Deleted and pictures the progress window at each file it announces, so
  // the last picture shows the bar well on its way.
  void SaveDeletedFiles() {
    disk::TStatusDialog& status = window_.Progress().Status();
    const auto previous = status.ProcessMessages;
    ui::ProgressDialog& progress = window_.Progress().Dialog();
    status.ProcessMessages = [&] {
      if (previous) previous();
      if (progress.isVisible() && progress.Line(0).startsWith(QStringLiteral("File:"))) {
        Grab(progress, "progress-window");
      }
    };
    window_.SelectAllCommand();
    window_.SaveToCommand();
    status.ProcessMessages = previous;
  }

  ui::TMainForm& window_;
  fs::path folder_;
  fs::path saveFolder_;
  std::set<std::string> written_;
};

}  // namespace

int RunScreenshotTour(ui::TMainForm& window, const std::filesystem::path& folder) {
  return Tour(window, folder).Run();
}

}  // namespace vestrand::app
