// SPDX-License-Identifier: MIT
// Writes the HTML pages, the contents, the index keywords and the .qhp of a help part.
#include "help/generator/help_project.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QXmlStreamWriter>

namespace {

// Turns the Markdown pages of one or more help parts into HTML and a Qt help project for each
// part. ReadPages has to run first, because it fills pages_, keyed by clean absolute path, where
// links and contents entries are looked up. WritePart then rewrites a part's links through
// PublishedLink, collects index entries with KeywordsOf, copies linked files and builds the
// contents with BuildToc. Content problems gather in warnings_ and do not change the return value,
// while a page or output file that cannot be opened makes it false. Parts are compared by address,
// so callers must pass elements of parts_.
bool IsExternal(const QString& target) {
    // The colon must follow the leading run of scheme characters, so "mailto:x" is external and
    // "guide/a.md#b" is not.
    static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]*:"));
    return scheme.match(target).hasMatch();
}

QString Escaped(const QString& text) {
    return text.toHtmlEscaped();
}

// The keyword and identifier a page gets from the folder it lies in: commands under
// their word, functions with their "@", dialog elements as "TYPE ELEMENT".
struct FolderRule {
    // Compared with a page's whole relative folder, so "functions/more" does not match
    // "functions".
    const char* folder;
    const char* idPrefix;
    const char* keywordPrefix;
    const char* keywordSuffix;
};
constexpr FolderRule kFolderRules[] = {
    {"commands", "key_", "", ""},
    {"functions", "fn_", "@", ""},
    {"elements", "de_", "", " ELEMENT"},
};

}  // namespace

HelpProject::HelpProject(QList<HelpPart> parts) : parts_(std::move(parts)) {
    // Cleaning removes trailing slashes and dot segments, so the prefix test in PartOf and the
    // README lookup in WritePart meet the same spelling as the keys of pages_.
    for (HelpPart& part : parts_)
        part.sourceRoot = QDir::cleanPath(part.sourceRoot);
}

// Roots may be nested, and the longest matching one wins: with roots /h and /h/ref, the page
// /h/ref/a.md belongs to the second. A path below no root gives null.
const HelpPart* HelpProject::PartOf(const QString& absolutePath) const {
    const HelpPart* best = nullptr;
    for (const HelpPart& part : parts_) {
        // The added slash keeps the root /h/ref from claiming /h/reference/a.md.
        const QString root = part.sourceRoot + QLatin1Char('/');
        if (absolutePath.startsWith(root) &&
            (best == nullptr || part.sourceRoot.size() > best->sourceRoot.size()))
            best = &part;
    }
    return best;
}

// The pointer leads into pages_, so it must not be kept across an insertion. The path has to be
// absolute and clean to match a key.
const SourcePage* HelpProject::FindPage(const QString& absolutePath) const {
    auto it = pages_.constFind(absolutePath);
    return it == pages_.constEnd() ? nullptr : &it.value();
}

QString HelpProject::HtmlPath(const QString& markdownPath) {
    QString path = markdownPath;
    // Removes ".md" without checking for it, so callers must pass a path with that ending:
    // "commands/copy.md" becomes "commands/copy.html".
    path.chop(3);
    return path + QStringLiteral(".html");
}

bool HelpProject::ReadPages() {
    bool ok = true;
    for (const HelpPart& part : parts_) {
        QDirIterator it(part.sourceRoot, {QStringLiteral("*.md")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = QDir::cleanPath(it.next());
            // The walk goes into subfolders and may enter another part's nested root; those pages
            // are left to the walk of their own part.
            if (PartOf(path) != &part) continue;
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly)) {
                warnings_ << path + QStringLiteral(": cannot be read");
                // One unreadable page does not stop the walk, so the rest are still read and their
                // problems reported too.
                ok = false;
                continue;
            }
            SourcePage source;
            source.relativePath = QDir(part.sourceRoot).relativeFilePath(path);
            source.page = RenderMarkdownPage(file.readAll());
            if (source.page.title.isEmpty()) source.page.title = QFileInfo(path).baseName();
            pages_.insert(path, source);
        }
    }
    return ok;
}

// Returns the target to put into the HTML. A link that cannot be resolved adds a warning with file
// and line and keeps its target as written, so the page can still be produced.
QString HelpProject::PublishedLink(const HelpPart& part, const SourcePage& page,
                                   const PageLink& link) {
    const QString& target = link.target;
    if (target.isEmpty() || IsExternal(target)) return target;
    const QString sourceFile = part.sourceRoot + QLatin1Char('/') + page.relativePath;
    const QString where = sourceFile + QLatin1Char(':') + QString::number(link.line);

    // Splits "a.md#top" into "a.md" and "top". A target that starts with # has an empty path and
    // is checked against the headings of the page itself.
    const qsizetype hash = target.indexOf(QLatin1Char('#'));
    const QString pathPart = hash < 0 ? target : target.left(hash);
    const QString anchor = hash < 0 ? QString() : target.mid(hash + 1);
    if (pathPart.isEmpty()) {
        if (!page.page.anchors.contains(anchor))
            warnings_ << where + QStringLiteral(": dead link: no heading #") + anchor;
        return target;
    }

    // Links are relative to the folder of the page they stand in, not to the part's root. Cleaning
    // resolves ".." so that the result can match a key of pages_.
    const QString resolved =
        QDir::cleanPath(QFileInfo(sourceFile).absolutePath() + QLatin1Char('/') + pathPart);
    const HelpPart* targetPart = PartOf(resolved);
    if (targetPart == nullptr) {
        warnings_ << where + QStringLiteral(": dead link: ") + target +
                         QStringLiteral(" lies outside the help pages");
        return target;
    }
    if (!resolved.endsWith(QLatin1String(".md"))) {
        if (!QFileInfo(resolved).isFile()) {
            warnings_ << where + QStringLiteral(": dead link: ") + target;
        } else if (targetPart == &part) {
            // Only noted here, relative to the part's root; WritePart copies the noted files after
            // all pages of the part have been converted.
            extraFiles_ << QDir(part.sourceRoot).relativeFilePath(resolved);
        } else {
            warnings_ << where + QStringLiteral(": ") + target +
                             QStringLiteral(" belongs to another collection; link a page instead");
        }
        return target;
    }

    const SourcePage* targetPage = FindPage(resolved);
    if (targetPage == nullptr) {
        warnings_ << where + QStringLiteral(": dead link: ") + target;
        return target;
    }
    if (!anchor.isEmpty() && !targetPage->page.anchors.contains(anchor))
        warnings_ << where + QStringLiteral(": dead link: ") + target +
                         QStringLiteral(" (no such heading)");
    const QString suffix = anchor.isEmpty() ? QString() : QLatin1Char('#') + anchor;
    // The HTML tree mirrors the source tree, so the relative path stays valid and only the ending
    // changes: "../a.md#x" becomes "../a.html#x".
    if (targetPart == &part) return HtmlPath(pathPart) + suffix;
    // A page of the other collection: both are registered in the same help engine.
    return QStringLiteral("qthelp://%1/doc/%2")
               .arg(targetPart->namespaceName, HtmlPath(targetPage->relativePath)) +
           suffix;
}

// Builds the contents entry for a page and, through the links of a README, the entries below it.
// The set placed is shared by the whole recursion, so a page appears once, at the first place that
// lists it.
HelpProject::TocNode HelpProject::BuildToc(const HelpPart& part, const SourcePage& page,
                                           QSet<QString>& placed) {
    TocNode node{page.page.title, HtmlPath(page.relativePath), {}};
    // Marked before its links are followed, so two READMEs that link to each other do not recurse
    // forever.
    placed.insert(page.relativePath);
    if (QFileInfo(page.relativePath).fileName() != QLatin1String("README.md")) return node;

    // A folder's README lists its pages; its level-2 headings group them.
    const QString sourceDir =
        QFileInfo(part.sourceRoot + QLatin1Char('/') + page.relativePath).absolutePath();
    // Finds headings and links in one pass, in document order, so that a link can be put under the
    // heading before it. Groups 1 and 2 hold a heading's anchor and content, group 3 a link
    // target.
    static const QRegularExpression marks(
        QStringLiteral("<h2 id=\"([^\"]*)\">(.*?)</h2>|href=\"([^\"]*)\""),
        QRegularExpression::DotMatchesEverythingOption);
    TocNode* section = nullptr;
    auto it = marks.globalMatch(page.page.body);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        if (!m.captured(1).isEmpty()) {
            static const QRegularExpression tag(QStringLiteral("<[^>]*>"));
            QString title = m.captured(2);
            // The title is plain text in the contents, so markup inside the heading, such as a
            // code tag, is taken out.
            title.remove(tag);
            node.children << TocNode{title, node.ref + QLatin1Char('#') + m.captured(1), {}};
            // Points into node.children, which appending could move. That is harmless, because
            // once a section is set only another heading appends there, and it sets the pointer
            // anew.
            section = &node.children.last();
            continue;
        }
        QString target = m.captured(3);
        if (IsExternal(target) || target.startsWith(QLatin1Char('#'))) continue;
        // The entry stands for the whole page, so a link to "a.md#x" is looked up as "a.md".
        target = target.section(QLatin1Char('#'), 0, 0);
        const QString resolved = QDir::cleanPath(sourceDir + QLatin1Char('/') + target);
        const SourcePage* child = FindPage(resolved);
        if (child == nullptr || PartOf(resolved) != &part || placed.contains(child->relativePath))
            continue;
        // The recursion lets a linked README bring in its own pages, nested below the current
        // section or, before the first heading, directly below this page.
        TocNode childNode = BuildToc(part, *child, placed);
        (section != nullptr ? section->children : node.children) << childNode;
    }
    // Sections that list no page are headings of the page itself, not of the contents.
    node.children.removeIf(
        [](const TocNode& n) { return n.ref.contains(QLatin1Char('#')) && n.children.isEmpty(); });
    return node;
}

// Produces the index entries of one page: first one for each name, without an identifier, then one
// for each identifier. Names are upper-cased, identifiers keep their case.
QList<HelpProject::Keyword> HelpProject::KeywordsOf(const SourcePage& source) {
    QStringList names;
    QStringList ids = source.page.notes.ids;
    const QFileInfo info(source.relativePath);
    const QString folder = info.path();
    const QString base = info.completeBaseName();
    bool byFolder = false;
    for (const FolderRule& rule : kFolderRules) {
        // READMEs get no folder keyword and are indexed under their title instead.
        if (folder != QLatin1String(rule.folder) || base == QLatin1String("README")) continue;
        // For "functions/left.md" this gives the identifier "fn_left" and, after upper-casing, the
        // keyword "@LEFT". Prepending puts it ahead of the identifiers from the page's notes.
        ids.prepend(QLatin1String(rule.idPrefix) + base);
        names << QLatin1String(rule.keywordPrefix) + base + QLatin1String(rule.keywordSuffix);
        byFolder = true;
    }
    // A name is added either here or by a folder rule, so names.first() below has an element to
    // return.
    if (!byFolder) names << source.page.title;
    names << source.page.notes.keywords;

    QList<Keyword> keywords;
    const QString ref = HtmlPath(source.relativePath);
    for (const QString& name : names)
        keywords << Keyword{name.toUpper(), QString(), ref};
    // An identifier needs an index entry to travel in; it rides on the page's first name.
    // "ID #heading" names one section of the page (the errors page gives each code one).
    for (const QString& note : ids) {
        // In "err_5 #five" the separator is at index 5, so the identifier is "err_5" and the
        // anchor, from index 7, is "five". A note without the separator refers to the whole page.
        const qsizetype hash = note.indexOf(QStringLiteral(" #"));
        if (hash < 0) {
            keywords << Keyword{names.first().toUpper(), note, ref};
            continue;
        }
        const QString anchor = note.mid(hash + 2).trimmed();
        if (!source.page.anchors.contains(anchor))
            warnings_ << source.relativePath + QStringLiteral(": help-id ") + note +
                             QStringLiteral(": no heading #") + anchor;
        keywords << Keyword{names.first().toUpper(), note.left(hash).trimmed(),
                            ref + QLatin1Char('#') + anchor};
    }
    return keywords;
}

// Writes pages first, then linked files, the style sheet and last the .qhp, which needs the file
// and keyword lists built up on the way. It returns false at the first page, style sheet or
// project file that cannot be opened, leaving what was already written in place.
bool HelpProject::WritePart(const HelpPart& part, const QString& outputRoot,
                            const QString& styleSheet) {
    const QString outDir = outputRoot + QLatin1Char('/') + part.name;
    QDir().mkpath(outDir);
    // PublishedLink adds to this list while pages are converted; clearing it keeps the previous
    // part's files out of this one.
    extraFiles_.clear();
    QStringList files{QStringLiteral("help.css")};
    QList<Keyword> keywords;

    for (auto it = pages_.cbegin(); it != pages_.cend(); ++it) {
        if (PartOf(it.key()) != &part) continue;
        const SourcePage& source = it.value();
        const QString htmlPath = HtmlPath(source.relativePath);
        // RewriteLinks visits the links in the order RenderMarkdownPage recorded them.
        int index = 0;
        const QString published = RewriteLinks(source.page.body, [&](const QString& target) {
            const PageLink link =
                index < source.page.links.size() ? source.page.links[index] : PageLink{target, 0};
            ++index;
            return PublishedLink(part, source, link);
        });
        // Each slash in the path is one folder to climb: "commands/copy.md" needs "../help.css", a
        // page in the root just "help.css".
        const int depth = int(source.relativePath.count(QLatin1Char('/')));
        QString css;
        for (int i = 0; i < depth; ++i)
            css += QStringLiteral("../");
        css += QStringLiteral("help.css");
        // The three values go into a single arg call, which replaces all markers in one pass.
        // Chained calls would also replace a "%2" that happens to occur in a title or page body.
        const QString html = QStringLiteral(
                                 "<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n"
                                 "<title>%1</title>\n<link rel=\"stylesheet\" type=\"text/css\" "
                                 "href=\"%2\">\n</head>\n<body>\n%3"
                                 "</body>\n</html>\n")
                                 .arg(Escaped(source.page.title), css, published);
        const QString target = outDir + QLatin1Char('/') + htmlPath;
        QDir().mkpath(QFileInfo(target).absolutePath());
        QFile out(target);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
        out.write(html.toUtf8());
        files << htmlPath;
        keywords << KeywordsOf(source);
    }
    // Several pages may link to the same image, which should be copied and listed once.
    extraFiles_.removeDuplicates();
    for (const QString& extra : std::as_const(extraFiles_)) {
        const QString target = outDir + QLatin1Char('/') + extra;
        QDir().mkpath(QFileInfo(target).absolutePath());
        // QFile::copy does not overwrite, so a copy left by an earlier run has to go first.
        QFile::remove(target);
        QFile::copy(part.sourceRoot + QLatin1Char('/') + extra, target);
        files << extra;
    }
    {
        QFile css(outDir + QStringLiteral("/help.css"));
        if (!css.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
        css.write(styleSheet.toUtf8());
    }

    // The contents: the part's README and what it lists; pages it does not reach follow.
    QSet<QString> placed;
    const SourcePage* root = FindPage(part.sourceRoot + QStringLiteral("/README.md"));
    TocNode toc{part.title, QStringLiteral("README.html"), {}};
    if (root != nullptr) {
        toc = BuildToc(part, *root, placed);
        // The top entry carries the title given for the part instead of the README's own heading.
        toc.title = part.title;
    } else {
        warnings_ << part.sourceRoot + QStringLiteral(": no README.md for the contents");
    }
    TocNode more{QStringLiteral("More pages"), QString(), {}};
    for (auto it = pages_.cbegin(); it != pages_.cend(); ++it) {
        // Whatever BuildToc did not place is collected here. Without a root README the set is
        // empty, so all pages of the part end up in this group.
        if (PartOf(it.key()) != &part || placed.contains(it.value().relativePath)) continue;
        warnings_ << it.key() + QStringLiteral(": not listed by any README; put under More pages");
        more.children << TocNode{it.value().page.title, HtmlPath(it.value().relativePath), {}};
    }
    if (!more.children.isEmpty()) {
        // The group has no page of its own, so it opens its first entry.
        more.ref = more.children.first().ref;
        toc.children << more;
    }

    QFile qhp(outDir + QLatin1Char('/') + part.name + QStringLiteral(".qhp"));
    if (!qhp.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
    QXmlStreamWriter xml(&qhp);
    xml.setAutoFormatting(true);
    xml.writeStartDocument();
    xml.writeStartElement(QStringLiteral("QtHelpProject"));
    xml.writeAttribute(QStringLiteral("version"), QStringLiteral("1.0"));
    xml.writeTextElement(QStringLiteral("namespace"), part.namespaceName);
    xml.writeTextElement(QStringLiteral("virtualFolder"), QStringLiteral("doc"));
    xml.writeStartElement(QStringLiteral("filterSection"));
    xml.writeStartElement(QStringLiteral("toc"));
    // A std::function rather than a plain lambda, so that the body can call itself by name for
    // nested entries. Children are written before the element is closed, which nests the sections
    // like the tree.
    std::function<void(const TocNode&)> writeNode = [&](const TocNode& node) {
        xml.writeStartElement(QStringLiteral("section"));
        xml.writeAttribute(QStringLiteral("title"), node.title);
        xml.writeAttribute(QStringLiteral("ref"), node.ref);
        for (const TocNode& child : node.children)
            writeNode(child);
        xml.writeEndElement();
    };
    writeNode(toc);
    xml.writeEndElement();  // toc
    xml.writeStartElement(QStringLiteral("keywords"));
    for (const Keyword& k : std::as_const(keywords)) {
        xml.writeEmptyElement(QStringLiteral("keyword"));
        xml.writeAttribute(QStringLiteral("name"), k.name);
        // Entries made from plain names have no identifier and leave the attribute out.
        if (!k.id.isEmpty()) xml.writeAttribute(QStringLiteral("id"), k.id);
        xml.writeAttribute(QStringLiteral("ref"), k.ref);
    }
    xml.writeEndElement();  // keywords
    xml.writeStartElement(QStringLiteral("files"));
    // The paths are relative to the part's output folder, where the .qhp lies too. They cover the
    // style sheet, the pages and the copied files.
    for (const QString& f : std::as_const(files))
        xml.writeTextElement(QStringLiteral("file"), f);
    xml.writeEndElement();  // files
    xml.writeEndElement();  // filterSection
    xml.writeEndElement();  // QtHelpProject
    xml.writeEndDocument();
    return true;
}
