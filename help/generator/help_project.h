// SPDX-License-Identifier: MIT
// A Qt Help project (.qhp) built from a folder of Markdown pages.
#pragma once

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include "help/generator/markdown_page.h"

// One collection of the help: the pages below sourceRoot (less those that belong to
// another part whose root lies inside it), published under namespaceName.
struct HelpPart {
    QString name;           // the file name of the .qhp and the .qch, without extension
    QString namespaceName;  // e.g. org.grovane.reference
    QString sourceRoot;     // absolute, cleaned
    QString title;
};

// A page of a part as read from its source.
struct SourcePage {
    QString relativePath;  // to the part's root, with ".md"
    MarkdownPage page;
};

class HelpProject {
  public:
    explicit HelpProject(QList<HelpPart> parts);

    // Reads every page of every part. False (with messages) when a page cannot be read.
    bool ReadPages();

    // Writes part's HTML pages, style sheet and .qhp below outputRoot/<name>/.
    bool WritePart(const HelpPart& part, const QString& outputRoot, const QString& styleSheet);

    // Problems found while writing (dead links, pages outside the contents), one per line,
    // "source-file:line: text".
    const QStringList& Warnings() const { return warnings_; }

    const QList<HelpPart>& Parts() const { return parts_; }

  private:
    struct TocNode {
        QString title;
        QString ref;
        QList<TocNode> children;
    };
    struct Keyword {
        QString name;
        QString id;
        QString ref;
    };

    // The part a source file (absolute path) belongs to, or null.
    const HelpPart* PartOf(const QString& absolutePath) const;
    const SourcePage* FindPage(const QString& absolutePath) const;
    // The href a link of page becomes in the published page.
    QString PublishedLink(const HelpPart& part, const SourcePage& page, const PageLink& link);
    TocNode BuildToc(const HelpPart& part, const SourcePage& page, QSet<QString>& placed);
    QList<Keyword> KeywordsOf(const SourcePage& page);
    static QString HtmlPath(const QString& markdownPath);

    QList<HelpPart> parts_;
    QMap<QString, SourcePage> pages_;  // by absolute source path
    QStringList warnings_;
    QStringList extraFiles_;  // files of the part being written that are not pages
};
