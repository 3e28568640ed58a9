// The screenshot tour: the program pictures its own windows by answering its dialogs itself and
// grabbing each window as it shows: the splash window, the welcome dialog, the drive dialog, the
// main window on a drive's Deleted folder, the progress window of a save, and (where the build
// has them) the viewer, the find dialog and the options dialog; then the welcome dialog and the
// main window once more in Japanese. Used by scripts/screenshots.
#pragma once

#include <filesystem>

#include "ui/window/main_window.h"

namespace vestrand::app {

// Runs the tour on main windows made from setup (its images; no system devices) and writes the
// pictures (<name>.png) into folder. Returns the program's exit status: 0 when every picture
// was written.
[[nodiscard]] int RunScreenshotTour(const ui::MainWindowSetup& setup,
                                    const std::filesystem::path& folder);

}  // namespace vestrand::app
