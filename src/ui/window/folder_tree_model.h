// The folder tree's model: the four top nodes of the open drive (Root, Deleted, Lost, Searched)
// and, below them, a node for every folder as the user expands its parent.
//
// Nodes hold plain pointers to folder items that the drive owns. Child nodes are added only when
// a node is first expanded (the folder remembers in Expanded that its nodes exist); a node whose
// folder was not read yet shows an expand button when the folder holds sub-folders on the disk.
// The model must be emptied (Clear) before the drive list frees the drives, and a node's children
// deleted (DeleteChildren) before its folder's items are freed.
#pragma once

#include <QAbstractItemModel>
#include <QIcon>
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "disk/model.h"
#include "ui/window/pictures.h"

namespace vestrand::ui {

// The four top folders of a drive, in the order of their nodes.
enum class TopFolder { Root = 0, Deleted = 1, Lost = 2, Searched = 3 };
inline constexpr int kTopFolderCount = 4;

class FolderTreeModel final : public QAbstractItemModel {
  Q_OBJECT

 public:
  // Called when a node's label was edited; the node takes the new text in any case.
  using RenameHandler = std::function<void(disk::TCustomDirectory& folder, const QString& text)>;

  explicit FolderTreeModel(QObject* parent = nullptr);
  ~FolderTreeModel() override;

  void SetRenameHandler(RenameHandler handler) { renameHandler_ = std::move(handler); }

  // Replaces the tree with the four top nodes of drive, collapsed. Every folder reachable from
  // the four top folders forgets that it had child nodes, so each can be expanded afresh.
  void FillTree(disk::TCustomDrive& drive);
  void Clear();

  [[nodiscard]] QModelIndex TopNode(TopFolder top) const;
  // The folder a node carries (null for an invalid index).
  [[nodiscard]] disk::TCustomDirectory* FolderAt(const QModelIndex& index) const;
  // The node is Deleted or lies below it: its folders are read with their deleted entries.
  [[nodiscard]] bool IncludeDeleted(const QModelIndex& index) const;
  // The node is the given top node or lies below it.
  [[nodiscard]] bool IsUnder(const QModelIndex& index, TopFolder top) const;

  // Adds the child folder nodes of a node, reading its folder first when needed (with
  // includeDeleted, deleted folders too). Does nothing for a folder whose nodes exist. Returns the
  // message of an error that stopped it (the folder then stays unexpanded).
  [[nodiscard]] std::optional<std::string> ExpandNode(const QModelIndex& index,
                                                      bool includeDeleted);

  // Switches a folder node's picture between closed and open; the Deleted, Lost and Searched
  // nodes keep theirs.
  void SetNodeOpen(const QModelIndex& index, bool open);

  // Removes the node's child nodes and lets its folder add them again on the next expansion.
  void DeleteChildren(const QModelIndex& index);
  // Whether the node shows an expand button before it has child nodes.
  void SetChildrenHint(const QModelIndex& index, bool hasChildren);
  // The child node of parent that carries folder; invalid when there is none.
  [[nodiscard]] QModelIndex ChildWithFolder(const QModelIndex& parent,
                                            const disk::TCustomDirectory* folder) const;
  [[nodiscard]] int PictureAt(const QModelIndex& index) const;

  [[nodiscard]] QModelIndex index(int row, int column, const QModelIndex& parent) const override;
  [[nodiscard]] QModelIndex parent(const QModelIndex& index) const override;
  [[nodiscard]] int rowCount(const QModelIndex& parent) const override;
  [[nodiscard]] int columnCount(const QModelIndex& parent) const override;
  [[nodiscard]] bool hasChildren(const QModelIndex& parent) const override;
  [[nodiscard]] QVariant data(const QModelIndex& index, int role) const override;
  [[nodiscard]] Qt::ItemFlags flags(const QModelIndex& index) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role) override;

 private:
  struct Node;
  [[nodiscard]] Node* NodeAt(const QModelIndex& index) const;
  [[nodiscard]] QModelIndex IndexOf(const Node* node) const;
  [[nodiscard]] const Node* TopOf(const Node* node) const;
  [[nodiscard]] std::vector<std::unique_ptr<Node>> ChildNodesOf(disk::TCustomDirectory& folder,
                                                                bool includeDeleted, Node* parent);

  std::vector<std::unique_ptr<Node>> tops_;
  std::array<QIcon, kPictureCount> pictures_;
  RenameHandler renameHandler_;
};

}  // namespace vestrand::ui
