// TMainWin: menus, toolbar, the File operations and history, tools, and the run control.
#include "ide/main_window.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QMenu>
#include <QMenuBar>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPrintDialog>
#include <QScreen>
#include <QStandardPaths>
#include <QStyle>
#include <QToolButton>

#include "dialogs/error_dialog.h"
#include "ide/preferences_dialog.h"
#include "ide/script_window.h"
#include "ide/splash_screen.h"
#include "ide/tool_programs.h"
#include "ide/toolbar_glyphs.h"
#include "ide/watch_window.h"
#include "platform/file_system.h"
#include "platform/gui/message_box.h"
#include "platform/gui/settings_store.h"

namespace {

const QString kUntitled = QStringLiteral("Untitled.GVC");
const QString kScriptFilter = QStringLiteral("Script Files (*.gvc);;All files (*)");
constexpr int kYesNoQuestion = 4 + 32;
constexpr int kExclamation = 48;

}  // namespace

IdePrompts IdePrompts::Desktop() {
    IdePrompts prompts;
    prompts.messageBox = [](const QString& title, const QString& text, int flags) {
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
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
        path = dialog.selectedFiles().first();
        return true;
    };
    prompts.saveFileName = [](QWidget* parent, const QString& title, const QString& start,
                              QString& path) {
        QFileDialog dialog(parent, title, start, kScriptFilter);
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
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
      run_(std::make_unique<RunControl>(*this)) {
    setObjectName(QStringLiteral("TMainWin"));
    setWindowTitle(QStringLiteral("Visual Grovane"));
    setWindowIcon(ToolbarGlyph(ToolbarIcon::Program));
    if (tools_.helpTopic) TErrorDlg::SetHelpHandler(tools_.helpTopic);

    scriptWin_ = new TScriptWin(settings_, tools_, prompts_);
    scriptWin_->setWindowIcon(windowIcon());
    scriptWin_->linesInserted = [this](int at, int count) { run_->LinesInserted(at, count); };
    scriptWin_->linesRemoved = [this](int at, int count) { run_->LinesRemoved(at, count); };
    // The Run menu's keys act in every window of the environment.
    BuildMenus();
    BuildToolbar();
    ApplyGeometryRule();

    if (!settings_.ReadFormPos("Main", *this, false)) move(0, 0);
    // Without a stored placement the script window sits below the strip.
    // The frames are not known before the windows are shown: room for the strip's title bar.
    if (settings_.ReadInt("Sourcewin", "Top", 9999) == 9999) {
        const int caption = style()->pixelMetric(QStyle::PM_TitleBarHeight) + 6;
        scriptWin_->move(x(), y() + height() + caption);
    }
    minOnRun_ = settings_.ReadInt("Program", "MinOnRun", 0) != 0;
    dbList_ = settings_.ReadInt("Program", "DBList", 0) != 0;
    dbOnTop_ = settings_.ReadInt("Program", "DBOnTop", 0) != 0;
    LoadUserTools();
    for (int n = 0;; ++n) {
        const QString path = QString::fromStdString(
            settings_.ReadString("History", "History" + std::to_string(n), ""));
        if (path.isEmpty()) break;
        if (QFileInfo::exists(path)) history_.append(path);
    }
    run_->SetRunEndedHook(
        [this](bool finished, int32_t line, int32_t code) { ScriptEnded(finished, line, code); });
}

TMainWin::~TMainWin() {
    if (tools_.helpTopic) TErrorDlg::SetHelpHandler({});
    delete watchWin_;
    for (int n = 0; n < history_.size(); ++n)
        settings_.WriteString("History", "History" + std::to_string(n), history_[n].toStdString());
    settings_.WriteFormPos("Main", *this, false);
    // The engine (and a paused run's dialog) goes before the windows it reports to.
    run_.reset();
    delete scriptWin_;
}

// --- Building ---------------------------------------------------------------------------

void TMainWin::BuildMenus() {
    QMenuBar* bar = menuBar();
    fileMenu_ = bar->addMenu(QStringLiteral("&File"));
    QMenu* newMenu = fileMenu_->addMenu(QStringLiteral("&New"));
    actNewScript =
        newMenu->addAction(QStringLiteral("&Script program"), this, [this] { NewScript(false); });
    actNewScript->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_N));
    actNewWizard =
        newMenu->addAction(QStringLiteral("&Dialog Wizard"), this, [this] { NewScript(true); });
    actNewWizard->setVisible(static_cast<bool>(tools_.dialogWizard));
    actOpen = fileMenu_->addAction(QStringLiteral("&Open..."), this, &TMainWin::Open);
    actOpen->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    actSave = fileMenu_->addAction(QStringLiteral("&Save"), this, &TMainWin::Save);
    actSave->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    actSaveAs = fileMenu_->addAction(QStringLiteral("Save &As..."), this, &TMainWin::SaveAs);
    fileMenu_->addSeparator();
    actPrint = fileMenu_->addAction(QStringLiteral("&Print"), this, &TMainWin::Print);
    actPrintSetup =
        fileMenu_->addAction(QStringLiteral("P&rint Setup..."), this, &TMainWin::PrintSetup);
    historySeparator_ = fileMenu_->addSeparator();
    actExit = fileMenu_->addAction(QStringLiteral("E&xit"), this, &QWidget::close);
    actExit->setShortcut(QKeySequence(Qt::ALT | Qt::Key_X));
    for (QAction* a : {actSave, actSaveAs, actPrint})
        a->setEnabled(false);

    bar->addMenu(scriptWin_->EditMenu());

    runMenu_ = bar->addMenu(QStringLiteral("&Run"));
    actRun =
        runMenu_->addAction(QStringLiteral("&Run"), this, [this] { RunHandler(RunKind::Run); });
    actRun->setShortcut(QKeySequence(Qt::Key_F9));
    actTrace =
        runMenu_->addAction(QStringLiteral("&Trace"), this, [this] { RunHandler(RunKind::Trace); });
    actTrace->setShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F9));
    actStop = runMenu_->addAction(QStringLiteral("&Stop"), this, &TMainWin::Stop);
    actStop->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F2));
    actContinue = runMenu_->addAction(QStringLiteral("&Continue"), this,
                                      [this] { RunHandler(RunKind::Continue); });
    actContinue->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F9));
    actStep = runMenu_->addAction(QStringLiteral("S&ingle Step"), this,
                                  [this] { RunHandler(RunKind::Step); });
    actStep->setShortcut(QKeySequence(Qt::Key_F8));
    actReset = runMenu_->addAction(QStringLiteral("R&eset"), this, &TMainWin::Reset);
    runMenu_->addSeparator();
    actDebugWindow =
        runMenu_->addAction(QStringLiteral("Debug &Window"), this, &TMainWin::ToggleDebugWindow);
    actDebugWindow->setShortcut(QKeySequence(Qt::Key_F6));
    actDebugWindow->setCheckable(true);
    actCommandLine =
        runMenu_->addAction(QStringLiteral("C&ommand Line"), this, &TMainWin::CommandLine);
    QAction* exeSeparator = runMenu_->addSeparator();
    actCreateExe = runMenu_->addAction(QStringLiteral("Create E&XE"), this, [this] {
        if (tools_.createExe) tools_.createExe(this, scriptWin_->Caption());
    });
    exeSeparator->setVisible(static_cast<bool>(tools_.createExe));
    actCreateExe->setVisible(static_cast<bool>(tools_.createExe));
    runMenu_->menuAction()->setVisible(false);
    // The Run menu's keys and the File keys work whichever window of the environment is
    // active: the script window and the debug window carry them too.
    for (QAction* a : {actRun, actTrace, actStop, actContinue, actStep, actDebugWindow,
                       actNewScript, actOpen, actSave})
        a->setShortcutContext(Qt::ApplicationShortcut);
    for (QAction* a : {actRun, actTrace, actStop, actContinue, actStep, actReset, actDebugWindow})
        a->setEnabled(false);

    QMenu* options = bar->addMenu(QStringLiteral("&Options"));
    actPreferences =
        options->addAction(QStringLiteral("&Preferences ..."), this, &TMainWin::Preferences);

    toolsMenu_ = bar->addMenu(QStringLiteral("&Tools"));
    if (tools_.windowSpy)
        toolsMenu_->addAction(QStringLiteral("Window &Spy"), this, [this] { tools_.windowSpy(); });
    if (tools_.iconEditor)
        toolsMenu_->addAction(QStringLiteral("&Icon Editor"), this,
                              [this] { tools_.iconEditor(this); });
    toolsMenu_->addAction(QStringLiteral("&Bitmap Editor"), this, &TMainWin::BitmapEditor);
    actDialogEditor = toolsMenu_->addAction(QStringLiteral("&Dialog Editor"), this, [this] {
        scriptWin_->DialogLineBuffer().clear();
        if (tools_.dialogEditor) tools_.dialogEditor(this, scriptWin_->DialogLineBuffer());
    });
    actDialogEditor->setVisible(static_cast<bool>(tools_.dialogEditor));
    toolsSeparator_ = toolsMenu_->addSeparator();
    actAddInTools =
        toolsMenu_->addAction(QStringLiteral("&Add-in Tools..."), this, &TMainWin::AddInTools);
    // The tool manager is a packaged script of its own; without it the entry is left out.
    const bool toolManager = !ToolPath(QStringLiteral("ToolMgr")).isEmpty();
    toolsSeparator_->setVisible(toolManager);
    actAddInTools->setVisible(toolManager);
    connect(toolsMenu_, &QMenu::aboutToShow, this,
            [this] { actDialogEditor->setEnabled(!run_->DialogShowing()); });

    helpMenu_ = bar->addMenu(QStringLiteral("&Help"));
    if (tools_.helpContents) {
        QAction* contents = helpMenu_->addAction(QStringLiteral("&Contents"), this,
                                                 [this] { tools_.helpContents(); });
        contents->setShortcut(QKeySequence(Qt::Key_F1));
    }
    if (tools_.helpTopic) {
        helpMenu_->addAction(QStringLiteral("Command &Reference"), this,
                             [this] { tools_.helpTopic(QStringLiteral("cmdref")); });
        helpMenu_->addAction(QStringLiteral("&Function Reference"), this,
                             [this] { tools_.helpTopic(QStringLiteral("funcref")); });
    }
    if (tools_.helpSearch) {
        QAction* search =
            helpMenu_->addAction(QStringLiteral("&Search for Help On..."), this, [this] {
                const QString selected = scriptWin_->Editor()->selectedText();
                tools_.helpSearch(selected.size() >= 1 && selected.size() <= 15 ? selected
                                                                                : QString());
            });
        search->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F1));
    }
    if (!ToolPath(QStringLiteral("TipOfDay")).isEmpty())
        helpMenu_->addAction(QStringLiteral("Tip of the Day"), this,
                             [this] { RunToolThroughRuntime(QStringLiteral("TipOfDay"), false); });
    if (tools_.helpTutorial)
        helpMenu_->addAction(QStringLiteral("&Tutorial"), this, [this] { tools_.helpTutorial(); });
    if (tools_.helpOnHelp)
        helpMenu_->addAction(QStringLiteral("&How to Use Help"), this,
                             [this] { tools_.helpOnHelp(); });
    if (!helpMenu_->isEmpty()) helpMenu_->addSeparator();
    actAbout = helpMenu_->addAction(QStringLiteral("&About..."), this, &TMainWin::ShowAbout);
}

void TMainWin::BuildToolbar() {
    auto* panel = new QFrame;
    panel->setObjectName(QStringLiteral("ToolbarPanel"));
    panel->setFrameShape(QFrame::Panel);
    panel->setFrameShadow(QFrame::Raised);
    panel->setMinimumHeight(36);
    auto* row = new QHBoxLayout(panel);
    row->setContentsMargins(4, 4, 4, 4);
    row->setSpacing(0);
    auto button = [&](ToolbarIcon glyph, const char* hint, auto&& action) {
        auto* b = new QToolButton(panel);
        b->setIcon(ToolbarGlyph(glyph));
        b->setIconSize(QSize(20, 20));
        b->setFixedSize(25, 25);
        b->setAutoRaise(true);
        b->setToolTip(QString::fromLatin1(hint));
        connect(b, &QToolButton::clicked, this, action);
        row->addWidget(b);
        return b;
    };
    auto gap = [&] { row->addSpacing(8); };
    NewBtn = button(ToolbarIcon::New, "New File", [this] { NewScript(false); });
    OpenBtn = button(ToolbarIcon::Open, "Open File", [this] { Open(); });
    SaveBtn = button(ToolbarIcon::Save, "Save File", [this] { Save(); });
    PrintBtn = button(ToolbarIcon::Print, "Print File", [this] { Print(); });
    gap();
    CutBtn = button(ToolbarIcon::Cut, "Cut text", [this] { scriptWin_->Cut(); });
    CopyBtn = button(ToolbarIcon::Copy, "Copy text", [this] { scriptWin_->Copy(); });
    PasteBtn = button(ToolbarIcon::Paste, "Paste text", [this] { scriptWin_->Paste(); });
    gap();
    SearchBtn = button(ToolbarIcon::Search, "Search text", [this] { scriptWin_->Search(); });
    gap();
    RunBtn = button(ToolbarIcon::Run, "Run", [this] { RunHandler(RunKind::Run); });
    TraceBtn = button(ToolbarIcon::Trace, "Trace", [this] { RunHandler(RunKind::Trace); });
    ContinueBtn =
        button(ToolbarIcon::Continue, "Continue", [this] { RunHandler(RunKind::Continue); });
    StopBtn = button(ToolbarIcon::Stop, "Stop", [this] { Stop(); });
    StepBtn = button(ToolbarIcon::Step, "Single Step", [this] { RunHandler(RunKind::Step); });
    gap();
    WatchBtn = button(ToolbarIcon::Watch, "Show Debug Window", [this] { ToggleDebugWindow(); });
    WatchBtn->setCheckable(true);
    // The toggle's state follows the menu item, which the handler flips.
    disconnect(WatchBtn, &QToolButton::clicked, this, nullptr);
    connect(WatchBtn, &QToolButton::clicked, this, [this] {
        actDebugWindow->setChecked(!actDebugWindow->isChecked());
        ToggleDebugWindow();
    });
    gap();
    MakeEXEBtn = button(ToolbarIcon::MakeExe, "Create EXE file", [this] {
        if (tools_.createExe) tools_.createExe(this, scriptWin_->Caption());
    });
    MakeEXEBtn->setVisible(static_cast<bool>(tools_.createExe));
    gap();
    HelpBtn = button(ToolbarIcon::Help, "Help Contents", [this] {
        if (tools_.helpContents) tools_.helpContents();
    });
    HelpSrchBtn = button(ToolbarIcon::HelpSearch, "Search Help", [this] {
        if (!tools_.helpSearch) return;
        const QString selected = scriptWin_->Editor()->selectedText();
        tools_.helpSearch(selected.size() >= 1 && selected.size() <= 15 ? selected : QString());
    });
    HelpBtn->setVisible(static_cast<bool>(tools_.helpContents));
    HelpSrchBtn->setVisible(static_cast<bool>(tools_.helpSearch));
    row->addStretch(1);
    for (QToolButton* b : {SaveBtn, PrintBtn, SearchBtn, RunBtn, TraceBtn, ContinueBtn, StopBtn,
                           StepBtn, WatchBtn, MakeEXEBtn})
        b->setEnabled(false);
    setCentralWidget(panel);
}

// The strip's height is fixed: the menu bar, the 36-pixel toolbar and its frame (45 in
// all at up to 100 dots per inch, 56 above); its width runs from 640 to the screen's.
void TMainWin::ApplyGeometryRule() {
    QScreen* screen = QGuiApplication::primaryScreen();
    const double dpi =
        screen != nullptr ? screen->logicalDotsPerInch() * screen->devicePixelRatio() : 96;
    const int base = dpi <= 100 ? 45 : 56;
    const int height = menuBar()->sizeHint().height() + base;
    const int screenWidth = screen != nullptr ? screen->availableGeometry().width() : 1024;
    setFixedHeight(height);
    setMinimumWidth(std::min(640, screenWidth));
    setMaximumWidth(std::max(640, screenWidth));
    resize(std::min(std::max(640, screenWidth), 720), height);
}

// --- Messages -----------------------------------------------------------------------------

int TMainWin::Message(const QString& text, int flags) {
    int result = prompts_.messageBox ? prompts_.messageBox(windowTitle(), text, flags) : 1;
    if (prompts_.messagePauseMs > 0) run_->PumpMessagesFor(prompts_.messagePauseMs);
    return result;
}

int TMainWin::ExecDialog(QDialog& dialog) {
    return prompts_.execDialog ? prompts_.execDialog(dialog) : dialog.exec();
}

int TMainWin::ScriptMessage(const QString& title, const QString& text, int flags) {
    return prompts_.messageBox ? prompts_.messageBox(title, text, flags) : 1;
}

// --- Showing, closing ---------------------------------------------------------------------

void TMainWin::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (!scriptInUse_ && !arguments_.isEmpty() && QFileInfo(arguments_.first()).isFile())
        OpenPath(arguments_.first());
    UpdateHistoryMenu();
}

void TMainWin::closeEvent(QCloseEvent* event) {
    QuerySave();
    PushCurrentScript();
    // A run that is still going ends with the program, without a report.
    closing_ = true;
    if (run_->Running()) run_->RequestStop();
    if (watchWin_ != nullptr) watchWin_->hide();
    scriptWin_->hide();
    event->accept();
    emit closed();
}

void TMainWin::TipOfDay() {
    if (settings_.ReadString("TipOfDay", "Show Tip", "").empty())
        RunToolThroughRuntime(QStringLiteral("TipOfDay"), false);
}

// --- File ---------------------------------------------------------------------------------

QString TMainWin::ScriptCaption() {
    return scriptWin_->Caption();
}

void TMainWin::ScriptOpened() {
    runMenu_->menuAction()->setVisible(true);
    for (QAction* a : {actSave, actSaveAs, actPrint})
        a->setEnabled(true);
    for (QToolButton* b : {SaveBtn, PrintBtn, SearchBtn, MakeEXEBtn})
        b->setEnabled(true);
    SetRunButtons(QStringLiteral("TTFFTT"));
    WatchBtn->setEnabled(true);
    actDebugWindow->setEnabled(true);
    scriptWin_->showNormal();
    scriptWin_->UpdateCursorPosn();
    scriptWin_->show();
    scriptInUse_ = true;
    commandParameters_.clear();
    run_->PrepareRun(commandParameters_);
    if (DebugWindowShown()) RefreshDebugWindow();
}

void TMainWin::QuerySave() {
    if (scriptWin_->Modified()) {
        const int answer = Message(
            scriptWin_->Caption() + QStringLiteral(" has changed.\nSave changes?"), kYesNoQuestion);
        if (answer == 6) Save();
    }
    scriptWin_->UpdateCursorPosn();
}

void TMainWin::PushCurrentScript() {
    const QString caption = scriptWin_->Caption();
    if (caption.compare(kUntitled, Qt::CaseInsensitive) != 0) history_.prepend(caption);
}

void TMainWin::NewScript(bool wizard) {
    QuerySave();
    PushCurrentScript();
    scriptWin_->SetCaption(kUntitled);
    scriptWin_->Clear();
    if (wizard && tools_.dialogWizard) {
        scriptWin_->DialogLineBuffer().clear();
        std::vector<QString> script;
        if (tools_.dialogWizard(this, script)) {
            QString text;
            for (const QString& line : script)
                text += line + QLatin1Char('\n');
            scriptWin_->Editor()->setText(text);
        }
    }
    ScriptOpened();
    UpdateHistoryMenu();
}

bool TMainWin::OpenPath(const QString& path) {
    QString reason;
    const QString previous = scriptWin_->Caption();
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
    const QStringList history = history_;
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
    const QString caption = scriptWin_->Caption();
    if (caption == kUntitled) {
        SaveAs();
        return;
    }
    if (!scriptWin_->Modified()) return;
    const QFileInfo info(caption);
    const QString backup =
        info.suffix().isEmpty() && !caption.endsWith(QLatin1Char('.'))
            ? caption + QStringLiteral(".~gv")
            : caption.left(caption.size() - info.suffix().size() - 1) + QStringLiteral(".~gv");
    const std::string scriptPath = caption.toStdString();
    const std::string backupPath = backup.toStdString();
    // The previous contents go to the backup by copying, and the script is replaced in one
    // step, so a failing write never leaves the script without its file.
    platform::DeleteFile(backupPath);
    if (info.isFile()) platform::CopyFile(scriptPath, backupPath, true);
    QString reason;
    if (!scriptWin_->WriteFile(caption, &reason)) {
        Message(QStringLiteral("Cannot save ") + caption + QStringLiteral(": ") + reason,
                kExclamation);
        return;
    }
    scriptWin_->SetModified(false);
    scriptWin_->UpdateCursorPosn();
}

void TMainWin::SaveAs() {
    QString chosen;
    if (!prompts_.saveFileName ||
        !prompts_.saveFileName(this, QStringLiteral("Save Script"), lastOpenName_, chosen))
        return;
    PushCurrentScript();
    scriptWin_->SetCaption(chosen);
    scriptWin_->SetModified(true);
    Save();
    UpdateHistoryMenu();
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
    painter.setFont(QFont(scriptWin_->EditorFont(), &printer_));
    painter.setPen(scriptWin_->EditorColor());
    const QFontMetrics metrics = painter.fontMetrics();
    const QRect page = painter.viewport();
    int y = metrics.ascent();
    for (const Text& line : scriptWin_->Lines()) {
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
    history_.removeOne(scriptWin_->Caption());
    QList<QAction*> actions = fileMenu_->actions();
    const qsizetype p = actions.indexOf(historySeparator_) + 1;
    if (historyEnd_ != nullptr) {
        const qsizetype end = actions.indexOf(historyEnd_);
        if (end >= p) {
            for (qsizetype i = p; i <= end; ++i) {
                fileMenu_->removeAction(actions[i]);
                actions[i]->deleteLater();
            }
        }
        historyEnd_ = nullptr;
    }
    while (history_.size() > 8)
        history_.removeAt(8);
    if (history_.isEmpty()) return;
    actions = fileMenu_->actions();
    QAction* before = actions.value(p, nullptr);
    for (qsizetype i = 0; i < history_.size(); ++i) {
        auto* item = new QAction(QStringLiteral("&%1: %2").arg(i + 1).arg(history_[i]), fileMenu_);
        connect(item, &QAction::triggered, this, [this, item] { HistoryItemClick(item); });
        fileMenu_->insertAction(before, item);
    }
    historyEnd_ = new QAction(fileMenu_);
    historyEnd_->setSeparator(true);
    fileMenu_->insertAction(before, historyEnd_);
}

void TMainWin::HistoryItemClick(QAction* item) {
    const QList<QAction*> actions = fileMenu_->actions();
    const qsizetype index = actions.indexOf(item) - actions.indexOf(historySeparator_) - 1;
    if (index < 0 || index >= history_.size()) return;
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
    if (path.isEmpty()) return;
    run_->RunWithRuntime(path, wait);
}

void TMainWin::LoadUserTools() {
    for (int n = 1;; ++n) {
        const std::string section = "Tools\\Tool" + std::to_string(n);
        const QString name = QString::fromStdString(settings_.ReadString(section, "Name", ""));
        if (name.isEmpty()) break;
        auto* item = new QAction(name, toolsMenu_);
        item->setObjectName(QStringLiteral("Tool%1").arg(n));
        connect(item, &QAction::triggered, this, [this, item] { RunTool(item); });
        toolsMenu_->insertAction(toolsSeparator_, item);
        userTools_.append(item);
    }
}

void TMainWin::RunTool(QAction* item) {
    const QString path = QString::fromStdString(
        settings_.ReadString("Tools\\" + item->objectName().toStdString(), "Path", ""));
    if (path.isEmpty()) return;
    if (run_->StartProgram(path, false) < 0)
        Message(QStringLiteral("Unable to run tool ") + path, kExclamation);
}

void TMainWin::AddInTools() {
    RunToolThroughRuntime(QStringLiteral("ToolMgr"), true);
    for (QAction* item : userTools_) {
        toolsMenu_->removeAction(item);
        item->deleteLater();
    }
    userTools_.clear();
    LoadUserTools();
}

void TMainWin::BitmapEditor() {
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

void TMainWin::SetRunButtons(const QString& pattern) {
    auto apply = [&](int position, std::initializer_list<QObject*> controls) {
        const QChar c = position < pattern.size() ? pattern[position] : QLatin1Char('-');
        if (c == QLatin1Char('-')) return;
        const bool on = c == QLatin1Char('T');
        for (QObject* control : controls) {
            if (auto* action = qobject_cast<QAction*>(control)) action->setEnabled(on);
            if (auto* widget = qobject_cast<QWidget*>(control)) widget->setEnabled(on);
        }
    };
    apply(0, {RunBtn, actRun});
    apply(1, {TraceBtn, actTrace});
    apply(2, {StopBtn, actStop});
    apply(3, {ContinueBtn, actContinue, actReset});
    apply(4, {StepBtn, actStep});
    const QChar editor = pattern.size() > 5 ? pattern[5] : QLatin1Char('-');
    if (editor != QLatin1Char('-')) scriptWin_->SetReadOnly(editor != QLatin1Char('T'));
}

QString TMainWin::RunButtons() const {
    QString pattern;
    for (bool on : {actRun->isEnabled(), actTrace->isEnabled(), actStop->isEnabled(),
                    actContinue->isEnabled(), actStep->isEnabled(), !scriptWin_->ReadOnly()})
        pattern += on ? QLatin1Char('T') : QLatin1Char('F');
    return pattern;
}

void TMainWin::RunHandler(RunKind kind) {
    const std::vector<Text> lines = scriptWin_->Lines();
    if (lines.empty() || run_->Running()) return;
    const bool singleStep = kind == RunKind::Step;
    const bool trace = kind != RunKind::Run;
    if (kind == RunKind::Trace || !ContinueBtn->isEnabled()) run_->PrepareRun(commandParameters_);
    SetRunButtons(QStringLiteral("FFTFFF"));
    scriptWin_->SetErrorLine(-1);
    if (!trace && minOnRun_) MinimizeForRun();
    running_ = true;
    const PassResult result = run_->Run(lines, singleStep, trace);
    if (result.status == PassResult::Status::Unexpected) AppException(result.message);
}

void TMainWin::Stop() {
    if (running_) run_->RequestStop();
}

void TMainWin::Reset() {
    run_->PrepareRun(commandParameters_);
    scriptWin_->UpdateCursorPosn();
}

void TMainWin::CommandLine() {
    QInputDialog dialog(this);
    dialog.setWindowTitle(QStringLiteral("Command Line"));
    dialog.setLabelText(QStringLiteral("Enter command parameters"));
    dialog.setTextValue(commandParameters_);
    if (ExecDialog(dialog) != QDialog::Accepted) return;
    commandParameters_ = dialog.textValue();
    run_->PrepareRun(commandParameters_);
    if (DebugWindowShown()) RefreshDebugWindow();
}

void TMainWin::ScriptEnded(bool finished, int32_t line, int32_t code) {
    running_ = false;
    SetRunButtons(finished ? QStringLiteral("TTFFTT") : QStringLiteral("TTFTTT"));
    if (minOnRun_ && (minimizedForRun_ || isMinimized())) RestoreAfterRun();
    if (DebugWindowShown()) RefreshDebugWindow();
    const bool scriptError = (code >= 1 && code <= 29) || code > 31;
    const int h = scriptError && line > 0 ? line - 1 : line;
    scriptWin_->HighlightLine(h);
    if (scriptError) scriptWin_->SetErrorLine(h);
    if (code > 0 && !closing_) {
        TErrorDlg dialog(this);
        dialog.FillScriptError(line, TrimmedLineText(scriptWin_->LineText(h)), code,
                               run_->ErrorDetail());
        ExecDialog(dialog);
    }
}

void TMainWin::AppException(const QString& message) {
    if (running_) {
        const int line = run_->CurrentLine();
        TErrorDlg dialog(this);
        dialog.FillException(line, message, TrimmedLineText(scriptWin_->LineText(line)));
        scriptWin_->HighlightLine(line);
        scriptWin_->SetErrorLine(line);
        ExecDialog(dialog);
        running_ = false;
    } else {
        Message(QStringLiteral("Program error: ") + message, kExclamation);
    }
    SetRunButtons(QStringLiteral("TTFFTT"));
    if (minimizedForRun_ || isMinimized()) RestoreAfterRun();
    if (DebugWindowShown()) RefreshDebugWindow();
}

void TMainWin::MinimizeForRun() {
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
    if (watchWin_ != nullptr) {
        watchWin_->show();
        watchWin_->setWindowState(watchState_);
    }
}

void TMainWin::HighlightLine(int lineIndex) {
    scriptWin_->HighlightLine(lineIndex);
}

unsigned long TMainWin::MainWindowId() {
    if (QGuiApplication::platformName() != QLatin1String("xcb") || !isVisible()) return 0;
    return static_cast<unsigned long>(winId());
}

// --- Debug window and preferences ---------------------------------------------------------

void TMainWin::ToggleDebugWindow() {
    const bool on = actDebugWindow->isChecked();
    WatchBtn->setChecked(on);
    if (on) {
        if (watchWin_ == nullptr) {
            watchWin_ = new TWatchWin(*run_, settings_, dbList_, dbOnTop_);
            watchWin_->setWindowIcon(windowIcon());
            // The Run menu's keys act in the debug window as well.
            watchWin_->addActions(
                {actRun, actTrace, actStop, actContinue, actStep, actDebugWindow});
            if (settings_.ReadInt("DebugWin", "Top", 9999) == 9999)
                watchWin_->move(scriptWin_->frameGeometry().right() + 8, scriptWin_->y());
        }
        watchWin_->show();
        RefreshDebugWindow();
    } else {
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
    current.hasDebugFont = settings_.ReadInt("DebugWin", "Color", 999) != 999;
    if (current.hasDebugFont) {
        const StoredFont stored = settings_.ReadFont("DebugWin");
        current.debugFont = stored.font;
        current.debugColor = stored.color;
    }
    current.showLists = dbList_;
    current.debugOnTop = dbOnTop_;
    auto chooseFont = [this](QFont& font) {
        QFontDialog dialog(font, this);
        if (ExecDialog(dialog) != QDialog::Accepted) return false;
        font = dialog.currentFont();
        return true;
    };
    TPrefsFrm dialog(current, chooseFont, tools_.helpTopic, this);
    if (ExecDialog(dialog) != QDialog::Accepted) return;
    const ::Preferences chosen = dialog.Values();
    // The order in which the values are taken and written is part of the contract.
    minOnRun_ = chosen.minOnRun;
    scriptWin_->SetTabInterval(chosen.tabInterval);
    scriptWin_->SetSmartEnter(chosen.smartEnter);
    scriptWin_->SetEditorFont(chosen.editorFont, chosen.editorColor);
    settings_.WriteFont("Sourcewin", {chosen.editorFont, chosen.editorColor});
    settings_.WriteInt("Sourcewin", "TabSet", chosen.tabInterval);
    settings_.WriteInt("Sourcewin", "IE", chosen.smartEnter ? 1 : 0);
    settings_.WriteInt("Program", "MinOnRun", chosen.minOnRun ? 1 : 0);
    settings_.WriteFont("DebugWin", {chosen.debugFont, chosen.debugColor});
    dbList_ = chosen.showLists;
    settings_.WriteInt("Program", "DBList", dbList_ ? 1 : 0);
    dbOnTop_ = chosen.debugOnTop;
    settings_.WriteInt("Program", "DBOnTop", dbOnTop_ ? 1 : 0);
    if (watchWin_ != nullptr) {
        watchWin_->SetListFont(chosen.debugFont);
        watchWin_->SetShowLists(dbList_);
        watchWin_->SetOnTop(dbOnTop_);
        RefreshDebugWindow();
    }
}
