// The pictures of the folder tree, the item list and the toolbar, drawn by the program itself in
// one flat style (dark outline, light fill, red marks for what is deleted), so that they look the
// same on every desktop theme and need no image files.
#pragma once

#include <QIcon>

namespace vestrand::ui {

// The nine pictures of the tree and the list, by their index in the image lists. The tree shows
// the folder pictures, the list all of them; both hold each at 16 by 16 and 32 by 32 pixels.
enum class Picture {
  FolderClosed = 0,  // also the Root node while collapsed
  FolderOpen = 1,
  DeletedNode = 2,
  LostNode = 3,
  SearchedNode = 4,
  File = 5,
  DeletedFolderClosed = 6,
  DeletedFolderOpen = 7,
  DeletedFile = 8,
};
inline constexpr int kPictureCount = 9;

// The toolbar's four visible buttons.
enum class ToolPicture { OpenDrive, SaveTo, FindFiles, FindLostData };

// The picture at a list index (0 to 8), holding its 16 and 32 pixel forms; an index out of range
// gives an empty icon. Each call draws it anew: holders keep their own copies (a picture must not
// outlive the application object, so there is no process-wide cache).
[[nodiscard]] QIcon ItemPicture(int index);
[[nodiscard]] inline QIcon ItemPicture(Picture picture) {
  return ItemPicture(static_cast<int>(picture));
}

// A toolbar picture at 48 by 48 pixels (with its 24 and 32 pixel forms).
[[nodiscard]] QIcon ToolbarPicture(ToolPicture picture);

}  // namespace vestrand::ui
