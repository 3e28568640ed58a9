// The rescan: both lists rebuilt, with the scan's texts, and the cancel rules.
#include "fat/device_scan.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/fake_clock.h"
#include "support/fixture_paths.h"
#include "support/scripted_prompts.h"

namespace vestrand::fat {
namespace {

using ::testing::Contains;

// Records the texts and cancels when a line starts with the given text.
class RecordingView final : public disk::ProgressView {
 public:
  disk::TStatusDialog* Dialog = nullptr;
  std::string CancelAt;
  std::vector<std::string> Lines;
  std::string Caption;

  void ShowTexts(const std::string& caption, const std::string& line1, const std::string&,
                 const std::string&, const std::string&) override {
    Caption = caption;
    Lines.push_back(line1);
    // Cancelling from inside the callback places the cancel at a known text, while ScanDevices is
    // still running; an empty CancelAt leaves the scan alone. Dialog is dereferenced here, so it
    // must be set before CancelAt is used.
    if (!CancelAt.empty() && line1.starts_with(CancelAt)) Dialog->Cancel();
  }
  void ShowBar(bool, int) override {}
  void ShowTimeLeft(const std::string&) override {}
  void SetVisible(bool) override {}
};

class DeviceScanTest : public ::testing::Test {
 protected:
  // view_ and progress_ refer to each other, so the pointer back to the dialog is filled in here,
  // once both exist. The partitioned disk is added before the floppy, and the cancel tests rely on
  // that order.
  DeviceScanTest() {
    view_.Dialog = &progress_;
    for (const auto& image : {test::kSampleDisk, test::kSampleFloppy}) {
      (void)layers_.Images().AddEntry(image.string());
    }
    options_.IncludeSystemDevices = false;
  }

  // Members are built from top to bottom and later ones take references to earlier ones, as trace_
  // does to log_, so the order of declaration matters.
  test::ScriptedPrompts prompts_;
  disk::DebugLog log_;
  disk::DebugTrace trace_{log_};
  disk::EngineSettings settings_;
  disk::EngineContext context_{prompts_, trace_, settings_};
  disk::SectorLayers layers_{prompts_};
  disk::SectorCache cache_;
  test::SteppingClock clock_{200};
  disk::TDeviceList devices_{layers_, cache_, clock_};
  TDriveList drives_{context_};
  RecordingView view_;
  disk::TStatusDialog progress_{view_, clock_};
  disk::ScanOptions options_;
};

TEST_F(DeviceScanTest, BuildsBothListsWithTheScansTexts) {
  options_.Language = platform::InterfaceLanguage::Japanese;
  EXPECT_TRUE(ScanDevices(devices_, drives_, progress_, options_));
  EXPECT_EQ(devices_.Count(), 2u);
  // Three drives come from the partitioned disk and one from the floppy.
  EXPECT_EQ(drives_.Count(), 4u);
  EXPECT_EQ(view_.Caption, "ドライブを走査します");
  EXPECT_THAT(view_.Lines, Contains(test::kSampleFloppy.string()));
  EXPECT_THAT(view_.Lines, Contains("On device: disk image disk-mbr.img   (100.00 MB)"));
}

TEST_F(DeviceScanTest, CancelDuringTheDeviceScanAddsNoDrives) {
  view_.CancelAt = test::kSampleDisk.string();
  EXPECT_FALSE(ScanDevices(devices_, drives_, progress_, options_));
  EXPECT_EQ(devices_.Count(), 2u) << "the device scan itself is never cut short";
  EXPECT_EQ(drives_.Count(), 0u);
}

TEST_F(DeviceScanTest, CancelDuringTheDrivePhaseKeepsTheDrivesFound) {
  // This line is shown before the floppy's drive is added, so the total falls one short: 4 - 1 =
  // 3.
  view_.CancelAt = "On device: disk image floppy";
  EXPECT_FALSE(ScanDevices(devices_, drives_, progress_, options_));
  EXPECT_EQ(drives_.Count(), 3u) << "the partitioned disk's drives, not the floppy's";
}

TEST_F(DeviceScanTest, ARescanStartsFromEmptyLists) {
  ASSERT_TRUE(ScanDevices(devices_, drives_, progress_, options_));
  // Nothing clears the lists in between: a scan that appended would end with 8 drives.
  ASSERT_TRUE(ScanDevices(devices_, drives_, progress_, options_));
  EXPECT_EQ(drives_.Count(), 4u);
}

}  // namespace
}  // namespace vestrand::fat
