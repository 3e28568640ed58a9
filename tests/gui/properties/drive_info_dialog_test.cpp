// The drive information dialog: the geometry of the device the drive lies on, zeros when it
// cannot be asked for.
#include "ui/properties/drive_info_dialog.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <filesystem>
#include <string>

#include "disk/device.h"
#include "disk/sector_cache.h"
#include "disk/sector_layers.h"
#include "support/fixture_paths.h"
#include "support/image_guard.h"
#include "support/scripted_prompts.h"
#include "ui/dialogs/modal_runner.h"

namespace vestrand::test {
namespace {

using ui::TDriveInfoDialog;

struct Shown {
  QString Name, Cylinders, Heads, SectorsPerTrack, Sectors, BytesPerSector, Caption;
};

// The texts come back as QString values, so they can still be checked after the dialog is gone.
Shown Read(const TDriveInfoDialog& dialog) {
  return {dialog.EditName()->text(),    dialog.EditCyl()->text(),
          dialog.EditHeads()->text(),   dialog.EditSecPerTrk()->text(),
          dialog.EditSectors()->text(), dialog.EditBytesPerSec()->text(),
          dialog.windowTitle()};
}

TEST(DriveInfoDialog, ShowsTheImageGeometryOrZerosWhenTheQueryFails) {
  const std::filesystem::path image = kTestImages / "fat16.img";
  ImageGuard guard({image});
  ScriptedPrompts prompts;
  disk::SectorLayers layers(prompts);
  disk::SectorCache cache;
  disk::TDevice device(layers, cache);
  device.Name = "Test image";
  device.AccessMethod = disk::DeviceAccess::Image;
  device.DriveNumber = layers.Images().AddEntry(image.string());
  disk::TDevice missing(layers, cache);
  missing.Name = "Gone";
  missing.AccessMethod = disk::DeviceAccess::Image;
  // This is the number after the one AddEntry has just handed out, so no image is entered under
  // it. That is how the geometry query for this device is made to fail.
  missing.DriveNumber = device.DriveNumber + 1;

  struct Case {
    const disk::TDevice* Device;
    QString Sectors;
    QString BytesPerSector;
  };
  const Case cases[] = {
      {&device, QString::number(std::filesystem::file_size(image) / 512), "512"},
      {&missing, "0", "0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Device->Name);
    Shown shown;
    // Each device is shown twice, closed once by OK and once by Escape. Both passes fill the same
    // Shown, so the checks below the loop see the texts of the Escape pass.
    for (const bool byEscape : {false, true}) {
      ui::ScopedModalRunner runner([&](QDialog& dialog) {
        // The cast to a reference throws if some other dialog comes up, so the wrong window cannot
        // pass for the right one. The texts are taken before any input is sent.
        shown = Read(dynamic_cast<TDriveInfoDialog&>(dialog));
        dialog.show();
        if (byEscape) {
          QTest::keyClick(&dialog, Qt::Key_Escape);
        } else {
          QTest::mouseClick(dynamic_cast<TDriveInfoDialog&>(dialog).OkButton(), Qt::LeftButton);
        }
        return dialog.result();
      });
      TDriveInfoDialog dialog;
      // The runner must already exist here, because it answers the dialog from inside Execute. OK
      // has to give true and Escape false, for the missing image as well.
      EXPECT_EQ(dialog.Execute(layers, *c.Device), !byEscape);
    }
    EXPECT_EQ(shown.Caption, "Drive Info");
    EXPECT_EQ(shown.Name, QString::fromStdString(c.Device->Name));
    EXPECT_EQ(shown.Sectors, c.Sectors);
    EXPECT_EQ(shown.BytesPerSector, c.BytesPerSector);
    // An image file has no cylinders, heads or tracks to tell.
    EXPECT_EQ(shown.Cylinders, "0");
    EXPECT_EQ(shown.Heads, "0");
    EXPECT_EQ(shown.SectorsPerTrack, "0");
  }
}

}  // namespace
}  // namespace vestrand::test
