// The find dialog: the user types a name mask, presses Start, and the open drive's folders
// Deleted, Lost and Root are searched for matching names; copies of the hits go into the drive's
// Searched folder, which the main window then shows.
//
// The dialog is not modal. While it waits for Start or Cancel the rest of the program stays
// usable. While a search runs, the window given to SetWindowToDisable (the main window) is
// disabled: the search reads folders only for itself and frees their items again when it leaves
// them, so the browser must not show or expand anything meanwhile. The dialog has no parent
// widget, so disabling the main window never disables the dialog and its Cancel button.
//
// Cancel (the button, Esc or the window's close box) before Start closes the dialog; during a
// search it stops the search, and the hits found so far are kept. The dialog hides itself when
// the search ends.
#pragma once

#include <QDialog>
#include <QPointer>
#include <QString>
#include <string>
#include <vector>

#include "disk/model.h"
#include "disk/progress.h"
#include "fat/fat_drive.h"
#include "platform/clock.h"

class QEventLoop;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;

namespace vestrand::ui {

class TFindDialog final : public QDialog, private disk::ProgressView {
  Q_OBJECT

 public:
  explicit TFindDialog(const platform::MillisecondClock& clock = platform::SteadyClock::Instance());
  ~TFindDialog() override;

  // The window the dialog is placed over (it stays above it); may be null.
  void SetOwnerWindow(QWidget* owner);
  // The window disabled while a search runs (and enabled again after it, unless it was disabled
  // before); may be null.
  void SetWindowToDisable(QWidget* window) { windowToDisable_ = window; }

  // Prepares and shows the dialog, keeping the mask of the previous search, and waits (handling
  // events) until the user presses Start or Cancel. True when Start was pressed: the dialog then
  // stays visible, ready to show the search. A call while another waits brings the dialog to the
  // front and answers false at once.
  bool Execute();

  // Searches drive for Pattern (the dialog must have been started with Execute), showing the
  // folder being searched and the hits, with the window to disable disabled; hides the dialog at
  // the end. Searched holds the hits afterwards, also after a Cancel.
  void Search(disk::TCustomDrive& drive);

  // Execute, then Search when Start was pressed. False only when the user cancelled before
  // starting (then Searched keeps what it held). The drive must stay open while the dialog waits:
  // a caller whose drive may go away meanwhile calls Execute and Search separately and looks the
  // drive up again in between.
  bool FindFiles(disk::TCustomDrive& drive);

  // Records one hit: appends its name to the list (scrolled so that the last five show) and shows
  // the number of hits.
  void AddHit(const QString& name, disk::TCustomItem* copy = nullptr);

  // The user pressed Cancel (or Esc, or closed the window) since the last Execute.
  [[nodiscard]] bool Cancelled() const { return cancelled_; }
  // The user pressed Start since the last Execute.
  [[nodiscard]] bool Started() const { return started_; }
  // The pattern of the last Start: the mask normalised (see fat::NormaliseFindMask).
  [[nodiscard]] const std::string& Pattern() const { return pattern_; }
  // A search is running.
  [[nodiscard]] bool Searching() const { return searching_; }

  // The hits' copies in Searched, in the order found (null for names added without one). Valid
  // until the drive's Searched folder is cleared by the next search or the drive list is rebuilt.
  [[nodiscard]] const std::vector<disk::TCustomItem*>& HitItems() const { return hitItems_; }

  // The search's progress logic (Cancel sets its Cancelled).
  [[nodiscard]] disk::TStatusDialog& Status() { return status_; }

  // Controls, for the program's tests and screenshots.
  [[nodiscard]] QLineEdit* EditName() const { return editName_; }
  [[nodiscard]] QLabel* LabelScanning() const { return labelScanning_; }
  [[nodiscard]] QLabel* LabelHits() const { return labelHits_; }
  [[nodiscard]] QListWidget* ListBoxFound() const { return listBoxFound_; }
  [[nodiscard]] QPushButton* ButtonStart() const { return buttonStart_; }
  [[nodiscard]] QPushButton* ButtonCancel() const { return buttonCancel_; }

 signals:
  // A hit was added to the list (count is the number of hits now).
  void HitAdded(const QString& name, int count);
  // The user opened a hit of the list (double click or Enter). hit is its copy in Searched (see
  // HitItems for how long it lives). A main window that is disabled during the search can select
  // it once Search or FindFiles has returned.
  void HitOpened(disk::TCustomItem* hit);

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void reject() override;

 private:
  void ButtonStartClick();
  void ButtonCancelClick();
  void OpenHit(QListWidgetItem* row);
  void EnableMaskField(bool enabled);

  // disk::ProgressView: line 1 is the folder being searched, line 2 the number of hits.
  void ShowTexts(const std::string& caption, const std::string& line1, const std::string& line2,
                 const std::string& line3, const std::string& line4) override;
  void ShowBar(bool visible, int percent) override;
  void ShowTimeLeft(const std::string& text) override;
  void SetVisible(bool visible) override;

  disk::TStatusDialog status_;
  bool cancelled_ = false;
  bool started_ = false;
  bool searching_ = false;
  std::string pattern_;
  std::vector<disk::TCustomItem*> hitItems_;
  QEventLoop* waiting_ = nullptr;  // the loop of a running Execute
  QPointer<QWidget> windowToDisable_;

  QLineEdit* editName_ = nullptr;
  QLabel* labelScanning_ = nullptr;
  QLabel* labelHits_ = nullptr;
  QListWidget* listBoxFound_ = nullptr;
  QPushButton* buttonStart_ = nullptr;
  QPushButton* buttonCancel_ = nullptr;
};

}  // namespace vestrand::ui
