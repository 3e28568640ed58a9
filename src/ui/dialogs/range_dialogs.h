// The two range dialogs that limit a long scan before it starts: the sector range of the lost
// drive search and the cluster range of the lost data scan.
//
// Each shows the start and the end of the range as a slider (0 to 50) and an edit box, and the
// size of the range. The caller sets the public fields, runs Execute, and on OK gets the range the
// edit boxes hold (an edit that is not a number keeps the field's value; no further check is
// made, so the start may lie above the end). Keep one dialog of each kind for the whole run: the
// sliders keep their positions between showings, and the cluster dialog offers the range its
// sliders were left at, scaled to the next volume.
#pragma once

#include <QDialog>
#include <cstdint>
#include <optional>

#include "fat/fat_drive.h"
#include "platform/system_locale.h"
#include "recovery/lost_drives.h"

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;

namespace vestrand::ui {

// What the two dialogs share: two groups with a slider and an edit, the size line, OK, Apply and
// Cancel.
class RangeDialog : public QDialog {
  Q_OBJECT

 public:
  [[nodiscard]] QSlider* StartSlider() const { return startSlider_; }
  [[nodiscard]] QSlider* EndSlider() const { return endSlider_; }
  [[nodiscard]] QLineEdit* StartEdit() const { return startEdit_; }
  [[nodiscard]] QLineEdit* EndEdit() const { return endEdit_; }
  [[nodiscard]] QGroupBox* StartGroup() const { return startGroup_; }
  [[nodiscard]] QGroupBox* EndGroup() const { return endGroup_; }
  [[nodiscard]] QLabel* SizeLabel() const { return sizeLabel_; }
  [[nodiscard]] QPushButton* OkButton() const { return okButton_; }
  [[nodiscard]] QPushButton* ApplyButton() const { return applyButton_; }
  [[nodiscard]] QPushButton* CancelButton() const { return cancelButton_; }

  // The edit's text as a value; empty when it is not a decimal number that fits.
  [[nodiscard]] static std::optional<std::uint64_t> ValueOf(const QLineEdit& edit,
                                                            std::uint64_t most);

  // Recomputes the size line from the edit boxes (also the Apply button); a text that is not a
  // number leaves the line as it was.
  void UpdateSize();

 protected:
  RangeDialog(const QString& caption, QWidget* parent);

  // What a slider position means, as the edit shows it.
  [[nodiscard]] virtual std::uint64_t StartAt(int position) const = 0;
  [[nodiscard]] virtual std::uint64_t EndAt(int position) const = 0;
  [[nodiscard]] virtual QString SizeText(std::int64_t start, std::int64_t end) const = 0;

  // Slider handlers: an edit follows its slider unless the end slider stands below the start.
  void StartSliderMoved();
  void EndSliderMoved();

 private:
  QGroupBox* startGroup_ = nullptr;
  QGroupBox* endGroup_ = nullptr;
  QSlider* startSlider_ = nullptr;
  QSlider* endSlider_ = nullptr;
  QLineEdit* startEdit_ = nullptr;
  QLineEdit* endEdit_ = nullptr;
  QLabel* sizeLabel_ = nullptr;
  QPushButton* okButton_ = nullptr;
  QPushButton* applyButton_ = nullptr;
  QPushButton* cancelButton_ = nullptr;
};

// "Select sector range": absolute sectors of a disk.
class SectorRangeDialog final : public RangeDialog {
  Q_OBJECT

 public:
  explicit SectorRangeDialog(QWidget* parent = nullptr, platform::InterfaceLanguage language =
                                                            platform::InterfaceLanguage::English);

  std::uint64_t SectorCount = 0;  // sectors of the whole device
  std::uint64_t StartSector = 0;  // in and out
  std::uint64_t EndSector = 0;    // in and out, included
  std::uint32_t BytesPerSector = 512;

  // What the dialog does each time it shows: captions, both sliders and edits from the fields,
  // the size line.
  void Activate();
  // The OK path: the edits' valid values into the fields; the range they now give.
  recovery::SectorRange TakeEdits();
  // Activate, run modally; on OK TakeEdits. Empty when cancelled (the fields stay).
  [[nodiscard]] std::optional<recovery::SectorRange> Execute();
  // A dialog of its own for one question (sliders start afresh).
  [[nodiscard]] static std::optional<recovery::SectorRange> Ask(QWidget* parent,
                                                                std::uint64_t sectorCount,
                                                                recovery::SectorRange preset,
                                                                std::uint32_t bytesPerSector);

 protected:
  [[nodiscard]] std::uint64_t StartAt(int position) const override;
  [[nodiscard]] std::uint64_t EndAt(int position) const override;
  [[nodiscard]] QString SizeText(std::int64_t start, std::int64_t end) const override;

 private:
  platform::InterfaceLanguage language_;
};

// "Select cluster range": data clusters of a FAT volume, 2 to ClusterCount + 1.
class ClusterRangeDialog final : public RangeDialog {
  Q_OBJECT

 public:
  explicit ClusterRangeDialog(QWidget* parent = nullptr);

  std::uint32_t ClusterCount = 0;  // data clusters of the volume
  std::uint32_t StartCluster = 2;  // out (the edits follow the sliders)
  std::uint32_t EndCluster = 0;    // out, included
  std::uint32_t BytesPerCluster = 0;

  // The fields for a volume: its cluster count and size, the whole volume as the range.
  void SetVolume(const fat::TFATdrive& drive);
  // A drive of any file system: its data clusters (a FAT drive as above).
  void SetVolume(const disk::TCustomDrive& drive);
  // Captions, then both edits from where the sliders stand, then the size line.
  void Activate();
  fat::ClusterRange TakeEdits();
  [[nodiscard]] std::optional<fat::ClusterRange> Execute();
  [[nodiscard]] static std::optional<fat::ClusterRange> Ask(QWidget* parent,
                                                            const fat::TFATdrive& drive);

 protected:
  [[nodiscard]] std::uint64_t StartAt(int position) const override;
  [[nodiscard]] std::uint64_t EndAt(int position) const override;
  [[nodiscard]] QString SizeText(std::int64_t start, std::int64_t end) const override;
};

}  // namespace vestrand::ui
