// SPDX-License-Identifier: MIT
// TScriptWin: the editor, its status bar, Edit and context menus, Tab and Smart Enter,
// breakpoint lines, Find and Replace, and the dialog lines the dialog editor exchanges.
#include "ide/script_window.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QScreen>
#include <QStatusBar>
#include <QVBoxLayout>

#include <algorithm>
#include <climits>
#include <string>

#include "ide/break_lines.h"
#include "ide/check_marks.h"
#include "ide/dialog_editor_command.h"
#include "ide/find_dialog.h"
#include "ide/script_lexer.h"
#include "platform/file_system.h"
#include "platform/gui/settings_store.h"
#include "platform/paths.h"
#include "platform/text_file.h"

namespace {

// Marker numbers serve as bit positions in the margin and line masks: 1, 2 and 3 give 2, 4 and 8.
// Each must stay distinct.
constexpr int kBreakMarker = 1;
constexpr int kErrorMarker = 2;
constexpr int kLineBreakpointMarker = 3;
constexpr int kMarkMargin = 1;

// Only ASCII letters and digits belong to a word. An underscore is a boundary, so a whole-word
// search for "my" matches in "my_var".
bool IsWordChar(QChar c) {
    const char16_t u = c.unicode();
    return (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9');
}

// Clear All's test: the line's first five characters, trimmed, are "BREAK" (so an
// indented BREAK does not count).
bool FirstFiveAreBreak(const QString& line) {
    // What follows the fifth character is not looked at, so "break 5" passes too. With one leading
    // space the five characters are " BREA" and the test fails.
    return line.left(5).trimmed().compare(QStringLiteral("BREAK"), Qt::CaseInsensitive) == 0;
}

}  // namespace

// Returns an index in UTF-16 units, or -1. Searching down begins at the end of the selection,
// searching up takes matches that end at or before its start, and neither wraps round.
qsizetype FindOccurrence(const QString& text, const QString& what, qsizetype selectionStart,
                         qsizetype selectionEnd, const SearchOptions& options) {
    // An empty string would match at every position.
    if (what.isEmpty()) return -1;
    const Qt::CaseSensitivity cs = options.matchCase ? Qt::CaseSensitive : Qt::CaseInsensitive;
    auto wholeWordAt = [&](qsizetype at) {
        if (!options.wholeWord) return true;
        // The start and the end of the text count as word boundaries, and testing them first keeps
        // the index in range.
        if (at > 0 && IsWordChar(text[at - 1])) return false;
        const qsizetype after = at + what.size();
        return after >= text.size() || !IsWordChar(text[after]);
    };
    if (options.down) {
        // A match that fails the whole-word test is retried one character on, not one match length
        // on, so overlapping candidates are not missed.
        for (qsizetype at = text.indexOf(what, selectionEnd, cs); at >= 0;
             at = text.indexOf(what, at + 1, cs))
            if (wholeWordAt(at)) return at;
        return -1;
    }
    // With the selection at 10 and three characters sought, the last possible start is 7, which
    // fills 7 to 9. With less room than that the value is negative and the loop is not entered;
    // lastIndexOf would read a negative start as counted from the end.
    qsizetype from = selectionStart - what.size();
    while (from >= 0) {
        const qsizetype at = text.lastIndexOf(what, from, cs);
        if (at < 0) return -1;
        if (wholeWordAt(at)) return at;
        // A rejected match at index 0 gives -1 here, which ends the loop.
        from = at - 1;
    }
    return -1;
}

// ---------------------------------------------------------------------------------------

ScriptEditor::ScriptEditor(QWidget* parent) : QsciScintilla(parent) {}

bool ScriptEditor::event(QEvent* event) {
    // Tab is the editor's own key, never a focus change.
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Handled in event() because QWidget::event would use Tab to move the focus before
        // keyPressEvent is reached. Tab with Ctrl, Alt or Shift goes on to the base class.
        if (key->key() == Qt::Key_Tab &&
            !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier))) {
            if (tabKey) tabKey();
            return true;
        }
    }
    return QsciScintilla::event(event);
}

void ScriptEditor::keyPressEvent(QKeyEvent* event) {
    // The callback decides: when enterKey returns false, the key falls through and QScintilla
    // makes an ordinary new line. The keypad modifier is not tested, so both Enter keys act alike.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier)) &&
        enterKey && enterKey()) {
        event->accept();
        return;
    }
    QsciScintilla::keyPressEvent(event);
}

void ScriptEditor::keyReleaseEvent(QKeyEvent* event) {
    // The base class runs first, so that the callback sees the state after the key has been
    // handled.
    QsciScintilla::keyReleaseEvent(event);
    if (cursorMoved) cursorMoved();
}

void ScriptEditor::mousePressEvent(QMouseEvent* event) {
    // The base class places the caret first; the callback then reads the new position.
    QsciScintilla::mousePressEvent(event);
    if (cursorMoved) cursorMoved();
}

void ScriptEditor::contextMenuEvent(QContextMenuEvent* event) {
    // Takes the place of QScintilla's built-in menu. Accepting the event keeps it from travelling
    // on to the parent widget.
    emit contextMenuWanted(event->globalPos());
    event->accept();
}

// ---------------------------------------------------------------------------------------

TScriptWin::TScriptWin(SettingsStore& settings, const ExternalTools& tools,
                       const IdePrompts& prompts, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      settings_(settings),
      tools_(tools),
      prompts_(prompts) {
    setObjectName(QStringLiteral("TScriptWin"));
    setWindowTitle(ScriptDocument::kUntitled);
    resize(640, 440);
    move(0, 110);

    mmScript = new ScriptEditor(this);
    mmScript->setObjectName(QStringLiteral("mmScript"));
    mmScript->setFrameShape(QFrame::NoFrame);
    mmScript->setAccessibleName(QStringLiteral("Script text"));
    mmScript->setAccessibleDescription(QStringLiteral("The lines of the open script"));
    mmScript->setUtf8(true);
    mmScript->setWrapMode(QsciScintilla::WrapNone);
    mmScript->setAutoIndent(false);
    mmScript->setIndentationsUseTabs(false);
    mmScript->setEolMode(QsciScintilla::EolUnix);
    mmScript->setCaretLineVisible(false);
    // The selection colours here and the margin colours below are starting values. FollowPalette
    // replaces them at the end of the editor's setup.
    mmScript->setSelectionBackgroundColor(QColor(0x33, 0x66, 0xCC));
    mmScript->setSelectionForegroundColor(Qt::white);
    mmScript->SendScintilla(QsciScintilla::SCI_SETHSCROLLBAR, 1);
    // Starting from a width of 1, tracking widens the scroll range to the longest line shown.
    // Scintilla's default width would let short scripts scroll sideways over empty space.
    mmScript->SendScintilla(QsciScintilla::SCI_SETSCROLLWIDTHTRACKING, 1);
    mmScript->SendScintilla(QsciScintilla::SCI_SETSCROLLWIDTH, 1);
    // Line numbers, then the margin of BREAK lines and of the line that failed.
    mmScript->setMarginType(0, QsciScintilla::NumberMargin);
    mmScript->setMarginLineNumbers(0, true);
    mmScript->setMarginsForegroundColor(QColor(0x60, 0x60, 0x60));
    mmScript->setMarginsBackgroundColor(QColor(0xF0, 0xF0, 0xF0));
    mmScript->setMarginType(kMarkMargin, QsciScintilla::SymbolMargin);
    mmScript->setMarginWidth(kMarkMargin, 14);
    // Only markers named in the mask are drawn as symbols in this margin. A new marker must be
    // added here, or Scintilla shows it by colouring the line's background.
    mmScript->setMarginMarkerMask(
        kMarkMargin, (1 << kBreakMarker) | (1 << kErrorMarker) | (1 << kLineBreakpointMarker));
    mmScript->markerDefine(QsciScintilla::Circle, kBreakMarker);
    mmScript->setMarkerBackgroundColor(QColor(0xC0, 0x10, 0x10), kBreakMarker);
    mmScript->setMarkerForegroundColor(QColor(0x80, 0x00, 0x00), kBreakMarker);
    // A breakpoint set with a click in the margin: a red square, where a BREAK line has a
    // red dot.
    mmScript->markerDefine(QsciScintilla::Rectangle, kLineBreakpointMarker);
    mmScript->setMarkerBackgroundColor(QColor(0xE0, 0x00, 0x00), kLineBreakpointMarker);
    mmScript->setMarkerForegroundColor(QColor(0x80, 0x00, 0x00), kLineBreakpointMarker);
    // QScintilla emits marginClicked only for sensitive margins, so a click on the line number
    // works as well as one beside it.
    mmScript->setMarginSensitivity(0, true);
    mmScript->setMarginSensitivity(kMarkMargin, true);
    mmScript->markerDefine(QsciScintilla::RightArrow, kErrorMarker);
    mmScript->setMarkerBackgroundColor(QColor(0xE0, 0x90, 0x00), kErrorMarker);
    mmScript->setMarkerForegroundColor(QColor(0x80, 0x40, 0x00), kErrorMarker);
    // The editor's left edge: its text starts 10 pixels from the margins.
    mmScript->setMarginWidth(2, 0);
    mmScript->SendScintilla(QsciScintilla::SCI_SETMARGINLEFT, 0, 10L);
    // The editor is the lexer's parent and destroys it. setLexer has to come too, since styleText
    // returns at once while the lexer has no editor.
    lexer_ = new ScriptLexer(mmScript);
    mmScript->setLexer(lexer_);
    lexer_->FollowPalette(*mmScript);

    statusBar_ = new QStatusBar(this);
    statusBar_->setSizeGripEnabled(true);
    QFont panelFont(QStringLiteral("Arial"));
    panelFont.setPixelSize(12);
    statusBar_->setFont(panelFont);
    positionPanel_ = new QLabel;
    positionPanel_->setFixedWidth(160);
    modifiedPanel_ = new QLabel;
    modifiedPanel_->setFixedWidth(72);
    // Gets no text, so this panel stays blank.
    auto* third = new QLabel;
    third->setFixedWidth(50);
    for (QLabel* panel : {positionPanel_, modifiedPanel_, third}) {
        panel->setFont(panelFont);
        panel->setFrameShape(QFrame::Panel);
        panel->setFrameShadow(QFrame::Sunken);
        statusBar_->addWidget(panel);
    }

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(mmScript, 1);
    layout->addWidget(statusBar_);

    // Actions and menus must exist before the signals below are connected: UpdateEditMenu and
    // UpdateCursorPosn use the actions, and the context menu request uses contextMenu_.
    BuildActions();

    mmScript->tabKey = [this] { return TabKey(); };
    mmScript->enterKey = [this] { return EnterKey(); };
    mmScript->cursorMoved = [this] { UpdateCursorPosn(); };
    connect(mmScript, &ScriptEditor::contextMenuWanted, this,
            [this](const QPoint& at) { contextMenu_->popup(at); });
    connect(mmScript, &QsciScintilla::marginClicked, this,
            [this](int, int line, Qt::KeyboardModifiers) {
                // A click changes no mark here. It reports the line, counted from 0, and marks are
                // drawn only through SetLineBreakpointMark.
                if (lineBreakpointClicked) lineBreakpointClicked(line);
            });

    // The window is a view of the document: its title is the script's name, its margin
    // shows the BREAK lines, its status bar the modified mark.
    document_ = new ScriptDocument(*mmScript, this);
    connect(document_, &ScriptDocument::pathChanged, this, &QWidget::setWindowTitle);
    connect(document_, &ScriptDocument::modifiedChanged, this,
            [this](bool) { UpdateCursorPosn(); });
    connect(document_, &ScriptDocument::linesEdited, this, &TScriptWin::UpdateBreakMarks);
    connect(document_, &ScriptDocument::textReset, this, [this] {
        // Deleting all markers takes the error arrow and the clicked breakpoints along with the
        // BREAK dots, so the remembered error line is reset with them. Only the BREAK dots are put
        // back.
        errorLine_ = -1;
        mmScript->markerDeleteAll();
        // The document found the BREAK lines while it read the text.
        for (int line : document_->BreakLinesAtReset())
            mmScript->markerAdd(line, kBreakMarker);
    });
    // Built after the document, which it takes by reference along with the editor and the status
    // bar.
    checks_ = new CheckMarks(*mmScript, *document_, *statusBar_, this);
    connect(mmScript, &QsciScintilla::cursorPositionChanged, this,
            [this](int, int) { UpdateCursorPosn(); });
    connect(mmScript, &QsciScintilla::SCN_UPDATEUI, this, [this](int) { UpdatePendingMarks(); });
    connect(mmScript, &QsciScintilla::selectionChanged, this, &TScriptWin::UpdateEditMenu);
    // The clipboard is asked when it changes, not at every key (on X11 each question is a
    // round trip to the program that owns it).
    auto clipboardChanged = [this] {
        // Cached here so that UpdateEditMenu, which runs at every change of selection, needs no
        // clipboard access.
        clipboardHasText_ = !QGuiApplication::clipboard()->text().isEmpty();
        UpdateEditMenu();
    };
    connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, this, clipboardChanged);

    // Creation: placement, font, tab interval and Smart Enter from the settings.
    settings_.ReadFormPos(settings::kScriptWindow, *this);
    QFont font(QStringLiteral("Courier New"));
    // Given in pixels; SetEditorFont turns it into points.
    font.setPixelSize(12);
    QColor color = Qt::black;
    // Without a stored font, Courier New at 12 pixels in black stays in force.
    if (std::optional<StoredFont> stored = settings_.Read(settings::kEditorFont)) {
        font = stored->font;
        color = stored->color;
    }
    SetEditorFont(font, color);
    tabInterval_ = settings_.Read(settings::kTabInterval);
    smartEnter_ = settings_.IsOn(settings::kSmartEnter);
    // Preferences apply through the settings.
    settings_.Follow(settings::kEditorFont, this,
                     [this](const StoredFont& f) { SetEditorFont(f.font, f.color); });
    settings_.Follow(settings::kTabInterval, this, [this](int32_t v) { SetTabInterval(v); });
    settings_.Follow(settings::kSmartEnter, this, [this](int32_t v) { SetSmartEnter(v != 0); });
    // UpdateCursorPosn returns at once while tracking_ is off, so it is switched on before the
    // first call that has to fill the panels.
    tracking_ = true;
    UpdateCursorPosn();
    // The signal reports only later changes, so the present content of the clipboard is asked for
    // once here. That also gives the Edit actions their first state.
    clipboardChanged();
    // A locked settings store is said once, on stderr and here, beside the panels.
    auto* lockPanel = new QLabel;
    lockPanel->setFont(statusBar_->font());
    statusBar_->addWidget(lockPanel, 1);
    // Until there is something to say it takes no room from the checker's panel.
    lockPanel->hide();
    auto showLocked = [lockPanel](const QString& message) {
        lockPanel->setText(message);
        lockPanel->setToolTip(message);
        lockPanel->setVisible(!message.isEmpty());
    };
    // The store may have been locked before this window existed, when nothing was connected to the
    // signal. So the message is asked for directly as well.
    if (!settings_.LockedMessage().isEmpty()) showLocked(settings_.LockedMessage());
    connect(&settings_, &SettingsStore::Locked, this, showLocked);
}

TScriptWin::~TScriptWin() {
    // Saved under the same key from which the constructor restores the placement.
    settings_.WriteFormPos(settings::kScriptWindow, *this);
}

void TScriptWin::closeEvent(QCloseEvent* event) {
    // The window has no close button and lives as long as the program.
    event->ignore();
}

void TScriptWin::BuildActions() {
    // An empty key gives an action without a shortcut. A null slot leaves the connection to the
    // caller, as the two reference pages need for their lambdas.
    auto make = [this](const QString& text, QKeySequence key, void (TScriptWin::*slot)()) {
        auto* action = new QAction(text, this);
        if (!key.isEmpty()) action->setShortcut(key);
        if (slot != nullptr) connect(action, &QAction::triggered, this, slot);
        return action;
    };
    actUndo = make(QStringLiteral("&Undo"), QKeySequence(Qt::CTRL | Qt::Key_Z), &TScriptWin::Undo);
    actCut = make(QStringLiteral("Cu&t"), QKeySequence(Qt::CTRL | Qt::Key_X), &TScriptWin::Cut);
    actCopy = make(QStringLiteral("&Copy"), QKeySequence(Qt::CTRL | Qt::Key_C), &TScriptWin::Copy);
    actPaste =
        make(QStringLiteral("&Paste"), QKeySequence(Qt::CTRL | Qt::Key_V), &TScriptWin::Paste);
    actDelete = make(QStringLiteral("&Delete"), QKeySequence(Qt::CTRL | Qt::Key_Delete),
                     &TScriptWin::Delete);
    actSelectAll = make(QStringLiteral("Se&lect All"), {}, &TScriptWin::SelectAll);
    actSearch = make(QStringLiteral("&Search..."), {}, &TScriptWin::Search);
    actGoToLine = make(QStringLiteral("&Go to Line..."), QKeySequence(Qt::CTRL | Qt::Key_G),
                       &TScriptWin::GoToLine);
    // Works from any window of the program, not only while the script window is active.
    actGoToLine->setShortcutContext(Qt::ApplicationShortcut);
    actHelpAtCursor = make(QStringLiteral("&Help at Cursor"), QKeySequence(Qt::CTRL | Qt::Key_F1),
                           &TScriptWin::HelpAtCursor);
    actCommandReference = make(QStringLiteral("&Command Reference"), {}, nullptr);
    connect(actCommandReference, &QAction::triggered, this,
            [this] { ShowTopic(QStringLiteral("cmdref")); });
    actFunctionReference = make(QStringLiteral("&Function Reference"), {}, nullptr);
    connect(actFunctionReference, &QAction::triggered, this,
            [this] { ShowTopic(QStringLiteral("funcref")); });
    actBreakpoint = make(QStringLiteral("Add &Breakpoint at Cursor"),
                         QKeySequence(Qt::ALT | Qt::Key_B), &TScriptWin::BreakpointAtCursor);
    actClearBreakpoints = make(QStringLiteral("Clear &All Breakpoints"),
                               QKeySequence(Qt::ALT | Qt::Key_C), &TScriptWin::ClearAllBreakpoints);
    actDialogEditor = make(QStringLiteral("Dialog &Editor"), QKeySequence(Qt::Key_F2),
                           &TScriptWin::DialogEditorAtCursor);
    actPasteDialog = make(QStringLiteral("Paste Dialo&g"), QKeySequence(Qt::Key_F3),
                          &TScriptWin::PasteDialogLines);

    // The Edit menu's shortcuts are the editor's own keys inside this window; the menu's
    // copies act while the main window is active.
    editMenu_ = new QMenu(QStringLiteral("&Edit"), this);
    // The same action objects appear in the context menu, so enabling or renaming one shows in
    // both places.
    for (QAction* a : {actUndo, actCut, actCopy, actPaste, actDelete})
        editMenu_->addAction(a);
    editMenu_->addSeparator();
    editMenu_->addAction(actSelectAll);
    editMenu_->addSeparator();
    editMenu_->addAction(actSearch);
    editMenu_->addAction(actGoToLine);
    connect(editMenu_, &QMenu::aboutToShow, this, &TScriptWin::UpdateEditMenu);

    // The context menu's keys act in this window; entries whose tool is missing are left
    // out.
    contextMenu_ = new QMenu(this);
    connect(contextMenu_, &QMenu::aboutToShow, this, &TScriptWin::UpdateContextMenu);
    for (QAction* a : {actUndo, actCut, actCopy, actPaste, actDelete, actSelectAll})
        contextMenu_->addAction(a);
    // An empty function means that the tool is missing. The actions exist even then, so
    // UpdateContextMenu can set them without a test.
    if (tools_.helpTopic) {
        contextMenu_->addSeparator();
        for (QAction* a : {actHelpAtCursor, actCommandReference, actFunctionReference}) {
            contextMenu_->addAction(a);
        }
        // Adding the action to the window itself puts its shortcut to work here. Its entry in a
        // popup menu alone would not tie the key to this window.
        addAction(actHelpAtCursor);
    }
    contextMenu_->addSeparator();
    contextMenu_->addAction(actBreakpoint);
    contextMenu_->addAction(actClearBreakpoints);
    addAction(actBreakpoint);
    addAction(actClearBreakpoints);
    if (tools_.dialogEditor) {
        contextMenu_->addSeparator();
        contextMenu_->addAction(actDialogEditor);
        contextMenu_->addAction(actPasteDialog);
        addAction(actDialogEditor);
        addAction(actPasteDialog);
    }
    // The keys act while the focus is in this window or one of its children, such as the editor.
    // F2 or F3 pressed in another window does not reach these actions.
    for (QAction* a :
         {actBreakpoint, actClearBreakpoints, actDialogEditor, actPasteDialog, actHelpAtCursor})
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    addAction(actGoToLine);
    // Edit > Search: Ctrl+F besides the menu, in this window and in the strip.
    actSearch->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));
    addAction(actSearch);
}

// The Edit commands' actions are shared with the toolbar's buttons, so they follow the
// editor as it changes, not only when a menu opens.
void TScriptWin::UpdateEditMenu() {
    // A read-only script switches off all six actions, Copy and Select All included.
    const bool writable = !mmScript->isReadOnly();
    const bool selection = mmScript->hasSelectedText();
    actCut->setEnabled(selection && writable);
    actCopy->setEnabled(selection && writable);
    actDelete->setEnabled(selection && writable);
    // Uses the cached answer from the clipboard signal, not the clipboard itself.
    actPaste->setEnabled(writable && clipboardHasText_);
    actUndo->setEnabled(writable && mmScript->isUndoAvailable());
    actSelectAll->setEnabled(writable);
}

void TScriptWin::UpdateContextMenu() {
    UpdateEditMenu();
    // Must run before the breakpoint test, which reads cursorLine_ and not the caret itself.
    UpdateCursorPosn();
    // The same test decides in BreakpointAtCursor whether a line is removed or inserted, so the
    // menu text agrees with what the command does.
    breakpointRemove_ = CursorLineIsBreakpoint();
    actBreakpoint->setText(breakpointRemove_ ? QStringLiteral("Remove &Breakpoint at Cursor")
                                             : QStringLiteral("Add &Breakpoint at Cursor"));
    // The buffer is emptied by Cut and Copy, which disables this entry until dialog lines are
    // stored again.
    actPasteDialog->setEnabled(!dialogLineBuffer_.empty());
    for (QAction* a : {actHelpAtCursor, actCommandReference, actFunctionReference, actBreakpoint,
                       actClearBreakpoints, actDialogEditor})
        a->setEnabled(true);
}

// --- The script --------------------------------------------------------------------------

bool TScriptWin::LoadFile(const QString& path, QString* error) {
    // On failure the caret and the status bar are left alone, and the reason is passed on through
    // error.
    if (!document_->Load(path, error)) return false;
    mmScript->setCursorPosition(0, 0);
    mmScript->ensureLineVisible(0);
    UpdateCursorPosn();
    return true;
}

void TScriptWin::Clear() {
    document_->Clear();
    UpdateCursorPosn();
}

void TScriptWin::SetModified(bool modified) {
    document_->SetModified(modified);
    UpdateCursorPosn();
}

void TScriptWin::SetReadOnly(bool readOnly) {
    mmScript->setReadOnly(readOnly);
    // The Edit actions depend on the read-only state, so they are brought up to date here at once.
    UpdateEditMenu();
}
bool TScriptWin::ReadOnly() const {
    return mmScript->isReadOnly();
}

int TScriptWin::LineStart(int line) const {
    // A position in Scintilla is a byte offset into the UTF-8 text, not a character count.
    return int(mmScript->SendScintilla(QsciScintilla::SCI_POSITIONFROMLINE, line));
}

void TScriptWin::SetEditorFont(const QFont& fontIn, const QColor& color) {
    // QScintilla sizes its styles in points: a font given in pixels is converted at the
    // screen's resolution.
    QFont font = fontIn;
    // pixelSize() is -1 for a font set in points, which then passes unchanged. At 96 dpi, 12
    // pixels become 12 * 72 / 96 = 9 points.
    if (font.pixelSize() > 0) {
        const QScreen* screen = QGuiApplication::primaryScreen();
        const double dpi = screen != nullptr ? screen->logicalDotsPerInchY() : 96.0;
        font.setPointSizeF(font.pixelSize() * 72.0 / dpi);
    }
    // Stored after the conversion, so editorFont_ holds the point size that the lexer and the
    // margin use.
    editorFont_ = font;
    editorColor_ = color;
    lexer_->SetEditorFont(font, color);
    mmScript->setMarginsFont(font);
    QFontMetrics metrics(font);
    // Room for six digits in the new font and 6 pixels of space. The width has to be measured
    // again for each font.
    mmScript->setMarginWidth(0, metrics.horizontalAdvance(QStringLiteral("000000")) + 6);
    // The lexer's new fonts reach the editor through its style table.
    mmScript->recolor();
}

// --- Status -------------------------------------------------------------------------------

void TScriptWin::UpdateCursorPosn() {
    // TabKey and EnterKey switch tracking off while they change the text. Signals raised in
    // between then leave the position alone, and one update follows at the end.
    if (!tracking_) return;
    const long caret = mmScript->SendScintilla(QsciScintilla::SCI_GETCURRENTPOS);
    cursorLine_ = int(mmScript->SendScintilla(QsciScintilla::SCI_LINEFROMPOSITION, caret));
    // Counts characters, not bytes. After one accented letter that takes two bytes in UTF-8, the
    // column is 1.
    cursorColumn_ = int(
        mmScript->SendScintilla(QsciScintilla::SCI_COUNTCHARACTERS, LineStart(cursorLine_), caret));
    // The checker is made late in the constructor, after document signals that lead here have been
    // connected.
    if (checks_ != nullptr) checks_->ShowCaretLine(cursorLine_);
    positionPanel_->setText(PositionText());
    modifiedPanel_->setText(ModifiedText());
    // Typing changes what can be undone without changing the selection, so Undo is refreshed with
    // the caret as well.
    actUndo->setEnabled(!mmScript->isReadOnly() && mmScript->isUndoAvailable());
}

QString TScriptWin::PositionText() const {
    // Line and column are held from 0 and shown from 1.
    return QStringLiteral("  Line: %1  Col: %2").arg(cursorLine_ + 1).arg(cursorColumn_ + 1);
}

QString TScriptWin::ModifiedText() const {
    return Modified() ? QStringLiteral("  Modified") : QString();
}

void TScriptWin::HighlightLine(int lineIndex) {
    const int count = mmScript->lines();
    long from;
    long to;
    // A line in range is selected without its line break. Any other index puts an empty selection
    // at the end of the text, which clears the highlight.
    if (lineIndex >= 0 && lineIndex < count) {
        from = LineStart(lineIndex);
        to = mmScript->SendScintilla(QsciScintilla::SCI_GETLINEENDPOSITION, lineIndex);
    } else {
        from = to = mmScript->SendScintilla(QsciScintilla::SCI_GETLENGTH);
    }
    mmScript->SendScintilla(QsciScintilla::SCI_SETSEL, from, to);
    mmScript->SendScintilla(QsciScintilla::SCI_SCROLLCARET);
    // Lets the selection be painted before this returns. Other pending events are handled here
    // too, so callers must expect handlers to run during the call.
    QCoreApplication::processEvents();
    UpdateCursorPosn();
}

void TScriptWin::GoToPosition(int lineIndex, int column) {
    // The inner maximum keeps the upper bound at 0 or more, since std::clamp needs a lower bound
    // that does not exceed the upper one.
    lineIndex = std::clamp(lineIndex, 0, std::max(mmScript->lines() - 1, 0));
    const long start = LineStart(lineIndex);
    const long end = mmScript->SendScintilla(QsciScintilla::SCI_GETLINEENDPOSITION, lineIndex);
    // The length is taken in characters because the column is one. A column beyond the line ends
    // up at its end.
    const int length = int(mmScript->SendScintilla(QsciScintilla::SCI_COUNTCHARACTERS, start, end));
    mmScript->setCursorPosition(lineIndex, std::clamp(column, 0, length));
    mmScript->ensureLineVisible(lineIndex);
    // A hidden window still gets the new caret position but is not brought forward.
    if (isVisible()) {
        raise();
        activateWindow();
        mmScript->setFocus();
    }
    UpdateCursorPosn();
}

void TScriptWin::SetErrorLine(int lineIndex) {
    // The old arrow goes first, so one line at most carries it. An index outside the script, such
    // as -1, just clears the mark.
    mmScript->markerDeleteAll(kErrorMarker);
    errorLine_ = lineIndex;
    if (lineIndex >= 0 && lineIndex < mmScript->lines())
        mmScript->markerAdd(lineIndex, kErrorMarker);
}

// --- Editing the lines --------------------------------------------------------------------

void TScriptWin::UpdateBreakMarks(int fromLine, int toLine) {
    const int count = mmScript->lines();
    // toLine is inclusive and may lie past the end of the script; the loop stops at the last line
    // that exists.
    for (int line = std::max(fromLine, 0); line <= toLine && line < count; ++line) {
        const bool isBreak = IsBreakLine(LineText(line));
        // Scintilla would stack a second marker of the same kind on the line, so the mask is
        // checked before adding.
        const bool marked = (mmScript->markersAtLine(line) & (1 << kBreakMarker)) != 0;
        if (isBreak && !marked) mmScript->markerAdd(line, kBreakMarker);
        // Deleting a line moves its mark to the line that takes its place, so a line may
        // hold several.
        while (!isBreak && (mmScript->markersAtLine(line) & (1 << kBreakMarker)) != 0)
            mmScript->markerDelete(line, kBreakMarker);
    }
}

void TScriptWin::InsertLine(int at, const QString& text) {
    // Replacing zero lines inserts the text in front of line at, so the line there moves down by
    // one.
    document_->ReplaceLines(at, 0, {text});
}

void TScriptWin::RemoveLine(int at) {
    // A line number outside the script is ignored and the document is not called.
    if (at >= 0 && at < mmScript->lines()) document_->ReplaceLines(at, 1, {});
}

void TScriptWin::SetLineBreakpointMark(int lineIndex, bool on) {
    if (lineIndex < 0 || lineIndex >= mmScript->lines()) return;
    if (on && !HasLineBreakpointMark(lineIndex))
        mmScript->markerAdd(lineIndex, kLineBreakpointMarker);
    // Scintilla moves the markers of a deleted line to a neighbour, so several can gather on one
    // line. The loop removes them until none is left.
    while (!on && HasLineBreakpointMark(lineIndex))
        mmScript->markerDelete(lineIndex, kLineBreakpointMarker);
}

bool TScriptWin::HasLineBreakpointMark(int lineIndex) const {
    return (mmScript->markersAtLine(lineIndex) & (1 << kLineBreakpointMarker)) != 0;
}

void TScriptWin::ClearLineBreakpointMarks() {
    mmScript->markerDeleteAll(kLineBreakpointMarker);
}

std::vector<int> TScriptWin::LineBreakpointMarks() const {
    std::vector<int> lines;
    // markerFindNext includes the line it starts from, so the search resumes one line further. It
    // returns -1 at the end, and the lines come out in rising order.
    for (int line = int(mmScript->markerFindNext(0, 1 << kLineBreakpointMarker)); line >= 0;
         line = int(mmScript->markerFindNext(line + 1, 1 << kLineBreakpointMarker)))
        lines.push_back(line);
    return lines;
}

bool TScriptWin::CursorLineIsBreakpoint() const {
    // Reads the stored caret line, so callers refresh it with UpdateCursorPosn first.
    return IsBreakLine(LineText(cursorLine_));
}

void TScriptWin::BreakpointAtCursor() {
    UpdateCursorPosn();
    if (mmScript->isReadOnly()) return;
    // Acts as a switch. On a BREAK line the line goes; elsewhere a new BREAK line is put above the
    // caret's line, which is not altered.
    if (CursorLineIsBreakpoint())
        RemoveLine(cursorLine_);
    else
        InsertLine(cursorLine_, QStringLiteral("BREAK"));
    UpdatePendingMarks();
    UpdateCursorPosn();
}

void TScriptWin::ClearAllBreakpoints() {
    if (mmScript->isReadOnly()) return;
    // Groups the removals so that a single Undo brings all the lines back.
    mmScript->beginUndoAction();
    // Goes from the bottom up, since removing a line shifts only the lines below it, and those
    // have been dealt with.
    for (int line = mmScript->lines() - 1; line >= 0; --line)
        if (FirstFiveAreBreak(LineText(line))) RemoveLine(line);
    mmScript->endUndoAction();
    UpdatePendingMarks();
    UpdateCursorPosn();
}

// --- Keys ---------------------------------------------------------------------------------

bool TScriptWin::TabKey() {
    if (mmScript->isReadOnly()) return true;
    UpdateCursorPosn();
    const int interval = tabInterval_;
    // An interval of 0 or 1 inserts nothing, yet the key still counts as handled and the focus
    // stays put.
    if (interval > 1) {
        tracking_ = false;
        // Fills up to the next tab stop. With an interval of 4, column 5 gets 4 - 1 = 3 spaces and
        // lands on 8; column 8 gets a full 4.
        const int spaces = interval - (cursorColumn_ % interval);
        // Replaces the selection when there is one and otherwise inserts at the caret.
        mmScript->SendScintilla(QsciScintilla::SCI_REPLACESEL, 0UL,
                                QString(spaces, QLatin1Char(' ')).toUtf8().constData());
        tracking_ = true;
        UpdateCursorPosn();
    }
    return true;
}

bool TScriptWin::EnterKey() {
    // Returning false hands the key back to keyPressEvent, which lets QScintilla deal with it.
    if (!smartEnter_ || mmScript->isReadOnly()) return false;
    // Held off until the end, so an Enter that arrives while this one is being handled does not
    // start the same work again.
    smartEnter_ = false;
    tracking_ = false;
    // Has to be read before the new line is made, because splitting the line changes its text and
    // moves the caret.
    const QString line = LineText(cursorLine_);
    // The new line and its indentation form one undo step.
    mmScript->beginUndoAction();
    mmScript->SendScintilla(QsciScintilla::SCI_NEWLINE);
    // The old line's leading spaces, but never its last character: a line of spaces only
    // gives one space fewer than its length.
    int spaces = 0;
    // "    x" has 5 characters and gives 4 spaces, "   " gives 2, and an empty line gives 0
    // without an index being used.
    while (spaces + 1 < line.size() && line[spaces] == QLatin1Char(' '))
        ++spaces;
    if (spaces > 0)
        mmScript->SendScintilla(QsciScintilla::SCI_REPLACESEL, 0UL,
                                QString(spaces, QLatin1Char(' ')).toUtf8().constData());
    mmScript->endUndoAction();
    tracking_ = true;
    UpdateCursorPosn();
    smartEnter_ = true;
    return true;
}

// --- Edit commands ------------------------------------------------------------------------

void TScriptWin::Undo() {
    mmScript->undo();
    UpdateCursorPosn();
}

void TScriptWin::Cut() {
    mmScript->cut();
    UpdateCursorPosn();
    // Text that is newly cut or copied takes the place of dialog lines held earlier, so Paste
    // Dialog has nothing left to insert.
    dialogLineBuffer_.clear();
}

void TScriptWin::Copy() {
    mmScript->copy();
    if (isVisible()) mmScript->setFocus();
    // Dropped for the same reason as in Cut.
    dialogLineBuffer_.clear();
}

void TScriptWin::Paste() {
    mmScript->paste();
    UpdateCursorPosn();
}

void TScriptWin::Delete() {
    // Works on the selection only; without one, nothing is removed.
    mmScript->removeSelectedText();
    UpdateCursorPosn();
}

void TScriptWin::SelectAll() {
    mmScript->selectAll(true);
    if (isVisible()) mmScript->setFocus();
}

void TScriptWin::Search() {
    // Created at the first search and reused afterwards.
    if (findDialog_ == nullptr) findDialog_ = new FindReplaceDialog(*this);
    // The selection becomes the search text. Without one, the text of the last search stays in the
    // box.
    if (mmScript->hasSelectedText()) findDialog_->FindEdit()->setText(mmScript->selectedText());
    findDialog_->show();
    findDialog_->raise();
    findDialog_->activateWindow();
}

void TScriptWin::GoToLine() {
    bool ok = false;
    const int line =
        QInputDialog::getInt(this, QStringLiteral("Go to Line"), QStringLiteral("Line number:"),
                             cursorLine_ + 1, 1, std::max(1, mmScript->lines()), 1, &ok);
    if (!ok) return;
    mmScript->setCursorPosition(line - 1, 0);
    mmScript->ensureLineVisible(line - 1);
    UpdateCursorPosn();
}

void TScriptWin::ShowTopic(const QString& topic) {
    // Without a help tool the request does nothing.
    if (tools_.helpTopic) tools_.helpTopic(topic);
}

QString TScriptWin::HelpTopicAtCursor() const {
    const QString line = LineText(cursorLine_);
    // p counts from 1, so line[p - 2] is the character before it. In "SET @LEN(" with the caret at
    // column 6, p starts at 7 and goes back to 6, just after the "@".
    int p = std::min<int>(cursorColumn_ + 1, int(line.size()) + 1);  // 1-based
    while (p > 1 && line[p - 2] != QLatin1Char(' ') && line[p - 2] != QLatin1Char('@'))
        --p;
    int end = p;
    // The word ends before a blank, a "(" or the end of the line. In the example end stops at 9,
    // and mid(5, 3) gives "LEN".
    while (end <= line.size() && line[end - 1] != QLatin1Char(' ') &&
           line[end - 1] != QLatin1Char('('))
        ++end;
    const QString word = line.mid(p - 1, end - p).toUpper();
    if (word.isEmpty()) return {};
    // The "@" before the word tells functions from commands, so the example yields "fn_LEN" while
    // the caret in SET yields "key_SET".
    const bool function = p > 1 && line[p - 2] == QLatin1Char('@');
    return (function ? QStringLiteral("fn_") : QStringLiteral("key_")) + word;
}

void TScriptWin::HelpAtCursor() {
    // The topic is built from cursorLine_ and cursorColumn_, which must match the caret first.
    UpdateCursorPosn();
    const QString topic = HelpTopicAtCursor();
    // On an empty word the command reference is the most useful page.
    ShowTopic(topic.isEmpty() ? QStringLiteral("cmdref") : topic);
}

void TScriptWin::DialogEditorAtCursor() {
    if (!tools_.dialogEditor || mmScript->isReadOnly()) return;
    // The dialog editor is handed cursorLine_, so it has to be current.
    UpdateCursorPosn();
    if (RunDialogEditor(this, tools_.dialogEditor, dialogLineBuffer_, document_, cursorLine_))
        UpdateCursorPosn();
}

void TScriptWin::PasteDialogLines() {
    if (mmScript->isReadOnly()) return;
    UpdateCursorPosn();
    const int inserted = PasteDialog(*document_, cursorLine_, dialogLineBuffer_);
    if (inserted > 0) cursorLine_ += inserted;
}

// --- Find and Replace ---------------------------------------------------------------------

bool TScriptWin::FindText(const QString& what, const SearchOptions& options) {
    const QString text = mmScript->text();
    const QByteArray bytes = text.toUtf8();
    const long selStartByte = mmScript->SendScintilla(QsciScintilla::SCI_GETSELECTIONSTART);
    const long selEndByte = mmScript->SendScintilla(QsciScintilla::SCI_GETSELECTIONEND);
    // Scintilla counts UTF-8 bytes and QString counts UTF-16 units, so the selection is converted
    // by decoding the text in front of it. After a single two-byte letter, byte 2 becomes index 1.
    const qsizetype selStart = QString::fromUtf8(bytes.constData(), selStartByte).size();
    const qsizetype selEnd = QString::fromUtf8(bytes.constData(), selEndByte).size();
    const qsizetype at = FindOccurrence(text, what, selStart, selEnd, options);
    // Leaves the selection as it was when nothing is found.
    if (at < 0) return false;
    const long from = text.left(at).toUtf8().size();
    // Measured on the text that matched, not on what, because a match that ignores case can have
    // another byte length.
    const long to = from + text.mid(at, what.size()).toUtf8().size();
    // Selecting the match also sets where the next search begins: after it when going down, before
    // it when going up.
    mmScript->SendScintilla(QsciScintilla::SCI_SETSEL, from, to);
    mmScript->SendScintilla(QsciScintilla::SCI_SCROLLCARET);
    UpdateCursorPosn();
    return true;
}

void TScriptWin::Message(const QString& title, const QString& text, int flags) {
    // Without a message function the text is dropped and the caller goes on.
    if (prompts_.messageBox) prompts_.messageBox(title, text, flags);
}

void TScriptWin::FindNext(const QString& what, const SearchOptions& options) {
    if (what.isEmpty()) return;
    if (!FindText(what, options))
        Message(QStringLiteral("Find"), QStringLiteral("Cannot find \"%1\"").arg(what), 48);
}

void TScriptWin::Replace(const QString& what, const QString& with, const SearchOptions& options,
                         bool all) {
    if (what.isEmpty() || mmScript->isReadOnly()) return;
    // Searching up goes on from the start of the replacement, so a replacement that holds
    // the search string is not found again.
    auto replaceSelection = [&] {
        // Taken before the replacement, which moves the caret to the end of the new text.
        const long start = mmScript->SendScintilla(QsciScintilla::SCI_GETSELECTIONSTART);
        mmScript->replaceSelectedText(with);
        if (!options.down) mmScript->SendScintilla(QsciScintilla::SCI_SETSEL, start, start);
    };
    // Makes the whole command one undo step, however many matches Replace All changes.
    mmScript->beginUndoAction();
    // A match left selected by an earlier search is replaced first. Any other selection is kept
    // and serves only as the place to search from.
    if (mmScript->selectedText().compare(what, Qt::CaseInsensitive) == 0) replaceSelection();
    // In a single Replace the next match is just selected, ready for the following call.
    bool found = FindText(what, options);
    // Ends because FindOccurrence does not wrap: going down it starts after the text just
    // inserted, going up before it, so the part left to search keeps shrinking.
    while (all && found) {
        replaceSelection();
        found = FindText(what, options);
    }
    mmScript->endUndoAction();
    UpdateCursorPosn();
    // Replace All always runs until nothing more is found, so only a single Replace reports it.
    if (!found && !all)
        Message(QStringLiteral("Replace"), QStringLiteral("Cannot find \"%1\"").arg(what), 48);
}
