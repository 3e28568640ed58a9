// Type names of the item list: the description the desktop's shared MIME database gives for a
// name, judged by the name alone (nothing on the examined disk is read for it).
#pragma once

#include <QString>
#include <string>

namespace vestrand::ui {

// The description of name taken as a folder (isFolder) or as an ordinary file, in the user's
// language where the database has it ("Folder", "plain text document", "JPEG image"); empty
// when the name says nothing about the type (no known extension).
[[nodiscard]] QString ShellTypeName(const std::string& name, bool isFolder);

}  // namespace vestrand::ui
