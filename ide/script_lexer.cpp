// ScriptLexer: classifying script lines and handing the styles to QScintilla.
#include "ide/script_lexer.h"

#include <Qsci/qsciscintilla.h>

#include "dialogs/element_spec.h"
#include "engine/commands.h"
#include "functions/function_evaluator.h"

namespace {

// Colours script text for the editor one line at a time. styleText widens the requested range to
// whole lines, fetches each line's bytes, has ClassifyLine fill a buffer with one style per byte,
// and sends that buffer to Scintilla in runs. ClassifyLine decides from the first word how the
// line reads and leaves the rest to ClassifyParameters. The only state passed between lines is
// whether the previous one ends with "-", so the lines must be handled in order. Positions are
// byte offsets throughout, not characters.
bool IsNameChar(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

// One character only, and unlike IsNameChar without the underscore: digits for parameters, letters
// for variables.
bool IsVariableName(char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// The step through unsigned char keeps a byte above 127 from being sign-extended into a huge code
// point. Such bytes are widened one by one, not decoded as UTF-8.
Text UpperWord(std::string_view word) {
    Text upper;
    upper.reserve(word.size());
    for (char c : word)
        upper.push_back(UpperAscii(char32_t(static_cast<unsigned char>(c))));
    return upper;
}

// Covers from up to but not including to, and clips at the end of the buffer, so callers may pass
// an end beyond the line.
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
        // Only the type word is coloured, and i does not move. The loop then walks over the word
        // again, which does no harm because a name holds no quote, % or @.
        if (elements && parameterStart && c != ' ' && c != ',') {
            size_t end = i;
            while (end < line.size() && IsNameChar(line[end]))
                ++end;
            ElementType type;
            if (end > i && end < line.size() && line[end] == '(' &&
                kPackedTypeString.Find(UpperWord(line.substr(i, end - i)), type))
                Fill(styles, i, end, ScriptStyle::Element);
        }
        // Spaces leave the flag alone, so in "a,  WORD(" the word after the blanks still counts as
        // the start of a parameter. Any other character except a comma clears it.
        if (c != ' ') parameterStart = c == ',';
        if (c == '"') {
            // Everything up to the closing quote is skipped at once, so a comma, % or @ inside
            // quotes has no effect. An unclosed quote colours the rest of the line.
            size_t close = line.find('"', i + 1);
            size_t end = close == std::string_view::npos ? line.size() : close + 1;
            Fill(styles, i, end, ScriptStyle::Quoted);
            i = end;
        } else if (c == '%' && i + 1 < line.size() && IsVariableName(line[i + 1])) {
            Fill(styles, i, i + 2, ScriptStyle::Variable);
            i += 2;
        } else if (c == '@') {
            // The name must be known and directly followed by "(", otherwise it stays Default.
            // Scanning resumes at the end of the name, so arguments are classified too: with a
            // known function F, "@F(%A)" gives Function for "@F", Default for "(" and Variable for
            // "%A".
            size_t end = i + 1;
            while (end < line.size() && IsNameChar(line[end]))
                ++end;
            FunctionId id;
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

// Blanks and control characters after the dash are ignored, so "abc - " continues while an empty
// line does not.
bool ContinuesOnNextLine(std::string_view line) {
    size_t end = line.size();
    while (end > 0 && static_cast<unsigned char>(line[end - 1]) <= 32)
        --end;
    return end > 0 && line[end - 1] == '-';
}

// The order of the tests is the rule: continuation goes first, so a continued line that starts
// with ":" or a command word is still read as parameters. styles ends up exactly as long as line.
void ClassifyLine(std::string_view line, std::string& styles, bool continuation) {
    styles.assign(line.size(), char(ScriptStyle::Default));
    size_t start = 0;
    while (start < line.size() && static_cast<unsigned char>(line[start]) <= 32)
        ++start;
    if (start >= line.size()) return;
    if (continuation) {
        // The command stands on an earlier line and is not known here, so element types are looked
        // for in every continued line.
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
        // At most "%" and one character are coloured. For "%A = 5" that is bytes 0 and 1, and the
        // scan goes on from the blank at 2; a lone "%" followed by a blank gets one byte.
        Fill(styles, start, std::min(wordEnd, start + 2), ScriptStyle::Variable);
        ClassifyParameters(line, wordEnd, styles);
        return;
    }
    Command command;
    if (!FindCommand(UpperWord(line.substr(start, wordEnd - start)), command)) {
        // Only the word is marked; quotes, variables and calls after it keep their colours while a
        // command is still being typed.
        Fill(styles, start, wordEnd, ScriptStyle::Unknown);
        ClassifyParameters(line, wordEnd, styles);
        return;
    }
    // Tested before any parameter scan, so quotes and % references in a remark stay in the comment
    // style.
    if (command == Command::Rem) {
        Fill(styles, start, line.size(), ScriptStyle::Comment);
        return;
    }
    Fill(styles, start, wordEnd, ScriptStyle::Command);
    ClassifyParameters(line, wordEnd, styles, command == Command::Dialog);
}

ScriptLexer::ScriptLexer(QObject* parent) : QsciLexerCustom(parent) {
    setDefaultPaper(Qt::white);
    setPaper(Qt::white, -1);
    SetEditorFont(QFont(QStringLiteral("Courier New")), Qt::black);
}

// QScintilla applies colours and fonts only to style numbers with a non-empty description, so a
// new ScriptStyle needs a case here as well as a row in the SetEditorFont table.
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

// The chosen colour applies to Default text alone; the other styles have fixed colours and take
// only the font, some in bold or italic. The table refers to the local fonts, so it must not
// outlive this call.
void ScriptLexer::SetEditorFont(const QFont& font, const QColor& color) {
    QFont bold = font;
    bold.setBold(true);
    QFont italic = font;
    italic.setItalic(true);
    setDefaultFont(font);
    setDefaultColor(color);
    const struct {
        ScriptStyle style;
        QColor color;
        const QFont& font;
    } table[] = {
        {ScriptStyle::Default, color, font},
        {ScriptStyle::Command, QColor(0x00, 0x00, 0xA0), bold},
        {ScriptStyle::Function, QColor(0x00, 0x70, 0x80), font},
        {ScriptStyle::Variable, QColor(0x90, 0x00, 0x90), font},
        {ScriptStyle::Label, QColor(0x00, 0x70, 0x00), bold},
        {ScriptStyle::Comment, QColor(0x70, 0x70, 0x70), italic},
        {ScriptStyle::Quoted, QColor(0xA0, 0x40, 0x00), font},
        {ScriptStyle::Unknown, QColor(0xC0, 0x00, 0x00), font},
        {ScriptStyle::Element, QColor(0x60, 0x30, 0x90), bold},
    };
    for (const auto& entry : table) {
        setColor(entry.color, int(entry.style));
        setFont(entry.font, int(entry.style));
        setPaper(Qt::white, int(entry.style));
    }
}

void ScriptLexer::styleText(int start, int end) {
    QsciScintilla* ed = editor();
    if (ed == nullptr || end <= start) return;
    // Always from the start of a line: the first word decides how the rest reads.
    const int firstLine = int(ed->SendScintilla(QsciScintilla::SCI_LINEFROMPOSITION, start));
    const int lastLine = int(ed->SendScintilla(QsciScintilla::SCI_LINEFROMPOSITION, end - 1));
    start = int(ed->SendScintilla(QsciScintilla::SCI_POSITIONFROMLINE, firstLine));
    startStyling(start);
    // Whether the line before the first one ends with "-".
    bool continuation = false;
    // The range may begin in the middle of a continued command, so the line above is read once to
    // seed the flag.
    if (firstLine > 0) {
        const int from = int(ed->SendScintilla(QsciScintilla::SCI_POSITIONFROMLINE, firstLine - 1));
        const int to = int(ed->SendScintilla(QsciScintilla::SCI_GETLINEENDPOSITION, firstLine - 1));
        // One byte more than the text, for the terminating zero that is cut off again below.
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
        // The last line has no successor, so its end stands in and no line-end bytes are left to
        // style.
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
        continuation = ContinuesOnNextLine(lineBuffer_);
        // Runs of one style at a time.
        size_t i = 0;
        // Styles 0 0 1 1 1 become two calls, of lengths 2 and 3.
        while (i < styles_.size()) {
            size_t j = i + 1;
            while (j < styles_.size() && styles_[j] == styles_[i])
                ++j;
            setStyling(int(j - i), int(static_cast<unsigned char>(styles_[i])));
            i = j;
        }
        // Each setStyling call moves the styling position on, so line-end bytes must be covered
        // too, 2 of them for CR LF. Skipping them would shift the colours of all following lines.
        if (next > to) setStyling(next - to, int(ScriptStyle::Default));
    }
}
