/*
 * Turns a save's report into text and wraps it in a message box. SaveReportLines collects the
 * lines worth telling, and SaveNoticeBox joins them below the target's path and lets the report's
 * Complete() choose both icon and title. The box is returned without being shown: the caller runs
 * it and acts on the button pressed.
 */
#include "ui/window/save_notice.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QDir>

namespace vestrand::ui {
namespace {

// The context must be the one named in each QT_TRANSLATE_NOOP, which only marks a text for the
// translation tools; with another, the lookup fails and the source text is shown.
QString Tr(const char* text) {
  return QCoreApplication::translate("SaveNotice", text);
}

// Made into text because arg(a, b) fills %1 and %2 together only with strings; a second number
// would be taken as a field width.
QString Count(std::uint64_t count) {
  return QString::number(count);
}

}  // namespace

QStringList SaveReportLines(const fat::SaveReport& report) {
  QStringList lines;
  lines << Tr(QT_TRANSLATE_NOOP("SaveNotice", "Files saved: %1")).arg(Count(report.FilesSaved));
  if (report.FilesFailed > 0) {
    lines << Tr(QT_TRANSLATE_NOOP("SaveNotice",
                                  "Files not saved (they could not be read or written): %1"))
                 .arg(Count(report.FilesFailed));
  }
  if (report.ItemsKept > 0) {
    lines << Tr(QT_TRANSLATE_NOOP("SaveNotice",
                                  "Files and folders kept as they were (not replaced): %1"))
                 .arg(Count(report.ItemsKept));
  }
  // BytesMissing has no line of its own: it is told here as %2, and only when FilesShort is above
  // 0.
  if (report.FilesShort > 0) {
    lines << Tr(QT_TRANSLATE_NOOP("SaveNotice",
                                  "Files saved short, their data ending before their size: %1 "
                                  "(%2 bytes missing)"))
                 .arg(Count(report.FilesShort), Count(report.BytesMissing));
  }
  if (report.FilesOverwritten > 0) {
    lines << Tr(QT_TRANSLATE_NOOP("SaveNotice",
                                  "Deleted files left out, another file holding their first "
                                  "cluster: %1"))
                 .arg(Count(report.FilesOverwritten));
  }
  if (report.UnreadableSectors > 0) {
    lines << Tr(QT_TRANSLATE_NOOP("SaveNotice",
                                  "Sectors that could not be read, saved as zeros: %1"))
                 .arg(Count(report.UnreadableSectors));
  }
  if (report.OutOfSpace)
    lines << Tr(
        QT_TRANSLATE_NOOP("SaveNotice", "The target drive is full: the save stopped there."));
  if (report.Cancelled) lines << Tr(QT_TRANSLATE_NOOP("SaveNotice", "The save was cancelled."));
  if (report.Aborted) {
    lines << Tr(QT_TRANSLATE_NOOP(
        "SaveNotice", "The save stopped at a read error; the file being saved was removed."));
  }
  return lines;
}

std::unique_ptr<QMessageBox> SaveNoticeBox(const fat::SaveReport& report, const QString& target,
                                           QWidget* parent) {
  const bool complete = report.Complete();
  auto box = std::make_unique<QMessageBox>(
      complete ? QMessageBox::Information : QMessageBox::Warning,
      complete ? Tr(QT_TRANSLATE_NOOP("SaveNotice", "Save finished"))
               : Tr(QT_TRANSLATE_NOOP("SaveNotice", "Save incomplete")),
      Tr(QT_TRANSLATE_NOOP("SaveNotice", "Saved into %1")).arg(QDir::toNativeSeparators(target)),
      QMessageBox::Open | QMessageBox::Ok, parent);
  box->setObjectName(QStringLiteral("SaveNotice"));
  box->setInformativeText(SaveReportLines(report).join(QLatin1Char('\n')));
  // Only the label changes: a press is still reported as QMessageBox::Open, which the caller
  // compares with.
  box->button(QMessageBox::Open)->setText(Tr(QT_TRANSLATE_NOOP("SaveNotice", "Open folder")));
  // Enter at the start and Escape both mean OK, so neither opens the folder by accident.
  box->setDefaultButton(QMessageBox::Ok);
  box->setEscapeButton(QMessageBox::Ok);
  return box;
}

}  // namespace vestrand::ui
