// The main window's program commands: the options, the maker's home page, About (the splash
// window), exit, and the welcome dialog's tasks.
#include <QAction>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QTreeView>

#include "settings/options.h"
#include "ui/properties/options_dialog.h"
#include "ui/window/main_window.h"

namespace vestrand::ui {

// A false result from Run ends the command, with neither ApplyOptions nor the list's refresh
// carried out.
void TMainForm::OptionsCommand() {
  const auto store = settings::OpenSettingsStore();
  if (!TOptionsDialog::Run(this, options_, *store)) return;
  ApplyOptions();
  RefreshList();
}

QString TMainForm::HomePageAddress() {
  const std::string address = settings::StoredHomePage(*settings::OpenSettingsStore());
  // An empty stored address gives way to the built-in default.
  return address.empty() ? QString::fromLatin1(kDefaultHomePage) : QString::fromStdString(address);
}

void TMainForm::HomePageCommand() {
  if (urlOpener_) (void)urlOpener_(QUrl(HomePageAddress()));
}

void TMainForm::AboutCommand() {
  splash_->ShowModal();
}

// close() sends a close event, which a window can refuse.
void TMainForm::ExitCommand() {
  close();
}

void TMainForm::ShowWelcome() {
  if (activated_) return;
  // Set before the dialog opens, so that a call arriving while the dialog or its task runs returns
  // at once.
  activated_ = true;
  WelcomeDialog welcome(this);
  RunWelcomeTask(welcome.Execute());
  activateWindow();
}

void TMainForm::RunWelcomeTask(WelcomeTask task) {
  switch (task) {
    case WelcomeTask::None:
      return;
    case WelcomeTask::Quit:
      // Queued because quit() does nothing while no event loop is running; this way it takes
      // effect once the loop handles it.
      QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
      return;
    case WelcomeTask::RecoverDeleted:
    case WelcomeTask::FindLostDrive: {
      if (task == WelcomeTask::FindLostDrive) driveDialog_->SetPage(DriveDialog::Page::Physical);
      DriveCommand();
      // With any other mode_ after the drive command, no node is selected. Otherwise
      // RecoverDeleted goes to Deleted and FindLostDrive to Root.
      if (mode_ != 2) return;
      const QModelIndex node = treeModel_->TopNode(
          task == WelcomeTask::RecoverDeleted ? TopFolder::Deleted : TopFolder::Root);
      tree_->setFocus();
      SelectNode(node);
      tree_->expand(node);
      return;
    }
    case WelcomeTask::FindLostData:
      DriveCommand();
      // The button's state, read after the drive command, decides whether the search goes on.
      if (!Action(QStringLiteral("ButtonFindLostData"))->isEnabled()) return;
      SelectNode(treeModel_->TopNode(TopFolder::Lost));
      tree_->setFocus();
      FindLostDataCommand();
      return;
  }
}

}  // namespace vestrand::ui
