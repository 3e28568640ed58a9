#include "ui/window/type_names.h"

#include <QHash>
#include <QMimeDatabase>

namespace vestrand::ui {

QString ShellTypeName(const std::string& name, bool isFolder) {
  const QMimeDatabase database;
  if (isFolder) return database.mimeTypeForName(QStringLiteral("inode/directory")).comment();

  // Folders hold many files of few types: the answer for a suffix is kept for the run.
  static QHash<QString, QString> bySuffix;
  const QString fileName = QString::fromStdString(name);
  const QString suffix = database.suffixForFileName(fileName).toLower();
  const QString key = suffix.isEmpty() ? fileName.toLower() : suffix;
  if (const auto known = bySuffix.constFind(key); known != bySuffix.constEnd()) return *known;

  const QMimeType type = database.mimeTypeForFile(fileName, QMimeDatabase::MatchExtension);
  const QString comment = type.isDefault() ? QString() : type.comment();
  bySuffix.insert(key, comment);
  return comment;
}

}  // namespace vestrand::ui
