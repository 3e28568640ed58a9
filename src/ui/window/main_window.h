// The main window: the folder tree of the open drive on the left, the items of the selected
// folder on the right, the toolbar, menus and status bars, and the commands that carry the three
// tasks (recover deleted files, find lost data, find a lost drive) through the dialogs and the
// engine.
//
// The window owns, for the whole run, the settings, the debug box, the engine (read layers, read
// cache, device list and drive list), the progress window and the dialogs it reuses. The tree and
// the list only point at items of the drives. A rescan frees every drive: the window first drops
// its tree, its list and the current drive and returns to mode 1 (drivesAboutToBeFreed of the drive
// dialog), so nothing points at freed items.
//
// Mode 1: no drive open (an empty page). Mode 2: a drive is open and shown.
#pragma once

#include <QMainWindow>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "settings/options.h"
#include "ui/dialogs/debug_box.h"
#include "ui/dialogs/drive_dialog.h"
#include "ui/dialogs/progress_window.h"
#include "ui/dialogs/qt_prompts.h"
#include "ui/dialogs/range_dialogs.h"
#include "ui/dialogs/target_folder_dialog.h"
#include "ui/dialogs/welcome_dialog.h"
#include "ui/find/find_dialog.h"
#include "ui/viewer/viewer_dialog.h"
#include "ui/window/folder_tree_model.h"
#include "ui/window/item_list_model.h"
#include "ui/window/splash_window.h"
#include "ui/window/thumbnails.h"

class QAction;
class QLabel;
class QListView;
class QMenu;
class QSplitter;
class QStackedWidget;
class QToolBar;
class QTreeView;

namespace vestrand::ui {

// How the window starts.
struct MainWindowSetup {
  // The settings; empty: read them from the program's store (a first run has none).
  std::optional<settings::TOptions> Options;
  // The device scan also lists this machine's disks and FAT volumes (off: only the images).
  bool IncludeSystemDevices = true;
  // Disk images opened as devices beside the scanned ones, in this order.
  std::vector<std::string> Images;
  // Bytes per sector of the images when they do not tell (see disk::ScanOptions).
  std::optional<std::uint32_t> ImageSectorSize;
  // The debug box shows (the first command-line argument "DEBUG").
  bool ShowDebugBox = false;
  // The window's size and the splitter's position come from the program's store and go back
  // there when the window closes (the program; tests leave the user's store alone).
  bool RememberWindow = false;
};

class TMainForm final : public QMainWindow {
  Q_OBJECT

 public:
  explicit TMainForm(MainWindowSetup setup = {}, QWidget* parent = nullptr);
  ~TMainForm() override;

  // --- The commands (menus, popup menu, toolbar, keys). Each checks what it needs when it runs
  // and does nothing without it, whatever the enabling shows.
  void DriveCommand();
  void OpenImageCommand();
  void RenameCommand();
  void SaveToCommand();
  void FindLostDataCommand();
  void SelectAllCommand();
  void InvertSelectionCommand();
  void ParentFolderCommand();
  void ExitCommand();
  // The View menu (hidden): list styles and arrangement.
  enum class ListStyle { LargeIcons, SmallIcons, List, Details };
  void SetListStyle(ListStyle style);
  void ArrangeBy(int column);
  void ArrangeAscending(bool ascending);
  [[nodiscard]] ListStyle CurrentListStyle() const { return listStyle_; }

  // Item properties, the two views of a file, find by name, the options, the drive's geometry,
  // the maker's home page and the splash window (About).
  void PropertiesCommand();
  void ViewAsHexCommand();
  void ViewAsTextCommand();
  void ViewAsPictureCommand();
  void FindCommand();
  void OptionsCommand();
  void DriveInfoCommand();
  void HomePageCommand();
  void AboutCommand();

  // The maker's home page: the setting "HomePage" of the program's store, else kDefaultHomePage.
  static constexpr const char* kDefaultHomePage = "https://www.maroven.com/";
  [[nodiscard]] static QString HomePageAddress();
  // Opens a web address in the system's browser; tests replace it. True when it was opened.
  using UrlOpener = std::function<bool(const QUrl&)>;
  void SetUrlOpener(UrlOpener opener) { urlOpener_ = std::move(opener); }

  // Opens the list of an item's folder as a double-click on its row does.
  void OpenSelectedFolder();
  // Shows the welcome dialog (the first activation) and runs the task chosen there.
  void ShowWelcome();
  void RunWelcomeTask(WelcomeTask task);

  // Adds disk images as devices beside the scanned ones; the next device scan lists them (one
  // runs now when the devices were scanned before). False when a file cannot be read.
  bool OpenImages(const std::vector<std::string>& paths);

  // --- The browser.
  void SetMode(int mode);
  [[nodiscard]] int Mode() const { return mode_; }
  void UpdateCommands();
  void UpdateStatus();
  void RefreshList();
  // Renames a list row's item after inline editing; false on a clash (the old name stays).
  bool RenameItem(disk::TCustomItem& item, const QString& newName);
  // Lets go of the tree, the list and the current drive and returns to mode 1 (before a rescan).
  void DropDrive();

  // The open drive (FAT or exFAT); CurrentFatDrive: the same when it is a FAT drive.
  [[nodiscard]] disk::TCustomDrive* CurrentDrive() const { return currentDrive_; }
  [[nodiscard]] fat::TFATdrive* CurrentFatDrive() const;
  [[nodiscard]] disk::TDevice* CurrentDevice() const { return currentDevice_; }
  [[nodiscard]] QModelIndex CurrentNode() const { return currentNode_; }
  [[nodiscard]] QModelIndex TopNode(TopFolder top) const { return treeModel_->TopNode(top); }
  [[nodiscard]] int SortColumn() const { return sortColumn_; }
  [[nodiscard]] bool SortAscending() const { return sortAscending_; }

  // Parts, for the program's start-up and for tests.
  [[nodiscard]] FolderTreeModel& TreeModel() const { return *treeModel_; }
  [[nodiscard]] ItemListModel& ListModel() const { return *listModel_; }
  [[nodiscard]] QTreeView* TreeView() const { return tree_; }
  [[nodiscard]] QTreeView* ListView() const { return list_; }
  // The list in the icon and list styles.
  [[nodiscard]] QListView* IconView() const { return iconList_; }
  [[nodiscard]] ThumbnailMaker& Thumbnails() const { return *thumbnails_; }
  [[nodiscard]] QToolBar* Toolbar() const { return toolbar_; }
  [[nodiscard]] QMenu* PopupMenu() const { return popup_; }
  // An action by its name ("MenuSaveTo", "ButtonFindLostData", "PopupMenuRename", ...).
  [[nodiscard]] QAction* Action(const QString& name) const;
  // "%d 目标", "%d KB", "在 '%s' 里", "文件夹" as they stand.
  [[nodiscard]] QString StatusText(int panel) const;
  [[nodiscard]] QString FolderStatusText() const;
  [[nodiscard]] QString TreeStatusText() const;

  [[nodiscard]] DriveDialog& DriveSelection() { return *driveDialog_; }
  [[nodiscard]] ProgressWindow& Progress() { return *progress_; }
  [[nodiscard]] TargetFolderDialog& TargetFolder() { return *targetDialog_; }
  [[nodiscard]] ClusterRangeDialog& ClusterRange() { return *clusterDialog_; }
  [[nodiscard]] DebugBox& Debug() { return *debugBox_; }
  [[nodiscard]] SplashWindow& Splash() { return *splash_; }
  // The find dialog; it lives for the run.
  [[nodiscard]] TFindDialog& FindDialogWindow() const { return *findDialog_; }
  [[nodiscard]] engine::Engine& Engine() { return engine_; }
  [[nodiscard]] disk::SectorLayers& Layers() { return engine_.Layers(); }
  [[nodiscard]] disk::TDeviceList& Devices() { return engine_.Devices(); }
  [[nodiscard]] fat::TDriveList& Drives() { return engine_.Drives(); }
  [[nodiscard]] const settings::TOptions& Options() const { return options_; }

 protected:
  bool event(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void Create(const MainWindowSetup& setup);
  void LoadOptions(const MainWindowSetup& setup);
  void ApplyOptions();
  void BuildActions();
  void BuildMenus();
  void BuildToolbar();
  void BuildBrowser();
  void BuildStatusBar();
  void ConnectViews();

  QAction* MakeAction(const char* name, const QString& caption, const QString& hint = {});
  // Enables an action unless its window comes in a later version of the program.
  void Enable(QAction* action, bool enabled);
  void Enable(const char* name, bool enabled) {
    Enable(Action(QString::fromLatin1(name)), enabled);
  }

  void OpenDrive(disk::TCustomDrive& drive);
  void ResetBrowser();
  // The list's columns as wide as their captions and texts, the last one taking the rest.
  void ResetColumnWidths();
  void RestoreWindowState();
  void StoreWindowState() const;
  void FillList(const QModelIndex& node);
  void BeginListUpdate() { ++listUpdateLock_; }
  void EndListUpdate() {
    if (listUpdateLock_ > 0) --listUpdateLock_;
  }
  [[nodiscard]] std::vector<disk::TCustomItem*> SelectedItems() const;
  [[nodiscard]] std::vector<int> SelectedRows() const;
  // Selects exactly these rows of the list (those still there).
  void SelectRows(const std::vector<int>& rows);
  void SelectNode(const QModelIndex& node);

  void TreeSelectionChanged();
  void TreeChangeSettled();
  void TreeClicked();
  void TreeExpanded(const QModelIndex& index);
  void TreeCollapsed(const QModelIndex& index);
  void ListColumnClicked(int column);
  void ListKeyPressed(int key);
  void ShowPopup(const QPoint& position);
  void DescendTo(disk::TCustomDirectory& folder);
  void ShowError(const std::string& text);
  void ViewFile(ViewMode mode);
  // Views a file of a drive other than FAT, in the reading mode the user picks.
  void ViewStreamFile(disk::TCustomFile& file, ViewMode mode, bool underDeleted);
  // How the list's files are read now: the open drive and the FAT mode a view or save presets.
  [[nodiscard]] std::optional<ThumbnailMaker::Reading> CurrentReading() const;
  // Takes the nodes below Searched out of the tree, and the list off Searched's items.
  void DropSearchedNodes();
  // The item of the first selected row when the list has the focus; null otherwise.
  [[nodiscard]] disk::TCustomItem* FocusedListItem() const;

  settings::TOptions options_;
  QtPrompts prompts_;
  std::unique_ptr<DebugBox> debugBox_;
  engine::Engine engine_;
  std::unique_ptr<ProgressWindow> progress_;
  std::unique_ptr<DriveDialog> driveDialog_;
  std::unique_ptr<ClusterRangeDialog> clusterDialog_;
  std::unique_ptr<TargetFolderDialog> targetDialog_;
  std::unique_ptr<SplashWindow> splash_;
  std::unique_ptr<TFindDialog> findDialog_;
  std::unique_ptr<TViewerDialog> viewerDialog_;
  UrlOpener urlOpener_;

  int mode_ = 1;
  bool scanPending_ = true;
  bool activated_ = false;
  disk::TCustomDrive* currentDrive_ = nullptr;
  disk::TDevice* currentDevice_ = nullptr;
  QPersistentModelIndex currentNode_;
  int sortColumn_ = 0;
  bool sortAscending_ = true;
  ListStyle listStyle_ = ListStyle::Details;
  int listUpdateLock_ = 0;
  QTimer changeTimer_;  // coalesces tree selection changes over 100 ms

  std::map<QString, QAction*> actions_;
  std::set<QAction*> unavailable_;  // commands of windows the program does not have
  QToolBar* toolbar_ = nullptr;
  QMenu* popup_ = nullptr;
  QStackedWidget* notebook_ = nullptr;
  QWidget* browserPage_ = nullptr;
  QWidget* dummyPage_ = nullptr;
  FolderTreeModel* treeModel_ = nullptr;
  ItemListModel* listModel_ = nullptr;
  QTreeView* tree_ = nullptr;
  QStackedWidget* listStack_ = nullptr;
  QTreeView* list_ = nullptr;
  QListView* iconList_ = nullptr;
  ThumbnailMaker* thumbnails_ = nullptr;
  QLabel* treeStatus_ = nullptr;    // above the tree
  QLabel* folderStatus_ = nullptr;  // above the list
  std::array<QLabel*, 3> statusPanels_{};
  QSplitter* splitter_ = nullptr;
  bool rememberWindow_ = false;
};

}  // namespace vestrand::ui
