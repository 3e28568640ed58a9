/*
 * Serves a drive's folders to a tree view as a one-column Qt item model whose nodes are made only
 * when needed. FillTree builds the top nodes, ExpandNode later reads one folder and hangs nodes
 * for its sub-folders below it, and DeleteChildren takes them away again. Model indexes carry a
 * raw pointer to their Node, which NodeAt turns back and IndexOf produces. Nodes point at folders
 * that the drive owns, so the tree has to be cleared or refilled before those folders are freed.
 */
#include "ui/window/folder_tree_model.h"

#include <algorithm>
#include <exception>

#include "fat/fat_items.h"
#include "ui/window/item_rows.h"

namespace vestrand::ui {

// A node is owned by its parent's Children, or by tops_ at the top level. Because it is held by
// unique_ptr its address stays the same when the vector is sorted or moved, which the pointers
// inside model indexes depend on.
struct FolderTreeModel::Node {
  QString Text;
  disk::TCustomDirectory* Folder = nullptr;  // not owned
  Node* Parent = nullptr;
  std::vector<std::unique_ptr<Node>> Children;
  // Lets hasChildren promise children before any node exists for them. It stops counting once the
  // folder is marked Expanded.
  bool ChildrenHint = false;
  Picture Closed = Picture::FolderClosed;
  Picture Open = Picture::FolderClosed;
  bool IsOpen = false;
  // Set on top nodes only; IsUnder climbs to the top node before comparing it.
  std::optional<TopFolder> Top;

  // Searches the siblings, so the cost grows with their number. Parent must not be null: top nodes
  // have none, and IndexOf looks them up in tops_ instead.
  [[nodiscard]] int Row() const {
    const auto& siblings = Parent->Children;
    const auto at = std::find_if(siblings.begin(), siblings.end(),
                                 [this](const auto& sibling) { return sibling.get() == this; });
    return static_cast<int>(at - siblings.begin());
  }
};

namespace {

// The folder's sub-folders are there to be shown: from its items when it was read, otherwise
// from its records on the disk.
bool HasSubfolders(disk::TCustomDirectory& folder, bool includeDeleted) {
  if (folder.Items) return folder.HasSubfolderItems();
  return folder.HasSubfoldersOnDisk(includeDeleted);
}

// The Expanded flag lives in the folder and outlasts the nodes. Left set from an earlier tree, it
// would make ExpandNode return at once and the new node would stay empty. Folders whose items were
// not read have nothing below them to reset.
void ForgetChildNodes(disk::TCustomDirectory& folder) {
  folder.Expanded = false;
  if (!folder.Items) return;
  for (const auto& item : *folder.Items) {
    if (auto* child = dynamic_cast<disk::TCustomDirectory*>(item.get())) ForgetChildNodes(*child);
  }
}

struct TopLook {
  const char* Text;
  Picture Closed;
  Picture Open;
};
// A position in this table is also cast to TopFolder and picks the folder in FillTree, so all
// three orders must agree.
constexpr std::array<TopLook, kTopFolderCount> kTops{{
    {"Root", Picture::FolderClosed, Picture::FolderOpen},
    {"Deleted", Picture::DeletedNode, Picture::DeletedNode},
    {"Lost", Picture::LostNode, Picture::LostNode},
    {"Searched", Picture::SearchedNode, Picture::SearchedNode},
}};

}  // namespace

FolderTreeModel::FolderTreeModel(QObject* parent) : QAbstractItemModel(parent) {
  for (int i = 0; i < kPictureCount; ++i)
    pictures_[static_cast<std::size_t>(i)] = ItemPicture(i);
}

// Defined here because destroying the unique_ptrs needs the complete Node type.
FolderTreeModel::~FolderTreeModel() = default;

void FolderTreeModel::FillTree(disk::TCustomDrive& drive) {
  beginResetModel();
  tops_.clear();
  const std::array<disk::TCustomDirectory*, kTopFolderCount> folders{
      drive.RootDir.get(), drive.DeletedDir.get(), drive.LostDir.get(), drive.SearchedDir.get()};
  for (auto* folder : folders) {
    if (folder != nullptr) ForgetChildNodes(*folder);
  }
  for (std::size_t i = 0; i < kTops.size(); ++i) {
    auto node = std::make_unique<Node>();
    node->Text = QString::fromUtf8(kTops[i].Text);
    // A drive that lacks one of these folders still gets the node, with a null Folder. That keeps
    // each top node's row equal to its TopFolder value, which TopNode relies on.
    node->Folder = folders[i];
    node->Closed = kTops[i].Closed;
    node->Open = kTops[i].Open;
    node->Top = static_cast<TopFolder>(i);
    if (folders[i] != nullptr) {
      // Root and Deleted look at the root folder's records, without and with deleted entries;
      // Lost and Searched hold only what a scan or a search put there.
      const auto top = static_cast<TopFolder>(i);
      node->ChildrenHint = top == TopFolder::Root || top == TopFolder::Deleted
                               ? HasSubfolders(*folders[i], top == TopFolder::Deleted)
                               : folders[i]->HasSubfolderItems();
    }
    tops_.push_back(std::move(node));
  }
  endResetModel();
}

void FolderTreeModel::Clear() {
  beginResetModel();
  tops_.clear();
  endResetModel();
}

// Gives an invalid index while the tree is empty.
QModelIndex FolderTreeModel::TopNode(TopFolder top) const {
  const auto row = static_cast<std::size_t>(top);
  if (row >= tops_.size()) return {};
  return createIndex(static_cast<int>(row), 0, tops_[row].get());
}

// An index of another model is refused, since its pointer would not be a Node. The pointer itself
// is not checked, so the index must belong to the present tree.
FolderTreeModel::Node* FolderTreeModel::NodeAt(const QModelIndex& index) const {
  if (!index.isValid() || index.model() != this) return nullptr;
  return static_cast<Node*>(index.internalPointer());
}

QModelIndex FolderTreeModel::IndexOf(const Node* node) const {
  if (node == nullptr) return {};
  if (node->Parent == nullptr) {
    for (std::size_t i = 0; i < tops_.size(); ++i) {
      if (tops_[i].get() == node) return createIndex(static_cast<int>(i), 0, tops_[i].get());
    }
    return {};
  }
  return createIndex(node->Row(), 0, const_cast<Node*>(node));
}

const FolderTreeModel::Node* FolderTreeModel::TopOf(const Node* node) const {
  while (node != nullptr && node->Parent != nullptr)
    node = node->Parent;
  return node;
}

disk::TCustomDirectory* FolderTreeModel::FolderAt(const QModelIndex& index) const {
  const Node* node = NodeAt(index);
  return node == nullptr ? nullptr : node->Folder;
}

bool FolderTreeModel::IsUnder(const QModelIndex& index, TopFolder top) const {
  const Node* topNode = TopOf(NodeAt(index));
  return topNode != nullptr && topNode->Top == top;
}

bool FolderTreeModel::IncludeDeleted(const QModelIndex& index) const {
  return IsUnder(index, TopFolder::Deleted);
}

// Needs folder.Items to be read already. The nodes know their parent but are not in the tree yet;
// ExpandNode adds them between the insert signals. The stable sort keeps folders with equal names
// in item order.
std::vector<std::unique_ptr<FolderTreeModel::Node>> FolderTreeModel::ChildNodesOf(
    disk::TCustomDirectory& folder, bool includeDeleted, Node* parent) {
  std::vector<std::unique_ptr<Node>> children;
  for (const auto& item : *folder.Items) {
    auto* child = dynamic_cast<disk::TCustomDirectory*>(item.get());
    if (child == nullptr) continue;
    auto node = std::make_unique<Node>();
    node->Folder = child;
    node->Parent = parent;
    node->Text = QString::fromStdString(child->DisplayName());
    const bool deleted = child->IsDeleted();
    node->Closed = deleted ? Picture::DeletedFolderClosed : Picture::FolderClosed;
    node->Open = deleted ? Picture::DeletedFolderOpen : Picture::FolderOpen;
    node->ChildrenHint = HasSubfolders(*child, includeDeleted);
    children.push_back(std::move(node));
  }
  std::stable_sort(children.begin(), children.end(),
                   [](const auto& a, const auto& b) { return CompareTexts(a->Text, b->Text) < 0; });
  return children;
}

// Returns the error text on failure, and nullopt both on success and when there was nothing to do.
std::optional<std::string> FolderTreeModel::ExpandNode(const QModelIndex& index,
                                                       bool includeDeleted) {
  Node* node = NodeAt(index);
  if (node == nullptr || node->Folder == nullptr || node->Folder->Expanded) return std::nullopt;
  disk::TCustomDirectory& folder = *node->Folder;
  try {
    if (!folder.Items) folder.ReadItems(includeDeleted, true);
    if (!folder.Items) return std::nullopt;
    auto children = ChildNodesOf(folder, includeDeleted, node);
    // Nodes read while a read-error prompt was open may have gone with a new tree.
    if (NodeAt(index) != node) return std::nullopt;
    // Has to come before Expanded is set below, because DeleteChildren clears that flag.
    if (!node->Children.empty()) DeleteChildren(index);
    if (!children.empty()) {
      // The last row is inclusive: three children are announced as rows 0 to 2. An empty list
      // would give -1, hence the check.
      beginInsertRows(index, 0, static_cast<int>(children.size()) - 1);
      node->Children = std::move(children);
      endInsertRows();
    }
    // Set even when no sub-folder turned up: hasChildren then answers false despite the hint, and
    // the signal below tells the view to look again.
    folder.Expanded = true;
    const QModelIndex self = IndexOf(node);
    emit dataChanged(self, self);
  } catch (const std::exception& error) {
    // The folder stays unexpanded, so a later attempt reads it again.
    folder.Expanded = false;
    return std::string("Error: ") + error.what();
  }
  return std::nullopt;
}

void FolderTreeModel::SetNodeOpen(const QModelIndex& index, bool open) {
  Node* node = NodeAt(index);
  if (node == nullptr || node->Folder == nullptr || node->IsOpen == open) return;
  node->IsOpen = open;
  emit dataChanged(index, index, {Qt::DecorationRole});
}

// Only nodes go; the folder keeps the items it has read, and the next ExpandNode builds from them
// without another read.
void FolderTreeModel::DeleteChildren(const QModelIndex& index) {
  Node* node = NodeAt(index);
  if (node == nullptr) return;
  if (!node->Children.empty()) {
    beginRemoveRows(index, 0, static_cast<int>(node->Children.size()) - 1);
    node->Children.clear();
    endRemoveRows();
  }
  // Cleared even if there were no nodes, since a folder found empty earlier is marked Expanded
  // too.
  if (node->Folder != nullptr) node->Folder->Expanded = false;
}

void FolderTreeModel::SetChildrenHint(const QModelIndex& index, bool hasChildren) {
  Node* node = NodeAt(index);
  if (node == nullptr) return;
  node->ChildrenHint = hasChildren;
  emit dataChanged(index, index);
}

// Looks at direct children that already have nodes, so the parent must have been expanded first.
QModelIndex FolderTreeModel::ChildWithFolder(const QModelIndex& parent,
                                             const disk::TCustomDirectory* folder) const {
  const Node* node = NodeAt(parent);
  if (node == nullptr || folder == nullptr) return {};
  for (const auto& child : node->Children) {
    if (child->Folder == folder) return IndexOf(child.get());
  }
  return {};
}

int FolderTreeModel::PictureAt(const QModelIndex& index) const {
  const Node* node = NodeAt(index);
  if (node == nullptr) return -1;
  return static_cast<int>(node->IsOpen ? node->Open : node->Closed);
}

QModelIndex FolderTreeModel::index(int row, int column, const QModelIndex& parent) const {
  if (row < 0 || column != 0) return {};
  const auto at = static_cast<std::size_t>(row);
  if (!parent.isValid()) {
    return at < tops_.size() ? createIndex(row, 0, tops_[at].get()) : QModelIndex();
  }
  const Node* node = NodeAt(parent);
  if (node == nullptr || at >= node->Children.size()) return {};
  return createIndex(row, 0, node->Children[at].get());
}

// A top node has a null Parent, for which IndexOf gives the invalid index that Qt takes as the
// root.
QModelIndex FolderTreeModel::parent(const QModelIndex& index) const {
  const Node* node = NodeAt(index);
  return node == nullptr ? QModelIndex() : IndexOf(node->Parent);
}

// Counts the nodes made so far: a folder not yet expanded reports 0 rows even where hasChildren
// says true.
int FolderTreeModel::rowCount(const QModelIndex& parent) const {
  if (!parent.isValid()) return static_cast<int>(tops_.size());
  const Node* node = NodeAt(parent);
  return node == nullptr ? 0 : static_cast<int>(node->Children.size());
}

int FolderTreeModel::columnCount(const QModelIndex&) const {
  return 1;
}

bool FolderTreeModel::hasChildren(const QModelIndex& parent) const {
  if (!parent.isValid()) return !tops_.empty();
  const Node* node = NodeAt(parent);
  if (node == nullptr) return false;
  if (!node->Children.empty()) return true;
  // With the hint set and no nodes yet, the answer is true until ExpandNode marks the folder; if
  // that found nothing, it becomes false.
  return node->ChildrenHint && node->Folder != nullptr && !node->Folder->Expanded;
}

QVariant FolderTreeModel::data(const QModelIndex& index, int role) const {
  const Node* node = NodeAt(index);
  if (node == nullptr) return {};
  switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
      return node->Text;
    case Qt::DecorationRole:
      // PictureAt gives -1 only for an index without a node, which was turned away above, so the
      // cast is in range.
      return pictures_[static_cast<std::size_t>(PictureAt(index))];
    default:
      return {};
  }
}

Qt::ItemFlags FolderTreeModel::flags(const QModelIndex& index) const {
  Qt::ItemFlags flags = QAbstractItemModel::flags(index);
  // The base class does not grant this flag, and without it a view opens no editor for renaming.
  if (index.isValid()) flags |= Qt::ItemIsEditable;
  return flags;
}

// The new text is shown first and then passed to the rename handler, if one is set. The node keeps
// its row; siblings are sorted only when ChildNodesOf makes them.
bool FolderTreeModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  Node* node = NodeAt(index);
  if (node == nullptr || role != Qt::EditRole) return false;
  node->Text = value.toString();
  if (node->Folder != nullptr && renameHandler_) renameHandler_(*node->Folder, node->Text);
  emit dataChanged(index, index);
  return true;
}

}  // namespace vestrand::ui
