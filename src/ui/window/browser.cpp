// The main window's browser: the two modes, the folder tree and the item list with their events,
// the status texts and the enabling of the commands.
#include <QAction>
#include <QFocusEvent>
#include <QHeaderView>
#include <QItemSelection>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QMenuBar>
#include <QStackedWidget>
#include <QTreeView>
#include <algorithm>

#include "disk/helpers.h"
#include "ui/window/main_window.h"

namespace vestrand::ui {
namespace {

constexpr std::size_t kStatusPathLength = 15;

// The menus whose items keep their state whatever the mode.
bool KeepsItsItems(const QMenu* menu) {
  // Menus are told apart by object name, so a caption can be translated freely, while a renamed
  // object loses the exemption.
  const QString name = menu->objectName();
  return name == QStringLiteral("MenuHelp") || name == QStringLiteral("MenuView") ||
         name == QStringLiteral("MenuArrangeItems");
}

// Disables every item of menu and its submenus, except the items directly inside the menus
// that keep theirs.
void DisableItemsOf(QMenu* menu) {
  for (QAction* action : menu->actions()) {
    if (action->isSeparator()) continue;
    if (!KeepsItsItems(menu)) action->setEnabled(false);
    // The exemption is not inherited: a submenu of a menu that keeps its items has its own items
    // disabled unless it is exempt too.
    if (QMenu* sub = action->menu()) DisableItemsOf(sub);
  }
}

}  // namespace

// Has to run after the views have their models: setModel gives a view a new selection model, and
// connections made to the one before would stay silent.
void TMainForm::ConnectViews() {
  treeModel_->SetRenameHandler([this](disk::TCustomDirectory& folder, const QString& text) {
    folder.Rename(text.toStdString());
  });
  listModel_->SetRenameHandler(
      [this](disk::TCustomItem& item, const QString& name) { return RenameItem(item, name); });
  connect(tree_->selectionModel(), &QItemSelectionModel::currentChanged, this,
          &TMainForm::TreeSelectionChanged);
  connect(tree_, &QTreeView::clicked, this, &TMainForm::TreeClicked);
  connect(tree_, &QTreeView::expanded, this, &TMainForm::TreeExpanded);
  connect(tree_, &QTreeView::collapsed, this, &TMainForm::TreeCollapsed);
  connect(list_->header(), &QHeaderView::sectionClicked, this, &TMainForm::ListColumnClicked);
  // Every new content of the list sizes the columns to it.
  connect(listModel_, &QAbstractItemModel::modelReset, this, &TMainForm::ResetColumnWidths);
  for (QAbstractItemView* view :
       {static_cast<QAbstractItemView*>(list_), static_cast<QAbstractItemView*>(iconList_)}) {
    connect(view, &QAbstractItemView::doubleClicked, this, &TMainForm::OpenSelectedFolder);
    connect(view, &QWidget::customContextMenuRequested, this, &TMainForm::ShowPopup);
    view->installEventFilter(this);
  }
  connect(list_->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
    UpdateCommands();
    UpdateStatus();
  });
  tree_->installEventFilter(this);
}

bool TMainForm::eventFilter(QObject* watched, QEvent* event) {
  if (watched == tree_ && event->type() == QEvent::FocusIn) {
    // The user entering the tree clears the list's selection. The focus the tree gets back when
    // the window is enabled again after a save is no such step: the selection stays.
    switch (static_cast<QFocusEvent*>(event)->reason()) {
      case Qt::MouseFocusReason:
      case Qt::TabFocusReason:
      case Qt::BacktabFocusReason:
      case Qt::ShortcutFocusReason:
        list_->selectionModel()->clearSelection();
        break;
      default:
        break;
    }
    // Rename now works on the tree's node.
    UpdateCommands();
  } else if ((watched == list_ || watched == iconList_) && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Backspace || key == Qt::Key_Return || key == Qt::Key_Enter) {
      ListKeyPressed(key);
      // Swallowed here, so that the view does not answer the same key as well.
      return true;
    }
  }
  return QMainWindow::eventFilter(watched, event);
}

// Disables the menu items, apart from those of the exempt menus, and then enables by name what the
// mode allows, so an action missing from the lists stays off. Save, rename, properties and the
// single view commands are left to UpdateCommands, because they depend on the selection.
void TMainForm::SetMode(int mode) {
  mode_ = mode;
  for (QAction* top : menuBar()->actions()) {
    if (QMenu* menu = top->menu()) DisableItemsOf(menu);
  }
  DisableItemsOf(popup_);
  for (const char* name : {"ButtonSaveTo", "ButtonFind", "ButtonFindLostData"}) {
    Enable(name, false);
  }
  for (const char* name : {"MenuExit", "MenuDrive", "MenuOpenImage", "MenuViewAs", "MenuOptions",
                           "MenuSysInfo", "ButtonOpenDrive", "ButtonHelp", "ButtonViewIcon",
                           "ButtonViewSmallIcon", "ButtonViewList", "ButtonViewReport"}) {
    Enable(name, true);
  }
  // Comes after the general enables, so that an action in both groups ends up disabled.
  for (QAction* action : unavailable_)
    action->setEnabled(false);
  // Mode 1 is the page without a browser; any other value shows the browser page and enables the
  // commands that need a drive's contents.
  if (mode == 1) {
    notebook_->setCurrentWidget(dummyPage_);
    return;
  }
  notebook_->setCurrentWidget(browserPage_);
  for (const char* name : {"MenuSelectAll", "MenuInvertselection", "MenuFindLostData",
                           "MenuDrvInfo", "MenuFind", "ButtonFind", "ButtonFindLostData"}) {
    Enable(name, true);
  }
}

void TMainForm::UpdateCommands() {
  // Three rows allow saving but neither rename, properties nor viewing; one folder allows all but
  // viewing; one file allows everything. With no row, rename depends on the tree.
  const std::vector<int> rows = SelectedRows();
  const bool any = !rows.empty();
  const bool one = rows.size() == 1;
  // With the tree focused and no row selected, Rename renames the tree's folder.
  const bool treeFolder = !any && tree_->hasFocus() &&
                          treeModel_->FolderAt(tree_->selectionModel()->currentIndex()) != nullptr;
  disk::TCustomItem* item = one ? listModel_->ItemAt(rows.front()) : nullptr;
  const bool file = item != nullptr && dynamic_cast<disk::TCustomFile*>(item) != nullptr;
  for (const char* name : {"MenuSaveTo", "PopupMenuSaveFileTo", "ButtonSaveTo"})
    Enable(name, any);
  for (const char* name : {"MenuRename", "PopupMenuRename"})
    Enable(name, one || treeFolder);
  for (const char* name : {"MenuProperties", "PopupMenuProperties"})
    Enable(name, one);
  for (const char* name : {"MenuViewAsHex", "MenuViewAsText", "MenuViewAsPicture",
                           "PopupMenuViewAsHex", "PopupMenuViewAsText", "PopupMenuViewAsPicture"}) {
    Enable(name, one && file);
  }
}

void TMainForm::UpdateStatus() {
  // While the lock is held the texts stay as they are. RefreshList, TreeChangeSettled and
  // OpenSelectedFolder ask again after their fill.
  if (listUpdateLock_ > 0) return;
  if (const disk::TCustomDirectory* folder = treeModel_->FolderAt(currentNode_)) {
    const std::string path = disk::ShortenPath(folder->GetPath(nullptr), kStatusPathLength);
    folderStatus_->setText(QStringLiteral("在 '%1' 里").arg(QString::fromStdString(path)));
  }
  std::vector<int> rows = SelectedRows();
  // No selection means the whole list: the count and the sum then cover all its rows. Folders
  // count as rows but add no bytes.
  if (rows.empty()) {
    for (int row = 0; row < listModel_->rowCount(); ++row)
      rows.push_back(row);
  }
  // Sizes are summed in 64 bits: a few large files pass 4 GiB.
  std::uint64_t bytes = 0;
  for (const int row : rows) {
    if (const auto* file = dynamic_cast<const disk::TCustomFile*>(listModel_->ItemAt(row))) {
      bytes += file->Length();
    }
  }
  statusPanels_[0]->setText(QStringLiteral("%1 目标").arg(rows.size()));
  // Whole kilobytes, rounded down: 5000 bytes show as 4 and 1023 as 0.
  statusPanels_[1]->setText(QStringLiteral("%1 KB").arg(bytes / 1024));
  const disk::TCustomDirectory* current = treeModel_->FolderAt(currentNode_);
  Enable("ButtonParentDir", current != nullptr && current->Parent != nullptr);
}

void TMainForm::RefreshList() {
  if (treeModel_->FolderAt(currentNode_) == nullptr) return;
  FillList(currentNode_);
  UpdateStatus();
}

std::vector<int> TMainForm::SelectedRows() const {
  std::vector<int> rows;
  for (const QModelIndex& index : list_->selectionModel()->selectedRows()) {
    rows.push_back(index.row());
  }
  // selectedRows promises no order; sorted, the rows match the display, and rows.front() is the
  // topmost one, which OpenSelectedFolder opens.
  std::sort(rows.begin(), rows.end());
  return rows;
}

void TMainForm::SelectRows(const std::vector<int>& rows) {
  // The rows are gathered and set in one call, which replaces the old selection and sends one
  // change signal rather than one per row.
  QItemSelection selection;
  for (const int row : rows) {
    if (row < listModel_->rowCount()) {
      // From the first to the last column, because selectedRows reports a row when all its columns
      // are selected.
      selection.select(listModel_->index(row, 0),
                       listModel_->index(row, listModel_->columnCount() - 1));
    }
  }
  list_->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
}

std::vector<disk::TCustomItem*> TMainForm::SelectedItems() const {
  std::vector<disk::TCustomItem*> items;
  for (const int row : SelectedRows()) {
    if (disk::TCustomItem* item = listModel_->ItemAt(row)) items.push_back(item);
  }
  return items;
}

fat::TFATdrive* TMainForm::CurrentFatDrive() const {
  // Null without a drive and for a drive that is not a FAT one, so callers have to test the
  // result.
  return dynamic_cast<fat::TFATdrive*>(currentDrive_);
}

void TMainForm::OpenDrive(disk::TCustomDrive& drive) {
  treeStatus_->setText(QStringLiteral("文件夹"));
  engine_.Trace().DebugOut("drive selected: " + drive.Name, 1);
  SetMode(2);
  // Fills the tree from currentDrive_, not from the parameter, so currentDrive_ has to be set
  // before OpenDrive is called.
  ResetBrowser();
  ResetColumnWidths();
}

void TMainForm::ResetColumnWidths() {
  // Each column as wide as its caption and the widest text of its rows in the list's font
  // (sizes and dates shown whole at any font size), never narrower than the design's width;
  // the last column takes what is left.
  QHeaderView* header = list_->header();
  for (int column = 0; column + 1 < kColumnCount; ++column) {
    list_->resizeColumnToContents(column);
    if (header->sectionSize(column) < ColumnWidth(column)) {
      header->resizeSection(column, ColumnWidth(column));
    }
  }
}

void TMainForm::ResetBrowser() {
  // A fill still waiting on the timer would act on the tree being replaced.
  changeTimer_.stop();
  listModel_->Clear();
  sortColumn_ = 0;
  sortAscending_ = true;
  list_->header()->setSortIndicator(0, Qt::AscendingOrder);
  currentNode_ = QPersistentModelIndex();
  tree_->selectionModel()->clear();
  treeModel_->Clear();
  if (currentDrive_ != nullptr) treeModel_->FillTree(*currentDrive_);
}

void TMainForm::DropDrive() {
  changeTimer_.stop();
  // Both models hand out pointers to the drive's items, so they are emptied before the drive is
  // let go.
  listModel_->Clear();
  currentNode_ = QPersistentModelIndex();
  tree_->selectionModel()->clear();
  treeModel_->Clear();
  currentDrive_ = nullptr;
  currentDevice_ = nullptr;
  // UpdateStatus leaves this text alone when there is no folder, so it is cleared here.
  folderStatus_->clear();
  SetMode(1);
  UpdateCommands();
}

// Neither records the node nor refreshes the status: TreeChangeSettled sets currentNode_ after
// this call and then calls UpdateStatus.
void TMainForm::FillList(const QModelIndex& node) {
  disk::TCustomDirectory* folder = treeModel_->FolderAt(node);
  if (folder == nullptr) {
    listModel_->Clear();
    return;
  }
  BeginListUpdate();
  listModel_->Fill(*folder, treeModel_->IncludeDeleted(node), sortColumn_, sortAscending_);
  EndListUpdate();
  UpdateCommands();
}

// The list is not filled on return: the change of the current node starts the timer, and
// TreeChangeSettled fills it later.
void TMainForm::SelectNode(const QModelIndex& node) {
  tree_->selectionModel()->setCurrentIndex(node, QItemSelectionModel::ClearAndSelect);
}

void TMainForm::TreeSelectionChanged() {
  // Stepping through the tree fills the list only for the node the user stops at for 100 ms.
  changeTimer_.start();
}

void TMainForm::TreeChangeSettled() {
  // Clearing the tree's selection model can report a change too and so start the timer again. It
  // may therefore fire after DropDrive has gone to mode 1, or with no current node.
  if (mode_ != 2) return;
  const QModelIndex node = tree_->selectionModel()->currentIndex();
  if (!node.isValid()) return;
  if (treeModel_->FolderAt(node) == nullptr) {
    listModel_->Clear();
    return;
  }
  FillList(node);
  // Set before UpdateStatus, which takes the path and the state of the parent button from it.
  currentNode_ = node;
  UpdateStatus();
}

void TMainForm::TreeClicked() {
  // After a double-click in the list moved the list elsewhere, a click on the selected node shows
  // that node's folder again.
  const QModelIndex node = tree_->selectionModel()->currentIndex();
  // A click on the node that is already current sends no currentChanged. A click on another node
  // sends both signals, which merely restarts the timer.
  if (node.isValid() && node != QModelIndex(currentNode_)) TreeSelectionChanged();
}

void TMainForm::TreeExpanded(const QModelIndex& index) {
  if (treeModel_->FolderAt(index) != nullptr) {
    // A failed ExpandNode returns the error text. Collapsing the node again undoes the view's
    // expansion, and returning skips the open mark.
    if (const auto error = treeModel_->ExpandNode(index, treeModel_->IncludeDeleted(index))) {
      ShowError(*error);
      tree_->collapse(index);
      return;
    }
  }
  treeModel_->SetNodeOpen(index, true);
}

void TMainForm::TreeCollapsed(const QModelIndex& index) {
  treeModel_->SetNodeOpen(index, false);
}

void TMainForm::ShowError(const std::string& text) {
  prompts_.ShowMessage({disk::MessageIcon::Error, "Error", text});
}

// A second click on the sorted column turns the direction round, and a new column starts
// ascending; ArrangeBy, by contrast, keeps the present direction.
void TMainForm::ListColumnClicked(int column) {
  if (column == sortColumn_) {
    sortAscending_ = !sortAscending_;
  } else {
    sortColumn_ = column;
    sortAscending_ = true;
  }
  list_->header()->setSortIndicator(sortColumn_,
                                    sortAscending_ ? Qt::AscendingOrder : Qt::DescendingOrder);
  listModel_->Sort(sortColumn_, sortAscending_);
}

void TMainForm::ArrangeBy(int column) {
  sortColumn_ = column;
  list_->header()->setSortIndicator(sortColumn_,
                                    sortAscending_ ? Qt::AscendingOrder : Qt::DescendingOrder);
  listModel_->Sort(sortColumn_, sortAscending_);
}

void TMainForm::ArrangeAscending(bool ascending) {
  sortAscending_ = ascending;
  ArrangeBy(sortColumn_);
}

void TMainForm::SetListStyle(ListStyle style) {
  listStyle_ = style;
  const bool large = style == ListStyle::LargeIcons;
  // Large icons show pictures of the picture files.
  thumbnails_->SetEnabled(large);
  if (style == ListStyle::Details) {
    listStack_->setCurrentWidget(list_);
    return;
  }
  iconList_->setViewMode(large ? QListView::IconMode : QListView::ListMode);
  iconList_->setIconSize(large ? thumbnails_->Size() : QSize(16, 16));
  // Room for a thumbnail and two lines of its name under it.
  const int textLines = 2 * iconList_->fontMetrics().height();
  // A 96 by 96 thumbnail and a font height of 16 make a cell of 136 by 96 + 32 + 12 = 140. An
  // empty size turns the grid off for the other style.
  iconList_->setGridSize(
      large ? QSize(thumbnails_->Size().width() + 40, thumbnails_->Size().height() + textLines + 12)
            : QSize());
  iconList_->setWordWrap(large);
  // The list style fills a column downwards before it starts the next; the icon styles fill rows.
  iconList_->setFlow(style == ListStyle::List ? QListView::TopToBottom : QListView::LeftToRight);
  iconList_->setWrapping(true);
  listStack_->setCurrentWidget(iconList_);
}

void TMainForm::ListKeyPressed(int key) {
  if (key == Qt::Key_Backspace) {
    ParentFolderCommand();
  } else {
    OpenSelectedFolder();
  }
  UpdateCommands();
  UpdateStatus();
}

void TMainForm::ShowPopup(const QPoint& position) {
  UpdateCommands();
  UpdateStatus();
  // The position is relative to the viewport of the view that sent the signal. Without a sender,
  // as in a direct call, list_ stands in.
  auto* view = qobject_cast<QAbstractItemView*>(sender());
  if (view == nullptr) view = list_;
  popup_->popup(view->viewport()->mapToGlobal(position));
}

void TMainForm::OpenSelectedFolder() {
  const std::vector<int> rows = SelectedRows();
  if (rows.empty()) return;
  auto* folder = dynamic_cast<disk::TCustomDirectory*>(listModel_->ItemAt(rows.front()));
  if (folder == nullptr) return;
  // Goes first, because the fill and UpdateStatus read currentNode_. The tree's own selection
  // stays where it was, the case TreeClicked looks after.
  DescendTo(*folder);
  BeginListUpdate();
  listModel_->Fill(*folder, treeModel_->IncludeDeleted(currentNode_), sortColumn_, sortAscending_);
  EndListUpdate();
  list_->setFocus();
  UpdateCommands();
  UpdateStatus();
}

void TMainForm::DescendTo(disk::TCustomDirectory& folder) {
  if (!currentNode_.isValid()) return;
  const QModelIndex node = currentNode_;
  // Expanding a closed node runs TreeExpanded, which has the model load the child nodes searched
  // below.
  tree_->expand(node);
  const QModelIndex child = treeModel_->ChildWithFolder(node, &folder);
  if (child.isValid()) currentNode_ = child;
}

bool TMainForm::RenameItem(disk::TCustomItem& item, const QString& newName) {
  // Without a parent or its item list there is nothing to check the name against, so the rename is
  // refused.
  if (item.Parent == nullptr || !item.Parent->Items) return false;
  const std::string oldName = item.DisplayName();
  const std::string wanted = newName.toStdString();
  for (const auto& sibling : *item.Parent->Items) {
    if (sibling->DisplayName() == wanted) {
      prompts_.ShowMessage({disk::MessageIcon::Information, "Information",
                            oldName + " 不能换名: 同名存在. 请选择另一个."});
      return false;
    }
  }
  return item.Rename(wanted);
}

}  // namespace vestrand::ui
