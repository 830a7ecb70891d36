// A manual page (roff, man macros) written from a Markdown page.
#pragma once

#include <QByteArray>
#include <QString>

// The page's first level-1 heading is replaced by the NAME section ("name \- summary");
// level-2 headings become sections, level-3 headings subsections, tables tagged
// paragraphs, code blocks unfilled indented text. Links keep only their text.
QString MarkdownToManPage(const QByteArray& markdown, const QString& name, int section,
                          const QString& summary, const QString& source);
