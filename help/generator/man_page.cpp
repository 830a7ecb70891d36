// SPDX-License-Identifier: MIT
// Markdown to man-macro roff through md4c's parser callbacks.
#include "help/generator/man_page.h"

#include <md4c.h>

#include <QList>

namespace {

// Turns md4c's stream of block, span and text events into roff, appended to one growing string.
// Block events write macro lines and set the state (heading level, list depth, table cell) by
// which later text events decide how to escape, join or drop their text. The static functions are
// the C callbacks and forward to the private methods through the user pointer. MarkdownToManPage
// puts the title and NAME section into the string first, then runs the parser over the page, so
// the body follows them.
class ManWriter {
  public:
    QString out;

    // Returning 0 from a callback tells md4c to go on; another value would end the parse.
    static int EnterBlock(MD_BLOCKTYPE type, void* detail, void* self) {
        static_cast<ManWriter*>(self)->Enter(type, detail);
        return 0;
    }
    static int LeaveBlock(MD_BLOCKTYPE type, void* /*detail*/, void* self) {
        static_cast<ManWriter*>(self)->Leave(type);
        return 0;
    }
    static int EnterSpan(MD_SPANTYPE type, void* /*detail*/, void* self) {
        static_cast<ManWriter*>(self)->Font(type, true);
        return 0;
    }
    static int LeaveSpan(MD_SPANTYPE type, void* /*detail*/, void* self) {
        static_cast<ManWriter*>(self)->Font(type, false);
        return 0;
    }
    static int Text(MD_TEXTTYPE type, const MD_CHAR* text, MD_SIZE size, void* self) {
        // md4c's text is not null-terminated, so the size has to go along.
        static_cast<ManWriter*>(self)->Write(type, QString::fromUtf8(text, qsizetype(size)));
        return 0;
    }

  private:
    // A macro counts only at the start of a line, so an unfinished text line is ended first; no
    // blank line arises when the output already ends in one.
    void Request(const QString& macro) {
        if (!out.isEmpty() && !out.endsWith(QLatin1Char('\n'))) out += QLatin1Char('\n');
        out += macro + QLatin1Char('\n');
    }

    void Enter(MD_BLOCKTYPE type, void* detail) {
        switch (type) {
            case MD_BLOCK_H: {
                const unsigned level = static_cast<MD_BLOCK_H_DETAIL*>(detail)->level;
                heading_ = int(level);
                // Level 1 headings are dropped with their text, as the NAME section already stands
                // in their place. Leave clears the flag again.
                skipping_ = level == 1;
                if (level == 2) Request(QStringLiteral(".SH \""));
                if (level >= 3) Request(QStringLiteral(".SS \""));
                if (level >= 2) out.chop(1);  // the heading text follows on the same line
                break;
            }
            case MD_BLOCK_P:
                // The first paragraph of an item stays beside its bullet; a later one needs a bare
                // .IP to keep the item's indent, where .PP would fall back to the margin.
                if (listDepth_ > 0 && !firstInItem_) Request(QStringLiteral(".IP"));
                if (listDepth_ == 0 && cell_ < 0) Request(QStringLiteral(".PP"));
                firstInItem_ = false;
                break;
            case MD_BLOCK_UL:
            case MD_BLOCK_OL:
                // Only nested lists are indented. Going from depth 1 to 2 writes .RS, and Leave
                // writes the matching .RE when the depth drops back to 1; the outermost list
                // writes neither.
                if (listDepth_ > 0) Request(QStringLiteral(".RS 2"));
                ++listDepth_;
                break;
            case MD_BLOCK_LI:
                Request(QStringLiteral(".IP \\(bu 2"));
                firstInItem_ = true;
                break;
            case MD_BLOCK_CODE:
                Request(QStringLiteral(".PP"));
                Request(QStringLiteral(".RS 4"));
                // No-fill mode keeps the line breaks of the code, which roff would otherwise join
                // into paragraphs.
                Request(QStringLiteral(".nf"));
                code_ = true;
                break;
            case MD_BLOCK_THEAD:
                skipping_ = true;
                break;
            case MD_BLOCK_TR:
                // A row becomes a tagged paragraph: cell 0 is the tag, cell 1 starts the text on a
                // new line, and further cells are joined to it. A row of a, b and c gives .TP,
                // then "a", then "b; c".
                cell_ = 0;
                if (!skipping_) Request(QStringLiteral(".TP"));
                break;
            case MD_BLOCK_TD:
                if (cell_ == 1 && !out.endsWith(QLatin1Char('\n'))) out += QLatin1Char('\n');
                if (cell_ > 1) out += QStringLiteral("; ");
                break;
            default:
                break;
        }
    }

    void Leave(MD_BLOCKTYPE type) {
        switch (type) {
            case MD_BLOCK_H:
                // Closes the quote that Enter opened after .SH or .SS.
                if (heading_ >= 2) out += QStringLiteral("\"\n");
                skipping_ = false;
                heading_ = 0;
                break;
            case MD_BLOCK_UL:
            case MD_BLOCK_OL:
                --listDepth_;
                if (listDepth_ > 0) Request(QStringLiteral(".RE"));
                break;
            case MD_BLOCK_CODE:
                Request(QStringLiteral(".fi"));
                Request(QStringLiteral(".RE"));
                code_ = false;
                break;
            case MD_BLOCK_THEAD:
                skipping_ = false;
                break;
            case MD_BLOCK_TD:
            case MD_BLOCK_TH:
                ++cell_;
                break;
            case MD_BLOCK_TR:
                cell_ = -1;
                break;
            default:
                break;
        }
    }

    void Font(MD_SPANTYPE type, bool enter) {
        // Headings get no font changes: the closing \fR would also end the heading's own font for
        // the words after it.
        if (skipping_ || heading_ >= 2) return;
        if (type == MD_SPAN_CODE || type == MD_SPAN_STRONG)
            out += enter ? QStringLiteral("\\fB") : QStringLiteral("\\fR");
        if (type == MD_SPAN_EM) out += enter ? QStringLiteral("\\fI") : QStringLiteral("\\fR");
    }

    void Write(MD_TEXTTYPE type, QString text) {
        if (skipping_) return;
        if (type == MD_TEXT_SOFTBR || type == MD_TEXT_BR) {
            // A heading is a macro argument and must stay on one line, so a break in it becomes a
            // blank.
            out += heading_ ? QStringLiteral(" ") : QStringLiteral("\n");
            return;
        }
        if (type == MD_TEXT_ENTITY) {
            static const QList<std::pair<QString, QString>> entities{
                {QStringLiteral("&amp;"), QStringLiteral("&")},
                {QStringLiteral("&lt;"), QStringLiteral("<")},
                {QStringLiteral("&gt;"), QStringLiteral(">")},
                {QStringLiteral("&quot;"), QStringLiteral("\"")},
                {QStringLiteral("&nbsp;"), QStringLiteral(" ")}};
            for (const auto& [entity, character] : entities)
                if (text == entity) text = character;
        }
        if (type == MD_TEXT_HTML) return;  // comments and tags say nothing in a manual page
        // Backslashes go first, or the one in each "\-" written next would be escaped too.
        text.replace(QLatin1Char('\\'), QStringLiteral("\\e"));
        text.replace(QLatin1Char('-'), QStringLiteral("\\-"));
        if (heading_ >= 2) {
            text = text.toUpper();
            // Inside a quoted macro argument a doubled quote stands for one quote character.
            text.replace(QLatin1Char('"'), QStringLiteral("\"\""));
        }
        // A request character at the start of an output line would be read as a macro.
        for (const QChar c : text) {
            // Tested for each character, since a single text may hold several lines. The \& prints
            // nothing but keeps ".profile" from being taken for a request.
            const bool lineStart = out.isEmpty() || out.endsWith(QLatin1Char('\n'));
            if (lineStart && (c == QLatin1Char('.') || c == QLatin1Char('\'')))
                out += QStringLiteral("\\&");
            out += c;
        }
    }

    int heading_ = 0;
    bool skipping_ = false;
    bool code_ = false;
    int listDepth_ = 0;
    bool firstInItem_ = false;
    // Index of the current cell in its row, -1 outside table rows.
    int cell_ = -1;
};

}  // namespace

QString MarkdownToManPage(const QByteArray& markdown, const ManPageHeader& header) {
    ManWriter writer;
    // The arg call with several strings fills all places in one pass, so a "%1" within a summary
    // is left as it is.
    writer.out = QStringLiteral(
                     ".\\\" Generated from %1; edit that page instead.\n"
                     ".TH %2 %3 \"%4\" \"Visual Grovane %5\" \"Visual Grovane\"\n"
                     ".SH NAME\n%6 \\- %7\n")
                     .arg(header.source, header.name.toUpper(), QString::number(header.section),
                          header.date, header.version, header.name, header.summary);
    MD_PARSER parser{};
    parser.abi_version = 0;
    parser.flags = MD_DIALECT_GITHUB;
    parser.enter_block = ManWriter::EnterBlock;
    parser.leave_block = ManWriter::LeaveBlock;
    parser.enter_span = ManWriter::EnterSpan;
    parser.leave_span = ManWriter::LeaveSpan;
    parser.text = ManWriter::Text;
    md_parse(markdown.constData(), MD_SIZE(markdown.size()), &parser, &writer);
    if (!writer.out.endsWith(QLatin1Char('\n'))) writer.out += QLatin1Char('\n');
    return writer.out;
}
