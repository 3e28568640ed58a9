// The main window's construction: settings, engine objects, dialogs, actions, menus, toolbar,
// browser and status bars.
#include "ui/window/main_window.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QMenuBar>
#include <QSettings>
#include <QSplitter>
#include <QStackedWidget>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>
#include <algorithm>
#include <exception>

#include "platform/system_locale.h"
#include "ui/window/languages.h"
#include "ui/window/pictures.h"

namespace vestrand::ui {
namespace {

// Square buttons around the 40-pixel icons set in BuildToolbar, which leaves 70 - 40 = 30 pixels
// of height for the caption and the margins.
constexpr int kToolButtonSide = 70;
constexpr int kTreeWidth = 180;
constexpr int kChangeWaitMs = 100;

// A text of the action table in the interface language (the Chinese toolbar captions have no
// translations and stay as they are).
QString Translated(const char* text) {
  // An empty text skips the lookup and gives an empty QString, which MakeAction takes as "no
  // status tip". The context must stay the same literal as in the QT_TRANSLATE_NOOP entries of
  // BuildActions, or the lookup misses.
  return *text == '\0' ? QString() : QCoreApplication::translate("TMainForm", text);
}

// Plain text matters because panels show names and hints: with QLabel's automatic format, a text
// that looks like markup would be rendered instead of shown as it stands.
QLabel* MakePanel(QWidget* parent) {
  auto* panel = new QLabel(parent);
  panel->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
  panel->setTextFormat(Qt::PlainText);
  return panel;
}

// The scan language comes from the locale's code page, not from ActiveInterfaceLanguage(), so
// installing another interface language does not change it.
disk::ScanOptions ScanOptionsOf(const MainWindowSetup& setup) {
  disk::ScanOptions options;
  options.IncludeSystemDevices = setup.IncludeSystemDevices;
  options.ImageSectorSize = setup.ImageSectorSize;
  options.Language = platform::InterfaceLanguageOf(platform::AnsiCodePage());
  return options;
}

}  // namespace

// Members are initialised in the order the class declares them, not in the order written here.
// engine_ is handed prompts_ and the debug box, so both must stay declared before it; being
// declared earlier, they also outlive it on destruction.
TMainForm::TMainForm(MainWindowSetup setup, QWidget* parent)
    : QMainWindow(parent),
      options_(settings::TOptions::DefaultOemCodePage(platform::AnsiCodePage())),
      prompts_(this),
      debugBox_(std::make_unique<DebugBox>()),
      engine_({.Prompts = prompts_, .Debug = *debugBox_}),
      progress_(std::make_unique<ProgressWindow>()) {
  setObjectName(QStringLiteral("MainForm"));
  setWindowTitle(tr("ZEKELMAR"));
  // The design's 640 by 440, larger where the font is: the same room in text lines.
  const int line = fontMetrics().height();
  // With a line height of 20 the window opens at 920 by 520; with 16 it is 736 wide, but 26 * 16 =
  // 416 falls short and the height stays 440.
  resize(std::max(640, 46 * line), std::max(440, 26 * line));
  progress_->SetOwnerWindow(this);
  // The interface language has to be installed before the window is constructed: it is read here,
  // and the menu and action texts are translated once while they are built.
  progress_->Dialog().SetLanguage(ActiveInterfaceLanguage());
  // The dialog works on the engine's device and drive lists and on the progress window, so it is
  // created after them and, as a later member, destroyed before them. Having this window as Qt
  // parent as well does no harm: the unique_ptr deletes the dialog first, which takes it off the
  // parent's child list.
  driveDialog_ = std::make_unique<DriveDialog>(
      DriveDialogContext{Devices(), Drives(), *progress_, ScanOptionsOf(setup)}, this);
  // The direct connection makes DropDrive run inside the emit, before the dialog goes on to free
  // the drives. A queued call would arrive later, when the tree and the list could already point
  // at freed items.
  connect(driveDialog_.get(), &DriveDialog::drivesAboutToBeFreed, this, &TMainForm::DropDrive,
          Qt::DirectConnection);
  clusterDialog_ = std::make_unique<ClusterRangeDialog>(this);
  targetDialog_ = std::make_unique<TargetFolderDialog>(this);
  splash_ = std::make_unique<SplashWindow>();
  // The default opener hands the address to the desktop's browser; SetUrlOpener swaps it.
  urlOpener_ = [](const QUrl& address) { return QDesktopServices::openUrl(address); };
  viewerDialog_ = std::make_unique<TViewerDialog>(this);
  // This dialog has no Qt parent; the unique_ptr alone owns it, and its ties to the main window
  // are set by the two calls that follow.
  findDialog_ = std::make_unique<TFindDialog>();
  findDialog_->SetOwnerWindow(this);
  findDialog_->SetWindowToDisable(this);

  // The order counts. Menus and toolbar look their actions up by name, so the actions come first;
  // ConnectViews needs the views of BuildBrowser; and Create, further down, applies fonts and
  // colours to those views and writes to the finished window.
  BuildActions();
  BuildMenus();
  BuildToolbar();
  BuildBrowser();
  BuildStatusBar();
  ConnectViews();
  // The result is dropped on purpose, so an image that is not accepted does not keep the window
  // from opening.
  for (const auto& image : setup.Images)
    (void)Layers().Images().AddEntry(image);
  Create(setup);
  rememberWindow_ = setup.RememberWindow;
  // Restoring comes last, as it needs splitter_ and has to override the default size set at the
  // top.
  if (rememberWindow_) RestoreWindowState();
}

TMainForm::~TMainForm() {
  // Whether the window was closed or the program quit from the welcome dialog.
  if (rememberWindow_) StoreWindowState();
  // The views and models go with the window's widgets, after the drive list: let go first.
  changeTimer_.stop();
  // Emptying the models makes them forget the drive items while engine_, which owns the drives,
  // still exists. Members are destroyed before the QMainWindow base deletes its child widgets and
  // models.
  listModel_->Clear();
  treeModel_->Clear();
  currentDrive_ = nullptr;
  currentDevice_ = nullptr;
}

// The part of the start-up that may fail. An exception skips the remaining steps and ends in a
// message box; it does not leave the constructor, so the window still comes into being.
void TMainForm::Create(const MainWindowSetup& setup) {
  try {
    LoadOptions(setup);
    ApplyOptions();
    if (setup.ShowDebugBox) debugBox_->SetBoxVisible(true);
    // A single-shot timer that is started again while running begins anew, so a burst of selection
    // changes gives one call: starts at 0 and 60 ms fire once, at 160 ms.
    changeTimer_.setSingleShot(true);
    changeTimer_.setInterval(kChangeWaitMs);
    connect(&changeTimer_, &QTimer::timeout, this, &TMainForm::TreeChangeSettled);
    // Mode 1 is the empty page: no drive is open yet.
    SetMode(1);
  } catch (const std::exception& error) {
    prompts_.ShowMessage(
        {disk::MessageIcon::Error, "Error",
         std::string("An exception has occured while starting application:\n") + error.what()});
  }
}

// Settings passed in the setup replace the stored ones completely, and the store is not opened for
// them. Otherwise Load fills options_, which until then holds the defaults made for the locale's
// code page; a load error is shown and the start goes on.
void TMainForm::LoadOptions(const MainWindowSetup& setup) {
  if (setup.Options) {
    options_ = *setup.Options;
    return;
  }
  if (const auto error = options_.Load(*settings::OpenSettingsStore())) {
    prompts_.ShowMessage({disk::MessageIcon::Error, "Error", *error});
  }
}

// Carries options_ over to the views and the engine. It uses tree_, list_ and iconList_, so it can
// run only after BuildBrowser.
void TMainForm::ApplyOptions() {
  QFont font(QString::fromStdString(options_.Font.Name));
  // A negative height is a size in pixels, so -16 gives a 16-pixel font. Any other height goes
  // through Size() as points, and when that is not positive the font keeps its default size.
  if (options_.Font.Height < 0) {
    font.setPixelSize(-options_.Font.Height);
  } else if (const int points = options_.Font.Size(); points > 0) {
    font.setPointSize(points);
  }
  // The colour is packed with red in the lowest byte: 0xFF8000 gives red 0, green 128 and blue
  // 255. Passing the number to QColor directly would swap red and blue.
  const QColor colour(static_cast<int>(options_.Font.Color & 0xFF),
                      static_cast<int>((options_.Font.Color >> 8) & 0xFF),
                      static_cast<int>((options_.Font.Color >> 16) & 0xFF));
  for (QWidget* view : {static_cast<QWidget*>(tree_), static_cast<QWidget*>(list_),
                        static_cast<QWidget*>(iconList_)}) {
    view->setFont(font);
    // Changing a copy of the view's own palette leaves its other colour roles as they were.
    QPalette palette = view->palette();
    palette.setColor(QPalette::Text, colour);
    view->setPalette(palette);
  }
  // The widths depend on the text size, so they are computed after the new font is set.
  ResetColumnWidths();
  // The Windows 9x access paths and the critical-error mode have no counterpart here; the cache
  // switch does, among the engine's values.
  engine_.SetSettings(options_.EngineValues());
}

// Creates an action and registers it in actions_ under its name, the key that Action, the menus
// and the toolbar use. Names must be unique, since a second action of the same name would take the
// first one's place in the map. The window owns the action as its Qt parent.
QAction* TMainForm::MakeAction(const char* name, const QString& caption, const QString& hint) {
  auto* action = new QAction(caption, this);
  action->setObjectName(QString::fromLatin1(name));
  if (!hint.isEmpty()) action->setStatusTip(hint);
  actions_[action->objectName()] = action;
  return action;
}

// An unknown name gives null. Enable copes with that, but BuildActions and BuildToolbar use the
// result unchecked, so a name changed in the table must be changed there too.
QAction* TMainForm::Action(const QString& name) const {
  const auto found = actions_.find(name);
  return found == actions_.end() ? nullptr : found->second;
}

// Membership in unavailable_ wins over the request: such an action stays disabled even when
// enabled is true.
void TMainForm::Enable(QAction* action, bool enabled) {
  if (action == nullptr) return;
  action->setEnabled(enabled && !unavailable_.contains(action));
}

// Creates every action from one table, then adds what the table cannot express: tooltips,
// shortcuts, check marks and commands that take an argument. Menu, popup and toolbar entries for
// the same command are separate actions that share a method, so each has to be enabled under its
// own name.
void TMainForm::BuildActions() {
  struct ActionSpec {
    const char* Name;
    const char* Caption;
    const char* Hint;
    void (TMainForm::*Command)();
  };
  // The commands of this version; the others are listed below as unavailable.
  const ActionSpec specs[] = {
      {"MenuDrive", QT_TRANSLATE_NOOP("TMainForm", "&Drive..."),
       QT_TRANSLATE_NOOP("TMainForm", "Select a logical drive to access"),
       &TMainForm::DriveCommand},
      {"MenuOpenImage", QT_TRANSLATE_NOOP("TMainForm", "Open &image..."),
       QT_TRANSLATE_NOOP("TMainForm", "Open disk image files as devices"),
       &TMainForm::OpenImageCommand},
      {"MenuRename", QT_TRANSLATE_NOOP("TMainForm", "&Rename..."),
       QT_TRANSLATE_NOOP("TMainForm", "Rename selected file or folder"), &TMainForm::RenameCommand},
      {"MenuProperties", QT_TRANSLATE_NOOP("TMainForm", "&Properties..."),
       QT_TRANSLATE_NOOP("TMainForm", "Set properties of selected file or folder"),
       &TMainForm::PropertiesCommand},
      {"MenuViewAsHex", QT_TRANSLATE_NOOP("TMainForm", "&hex dump..."),
       QT_TRANSLATE_NOOP("TMainForm", "View file as hex dump"), &TMainForm::ViewAsHexCommand},
      {"MenuViewAsText", QT_TRANSLATE_NOOP("TMainForm", "&text..."),
       QT_TRANSLATE_NOOP("TMainForm", "View file as text"), &TMainForm::ViewAsTextCommand},
      {"MenuViewAsPicture", QT_TRANSLATE_NOOP("TMainForm", "&picture..."),
       QT_TRANSLATE_NOOP("TMainForm", "View file as picture"), &TMainForm::ViewAsPictureCommand},
      {"MenuSaveTo", QT_TRANSLATE_NOOP("TMainForm", "&Save to..."),
       QT_TRANSLATE_NOOP("TMainForm", "Save selected files and folders"),
       &TMainForm::SaveToCommand},
      {"MenuFind", QT_TRANSLATE_NOOP("TMainForm", "&Find..."),
       QT_TRANSLATE_NOOP(
           "TMainForm",
           "Search for specific files and directories in the deleted, lost and root folders"),
       &TMainForm::FindCommand},
      {"MenuOptions", QT_TRANSLATE_NOOP("TMainForm", "&Options..."),
       QT_TRANSLATE_NOOP("TMainForm", "Set program options"), &TMainForm::OptionsCommand},
      {"MenuExit", QT_TRANSLATE_NOOP("TMainForm", "E&xit"),
       QT_TRANSLATE_NOOP("TMainForm", "Quit the application"), &TMainForm::ExitCommand},
      {"MenuSelectAll", QT_TRANSLATE_NOOP("TMainForm", "Select &all"),
       QT_TRANSLATE_NOOP("TMainForm", "Select all items"), &TMainForm::SelectAllCommand},
      {"MenuInvertselection", QT_TRANSLATE_NOOP("TMainForm", "&Invert selection"),
       QT_TRANSLATE_NOOP("TMainForm", "Invert the selected items"),
       &TMainForm::InvertSelectionCommand},
      {"MenuToolbar", QT_TRANSLATE_NOOP("TMainForm", "&Toolbar"),
       QT_TRANSLATE_NOOP("TMainForm", "Toggle the display of the toolbar"), nullptr},
      {"MenuStatusbar", QT_TRANSLATE_NOOP("TMainForm", "Stat&us bar"),
       QT_TRANSLATE_NOOP("TMainForm", "Toggle the display of the status bar"), nullptr},
      {"MenuLargeIcons", QT_TRANSLATE_NOOP("TMainForm", "&Large Icons"),
       QT_TRANSLATE_NOOP("TMainForm", "Display items as large icons"), nullptr},
      {"MenuSmallIcons", QT_TRANSLATE_NOOP("TMainForm", "&Small Icons"),
       QT_TRANSLATE_NOOP("TMainForm", "Display items as small icons"), nullptr},
      {"MenuList", QT_TRANSLATE_NOOP("TMainForm", "L&ist"),
       QT_TRANSLATE_NOOP("TMainForm", "Display items as list"), nullptr},
      {"MenuDetails", QT_TRANSLATE_NOOP("TMainForm", "&Details"),
       QT_TRANSLATE_NOOP("TMainForm", "Display items as detailed report"), nullptr},
      {"MenuArrangebyName", QT_TRANSLATE_NOOP("TMainForm", "by &name"), "", nullptr},
      {"MenuArangebydate", QT_TRANSLATE_NOOP("TMainForm", "by &date"), "", nullptr},
      {"MenuArrangebySize", QT_TRANSLATE_NOOP("TMainForm", "by &size"), "", nullptr},
      {"MenuArrangebytype", QT_TRANSLATE_NOOP("TMainForm", "by &type"), "", nullptr},
      {"MenuArrangeDescendingOrder", QT_TRANSLATE_NOOP("TMainForm", "&descending order"), "",
       nullptr},
      {"MenuArrangeAscendingOrder", QT_TRANSLATE_NOOP("TMainForm", "&ascending order"), "",
       nullptr},
      {"MenuDrvInfo", QT_TRANSLATE_NOOP("TMainForm", "&Drive info..."),
       QT_TRANSLATE_NOOP("TMainForm", "Show physical drive information"),
       &TMainForm::DriveInfoCommand},
      {"MenuSysInfo", QT_TRANSLATE_NOOP("TMainForm", "&System info..."),
       QT_TRANSLATE_NOOP("TMainForm", "Show system information"), nullptr},
      {"MenuFindLostData", QT_TRANSLATE_NOOP("TMainForm", "&Find lost data..."),
       QT_TRANSLATE_NOOP("TMainForm", "Find lost data on selected drive"),
       &TMainForm::FindLostDataCommand},
      {"MenuHelpTopic", QT_TRANSLATE_NOOP("TMainForm", "&Help topics"),
       QT_TRANSLATE_NOOP("TMainForm", "List help topics"), nullptr},
      {"MenuVestrandHomepage", QT_TRANSLATE_NOOP("TMainForm", "&Maroven home page"),
       QT_TRANSLATE_NOOP("TMainForm", "Go to homepage"), &TMainForm::HomePageCommand},
      {"MenuAbout", QT_TRANSLATE_NOOP("TMainForm", "&About..."), "", &TMainForm::AboutCommand},
      {"PopupMenuSaveFileTo", QT_TRANSLATE_NOOP("TMainForm", "&Save  to..."), "",
       &TMainForm::SaveToCommand},
      {"PopupMenuProperties", QT_TRANSLATE_NOOP("TMainForm", "&Properties..."), "",
       &TMainForm::PropertiesCommand},
      {"PopupMenuRename", QT_TRANSLATE_NOOP("TMainForm", "&Rename..."), "",
       &TMainForm::RenameCommand},
      {"PopupMenuViewAsHex", QT_TRANSLATE_NOOP("TMainForm", "View as &hex dump..."), "",
       &TMainForm::ViewAsHexCommand},
      {"PopupMenuViewAsText", QT_TRANSLATE_NOOP("TMainForm", "View as &text..."), "",
       &TMainForm::ViewAsTextCommand},
      {"PopupMenuViewAsPicture", QT_TRANSLATE_NOOP("TMainForm", "View as p&icture..."), "",
       &TMainForm::ViewAsPictureCommand},
      {"ButtonOpenDrive", "打开驱动器", QT_TRANSLATE_NOOP("TMainForm", "Open drive"),
       &TMainForm::DriveCommand},
      {"ButtonSaveTo", "保存文件", QT_TRANSLATE_NOOP("TMainForm", "Save file/directory"),
       &TMainForm::SaveToCommand},
      {"ButtonFind", "查找文件", QT_TRANSLATE_NOOP("TMainForm", "Find files"),
       &TMainForm::FindCommand},
      {"ButtonFindLostData", "查找数据", QT_TRANSLATE_NOOP("TMainForm", "Find lost data"),
       &TMainForm::FindLostDataCommand},
      {"ButtonParentDir", QT_TRANSLATE_NOOP("TMainForm", "Parent folder"), "",
       &TMainForm::ParentFolderCommand},
      {"ButtonHelp", QT_TRANSLATE_NOOP("TMainForm", "Help"), "", nullptr},
      {"ButtonViewIcon", QT_TRANSLATE_NOOP("TMainForm", "Large icons"), "", nullptr},
      {"ButtonViewSmallIcon", QT_TRANSLATE_NOOP("TMainForm", "Small icons"), "", nullptr},
      {"ButtonViewList", QT_TRANSLATE_NOOP("TMainForm", "List"), "", nullptr},
      {"ButtonViewReport", QT_TRANSLATE_NOOP("TMainForm", "Details"), "", nullptr},
  };
  for (const ActionSpec& spec : specs) {
    QAction* action = MakeAction(spec.Name, Translated(spec.Caption), Translated(spec.Hint));
    // A null Command leaves the action unconnected at this point. The toggles, list styles and
    // arrangement entries get their handlers further down, as lambdas that pass an argument.
    if (spec.Command != nullptr) connect(action, &QAction::triggered, this, spec.Command);
  }
  // Toolbar buttons show their hint as a tooltip as well.
  for (const char* name : {"ButtonOpenDrive", "ButtonSaveTo", "ButtonFind", "ButtonFindLostData"}) {
    QAction* button = Action(QString::fromLatin1(name));
    button->setToolTip(button->statusTip());
  }
  // The system information window is not part of the program.
  unavailable_.insert(Action("MenuSysInfo"));

  // Shortcuts sit on the menu actions only. The same key on a second enabled action of the window
  // would be ambiguous to Qt, and then neither would trigger.
  Action("MenuDrive")->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
  Action("MenuRename")->setShortcut(QKeySequence(Qt::Key_F2));
  Action("MenuSaveTo")->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
  Action("MenuSelectAll")->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_A));
  Action("MenuHelpTopic")->setShortcut(QKeySequence(Qt::Key_F1));

  // The View menu: check marks, the radio group of list styles, arrangement.
  for (const char* name : {"MenuToolbar", "MenuStatusbar"}) {
    QAction* toggle = Action(QString::fromLatin1(name));
    toggle->setCheckable(true);
    // Checked before toggled is connected: the handler uses toolbar_, which is still null until
    // BuildToolbar has run.
    toggle->setChecked(true);
  }
  connect(Action("MenuToolbar"), &QAction::toggled, this,
          [this](bool shown) { toolbar_->setVisible(shown); });
  connect(Action("MenuStatusbar"), &QAction::toggled, this,
          [this](bool shown) { statusBar()->setVisible(shown); });
  // An action group is exclusive by default, so checking one list style unchecks the others.
  auto* styles = new QActionGroup(this);
  const std::pair<const char*, ListStyle> styleItems[] = {{"MenuLargeIcons", ListStyle::LargeIcons},
                                                          {"MenuSmallIcons", ListStyle::SmallIcons},
                                                          {"MenuList", ListStyle::List},
                                                          {"MenuDetails", ListStyle::Details}};
  for (const auto& [name, style] : styleItems) {
    QAction* item = Action(QString::fromLatin1(name));
    item->setCheckable(true);
    styles->addAction(item);
    // The init capture copies style into the lambda, because the structured binding ends with the
    // loop. Connecting triggered rather than toggled means that only a real activation calls
    // SetListStyle, not a setChecked from code.
    connect(item, &QAction::triggered, this, [this, style = style] { SetListStyle(style); });
  }
  // Matches the initial value of listStyle_. No handler runs here, which is needed because the
  // list views do not exist yet.
  Action("MenuDetails")->setChecked(true);
  // The button actions run the same styles but are neither checkable nor part of the group.
  const std::pair<const char*, ListStyle> styleButtons[] = {
      {"ButtonViewIcon", ListStyle::LargeIcons},
      {"ButtonViewSmallIcon", ListStyle::SmallIcons},
      {"ButtonViewList", ListStyle::List},
      {"ButtonViewReport", ListStyle::Details}};
  for (const auto& [name, style] : styleButtons) {
    connect(Action(QString::fromLatin1(name)), &QAction::triggered, this,
            [this, style = style] { SetListStyle(style); });
  }
  // The numbers are list columns as ArrangeBy takes them. They follow neither the menu's order nor
  // an unbroken count (name 0, size 1, date 2, type 5), so a change of the list's columns has to
  // be repeated here.
  const std::pair<const char*, int> arrange[] = {{"MenuArrangebyName", 0},
                                                 {"MenuArrangebySize", 1},
                                                 {"MenuArangebydate", 2},
                                                 {"MenuArrangebytype", 5}};
  for (const auto& [name, column] : arrange) {
    connect(Action(QString::fromLatin1(name)), &QAction::triggered, this,
            [this, column = column] { ArrangeBy(column); });
  }
  connect(Action("MenuArrangeDescendingOrder"), &QAction::triggered, this,
          [this] { ArrangeAscending(false); });
  connect(Action("MenuArrangeAscendingOrder"), &QAction::triggered, this,
          [this] { ArrangeAscending(true); });
}

// Arranges the actions made by BuildActions into the menu bar and the popup menu; apart from the
// submenus, no new commands arise here.
void TMainForm::BuildMenus() {
  // Appends actions by name in the given order; a null entry stands for a separator.
  const auto add = [this](QMenu* menu, std::initializer_list<const char*> names) {
    for (const char* name : names) {
      if (name == nullptr) {
        menu->addSeparator();
      } else {
        menu->addAction(Action(QString::fromLatin1(name)));
      }
    }
  };
  QMenu* object = menuBar()->addMenu(tr("&Object"));
  object->setObjectName(QStringLiteral("MenuObject"));
  add(object, {"MenuDrive", "MenuOpenImage", nullptr, "MenuRename", "MenuProperties"});
  // The submenu is added between two calls of add because entries appear in the order they are
  // added: it lands after Properties and before Save to.
  QMenu* viewAs = object->addMenu(tr("&View as..."));
  viewAs->setObjectName(QStringLiteral("MenuViewAs"));
  // A submenu has no row in the action table. Registering its menu action lets Action and Enable
  // reach it by name like the others.
  actions_[QStringLiteral("MenuViewAs")] = viewAs->menuAction();
  add(viewAs, {"MenuViewAsHex", "MenuViewAsText", "MenuViewAsPicture"});
  add(object, {"MenuSaveTo", nullptr, "MenuFind", nullptr, "MenuOptions", nullptr, "MenuExit"});

  QMenu* edit = menuBar()->addMenu(tr("&Edit"));
  edit->setObjectName(QStringLiteral("MenuEdit"));
  add(edit, {"MenuSelectAll", "MenuInvertselection"});

  QMenu* view = menuBar()->addMenu(tr("&View"));
  view->setObjectName(QStringLiteral("MenuView"));
  add(view, {"MenuToolbar", "MenuStatusbar", "MenuLargeIcons", "MenuSmallIcons", "MenuList",
             "MenuDetails", nullptr});
  QMenu* arrange = view->addMenu(tr("&Arrange items..."));
  arrange->setObjectName(QStringLiteral("MenuArrangeItems"));
  add(arrange, {"MenuArrangebyName", "MenuArangebydate", "MenuArrangebySize", "MenuArrangebytype",
                nullptr, "MenuArrangeDescendingOrder", "MenuArrangeAscendingOrder"});
  // Hiding the menu's own action takes View off the menu bar, while the actions in it stay
  // registered and can still be triggered from code.
  view->menuAction()->setVisible(false);

  QMenu* info = menuBar()->addMenu(tr("&Info"));
  info->setObjectName(QStringLiteral("MenuInfo"));
  add(info, {"MenuDrvInfo", nullptr, "MenuSysInfo"});
  info->menuAction()->setVisible(false);

  QMenu* tools = menuBar()->addMenu(tr("&Tools"));
  tools->setObjectName(QStringLiteral("MenuTools"));
  add(tools, {"MenuFindLostData"});

  QMenu* help = menuBar()->addMenu(tr("&Help"));
  help->setObjectName(QStringLiteral("MenuHelp"));
  add(help, {"MenuHelpTopic", nullptr, "MenuVestrandHomepage", nullptr, "MenuAbout"});
  Action("MenuHelpTopic")->setVisible(false);

  // The popup is not attached to the menu bar; the window owns it, and popup_ keeps it at hand for
  // the list's context menu.
  popup_ = new QMenu(this);
  popup_->setObjectName(QStringLiteral("PopupMenuBrowseFile"));
  add(popup_, {"PopupMenuSaveFileTo", nullptr, "PopupMenuProperties", "PopupMenuRename", nullptr,
               "PopupMenuViewAsHex", "PopupMenuViewAsText", "PopupMenuViewAsPicture"});
}

void TMainForm::BuildToolbar() {
  toolbar_ = addToolBar(QStringLiteral("Toolbar1"));
  toolbar_->setObjectName(QStringLiteral("Toolbar1"));
  toolbar_->setMovable(false);
  toolbar_->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
  toolbar_->setIconSize(QSize(40, 40));
  const std::pair<const char*, ToolPicture> buttons[] = {
      {"ButtonOpenDrive", ToolPicture::OpenDrive},
      {"ButtonSaveTo", ToolPicture::SaveTo},
      {"ButtonFind", ToolPicture::FindFiles},
      {"ButtonFindLostData", ToolPicture::FindLostData}};
  for (const auto& [name, picture] : buttons) {
    QAction* action = Action(QString::fromLatin1(name));
    action->setIcon(ToolbarPicture(picture));
    toolbar_->addAction(action);
    // The toolbar creates the button when the action is added, so it can only be fetched
    // afterwards. The fixed size keeps all buttons alike whatever the length of their captions.
    if (auto* button = qobject_cast<QToolButton*>(toolbar_->widgetForAction(action))) {
      button->setFixedSize(kToolButtonSide, kToolButtonSide);
    }
  }
  // The hidden buttons (parent folder, help, the four list styles) stay out of the toolbar; their
  // actions work all the same, Backspace in the list runs the parent folder command.
}

// Builds the two pages of the window, an empty one and the browser. The browser page holds a
// splitter with the tree on the left and, on the right, a stack of two views on one list model;
// each side has a caption panel on top.
void TMainForm::BuildBrowser() {
  notebook_ = new QStackedWidget(this);
  dummyPage_ = new QWidget(notebook_);
  dummyPage_->setObjectName(QStringLiteral("DummyPage"));
  browserPage_ = new QWidget(notebook_);
  browserPage_->setObjectName(QStringLiteral("BrowserPage"));
  notebook_->addWidget(dummyPage_);
  notebook_->addWidget(browserPage_);
  setCentralWidget(notebook_);

  auto* splitter = new QSplitter(Qt::Horizontal, browserPage_);
  splitter->setObjectName(QStringLiteral("Splitter1"));
  // Kept as a member because the window state functions save and restore its position.
  splitter_ = splitter;
  splitter->setHandleWidth(4);
  // Keeps the user from dragging either side down to nothing.
  splitter->setChildrenCollapsible(false);
  auto* left = new QWidget(splitter);
  auto* leftLayout = new QVBoxLayout(left);
  leftLayout->setContentsMargins(0, 0, 0, 0);
  leftLayout->setSpacing(0);
  treeStatus_ = MakePanel(left);
  treeStatus_->setObjectName(QStringLiteral("StatusBar3"));
  treeModel_ = new FolderTreeModel(this);
  tree_ = new QTreeView(left);
  tree_->setObjectName(QStringLiteral("TreeView"));
  tree_->setModel(treeModel_);
  tree_->setHeaderHidden(true);
  tree_->setIndentation(19);
  // F2 (the Rename command, or the edit key when the command is off) renames a folder node.
  tree_->setEditTriggers(QAbstractItemView::EditKeyPressed);
  tree_->setSelectionMode(QAbstractItemView::SingleSelection);
  // Lets the view measure a single row for all of them, which is valid only while every row has
  // the same height.
  tree_->setUniformRowHeights(true);
  leftLayout->addWidget(treeStatus_);
  leftLayout->addWidget(tree_);

  auto* right = new QWidget(splitter);
  auto* rightLayout = new QVBoxLayout(right);
  rightLayout->setContentsMargins(0, 0, 0, 0);
  rightLayout->setSpacing(0);
  folderStatus_ = MakePanel(right);
  folderStatus_->setObjectName(QStringLiteral("StatusBar2"));
  listModel_ = new ItemListModel(this);
  listStack_ = new QStackedWidget(right);
  list_ = new QTreeView(listStack_);
  list_->setObjectName(QStringLiteral("ListView1"));
  list_->setModel(listModel_);
  // The tree view serves as a flat table here, hence no branch marks and no expanding.
  list_->setRootIsDecorated(false);
  list_->setItemsExpandable(false);
  list_->setUniformRowHeights(true);
  list_->setAllColumnsShowFocus(true);
  list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  // No click or key starts editing by itself; RenameCommand calls edit() explicitly, which works
  // without a trigger. The icon view is set up the same way.
  list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  list_->setContextMenuPolicy(Qt::CustomContextMenu);
  list_->header()->setSectionsClickable(true);
  list_->header()->setSortIndicatorShown(true);
  // Agrees with the initial sortColumn_ (0) and sortAscending_ (true); the indicator only shows
  // the order and sorts nothing.
  list_->header()->setSortIndicator(0, Qt::AscendingOrder);
  // The last column takes the free width; the others fit their texts (ResetColumnWidths).
  list_->header()->setStretchLastSection(true);
  list_->header()->setMinimumSectionSize(24);
  iconList_ = new QListView(listStack_);
  iconList_->setObjectName(QStringLiteral("ListView1Icons"));
  iconList_->setModel(listModel_);
  // Must follow setModel, which gives the view a selection model of its own, and both views must
  // have the same model. Sharing keeps the selection when the style changes and lets commands work
  // through list_ alone.
  iconList_->setSelectionModel(list_->selectionModel());
  iconList_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  iconList_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  iconList_->setContextMenuPolicy(Qt::CustomContextMenu);
  iconList_->setResizeMode(QListView::Adjust);
  // The maker gets callbacks instead of fixed values: the open drive changes during the run, so
  // the way to read is asked for when needed, and the work runs inside a wrapper that controls the
  // prompts.
  thumbnails_ = new ThumbnailMaker(
      *listModel_, *iconList_, [this] { return CurrentReading(); },
      [this](const std::function<void()>& work) {
        // A picture nobody asked for must not ask about read errors: the file just gets none.
        prompts_.SetSilentReadErrorAnswer(disk::ReadErrorAnswer::Abort);
        work();
        // Ends the silent answer, so that read errors in later work can be put to the user again.
        prompts_.SetSilentReadErrorAnswer(std::nullopt);
      },
      this);
  listModel_->SetThumbnails(thumbnails_);
  // The first widget added becomes the current one, so the window starts with the detailed list,
  // in line with listStyle_.
  listStack_->addWidget(list_);
  listStack_->addWidget(iconList_);
  rightLayout->addWidget(folderStatus_);
  rightLayout->addWidget(listStack_);

  // The order fixes the indexes: the tree's side is 0 and the list's side is 1. The stretch factor
  // below therefore gives extra width to the list when the window grows.
  splitter->addWidget(left);
  splitter->addWidget(right);
  splitter->setStretchFactor(1, 1);
  // Starts with 180 for the tree and 640 - 180 = 460 for the list, the split of the default width.
  splitter->setSizes({kTreeWidth, 640 - kTreeWidth});
  auto* pageLayout = new QVBoxLayout(browserPage_);
  pageLayout->setContentsMargins(0, 0, 0, 0);
  pageLayout->addWidget(splitter);
}

void TMainForm::BuildStatusBar() {
  QStatusBar* bar = statusBar();
  bar->setObjectName(QStringLiteral("StatusBar1"));
  bar->setSizeGripEnabled(true);
  // Panel 0 takes what the other two leave; they are at least as wide as the design's panels
  // and grow with their texts, so nothing overlaps at any font size.
  const int widths[] = {0, 100, 150};
  // widths needs one entry for each element of statusPanels_. Only panel 0 gets a stretch factor,
  // so it alone takes the spare width.
  for (std::size_t i = 0; i < statusPanels_.size(); ++i) {
    statusPanels_[i] = MakePanel(bar);
    statusPanels_[i]->setMinimumWidth(widths[i]);
    bar->addWidget(statusPanels_[i], i == 0 ? 1 : 0);
  }
  // With the Ignored policy a long hint in panel 0 does not count as a width request, so it cannot
  // force the window wider.
  statusPanels_[0]->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
}

bool TMainForm::event(QEvent* event) {
  // The long part of a hint goes to panel 0 of the status bar; the next status update writes
  // the count back.
  if (event->type() == QEvent::StatusTip) {
    const QString tip = static_cast<QStatusTipEvent*>(event)->tip();
    // Qt sends an empty tip when the pointer leaves an action; the panel then keeps its text.
    if (!tip.isEmpty()) statusPanels_[0]->setText(tip);
    // Reporting the event as handled keeps QMainWindow from showing the tip as a temporary
    // message, which would cover the panels.
    return true;
  }
  return QMainWindow::event(event);
}

void TMainForm::resizeEvent(QResizeEvent* event) {
  QMainWindow::resizeEvent(event);
}

// On a first run the store has no values; the empty byte arrays are rejected by both restore
// calls, and the default size and split remain.
void TMainForm::RestoreWindowState() {
  const auto store = settings::OpenSettingsStore();
  store->beginGroup(QStringLiteral("Window"));
  (void)restoreGeometry(store->value(QStringLiteral("Geometry")).toByteArray());
  (void)splitter_->restoreState(store->value(QStringLiteral("Splitter")).toByteArray());
  store->endGroup();
}

// Group and key names must match those in RestoreWindowState. The destructor calls this while
// splitter_ still exists.
void TMainForm::StoreWindowState() const {
  const auto store = settings::OpenSettingsStore();
  store->beginGroup(QStringLiteral("Window"));
  store->setValue(QStringLiteral("Geometry"), saveGeometry());
  store->setValue(QStringLiteral("Splitter"), splitter_->saveState());
  store->endGroup();
}

void TMainForm::closeEvent(QCloseEvent* event) {
  engine_.Trace().DebugOut("application closed", 1);
  // The debug box was created without this window as its owner, so it is hidden explicitly here.
  debugBox_->SetBoxVisible(false);
  QMainWindow::closeEvent(event);
}

QString TMainForm::StatusText(int panel) const {
  // Panels 0 to 2 exist; any other number gives an empty string. The negative case is tested
  // first, before the cast to an unsigned type.
  if (panel < 0 || static_cast<std::size_t>(panel) >= statusPanels_.size()) return {};
  return statusPanels_[static_cast<std::size_t>(panel)]->text();
}

QString TMainForm::FolderStatusText() const {
  return folderStatus_->text();
}
QString TMainForm::TreeStatusText() const {
  return treeStatus_->text();
}

}  // namespace vestrand::ui
