// SPDX-License-Identifier: MIT
// Reading the reference pages' title, first paragraph and syntax line.
#include "languageserver/reference_pages.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>

#include "platform/install_layout.h"

namespace {

// Turns folders of Markdown pages into three maps that the lookups answer from. Load calls
// ReadFolder once per subfolder, which runs ReadPage on the files; that walks the lines through a
// state machine that only moves forward, from title to summary to syntax. A file that cannot be
// opened gives an empty page, and ReadFolder drops pages without a title. The lookups hand out
// pointers into the maps, so the loaded object must outlive them.
ReferencePage ReadPage(const QString& path) {
    ReferencePage page;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return page;
    const QStringList lines = QString::fromUtf8(file.readAll()).split('\n');
    enum class State { Title, Summary, Rest, Syntax, SyntaxBlock } state = State::Title;
    for (QString line : lines) {
        line = line.trimmed();
        switch (state) {
            case State::Title:
                if (line.startsWith("# ")) {
                    page.title = line.mid(2);
                    state = State::Summary;
                }
                break;
            case State::Summary:
                if (line.startsWith("<!--")) break;
                if (line.isEmpty()) {
                    // Blank lines before the paragraph are passed over; only one after some text
                    // ends it.
                    if (!page.summary.isEmpty()) state = State::Rest;
                    break;
                }
                if (line.startsWith('#')) {
                    // The heading is consumed here and Rest would not see it again, so a Syntax
                    // heading must switch state at once.
                    state = line == "## Syntax" ? State::Syntax : State::Rest;
                    break;
                }
                page.summary += (page.summary.isEmpty() ? "" : " ") + line;
                break;
            case State::Rest:
                if (line == "## Syntax") state = State::Syntax;
                break;
            case State::Syntax:
                if (line.startsWith("```")) state = State::SyntaxBlock;
                break;
            case State::SyntaxBlock:
                // Only the first non-blank line is wanted, so reading stops here; the comma
                // expression stores it, then yields page as the return value.
                if (!line.isEmpty()) return (page.syntax = line, page);
                break;
        }
    }
    return page;
}

QMap<QString, ReferencePage> ReadFolder(const QString& folder) {
    QMap<QString, ReferencePage> pages;
    for (const QFileInfo& info : QDir(folder).entryInfoList({"*.md"}, QDir::Files)) {
        if (info.baseName() == "README") continue;
        ReferencePage page = ReadPage(info.filePath());
        // The key is the file name up to its first dot, as GOTO for GOTO.md, and lookups match its
        // case exactly.
        if (!page.title.isEmpty()) pages.insert(info.baseName(), page);
    }
    return pages;
}

const ReferencePage* Find(const QMap<QString, ReferencePage>& pages, TextView key) {
    auto at = pages.constFind(ToQString(key));
    return at == pages.cend() ? nullptr : &at.value();
}

}  // namespace

ReferencePages ReferencePages::Load(const QString& folder) {
    ReferencePages pages;
    pages.commands_ = ReadFolder(folder + "/commands");
    pages.functions_ = ReadFolder(folder + "/functions");
    pages.elements_ = ReadFolder(folder + "/elements");
    return pages;
}

const ReferencePage* ReferencePages::Command(TextView keyword) const {
    return Find(commands_, keyword);
}
const ReferencePage* ReferencePages::Function(TextView name) const {
    return Find(functions_, name);
}
const ReferencePage* ReferencePages::Element(TextView type) const {
    return Find(elements_, type);
}

QString DefaultReferenceFolder() {
    const std::string shared = platform::SharedDataFolder();
    if (!shared.empty()) {
        const QString installed = QString::fromStdString(shared) + "docs";
        // Checking the subfolder keeps a docs folder without command pages from hiding the
        // fallback below.
        if (QDir(installed + "/commands").exists()) return installed;
    }
#ifdef GROVANE_SOURCE_DOCS
    return QStringLiteral(GROVANE_SOURCE_DOCS);
#else
    return {};
#endif
}
