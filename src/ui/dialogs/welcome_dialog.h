// "Welcome to Vestrand": the program's front door, offering the three tasks as three picture
// buttons with the steps of each. The dialog only tells which task was chosen; the main window
// then runs it.
#pragma once

#include <QDialog>
#include <QIcon>
#include <QString>

#include "platform/system_locale.h"

class QLabel;
class QPushButton;
class QToolButton;

namespace vestrand::ui {

enum class WelcomeTask {
  None,            // closed with the title bar's close box: the program goes on, no drive open
  Quit,            // "Close", Enter or Esc: the program ends
  RecoverDeleted,  // select a logical drive, show Deleted
  FindLostData,    // select a logical drive, find lost data, show Lost
  FindLostDrive,   // open the drive dialog on the physical drives, show Root of a drive found
};

class WelcomeDialog final : public QDialog {
  Q_OBJECT

 public:
  // The two lines of the Chinese set follow language (by default the system's).
  explicit WelcomeDialog(QWidget* parent = nullptr,
                         platform::InterfaceLanguage language =
                             platform::InterfaceLanguageOf(platform::AnsiCodePage()));

  // The instructions line above the tasks and the advice line below them: texts of the Chinese
  // sets only (Traditional Chinese in its own characters), empty in the others.
  struct ChineseLines {
    QString Instructions;
    QString Advice;
  };
  [[nodiscard]] static ChineseLines ChineseOnlyLines(platform::InterfaceLanguage language);

  // Runs modally; the task chosen.
  [[nodiscard]] WelcomeTask Execute();
  [[nodiscard]] static WelcomeTask Ask(QWidget* parent);
  // The task chosen when the dialog last closed.
  [[nodiscard]] WelcomeTask Task() const { return task_; }

  // The three pictures, drawn in one style (side is the edge in pixels).
  [[nodiscard]] static QIcon RecoverDeletedPicture(int side);
  [[nodiscard]] static QIcon FindLostDataPicture(int side);
  [[nodiscard]] static QIcon FindLostDrivePicture(int side);

  [[nodiscard]] QToolButton* RecoverDeletedButton() const { return recoverButton_; }
  [[nodiscard]] QToolButton* FindLostDataButton() const { return lostDataButton_; }
  [[nodiscard]] QToolButton* FindLostDriveButton() const { return lostDriveButton_; }
  [[nodiscard]] QPushButton* CloseButton() const { return closeButton_; }
  [[nodiscard]] QLabel* InstructionsLine() const { return instructions_; }
  [[nodiscard]] QLabel* AdviceLine() const { return advice_; }

 protected:
  void closeEvent(QCloseEvent* event) override;
  void reject() override;

 private:
  void Choose(WelcomeTask task);

  WelcomeTask task_ = WelcomeTask::None;
  bool closing_ = false;  // the close box was used
  QToolButton* recoverButton_ = nullptr;
  QToolButton* lostDataButton_ = nullptr;
  QToolButton* lostDriveButton_ = nullptr;
  QPushButton* closeButton_ = nullptr;
  QLabel* instructions_ = nullptr;
  QLabel* advice_ = nullptr;
};

}  // namespace vestrand::ui
