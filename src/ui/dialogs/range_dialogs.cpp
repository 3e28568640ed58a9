/*
 * Lets the user pick a first and last sector or cluster with sliders or by typing. RangeDialog
 * ties each slider to its edit and keeps the size text; the derived dialogs supply the conversion
 * from slider positions and the wording of the size. Execute runs Activate, which fills the
 * controls from the dialog's fields, then the modal loop, then TakeEdits, which reads the edits
 * back. The fields must therefore be set before Execute. The edits hold the result; the sliders
 * are only a coarse way to fill them.
 */
#include "ui/dialogs/range_dialogs.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>
#include <algorithm>
#include <charconv>
#include <string>

#include "disk/ranges.h"
#include "ui/dialogs/modal_runner.h"

namespace vestrand::ui {
namespace {

QSlider* NewSlider(QWidget* parent, int position) {
  auto* slider = new QSlider(Qt::Horizontal, parent);
  // The range comes before the value, since a slider clamps its value to the range in force, 0 to
  // 99 at first.
  slider->setRange(0, disk::kSliderSteps);
  slider->setTickPosition(QSlider::TicksBelow);
  slider->setTickInterval(5);
  slider->setValue(position);
  return slider;
}

QGroupBox* NewGroup(QWidget* parent, QSlider* slider, QLineEdit* edit) {
  auto* group = new QGroupBox(parent);
  auto* layout = new QVBoxLayout(group);
  layout->addWidget(slider);
  layout->addWidget(edit);
  return group;
}

QString Decimal(std::uint64_t value) {
  return QString::number(value);
}

}  // namespace

RangeDialog::RangeDialog(const QString& caption, QWidget* parent) : QDialog(parent) {
  setWindowTitle(caption);
  startSlider_ = NewSlider(this, 0);
  endSlider_ = NewSlider(this, disk::kSliderSteps);
  startEdit_ = new QLineEdit(this);
  endEdit_ = new QLineEdit(this);
  startGroup_ = NewGroup(this, startSlider_, startEdit_);
  endGroup_ = NewGroup(this, endSlider_, endEdit_);
  sizeLabel_ = new QLabel(this);

  okButton_ = new QPushButton(tr("OK"), this);
  okButton_->setDefault(true);
  applyButton_ = new QPushButton(tr("Apply"), this);
  applyButton_->setAutoDefault(false);
  cancelButton_ = new QPushButton(tr("Cancel"), this);
  cancelButton_->setAutoDefault(false);
  // OK closes the dialog whatever the edits hold; TakeEdits deals with text that is not a number.
  connect(okButton_, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancelButton_, &QPushButton::clicked, this, &QDialog::reject);
  connect(applyButton_, &QPushButton::clicked, this, &RangeDialog::UpdateSize);
  // Connected after the sliders got their first values. The slots call StartAt, EndAt and
  // SizeText, and the derived class's versions cannot be reached while this constructor runs.
  connect(startSlider_, &QSlider::valueChanged, this, &RangeDialog::StartSliderMoved);
  connect(endSlider_, &QSlider::valueChanged, this, &RangeDialog::EndSliderMoved);

  auto* size = new QHBoxLayout;
  size->addWidget(new QLabel(tr("Size to scan:"), this));
  size->addWidget(sizeLabel_, 1);
  auto* groups = new QVBoxLayout;
  groups->addWidget(startGroup_);
  groups->addWidget(endGroup_);
  groups->addLayout(size);
  auto* buttons = new QVBoxLayout;
  buttons->addWidget(okButton_);
  buttons->addWidget(applyButton_);
  buttons->addWidget(cancelButton_);
  buttons->addStretch();
  auto* layout = new QHBoxLayout(this);
  layout->addLayout(groups, 1);
  layout->addLayout(buttons);
  resize(370, 249);
}

// Reads a plain decimal number that must fill the whole edit, apart from spaces around it. " 42 "
// gives 42, while "+42", "-1", "0x10", an empty edit, a number too big for 64 bits and one above
// most give nothing.
std::optional<std::uint64_t> RangeDialog::ValueOf(const QLineEdit& edit, std::uint64_t most) {
  const std::string text = edit.text().trimmed().toStdString();
  std::uint64_t value = 0;
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  if (text.empty() || error != std::errc{} || stop != end || value > most) return std::nullopt;
  return value;
}

void RangeDialog::UpdateSize() {
  // SizeText takes signed values, so a number above INT64_MAX would turn negative in the casts
  // below.
  constexpr auto kMost = static_cast<std::uint64_t>(INT64_MAX);
  const auto start = ValueOf(*startEdit_, kMost);
  const auto end = ValueOf(*endEdit_, kMost);
  // While either edit is unreadable, the last size stays on show.
  if (!start || !end) return;
  sizeLabel_->setText(SizeText(static_cast<std::int64_t>(*start), static_cast<std::int64_t>(*end)));
}

void RangeDialog::StartSliderMoved() {
  // A start slider beyond the end slider changes nothing: with the end at 5, moving the start to 7
  // leaves the edit as it was. Equal positions are allowed.
  if (endSlider_->value() < startSlider_->value()) return;
  startEdit_->setText(Decimal(StartAt(startSlider_->value())));
  UpdateSize();
}

void RangeDialog::EndSliderMoved() {
  // The same rule seen from the other end, so neither slider can write a value while the two are
  // crossed.
  if (endSlider_->value() < startSlider_->value()) return;
  endEdit_->setText(Decimal(EndAt(endSlider_->value())));
  UpdateSize();
}

// Sector range.

SectorRangeDialog::SectorRangeDialog(QWidget* parent, platform::InterfaceLanguage language)
    : RangeDialog(tr("Select sector range"), parent), language_(language) {}

void SectorRangeDialog::Activate() {
  // Sectors count from 0, so 1000 sectors end at 999. Without the check an empty drive would wrap
  // round to the largest 64-bit number.
  const std::uint64_t last = SectorCount == 0 ? 0 : SectorCount - 1;
  switch (language_) {
    case platform::InterfaceLanguage::SimplifiedChinese:
    case platform::InterfaceLanguage::TraditionalChinese:
      StartGroup()->setTitle(QStringLiteral("开始扇区(最小0)"));
      EndGroup()->setTitle(QStringLiteral("结束扇区(最大") + Decimal(last) + ")");
      break;
    case platform::InterfaceLanguage::Japanese:
      StartGroup()->setTitle(QStringLiteral("スタートセクタ"));
      EndGroup()->setTitle(QStringLiteral("エンドセクタ(") + Decimal(last) + ")");
      break;
    case platform::InterfaceLanguage::English:
      StartGroup()->setTitle(QStringLiteral("Start sector (min. 0)"));
      EndGroup()->setTitle(QStringLiteral("End sector (max. ") + Decimal(last) + ")");
      break;
  }
  {
    // The edits show the fields' exact values, not the sliders' rounded ones.
    const QSignalBlocker blockStart(StartSlider());
    const QSignalBlocker blockEnd(EndSlider());
    StartSlider()->setValue(disk::SliderPositionOf(StartSector, SectorCount));
    EndSlider()->setValue(disk::SliderPositionOf(EndSector, SectorCount));
  }
  // No signal leads from the edits back to the sliders, so these values stand until a slider is
  // moved or the user types.
  StartEdit()->setText(Decimal(StartSector));
  EndEdit()->setText(Decimal(EndSector));
  UpdateSize();
}

recovery::SectorRange SectorRangeDialog::TakeEdits() {
  // An unreadable edit leaves its field alone, so the preset value is returned for that end.
  if (const auto start = ValueOf(*StartEdit(), UINT64_MAX)) StartSector = *start;
  if (const auto end = ValueOf(*EndEdit(), UINT64_MAX)) EndSector = *end;
  return {StartSector, EndSector};
}

std::optional<recovery::SectorRange> SectorRangeDialog::Execute() {
  Activate();
  if (RunModal(*this) != QDialog::Accepted) return std::nullopt;
  return TakeEdits();
}

std::optional<recovery::SectorRange> SectorRangeDialog::Ask(QWidget* parent,
                                                            std::uint64_t sectorCount,
                                                            recovery::SectorRange preset,
                                                            std::uint32_t bytesPerSector) {
  SectorRangeDialog dialog(parent);
  dialog.SectorCount = sectorCount;
  dialog.StartSector = preset.First;
  dialog.EndSector = preset.Last;
  // Used for the size text only; the range itself is counted in sectors.
  dialog.BytesPerSector = bytesPerSector;
  return dialog.Execute();
}

std::uint64_t SectorRangeDialog::StartAt(int position) const {
  return disk::SectorAt(position, SectorCount);
}

std::uint64_t SectorRangeDialog::EndAt(int position) const {
  // The same conversion as for the start, so equal slider positions give a range of one sector.
  return disk::SectorAt(position, SectorCount);
}

QString SectorRangeDialog::SizeText(std::int64_t start, std::int64_t end) const {
  return QString::fromStdString(disk::SectorRangeSizeText(start, end, BytesPerSector));
}

// Cluster range.

ClusterRangeDialog::ClusterRangeDialog(QWidget* parent)
    : RangeDialog(tr("Select cluster range"), parent) {
  // Replaces the size set by the base constructor.
  resize(363, 252);
}

void ClusterRangeDialog::SetVolume(const fat::TFATdrive& drive) {
  ClusterCount = drive.Geometry().ClusterCount;
  BytesPerCluster = drive.Geometry().BytesPerCluster;
  StartCluster = 2;
  // Data clusters are numbered from 2, so 100 clusters run from 2 to 101.
  EndCluster = drive.Geometry().ClusterCount + 1;
}

void ClusterRangeDialog::SetVolume(const disk::TCustomDrive& drive) {
  // The cast matters because the call below then picks the other overload by static type instead
  // of calling this one again.
  if (const auto* fatDrive = dynamic_cast<const fat::TFATdrive*>(&drive)) {
    SetVolume(*fatDrive);
    return;
  }
  ClusterCount = drive.DataClusters();
  BytesPerCluster =
      ClusterCount == 0 ? 0 : static_cast<std::uint32_t>(drive.DataBytes() / ClusterCount);
  StartCluster = 2;
  EndCluster = ClusterCount + 1;
}

void ClusterRangeDialog::Activate() {
  // These two captions are the same in every language.
  StartGroup()->setTitle(QStringLiteral("开始簇 (最小. 2)"));
  // Widened to 64 bits first, so that adding 1 cannot wrap at the largest 32-bit count.
  EndGroup()->setTitle(QStringLiteral("结束簇 (最大. ") + Decimal(std::uint64_t{ClusterCount} + 1) +
                       ")");
  // Called directly, as no slider has moved yet. Unlike in the sector dialog, the edits are filled
  // from the slider positions and not from StartCluster and EndCluster.
  StartSliderMoved();
  EndSliderMoved();
  // Matters when the sliders are crossed, since both calls above then return before updating the
  // size.
  UpdateSize();
}

fat::ClusterRange ClusterRangeDialog::TakeEdits() {
  // The limit makes the cast lossless: 4294967296 is refused like any unreadable text, and the
  // field keeps its value.
  if (const auto start = ValueOf(*StartEdit(), UINT32_MAX)) {
    StartCluster = static_cast<std::uint32_t>(*start);
  }
  if (const auto end = ValueOf(*EndEdit(), UINT32_MAX)) {
    EndCluster = static_cast<std::uint32_t>(*end);
  }
  return {StartCluster, EndCluster};
}

std::optional<fat::ClusterRange> ClusterRangeDialog::Execute() {
  Activate();
  if (RunModal(*this) != QDialog::Accepted) return std::nullopt;
  return TakeEdits();
}

std::optional<fat::ClusterRange> ClusterRangeDialog::Ask(QWidget* parent,
                                                         const fat::TFATdrive& drive) {
  // A new dialog has its sliders at the two ends, so the edits open with the clusters for those
  // positions.
  ClusterRangeDialog dialog(parent);
  dialog.SetVolume(drive);
  return dialog.Execute();
}

// A volume without two clusters (one whose geometry could not be worked out) has no range to
// scale: the sliders then give the first clusters.
std::uint64_t ClusterRangeDialog::StartAt(int position) const {
  // With a count of 1, each position is passed on as 0 of 2 clusters; with a count of 100, both
  // values go through unchanged.
  return disk::StartClusterAt(ClusterCount < 2 ? 0 : position, std::max(ClusterCount, 2U));
}

std::uint64_t ClusterRangeDialog::EndAt(int position) const {
  // The same substitution as in StartAt, so both ends are scaled against the same count.
  return disk::EndClusterAt(ClusterCount < 2 ? 0 : position, std::max(ClusterCount, 2U));
}

QString ClusterRangeDialog::SizeText(std::int64_t start, std::int64_t end) const {
  return QString::fromStdString(disk::ClusterRangeSizeText(start, end, BytesPerCluster));
}

}  // namespace vestrand::ui
