/*
 * Makes small pictures for the list rows on screen whose names look like pictures. A zero-interval
 * timer drives MakeNext, which takes one row a tick from NextVisibleRow, reads the file through
 * MakeThumbnail and stores the result in done_, until no row is left and the timer stops.
 * Scrolling, resizing, showing and model changes start it again through Schedule. Failures are
 * stored in done_ too, so a row is not tried twice; a model reset empties done_ before the items
 * it points at can go.
 */
#include "ui/window/thumbnails.h"

#include <QAbstractItemView>
#include <QBuffer>
#include <QEvent>
#include <QImageReader>
#include <QScrollBar>
#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>

#include "fat/fat_items.h"
#include "ui/window/item_list_model.h"

namespace vestrand::ui {
namespace {

// Enough for a JPEG's EXIF segment with its thumbnail (a segment holds at most 64 KiB).
constexpr std::uint64_t kHeadBytes = 64 * 1024 + 4;

// JPEG markers and the EXIF layout.
constexpr std::uint8_t kMarker = 0xFF;
constexpr std::uint8_t kStartOfImage = 0xD8;
constexpr std::uint8_t kStartOfScan = 0xDA;
constexpr std::uint8_t kEndOfImage = 0xD9;
constexpr std::uint8_t kApp1 = 0xE1;
constexpr std::size_t kExifHeaderSize = 6;  // "Exif\0\0"
constexpr std::size_t kIfdEntrySize = 12;
constexpr std::uint16_t kTagThumbnailOffset = 0x0201;
constexpr std::uint16_t kTagThumbnailLength = 0x0202;

std::uint8_t At(std::span<const std::byte> bytes, std::size_t offset) {
  return static_cast<std::uint8_t>(bytes[offset]);
}

// Reads the numbers of a TIFF structure in its byte order; out of range reads give nothing.
class TiffReader {
 public:
  TiffReader(std::span<const std::byte> tiff, bool bigEndian) : tiff_(tiff), big_(bigEndian) {}
  // The size is compared with what is left after offset, so a huge offset from the file cannot
  // wrap the sum. Bytes are taken from the most significant down: 2A 00 at offset 2 in
  // little-endian order is read as index 3, then 2, giving 42. A size above 4 would not fit the
  // result.
  [[nodiscard]] std::optional<std::uint32_t> Number(std::size_t offset, std::size_t size) const {
    if (offset > tiff_.size() || size > tiff_.size() - offset) return std::nullopt;
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < size; ++i) {
      const std::size_t index = big_ ? offset + i : offset + size - 1 - i;
      value = (value << 8) | std::uint32_t{At(tiff_, index)};
    }
    return value;
  }

 private:
  std::span<const std::byte> tiff_;
  bool big_;
};

// The thumbnail inside the TIFF structure of an EXIF segment: the JPEG that IFD1 points to.
std::optional<std::span<const std::byte>> ThumbnailOfTiff(std::span<const std::byte> tiff) {
  if (tiff.size() < 8) return std::nullopt;
  const bool big = At(tiff, 0) == 'M' && At(tiff, 1) == 'M';
  if (!big && !(At(tiff, 0) == 'I' && At(tiff, 1) == 'I')) return std::nullopt;
  const TiffReader reader(tiff, big);
  // A number that could not be read also compares unequal to 42, so this covers both cases.
  if (reader.Number(2, 2) != 42u) return std::nullopt;
  const auto ifd0 = reader.Number(4, 4);
  const auto entries0 = ifd0 ? reader.Number(*ifd0, 2) : std::nullopt;
  if (!entries0) return std::nullopt;
  // The offset of the next directory follows the last entry of this one: with IFD0 at 8 and 3
  // entries it is at 8 + 2 + 3 * 12 = 46. A zero there means that no directory follows.
  const auto ifd1 = reader.Number(*ifd0 + 2 + *entries0 * kIfdEntrySize, 4);
  const auto entries1 = ifd1 && *ifd1 != 0 ? reader.Number(*ifd1, 2) : std::nullopt;
  if (!entries1) return std::nullopt;
  std::optional<std::uint32_t> offset;
  std::optional<std::uint32_t> length;
  // The count comes from the file and may be as high as 65535; the first entry outside the data
  // ends the loop. In an entry the tag is at 0 and the value at 8.
  for (std::uint32_t i = 0; i < *entries1; ++i) {
    const std::size_t entry = *ifd1 + 2 + std::size_t{i} * kIfdEntrySize;
    const auto tag = reader.Number(entry, 2);
    if (!tag) break;
    if (*tag == kTagThumbnailOffset) offset = reader.Number(entry + 8, 4);
    if (*tag == kTagThumbnailLength) length = reader.Number(entry + 8, 4);
  }
  // Offsets count from the start of the TIFF structure, not of the JPEG. The minimum of 4 bytes
  // also keeps the two marker reads below in range.
  if (!offset || !length || *length < 4 || *offset > tiff.size() ||
      *length > tiff.size() - *offset) {
    return std::nullopt;
  }
  const auto thumbnail = tiff.subspan(*offset, *length);
  if (At(thumbnail, 0) != kMarker || At(thumbnail, 1) != kStartOfImage) return std::nullopt;
  return thumbnail;
}

// The picture format of a file by its first bytes, as QImageReader names it; empty if none.
QByteArray PictureFormat(std::span<const std::byte> head) {
  const auto starts = [&](std::initializer_list<std::uint8_t> signature) {
    if (head.size() < signature.size()) return false;
    std::size_t i = 0;
    for (const std::uint8_t byte : signature) {
      if (At(head, i++) != byte) return false;
    }
    return true;
  };
  if (starts({0xFF, 0xD8, 0xFF})) return "jpeg";
  if (starts({0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A})) return "png";
  if (starts({'G', 'I', 'F', '8'})) return "gif";
  if (starts({'B', 'M'})) return "bmp";
  return {};
}

// Decodes a picture, scaled on the way where the format allows it (JPEG decodes at a fraction of
// its size far faster than whole).
QImage Decode(std::span<const std::byte> bytes, const QByteArray& format, QSize size) {
  // The array only refers to bytes and does not copy them, so they must live until read() has
  // returned.
  QByteArray data = QByteArray::fromRawData(reinterpret_cast<const char*>(bytes.data()),
                                            static_cast<qsizetype>(bytes.size()));
  QBuffer buffer(&data);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer, format);
  // The size is invalid when the format cannot tell it before decoding; such a picture is read
  // whole and scaled down afterwards.
  const QSize full = reader.size();
  if (full.isValid() && (full.width() > size.width() || full.height() > size.height())) {
    // A very flat picture would be scaled to nothing: 4000 by 10 within 96 by 96 gives 96 by 0,
    // raised here to 96 by 1.
    reader.setScaledSize(full.scaled(size, Qt::KeepAspectRatio).expandedTo(QSize(1, 1)));
  }
  QImage image = reader.read();
  if (!image.isNull() && (image.width() > size.width() || image.height() > size.height())) {
    image = image.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
  }
  return image;
}

// Files whose names say they are pictures; only these are read.
bool HasPictureName(const disk::TCustomItem& item) {
  const std::string name = item.DisplayName();
  const auto dot = name.rfind('.');
  // A name without a dot is no picture. One that ends in a dot has an empty extension, which
  // matches no entry of the table.
  if (dot == std::string::npos) return false;
  std::string extension = name.substr(dot + 1);
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  static constexpr std::array<const char*, 8> kExtensions{"jpg", "jpeg", "jpe", "jfif",
                                                          "png", "gif",  "bmp", "dib"};
  return std::find(kExtensions.begin(), kExtensions.end(), extension) != kExtensions.end();
}

}  // namespace

// Walks the JPEG's segments from the front, using their lengths, and stops at the first EXIF
// segment: if that one holds no thumbnail, later segments are not searched.
std::optional<std::span<const std::byte>> ExifThumbnail(std::span<const std::byte> jpegStart) {
  const auto bytes = jpegStart;
  if (bytes.size() < 4 || At(bytes, 0) != kMarker || At(bytes, 1) != kStartOfImage) {
    return std::nullopt;
  }
  std::size_t position = 2;
  while (position + 4 <= bytes.size()) {
    if (At(bytes, position) != kMarker) return std::nullopt;
    const std::uint8_t marker = At(bytes, position + 1);
    if (marker == kMarker) {  // fill byte
      ++position;
      continue;
    }
    // Compressed data follows the start of scan, and it has no segment lengths to walk by.
    if (marker == kStartOfScan || marker == kEndOfImage) return std::nullopt;
    const std::size_t length =
        (std::size_t{At(bytes, position + 2)} << 8) | std::size_t{At(bytes, position + 3)};
    // The length counts its own two bytes but not the marker: a segment at position 2 with length
    // 16 ends at 2 + 2 + 16 = 20, where the next marker stands.
    if (length < 2) return std::nullopt;
    const std::size_t data = position + 4;
    const std::size_t end = position + 2 + length;
    // The size checks come first, so that memcmp stays within the bytes given. An APP1 segment
    // with other contents, such as XMP, is skipped like any other.
    if (marker == kApp1 && end <= bytes.size() && length >= 2 + kExifHeaderSize &&
        std::memcmp(bytes.data() + data, "Exif\0\0", kExifHeaderSize) == 0) {
      return ThumbnailOfTiff(bytes.subspan(data + kExifHeaderSize, end - data - kExifHeaderSize));
    }
    position = end;
  }
  return std::nullopt;
}

// The first bytes decide the format, not the name. maxBytes limits only the decoding of the whole
// file: a JPEG above it can still get a picture from its EXIF thumbnail. A thumbnail that does not
// decode falls back to the whole file.
QImage MakeThumbnail(ByteSource& source, QSize size, std::uint64_t maxBytes) {
  const std::vector<std::byte> head = ReadFromStart(source, kHeadBytes);
  const QByteArray format = PictureFormat(head);
  if (format.isEmpty()) return {};
  if (format == "jpeg") {
    if (const auto exif = ExifThumbnail(head)) {
      QImage image = Decode(*exif, format, size);
      if (!image.isNull()) return image;
    }
  }
  if (source.Size() > maxBytes) return {};
  const std::vector<std::byte> whole =
      source.Size() <= head.size() ? head : ReadFromStart(source, source.Size());
  return Decode(whole, format, size);
}

ThumbnailMaker::ThumbnailMaker(ItemListModel& model, QAbstractItemView& view, ReadingOf reading,
                               QuietReads quiet, QObject* parent)
    : QObject(parent),
      model_(model),
      view_(view),
      reading_(std::move(reading)),
      quiet_(std::move(quiet)) {
  // An interval of zero fires once the pending events are handled, so the window stays responsive
  // between two pictures.
  timer_.setInterval(0);
  connect(&timer_, &QTimer::timeout, this, &ThumbnailMaker::MakeNext);
  // Rows may point at freed items after a reset: what was made for them goes.
  connect(&model_, &QAbstractItemModel::modelAboutToBeReset, this, &ThumbnailMaker::Forget);
  connect(&model_, &QAbstractItemModel::modelReset, this, &ThumbnailMaker::Schedule);
  connect(&model_, &QAbstractItemModel::layoutChanged, this, &ThumbnailMaker::Schedule);
  connect(view_.verticalScrollBar(), &QScrollBar::valueChanged, this, &ThumbnailMaker::Schedule);
  connect(view_.horizontalScrollBar(), &QScrollBar::valueChanged, this, &ThumbnailMaker::Schedule);
  view_.viewport()->installEventFilter(this);
}

bool ThumbnailMaker::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Resize || event->type() == QEvent::Show) Schedule();
  return QObject::eventFilter(watched, event);
}

void ThumbnailMaker::SetEnabled(bool enabled) {
  enabled_ = enabled;
  if (enabled) {
    Schedule();
  } else {
    // done_ is kept, so pictures already made are there at once when thumbnails are enabled again.
    timer_.stop();
  }
}

// Null means either not examined yet or examined without a picture. The pointer survives further
// additions, since the map does not move its elements, but not a Forget.
const QPixmap* ThumbnailMaker::Find(const disk::TCustomItem* item) const {
  const auto found = done_.find(item);
  return found == done_.end() || found->second.isNull() ? nullptr : &found->second;
}

void ThumbnailMaker::Schedule() {
  if (enabled_ && !timer_.isActive()) timer_.start();
}

void ThumbnailMaker::Forget() {
  timer_.stop();
  done_.clear();
}

// On a FAT drive one mode serves the whole list; elsewhere the drive is asked for each file.
std::uint8_t ThumbnailMaker::Reading::ModeFor(const disk::TCustomFile& file) const {
  if (dynamic_cast<const fat::TFATdrive*>(Drive) != nullptr) return FatMode;
  return Drive != nullptr ? Drive->DefaultReadingMode(file, UnderDeleted) : FatMode;
}

int ThumbnailMaker::NextVisibleRow() const {
  if (!view_.isVisible()) return -1;
  const QRect shown = view_.viewport()->rect();
  bool seenVisible = false;
  for (int row = 0; row < model_.rowCount(); ++row) {
    const QModelIndex index = model_.index(row, 0);
    // With rows 40 to 59 in view, rows 0 to 39 are passed over and the loop ends at row 60, so a
    // long list is not searched to its end.
    if (!view_.visualRect(index).intersects(shown)) {
      // The icon view lays rows out in order: after the visible ones, none is visible again.
      if (seenVisible) break;
      continue;
    }
    seenVisible = true;
    const disk::TCustomItem* item = model_.ItemAt(row);
    if (item != nullptr && !done_.contains(item) &&
        dynamic_cast<const disk::TCustomFile*>(item) != nullptr && HasPictureName(*item)) {
      return row;
    }
  }
  return -1;
}

void ThumbnailMaker::MakeNext() {
  const int row = enabled_ ? NextVisibleRow() : -1;
  if (row < 0) {
    timer_.stop();
    return;
  }
  auto* file = dynamic_cast<disk::TCustomFile*>(model_.ItemAt(row));
  QImage image;
  const auto reading = reading_();
  // Without a drive the image stays null and the row counts as done until the next reset.
  if (reading && reading->Drive != nullptr) {
    quiet_([&] {
      if (const auto source = OpenFileSource(*file, reading->ModeFor(*file))) {
        image = MakeThumbnail(*source, size_);
      }
    });
  }
  // A null pixmap must be stored as well, or NextVisibleRow would return this row on the next tick
  // and the timer would not come to rest. It is stored before the model is told, so Find already
  // answers for the row.
  done_[file] = image.isNull() ? QPixmap() : QPixmap::fromImage(image);
  model_.ThumbnailChanged(row);
}

}  // namespace vestrand::ui
