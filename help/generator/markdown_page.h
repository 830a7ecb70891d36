// SPDX-License-Identifier: MIT
// One reference page: its Markdown source turned into an HTML page of the help collection.
#pragma once

#include <functional>

#include <QString>
#include <QStringList>

// What a page says about itself in comment lines of its source, which a code-hosting site
// does not show:
//
//     <!-- help-id: Error_Messages -->
//     <!-- help-id: Error_12 #12-label-not-found -->   (an identifier of one section)
//     <!-- help-keyword: ERROR CODES -->
//     <!-- help-summary: run scripts on the desktop or in a terminal -->
struct PageNotes {
    QStringList ids;
    QStringList keywords;
    QString summary;
};

// A link of a page, as written in its source.
struct PageLink {
    QString target;  // the href, unchanged
    int line = 0;    // 1-based source line, for messages (0 when unknown)
};

struct MarkdownPage {
    QString title;          // the text of the first level-1 heading
    QString body;           // the HTML of the page's content, links not yet rewritten
    QStringList anchors;    // the id of every heading, in order
    QList<PageLink> links;  // every href and picture src of the page, in order
    PageNotes notes;
};

// Renders CommonMark with the tables and autolinks of the common code-hosting dialect.
// Every heading gets the id a code-hosting site gives it (lower case, blanks as "-",
// punctuation dropped, "-1", "-2" ... on repeats), so "page.md#section" links work in both.
MarkdownPage RenderMarkdownPage(const QByteArray& source);

// The id a code-hosting site gives a heading with this text.
QString HeadingSlug(const QString& headingText);

// Replaces the value of every href and src attribute of html by what rewrite returns for
// it: links and pictures are published alike (a picture beside the pages is copied into
// the collection).
QString RewriteLinks(const QString& html, const std::function<QString(const QString&)>& rewrite);
