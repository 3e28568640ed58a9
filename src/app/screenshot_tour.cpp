/*
 * Walks a main window through its commands and saves a PNG at each stage. Commands that open modal
 * dialogs come back to Answer through the installed modal runner, so one function both pictures a
 * dialog and gives the reply that moves the command on. The steps build on each other: the welcome
 * scan fills the list that the save works on, and each wait lets timers and painting finish before
 * a grab. The names of the pictures written gather in one set, which decides the exit status at
 * the end.
 */
#include "app/screenshot_tour.h"

#include <QAbstractItemView>
#include <QEventLoop>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <iostream>
#include <set>
#include <string>
#include <system_error>
#include <vector>

#include "ui/dialogs/drive_dialog.h"
#include "ui/dialogs/fat_selection_dialog.h"
#include "ui/dialogs/modal_runner.h"
#include "ui/dialogs/target_folder_dialog.h"
#include "ui/dialogs/welcome_dialog.h"
#include "ui/find/find_dialog.h"
#include "ui/properties/options_dialog.h"
#include "ui/viewer/viewer_dialog.h"
#include "ui/window/languages.h"

namespace vestrand::app {
namespace {

namespace fs = std::filesystem;

// Lets the window system lay out and paint for a while.
void Settle(int milliseconds) {
  // A local event loop instead of a sleep: timers, layout and painting go on while the tour waits.
  QEventLoop loop;
  QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
  loop.exec();
}

// State of one tour. It spans both main windows, so the Japanese pass adds to the same record of
// written pictures.
class Tour {
 public:
  explicit Tour(fs::path folder) : folder_(std::move(folder)), saveFolder_(folder_ / ".saved") {}

  int Run(const ui::MainWindowSetup& setup) {
    // Failures to create or remove folders are not reported here; a folder that cannot be written
    // shows up later as missing pictures. Creating saveFolder_ also creates folder_, its parent.
    std::error_code error;
    fs::create_directories(saveFolder_, error);
    const ui::ScopedModalRunner runner([this](QDialog& dialog) { return Answer(dialog); });
    {
      // The scope destroys this window before the language changes, so the second window is built
      // wholly in Japanese.
      ui::TMainForm window(setup);
      GrabSplash(window);
      window.resize(820, 540);
      window.show();
      Settle(200);
      window.ShowWelcome();  // Recover deleted files: scan, drive dialog, Deleted shown
      Settle(400);           // the list fills 100 ms after the tree's selection settles
      Grab(window, "main-window");
      SaveDeletedFiles(window);
      ViewAFile(window);
      FindFiles(window);
      window.OptionsCommand();
      PhotosAsPictures(window);
    }
    // Once more in Japanese: the welcome dialog and the main window.
    japanese_ = true;
    (void)ui::InstallInterfaceLanguage(platform::InterfaceLanguage::Japanese);
    {
      ui::TMainForm window(setup);
      window.resize(820, 540);
      window.show();
      Settle(200);
      window.ShowWelcome();
      Settle(400);
      Grab(window, "main-window-ja");
    }
    // The recovered files were needed only to picture the save; removing them leaves the pictures
    // alone in the folder.
    fs::remove_all(saveFolder_, error);
    return Missing().empty() ? 0 : 1;
  }

 private:
  // Must list every name passed to Grab: a picture not named here could fail without changing the
  // exit status.
  std::vector<std::string> Missing() const {
    const std::vector<std::string> expected{
        "splash",          "welcome",           "drive-dialog", "main-window",
        "progress-window", "save-notice",       "viewer",       "find-dialog",
        "options-dialog",  "main-window-icons", "welcome-ja",   "main-window-ja"};
    std::vector<std::string> missing;
    for (const auto& name : expected) {
      if (written_.contains(name)) continue;
      std::cerr << "vestrand: no picture of " << name << "\n";
      missing.push_back(name);
    }
    return missing;
  }

  void Grab(QWidget& widget, const std::string& name) {
    const fs::path file = folder_ / (name + ".png");
    // A name counts only once its file was saved. Grabbing the same name again overwrites the
    // earlier picture.
    if (widget.grab().save(QString::fromStdString(file.string()))) written_.insert(name);
  }

  void ShowAndGrab(QDialog& dialog, const std::string& name) {
    dialog.show();
    Settle(200);
    Grab(dialog, name);
  }

  void GrabSplash(ui::TMainForm& window) {
    ui::SplashWindow& splash = window.Splash();
    // Shown without a modal loop, so nothing has to click it away before the tour can go on.
    splash.show();
    Settle(200);
    Grab(splash, "splash");
    splash.hide();
  }

  // Stands in for the user: returns the result the calling command would get from the dialog. A
  // dialog of no known kind is rejected, so the tour does not wait on it.
  int Answer(QDialog& dialog) {
    if (auto* welcome = qobject_cast<ui::WelcomeDialog*>(&dialog)) {
      ShowAndGrab(*welcome, japanese_ ? "welcome-ja" : "welcome");
      // Clicking the real button runs the dialog's own handler; the result returned is the one
      // that click left behind.
      welcome->RecoverDeletedButton()->click();
      return welcome->result();
    }
    if (auto* drives = qobject_cast<ui::DriveDialog*>(&dialog)) {
      drives->Pages()->setCurrentIndex(static_cast<int>(ui::DriveDialog::Page::Logical));
      drives->LogicalList()->setCurrentRow(RowOf(*drives->LogicalList(), wantedDrive_));
      drives->UpdateButtons();
      // The dialog comes up again for the camera card, so only its first showing is pictured. The
      // Japanese pass never fills in for a missing English picture.
      if (!japanese_ && !written_.contains("drive-dialog")) ShowAndGrab(*drives, "drive-dialog");
      drives->hide();
      return QDialog::Accepted;
    }
    if (auto* target = qobject_cast<ui::TargetFolderDialog*>(&dialog)) {
      target->SelectFolder(saveFolder_);
      return QDialog::Accepted;
    }
    if (qobject_cast<ui::FatSelectionDialog*>(&dialog) != nullptr) return QDialog::Accepted;
    if (auto* viewer = qobject_cast<ui::TViewerDialog*>(&dialog)) {
      viewer->resize(696, 532);
      ShowAndGrab(*viewer, "viewer");
      viewer->hide();
      return QDialog::Rejected;
    }
    if (auto* options = qobject_cast<ui::TOptionsDialog*>(&dialog)) {
      ShowAndGrab(*options, "options-dialog");
      options->hide();
      return QDialog::Rejected;
    }
    if (auto* box = qobject_cast<QMessageBox*>(&dialog)) {
      if (box->objectName() == QStringLiteral("SaveNotice")) {
        ShowAndGrab(*box, "save-notice");
        box->hide();
        return QMessageBox::Ok;
      }
      // Any message box other than the save notice is a question to be agreed to, so that the
      // command goes on.
      return QMessageBox::Yes;
    }
    return QDialog::Rejected;
  }

  // Saves every item of Deleted and pictures the progress window at each file it announces, so
  // the last picture shows the bar well on its way.
  void SaveDeletedFiles(ui::TMainForm& window) {
    disk::TStatusDialog& status = window.Progress().Status();
    const auto previous = status.ProcessMessages;
    ui::ProgressDialog& progress = window.Progress().Dialog();
    // The earlier handler runs first, so the window is grabbed after its update. The lambda holds
    // references to locals of this function, so the earlier handler must be put back before
    // returning.
    status.ProcessMessages = [&] {
      if (previous) previous();
      if (progress.isVisible() && progress.Line(0).startsWith(QStringLiteral("File:"))) {
        Grab(progress, "progress-window");
      }
    };
    window.SelectAllCommand();
    window.SaveToCommand();
    status.ProcessMessages = previous;
  }

  // The first file of Root as a hex dump.
  static void ViewAFile(ui::TMainForm& window) {
    window.TreeView()->selectionModel()->setCurrentIndex(window.TopNode(ui::TopFolder::Root),
                                                         QItemSelectionModel::ClearAndSelect);
    // The list is filled some time after the tree's selection changes; read at once, it could
    // still hold the rows of the folder before.
    Settle(300);
    const auto& rows = window.ListModel();
    for (int row = 0; row < rows.rowCount(); ++row) {
      // Passes over folders and rows without an item. When no file is found nothing opens, and the
      // viewer's picture is reported missing.
      if (dynamic_cast<disk::TCustomFile*>(rows.ItemAt(row)) == nullptr) continue;
      window.ListView()->selectionModel()->select(
          rows.index(row, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
      window.ViewAsHexCommand();
      return;
    }
  }

  // Find by name: the dialog with its mask, then the search; the list then shows the hits.
  void FindFiles(ui::TMainForm& window) {
    ui::TFindDialog* find = &window.FindDialogWindow();
    // Queued before FindCommand, so it runs in the first event loop entered after that. With find
    // as its context, the call is dropped if the dialog is destroyed first.
    QTimer::singleShot(0, find, [this, find] {
      find->EditName()->setText(QStringLiteral("*.TXT"));
      Settle(200);
      Grab(*find, "find-dialog");
      find->ButtonStart()->click();
    });
    window.FindCommand();
    Settle(300);
  }

  // The row of the first drive whose text holds part (the first row when none does).
  static int RowOf(const QListWidget& list, const QString& part) {
    for (int row = 0; row < list.count(); ++row) {
      if (!part.isEmpty() && list.item(row)->text().contains(part)) return row;
    }
    return 0;
  }

  // The camera card's photos in the large-icon view, each shown as its picture.
  void PhotosAsPictures(ui::TMainForm& window) {
    // Set only around DriveCommand, whose drive dialog reads it in Answer; at other times it is
    // empty and the first row is taken.
    wantedDrive_ = QStringLiteral("CAMERA");
    window.DriveCommand();
    wantedDrive_.clear();
    if (window.Mode() != 2) return;
    window.SetListStyle(ui::TMainForm::ListStyle::LargeIcons);
    QModelIndex node = window.TopNode(ui::TopFolder::Root);
    // Goes down one folder per name. A name that is not found leaves node where it is, and the
    // next name is looked for there.
    for (const char* name : {"DCIM", "100PHOTO"}) {
      window.TreeView()->expand(node);
      const auto& model = window.TreeModel();
      for (int row = 0; row < model.rowCount(node); ++row) {
        const QModelIndex child = model.index(row, 0, node);
        if (child.data().toString() == QLatin1String(name)) {
          node = child;
          break;
        }
      }
    }
    window.TreeView()->selectionModel()->setCurrentIndex(node, QItemSelectionModel::ClearAndSelect);
    Settle(400);
    // Waits for the thumbnails at most 50 times 100 ms, about 5 seconds, so a picture that never
    // finishes cannot hold up the tour.
    for (int i = 0; i < 50 && !window.Thumbnails().Idle(); ++i)
      Settle(100);
    Settle(200);
    Grab(window, "main-window-icons");
  }

  // Must stay declared before saveFolder_, which is built from it: members are initialised in
  // order of declaration.
  fs::path folder_;
  fs::path saveFolder_;
  QString wantedDrive_;
  bool japanese_ = false;
  std::set<std::string> written_;
};

}  // namespace

int RunScreenshotTour(const ui::MainWindowSetup& setup, const std::filesystem::path& folder) {
  return Tour(folder).Run(setup);
}

}  // namespace vestrand::app
