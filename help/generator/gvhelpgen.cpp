// SPDX-License-Identifier: MIT
// gvhelpgen: builds the help projects and the manual pages from the Markdown pages.
//
//   gvhelpgen qhp --out DIR --style CSS --part NAME NAMESPACE SOURCE TITLE [--part ...]
//   gvhelpgen man --name NAME --section N --date YYYY-MM-DD --release VERSION SOURCE.md OUTPUT
#include <cstdio>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "help/generator/help_project.h"
#include "help/generator/man_page.h"
#include "help/generator/markdown_page.h"

namespace {

// Builds either Qt help projects or a single manual page from Markdown, chosen by the first word
// of the command line. main passes the remaining arguments to BuildProjects or BuildManPage, which
// parse the whole list before they read or write a file. Their return value becomes the exit code:
// 64 for a malformed command line, 1 when reading or writing fails, 0 otherwise. Messages go to
// stderr.
int Usage() {
    std::fputs(
        "usage: gvhelpgen qhp --out DIR --style CSS --part NAME NAMESPACE SOURCE TITLE ...\n"
        "       gvhelpgen man --name NAME --section N --date YYYY-MM-DD --release VERSION "
        "SOURCE.md OUTPUT\n",
        stderr);
    return 64;
}

bool ReadFile(const QString& path, QByteArray& data) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "gvhelpgen: cannot read %s\n", qPrintable(path));
        return false;
    }
    data = file.readAll();
    return true;
}

bool WriteFile(const QString& path, const QByteArray& data) {
    // Opening a file does not create its folder, so missing parent folders are made first.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    // The write runs only once the open has succeeded, and a short write counts as a failure.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(data) != data.size()) {
        std::fprintf(stderr, "gvhelpgen: cannot write %s\n", qPrintable(path));
        return false;
    }
    return true;
}

int BuildProjects(const QStringList& args) {
    QString out;
    QString style;
    QList<HelpPart> parts;
    for (qsizetype i = 0; i < args.size(); ++i) {
        // The bounds test keeps an option without its value from reading past the list; it falls
        // through to the usage message instead.
        if (args[i] == QLatin1String("--out") && i + 1 < args.size()) {
            out = args[++i];
        } else if (args[i] == QLatin1String("--style") && i + 1 < args.size()) {
            style = args[++i];
        } else if (args[i] == QLatin1String("--part") && i + 4 < args.size()) {
            // The source folder is made absolute because HelpProject assigns pages to parts by
            // comparing path prefixes.
            parts << HelpPart{args[i + 1], args[i + 2], QFileInfo(args[i + 3]).absoluteFilePath(),
                              args[i + 4]};
            // Skips the four values just read; the loop's own step moves past the last. With
            // --part at index 4 the values are 5 to 8 and parsing resumes at 9.
            i += 4;
        } else {
            return Usage();
        }
    }
    if (out.isEmpty() || style.isEmpty() || parts.isEmpty()) return Usage();
    QByteArray css;
    if (!ReadFile(style, css)) return 1;

    HelpProject project(parts);
    bool ok = project.ReadPages();
    // The loop runs over the project's own parts, not the local list, because WritePart recognises
    // a part by its address. The call stands left of && so that one failed part does not keep the
    // others from being written.
    for (const HelpPart& part : project.Parts())
        ok = project.WritePart(part, QFileInfo(out).absoluteFilePath(), QString::fromUtf8(css)) &&
             ok;
    // Dead links and unlisted pages are reported here and fail the collection's test, so a
    // page in the making never stops the build.
    for (const QString& warning : project.Warnings())
        std::fprintf(stderr, "gvhelpgen: %s\n", qPrintable(warning));
    return ok ? 0 : 1;
}

int BuildManPage(const QStringList& args) {
    ManPageHeader header;
    QStringList files;
    for (qsizetype i = 0; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--name") && i + 1 < args.size()) {
            header.name = args[++i];
        } else if (args[i] == QLatin1String("--section") && i + 1 < args.size()) {
            // Text that is not a number converts to 0, which the section check below rejects.
            header.section = args[++i].toInt();
        } else if (args[i] == QLatin1String("--date") && i + 1 < args.size()) {
            header.date = args[++i];
        } else if (args[i] == QLatin1String("--release") && i + 1 < args.size()) {
            header.version = args[++i];
        } else {
            // A mistyped option ends up here as well and makes the count differ from two: "--nam x
            // a.md b.1" gives four entries and so the usage message.
            files << args[i];
        }
    }
    if (header.name.isEmpty() || header.section < 1 || header.date.isEmpty() ||
        header.version.isEmpty() || files.size() != 2)
        return Usage();
    QByteArray markdown;
    if (!ReadFile(files[0], markdown)) return 1;
    // Rendered only for its summary and title; MarkdownToManPage works from the Markdown itself.
    const MarkdownPage page = RenderMarkdownPage(markdown);
    header.summary = page.notes.summary;
    if (header.summary.isEmpty()) header.summary = page.title;
    header.source = QFileInfo(files[0]).fileName();
    const QString roff = MarkdownToManPage(markdown, header);
    return WriteFile(files[1], roff.toUtf8()) ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // Drops the program name, so the command word comes first.
    QStringList args = app.arguments().mid(1);
    if (args.isEmpty()) return Usage();
    const QString command = args.takeFirst();
    if (command == QLatin1String("qhp")) return BuildProjects(args);
    if (command == QLatin1String("man")) return BuildManPage(args);
    return Usage();
}
