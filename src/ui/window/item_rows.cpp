/*
 * Produces the strings and picture numbers shown for an item, and compares two rows by those
 * strings. MakeRow fills a whole row and leaves the editable values to UpdateListItem, which can
 * run again later on the same row. CompareItems works on the stored texts, parsing them back into
 * numbers or dates where text order would be wrong, so the format written here and the format
 * parsed here must stay in step. The tooltip is worked out separately, on request.
 */
#include "ui/window/item_rows.h"

#include <QCollator>
#include <QDate>

#include "disk/helpers.h"
#include "fat/condition_reason.h"
#include "fat/content_check.h"
#include "fat/fat_items.h"
#include "ui/window/pictures.h"
#include "ui/window/type_names.h"

namespace vestrand::ui {
namespace {

struct ColumnLook {
  const char* Caption;
  int Width;
};
// Fixed captions in every interface language: name, size, modified, cluster, condition, type.
constexpr std::array<ColumnLook, kColumnCount> kColumns{{
    {"名称", 150},
    {"大小", 60},
    {"修改日期", 100},
    {"簇", 60},
    {"情况", 60},
    {"类型", 100},
}};

QString Text(const std::string& text) {
  return QString::fromStdString(text);
}

QString ConditionText(const disk::TCustomItem& item) {
  // An item that is not deleted has no condition text, and the tooltip relies on this. Every
  // condition other than kPoor reads as "good".
  if (!item.IsDeleted()) return {};
  return item.Condition == disk::item_condition::kPoor ? QStringLiteral("poor")
                                                       : QStringLiteral("good");
}

// The date part of a "DD.MM.YYYY hh:mm" text; invalid when it names no day (day 0 and so on).
QDate DateOf(const QString& text) {
  // The first ten characters are the date: "05.03.2004 14:20" is cut to "05.03.2004", so the time
  // of day plays no part in the order.
  return QDate::fromString(text.left(10), QStringLiteral("dd.MM.yyyy"));
}

// A size or cluster text as a number; an empty text counts as 0. Sizes reach 4 GiB - 1, so the
// numbers are read in 64 bits rather than as signed 32-bit values that would order them wrongly.
qint64 NumberOf(const QString& text) {
  // toLongLong also gives 0 for text that is not a number.
  return text.isEmpty() ? 0 : text.toLongLong();
}

template <typename T>
int Order(const T& a, const T& b) {
  return a < b ? -1 : (b < a ? 1 : 0);
}

int CompareDates(const QString& text1, const QString& text2) {
  const QDate date1 = DateOf(text1);
  const QDate date2 = DateOf(text2);
  if (!date1.isValid() || !date2.isValid()) return 0;
  // Compared as dates because the texts begin with the day: as plain text, "31.01.2003" would come
  // after "01.02.2003".
  return Order(date1, date2);
}

}  // namespace

QString ColumnCaption(int column) {
  if (column < 0 || column >= kColumnCount) return {};
  // The captions are not ASCII, so they have to be decoded as UTF-8, and this file must be
  // compiled with UTF-8 string literals.
  return QString::fromUtf8(kColumns[static_cast<std::size_t>(column)].Caption);
}

int ColumnWidth(int column) {
  if (column < 0 || column >= kColumnCount) return 0;
  return kColumns[static_cast<std::size_t>(column)].Width;
}

bool ItemRow::IsFolder() const {
  // The cast of a null Item gives null, so a row without an item counts as a file here.
  return dynamic_cast<const disk::TCustomDirectory*>(Item) != nullptr;
}

ItemRow MakeRow(disk::TCustomItem& item) {
  ItemRow row;
  // Set first, because UpdateListItem reads everything through row.Item. An item that is neither
  // folder nor file keeps picture 0 and empty date and type texts.
  row.Item = &item;
  const bool deleted = item.IsDeleted();
  const disk::DosDateTime modified = item.Modified();
  if (dynamic_cast<const disk::TCustomDirectory*>(&item) != nullptr) {
    row.Picture = static_cast<int>(deleted ? Picture::DeletedFolderClosed : Picture::FolderClosed);
    row.TextOf(Column::Modified) = Text(disk::FormatDosDateTime(modified.Time, modified.Date));
    row.TextOf(Column::Type) = ShellTypeName(item.Name, true);
  } else if (dynamic_cast<const disk::TCustomFile*>(&item) != nullptr) {
    row.Picture = static_cast<int>(deleted ? Picture::DeletedFile : Picture::File);
    row.TextOf(Column::Modified) = Text(disk::FormatDosDateTime(modified.Time, modified.Date));
    row.TextOf(Column::Type) = ShellTypeName(item.Name, false);
  }
  row.TextOf(Column::Condition) = ConditionText(item);
  UpdateListItem(row);
  return row;
}

void UpdateListItem(ItemRow& row) {
  row.TextOf(Column::Name) = Text(row.Item->DisplayName());
  if (dynamic_cast<const disk::TCustomDirectory*>(row.Item) != nullptr) {
    // Folders show no size. Sorting by size reads the empty text as 0, so folders tie with each
    // other and a stable sort leaves them in their previous order.
    row.TextOf(Column::Size).clear();
    row.TextOf(Column::Cluster) = Text(disk::UIntToText(row.Item->FirstClusterNumber()));
  } else if (const auto* file = dynamic_cast<const disk::TCustomFile*>(row.Item)) {
    row.TextOf(Column::Size) = Text(disk::UIntToText(file->Length()));
    row.TextOf(Column::Cluster) = Text(disk::UIntToText(file->FirstClusterNumber()));
  }
}

int CompareTexts(const QString& text1, const QString& text2) {
  // Built once, on the first comparison, with the default locale of that moment; a later change of
  // the default locale does not reach it.
  static const QCollator collator = [] {
    QCollator made;
    made.setCaseSensitivity(Qt::CaseSensitive);
    return made;
  }();
  const int result = collator.compare(text1, text2);
  // Reduces the collator's result, of which only the sign matters, to -1, 0 or 1.
  return Order(result, 0);
}

int CompareItems(const ItemRow& row1, const ItemRow& row2, int column) {
  const bool folder1 = row1.IsFolder();
  const bool folder2 = row2.IsFolder();
  // Decided before the column is looked at, so folders and files stay apart even for a column out
  // of range.
  if (folder1 != folder2) return folder1 ? -1 : 1;
  // Must come before TextOf, which uses the column as an array index without checking it.
  if (column < 0 || column >= kColumnCount) return 0;
  const auto which = static_cast<Column>(column);
  const QString& text1 = row1.TextOf(which);
  const QString& text2 = row2.TextOf(which);
  switch (which) {
    case Column::Size:
    case Column::Cluster:
      return Order(NumberOf(text1), NumberOf(text2));
    case Column::Modified:
      return CompareDates(text1, text2);
    case Column::Name:
    case Column::Condition:
    case Column::Type:
      return CompareTexts(text1, text2);
  }
  return 0;
}

QString ConditionToolTip(disk::TCustomItem& item) {
  auto* file = dynamic_cast<fat::TFATFile*>(&item);
  // Drive is tested before FatDrive is called, and files of other file systems stop at the failed
  // cast.
  if (file == nullptr || file->Kind == disk::item_kind::kPresent || file->Drive == nullptr) {
    return {};
  }
  fat::TFATdrive& drive = file->FatDrive();
  // The same mode goes to the check and to the explanation, so both speak of the same reading of
  // the file. Nothing is kept between calls: each tooltip request runs the check again.
  const std::uint8_t mode = drive.DefaultReadingMode(*file, file->IsDeleted());
  // A quick look: the rest of a broken file is looked for when it is viewed or saved.
  const formats::CheckResult check = fat::CheckFileContent(*file, mode, false);
  const QString reason = Text(fat::ExplainedCondition(*file, mode, check));
  const QString condition = ConditionText(item);
  // A file that is not deleted has no condition text, so its tip starts directly with the reason,
  // without a stray colon.
  QString tip = condition.isEmpty() ? reason : condition + QStringLiteral(": ") + reason;
  if (check.State != formats::CheckState::Verified) {
    tip += QStringLiteral("\n") + Text(fat::CheckText(*file, check));
  }
  return tip;
}

}  // namespace vestrand::ui
