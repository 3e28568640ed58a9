// The screenshot tour: the program pictures its own windows (the welcome dialog, the drive
// dialog, the main window on a drive's Deleted folder, the progress window of a save) by
// answering its dialogs itself and grabbing each window as it shows. Used by scripts/screenshots.
#pragma once

#include <filesystem>

#include "ui/window/main_window.h"

namespace vestrand::app {

// Runs the tour on the window's images and writes welcome.png, drive-dialog.png,
// main-window.png and progress-window.png into folder. Returns the program's exit status: 0 when
// every picture was written.
[[nodiscard]] int RunScreenshotTour(ui::TMainForm& window, const std::filesystem::path& folder);

}  // namespace vestrand::app
