// SPDX-License-Identifier: MIT
// A manual page (roff, man macros) written from a Markdown page.
#pragma once

#include <QByteArray>
#include <QString>

// The page's first level-1 heading is replaced by the NAME section ("name \- summary");
// level-2 headings become sections, level-3 headings subsections, tables tagged
// paragraphs, code blocks unfilled indented text. Links keep only their text.
struct ManPageHeader {
    QString name;  // the program, as the NAME section and the title give it
    int section = 1;
    QString summary;  // the NAME section's words after the dash
    QString source;   // the page's file name, for the comment at the top
    QString date;     // the release date, YYYY-MM-DD
    QString version;  // the release, "2.10"
};
QString MarkdownToManPage(const QByteArray& markdown, const ManPageHeader& header);
