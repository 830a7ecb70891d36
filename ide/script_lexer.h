// SPDX-License-Identifier: MIT
// ScriptLexer: syntax colouring of scripts in the editor, by the engine's own keywords.
#pragma once

#include <Qsci/qscilexercustom.h>

#include <QColor>
#include <QFont>

#include <cstdint>
#include <string>
#include <string_view>

// The styles of script text.
enum class ScriptStyle : uint8_t {
    Default = 0,
    Command,   // a command word the engine recognises (a leading part selects, too)
    Function,  // @NAME of a built-in function
    Variable,  // %1..%9, %A..%Z, %0
    Label,     // a line that begins with ":"
    Comment,   // a REM line
    Quoted,    // text in double quotes
    Unknown,   // a first word that names no command
    Element,   // a dialog element's type word: BUTTON(, EDIT(, ...
    Count
};

// The style of every byte of one line (UTF-8, without its line break). Command words,
// function names and element types are recognised through the engine's and the dialog
// runtime's packed keyword tables, so the colouring names exactly what would run.
// continuation says that the line before ended with "-", so this line continues a
// DIALOG CREATE description instead of starting a command.
void ClassifyLine(std::string_view line, std::string& styles, bool continuation = false);

// Whether a line ends with "-" (trailing blanks ignored), so that the next line continues it.
bool ContinuesOnNextLine(std::string_view line);

// The lexer QScintilla asks for the styles of the lines that become visible. A script is
// line-oriented, so styling needs no state carried from line to line and only the lines
// on the screen are ever styled.
class ScriptLexer : public QsciLexerCustom {
    Q_OBJECT

  public:
    explicit ScriptLexer(QObject* parent = nullptr);

    const char* language() const override { return "Grovane"; }
    QString description(int style) const override;
    void styleText(int start, int end) override;

    // The editor's font and text colour: every style uses the font (commands and labels
    // in bold) on the palette's base colour.
    void SetEditorFont(const QFont& font, const QColor& color);

    // Makes the editor follow its palette from now on: background, plain text, the
    // colouring of the styles, the margins and the selection, in a light set on a light
    // base and a dark set on a dark one; again whenever the palette changes (a dark
    // desktop theme chosen while the environment runs). A chosen text colour that would
    // not show on the base gives way to the palette's text colour.
    void FollowPalette(QsciScintilla& editor);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void ApplyColours();

    std::string lineBuffer_;
    std::string styles_;
    QsciScintilla* paletteEditor_ = nullptr;
    QFont font_;
    QColor chosenColor_ = Qt::black;
};
