// SPDX-License-Identifier: MIT
// TScriptWin: the window in which the one open script is edited.
#pragma once

#include <Qsci/qsciscintilla.h>

#include <QColor>
#include <QPointer>
#include <QWidget>

#include <climits>
#include <functional>
#include <vector>

#include "base/text.h"
#include "ide/ide_hooks.h"
#include "ide/script_document.h"

class CheckMarks;
class QAction;
class QLabel;
class QMenu;
class QStatusBar;
class ScriptLexer;
class FindReplaceDialog;
class SettingsStore;

// The editor mmScript: QScintilla with the Tab interval and Smart Enter keys.
class ScriptEditor : public QsciScintilla {
    Q_OBJECT

  public:
    explicit ScriptEditor(QWidget* parent = nullptr);

    // Called for Tab (always swallowed) and, with Smart Enter on, for Enter; true when
    // the key was handled.
    std::function<bool()> tabKey;
    std::function<bool()> enterKey;
    // After every key release and mouse press.
    std::function<void()> cursorMoved;

  protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

  signals:
    void contextMenuWanted(const QPoint& globalPos);
};

// The search of Find and Replace over the editor's text. Searching down considers
// occurrences that start at or after selectionEnd, searching up those that end at or
// before selectionStart, nearest first. Whole word: the occurrence begins a word and is
// followed by a delimiter or the end (word characters are ASCII letters and digits).
// Returns the occurrence's start, -1 when there is none.
struct SearchOptions {
    bool down = true;
    bool matchCase = false;
    bool wholeWord = false;
};
qsizetype FindOccurrence(const QString& text, const QString& what, qsizetype selectionStart,
                         qsizetype selectionEnd, const SearchOptions& options);

// The script window. Its caption is the identity of the open script; it lives as long
// as the program and cannot be closed by the user.
class TScriptWin : public QWidget {
    Q_OBJECT

  public:
    TScriptWin(SettingsStore& settings, const ExternalTools& tools, const IdePrompts& prompts,
               QWidget* parent = nullptr);
    ~TScriptWin() override;

    ScriptEditor* Editor() const { return mmScript; }
    QMenu* EditMenu() const { return editMenu_; }
    QMenu* ContextMenu() const { return contextMenu_; }

    // --- The script (its document; the window title shows its name) ---
    ScriptDocument& Document() { return *document_; }
    QString Caption() const { return document_->DisplayName(); }
    void SetCaption(const QString& caption) { document_->SetPath(caption); }
    // Loads a script file; the caret goes to the start. False, with the editor
    // unchanged, when the file cannot be read.
    bool LoadFile(const QString& path, QString* error = nullptr);
    void Clear();
    // The script's lines (the engine hears of the last edit first).
    std::vector<Text> Lines() { return document_->Lines(); }
    ScriptText Script() { return document_->Script(); }
    QString LineText(int line) const { return document_->LineText(line); }
    int LineCount() const { return document_->LineCount(); }
    bool Modified() const { return document_->Modified(); }
    void SetModified(bool modified);
    void SetReadOnly(bool readOnly);
    bool ReadOnly() const;

    // --- Operations other windows use ---
    void UpdateCursorPosn();
    int CursorLine() const { return cursorLine_; }
    int CursorColumn() const { return cursorColumn_; }
    // Selects line n and brings it into view; an empty selection at the end of the text
    // when n is beyond the last line.
    void HighlightLine(int lineIndex);
    // Puts the caret on line lineIndex at character column (both 0-based; a column past
    // the line's end is its end), shows it and brings the window to the front.
    void GoToPosition(int lineIndex, int column);
    // The checker's marks on the script, renewed a short pause after each edit.
    CheckMarks& Checks() { return *checks_; }
    // The margin mark of the line where the last run failed; -1 clears it.
    void SetErrorLine(int lineIndex);
    int ErrorLine() const { return errorLine_; }
    void PasteDialogLines();
    std::vector<QString>& DialogLineBuffer() { return dialogLineBuffer_; }
    // The margin marks of the engine's line breakpoints, which a click in the left
    // margin toggles (lineBreakpointClicked decides).
    void SetLineBreakpointMark(int lineIndex, bool on);
    bool HasLineBreakpointMark(int lineIndex) const;
    void ClearLineBreakpointMarks();
    std::vector<int> LineBreakpointMarks() const;

    // --- Edit commands (menu, context menu and toolbar) ---
    void Undo();
    void Cut();
    void Copy();
    void Paste();
    void Delete();
    void SelectAll();
    void Search();
    void HelpAtCursor();
    // The help topic for the word at the caret: "fn_" + NAME or "key_" + WORD; empty for
    // an empty word.
    QString HelpTopicAtCursor() const;
    void BreakpointAtCursor();
    void ClearAllBreakpoints();
    void DialogEditorAtCursor();
    void GoToLine();
    bool CursorLineIsBreakpoint() const;

    // --- Find and Replace ---
    // Searches from the selection; selects and shows an occurrence; false when none.
    bool FindText(const QString& what, const SearchOptions& options);
    void FindNext(const QString& what, const SearchOptions& options);
    void Replace(const QString& what, const QString& with, const SearchOptions& options, bool all);

    // --- Options (Preferences) ---
    void SetTabInterval(int interval) { tabInterval_ = interval; }
    int TabInterval() const { return tabInterval_; }
    void SetSmartEnter(bool on) { smartEnter_ = on; }
    bool SmartEnter() const { return smartEnter_; }
    void SetEditorFont(const QFont& font, const QColor& color);
    QFont EditorFont() const { return editorFont_; }
    QColor EditorColor() const { return editorColor_; }

    // The status bar's panels.
    QString PositionText() const;
    QString ModifiedText() const;

    // A click in the left margin beside line lineIndex.
    std::function<void(int lineIndex)> lineBreakpointClicked;

    QAction* actUndo;
    QAction* actCut;
    QAction* actCopy;
    QAction* actPaste;
    QAction* actDelete;
    QAction* actSelectAll;
    QAction* actSearch;
    QAction* actGoToLine;
    QAction* actHelpAtCursor;
    QAction* actCommandReference;
    QAction* actFunctionReference;
    QAction* actBreakpoint;
    QAction* actClearBreakpoints;
    QAction* actDialogEditor;
    QAction* actPasteDialog;

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    void BuildActions();
    void UpdateEditMenu();
    void UpdateContextMenu();
    bool TabKey();
    bool EnterKey();
    void UpdateBreakMarks(int fromLine, int toLine);
    void UpdatePendingMarks() { document_->Flush(); }
    void InsertLine(int at, const QString& text);
    void RemoveLine(int at);
    int LineStart(int line) const;
    void Message(const QString& title, const QString& text, int flags);
    void ShowTopic(const QString& topic);

    SettingsStore& settings_;
    const ExternalTools& tools_;
    const IdePrompts& prompts_;
    ScriptEditor* mmScript;
    ScriptDocument* document_;
    CheckMarks* checks_ = nullptr;
    ScriptLexer* lexer_;
    QStatusBar* statusBar_;
    QLabel* positionPanel_;
    QLabel* modifiedPanel_;
    QMenu* editMenu_;
    QMenu* contextMenu_;
    QPointer<FindReplaceDialog> findDialog_;
    int cursorLine_ = 0;
    int cursorColumn_ = 0;
    bool tracking_ = true;
    int tabInterval_ = 1;
    bool smartEnter_ = false;
    bool breakpointRemove_ = false;
    bool clipboardHasText_ = false;
    int errorLine_ = -1;
    QFont editorFont_;
    QColor editorColor_ = Qt::black;
    std::vector<QString> dialogLineBuffer_;
};
