// SPDX-License-Identifier: MIT
// Guards the script window (ide/script_window.cpp, ide/find_dialog.cpp, ide/script_lexer.cpp):
// Tab and Smart Enter, help at the cursor, breakpoint lines, Find and Replace, the status
// bar, the dialog lines of the dialog editor, and the colouring by the engine's keywords.
#include <QCheckBox>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>

#include "ide/break_lines.h"
#include "ide/find_dialog.h"
#include "ide/script_lexer.h"
#include "ide_fixture.h"

namespace {

// Drives the script window as a user would, with synthetic keys, button clicks and triggered
// actions, then reads back the text, margin markers, caret, menus and captured messages. SetUp
// fills two hooks, for help topics and for the dialog editor, so those requests land in the
// fixture's vectors, where the tests inspect them. Each window test loads its text first and then
// places the caret or selection, because the actions work from that position. Lines and columns
// handed to the helpers count from zero. The search rule and the line colouring are also tested
// directly through FindOccurrence and ClassifyLine, where tables of offsets pin down the edge
// cases.
class EditorTest : public IdeTest {
  protected:
    // The hooks are filled in before Main() runs, so the main window already finds them when it is
    // made.
    void SetUp() override {
        tools.helpTopic = [this](const QString& topic) { topics.push_back(topic.toStdString()); };
        tools.dialogEditor = [this](QWidget*, std::vector<QString>& lines) {
            // The incoming description is saved before the assignment below overwrites it, since
            // lines serves as both input and output.
            editorSaw = lines;
            // With nothing designed the hook reports false and leaves lines as it got them, so a
            // test must fill designed before it triggers the action if it wants a result pasted.
            if (designed.empty()) return false;
            lines = designed;
            return true;
        };
        Main();
        main->show();
    }
    ScriptEditor* Ed() { return Script().Editor(); }
    void Text(const std::string& text) { Load(text); }
    // Moves the caret and then calls UpdateCursorPosn directly, so the window's own idea of the
    // position is current before the next action or status check.
    void Caret(int line, int column) {
        Ed()->setCursorPosition(line, column);
        Script().UpdateCursorPosn();
    }
    std::string Line(int n) { return Script().LineText(n).toStdString(); }
    std::string All() { return Ed()->text().toStdString(); }

    // Topics in the order they were asked for. Nothing empties the vector between triggers, so a
    // test that counts them clears it first.
    std::vector<std::string> topics;
    // What the dialog editor was last given; each call replaces the earlier content.
    std::vector<QString> editorSaw;
    std::vector<QString> designed;
};

// Tab fills up to the next multiple of the interval, interval - column % interval spaces: interval
// 4 at column 6 gives 4 - 2 = 2, and at column 8, already on a stop, a full 4. Interval 1 is the
// exception and inserts nothing.
TEST_F(EditorTest, TabInsertsSpacesToTheNextIntervalAndNeverATab) {
    struct Case {
        int interval, column, spaces;
    };
    for (const Case c : {Case{4, 6, 2}, Case{4, 8, 4}, Case{4, 0, 4}, Case{1, 3, 0}, Case{3, 2, 1},
                         Case{5, 9, 1}}) {
        // The line is loaded afresh for each case, so spaces from the previous one can't shift the
        // columns.
        Text("0123456789\n");
        Script().SetTabInterval(c.interval);
        Caret(0, c.column);
        QTest::keyClick(Ed(), Qt::Key_Tab);
        // The digits make a misplaced insertion visible: for interval 4 at column 6 the line must
        // read "012345  6789".
        const std::string expected =
            std::string("0123456789").insert(size_t(c.column), std::string(size_t(c.spaces), ' '));
        EXPECT_EQ(Line(0), expected) << c.interval << " at " << c.column;
        EXPECT_EQ(Script().CursorColumn(), c.column + c.spaces);
        EXPECT_EQ(All().find('\t'), std::string::npos);
    }
}

// The new line gets the indentation of the line that was left, and nothing when the setting is
// off. The line of three blanks is the special case: the line after it is expected to hold two.
TEST_F(EditorTest, SmartEnterCopiesTheLeadingSpaces) {
    struct Case {
        const char* line;
        bool smart;
        const char* newLine;
    };
    for (const Case c : {Case{"    INFO x", true, "    "}, Case{"   ", true, "  "},
                         Case{"INFO x", true, ""}, Case{"    INFO x", false, ""}}) {
        Text(std::string(c.line) + "\nREM next\n");
        Script().SetSmartEnter(c.smart);
        // With the caret at the end, Return moves no text down, so the new line holds just what
        // Smart Enter put there.
        Caret(0, int(std::string(c.line).size()));
        QTest::keyClick(Ed(), Qt::Key_Return);
        EXPECT_EQ(Line(0), c.line);
        EXPECT_EQ(Line(1), c.newLine) << '"' << c.line << '"';
        EXPECT_EQ(Line(2), "REM next");
        EXPECT_EQ(Script().CursorLine(), 1);
        EXPECT_EQ(Script().CursorColumn(), int(std::string(c.newLine).size()));
        EXPECT_TRUE(Script().SmartEnter() == c.smart);
    }
}

// A word that starts with @ asks for an "fn_" topic, other words for a "key_" topic, and an empty
// line falls back to the command reference. In "IF @equal(%A,1)" column 15 is the end of the line,
// behind the arguments, and still yields the function's name; in "one,two" the comma does not
// split the word.
TEST_F(EditorTest, HelpAtTheCursorUpperCasesTheWord) {
    struct Case {
        const char* line;
        int column;
        const char* topic;
    };
    for (const Case c :
         {Case{"  %A = @substr(%B,1,2)", 10, "fn_SUBSTR"}, Case{"  goto Label", 4, "key_GOTO"},
          Case{"info hello", 0, "key_INFO"}, Case{"IF @equal(%A,1)", 15, "fn_EQUAL"},
          Case{"INFO one,two", 10, "key_ONE,TWO"}, Case{"", 0, "cmdref"}}) {
        Text(std::string(c.line) + "\n");
        topics.clear();
        Caret(0, c.column);
        Script().actHelpAtCursor->trigger();
        // Demands exactly one request per trigger, and stops before topics[0] would be read from
        // an empty vector.
        ASSERT_EQ(topics.size(), 1u);
        EXPECT_EQ(topics[0], c.topic) << c.line;
    }
    // The reference entries of the context menu.
    topics.clear();
    Script().actCommandReference->trigger();
    Script().actFunctionReference->trigger();
    EXPECT_EQ(topics, (std::vector<std::string>{"cmdref", "funcref"}));
}

// The same menu item adds or removes, depending on the caret's line, and its caption has to say
// which before it is used.
TEST_F(EditorTest, TheBreakpointItemAddsOrRemovesTheLineAtTheCaret) {
    Text("%A = 1\n  break here\n%B = 2\n");
    Caret(2, 2);
    // The menu is shown and hidden again so that its caption is brought up to date for the caret's
    // line; the caption is read only after that.
    Script().ContextMenu()->popup({0, 0});
    Script().ContextMenu()->hide();
    EXPECT_EQ(Script().actBreakpoint->text().toStdString(), "Add &Breakpoint at Cursor");
    Script().actBreakpoint->trigger();
    EXPECT_EQ(Line(2), "BREAK");
    EXPECT_EQ(Line(3), "%B = 2");
    EXPECT_EQ(Script().CursorLine(), 3);
    // The trimmed line decides: an indented BREAK line is removed.
    Caret(1, 0);
    Script().ContextMenu()->popup({0, 0});
    Script().ContextMenu()->hide();
    EXPECT_EQ(Script().actBreakpoint->text().toStdString(), "Remove &Breakpoint at Cursor");
    Script().actBreakpoint->trigger();
    EXPECT_EQ(Line(1), "BREAK");
    EXPECT_EQ(Script().LineCount(), 4);
}

TEST_F(EditorTest, BreakLinesCarryAMarginMark) {
    Text("REM a\nBREAK\nREM b\n");
    // Accepts any marker, not a particular one. The checker's error and warning marks sit in the
    // same mask, so the scripts used here must not give it anything to report.
    auto marked = [&](int line) { return Ed()->markersAtLine(line) != 0; };
    EXPECT_FALSE(marked(0));
    EXPECT_TRUE(marked(1));
    Caret(2, 0);
    // Typed in front of "REM b" this makes "break REM b": a line becomes a break line by how it
    // begins, whatever follows.
    QTest::keyClicks(Ed(), "break ");
    Script().Lines();  // the edit is done
    EXPECT_TRUE(marked(2)) << Script().LineText(2).toStdString() << " " << Ed()->markersAtLine(2);
    Script().actClearBreakpoints->trigger();
    for (int line = 0; line < Script().LineCount(); ++line)
        EXPECT_FALSE(marked(line)) << line;
}

// A file opens with its bytes as they were (the line ending of a file with one kind kept,
// mixed ones made the kind of the first, a byte-order mark dropped, Windows-1252 read
// when the bytes are not UTF-8), its BREAK lines marked, not modified, nothing to undo.
TEST_F(EditorTest, OpenedFilesKeepTheirTextAndMarkTheirBreakLines) {
    // The bytes of the file, the text the editor must then hold, and the zero-based lines that
    // must carry a marker.
    struct Case {
        const char* name;
        std::string file;
        std::string text;
        std::vector<int> marked;
    };
    // BREAK counts in any letter case, after leading white space, and as the start of a longer
    // word, so BREAKPOINT is marked. Text before it rules it out, as in " %B BREAK". In the CR
    // case the lines are BREAK, REM, a tab with BReak, an empty one and BREA, which gives marks on
    // 0 and 2. The mixed cases show that a lone CR or LF still ends a line of its own after
    // conversion, so "REM\r\rbreak" keeps its empty line.
    const std::vector<Case> cases = {
        {"CR LF, a BOM, BREAK last without a line end",
         "\xEF\xBB\xBFREM a\r\n  break here\r\nREM b\r\nBREAK",
         "REM a\r\n  break here\r\nREM b\r\nBREAK",
         {1, 3}},
        {"CR", "BREAK\rREM\r\tBReak\r\rBREA", "BREAK\rREM\r\tBReak\r\rBREA", {0, 2}},
        {"LF, blank lines, controls",
         "\n\nBREAKPOINT\n %B BREAK\nREM some words\tthen\f BREAK\nbreak\n",
         "\n\nBREAKPOINT\n %B BREAK\nREM some words\tthen\f BREAK\nbreak\n",
         {2, 5}},
        {"mixed, first CR LF",
         "REM a\r\nBREAK\nREM b\rBREAK\r\nREM c",
         "REM a\r\nBREAK\r\nREM b\r\nBREAK\r\nREM c",
         {1, 3}},
        {"mixed, first LF", "BREAK\nREM\r\rbreak\r\n", "BREAK\nREM\n\nbreak\n", {0, 3}},
        {"Windows-1252",
         "REM the caf\xE9\r\n\xA0"
         "BREAK\r\nBREAK \x93x\x94\r\n\x80",
         "REM the caf\u00E9\r\n\u00A0BREAK\r\nBREAK \u201Cx\u201D\r\n\u20AC",
         {1, 2}},
        {"UTF-8 spaces before BREAK",
         "\u3000BREAK\n\u2003\tbreak\nx\u00A0BREAK\n\u00E9BREAK",
         "\u3000BREAK\n\u2003\tbreak\nx\u00A0BREAK\n\u00E9BREAK",
         {0, 1}},
    };
    for (const Case& c : cases) {
        Load(c.file);
        EXPECT_EQ(All(), c.text) << c.name;
        std::vector<int> marked;
        for (int line = 0; line < Script().LineCount(); ++line)
            if (Ed()->markersAtLine(line) != 0) marked.push_back(line);
        EXPECT_EQ(marked, c.marked) << c.name;
        EXPECT_FALSE(Script().Document().Modified()) << c.name;
        EXPECT_FALSE(Ed()->isUndoAvailable()) << c.name;
    }
}

// The marks of a loaded file follow the rule of edited lines and of the context menu's
// breakpoint command, for every character before BREAK and in place of its letters
// (Unicode spaces, case folding).
TEST_F(EditorTest, OpenedFilesMarkBreakLinesByTheRuleOfEditedOnes) {
    std::string file;
    // Starts at 1, leaving out the null character. CR and LF are skipped because they would split
    // a line and upset the line count, and surrogates because they are not characters on their
    // own.
    for (char32_t c = 1; c <= 0xFFFF; ++c) {
        if (c == U'\r' || c == U'\n' || (c >= 0xD800 && c <= 0xDFFF)) continue;
        const QString ch = QString::fromUcs4(&c, 1);
        // The character stands before BREAK, then in place of its A, then in place of its K, which
        // brings in letters that fold to ASCII ones, such as the Kelvin sign U+212A.
        for (const QString& line :
             {ch + QStringLiteral("BREAK"), QStringLiteral("BRE") + ch + QStringLiteral("K"),
              QStringLiteral("BREA") + ch})
            file += line.toStdString() + "\r\n";
    }
    // The byte-order mark settles that the bytes are UTF-8; it is dropped on opening and does not
    // become part of the first line.
    Load("\xEF\xBB\xBF" + file);
    // Of the 0xFFFF characters, 2 line ends and 0x800 surrogates are skipped: 65535 - 2 - 2048 =
    // 63485, times three lines is 190455, plus the empty line after the last line end.
    ASSERT_EQ(Script().LineCount(), 3 * (0xFFFF - 2 - 0x800) + 1);
    int marks = 0;
    std::vector<std::string> wrong;
    for (int line = 0; line < Script().LineCount(); ++line) {
        const bool marked = Ed()->markersAtLine(line) != 0;
        marks += marked ? 1 : 0;
        // Compares the marker set on loading with IsBreakLine applied to the same line. At most
        // ten mismatches are kept so that a failure stays readable.
        if (marked != IsBreakLine(Script().LineText(line)) && wrong.size() < 10)
            wrong.push_back(Line(line));
    }
    EXPECT_EQ(wrong, std::vector<std::string>{});
    // Among them: tab, the Unicode spaces, lower-case letters.
    EXPECT_GT(marks, 25);
    EXPECT_NE(Ed()->markersAtLine(3 * (U'\t' - 1)), 0);  // "\tBREAK"
}

// Unlike the context menu's item, which trims the line first, this command looks at the line as it
// stands: BREAKPOINT and both other spellings go, while "  BREAK" stays.
TEST_F(EditorTest, ClearAllRemovesEveryBreakLineButIndentedOnes) {
    Text("BREAK\nbreak\nBREAKPOINT\n%A = 1\n  BREAK\n%B = 2\nBreak\n");
    Script().actClearBreakpoints->trigger();
    EXPECT_EQ(All(), "%A = 1\n  BREAK\n%B = 2\n");
}

TEST_F(EditorTest, FindNextAndItsMessage) {
    Text("alpha beta ALPHA alphabet\nbeta alpha\n");
    Script().actSearch->trigger();
    // Looked up after the search action has run, as a child of the script window.
    auto* dialog = Script().findChild<FindReplaceDialog*>();
    ASSERT_NE(dialog, nullptr);
    Caret(0, 0);
    dialog->FindEdit()->setText(QStringLiteral("alpha"));
    std::vector<int> found;
    for (int i = 0; i < 4; ++i) {
        dialog->FindNextButton()->click();
        // The position is an offset into the whole text, not a column. The first line with its
        // line end takes 26 places, so "alpha" at column 5 of the second is at 31.
        found.push_back(int(Ed()->SendScintilla(QsciScintilla::SCI_GETSELECTIONSTART)));
    }
    EXPECT_EQ(found, (std::vector<int>{0, 11, 17, 31}));
    EXPECT_TRUE(messages.empty());
    // No match is left below 31, and the search does not wrap to the top: it reports instead.
    dialog->FindNextButton()->click();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "Cannot find \"alpha\"");
    // Titles and flags are recorded alongside the messages, so index 0 belongs to the same box.
    EXPECT_EQ(titles[0], "Find");
    EXPECT_EQ(messageFlags[0], 48);

    // Up, whole word and match case.
    dialog->Up()->setChecked(true);
    dialog->WholeWord()->setChecked(true);
    dialog->FindNextButton()->click();  // from "alpha" on line 2 upwards
    // Going up from 31, whole word passes over "alphabet" at 17 and takes ALPHA at 11. With match
    // case on, the next step up can stop only at the lower-case "alpha" at 0.
    EXPECT_EQ(Ed()->SendScintilla(QsciScintilla::SCI_GETSELECTIONSTART), 11);
    dialog->MatchCase()->setChecked(true);
    dialog->FindNextButton()->click();
    EXPECT_EQ(Ed()->SendScintilla(QsciScintilla::SCI_GETSELECTIONSTART), 0);
}

// Replace works in two steps: it replaces a selection that matches and then selects the next
// match, so the first click only finds. Whole word keeps "concat" intact throughout, and since
// case is ignored "Cat" becomes "dog" too.
TEST_F(EditorTest, ReplaceAndReplaceAll) {
    Text("cat Cat concat cat\n");
    Script().actSearch->trigger();
    auto* dialog = Script().findChild<FindReplaceDialog*>();
    ASSERT_NE(dialog, nullptr);
    dialog->FindEdit()->setText(QStringLiteral("cat"));
    dialog->ReplaceEdit()->setText(QStringLiteral("dog"));
    dialog->WholeWord()->setChecked(true);
    Caret(0, 0);
    dialog->ReplaceButton()->click();  // nothing selected yet: finds the first
    EXPECT_EQ(All(), "cat Cat concat cat\n");
    dialog->ReplaceButton()->click();  // replaces it, finds "Cat"
    EXPECT_EQ(All(), "dog Cat concat cat\n");
    dialog->ReplaceAllButton()->click();
    EXPECT_EQ(All(), "dog dog concat dog\n");
    EXPECT_TRUE(messages.empty());  // Replace All ends silently
    // Nothing is left to find, so this click reports it, under the title "Replace" rather than
    // "Find".
    dialog->ReplaceButton()->click();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "Cannot find \"cat\"");
    EXPECT_EQ(titles[0], "Replace");
    // A replacement that holds the search string, searching up, ends.
    Text("a a a\n");
    dialog->FindEdit()->setText(QStringLiteral("a"));
    dialog->ReplaceEdit()->setText(QStringLiteral("ba"));
    dialog->Up()->setChecked(true);
    Caret(0, 5);
    // Searching up from column 5 meets the matches at 4, 2 and 0, so the text goes through "a a
    // ba" and "a ba ba". Each "a" must be replaced once, although every replacement contains
    // another.
    dialog->ReplaceAllButton()->click();
    EXPECT_EQ(All(), "ba ba ba\n");
}

TEST_F(EditorTest, FindOccurrenceRules) {
    const QString text = QStringLiteral("Go go GOTO go_ go");
    // The current selection as offsets into the text, and the offset of the match expected from
    // there, or -1 for none.
    struct Case {
        qsizetype selStart, selEnd;
        SearchOptions options;
        qsizetype expected;
    };
    // The options are down, match case and whole word, in that order. A search down starts at the
    // selection's end, one up looks before its start, and neither wraps: down from 17, the end of
    // the text, gives -1. From 5 with whole word, the GO of GOTO at 6 is passed over, but "go_" at
    // 11 counts, since an underscore ends a word here.
    const Case cases[] = {
        {0, 0, {true, false, false}, 0},     {0, 2, {true, false, false}, 3},
        {0, 2, {true, true, false}, 3},      {0, 5, {true, true, false}, 11},
        {0, 5, {true, false, true}, 11},     {0, 12, {true, false, true}, 15},
        {17, 17, {false, false, false}, 15}, {15, 17, {false, false, true}, 11},
        {3, 5, {false, true, true}, -1},     {17, 17, {true, false, false}, -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FindOccurrence(text, QStringLiteral("go"), c.selStart, c.selEnd, c.options),
                  c.expected)
            << c.selStart << "," << c.selEnd << " down " << c.options.down << " case "
            << c.options.matchCase << " word " << c.options.wholeWord;
    }
    // An empty search string finds nothing, rather than matching at the starting position.
    EXPECT_EQ(FindOccurrence(text, QString(), 0, 0, {}), -1);
}

TEST_F(EditorTest, StatusBarShowsPositionAndModification) {
    Text("first\nsecond line\n");
    Caret(1, 3);
    EXPECT_EQ(Script().PositionText().toStdString(), "  Line: 2  Col: 4");
    EXPECT_EQ(Script().ModifiedText().toStdString(), "");
    QTest::keyClicks(Ed(), "x");
    EXPECT_EQ(Script().ModifiedText().toStdString(), "  Modified");
    EXPECT_EQ(Script().PositionText().toStdString(), "  Line: 2  Col: 5");
}

TEST_F(EditorTest, EditMenuEnablingFollowsTheEditorsState) {
    Text("some text\n");
    Caret(0, 0);
    // Sends the menu's signal without opening it. The actions are updated at that moment, so the
    // call is repeated after every change of state and before the actions are read.
    QMetaObject::invokeMethod(Script().EditMenu(), "aboutToShow");
    EXPECT_FALSE(Script().actCut->isEnabled());
    EXPECT_TRUE(Script().actSelectAll->isEnabled());
    Ed()->setSelection(0, 0, 0, 4);
    QMetaObject::invokeMethod(Script().EditMenu(), "aboutToShow");
    EXPECT_TRUE(Script().actCut->isEnabled());
    EXPECT_TRUE(Script().actCopy->isEnabled());
    // The selection is still there, so it is read-only mode alone that now disables Cut.
    Script().SetReadOnly(true);
    QMetaObject::invokeMethod(Script().EditMenu(), "aboutToShow");
    EXPECT_FALSE(Script().actCut->isEnabled());
    EXPECT_FALSE(Script().actPaste->isEnabled());
    EXPECT_FALSE(Script().actSelectAll->isEnabled());
}

TEST_F(EditorTest, DialogEditorTakesTheDescriptionAndPastesTheDesignedLines) {
    // The description runs over three lines, each but the last ending in "-" to continue on the
    // next. The caret stands on its first line.
    Text(
        "REM before\nDIALOG CREATE,Old,-1,0,100,50,-\n    BUTTON(B;1;1;40;20;OK),-\n  "
        "TEXT(T;30;1;;;Hi)\n%A = after\n");
    designed = {QStringLiteral("DIALOG CREATE,New,-1,0,200,80,-"),
                QStringLiteral("EDIT(E;1;1;80;;x)")};
    Caret(1, 3);
    Script().actDialogEditor->trigger();
    ASSERT_EQ(editorSaw.size(), 3u);
    // Lines reach the dialog editor without their indentation but with the continuation ending
    // kept.
    EXPECT_EQ(editorSaw[1].toStdString(), "BUTTON(B;1;1;40;20;OK),-");
    // Exactly the three old lines are replaced by the two designed ones. The second was supplied
    // without indentation and gets two spaces when pasted.
    EXPECT_EQ(All(),
              "REM before\nDIALOG CREATE,New,-1,0,200,80,-\n  EDIT(E;1;1;80;;x)\n%A = after\n");
    // One Undo takes the whole replacement back.
    Script().actUndo->trigger();
    EXPECT_EQ(All(),
              "REM before\nDIALOG CREATE,Old,-1,0,100,50,-\n    BUTTON(B;1;1;40;20;OK),-\n  "
              "TEXT(T;30;1;;;Hi)\n%A = after\n");
    // Brings the new dialog back after the undo, so the next step starts from the replaced text.
    Script().Editor()->redo();
    // On a line that describes no dialog the buffer starts empty; Paste Dialog inserts it.
    Caret(0, 0);
    Script().actDialogEditor->trigger();
    EXPECT_TRUE(editorSaw.empty());
    EXPECT_EQ(Line(0), "DIALOG CREATE,New,-1,0,200,80,-");
    designed.clear();
    // An ordinary Cut must leave the dialog line buffer empty.
    Ed()->setSelection(0, 0, 0, 6);
    Script().actCut->trigger();
    EXPECT_TRUE(Script().DialogLineBuffer().empty());
}

TEST_F(EditorTest, MenuKeysOpenTheStripsMenusAndNeverTypeIntoTheScript) {
    Text("%A = @SUBSTR(%B,1)\n");
    // With a word selected, a letter that slipped through to the editor would replace it, so the
    // text comparison below would show it.
    Ed()->setSelection(0, 6, 0, 12);  // SUBSTR
    const struct {
        Qt::Key key;
        QMenu* menu;
    } cases[] = {{Qt::Key_F, main->FileMenu()},
                 {Qt::Key_R, main->RunMenu()},
                 {Qt::Key_T, main->ToolsMenu()},
                 {Qt::Key_E, Script().EditMenu()}};
    for (const auto& c : cases) {
        QTest::keyClick(Ed(), c.key, Qt::AltModifier);
        EXPECT_TRUE(c.menu->isVisible()) << c.menu->title().toStdString();
        // The menu is closed and the menu bar's active entry cleared, so the next key starts from
        // a bar at rest.
        c.menu->hide();
        main->menuBar()->setActiveAction(nullptr);
    }
    QTest::keyClick(Ed(), Qt::Key_Q, Qt::AltModifier);  // no menu has Q: nothing at all
    EXPECT_EQ(All(), "%A = @SUBSTR(%B,1)\n");
    // Also catches an edit that was made and then reversed, which the text alone would not show.
    EXPECT_FALSE(Script().Modified());
    // The debug window passes them on too.
    main->actDebugWindow->trigger();
    ASSERT_NE(main->WatchWindow(), nullptr);
    // The key goes to the focused child if there is one, otherwise to the debug window itself, as
    // focusWidget() can be null.
    QTest::keyClick(main->WatchWindow()->focusWidget() != nullptr
                        ? main->WatchWindow()->focusWidget()
                        : main->WatchWindow(),
                    Qt::Key_H, Qt::AltModifier);
    EXPECT_TRUE(main->HelpMenu()->isVisible());
    main->HelpMenu()->hide();
    // Alt+X is Exit's key from the script window as well.
    bool closed = false;
    QObject::connect(main.get(), &TMainWin::closed, [&] { closed = true; });
    QTest::keyClick(Ed(), Qt::Key_X, Qt::AltModifier);
    EXPECT_TRUE(closed);
    EXPECT_EQ(All(), "%A = @SUBSTR(%B,1)\n");
}

TEST_F(EditorTest, TheWindowsOwnAltKeysComeBeforeTheMenus) {
    Text("INFO one\n");
    Script().activateWindow();
    // Qt matches window shortcuts against the active window, so the keys are sent only once
    // activation has taken effect.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&Script()));
    Caret(0, 2);
    QTest::keyClick(Ed(), Qt::Key_B, Qt::AltModifier);
    // The new line goes above the caret's line even though the caret is in the middle of it, and
    // Alt+B opens no menu and types no letter.
    EXPECT_EQ(All(), "BREAK\nINFO one\n");
    QTest::keyClick(Ed(), Qt::Key_C, Qt::AltModifier);  // Clear All Breakpoints
    EXPECT_EQ(All(), "INFO one\n");
}

TEST_F(EditorTest, CtrlFOpensTheSearch) {
    Text("INFO one\n");
    Script().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&Script()));
    QTest::keyClick(Ed(), Qt::Key_F, Qt::ControlModifier);
    auto* dialog = Script().findChild<FindReplaceDialog*>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isVisible());
    // The shortcut must be consumed: no "f" reaches the text.
    EXPECT_EQ(All(), "INFO one\n");
}

TEST_F(EditorTest, TheToolbarsEditButtonsFollowTheEditor) {
    Text("INFO one\n");
    // No menu is opened in this test, so the buttons have to follow the selection by themselves,
    // not the Edit menu's update.
    EXPECT_FALSE(main->CutBtn->isEnabled());
    Ed()->setSelection(0, 0, 0, 4);
    EXPECT_TRUE(main->CutBtn->isEnabled());
    EXPECT_TRUE(main->CopyBtn->isEnabled());
    main->CutBtn->click();
    EXPECT_EQ(All(), " one\n");
    // The cut has just put text on the clipboard, which gives Paste something to insert.
    EXPECT_TRUE(main->PasteBtn->isEnabled());
    EXPECT_EQ(main->CutBtn->toolTip().toStdString(), "Cut text");
}

// Needs no window: ClassifyLine fills a string with one style per character of the line, and the
// checks index into it.
TEST(ScriptColouring, WordsAreRecognisedAsTheEngineRecognisesThem) {
    using S = ScriptStyle;
    auto styles = [](const std::string& line, bool continuation = false) {
        std::string out;
        ClassifyLine(line, out, continuation);
        return out;
    };
    // The index is a position in the line: in "%A = @SUBSTR(%B,1)" 5 is the @, 12 the opening
    // bracket and 13 the % of the argument.
    auto at = [&](const std::string& line, size_t i, bool continuation = false) {
        return S(styles(line, continuation)[i]);
    };
    // A leading part of a command word selects it, as in the run loop.
    EXPECT_EQ(at("INF hello", 0), S::Command);
    EXPECT_EQ(at("  goto x", 2), S::Command);
    EXPECT_EQ(at("FROB x", 0), S::Unknown);
    EXPECT_EQ(at("REM %A @SUM(1)", 8), S::Comment);
    EXPECT_EQ(at(":Label", 3), S::Label);
    EXPECT_EQ(at("%A = @SUBSTR(%B,1)", 0), S::Variable);
    EXPECT_EQ(at("%A = @SUBSTR(%B,1)", 5), S::Function);
    EXPECT_EQ(at("%A = @SUBSTR(%B,1)", 12), S::Default);
    EXPECT_EQ(at("%A = @SUBSTR(%B,1)", 13), S::Variable);
    // A function name that is not known stays in the default style, whereas an unknown command
    // word, like FROB above, has a style of its own.
    EXPECT_EQ(at("%A = @NOSUCH(1)", 6), S::Default);
    // Inside quotes the quoted style wins over the variable's; the same %A after the closing
    // quote, at 10, is a variable again.
    EXPECT_EQ(at("INFO \"%A\" %A", 6), S::Quoted);
    EXPECT_EQ(at("INFO \"%A\" %A", 10), S::Variable);
    EXPECT_EQ(at("DIALOG CREATE,T,1,1,9,9,BUTTON(B;1;1;9;9;OK)", 24), S::Element);
    // The flag tells that the line continues the one before, so EDIT is read as a dialog element.
    // Without it the same text is judged as a command and is unknown.
    EXPECT_EQ(at("  EDIT(E;1;1;9;;x),-", 2, true), S::Element);
    EXPECT_EQ(at("  EDIT(E;1;1;9;;x),-", 2, false), S::Unknown);
    // Blanks after the final "-" do not matter, but a "-" with more text behind it is a plain
    // minus.
    EXPECT_TRUE(ContinuesOnNextLine("DIALOG CREATE,T,-  "));
    EXPECT_FALSE(ContinuesOnNextLine("%A = 1 - 2 x"));
}

}  // namespace
