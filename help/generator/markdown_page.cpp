// SPDX-License-Identifier: MIT
// Markdown to HTML through md4c's renderer, with heading ids, links and page notes.
#include "help/generator/markdown_page.h"

#include <md4c-html.h>

#include <QHash>
#include <QRegularExpression>

namespace {

// Renders a Markdown page to HTML with md4c and then works on that HTML with regular expressions.
// RenderMarkdownPage reads the notes from the raw source, collects md4c's output in a byte array,
// gives the headings their ids and finally lists the links of the finished body. Line numbers come
// from a separate scan of the source and are matched to the links by position. RewriteLinks is a
// later step on such HTML and finds links with the same pattern, so it visits the same attributes
// in the same order.
void AppendOutput(const MD_CHAR* text, MD_SIZE size, void* userData) {
    static_cast<QByteArray*>(userData)->append(text, qsizetype(size));
}

// The text of an HTML fragment: tags dropped, the entities md4c writes decoded.
QString PlainText(QString html) {
    static const QRegularExpression tag(QStringLiteral("<[^>]*>"));
    // Tags go before the entities are decoded; otherwise a decoded "&lt;b&gt;" would be removed as
    // a tag.
    html.remove(tag);
    html.replace(QLatin1String("&lt;"), QLatin1String("<"));
    html.replace(QLatin1String("&gt;"), QLatin1String(">"));
    html.replace(QLatin1String("&quot;"), QLatin1String("\""));
    html.replace(QLatin1String("&#39;"), QLatin1String("'"));
    // Must come last: "&amp;lt;" stands for the text "&lt;" and would become "<" if the ampersand
    // were decoded first.
    html.replace(QLatin1String("&amp;"), QLatin1String("&"));
    return html;
}

// md4c escapes attribute values as well, so "a?x=1&amp;y=2" has to become "a?x=1&y=2" before it is
// used as a target.
QString DecodeAttribute(const QString& value) {
    return PlainText(value);
}

// Ids and keywords add up over the page in source order, while a later summary replaces an earlier
// one. An id note with a "#section" part is kept as one string, not split here.
void ReadNotes(const QByteArray& source, PageNotes& notes) {
    static const QRegularExpression note(
        QStringLiteral("^\\s*<!--\\s*help-(id|keyword|summary):\\s*(.*?)\\s*-->\\s*$"),
        QRegularExpression::MultilineOption);
    auto it = note.globalMatch(QString::fromUtf8(source));
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        const QString kind = m.captured(1);
        if (kind == QLatin1String("id")) {
            notes.ids << m.captured(2);
        } else if (kind == QLatin1String("keyword")) {
            notes.keywords << m.captured(2);
        } else {
            notes.summary = m.captured(2);
        }
    }
}

// The 1-based line of every link target in the source, in order of appearance: enough to
// point a message at the right line of a page.
QList<int> LinkLines(const QByteArray& source) {
    QList<int> lines;
    static const QRegularExpression link(QStringLiteral("\\]\\(([^)\\s]+)"));
    const QStringList sourceLines = QString::fromUtf8(source).split(QLatin1Char('\n'));
    for (int i = 0; i < sourceLines.size(); ++i) {
        auto it = link.globalMatch(sourceLines[i]);
        while (it.hasNext()) {
            it.next();
            lines << i + 1;
        }
    }
    return lines;
}

}  // namespace

// Each blank gives its own hyphen and other punctuation vanishes, so "A & B" becomes "a--b".
QString HeadingSlug(const QString& headingText) {
    QString slug;
    for (const QChar c : headingText.trimmed().toLower()) {
        if (c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('-')) {
            slug += c;
        } else if (c == QLatin1Char(' ')) {
            slug += QLatin1Char('-');
        }
    }
    return slug;
}

namespace {

// The attributes that name another file: a link's target and a picture's source.
const QRegularExpression& LinkAttribute() {
    static const QRegularExpression attribute(QStringLiteral("(?:href|src)=\"([^\"]*)\""));
    return attribute;
}

}  // namespace

QString RewriteLinks(const QString& html, const std::function<QString(const QString&)>& rewrite) {
    const QRegularExpression& href = LinkAttribute();
    QString out;
    qsizetype last = 0;
    auto it = href.globalMatch(html);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        // Copies everything up to and including the opening quote of the value; the closing quote
        // comes with the next copy.
        out += QStringView(html).mid(last, m.capturedStart(1) - last);
        QString target = rewrite(DecodeAttribute(m.captured(1)));
        // The callback gets and returns plain text, so the result is escaped again, ampersands
        // first so that the one in "&quot;" is not escaped twice.
        target.replace(QLatin1String("&"), QLatin1String("&amp;"));
        target.replace(QLatin1String("\""), QLatin1String("&quot;"));
        out += target;
        last = m.capturedEnd(1);
    }
    out += QStringView(html).mid(last);
    return out;
}

MarkdownPage RenderMarkdownPage(const QByteArray& source) {
    MarkdownPage page;
    ReadNotes(source, page.notes);

    QByteArray rendered;
    md_html(source.constData(), MD_SIZE(source.size()), AppendOutput, &rendered, MD_DIALECT_GITHUB,
            MD_HTML_FLAG_SKIP_UTF8_BOM);
    // Decoded only when the output is complete, so a character divided between two chunks stays
    // whole.
    const QString html = QString::fromUtf8(rendered);

    // Headings: give each its id and take the first level-1 heading as the title.
    static const QRegularExpression heading(QStringLiteral("<h([1-6])>(.*?)</h\\1>"),
                                            QRegularExpression::DotMatchesEverythingOption);
    // Counts how often each slug has occurred: three headings "Usage" get usage, usage-1 and
    // usage-2.
    QHash<QString, int> used;
    qsizetype last = 0;
    auto it = heading.globalMatch(html);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        const QString text = PlainText(m.captured(2));
        if (page.title.isEmpty() && m.captured(1) == QLatin1String("1")) page.title = text;
        QString id = HeadingSlug(text);
        const int repeats = used.value(id, 0);
        used[id] = repeats + 1;
        if (repeats > 0) id += QLatin1Char('-') + QString::number(repeats);
        page.anchors << id;
        page.body += QStringView(html).mid(last, m.capturedStart() - last);
        page.body +=
            QStringLiteral("<h%1 id=\"%2\">%3</h%1>").arg(m.captured(1), id, m.captured(2));
        last = m.capturedEnd();
    }
    page.body += QStringView(html).mid(last);

    const QList<int> lines = LinkLines(source);
    auto links = LinkAttribute().globalMatch(page.body);
    for (int i = 0; links.hasNext(); ++i) {
        // Links beyond the end of the line list get 0, the mark for an unknown line.
        PageLink link{DecodeAttribute(links.next().captured(1)), i < lines.size() ? lines[i] : 0};
        page.links << link;
    }
    return page;
}
