// SPDX-License-Identifier: MIT
// ScriptLexer: classifying script lines and handing the styles to QScintilla.
#include "ide/script_lexer.h"

#include <Qsci/qsciscintilla.h>
#include <QEvent>
#include <QGuiApplication>
#include <QPalette>
#include <cstdlib>

#include <Qsci/qsciscintilla.h>

#include "dialogs/element_spec.h"
#include "engine/commands.h"
#include "functions/function_evaluator.h"

namespace {

// Accepts ASCII only. The bytes of a multi-byte UTF-8 character lie outside these ranges, so such
// a character ends a name.
bool IsNameChar(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

// Tests the one character after "%". Unlike IsNameChar it refuses "_", so "%_" keeps the default
// style.
bool IsVariableName(char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

Text UpperWord(std::string_view word) {
    Text upper;
    upper.reserve(word.size());
    // The cast to unsigned char stops a byte of 0x80 or more from being sign-extended into a huge
    // code point. Bytes are taken one by one, with no UTF-8 decoding.
    for (char c : word)
        upper.push_back(UpperAscii(char32_t(static_cast<unsigned char>(c))));
    return upper;
}

// Styles the half-open range [from, to) and clips it to the buffer, so an end past the line writes
// nothing outside.
void Fill(std::string& styles, size_t from, size_t to, ScriptStyle style) {
    for (size_t i = from; i < to && i < styles.size(); ++i)
        styles[i] = char(style);
}

// Parameters: quoted text, % references and @ calls; with elements, a word directly
// followed by "(" at the start of a parameter is a dialog element's type.
void ClassifyParameters(std::string_view line, size_t from, std::string& styles,
                        bool elements = false) {
    size_t i = from;
    bool parameterStart = true;
    while (i < line.size()) {
        const char c = line[i];
        // The lookup only paints and does not move i. The scan then walks on through the word as
        // plain text, which leaves the Element style in place.
        if (elements && parameterStart && c != ' ' && c != ',') {
            size_t end = i;
            while (end < line.size() && IsNameChar(line[end]))
                ++end;
            ElementType type;
            if (end > i && end < line.size() && line[end] == '(' &&
                kPackedTypeString.Find(UpperWord(line.substr(i, end - i)), type))
                Fill(styles, i, end, ScriptStyle::Element);
        }
        // Blanks leave the flag as it is, so in ",  EDIT(" the comma sets it, the spaces keep it
        // and the "E" is still seen as the start of a parameter. The character tested above clears
        // it for the rest of the word.
        if (c != ' ') parameterStart = c == ',';
        if (c == '"') {
            // An unclosed quote runs to the end of the line. Jumping to the end of the text also
            // keeps commas, "%" and "@" inside quotes from being read as syntax.
            size_t close = line.find('"', i + 1);
            size_t end = close == std::string_view::npos ? line.size() : close + 1;
            Fill(styles, i, end, ScriptStyle::Quoted);
            i = end;
        } else if (c == '%' && i + 1 < line.size() && IsVariableName(line[i + 1])) {
            Fill(styles, i, i + 2, ScriptStyle::Variable);
            i += 2;
        } else if (c == '@') {
            // Starting one past "@" means that even a lone "@" moves the scan on by a byte, so the
            // loop ends.
            size_t end = i + 1;
            while (end < line.size() && IsNameChar(line[end]))
                ++end;
            FunctionId id;
            // A name is coloured only when "(" follows directly and the function table knows it.
            // Otherwise the whole name is skipped in the default style.
            if (end > i + 1 && end < line.size() && line[end] == '(' &&
                FindFunction(UpperWord(line.substr(i + 1, end - i - 1)), id))
                Fill(styles, i, end, ScriptStyle::Function);
            i = end;
        } else {
            ++i;
        }
    }
}

}  // namespace

bool ContinuesOnNextLine(std::string_view line) {
    size_t end = line.size();
    // Everything up to code 32 counts as blank, tabs included. The unsigned cast keeps UTF-8
    // bytes, negative where char is signed, from passing as blanks.
    while (end > 0 && static_cast<unsigned char>(line[end - 1]) <= 32)
        --end;
    return end > 0 && line[end - 1] == '-';
}

void ClassifyLine(std::string_view line, std::string& styles, bool continuation) {
    // One style byte for each text byte. styleText relies on the two lengths being equal, also for
    // a blank line, which returns below with Default throughout.
    styles.assign(line.size(), char(ScriptStyle::Default));
    size_t start = 0;
    while (start < line.size() && static_cast<unsigned char>(line[start]) <= 32)
        ++start;
    if (start >= line.size()) return;
    // Tested before anything else, because a continued line has no command word: a leading ":" or
    // a word such as REM is then just part of a parameter.
    if (continuation) {
        ClassifyParameters(line, start, styles, true);
        return;
    }
    if (line[start] == ':') {
        Fill(styles, start, line.size(), ScriptStyle::Label);
        return;
    }
    size_t wordEnd = start;
    while (wordEnd < line.size() && line[wordEnd] != ' ')
        ++wordEnd;
    if (line[start] == '%') {
        // The style covers "%" and one more byte. For a lone "%" the word is one byte long, and
        // the minimum keeps the blank after it out of the style.
        Fill(styles, start, std::min(wordEnd, start + 2), ScriptStyle::Variable);
        ClassifyParameters(line, wordEnd, styles);
        return;
    }
    Command command;
    if (!FindCommand(UpperWord(line.substr(start, wordEnd - start)), command)) {
        // Only the word itself is marked as unknown. Its parameters are still coloured as for any
        // other command.
        Fill(styles, start, wordEnd, ScriptStyle::Unknown);
        ClassifyParameters(line, wordEnd, styles);
        return;
    }
    if (command == Command::Rem) {
        Fill(styles, start, line.size(), ScriptStyle::Comment);
        return;
    }
    Fill(styles, start, wordEnd, ScriptStyle::Command);
    // Element types are looked for only after the DIALOG command, so the same word followed by "("
    // stays plain in the parameters of others.
    ClassifyParameters(line, wordEnd, styles, command == Command::Dialog);
}

ScriptLexer::ScriptLexer(QObject* parent) : QsciLexerCustom(parent) {
    // No editor is followed yet, so this fills the lexer's own style table from the application's
    // palette and touches no widget.
    SetEditorFont(QFont(QStringLiteral("Courier New")), Qt::black);
}

// QScintilla takes an empty description to mean that the style does not exist. A new ScriptStyle
// therefore needs a case here as well as a row in the table of ApplyColours.
QString ScriptLexer::description(int style) const {
    switch (ScriptStyle(style)) {
        case ScriptStyle::Default:
            return QStringLiteral("Default");
        case ScriptStyle::Command:
            return QStringLiteral("Command");
        case ScriptStyle::Function:
            return QStringLiteral("Function");
        case ScriptStyle::Variable:
            return QStringLiteral("Variable");
        case ScriptStyle::Label:
            return QStringLiteral("Label");
        case ScriptStyle::Comment:
            return QStringLiteral("Comment");
        case ScriptStyle::Quoted:
            return QStringLiteral("Quoted text");
        case ScriptStyle::Unknown:
            return QStringLiteral("Unknown command");
        case ScriptStyle::Element:
            return QStringLiteral("Dialog element");
        default:
            return {};
    }
}

namespace {

// Lightness runs from 0 to 255, so the limit is the middle of the scale.
bool IsDark(const QColor& color) {
    return color.lightness() < 128;
}

// Two colours tell apart when their lightness differs enough for text to be read.
bool Shows(const QColor& text, const QColor& base) {
    // Black on white differs by 255 and passes. Black on a base of lightness 40 differs by 40 and
    // fails.
    return std::abs(text.lightness() - base.lightness()) >= 96;
}

}  // namespace

void ScriptLexer::SetEditorFont(const QFont& font, const QColor& color) {
    font_ = font;
    // The colour is kept as chosen even when it cannot be read on the present base, so it returns
    // once the palette is light enough again.
    chosenColor_ = color;
    ApplyColours();
}

void ScriptLexer::FollowPalette(QsciScintilla& editor) {
    // One editor is followed at a time. Dropping the filter from the earlier one stops its palette
    // events from coming here.
    if (paletteEditor_ != nullptr) paletteEditor_->removeEventFilter(this);
    paletteEditor_ = &editor;
    editor.installEventFilter(this);
    ApplyColours();
}

bool ScriptLexer::eventFilter(QObject* watched, QEvent* event) {
    if (watched == paletteEditor_ && event->type() == QEvent::PaletteChange) ApplyColours();
    // The event is passed on after the colours are set, so the editor still handles its own
    // palette change.
    return QsciLexerCustom::eventFilter(watched, event);
}

void ScriptLexer::ApplyColours() {
    const QPalette palette =
        paletteEditor_ != nullptr ? paletteEditor_->palette() : QGuiApplication::palette();
    const QColor base = palette.color(QPalette::Base);
    const bool dark = IsDark(base);
    const QColor text = Shows(chosenColor_, base) ? chosenColor_ : palette.color(QPalette::Text);
    QFont bold = font_;
    bold.setBold(true);
    QFont italic = font_;
    italic.setItalic(true);
    setDefaultFont(font_);
    setDefaultColor(text);
    setDefaultPaper(base);
    // Style -1 addresses all styles that have a description.
    setPaper(base, -1);
    // The colouring: deep colours on a light base, light ones of the same hues on a dark.
    const struct {
        ScriptStyle style;
        QColor light;
        QColor dark;
        // A reference, so the row refers to font_ or to the local bold and italic fonts. The table
        // must not outlive this function.
        const QFont& font;
    } table[] = {
        {ScriptStyle::Default, text, text, font_},
        {ScriptStyle::Command, QColor(0x00, 0x00, 0xA0), QColor(0x82, 0xAA, 0xFF), bold},
        {ScriptStyle::Function, QColor(0x00, 0x70, 0x80), QColor(0x5F, 0xD0, 0xDF), font_},
        {ScriptStyle::Variable, QColor(0x90, 0x00, 0x90), QColor(0xE0, 0x9A, 0xF0), font_},
        {ScriptStyle::Label, QColor(0x00, 0x70, 0x00), QColor(0x8C, 0xE0, 0x8C), bold},
        {ScriptStyle::Comment, QColor(0x70, 0x70, 0x70), QColor(0xA0, 0xA0, 0xA0), italic},
        {ScriptStyle::Quoted, QColor(0xA0, 0x40, 0x00), QColor(0xF0, 0xB0, 0x78), font_},
        {ScriptStyle::Unknown, QColor(0xC0, 0x00, 0x00), QColor(0xFF, 0x80, 0x80), font_},
        {ScriptStyle::Element, QColor(0x60, 0x30, 0x90), QColor(0xC0, 0xA0, 0xF0), bold},
    };
    for (const auto& entry : table) {
        setColor(dark ? entry.dark : entry.light, int(entry.style));
        setFont(entry.font, int(entry.style));
        setPaper(base, int(entry.style));
    }
    // During construction there is no editor to colour. The style table above is complete at this
    // point all the same.
    if (paletteEditor_ == nullptr) return;
    QsciScintilla& editor = *paletteEditor_;
    editor.setCaretForegroundColor(text);
    editor.setSelectionBackgroundColor(palette.color(QPalette::Highlight));
    editor.setSelectionForegroundColor(palette.color(QPalette::HighlightedText));
    // lighter(130) multiplies the brightness by 1.3, for instance from 40 to 52, which sets the
    // margins apart from a dark text area.
    editor.setMarginsBackgroundColor(dark ? base.lighter(130) : QColor(0xF0, 0xF0, 0xF0));
    editor.setMarginsForegroundColor(dark ? QColor(0xA0, 0xA0, 0xA0) : QColor(0x60, 0x60, 0x60));
    editor.setWhitespaceForegroundColor(dark ? QColor(0x70, 0x70, 0x70) : QColor(0xB0, 0xB0, 0xB0));
    // The style table reaches the editor again with the new colours.
    editor.recolor();
}

void ScriptLexer::styleText(int start, int end) {
    QsciScintilla* ed = editor();
    // editor() is null until the lexer has been attached with setLexer.
    if (ed == nullptr || end <= start) return;
    // Always from the start of a line: the first word decides how the rest reads.
    const int firstLine = int(ed->SendScintilla(QsciScintilla::SCI_LINEFROMPOSITION, start));
    // The end is exclusive. A range that stops at the first byte of a line must not pull that line
    // in, hence end - 1.
    const int lastLine = int(ed->SendScintilla(QsciScintilla::SCI_LINEFROMPOSITION, end - 1));
    start = int(ed->SendScintilla(QsciScintilla::SCI_POSITIONFROMLINE, firstLine));
    startStyling(start);
    // Whether the line before the first one ends with "-".
    bool continuation = false;
    if (firstLine > 0) {
        // Looking back one line is enough, since continuation depends only on how the directly
        // preceding line ends.
        const int from = int(ed->SendScintilla(QsciScintilla::SCI_POSITIONFROMLINE, firstLine - 1));
        const int to = int(ed->SendScintilla(QsciScintilla::SCI_GETLINEENDPOSITION, firstLine - 1));
        // The extra byte takes the terminating zero that SCI_GETTEXTRANGE writes; the resize below
        // removes it again.
        lineBuffer_.assign(size_t(to - from) + 1, '\0');
        if (to > from)
            ed->SendScintilla(QsciScintilla::SCI_GETTEXTRANGE, long(from), long(to),
                              lineBuffer_.data());
        lineBuffer_.resize(size_t(to - from));
        continuation = ContinuesOnNextLine(lineBuffer_);
    }
    for (int line = firstLine; line <= lastLine; ++line) {
        const int from = int(ed->SendScintilla(QsciScintilla::SCI_POSITIONFROMLINE, line));
        const int to = int(ed->SendScintilla(QsciScintilla::SCI_GETLINEENDPOSITION, line));
        // The start of the next line shows how many bytes the line break takes. The last line has
        // none, so next equals to.
        const int next = line + 1 < ed->lines()
                             ? int(ed->SendScintilla(QsciScintilla::SCI_POSITIONFROMLINE, line + 1))
                             : to;
        lineBuffer_.resize(size_t(to - from));
        if (to > from) {
            // SCI_GETTEXTRANGE writes a terminating zero after the text.
            lineBuffer_.resize(size_t(to - from) + 1);
            ed->SendScintilla(QsciScintilla::SCI_GETTEXTRANGE, long(from), long(to),
                              lineBuffer_.data());
            lineBuffer_.resize(size_t(to - from));
        }
        ClassifyLine(lineBuffer_, styles_, continuation);
        // Found from the text just read and carried into the next round, so each line is fetched
        // once.
        continuation = ContinuesOnNextLine(lineBuffer_);
        // Runs of one style at a time.
        size_t i = 0;
        // Styles 1,1,1,0,3,3 become three calls with lengths 3, 1 and 2. setStyling moves the
        // styling position on by each length, so together they must cover the line exactly.
        while (i < styles_.size()) {
            size_t j = i + 1;
            while (j < styles_.size() && styles_[j] == styles_[i])
                ++j;
            setStyling(int(j - i), int(static_cast<unsigned char>(styles_[i])));
            i = j;
        }
        // The bytes of the line break need a style too. Leaving them out would shift the styles of
        // the lines that follow.
        if (next > to) setStyling(next - to, int(ScriptStyle::Default));
    }
}
