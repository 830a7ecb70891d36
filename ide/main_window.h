// SPDX-License-Identifier: MIT
// TMainWin: the environment's main window strip, its menus, toolbar and run control.
#pragma once

#include <QMainWindow>
#include <QPointer>
#include <QPrinter>
#include <QStringList>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "ide/check_window.h"
#include "ide/ide_hooks.h"
#include "ide/run_control.h"
#include "ide/run_session.h"
#include "ide/toolbar_glyphs.h"
#include "ide/watch_window.h"

class QAction;
class QFileSystemWatcher;
class QMenu;
class QToolButton;
class SettingsStore;
class TScriptWin;

// The thin strip at the top of the screen with the menu bar and the toolbar. It owns
// the script window, the run control (and through it the engine) and, while it is
// switched on, the debug window.
class TMainWin : public QMainWindow, public RunWindows {
    Q_OBJECT

  public:
    // arguments are the command line's parameters after the options; the first one, when
    // it names an existing file, is opened when the window is first shown.
    TMainWin(SettingsStore& settings, ExternalTools tools, IdePrompts prompts,
             QStringList arguments = {});
    ~TMainWin() override;

    TScriptWin* ScriptWindow() const { return scriptWin_; }
    TWatchWin* WatchWindow() const { return watchWin_; }
    RunControl& Run() { return *run_; }
    RunSession& Session() { return *session_; }

    // --- File (start-up, history, saving) ---
    void ScriptOpened();
    void QuerySave();
    void NewScript(bool wizard);
    void Open();
    // Opens path as the script in use, as the command line does; false when it cannot be
    // read (an error message has been shown).
    bool OpenPath(const QString& path);
    void Save();
    void SaveAs();
    void Print();
    void PrintSetup();
    void UpdateHistoryMenu();
    void HistoryItemClick(QAction* item);
    const QStringList& HistoryList() const { return history_; }
    QString CommandParameters() const { return commandParameters_; }

    // --- Tools and help ---
    void LoadUserTools();
    void RunTool(QAction* item);
    void AddInTools();
    void BitmapEditor();
    void ShowAbout();
    // Runs the tip program unless "Show Tip" in "TipOfDay" holds anything.
    void TipOfDay();

    // --- Run control ---
    using RunKind = RunSession::Command;
    void RunHandler(RunKind kind);
    void Stop();
    void Reset();
    void CommandLine();
    // The enable pattern of the run controls read back from them ("T"/"F" for Run,
    // Trace, Stop, Continue and Reset, Single Step, and the editor being writable).
    QString RunButtons() const;
    void ScriptEnded(bool finished, int32_t line, int32_t code);
    void AppException(const QString& message);
    void MinimizeForRun();
    void RestoreAfterRun();
    bool IsRunning() const { return session_->Current() == RunSession::State::Running; }
    // A click in the script window's margin: sets or clears the engine's breakpoint on
    // that line.
    void ToggleLineBreakpoint(int lineIndex);
    // Run > Check Script: checks the script now and lists the findings in the Check
    // Script window; CheckWindow is null until it is first opened.
    void ShowCheckWindow();
    TCheckWin* CheckWindow() const { return checkWin_; }

    // --- The script's file on disk ---
    // Looks whether the script's file changed outside: without unsaved edits it is read
    // again (the caret stays on its line), with them the user is asked once whether to
    // read it again. Runs when the watcher reports a change and before every run.
    void CheckFileOnDisk();

    // --- Debug window and preferences ---
    void ToggleDebugWindow();
    void RefreshDebugWindow() override;
    void Preferences();
    bool MinOnRun() const { return minOnRun_; }
    bool DebugShowLists() const { return dbList_; }
    bool DebugOnTop() const { return dbOnTop_; }

    // RunWindows
    QString ScriptCaption() override;
    void HighlightLine(int lineIndex) override;
    bool DebugWindowShown() override { return watchWin_ != nullptr; }
    int ScriptMessage(const QString& title, const QString& text, int flags) override;
    int MessagePause() const override { return prompts_.messagePauseMs; }
    unsigned long MainWindowId() override;

    QMenu* FileMenu() const { return fileMenu_; }
    QMenu* RunMenu() const { return runMenu_; }
    QMenu* ToolsMenu() const { return toolsMenu_; }
    QMenu* HelpMenu() const { return helpMenu_; }

    QAction* actNewScript;
    QAction* actNewWizard;
    QAction* actOpen;
    QAction* actSave;
    QAction* actSaveAs;
    QAction* actPrint;
    QAction* actPrintSetup;
    QAction* actExit;
    QAction* actRun;
    QAction* actTrace;
    QAction* actStop;
    QAction* actContinue;
    QAction* actStep;
    QAction* actReset;
    QAction* actCheckScript;
    QAction* actRunToCursor;
    QAction* actDebugWindow;
    QAction* actCommandLine;
    QAction* actCreateExe;
    QAction* actPreferences;
    QAction* actDialogEditor;
    QAction* actAddInTools;
    QAction* actAbout;
    QAction* actHelpContents = nullptr;
    QAction* actHelpSearch = nullptr;

    QToolButton* NewBtn;
    QToolButton* OpenBtn;
    QToolButton* SaveBtn;
    QToolButton* PrintBtn;
    QToolButton* CutBtn;
    QToolButton* CopyBtn;
    QToolButton* PasteBtn;
    QToolButton* SearchBtn;
    QToolButton* RunBtn;
    QToolButton* TraceBtn;
    QToolButton* ContinueBtn;
    QToolButton* StopBtn;
    QToolButton* StepBtn;
    QToolButton* WatchBtn;
    QToolButton* MakeEXEBtn;
    QToolButton* HelpBtn;
    QToolButton* HelpSrchBtn;

  signals:
    // The window was closed: the program ends.
    void closed();

  protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;

  private:
    // The toolbar's glyphs, drawn again when the palette changes.
    std::vector<std::pair<QAction*, ToolbarIcon>> toolbarGlyphs_;
    // The run states in which a command is enabled, as a set of bits.
    using StateSet = unsigned;
    static constexpr StateSet In(RunSession::State state) { return 1u << unsigned(state); }
    // Makes the action of one command: its caption, key and the states it is enabled in,
    // shared by its menu entry, its toolbar button and its shortcut.
    QAction* Command(QMenu* menu, const QString& text, const QKeySequence& key, StateSet enabledIn,
                     std::function<void()> handler);
    void ApplyRunState(RunSession::State state);
    bool OpenMenuFor(QKeyEvent* key);
    void WatchScriptFile();
    void BuildMenus();
    void BuildToolbar();
    void ApplyGeometryRule();
    void PushCurrentScript();
    void LoadInto(const QString& path);
    int Message(const QString& text, int flags);
    int ExecDialog(QDialog& dialog);
    QString ToolPath(const QString& name) const;
    void RunToolThroughRuntime(const QString& name, bool wait);

    SettingsStore& settings_;
    ExternalTools tools_;
    IdePrompts prompts_;
    QStringList arguments_;
    std::unique_ptr<RunControl> run_;
    std::unique_ptr<RunSession> session_;
    std::vector<std::pair<QAction*, StateSet>> commands_;
    QFileSystemWatcher* fileWatcher_ = nullptr;
    bool askingAboutDisk_ = false;
    bool diskChangeAsked_ = false;
    TScriptWin* scriptWin_ = nullptr;
    QPointer<TWatchWin> watchWin_;
    QPointer<TCheckWin> checkWin_;
    QPrinter printer_;

    QMenu* fileMenu_;
    QMenu* runMenu_;
    QMenu* toolsMenu_;
    QMenu* helpMenu_;
    QAction* historySeparator_ = nullptr;  // the separator before the history and Exit
    QAction* historyEnd_ = nullptr;        // the separator that closes the history block
    QAction* toolsSeparator_ = nullptr;    // the separator before "&Add-in Tools..."
    QList<QAction*> userTools_;

    QStringList history_;
    QString lastOpenName_;
    QString commandParameters_;
    bool scriptInUse_ = false;
    bool closing_ = false;
    bool minOnRun_ = false;
    bool dbList_ = false;
    bool dbOnTop_ = false;
    bool minimizedForRun_ = false;
    Qt::WindowStates mainState_;
    Qt::WindowStates scriptState_;
    Qt::WindowStates watchState_;
};
