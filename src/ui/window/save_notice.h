// The notice after a save: what was saved, what was not and why, the sectors saved as zeros, with
// a button that opens the target folder in the desktop's file manager.
#pragma once

#include <QMessageBox>
#include <QString>
#include <QStringList>
#include <memory>

#include "fat/saving.h"

namespace vestrand::ui {

// One line per thing to tell, in the interface language; a count of 0 is not told, except the
// files saved. Each field of the report is one line here.
[[nodiscard]] QStringList SaveReportLines(const fat::SaveReport& report);

// The notice for a save into target: information when everything was saved as it is on the disk,
// a warning otherwise. Its Open button ("Open folder") is the one to open the folder.
[[nodiscard]] std::unique_ptr<QMessageBox> SaveNoticeBox(const fat::SaveReport& report,
                                                         const QString& target, QWidget* parent);

}  // namespace vestrand::ui
