// SPDX-License-Identifier: MIT
// TMainWin: menus, toolbar, the File operations and history, tools, and the run control.
#include "ide/main_window.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QFontDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPrintDialog>
#include <QRegularExpression>
#include <QScreen>
#include <QStandardPaths>
#include <QStyle>
#include <QTimer>
#include <QToolButton>

#include "dialogs/error_dialog.h"
#include "ide/check_marks.h"
#include "ide/check_window.h"
#include "ide/dialog_editor_command.h"
#include "ide/preferences_dialog.h"
#include "ide/save_question.h"
#include "ide/script_window.h"
#include "ide/splash_screen.h"
#include "ide/tool_programs.h"
#include "ide/toolbar_glyphs.h"
#include "ide/watch_window.h"
#include "platform/file_system.h"
#include "platform/gui/message_box.h"
#include "platform/gui/settings_store.h"

namespace {

const QString& kUntitled = ScriptDocument::kUntitled;
const QString kScriptFilter = QStringLiteral("Script Files (*.gvc);;All files (*)");
// Windows message box styles: 4 asks for Yes and No buttons, 32 for the question icon and 48 below
// for the exclamation icon. The answer to a Yes/No box is compared with 6, the Windows number for
// Yes.
constexpr int kYesNoQuestion = 4 + 32;
constexpr int kExclamation = 48;

}  // namespace

IdePrompts IdePrompts::Desktop() {
    IdePrompts prompts;
    prompts.messageBox = [](const QString& title, const QString& text, int flags) {
        // kNoEscape is the environment's own flag and no Windows style, so it picks the other box
        // and is taken out of the flags before they are passed on.
        if ((flags & kNoEscape) != 0) return AskYesNo(title, text, flags & ~kNoEscape);
        return platform::ShowMessageBox(title, text, flags);
    };
    prompts.execDialog = [](QDialog& dialog) { return dialog.exec(); };
    prompts.openFileName = [](QWidget* parent, const QString& title, const QString& start,
                              const QStringList& history, QString& path) {
        QFileDialog dialog(parent, title, start, kScriptFilter);
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setFileMode(QFileDialog::ExistingFile);
        dialog.setDefaultSuffix(QStringLiteral("gvc"));
        dialog.setHistory(history);
        // A cancelled dialog leaves path as the caller gave it; it is written only after an
        // accepted choice.
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
        path = dialog.selectedFiles().first();
        return true;
    };
    prompts.saveFileName = [](QWidget* parent, const QString& title, const QString& start,
                              QString& path) {
        QFileDialog dialog(parent, title, start, kScriptFilter);
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        // A name typed without an extension gets this one: "backup" is returned as "backup.gvc".
        dialog.setDefaultSuffix(QStringLiteral("gvc"));
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
        path = dialog.selectedFiles().first();
        return true;
    };
    return prompts;
}

TMainWin::TMainWin(SettingsStore& settings, ExternalTools tools, IdePrompts prompts,
                   QStringList arguments)
    : settings_(settings),
      tools_(std::move(tools)),
      prompts_(std::move(prompts)),
      arguments_(std::move(arguments)),
      run_(std::make_unique<RunControl>(*this)),
      session_(std::make_unique<RunSession>(*run_)) {
    setObjectName(QStringLiteral("TMainWin"));
    setWindowTitle(QStringLiteral("Visual Grovane"));
    setWindowIcon(ToolbarGlyph(ToolbarIcon::Program));

    // The script window comes first because the menus and the toolbar below take their Edit
    // actions from it. BuildMenus must in turn run before BuildToolbar, whose buttons show the
    // menu actions, and before ApplyGeometryRule, which measures the menu bar.
    scriptWin_ = new TScriptWin(settings_, tools_, prompts_);
    scriptWin_->setWindowIcon(windowIcon());
    // The engine follows the document's line edits, so a paused run, its returns and its
    // breakpoints stay on their script lines.
    ScriptDocument& document = scriptWin_->Document();
    connect(&document, &ScriptDocument::linesInserted, this,
            [this](int at, int count) { run_->LinesInserted(at, count); });
    connect(&document, &ScriptDocument::linesRemoved, this,
            [this](int at, int count) { run_->LinesRemoved(at, count); });
    // A whole new text makes the old line numbers meaningless, so the breakpoints go. The question
    // about a change on disk may be asked again for the new text.
    connect(&document, &ScriptDocument::textReset, this, [this] {
        session_->ClearBreakpoints();
        diskChangeAsked_ = false;
        WatchScriptFile();
    });
    connect(&document, &ScriptDocument::pathChanged, this, [this] { WatchScriptFile(); });
    scriptWin_->lineBreakpointClicked = [this](int line) { ToggleLineBreakpoint(line); };
    fileWatcher_ = new QFileSystemWatcher(this);
    connect(fileWatcher_, &QFileSystemWatcher::fileChanged, this, [this] {
        // An editor that saves by replacing the file reports it gone first.
        QTimer::singleShot(100, this, [this] {
            // QFileSystemWatcher drops a path once its file is removed or replaced, so the file is
            // added again before it is compared with the document.
            WatchScriptFile();
            CheckFileOnDisk();
        });
    });
    BuildMenus();
    BuildToolbar();
    ApplyGeometryRule();
    connect(session_.get(), &RunSession::stateChanged, this, &TMainWin::ApplyRunState);
    connect(session_.get(), &RunSession::starting, this, [this](bool trace) {
        // The mark of the last run's error goes as soon as a new run starts. The windows are put
        // away when minOnRun_ is set and the run is not a trace.
        scriptWin_->SetErrorLine(-1);
        if (!trace && minOnRun_) MinimizeForRun();
    });
    connect(session_.get(), &RunSession::ended, this, &TMainWin::ScriptEnded);
    connect(session_.get(), &RunSession::unexpected, this, &TMainWin::AppException);
    // No state change has been signalled yet, so the commands get their first enabled states here.
    ApplyRunState(session_->Current());
    // Alt and a letter in the script window or the debug window open the strip's menus.
    qApp->installEventFilter(this);

    // The strip goes to the top left corner when no position was stored.
    if (!settings_.ReadFormPos(settings::kMainWindow, *this)) move(0, 0);
    // Without a stored placement the script window sits below the strip.
    // The frames are not known before the windows are shown: room for the strip's title bar.
    if (!settings_.HasPlacement(settings::kScriptWindow)) {
        // With the strip at y 0, 67 pixels high, and a title bar of 24, the script window's top is
        // 0 + 67 + 30 = 97.
        const int caption = style()->pixelMetric(QStyle::PM_TitleBarHeight) + 6;
        scriptWin_->move(x(), y() + height() + caption);
    }
    // These values are read once here and then kept up to date by the Follow calls below, so the
    // code that uses them reads the fields and not the settings.
    minOnRun_ = settings_.IsOn(settings::kMinimiseOnRun);
    dbList_ = settings_.IsOn(settings::kDebugLists);
    dbOnTop_ = settings_.IsOn(settings::kDebugOnTop);
    // Preferences apply through the settings.
    settings_.Follow(settings::kMinimiseOnRun, this, [this](int32_t v) { minOnRun_ = v != 0; });
    settings_.Follow(settings::kDebugLists, this, [this](int32_t v) { dbList_ = v != 0; });
    settings_.Follow(settings::kDebugOnTop, this, [this](int32_t v) { dbOnTop_ = v != 0; });
    LoadUserTools();
    // The stored history is numbered from 0 and ends at the first empty entry. A file that no
    // longer exists is left out, but the entries after it are still read.
    for (int n = 0;; ++n) {
        const QString path = QString::fromStdString(settings_.Read(settings::HistoryEntry(n)));
        if (path.isEmpty()) break;
        if (QFileInfo::exists(path)) history_.append(path);
    }
}

TMainWin::~TMainWin() {
    // The filter looks at scriptWin_ and watchWin_, so it is taken off before either window is
    // deleted.
    qApp->removeEventFilter(this);
    // The debug window was built on *run_, so it goes before run_ does.
    delete watchWin_;
    for (int n = 0; n < history_.size(); ++n)
        settings_.Write(settings::HistoryEntry(n), history_[n].toStdString());
    settings_.WriteFormPos(settings::kMainWindow, *this);
    // The engine (and a paused run's dialog) goes before the windows it reports to.
    session_.reset();
    // The session was built on this RunControl, so it is released first and the engine after it.
    run_.reset();
    delete scriptWin_;
}

// --- Building ---------------------------------------------------------------------------

QAction* TMainWin::Command(QMenu* menu, const QString& text, const QKeySequence& key,
                           StateSet enabledIn, std::function<void()> handler) {
    // Makes a command, its shortcut and its handler in one step. The action belongs to the main
    // window, so it exists even when menu is null and it is shown in no menu.
    auto* action = new QAction(text, this);
    if (!key.isEmpty()) action->setShortcut(key);
    action->setIconVisibleInMenu(false);
    // The Run menu's keys work whichever window of the environment is active.
    if (menu != nullptr && menu == runMenu_) action->setShortcutContext(Qt::ApplicationShortcut);
    connect(action, &QAction::triggered, this, [handler = std::move(handler)] { handler(); });
    if (menu != nullptr) menu->addAction(action);
    // Registering the action with its states is what lets ApplyRunState enable and disable it; an
    // action added straight to a menu keeps its enabled state through a run.
    commands_.emplace_back(action, enabledIn);
    return action;
}

void TMainWin::BuildMenus() {
    using S = RunSession::State;
    // A set of run states is a mask joined with |, and a command is enabled while its mask holds
    // the current state. While a run is paused, for example, Save, Run and Continue are enabled
    // and Stop is not.
    constexpr StateSet always = In(S::NoScript) | In(S::Idle) | In(S::Running) | In(S::Paused);
    constexpr StateSet inUse = In(S::Idle) | In(S::Running) | In(S::Paused);
    constexpr StateSet startable = In(S::Idle) | In(S::Paused);
    constexpr StateSet paused = In(S::Paused);
    constexpr StateSet running = In(S::Running);

    QMenuBar* bar = menuBar();
    fileMenu_ = bar->addMenu(QStringLiteral("&File"));
    QMenu* newMenu = fileMenu_->addMenu(QStringLiteral("&New"));
    // One line per command: menu, caption, key, the run states it is enabled in, handler.
    actNewScript = Command(newMenu, QStringLiteral("&Script program"), Qt::CTRL | Qt::Key_N, always,
                           [this] { NewScript(false); });
    actNewWizard =
        Command(newMenu, QStringLiteral("&Dialog Wizard"), {}, always, [this] { NewScript(true); });
    actOpen = Command(fileMenu_, QStringLiteral("&Open..."), Qt::CTRL | Qt::Key_O, always,
                      [this] { Open(); });
    actSave = Command(fileMenu_, QStringLiteral("&Save"), Qt::CTRL | Qt::Key_S, inUse,
                      [this] { Save(); });
    actSaveAs = Command(fileMenu_, QStringLiteral("Save &As..."), {}, inUse, [this] { SaveAs(); });
    fileMenu_->addSeparator();
    actPrint = Command(fileMenu_, QStringLiteral("&Print"), {}, inUse, [this] { Print(); });
    actPrintSetup =
        Command(fileMenu_, QStringLiteral("P&rint Setup..."), {}, always, [this] { PrintSetup(); });
    // Marks the place of the recent files: UpdateHistoryMenu puts them between this separator and
    // Exit.
    historySeparator_ = fileMenu_->addSeparator();
    actExit = Command(fileMenu_, QStringLiteral("E&xit"), Qt::ALT | Qt::Key_X, always,
                      [this] { close(); });
    // The action is made in either case and hidden without its tool, so actNewWizard can be used
    // without a null test.
    actNewWizard->setVisible(static_cast<bool>(tools_.dialogWizard));

    bar->addMenu(scriptWin_->EditMenu());

    // runMenu_ must be set before the first Run command is made, because Command() compares its
    // menu with it to decide which shortcuts work in all windows.
    runMenu_ = bar->addMenu(QStringLiteral("&Run"));
    actRun = Command(runMenu_, QStringLiteral("&Run"), Qt::Key_F9, startable,
                     [this] { RunHandler(RunKind::Run); });
    actTrace = Command(runMenu_, QStringLiteral("&Trace"), Qt::SHIFT | Qt::Key_F9, startable,
                       [this] { RunHandler(RunKind::Trace); });
    actStop = Command(runMenu_, QStringLiteral("&Stop"), Qt::CTRL | Qt::Key_F2, running,
                      [this] { Stop(); });
    actContinue = Command(runMenu_, QStringLiteral("&Continue"), Qt::CTRL | Qt::Key_F9, paused,
                          [this] { RunHandler(RunKind::Continue); });
    actStep = Command(runMenu_, QStringLiteral("S&ingle Step"), Qt::Key_F8, startable,
                      [this] { RunHandler(RunKind::Step); });
    actReset = Command(runMenu_, QStringLiteral("R&eset"), {}, paused, [this] { Reset(); });
    actRunToCursor = Command(runMenu_, QStringLiteral("Run to C&ursor"), Qt::Key_F4, startable,
                             [this] { RunHandler(RunKind::RunToCursor); });
    actCheckScript = Command(runMenu_, QStringLiteral("Chec&k Script"), Qt::Key_F7, inUse,
                             [this] { ShowCheckWindow(); });
    runMenu_->addSeparator();
    actDebugWindow = Command(runMenu_, QStringLiteral("Debug &Window"), Qt::Key_F6, inUse,
                             [this] { ToggleDebugWindow(); });
    // Qt flips a checkable action before it sends triggered, so ToggleDebugWindow reads the state
    // the user has just asked for.
    actDebugWindow->setCheckable(true);
    actCommandLine =
        Command(runMenu_, QStringLiteral("C&ommand Line"), {}, always, [this] { CommandLine(); });
    QAction* exeSeparator = runMenu_->addSeparator();
    actCreateExe = Command(runMenu_, QStringLiteral("Create E&XE"), {}, inUse, [this] {
        if (tools_.createExe) tools_.createExe(this, scriptWin_->Caption());
    });
    exeSeparator->setVisible(static_cast<bool>(tools_.createExe));
    actCreateExe->setVisible(static_cast<bool>(tools_.createExe));
    // The Run menu stays out of the menu bar until ScriptOpened shows it.
    runMenu_->menuAction()->setVisible(false);
    // The File keys work whichever window of the environment is active, as the Run
    // menu's do.
    for (QAction* a : {actNewScript, actOpen, actSave})
        a->setShortcutContext(Qt::ApplicationShortcut);
    // Edit > Search and its toolbar button are there once a script is in use.
    commands_.emplace_back(scriptWin_->actSearch, inUse);

    QMenu* options = bar->addMenu(QStringLiteral("&Options"));
    actPreferences =
        Command(options, QStringLiteral("&Preferences ..."), {}, always, [this] { Preferences(); });

    toolsMenu_ = bar->addMenu(QStringLiteral("&Tools"));
    if (tools_.windowSpy)
        toolsMenu_->addAction(QStringLiteral("Window &Spy"), this, [this] { tools_.windowSpy(); });
    if (tools_.iconEditor)
        toolsMenu_->addAction(QStringLiteral("&Icon Editor"), this,
                              [this] { tools_.iconEditor(this); });
    toolsMenu_->addAction(QStringLiteral("&Bitmap Editor"), this, &TMainWin::BitmapEditor);
    // No document is passed, so the designed dialog goes into the script window's line buffer,
    // where Paste Dialog finds it, and the script is not touched.
    actDialogEditor = toolsMenu_->addAction(QStringLiteral("&Dialog Editor"), this, [this] {
        RunDialogEditor(this, tools_.dialogEditor, scriptWin_->DialogLineBuffer(), nullptr, -1);
    });
    actDialogEditor->setVisible(static_cast<bool>(tools_.dialogEditor));
    toolsSeparator_ = toolsMenu_->addSeparator();
    actAddInTools =
        toolsMenu_->addAction(QStringLiteral("&Add-in Tools..."), this, &TMainWin::AddInTools);
    // The tool manager is a packaged script of its own; without it the entry is left out.
    const bool toolManager = !ToolPath(QStringLiteral("ToolMgr")).isEmpty();
    toolsSeparator_->setVisible(toolManager);
    actAddInTools->setVisible(toolManager);
    // Whether a script's dialog is showing is not one of the run states, so this is asked anew
    // each time the menu opens.
    connect(toolsMenu_, &QMenu::aboutToShow, this,
            [this] { actDialogEditor->setEnabled(!run_->DialogShowing()); });

    helpMenu_ = bar->addMenu(QStringLiteral("&Help"));
    // Without the hook no Contents action is made, and BuildToolbar then hides the button that
    // would have shown it.
    if (tools_.helpContents)
        actHelpContents = Command(helpMenu_, QStringLiteral("&Contents"), Qt::Key_F1, always,
                                  [this] { tools_.helpContents(); });
    if (tools_.helpTopic) {
        helpMenu_->addAction(QStringLiteral("Command &Reference"), this,
                             [this] { tools_.helpTopic(QStringLiteral("cmdref")); });
        helpMenu_->addAction(QStringLiteral("&Function Reference"), this,
                             [this] { tools_.helpTopic(QStringLiteral("funcref")); });
    }
    if (tools_.helpSearch)
        actHelpSearch = Command(helpMenu_, QStringLiteral("&Search for Help On..."),
                                Qt::CTRL | Qt::Key_F1, always, [this] {
                                    // A selection of 1 to 15 characters is taken as the word to
                                    // look up: "SUBSTR" is passed on, while an empty selection or
                                    // a passage of 40 characters opens the search without a key.
                                    const QString selected = scriptWin_->Editor()->selectedText();
                                    tools_.helpSearch(selected.size() >= 1 && selected.size() <= 15
                                                          ? selected
                                                          : QString());
                                });
    if (!ToolPath(QStringLiteral("TipOfDay")).isEmpty())
        helpMenu_->addAction(QStringLiteral("Tip of the Day"), this,
                             [this] { RunToolThroughRuntime(QStringLiteral("TipOfDay"), false); });
    if (tools_.helpTutorial)
        helpMenu_->addAction(QStringLiteral("&Tutorial"), this, [this] { tools_.helpTutorial(); });
    if (tools_.helpOnHelp)
        helpMenu_->addAction(QStringLiteral("&How to Use Help"), this,
                             [this] { tools_.helpOnHelp(); });
    // The separator is added when at least one entry stands above About, so the menu never begins
    // with a line.
    if (!helpMenu_->isEmpty()) helpMenu_->addSeparator();
    actAbout = helpMenu_->addAction(QStringLiteral("&About..."), this, &TMainWin::ShowAbout);
}

namespace {

// A menu text as a name to be read: without its & marks and the dots of a command that asks.
QString AccessibleCommandName(QString text) {
    // Removes each & that no other & follows, so "&Open..." becomes "Open...". Of a doubled &, the
    // second goes and the first stays: "A && B" ends as "A & B".
    text.remove(QRegularExpression(QStringLiteral("&(?!&)")));
    text.replace(QStringLiteral("&&"), QStringLiteral("&"));
    // "Open..." becomes "Open"; the trim below also takes the space left over from "Preferences
    // ...".
    if (text.endsWith(QStringLiteral("..."))) text.chop(3);
    return text.trimmed();
}

}  // namespace

void TMainWin::BuildToolbar() {
    auto* panel = new QFrame;
    panel->setObjectName(QStringLiteral("ToolbarPanel"));
    panel->setAccessibleName(QStringLiteral("Toolbar"));
    panel->setAccessibleDescription(QStringLiteral("The commands used most, as buttons"));
    panel->setFrameShape(QFrame::Panel);
    panel->setFrameShadow(QFrame::Raised);
    panel->setMinimumHeight(36);
    auto* row = new QHBoxLayout(panel);
    row->setContentsMargins(4, 4, 4, 4);
    row->setSpacing(0);
    // Each button is a view of its command's action: same handler, same enabled state.
    auto button = [&](QAction* action, ToolbarIcon glyph, const char* hint) {
        auto* b = new QToolButton(panel);
        // A null action stands for a tool that is not there. The caller still gets a valid button,
        // but it is hidden and never joins the row, so it leaves no hole among the others.
        if (action == nullptr) {
            b->setVisible(false);
            return b;
        }
        action->setIcon(ToolbarGlyph(glyph));
        // Remembered so that changeEvent can draw the icon again when the palette changes.
        toolbarGlyphs_.emplace_back(action, glyph);
        // The hint is set on the action because a tool button takes its tooltip from its default
        // action.
        action->setToolTip(QString::fromLatin1(hint));
        b->setDefaultAction(action);
        // A screen reader names the button by its hint and describes it by the menu
        // command it stands for, with its key.
        b->setAccessibleName(QString::fromLatin1(hint));
        // For Save this gives "The menu command Save (Ctrl+S)"; a command without a shortcut gets
        // no brackets.
        QString description =
            QStringLiteral("The menu command ") + AccessibleCommandName(action->text());
        if (!action->shortcut().isEmpty())
            description +=
                QStringLiteral(" (%1)").arg(action->shortcut().toString(QKeySequence::NativeText));
        b->setAccessibleDescription(description);
        b->setIconSize(QSize(20, 20));
        b->setFixedSize(25, 25);
        b->setAutoRaise(true);
        row->addWidget(b);
        return b;
    };
    auto gap = [&] { row->addSpacing(8); };
    NewBtn = button(actNewScript, ToolbarIcon::New, "New File");
    OpenBtn = button(actOpen, ToolbarIcon::Open, "Open File");
    SaveBtn = button(actSave, ToolbarIcon::Save, "Save File");
    PrintBtn = button(actPrint, ToolbarIcon::Print, "Print File");
    gap();
    // Cut, Copy and Paste belong to the script window and are not in commands_, so ApplyRunState
    // leaves their enabled state alone.
    CutBtn = button(scriptWin_->actCut, ToolbarIcon::Cut, "Cut text");
    CopyBtn = button(scriptWin_->actCopy, ToolbarIcon::Copy, "Copy text");
    PasteBtn = button(scriptWin_->actPaste, ToolbarIcon::Paste, "Paste text");
    gap();
    SearchBtn = button(scriptWin_->actSearch, ToolbarIcon::Search, "Search text");
    gap();
    RunBtn = button(actRun, ToolbarIcon::Run, "Run");
    TraceBtn = button(actTrace, ToolbarIcon::Trace, "Trace");
    ContinueBtn = button(actContinue, ToolbarIcon::Continue, "Continue");
    StopBtn = button(actStop, ToolbarIcon::Stop, "Stop");
    StepBtn = button(actStep, ToolbarIcon::Step, "Single Step");
    gap();
    WatchBtn = button(actDebugWindow, ToolbarIcon::Watch, "Show Debug Window");
    gap();
    // Unlike the help actions, actCreateExe is made even without its tool, so the hook is tested
    // here to pass null and hide the button.
    MakeEXEBtn =
        button(tools_.createExe ? actCreateExe : nullptr, ToolbarIcon::MakeExe, "Create EXE file");
    gap();
    HelpBtn = button(actHelpContents, ToolbarIcon::Help, "Help Contents");
    HelpSrchBtn = button(actHelpSearch, ToolbarIcon::HelpSearch, "Search Help");
    row->addStretch(1);
    setCentralWidget(panel);
}

// The strip's height is fixed: the menu bar, the 36-pixel toolbar and its frame (45 in
// all at up to 100 dots per inch, 56 above); its width runs from 640 to the screen's.
void TMainWin::ApplyGeometryRule() {
    QScreen* screen = QGuiApplication::primaryScreen();
    // The real density counts the scale factor in: 96 logical dots at a ratio of 2 make 192, which
    // takes the larger base of 56. Without a screen 96 is assumed.
    const double dpi =
        screen != nullptr ? screen->logicalDotsPerInch() * screen->devicePixelRatio() : 96;
    const int base = dpi <= 100 ? 45 : 56;
    const int height = menuBar()->sizeHint().height() + base;
    const int screenWidth = screen != nullptr ? screen->availableGeometry().width() : 1024;
    // With a menu bar of 22 pixels at 96 dots per inch the strip is 22 + 45 = 67 pixels high.
    setFixedHeight(height);
    // On a screen narrower than 640 the minimum falls to the screen's width, while the maximum
    // stays at 640 or more, so the minimum cannot pass the maximum. A screen of 1920 gives a range
    // of 640 to 1920 and a starting width of 720.
    setMinimumWidth(std::min(640, screenWidth));
    setMaximumWidth(std::max(640, screenWidth));
    resize(std::min(std::max(640, screenWidth), 720), height);
}

// --- Messages -----------------------------------------------------------------------------

int TMainWin::Message(const QString& text, int flags) {
    // Without a message box hook the result is 1, the Windows number for OK. Callers that ask a
    // Yes/No question compare with 6, so for them this counts as not Yes.
    int result = prompts_.messageBox ? prompts_.messageBox(windowTitle(), text, flags) : 1;
    // Window messages are served during this pause, so other handlers can run before Message
    // returns. A caller whose work must not be entered twice needs a guard, as CheckFileOnDisk
    // has.
    if (prompts_.messagePauseMs > 0) run_->PumpMessagesFor(prompts_.messagePauseMs);
    return result;
}

int TMainWin::ExecDialog(QDialog& dialog) {
    // Dialogs shown through here can be answered by the execDialog hook instead of a person.
    return prompts_.execDialog ? prompts_.execDialog(dialog) : dialog.exec();
}

int TMainWin::ScriptMessage(const QString& title, const QString& text, int flags) {
    // A script's box is dismissed as scripts expect; the environment's own flag is not
    // theirs to give.
    flags &= ~kNoEscape;
    return prompts_.messageBox ? prompts_.messageBox(title, text, flags) : 1;
}

// --- Showing, closing ---------------------------------------------------------------------

void TMainWin::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // A show event also comes when the window returns after a run. The scriptInUse_ test keeps the
    // start-up argument from being loaded again over the script in use. The first argument is the
    // one that is opened.
    if (!scriptInUse_ && !arguments_.isEmpty() && QFileInfo(arguments_.first()).isFile())
        OpenPath(arguments_.first());
    UpdateHistoryMenu();
}

void TMainWin::changeEvent(QEvent* event) {
    // A dark theme chosen while the environment runs: the glyphs are drawn again in its colours.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ApplicationPaletteChange)
        for (const auto& [action, glyph] : toolbarGlyphs_)
            action->setIcon(ToolbarGlyph(glyph));
    QMainWindow::changeEvent(event);
}

bool TMainWin::eventFilter(QObject* watched, QEvent* event) {
    // The filter is installed on the application and so sees the events of all its objects. The
    // widget test must come before the cast, since key presses also pass through objects that are
    // no widgets.
    if (event->type() == QEvent::KeyPress && watched->isWidgetType()) {
        QWidget* window = static_cast<QWidget*>(watched)->window();
        if (window == scriptWin_ || (watchWin_ != nullptr && window == watchWin_.data()))
            if (OpenMenuFor(static_cast<QKeyEvent*>(event))) return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

// Alt and a letter that no shortcut of the window took: the strip's menu with that
// accelerator opens, or the strip's command with that key runs (Alt+X). The key never
// reaches the text, so a menu key cannot type its letter into the script.
bool TMainWin::OpenMenuFor(QKeyEvent* key) {
    // The keypad flag is ignored. Alt alone or Alt with Shift goes on; a combination with Ctrl is
    // left to the window that has the focus.
    const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
    if (mods != Qt::AltModifier && mods != (Qt::AltModifier | Qt::ShiftModifier)) return false;
    if (key->key() < Qt::Key_A || key->key() > Qt::Key_Z) return false;
    // Built without Shift, so Alt+Shift+X finds the same command as Alt+X.
    const QKeySequence pressed(Qt::ALT | Qt::Key(key->key()));
    for (const auto& [action, enabledIn] : commands_)
        if (action->shortcut() == pressed) {
            // A disabled command does nothing, but its key is still used up and does not go on to
            // the menus below.
            if (action->isEnabled()) action->trigger();
            return true;
        }
    // The letter keys are numbered in a row, so the distance from A gives the letter: R is 17
    // after A, which matches the mark in "&Run".
    const QChar letter = QChar(u'A' + (key->key() - Qt::Key_A));
    for (QAction* menu : menuBar()->actions()) {
        const QString text = menu->text();
        const qsizetype amp = text.indexOf(QLatin1Char('&'));
        // Skips hidden menus, such as Run before a script is open, and titles with no letter after
        // the &.
        if (!menu->isVisible() || amp < 0 || amp + 1 >= text.size()) continue;
        if (text[amp + 1].toUpper() != letter) continue;
        // The strip must be the active window before its menu bar can take the keys that follow.
        raise();
        activateWindow();
        menuBar()->setActiveAction(menu);
        return true;
    }
    // Alt with a letter that matches nothing is used up too.
    return true;
}

void TMainWin::WatchScriptFile() {
    // The document's signals are connected before the watcher is made, so this can be reached
    // while there is none.
    if (fileWatcher_ == nullptr) return;
    const QStringList watched = fileWatcher_->files();
    const QString path = scriptWin_->Document().Path();
    // At most the current script is watched: a path left from an earlier script is removed first.
    if (!watched.isEmpty() && (watched.size() > 1 || watched.first() != path))
        fileWatcher_->removePaths(watched);
    // An untitled script or a file that does not exist yet is not watched; Save calls this again
    // once the file is there. The contains test keeps a path from being added twice.
    if (!path.isEmpty() && QFileInfo(path).isFile() && !fileWatcher_->files().contains(path))
        fileWatcher_->addPath(path);
}

void TMainWin::CheckFileOnDisk() {
    ScriptDocument& document = scriptWin_->Document();
    // The question below serves window messages, so a second change on disk can bring control back
    // here while it is open; askingAboutDisk_ ends that inner call. A change during a run waits,
    // and RunHandler looks again when the run is over.
    if (askingAboutDisk_ || IsRunning() || !document.ChangedOnDisk()) return;
    // A script without edits of its own is read again without a question, since nothing typed can
    // be lost.
    if (document.Modified()) {
        // Asked once: until the script is saved or read again, its edits are the user's.
        if (diskChangeAsked_) return;
        diskChangeAsked_ = true;
        askingAboutDisk_ = true;
        const int answer =
            Message(document.Path() + QStringLiteral(" has changed on disk.\nRead it again and "
                                                     "lose the changes made here?"),
                    kYesNoQuestion);
        askingAboutDisk_ = false;
        // After any answer but Yes the edits stay. diskChangeAsked_ then keeps the question away
        // until a save or a new text clears it.
        if (answer != 6) return;
    }
    QString reason;
    if (!document.Reload(&reason)) {
        Message(QStringLiteral("Cannot open ") + document.Path() + QStringLiteral(": ") + reason,
                kExclamation);
        return;
    }
    // The run's lines are gone with the old text: a paused run starts again.
    if (session_->Current() == RunSession::State::Paused) session_->Reset(commandParameters_);
    scriptWin_->UpdateCursorPosn();
}

void TMainWin::closeEvent(QCloseEvent* event) {
    // The question comes while the windows are still visible. It has no Cancel, so closing goes on
    // after either answer.
    QuerySave();
    // The script joins history_ here because the destructor, which writes the history to the
    // settings, runs later.
    PushCurrentScript();
    // A run that is still going ends with the program, without a report.
    closing_ = true;
    // closing_ is set before the stop is asked for, because the stopped run reaches ScriptEnded,
    // which shows its dialog only while closing_ is false.
    if (run_->Running()) run_->RequestStop();
    if (watchWin_ != nullptr) watchWin_->hide();
    scriptWin_->hide();
    event->accept();
    emit closed();
}

void TMainWin::TipOfDay() {
    // The tip is shown while this setting is empty; any stored value turns it off.
    if (settings_.Read(settings::kShowTip).empty())
        RunToolThroughRuntime(QStringLiteral("TipOfDay"), false);
}

// --- File ---------------------------------------------------------------------------------

QString TMainWin::ScriptCaption() {
    return scriptWin_->Caption();
}

void TMainWin::ScriptOpened() {
    runMenu_->menuAction()->setVisible(true);
    scriptWin_->showNormal();
    scriptWin_->UpdateCursorPosn();
    scriptWin_->show();
    scriptInUse_ = true;
    // Command line parameters belong to the script they were given for, so a newly opened one
    // starts with none.
    commandParameters_.clear();
    session_->ScriptOpened(commandParameters_);
    // The state was Idle already when a script was in use: the controls follow anyway.
    ApplyRunState(session_->Current());
    if (DebugWindowShown()) RefreshDebugWindow();
}

void TMainWin::QuerySave() {
    if (scriptWin_->Modified()) {
        // Yes or No: the question has no Cancel, so Escape and the close box leave it open.
        const int answer =
            Message(scriptWin_->Caption() + QStringLiteral(" has changed.\nSave changes?"),
                    kYesNoQuestion | kNoEscape);
        // After No the edits are still in the editor, and the caller decides what becomes of them.
        if (answer == 6) Save();
    }
    scriptWin_->UpdateCursorPosn();
}

void TMainWin::PushCurrentScript() {
    const QString caption = scriptWin_->Caption();
    // An untitled script has no file to come back to, so it never enters the history. The prepend
    // makes no test for duplicates: UpdateHistoryMenu keeps the current script out of the list, so
    // it is not there yet when it is pushed.
    if (caption.compare(kUntitled, Qt::CaseInsensitive) != 0) history_.prepend(caption);
}

void TMainWin::NewScript(bool wizard) {
    QuerySave();
    // PushCurrentScript reads the caption, so it must run before the caption is changed to the
    // untitled one.
    PushCurrentScript();
    scriptWin_->SetCaption(kUntitled);
    scriptWin_->Clear();
    if (wizard && tools_.dialogWizard) {
        scriptWin_->DialogLineBuffer().clear();
        std::vector<QString> script;
        // When the wizard is cancelled, the new script simply stays empty.
        if (tools_.dialogWizard(this, script)) {
            script.emplace_back();  // every line ends with a line break
            scriptWin_->Document().ReplaceLines(0, scriptWin_->LineCount(), script);
        }
    }
    ScriptOpened();
    UpdateHistoryMenu();
}

bool TMainWin::OpenPath(const QString& given) {
    // A script is known by its full path, so that the history finds it from any folder.
    const QString path =
        given.isEmpty() ? given : QDir::cleanPath(QFileInfo(given).absoluteFilePath());
    QString reason;
    const QString previous = scriptWin_->Caption();
    // The caption changes before loading and is put back on failure, so after a failed open the
    // window again names the script it had.
    scriptWin_->SetCaption(path);
    if (!scriptWin_->LoadFile(path, &reason)) {
        scriptWin_->SetCaption(previous);
        Message(QStringLiteral("Cannot open ") + path + QStringLiteral(": ") + reason,
                kExclamation);
        return false;
    }
    ScriptOpened();
    return true;
}

void TMainWin::Open() {
    QuerySave();
    // Copied before the current script is pushed, so the dialog's history does not offer the file
    // that is already open.
    const QStringList history = history_;
    // Pushed before the outcome is known. If the dialog is cancelled or the file cannot be opened,
    // the caption is unchanged and UpdateHistoryMenu takes the entry out again.
    PushCurrentScript();
    QString chosen;
    const QString start = lastOpenName_.isEmpty() ? QDir::currentPath() : lastOpenName_;
    if (prompts_.openFileName &&
        prompts_.openFileName(this, QStringLiteral("Open Script"), start, history, chosen)) {
        lastOpenName_ = chosen;
        OpenPath(chosen);
    }
    UpdateHistoryMenu();
}

void TMainWin::Save() {
    ScriptDocument& document = scriptWin_->Document();
    QString reason;
    ScriptDocument::SaveResult result = document.Save(false, &reason);
    // SaveAs asks for a name, sets it as the caption and calls Save again, so this call has
    // nothing left to do.
    if (result == ScriptDocument::SaveResult::Untitled) {
        SaveAs();
        return;
    }
    // The first attempt insists on a backup. When none can be made, nothing further is written
    // unless the user says Yes, and the second attempt then passes true to go without one.
    if (result == ScriptDocument::SaveResult::NoBackup) {
        const int answer =
            Message(QStringLiteral("Cannot keep the previous version of ") + document.Path() +
                        QStringLiteral(" as ") + document.BackupPath() + QStringLiteral(": ") +
                        reason + QStringLiteral("\nSave without a backup?"),
                    kYesNoQuestion | kNoEscape);
        if (answer != 6) return;
        result = document.Save(true, &reason);
    }
    if (result == ScriptDocument::SaveResult::Saved) {
        // The file and the editor agree again, so a later change on disk deserves a new question.
        diskChangeAsked_ = false;
        WatchScriptFile();  // Save As names a file that exists only now
    }
    if (result == ScriptDocument::SaveResult::WriteFailed)
        Message(QStringLiteral("Cannot save ") + document.Path() + QStringLiteral(": ") + reason,
                kExclamation);
    scriptWin_->UpdateCursorPosn();
}

void TMainWin::SaveAs() {
    QString chosen;
    if (!prompts_.saveFileName ||
        !prompts_.saveFileName(this, QStringLiteral("Save Script"), lastOpenName_, chosen))
        return;
    // The old name goes into the history before the caption takes the new one.
    PushCurrentScript();
    scriptWin_->SetCaption(chosen);
    // The text has not been written under the new name yet, so it counts as modified until Save
    // has done so.
    scriptWin_->SetModified(true);
    Save();
    UpdateHistoryMenu();
    // The renamed script is treated as newly opened: its command parameters are cleared and the
    // session is told.
    ScriptOpened();
}

void TMainWin::Print() {
    QPrintDialog dialog(&printer_, this);
    if (ExecDialog(dialog) != QDialog::Accepted) return;
    QPainter painter;
    if (!painter.begin(&printer_)) {
        Message(QStringLiteral("Cannot print: the printer did not start"), kExclamation);
        return;
    }
    // The font is made for the printer, so the metrics taken from it below are in the printer's
    // dots and not the screen's.
    painter.setFont(QFont(scriptWin_->EditorFont(), &printer_));
    painter.setPen(scriptWin_->EditorColor());
    const QFontMetrics metrics = painter.fontMetrics();
    const QRect page = painter.viewport();
    // y is the baseline of the text, so the first line stands one ascent below the top edge of the
    // page.
    int y = metrics.ascent();
    for (const Text& line : scriptWin_->Lines()) {
        // A new page starts when the letters' descent would not fit: on a page 1000 high with a
        // descent of 5, a baseline of 996 moves to the next page.
        if (y > page.height() - metrics.descent()) {
            printer_.newPage();
            y = metrics.ascent();
        }
        painter.drawText(0, y, ToQString(line));
        y += metrics.lineSpacing();
    }
    painter.end();
}

void TMainWin::PrintSetup() {
    QPageSetupDialog dialog(&printer_, this);
    ExecDialog(dialog);
}

void TMainWin::UpdateHistoryMenu() {
    // The current script is kept out of its own history, which also undoes a push whose open did
    // not take place.
    history_.removeOne(scriptWin_->Caption());
    QList<QAction*> actions = fileMenu_->actions();
    const qsizetype p = actions.indexOf(historySeparator_) + 1;
    if (historyEnd_ != nullptr) {
        const qsizetype end = actions.indexOf(historyEnd_);
        if (end >= p) {
            // The old entries and their closing separator lie between the two marks, so this range
            // removes them together and leaves Exit in place.
            for (qsizetype i = p; i <= end; ++i) {
                fileMenu_->removeAction(actions[i]);
                // Deleted later and not at once, because the call may come from HistoryItemClick,
                // inside the triggered signal of one of these very items.
                actions[i]->deleteLater();
            }
        }
        historyEnd_ = nullptr;
    }
    while (history_.size() > 8)
        history_.removeAt(8);
    if (history_.isEmpty()) return;
    actions = fileMenu_->actions();
    // With the old entries gone, the action after the separator is Exit. Inserting each entry
    // before it keeps them in the order of history_, newest first.
    QAction* before = actions.value(p, nullptr);
    for (qsizetype i = 0; i < history_.size(); ++i) {
        // The marked number is the entry's key in the open menu: the first file is shown as "1: "
        // and its path.
        auto* item = new QAction(QStringLiteral("&%1: %2").arg(i + 1).arg(history_[i]), fileMenu_);
        connect(item, &QAction::triggered, this, [this, item] { HistoryItemClick(item); });
        fileMenu_->insertAction(before, item);
    }
    // Closes the block, and its pointer tells the next update how far to remove.
    historyEnd_ = new QAction(fileMenu_);
    historyEnd_->setSeparator(true);
    fileMenu_->insertAction(before, historyEnd_);
}

void TMainWin::HistoryItemClick(QAction* item) {
    const QList<QAction*> actions = fileMenu_->actions();
    // The entry's place in the menu gives its place in history_: with the separator at 7 and the
    // item at 9, the index is 9 - 7 - 1 = 1, the second file.
    const qsizetype index = actions.indexOf(item) - actions.indexOf(historySeparator_) - 1;
    if (index < 0 || index >= history_.size()) return;
    // Taken out before PushCurrentScript shifts the list by one. An entry whose file cannot be
    // opened therefore leaves the history.
    const QString path = history_.takeAt(index);
    QuerySave();
    PushCurrentScript();
    OpenPath(path);
    UpdateHistoryMenu();
}

// --- Tools and help -----------------------------------------------------------------------

// A tool program of the environment's folder (ide/tool_programs.h).
QString TMainWin::ToolPath(const QString& name) const {
    return ToolProgramPath(name);
}

void TMainWin::RunToolThroughRuntime(const QString& name, bool wait) {
    const QString path = ToolPath(name);
    // A tool that is not installed is passed over without a message.
    if (path.isEmpty()) return;
    run_->RunWithRuntime(path, wait);
}

void TMainWin::LoadUserTools() {
    // The tools are numbered from 1 and the list ends at the first one without a name, so a gap
    // hides those after it.
    for (int n = 1;; ++n) {
        const std::string section = settings::ToolSection(n);
        const QString name = QString::fromStdString(settings_.Read(settings::ToolName(section)));
        if (name.isEmpty()) break;
        auto* item = new QAction(name, toolsMenu_);
        // The object name carries the tool's number to RunTool, which builds the settings section
        // from it: "Tool3" is looked up under "Tools\Tool3".
        item->setObjectName(QStringLiteral("Tool%1").arg(n));
        connect(item, &QAction::triggered, this, [this, item] { RunTool(item); });
        toolsMenu_->insertAction(toolsSeparator_, item);
        userTools_.append(item);
    }
}

void TMainWin::RunTool(QAction* item) {
    const QString path = QString::fromStdString(
        settings_.Read(settings::ToolPath("Tools\\" + item->objectName().toStdString())));
    if (path.isEmpty()) return;
    // A negative result means the program did not start. The path is read from the settings at
    // each click, so a changed one counts at once.
    if (run_->StartProgram(path, false) < 0)
        Message(QStringLiteral("Unable to run tool ") + path, kExclamation);
}

void TMainWin::AddInTools() {
    // The wait matters: the list is read again below, after the tool manager has ended.
    RunToolThroughRuntime(QStringLiteral("ToolMgr"), true);
    for (QAction* item : userTools_) {
        toolsMenu_->removeAction(item);
        item->deleteLater();
    }
    userTools_.clear();
    LoadUserTools();
}

void TMainWin::BitmapEditor() {
    // Tried in this order, and the first one found on the search path is started.
    for (const char* program : {"kolourpaint", "pinta", "gimp"}) {
        const QString path = QStandardPaths::findExecutable(QString::fromLatin1(program));
        if (!path.isEmpty()) {
            run_->StartProgram(path, false);
            return;
        }
    }
    Message(QStringLiteral("No bitmap editor is installed: the Bitmap Editor item starts "
                           "kolourpaint, pinta or gimp, whichever is found first."),
            kExclamation);
}

void TMainWin::ShowAbout() {
    TAboutBox box(this);
    ExecDialog(box);
}

// --- Run control --------------------------------------------------------------------------

// Every command's enabled state, and the editor's read-only state, follow the run's.
void TMainWin::ApplyRunState(RunSession::State state) {
    for (const auto& [action, enabledIn] : commands_)
        action->setEnabled((enabledIn & In(state)) != 0);
    // The text is locked while the script runs. A paused script can be edited, and the engine
    // follows those edits through the line signals connected in the constructor.
    scriptWin_->SetReadOnly(state == RunSession::State::Running);
}

QString TMainWin::RunButtons() const {
    // One letter each for Run, Trace, Stop, Continue, Step and an editable text, in that order. An
    // idle script gives "TTFFTT".
    QString pattern;
    for (bool on : {actRun->isEnabled(), actTrace->isEnabled(), actStop->isEnabled(),
                    actContinue->isEnabled(), actStep->isEnabled(), !scriptWin_->ReadOnly()})
        pattern += on ? QLatin1Char('T') : QLatin1Char('F');
    return pattern;
}

void TMainWin::RunHandler(RunKind kind) {
    if (IsRunning()) return;
    // The file is compared before the start, because the run works on the text as it stands in the
    // editor at that moment.
    CheckFileOnDisk();
    scriptWin_->UpdateCursorPosn();
    session_->Start(kind, scriptWin_->Script(), commandParameters_, scriptWin_->CursorLine());
    // A change on disk during the run was left for now.
    if (!IsRunning()) CheckFileOnDisk();
}

void TMainWin::Stop() {
    session_->Stop();
}

void TMainWin::Reset() {
    session_->Reset(commandParameters_);
    scriptWin_->UpdateCursorPosn();
}

void TMainWin::CommandLine() {
    QInputDialog dialog(this);
    dialog.setWindowTitle(QStringLiteral("Command Line"));
    dialog.setLabelText(QStringLiteral("Enter command parameters"));
    dialog.setTextValue(commandParameters_);
    if (ExecDialog(dialog) != QDialog::Accepted) return;
    commandParameters_ = dialog.textValue();
    // The new parameters are handed over by a reset, so a paused run does not go on with them.
    // Cancel above keeps both the old parameters and the run.
    session_->Reset(commandParameters_);
    if (DebugWindowShown()) RefreshDebugWindow();
}

void TMainWin::ToggleLineBreakpoint(int lineIndex) {
    if (lineIndex < 0 || lineIndex >= scriptWin_->LineCount()) return;
    // The engine hears of the last edit first, so its breakpoints are on today's lines.
    scriptWin_->Document().Flush();
    // The session decides whether a breakpoint is set, and the mark in the editor is drawn to
    // agree with it.
    const bool on = !session_->HasBreakpoint(lineIndex);
    session_->SetBreakpoint(lineIndex, on);
    scriptWin_->SetLineBreakpointMark(lineIndex, on);
}

void TMainWin::ShowCheckWindow() {
    // Checked at once, without waiting for the pause after typing, so the window opens on the
    // findings of the present text.
    scriptWin_->Checks().CheckNow();
    if (checkWin_ == nullptr) {
        checkWin_ = new TCheckWin(*scriptWin_, this);
        // Below the script window, inside the screen.
        QRect place(
            QPoint(scriptWin_->frameGeometry().left(), scriptWin_->frameGeometry().bottom() + 8),
            checkWin_->size());
        if (const QScreen* screen = scriptWin_->screen()) {
            const QRect room = screen->availableGeometry();
            // The window's last row ends at least 30 pixels above the screen's. With a room bottom
            // of 1079 and a window 220 high that would end at 1200, the bottom moves to 1049 and
            // the top to 830.
            place.moveBottom(std::min(place.bottom(), room.bottom() - 30));
            // Done last, so that on a very low screen the title bar stays in reach.
            place.moveTop(std::max(place.top(), room.top()));
        }
        checkWin_->move(place.topLeft());
    }
    checkWin_->show();
    checkWin_->raise();
    checkWin_->activateWindow();
}

// Runs inside the pass (the engine's run-ended hook), so a script's dialog is still open
// while its error is reported.
void TMainWin::ScriptEnded(bool, int32_t line, int32_t code) {
    // The windows come back first, since the highlighted line and the dialog below are shown in
    // them.
    if (minOnRun_ && (minimizedForRun_ || isMinimized())) RestoreAfterRun();
    if (DebugWindowShown()) RefreshDebugWindow();
    // Codes 1 to 29 and those above 31 are reported as script errors. Codes 30 and 31 go to
    // FillPause instead, and code 0 brings no dialog.
    const bool scriptError = (code >= 1 && code <= 29) || code > 31;
    const int h = scriptError && line > 0 ? line - 1 : line;
    scriptWin_->HighlightLine(h);
    if (scriptError) scriptWin_->SetErrorLine(h);
    if (code > 0 && !closing_) {
        TErrorDlg dialog(this, tools_.helpTopic);
        if (scriptError)
            dialog.FillScriptError(line, TrimmedLineText(scriptWin_->LineText(h)), code,
                                   run_->ErrorDetail());
        else
            dialog.FillPause(h, TrimmedLineText(scriptWin_->LineText(h)), code);
        ExecDialog(dialog);
    }
}

void TMainWin::AppException(const QString& message) {
    // During a run the exception is shown with the script line being run; otherwise there is no
    // such line and a plain message box has to do.
    if (IsRunning()) {
        const int line = run_->CurrentLine();
        TErrorDlg dialog(this, tools_.helpTopic);
        dialog.FillException(line, message, TrimmedLineText(scriptWin_->LineText(line)));
        scriptWin_->HighlightLine(line);
        scriptWin_->SetErrorLine(line);
        ExecDialog(dialog);
    } else {
        Message(QStringLiteral("Program error: ") + message, kExclamation);
    }
    session_->ExceptionReported();
    if (minimizedForRun_ || isMinimized()) RestoreAfterRun();
    if (DebugWindowShown()) RefreshDebugWindow();
}

void TMainWin::MinimizeForRun() {
    // The window states are noted before anything is minimised; read afterwards they would say
    // "minimised", and RestoreAfterRun would put that back.
    mainState_ = windowState();
    scriptState_ = scriptWin_->windowState();
    if (watchWin_ != nullptr) {
        watchState_ = watchWin_->windowState();
        watchWin_->showMinimized();
        watchWin_->hide();
    }
    scriptWin_->showMinimized();
    scriptWin_->hide();
    showMinimized();
    hide();
    minimizedForRun_ = true;
}

void TMainWin::RestoreAfterRun() {
    minimizedForRun_ = false;
    show();
    setWindowState(mainState_);
    scriptWin_->show();
    scriptWin_->setWindowState(scriptState_);
    // The debug window need not exist, so it is tested here as in MinimizeForRun.
    if (watchWin_ != nullptr) {
        watchWin_->show();
        watchWin_->setWindowState(watchState_);
    }
}

void TMainWin::HighlightLine(int lineIndex) {
    scriptWin_->HighlightLine(lineIndex);
}

unsigned long TMainWin::MainWindowId() {
    // The number is an X11 window id, so on other platforms, such as Wayland, and while the strip
    // is hidden the answer is 0.
    if (QGuiApplication::platformName() != QLatin1String("xcb") || !isVisible()) return 0;
    return static_cast<unsigned long>(winId());
}

// --- Debug window and preferences ---------------------------------------------------------

void TMainWin::ToggleDebugWindow() {
    const bool on = actDebugWindow->isChecked();
    if (on) {
        if (watchWin_ == nullptr) {
            watchWin_ = new TWatchWin(*run_, settings_, dbList_, dbOnTop_);
            watchWin_->setWindowIcon(windowIcon());
            // Without a stored placement the window opens 8 pixels to the right of the script
            // window, level with its top.
            if (!settings_.HasPlacement(settings::kDebugWindow))
                watchWin_->move(scriptWin_->frameGeometry().right() + 8, scriptWin_->y());
        }
        watchWin_->show();
        RefreshDebugWindow();
    } else {
        // Deleted and not just hidden, so the next toggle builds a new window with the list and
        // on-top settings of that time.
        delete watchWin_;
    }
}

void TMainWin::RefreshDebugWindow() {
    if (watchWin_ != nullptr) watchWin_->Refresh();
}

void TMainWin::Preferences() {
    ::Preferences current;
    current.minOnRun = minOnRun_;
    current.tabInterval = scriptWin_->TabInterval();
    current.smartEnter = scriptWin_->SmartEnter();
    current.editorFont = scriptWin_->EditorFont();
    current.editorColor = scriptWin_->EditorColor();
    const std::optional<StoredFont> debugFont = settings_.Read(settings::kDebugFont);
    // The dialog is told when no debug font is stored, since the font and colour fields then hold
    // no choice of the user's.
    current.hasDebugFont = debugFont.has_value();
    if (debugFont) {
        current.debugFont = debugFont->font;
        current.debugColor = debugFont->color;
    }
    current.showLists = dbList_;
    current.debugOnTop = dbOnTop_;
    // Handed to the dialog so that the font window also goes through ExecDialog. On Cancel the
    // font passed in stays as it was.
    auto chooseFont = [this](QFont& font) {
        QFontDialog dialog(font, this);
        if (ExecDialog(dialog) != QDialog::Accepted) return false;
        font = dialog.currentFont();
        return true;
    };
    TPrefsFrm dialog(current, chooseFont, tools_.helpTopic, this);
    // Nothing has been written up to this point, so Cancel leaves all settings as they were.
    if (ExecDialog(dialog) != QDialog::Accepted) return;
    const ::Preferences chosen = dialog.Values();
    // The values are written in the order the settings have always been written; the
    // windows that show them (this one, the script window, the debug window) follow the
    // settings and take each value as it is written.
    settings_.Write(settings::kEditorFont, {chosen.editorFont, chosen.editorColor});
    settings_.Write(settings::kTabInterval, chosen.tabInterval);
    settings_.Write(settings::kSmartEnter, chosen.smartEnter ? 1 : 0);
    settings_.Write(settings::kMinimiseOnRun, chosen.minOnRun ? 1 : 0);
    settings_.Write(settings::kDebugFont, {chosen.debugFont, chosen.debugColor});
    settings_.Write(settings::kDebugLists, chosen.showLists ? 1 : 0);
    settings_.Write(settings::kDebugOnTop, chosen.debugOnTop ? 1 : 0);
}
