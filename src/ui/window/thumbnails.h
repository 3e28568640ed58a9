// Pictures of picture files for the large-icon view: a user finds their holiday photos by
// looking, before saving.
//
// A thumbnail is made from the bytes the current reading mode gives (the same FAT mode viewing
// and saving preset: around the clusters in use under Deleted, the drive's FAT copy elsewhere; on
// other file systems each file's default reading mode), so what the user sees is what a save would
// write. JPEG, PNG, GIF and BMP files are recognised by their first bytes; a JPEG's EXIF thumbnail
// is taken when it has one, so only its first 64 KiB are
// read. Only the items the view shows are done, one per turn of the event loop, with reads that
// never ask about read errors (a file with an unreadable sector simply gets no picture).
#pragma once

#include <QImage>
#include <QObject>
#include <QPixmap>
#include <QSize>
#include <QTimer>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <unordered_map>

#include "disk/model.h"
#include "fat/fat_drive.h"
#include "ui/viewer/byte_source.h"

class QAbstractItemView;

namespace vestrand::ui {

class ItemListModel;

// The EXIF thumbnail (a complete JPEG) inside the APP1 segment of a JPEG's first bytes; empty
// when there is none or it lies beyond the bytes given.
[[nodiscard]] std::optional<std::span<const std::byte>> ExifThumbnail(
    std::span<const std::byte> jpegStart);

// The picture in source scaled to fit within size (never enlarged); a null image when the bytes
// are no JPEG, PNG, GIF or BMP picture that can be decoded, or the file is larger than maxBytes.
[[nodiscard]] QImage MakeThumbnail(ByteSource& source, QSize size,
                                   std::uint64_t maxBytes = 32u * 1024 * 1024);

class ThumbnailMaker final : public QObject {
  Q_OBJECT

 public:
  // How the items of the list are read now: the drive, the FAT mode (FAT drives) and whether
  // the list lies under Deleted (other drives read each file in its default mode); empty when
  // nothing is shown.
  struct Reading {
    disk::TCustomDrive* Drive = nullptr;
    std::uint8_t FatMode = 0;
    bool UnderDeleted = false;
    [[nodiscard]] std::uint8_t ModeFor(const disk::TCustomFile& file) const;
  };
  using ReadingOf = std::function<std::optional<Reading>()>;
  // Runs work with read errors answered without asking.
  using QuietReads = std::function<void(const std::function<void()>& work)>;

  ThumbnailMaker(ItemListModel& model, QAbstractItemView& view, ReadingOf reading, QuietReads quiet,
                 QObject* parent = nullptr);

  // On: the model shows thumbnails and the visible items get theirs. Off: no work is done.
  void SetEnabled(bool enabled);
  [[nodiscard]] bool Enabled() const { return enabled_; }
  void SetSize(QSize size) { size_ = size; }
  [[nodiscard]] QSize Size() const { return size_; }

  // The thumbnail made for item, if one was made.
  [[nodiscard]] const QPixmap* Find(const disk::TCustomItem* item) const;
  // Items looked at so far (with or without a picture), for tests.
  [[nodiscard]] std::size_t Examined() const { return done_.size(); }
  // No visible item is waiting for its thumbnail.
  [[nodiscard]] bool Idle() const { return !timer_.isActive(); }

  // Looks for visible items without a thumbnail and starts on them.
  void Schedule();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void MakeNext();
  [[nodiscard]] int NextVisibleRow() const;
  void Forget();

  ItemListModel& model_;
  QAbstractItemView& view_;
  ReadingOf reading_;
  QuietReads quiet_;
  QTimer timer_;
  bool enabled_ = false;
  QSize size_{96, 96};
  // Done items: their thumbnail, or a null pixmap when they have none.
  std::unordered_map<const disk::TCustomItem*, QPixmap> done_;
};

}  // namespace vestrand::ui
