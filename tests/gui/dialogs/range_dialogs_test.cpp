// The sector and cluster range dialogs: the sliders, the edits and the size line.
#include "ui/dialogs/range_dialogs.h"

#include <gtest/gtest.h>

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTest>

#include "ui/dialogs/modal_runner.h"

namespace vestrand::test {
namespace {

using platform::InterfaceLanguage;
using ui::ClusterRangeDialog;
using ui::SectorRangeDialog;

// Runs the dialog's modal part: types the texts given (null: leave) and presses button.
ui::ScopedModalRunner Answer(ui::RangeDialog& dialog, const char* start, const char* end,
                             QPushButton* (ui::RangeDialog::*button)() const) {
  // Nothing happens until the dialog is run: the caller must keep the returned runner in a
  // variable across Execute, even though it never reads it. The dialog is captured by reference
  // and must outlive the runner.
  return ui::ScopedModalRunner([&dialog, start, end, button](QDialog& shown) {
    EXPECT_EQ(&shown, &dialog);
    if (start != nullptr) dialog.StartEdit()->setText(start);
    if (end != nullptr) dialog.EndEdit()->setText(end);
    // The member pointer picks the button, so one helper serves both OK and Cancel.
    QTest::mouseClick((dialog.*button)(), Qt::LeftButton);
    // The click has already accepted or rejected the dialog; its result is passed on as the
    // outcome of the modal run.
    return shown.result();
  });
}

// With 512 bytes per sector, 2048 sectors make one megabyte, which the sizes expected below rest
// on.
void SetSectors(SectorRangeDialog& dialog, std::uint64_t count, std::uint64_t start,
                std::uint64_t end) {
  dialog.SectorCount = count;
  dialog.StartSector = start;
  dialog.EndSector = end;
  dialog.BytesPerSector = 512;
}

TEST(SectorRangeDialog, CaptionsFollowTheLanguageAndNameTheLastSector) {
  struct Case {
    InterfaceLanguage Language;
    const char* Start;
    const char* End;
  };
  const Case cases[] = {
      {InterfaceLanguage::English, "Start sector (min. 0)", "End sector (max. 79999)"},
      {InterfaceLanguage::SimplifiedChinese, "开始扇区(最小0)", "结束扇区(最大79999)"},
      {InterfaceLanguage::TraditionalChinese, "开始扇区(最小0)", "结束扇区(最大79999)"},
      {InterfaceLanguage::Japanese, "スタートセクタ", "エンドセクタ(79999)"},
  };
  for (const Case& c : cases) {
    SectorRangeDialog dialog(nullptr, c.Language);
    // Sectors count from 0, so 80000 of them end at 79999, the number in the captions.
    SetSectors(dialog, 80000, 0, 79999);
    dialog.Activate();
    EXPECT_EQ(dialog.windowTitle(), "Select sector range");
    EXPECT_EQ(dialog.StartGroup()->title(), QString::fromUtf8(c.Start));
    EXPECT_EQ(dialog.EndGroup()->title(), QString::fromUtf8(c.End));
  }
}

TEST(SectorRangeDialog, ShowsTheFieldsExactlyAndTheSizeInMegabytesOrGigabytes) {
  struct Case {
    std::uint64_t Count, Start, End;
    int StartSlider, EndSlider;
    const char* Size;
  };
  // The sliders run from 0 to 50 over the sectors 0 to Count - 1. In the last case 1234 * 50 /
  // 79999 is 0.77, so the start slider stands at 1, and sectors 1234 to 40000 are 38767 * 512
  // bytes, or 18.93 MB.
  const Case cases[] = {
      {80000, 0, 79999, 0, 50, "39.06 MB"},
      {4194304, 0, 2097151, 0, 25, "1.00 GB"},  // 1024 MB is not below 1000
      {80000, 1234, 40000, 1, 25, "18.93 MB"},
  };
  for (const Case& c : cases) {
    SectorRangeDialog dialog;
    SetSectors(dialog, c.Count, c.Start, c.End);
    dialog.Activate();
    // The edits must show the fields themselves, not values read back from the sliders: position 1
    // alone would stand for sector 1600, not 1234.
    EXPECT_EQ(dialog.StartEdit()->text().toULongLong(), c.Start);
    EXPECT_EQ(dialog.EndEdit()->text().toULongLong(), c.End);
    EXPECT_EQ(dialog.StartSlider()->value(), c.StartSlider);
    EXPECT_EQ(dialog.EndSlider()->value(), c.EndSlider);
    EXPECT_EQ(dialog.SizeLabel()->text(), c.Size);
  }
}

TEST(SectorRangeDialog, AnEditFollowsItsSliderUnlessTheSlidersCross) {
  SectorRangeDialog dialog;
  SetSectors(dialog, 80000, 0, 79999);
  dialog.Activate();
  dialog.EndSlider()->setValue(25);
  EXPECT_EQ(dialog.EndEdit()->text(), "40000") << "39999.5 goes to the even neighbour";
  // Sectors 0 to 40000 are 40001 * 512 bytes, which is 19.53 MB.
  EXPECT_EQ(dialog.SizeLabel()->text(), "19.53 MB");
  // The end slider stands at 25, so 30 would put the start behind the end and the edit keeps its
  // old text.
  dialog.StartSlider()->setValue(30);
  EXPECT_EQ(dialog.StartEdit()->text(), "0") << "past the end slider";
  // Back below the end slider, the edit follows again.
  dialog.StartSlider()->setValue(10);
  EXPECT_EQ(dialog.StartEdit()->text(), "16000");  // nearest(15999.8)
}

TEST(SectorRangeDialog, ApplyRecomputesTheSizeFromValidEditsOnly) {
  SectorRangeDialog dialog;
  SetSectors(dialog, 80000, 0, 79999);
  dialog.Activate();
  // Sectors 0 to 2047 are 2048 * 512 bytes, exactly 1 MB.
  dialog.EndEdit()->setText("2047");
  QTest::mouseClick(dialog.ApplyButton(), Qt::LeftButton);
  EXPECT_EQ(dialog.SizeLabel()->text(), "1.00 MB");
  // Not a number, so Apply leaves the size of the last valid range standing.
  dialog.EndEdit()->setText("12x");
  QTest::mouseClick(dialog.ApplyButton(), Qt::LeftButton);
  EXPECT_EQ(dialog.SizeLabel()->text(), "1.00 MB");
}

TEST(SectorRangeDialog, OkTakesValidEditsAndKeepsTheFieldForAnInvalidOne) {
  SectorRangeDialog dialog;
  SetSectors(dialog, 80000, 100, 79999);
  // The start is no number and falls back to the field's 100, while the valid end is taken: the
  // two edits are judged separately.
  const auto answer = Answer(dialog, "abc", "5", &ui::RangeDialog::OkButton);
  const auto range = dialog.Execute();
  ASSERT_TRUE(range.has_value());
  EXPECT_EQ(range->First, 100u);
  EXPECT_EQ(range->Last, 5u) << "a start above the end is accepted";
  EXPECT_EQ(dialog.EndSector, 5u);
}

TEST(SectorRangeDialog, CancelLeavesTheFieldsAsTheCallerSetThem) {
  SectorRangeDialog dialog;
  SetSectors(dialog, 80000, 7, 70000);
  // Both texts are valid, so it is Cancel alone that keeps them out of the fields.
  const auto answer = Answer(dialog, "1", "2", &ui::RangeDialog::CancelButton);
  EXPECT_FALSE(dialog.Execute().has_value());
  EXPECT_EQ(dialog.StartSector, 7u);
  EXPECT_EQ(dialog.EndSector, 70000u);
}

TEST(ClusterRangeDialog, OffersTheWholeVolumeAtFirstWithItsSize) {
  ClusterRangeDialog dialog;
  // Clusters are numbered from 2, so the last of 100000 is 100001. The size is 100000 * 8192
  // bytes, 781.25 MB, shown here without decimals.
  dialog.ClusterCount = 100000;
  dialog.BytesPerCluster = 8192;
  dialog.Activate();
  EXPECT_EQ(dialog.windowTitle(), "Select cluster range");
  EXPECT_EQ(dialog.StartGroup()->title(), QString::fromUtf8("开始簇 (最小. 2)"));
  EXPECT_EQ(dialog.EndGroup()->title(), QString::fromUtf8("结束簇 (最大. 100001)"));
  EXPECT_EQ(dialog.StartEdit()->text(), "2");
  EXPECT_EQ(dialog.EndEdit()->text(), "100001");
  EXPECT_EQ(dialog.SizeLabel()->text(), "781 MB");
}

TEST(ClusterRangeDialog, TheSlidersKeepTheirPlacesAndScaleToTheNextVolume) {
  ClusterRangeDialog dialog;
  dialog.ClusterCount = 100000;
  dialog.BytesPerCluster = 4096;
  dialog.Activate();
  dialog.StartSlider()->setValue(10);
  dialog.EndSlider()->setValue(20);
  const auto answer = Answer(dialog, nullptr, nullptr, &ui::RangeDialog::OkButton);
  // Only the count changes; the sliders stay at 10 and 20 of 50 and are applied to the new volume.
  // The start is 998 * 10 / 50 = 199.6 and the end 998 * 20 / 50 = 399.2, before rounding and the
  // offsets. The end's offset is one larger, so that position 50 reaches the last cluster, 998 + 3
  // = 1001.
  dialog.ClusterCount = 1000;
  const auto range = dialog.Execute();
  ASSERT_TRUE(range.has_value());
  EXPECT_EQ(range->First, 202u);  // nearest(199.6) + 2
  EXPECT_EQ(range->Last, 402u);   // nearest(399.2) + 3
}

TEST(ClusterRangeDialog, AVolumeWithoutClustersGivesTheFirstOnes) {
  ClusterRangeDialog dialog;
  // Count minus 2 would fall below zero here. The scaled part has to be 0 instead, which leaves
  // just the offsets 2 and 3.
  dialog.ClusterCount = 0;
  dialog.BytesPerCluster = 512;
  dialog.Activate();
  EXPECT_EQ(dialog.StartEdit()->text(), "2");
  EXPECT_EQ(dialog.EndEdit()->text(), "3");
}

}  // namespace
}  // namespace vestrand::test
