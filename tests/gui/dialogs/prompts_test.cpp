// The engine's questions as message boxes: what each box shows and what its buttons answer.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QMainWindow>
#include <QMessageBox>
#include <filesystem>
#include <fstream>

#include "disk/sector_layers.h"
#include "support/bytes.h"
#include "support/faulty_disk.h"
#include "support/image_guard.h"
#include "ui/dialogs/modal_runner.h"
#include "ui/dialogs/qt_prompts.h"

namespace vestrand::test {
namespace {

using disk::ReadErrorAnswer;
using disk::ReplaceAnswer;
using ui::QtPrompts;

// Answers every box with button, keeping what the box showed.
class AnsweringBoxes {
 public:
  // The function takes the place of the box's modal loop and its return value becomes the answer.
  // It captures this, so the object must stay where it was built. As runner_ is declared last, the
  // fields the function fills exist before it and outlive it.
  explicit AnsweringBoxes(QMessageBox::StandardButton button)
      : runner_([this, button](QDialog& shown) {
          auto* box = qobject_cast<QMessageBox*>(&shown);
          EXPECT_NE(box, nullptr);
          // EXPECT_NE records a failure but goes on, so the null pointer has to be kept out here.
          if (box != nullptr) {
            Caption = box->windowTitle();
            Text = box->text();
            Icon = box->icon();
            Buttons = box->standardButtons();
            Parent = box->parentWidget();
            ++Shown;
            // Only a box with a Yes to All button has this text; for the others AllText stays
            // empty.
            if (box->button(QMessageBox::YesToAll) != nullptr) {
              AllText = box->button(QMessageBox::YesToAll)->text();
            }
          }
          // No button is really pressed, which is why a test can also answer NoButton, as for a
          // box closed without a choice.
          return int{button};
        }) {}

  QString Caption;
  QString Text;
  QString AllText;
  QMessageBox::Icon Icon = QMessageBox::NoIcon;
  QMessageBox::StandardButtons Buttons;
  QWidget* Parent = nullptr;
  int Shown = 0;  // boxes answered

 private:
  ui::ScopedModalRunner runner_;
};

TEST(QtPrompts, TheReadErrorPromptOffersAbortRetryIgnoreAndMapsEach) {
  const std::pair<QMessageBox::StandardButton, ReadErrorAnswer> cases[] = {
      {QMessageBox::Abort, ReadErrorAnswer::Abort},
      {QMessageBox::Retry, ReadErrorAnswer::Retry},
      {QMessageBox::Ignore, ReadErrorAnswer::Ignore},
      {QMessageBox::NoButton, ReadErrorAnswer::Abort},  // closed some other way
  };
  QtPrompts prompts;
  for (const auto& [button, answer] : cases) {
    AnsweringBoxes boxes(button);
    disk::ReadError error;
    error.Caption = "NT_read error";
    // The text arrives with CR LF, and the box is expected to show a single LF.
    error.Text = "Error 5\r\nsector 12";
    EXPECT_EQ(prompts.AskReadError(error), answer);
    EXPECT_EQ(boxes.Caption, "NT_read error");
    EXPECT_EQ(boxes.Text, "Error 5\nsector 12");
    EXPECT_EQ(boxes.Icon, QMessageBox::Warning);
    EXPECT_EQ(boxes.Buttons, QMessageBox::Abort | QMessageBox::Retry | QMessageBox::Ignore);
  }
}

// The box's answers on a disk that really fails (EIO from the tests' FUSE disk): Retry reads a
// flaky sector once it reads again, Ignore delivers a hard one as zeros and counts it, Abort
// stops the read.
TEST(QtPrompts, ReadErrorAnswersOnAFailingDisk) {
  if (!FaultyDisk::Available()) GTEST_SKIP() << "this machine cannot mount FUSE file systems";
  namespace fs = std::filesystem;
  constexpr std::uint32_t kSector = 512;
  constexpr std::uint64_t kFailing = 7;
  const fs::path image = fs::path(::testing::TempDir()) / "prompts-failing-disk.img";
  // 32 sectors of 512 bytes, 16384 bytes in all, which is exactly what the single read below asks
  // for.
  const std::vector<std::byte> bytes = RandomBytes(32 * kSector, 21);
  // The stream is a temporary, so it is flushed and closed at the end of the statement, before a
  // disk is mounted over the image.
  std::ofstream(image, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
  // What Ignore should deliver: the image with sector 7, bytes 3584 to 4095, set to zero and its
  // neighbours untouched.
  std::vector<std::byte> zeroed = bytes;
  std::fill_n(zeroed.begin() + static_cast<std::ptrdiff_t>(kFailing * kSector), kSector,
              std::byte{0});
  struct Case {
    QMessageBox::StandardButton Button;
    const char* Bad;
    const char* Flaky;  // fails the request, its piece and the first retry, then reads
    int Boxes;
    bool Ok;
    bool Aborted;
    std::uint32_t Zeroed;
    // Null where the read is aborted and the buffer is not compared.
    const std::vector<std::byte>* Read;
  };
  // Retry needs two boxes: the request and its piece fail before the first one, the first retry
  // fails and brings the second, and the next retry reads. The other answers settle the sector
  // with one box.
  const Case cases[] = {
      {QMessageBox::Retry, "", "7:3", 2, true, false, 0, &bytes},
      {QMessageBox::Ignore, "7", "", 1, true, false, 1, &zeroed},
      {QMessageBox::Abort, "7", "", 1, false, true, 0, nullptr},
  };
  {
    // The block ends the guard before the image is removed, so the file still exists when the
    // guard is destroyed.
    const ImageGuard guard({image});
    for (const Case& c : cases) {
      SCOPED_TRACE(c.Bad + std::string("/") + c.Flaky);
      // Mounted anew for each case, so the failures of one case are not used up by another.
      const FaultyDisk disk(image, c.Bad, c.Flaky);
      ASSERT_TRUE(disk.Mounted()) << disk.Problem();
      QtPrompts prompts;
      disk::SectorLayers layers(prompts);
      const std::uint32_t number = layers.Images().AddEntry(disk.Path().string());
      std::vector<std::byte> buffer(bytes.size());
      AnsweringBoxes boxes(c.Button);
      const auto result =
          layers.Images().Read(number, 0, 32, kSector, true, std::span<std::byte>(buffer));
      EXPECT_EQ(boxes.Shown, c.Boxes);
      EXPECT_EQ(boxes.Caption, "NT_read error");
      // The box names the whole request, sectors 0 to 31, although only sector 7 fails.
      EXPECT_TRUE(boxes.Text.contains("LBA:0 blocks:32")) << boxes.Text.toStdString();
      EXPECT_EQ(result.Ok, c.Ok);
      EXPECT_EQ(result.Aborted, c.Aborted);
      EXPECT_EQ(result.ZeroFilledSectors, c.Zeroed);
      if (c.Read != nullptr) {
        EXPECT_TRUE(buffer == *c.Read);
      }
    }
  }
  fs::remove(image);
}

// A box closed without a button counts as No, so an existing file is replaced only after a clear
// yes.
TEST(QtPrompts, TheReplaceQuestionOffersYesNoAllAndMapsEach) {
  const std::pair<QMessageBox::StandardButton, ReplaceAnswer> cases[] = {
      {QMessageBox::Yes, ReplaceAnswer::Yes},
      {QMessageBox::No, ReplaceAnswer::No},
      {QMessageBox::YesToAll, ReplaceAnswer::All},
      {QMessageBox::NoButton, ReplaceAnswer::No},
  };
  QtPrompts prompts;
  const disk::Message question{disk::MessageIcon::Information, "Confirm", "Replace a.txt?",
                               disk::TextId::FileExists};
  for (const auto& [button, answer] : cases) {
    AnsweringBoxes boxes(button);
    EXPECT_EQ(prompts.AskReplace(question), answer);
    EXPECT_EQ(boxes.Caption, "Confirm");
    EXPECT_EQ(boxes.Text, "Replace a.txt?");
    // The message carries the Information icon, yet the box must show the question mark:
    // AskReplace sets its own icon, unlike ShowMessage, which maps the one it is given.
    EXPECT_EQ(boxes.Icon, QMessageBox::Question);
    // The standard Yes to All button gets this caption; the ampersand marks A as its shortcut key.
    EXPECT_EQ(boxes.AllText, "&All");
  }
}

TEST(QtPrompts, MessagesKeepTheirIconCaptionAndText) {
  const std::pair<disk::MessageIcon, QMessageBox::Icon> cases[] = {
      {disk::MessageIcon::Information, QMessageBox::Information},
      {disk::MessageIcon::Warning, QMessageBox::Warning},
      {disk::MessageIcon::Error, QMessageBox::Critical},
  };
  QtPrompts prompts;
  for (const auto& [icon, shown] : cases) {
    AnsweringBoxes boxes(QMessageBox::Ok);
    // The Chinese text with a path checks that UTF-8 from the engine reaches the box unchanged.
    prompts.ShowMessage(disk::Message(icon, "Warning", "不能写入目标文件: /x!"));
    EXPECT_EQ(boxes.Icon, shown);
    EXPECT_EQ(boxes.Caption, "Warning");
    EXPECT_EQ(boxes.Text, "不能写入目标文件: /x!");
    EXPECT_EQ(boxes.Buttons, QMessageBox::Ok);
  }
}

TEST(QtPrompts, BoxesGoToTheWindowUnlessItIsDisabled) {
  QMainWindow window;
  QtPrompts prompts(&window);
  {
    // The inner block takes this runner away before the second one is installed below.
    AnsweringBoxes boxes(QMessageBox::Ok);
    prompts.ShowMessage(disk::Message(disk::MessageIcon::Error, "Error", "x"));
    EXPECT_EQ(boxes.Parent, &window);
  }
  // Qt disables the children of a disabled window along with it, so the same prompts object now
  // has to choose another parent.
  window.setEnabled(false);
  AnsweringBoxes boxes(QMessageBox::Ok);
  prompts.ShowMessage(disk::Message(disk::MessageIcon::Error, "Error", "x"));
  EXPECT_NE(boxes.Parent, &window) << "a box under a disabled window could not be answered";
}

}  // namespace
}  // namespace vestrand::test
