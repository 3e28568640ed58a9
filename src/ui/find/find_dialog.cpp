/*
 * Asks for a name mask and then shows a search as it runs, in one window that serves both phases.
 * Execute resets the controls and runs a local event loop until Start or Cancel quits it; Search
 * then hands the stored pattern to fat::FindFiles, whose callback feeds AddHit. The flags
 * cancelled_, started_ and searching_ and the pointer waiting_ carry the state between the phases,
 * and while either is active the button, Esc and the close box all end in ButtonCancelClick.
 * Execute has to come first, since it clears the old hits and lets Start set the pattern.
 */
#include "ui/find/find_dialog.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QEventLoop>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPalette>
#include <QPushButton>
#include <QScopeGuard>
#include <QVBoxLayout>
#include <QWindow>

#include "fat/find_files.h"

namespace vestrand::ui {
namespace {

// Minimum sizes in pixels, except for the list's height, which is fixed.
constexpr int kMaskFieldWidth = 225;
constexpr int kTipWidth = 221;
constexpr int kTipHeight = 49;
constexpr int kListWidth = 281;
constexpr int kListHeight = 85;
// The list keeps this many of the latest hits in view.
constexpr int kVisibleHits = 5;

// Disables a window for as long as it lives, and enables it again afterwards unless it was
// disabled already.
class DisabledWindow {
 public:
  // A null window leaves wasEnabled_ false, so neither the constructor nor the destructor touches
  // it.
  explicit DisabledWindow(QWidget* window)
      : window_(window), wasEnabled_(window != nullptr && window->isEnabled()) {
    if (wasEnabled_) window_->setEnabled(false);
  }
  ~DisabledWindow() {
    // The QPointer turns null if the window is destroyed while events are handled during the
    // search.
    if (wasEnabled_ && window_ != nullptr) window_->setEnabled(true);
  }
  // A copy would enable the window at its own end, while the first object still needs it disabled.
  DisabledWindow(const DisabledWindow&) = delete;
  DisabledWindow& operator=(const DisabledWindow&) = delete;

 private:
  QPointer<QWidget> window_;
  bool wasEnabled_;
};

}  // namespace

TFindDialog::TFindDialog(const platform::MillisecondClock& clock)
    : QDialog(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowCloseButtonHint),
      status_(*this, clock) {
  setModal(false);
  setWindowTitle(tr("Find"));
  // The search runs on the interface's own thread, so a press of Cancel gets through only when
  // pending events are handled in between.
  status_.ProcessMessages = [] { QCoreApplication::processEvents(); };

  auto* bevel = new QFrame(this);
  bevel->setFrameShape(QFrame::StyledPanel);
  auto* fields = new QGridLayout(bevel);
  editName_ = new QLineEdit(bevel);
  editName_->setMinimumWidth(kMaskFieldWidth);
  auto* tip = new QLabel(tr("Use file mask to search for all files that match the file mask (e.g. "
                            "'*NOTE*.TXT' will search all .TXT-files including the word 'NOTE' )"),
                         bevel);
  tip->setWordWrap(true);
  tip->setMinimumSize(kTipWidth, kTipHeight);
  tip->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  labelScanning_ = new QLabel(bevel);
  labelHits_ = new QLabel(bevel);
  listBoxFound_ = new QListWidget(bevel);
  listBoxFound_->setMinimumWidth(kListWidth);
  listBoxFound_->setFixedHeight(kListHeight);
  listBoxFound_->setSelectionMode(QAbstractItemView::SingleSelection);

  int row = 0;
  const auto addRow = [&](const QString& caption, QWidget* field) {
    fields->addWidget(new QLabel(caption, bevel), row, 0, Qt::AlignLeft | Qt::AlignTop);
    fields->addWidget(field, row, 1);
    ++row;
  };
  addRow(tr("Name:"), editName_);
  addRow(tr("Tip:"), tip);
  addRow(tr("Scanning:"), labelScanning_);
  addRow(tr("Hits:"), labelHits_);
  // The four calls above leave row at 4: this caption takes row 4 across both columns, and the
  // list takes row 5.
  fields->addWidget(new QLabel(tr("Found:"), bevel), row++, 0, 1, 2);
  fields->addWidget(listBoxFound_, row, 0, 1, 2);

  buttonStart_ = new QPushButton(tr("&Start"), this);
  buttonStart_->setDefault(true);
  buttonCancel_ = new QPushButton(tr("Cancel"), this);
  // Start stays the default button even when Cancel has the focus.
  buttonCancel_->setAutoDefault(false);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(buttonStart_);
  buttons->addStretch();
  buttons->addWidget(buttonCancel_);
  buttons->addStretch();

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(bevel);
  layout->addLayout(buttons);
  layout->setSizeConstraint(QLayout::SetFixedSize);

  connect(buttonStart_, &QPushButton::clicked, this, [this] { ButtonStartClick(); });
  connect(buttonCancel_, &QPushButton::clicked, this, [this] { ButtonCancelClick(); });
  // Enter in the mask field can also reach the default button; ButtonStartClick disables Start at
  // once, so one key press counts once.
  connect(editName_, &QLineEdit::returnPressed, this, [this] {
    if (buttonStart_->isEnabled()) ButtonStartClick();
  });
  connect(listBoxFound_, &QListWidget::itemActivated, this,
          [this](QListWidgetItem* hit) { OpenHit(hit); });
}

TFindDialog::~TFindDialog() {
  if (waiting_ != nullptr) waiting_->quit();
}

void TFindDialog::SetOwnerWindow(QWidget* owner) {
  if (owner == nullptr) return;
  // A transient parent keeps the dialog above its owner without making it a child widget, which
  // the owner would disable together with itself.
  winId();
  // The owner's native window must exist too: windowHandle can answer null until winId has created
  // it.
  owner->window()->winId();
  if (QWindow* window = windowHandle(); window != nullptr) {
    window->setTransientParent(owner->window()->windowHandle());
  }
}

bool TFindDialog::Execute() {
  // Both the waiting loop and the search let events through, so a second call can arrive here. A
  // nested loop would overwrite waiting_, and the resets below would clear the hits of a running
  // search.
  if (waiting_ != nullptr || searching_) {
    show();
    raise();
    activateWindow();
    return false;
  }
  cancelled_ = false;
  started_ = false;
  // This comes before show, because showEvent gives the focus only to an enabled mask field.
  EnableMaskField(true);
  buttonStart_->setEnabled(true);
  labelScanning_->clear();
  labelHits_->clear();
  listBoxFound_->clear();
  hitItems_.clear();

  show();
  raise();
  activateWindow();
  // The loop lives on the stack; the guard clears waiting_ on the way out, so that a later Cancel
  // does not quit a loop that is gone.
  QEventLoop loop;
  waiting_ = &loop;
  const auto done = qScopeGuard([this] { waiting_ = nullptr; });
  loop.exec();
  // Both flags are set when Cancel follows Start before the loop has ended: the dialog hides, the
  // answer is still true, and Search passes the cancellation on.
  if (cancelled_) hide();
  return started_;
}

void TFindDialog::Search(disk::TCustomDrive& drive) {
  searching_ = true;
  const auto done = qScopeGuard([this] {
    searching_ = false;
    hide();
  });
  // Declared after the guard and so destroyed before it: the window is enabled again before the
  // dialog hides, and can take the activation.
  const DisabledWindow disabled(windowToDisable_);
  // Cancel pressed between Start and here counts: the walk then ends at its first items.
  status_.Cancelled = cancelled_;
  (void)fat::FindFiles(drive, pattern_, status_,
                       [this](const std::string& name, disk::TCustomItem& copy) {
                         AddHit(QString::fromStdString(name), &copy);
                       });
}

bool TFindDialog::FindFiles(disk::TCustomDrive& drive) {
  if (!Execute()) return false;
  Search(drive);
  return true;
}

void TFindDialog::AddHit(const QString& name, disk::TCustomItem* copy) {
  listBoxFound_->addItem(name);
  // Null is stored as well, so that an index here stays equal to the row in the list, which
  // OpenHit relies on.
  hitItems_.push_back(copy);
  const int count = listBoxFound_->count();
  // With 12 hits, row 12 - 5 = 7 goes to the top and rows 7 to 11 show.
  if (count > kVisibleHits) {
    listBoxFound_->scrollToItem(listBoxFound_->item(count - kVisibleHits),
                                QAbstractItemView::PositionAtTop);
  }
  labelHits_->setText(QString::number(count));
  emit HitAdded(name, count);
}

void TFindDialog::ButtonStartClick() {
  EnableMaskField(false);
  buttonStart_->setEnabled(false);
  buttonCancel_->setFocus();
  // The pattern is fixed at this moment; Search does not read the field again.
  pattern_ = fat::NormaliseFindMask(editName_->text().toStdString());
  started_ = true;
  // This only wakes Execute; the search itself is begun by whoever called it.
  if (waiting_ != nullptr) waiting_->quit();
}

// Serves both phases: quitting the loop ends a wait, while status_ is what a running search looks
// at. cancelled_ is kept besides, because Search copies it into status_ when it begins.
void TFindDialog::ButtonCancelClick() {
  cancelled_ = true;
  status_.Cancel();
  if (waiting_ != nullptr) waiting_->quit();
}

void TFindDialog::OpenHit(QListWidgetItem* row) {
  const int index = listBoxFound_->row(row);
  // The row is -1 for an entry that is not in the list.
  if (index < 0 || static_cast<std::size_t>(index) >= hitItems_.size()) return;
  disk::TCustomItem* hit = hitItems_[static_cast<std::size_t>(index)];
  if (hit != nullptr) emit HitOpened(hit);
}

void TFindDialog::EnableMaskField(bool enabled) {
  editName_->setEnabled(enabled);
  // While a search runs the mask field looks like an inactive border, as the search's own.
  QPalette colours = editName_->palette();
  // Both colours come from the dialog's palette, as the field's own Base may still hold the colour
  // of the previous call.
  colours.setColor(QPalette::Base,
                   enabled ? palette().color(QPalette::Base) : palette().color(QPalette::Window));
  editName_->setPalette(colours);
}

void TFindDialog::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (editName_->isEnabled()) editName_->setFocus();
}

void TFindDialog::closeEvent(QCloseEvent* event) {
  // Closing by the title bar counts as Cancel; while the dialog waits or searches it goes when
  // the wait or the search ends.
  if (waiting_ != nullptr || searching_) {
    ButtonCancelClick();
    event->ignore();
    return;
  }
  QDialog::closeEvent(event);
}

void TFindDialog::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    reject();
    event->accept();
    return;
  }
  QDialog::keyPressEvent(event);
}

// During a wait or a search the dialog is not hidden here; Execute or the guard in Search does
// that once the loop or the walk has ended.
void TFindDialog::reject() {
  if (waiting_ != nullptr || searching_) {
    ButtonCancelClick();
  } else {
    QDialog::reject();
  }
}

void TFindDialog::ShowTexts(const std::string&, const std::string& line1, const std::string&,
                            const std::string&, const std::string&) {
  // The window keeps its own caption; the number of hits is shown by AddHit.
  labelScanning_->setText(QString::fromStdString(line1));
}

// The dialog has neither a bar nor a time display, so these two calls of the progress view do
// nothing.
void TFindDialog::ShowBar(bool, int) {}

void TFindDialog::ShowTimeLeft(const std::string&) {}

void TFindDialog::SetVisible(bool visible) {
  // Calls QWidget's setVisible, which differs only in the case of its first letter; the capital
  // form would call itself without end.
  setVisible(visible);
}

}  // namespace vestrand::ui
