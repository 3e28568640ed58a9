/*
 * Builds the notice as a list of sentences joined by spaces: one for each group of paths sharing
 * an error, one for the disk service if it answered, and one with the advice.
 */
#include "ui/dialogs/permission_notice.h"

#include <QCoreApplication>
#include <QStringList>

namespace vestrand::ui {
namespace {

QString Tr(const char* text) {
  // The context must match the one in the QT_TRANSLATE_NOOP marks, or the lookup finds nothing and
  // the English text is shown.
  return QCoreApplication::translate("PermissionNotice", text);
}

}  // namespace

QString PermissionNoticeText(const disk::PermissionNotice& notice) {
  QStringList sentences;
  for (const auto& group : notice.Groups) {
    QStringList paths;
    for (const auto& path : group.Paths)
      paths << QString::fromStdString(path);
    // Both values go into one arg() call, so a "%2" inside a path is not taken for a placeholder.
    sentences << Tr(QT_TRANSLATE_NOOP("PermissionNotice", "Could not read %1: %2."))
                     .arg(paths.join(QStringLiteral(", ")), QString::fromStdString(group.Error));
  }
  if (!notice.ServiceAnswer.empty()) {
    sentences << Tr(QT_TRANSLATE_NOOP(
                        "PermissionNotice",
                        "The system's disk service (UDisks2) did not grant read access: %1."))
                     .arg(QString::fromStdString(notice.ServiceAnswer));
  }
  // A remedy without a case here adds no sentence.
  switch (notice.Advice) {
    case disk::PermissionNotice::Remedy::AllowWhenAsked:
      sentences << Tr(QT_TRANSLATE_NOOP(
          "PermissionNotice",
          "Choose \"Rescan drives\" and allow access when the system asks for your "
          "password, or open an image of the disk."));
      break;
    case disk::PermissionNotice::Remedy::RunWithRights:
      sentences << Tr(QT_TRANSLATE_NOOP(
          "PermissionNotice",
          "Run the program with the rights to read disks (for example as a member of "
          "the group \"disk\"), or open an image of the disk."));
      break;
    case disk::PermissionNotice::Remedy::ImageOnly:
      sentences << Tr(QT_TRANSLATE_NOOP("PermissionNotice", "Open an image of the disk instead."));
      break;
  }
  return sentences.join(QLatin1Char(' '));
}

}  // namespace vestrand::ui
