/*
 * Shows an operation's progress and turns each way of closing the window into a cancel request.
 * ProgressWindow joins the two directions: the status object gets the dialog as its view, and the
 * dialog's callback calls Cancel on the status object. The window to disable is shared state,
 * switched as the dialog shows and hides, and DisabledWhileProgress swaps it for the length of a
 * scope.
 */
#include "ui/dialogs/progress_window.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWindow>
#include <algorithm>

namespace vestrand::ui {
namespace {

constexpr int kFirstLineWidth = 265;
constexpr int kFirstLineHeight = 33;

}  // namespace

// onCancel must hold a callable, since it is called without a check and an empty std::function
// throws. CustomizeWindowHint drops the default title bar buttons, so only those named here are
// asked for.
ProgressDialog::ProgressDialog(std::function<void()> onCancel)
    : QDialog(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowCloseButtonHint),
      onCancel_(std::move(onCancel)) {
  setModal(false);
  auto* bevel = new QFrame(this);
  bevel->setFrameShape(QFrame::StyledPanel);
  auto* texts = new QVBoxLayout(bevel);
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    lines_[i] = new QLabel(bevel);
    texts->addWidget(lines_[i]);
  }
  lines_[0]->setWordWrap(true);
  lines_[0]->setMinimumSize(kFirstLineWidth, kFirstLineHeight);
  lines_[0]->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  bar_ = new QProgressBar(bevel);
  bar_->setRange(0, 100);
  bar_->setValue(0);
  texts->addWidget(bar_);
  timeLeft_ = new QLabel(bevel);
  texts->addWidget(timeLeft_);

  cancelButton_ = new QPushButton(tr("Cancel"), this);
  // Keeps Enter from cancelling the operation by way of the dialog's default button.
  cancelButton_->setAutoDefault(false);
  connect(cancelButton_, &QPushButton::clicked, this, [this] { onCancel_(); });
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(cancelButton_);
  buttons->addStretch();

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(bevel);
  layout->addLayout(buttons);
  // The window takes the layout's size hint and follows it when a text or the bar's visibility
  // changes; the user cannot resize it.
  layout->setSizeConstraint(QLayout::SetFixedSize);
}

void ProgressDialog::ShowTexts(const std::string& caption, const std::string& line1,
                               const std::string& line2, const std::string& line3,
                               const std::string& line4) {
  setWindowTitle(QString::fromStdString(caption));
  const std::string* texts[] = {&line1, &line2, &line3, &line4};
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    lines_[i]->setText(QString::fromStdString(*texts[i]));
  }
}

void ProgressDialog::ShowBar(bool visible, int percent) {
  bar_->setVisible(visible);
  // The value is set even while the bar is hidden, and a percent of 120 is stored as 100.
  bar_->setValue(std::clamp(percent, 0, 100));
}

void ProgressDialog::ShowTimeLeft(const std::string& text) {
  timeLeft_->setText(QString::fromStdString(text));
}

void ProgressDialog::SetVisible(bool visible) {
  // On hiding, the window is enabled before the dialog goes, so that it can take the focus back. A
  // window destroyed meanwhile reads as null through the QPointer.
  if (disabled_ != nullptr) disabled_->setEnabled(!visible);
  if (visible) {
    show();
    raise();
  } else {
    hide();
  }
}

void ProgressDialog::SetOwnerWindow(QWidget* owner) {
  owner_ = owner;
  if (owner == nullptr) return;
  // A transient parent keeps the window above its owner without making it a child widget.
  winId();
  // winId() forces the native window to be created; before that windowHandle() can be null.
  owner->window()->winId();
  if (QWindow* window = windowHandle(); window != nullptr) {
    window->setTransientParent(owner->window()->windowHandle());
  }
}

void ProgressDialog::SetWindowToDisable(QWidget* window) {
  // Changing the window while the dialog is visible must first release the old one, as SetVisible
  // only knows the current one.
  if (disabled_ != nullptr && disabled_ != window && isVisible()) disabled_->setEnabled(true);
  disabled_ = window;
  if (disabled_ != nullptr && isVisible()) disabled_->setEnabled(false);
}

void ProgressDialog::SetLanguage(platform::InterfaceLanguage language) {
  switch (language) {
    case platform::InterfaceLanguage::SimplifiedChinese:
    case platform::InterfaceLanguage::TraditionalChinese:
      cancelButton_->setText(QStringLiteral("取消"));
      return;
    case platform::InterfaceLanguage::Japanese:
      cancelButton_->setText(QStringLiteral("キャンセル"));
      return;
    case platform::InterfaceLanguage::English:
      break;
  }
  cancelButton_->setText(QStringLiteral("Cancel"));
}

QString ProgressDialog::Line(std::size_t index) const {
  return lines_.at(index)->text();
}
QString ProgressDialog::TimeLeftText() const {
  return timeLeft_->text();
}
bool ProgressDialog::BarShown() const {
  // isVisible() would also be false whenever the dialog itself is hidden; isHidden() tells only
  // about the bar.
  return !bar_->isHidden();
}
int ProgressDialog::Percent() const {
  return bar_->value();
}

void ProgressDialog::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    // Returning here keeps QDialog from calling reject() for the same key, which would cancel a
    // second time.
    onCancel_();
    event->accept();
    return;
  }
  QDialog::keyPressEvent(event);
}

void ProgressDialog::closeEvent(QCloseEvent* event) {
  // The operation decides when the window goes; the close box only asks it to stop.
  onCancel_();
  event->ignore();
}

// QDialog::reject() is not called, as it would hide the window while the operation still runs.
void ProgressDialog::reject() {
  onCancel_();
}

ProgressWindow::ProgressWindow(const platform::MillisecondClock& clock)
    : dialog_(std::make_unique<ProgressDialog>([this] { status_.Cancel(); })),
      status_(*dialog_, clock) {
  status_.ProcessMessages = [] { QCoreApplication::processEvents(); };
}

ProgressWindow::~ProgressWindow() {
  // Enables the disabled window again if the dialog is still visible when it is destroyed.
  dialog_->SetWindowToDisable(nullptr);
}

DisabledWhileProgress::DisabledWhileProgress(ProgressWindow& progress, QWidget* window)
    : progress_(progress), previous_(progress.WindowToDisable()) {
  progress_.SetWindowToDisable(window);
}

DisabledWhileProgress::~DisabledWhileProgress() {
  progress_.SetWindowToDisable(previous_);
}

}  // namespace vestrand::ui
