// SPDX-License-Identifier: MIT
// Guards ide/script_document.cpp: ReplaceLines over every place in the text (as one undo
// step, touching only what changes, with the line notifications the engine follows), the
// name and modified notifications, and Load/Save with the backup as a second name.
#include <Qsci/qsciscintilla.h>

#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <fstream>

#include "ide/script_document.h"

namespace {

// Binary mode keeps "\r\n" and NUL bytes as they are on disk. A file that cannot be opened reads
// as an empty string, so a comparison with expected text fails rather than the read itself.
std::string ReadFile(const QString& path) {
    std::ifstream in(path.toStdString(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Line notifications in the order they arrive, each as (first line, number of lines).
struct Edits {
    std::vector<std::pair<int, int>> inserted;
    std::vector<std::pair<int, int>> removed;
};

// Member order matters: the document is built on the editor, so the editor must come before it.
// The constructor body runs after all members exist, so the connected lambdas find a live edits to
// write to.
class ScriptDocumentTest : public ::testing::Test {
  protected:
    ScriptDocumentTest() : document(editor) {
        QObject::connect(&document, &ScriptDocument::linesInserted,
                         [this](int at, int count) { edits.inserted.emplace_back(at, count); });
        QObject::connect(&document, &ScriptDocument::linesRemoved,
                         [this](int at, int count) { edits.removed.emplace_back(at, count); });
    }
    // The temporary stream closes at the end of its statement, so the bytes are on disk before the
    // path is returned. An existing file of that name is truncated and rewritten in place.
    QString Write(const char* name, const std::string& bytes) {
        const QString path = folder.filePath(QString::fromLatin1(name));
        std::ofstream(path.toStdString(), std::ios::binary) << bytes;
        return path;
    }

    QTemporaryDir folder;
    QsciScintilla editor;
    ScriptDocument document;
    Edits edits;
};

// Each case replaces count lines from first and compares the text and both notification lists. In
// "kept ends" the a and d at the two ends stay, so only b and c give way to B: removed (1, 2),
// inserted (1, 1). In "last line" b has no break after it, and putting "x\ny" in its place adds a
// single break, so one inserted line is reported and none removed.
TEST_F(ScriptDocumentTest, ReplaceLinesAnywhereIsOneUndoStepAndTellsTheEngine) {
    struct Case {
        const char* name;
        std::string before;
        int first;
        int count;
        std::vector<QString> lines;
        std::string after;
        std::vector<std::pair<int, int>> inserted;
        std::vector<std::pair<int, int>> removed;
    };
    const Case cases[] = {
        {"middle", "a\nb\nc\n", 1, 1, {"x", "y"}, "a\nx\ny\nc\n", {{1, 2}}, {{1, 1}}},
        {"kept ends", "a\nb\nc\nd\n", 0, 4, {"a", "B", "d"}, "a\nB\nd\n", {{1, 1}}, {{1, 2}}},
        {"insert", "a\nb\n", 1, 0, {"n"}, "a\nn\nb\n", {{1, 1}}, {}},
        {"append, no final break", "a\nb", 2, 0, {"n"}, "a\nb\nn", {{2, 1}}, {}},
        {"append after a final break", "a\nb\n", 2, 0, {"n"}, "a\nb\nn\n", {{2, 1}}, {}},
        {"last line", "a\nb", 1, 1, {"x", "y"}, "a\nx\ny", {{1, 1}}, {}},
        {"remove last line", "a\nb", 1, 1, {}, "a", {}, {{1, 1}}},
        {"remove first line", "a\nb\n", 0, 1, {}, "b\n", {}, {{0, 1}}},
        {"crlf", "a\r\nb\r\n", 1, 1, {"x", "y"}, "a\r\nx\r\ny\r\n", {{1, 2}}, {{1, 1}}},
        {"empty",
         "",
         0,
         0,
         {"DIALOG CREATE,T,-1,0,9,9"},
         "DIALOG CREATE,T,-1,0,9,9\n",
         {{0, 1}},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(document.Load(Write("r.gvc", c.before)));
        // Anything reported while loading is dropped, so that only the replacement is compared
        // below.
        edits = {};
        document.ReplaceLines(c.first, c.count, c.lines);
        EXPECT_EQ(editor.text().toStdString(), c.after);
        EXPECT_EQ(edits.inserted, c.inserted);
        EXPECT_EQ(edits.removed, c.removed);
        EXPECT_TRUE(document.Modified());
        // One undo has to bring back the whole old text. If the removal and the insertion were
        // separate steps, half of the change would still be there. It must also lead back to the
        // unmodified state that Load left.
        editor.undo();
        EXPECT_EQ(editor.text().toStdString(), c.before);
        EXPECT_FALSE(document.Modified());
    }
}

// Equal lines must not reach the editor at all: rewriting them would give the same text but leave
// an undo step and a modified flag behind. The tab, the trailing " -" and the missing final break
// must all compare as equal.
TEST_F(ScriptDocumentTest, AReplacementThatChangesNothingLeavesTheScriptAlone) {
    ASSERT_TRUE(document.Load(Write("same.gvc", "a\n\tb -\nc")));
    // The spy starts after Load, so signals from loading are not counted.
    QSignalSpy modified(&document, &ScriptDocument::modifiedChanged);
    document.ReplaceLines(0, 3, {"a", "\tb -", "c"});
    EXPECT_FALSE(document.Modified());
    EXPECT_EQ(modified.count(), 0);
    EXPECT_FALSE(editor.isUndoAvailable());
}

TEST_F(ScriptDocumentTest, TheNameAndTheModifiedFlagAreAnnounced) {
    QSignalSpy names(&document, &ScriptDocument::pathChanged);
    QSignalSpy modified(&document, &ScriptDocument::modifiedChanged);
    EXPECT_EQ(document.DisplayName(), QStringLiteral("Untitled.GVC"));
    const QString path = Write("n.gvc", "REM\n");
    ASSERT_TRUE(document.Load(path));
    ASSERT_EQ(names.count(), 1);
    EXPECT_EQ(names[0][0].toString(), path);
    document.SetModified(true);  // Save As marks an unchanged script
    // This name is what makes a document untitled: setting it as the path turns Untitled() on
    // again and is announced like any other path.
    document.SetPath(QStringLiteral("Untitled.GVC"));
    EXPECT_TRUE(document.Untitled());
    // The modified flag was set above, yet the missing name decides the answer. Save also leaves
    // the name alone, as the count of two below shows.
    EXPECT_EQ(document.Save(), ScriptDocument::SaveResult::Untitled);
    ASSERT_EQ(names.count(), 2);
    EXPECT_EQ(names[1][0].toString(), QStringLiteral("Untitled.GVC"));
    // Only the first signal is fixed, the one from SetModified(true). Later calls may add more,
    // hence the lower bound.
    ASSERT_GE(modified.count(), 1);
    EXPECT_TRUE(modified[0][0].toBool());
    // A file that cannot be read changes nothing.
    QString error;
    // The failed load must leave the path, the text and the untitled state as they were, and fill
    // in the error.
    EXPECT_FALSE(document.Load(folder.filePath(QStringLiteral("missing.gvc")), &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_TRUE(document.Untitled());
    EXPECT_EQ(editor.text().toStdString(), "REM\n");
}

TEST_F(ScriptDocumentTest, TheBackupIsTheOldFileUnderASecondNameAndTheModeIsKept) {
    const QString path = Write("keep.gvc", "old\n");
    // The saved file is a new one, because the old one lives on as the backup. The mode therefore
    // has to be carried over, and 0640 tells a copied mode from the usual default for new files.
    ASSERT_EQ(chmod(path.toLocal8Bit().constData(), 0640), 0);
    const QString backup = folder.filePath(QStringLiteral("keep.~gv"));
    // An earlier backup is already there, so saving has to replace it and not fail on the taken
    // name.
    Write("keep.~gv", "older\n");
    ASSERT_TRUE(document.Load(path));
    EXPECT_EQ(document.BackupPath(), backup);
    // The inode is noted before the first save, to recognise the old file later under its backup
    // name.
    struct stat before {};
    ASSERT_EQ(stat(path.toLocal8Bit().constData(), &before), 0);
    // With nothing modified, Save must not touch the backup. Otherwise a second save in a row
    // would overwrite the older text with the current one.
    EXPECT_EQ(document.Save(), ScriptDocument::SaveResult::NotModified);
    EXPECT_EQ(ReadFile(backup), "older\n");
    document.ReplaceLines(0, 1, {"new"});
    EXPECT_EQ(document.Save(), ScriptDocument::SaveResult::Saved);
    EXPECT_EQ(ReadFile(path), "new\n");
    EXPECT_EQ(ReadFile(backup), "old\n");
    struct stat saved {};
    struct stat kept {};
    ASSERT_EQ(stat(path.toLocal8Bit().constData(), &saved), 0);
    ASSERT_EQ(stat(backup.toLocal8Bit().constData(), &kept), 0);
    EXPECT_EQ(kept.st_ino, before.st_ino);  // the old file itself, not a copy
    // The mask drops the file type bits of st_mode and leaves the permission bits.
    EXPECT_EQ(saved.st_mode & 07777, 0640u);
    EXPECT_FALSE(document.Modified());
    // The document's own save must not count as a change from outside; the write that follows
    // must.
    EXPECT_FALSE(document.ChangedOnDisk());
    Write("keep.gvc", "from elsewhere\n");
    EXPECT_TRUE(document.ChangedOnDisk());
}

TEST_F(ScriptDocumentTest, ANulInTheFileIsKeptThroughEditsAndSave) {
    using namespace std::string_literals;
    // The s suffix keeps the length of the literal. As a plain C string the text would end at the
    // first NUL, after "INFO a".
    const QString path = Write("nul.gvc", "INFO a\0b\nREM x\0y\nSTOP\0\n"s);
    ASSERT_TRUE(document.Load(path));
    // Three breaks make four editor lines, the last one empty. Lines() leaves that empty line out
    // and gives three.
    EXPECT_EQ(document.LineCount(), 4);
    const std::vector<Text> lines = document.Lines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], U"INFO a\0b"s);
    // A run reads the same lines.
    EXPECT_EQ(document.Script().Lines(), lines);
    // A line with a NUL replaced by the dialog editor's path keeps what follows it, and
    // an untouched line with a NUL keeps its bytes.
    document.ReplaceLines(1, 1, {QString::fromUtf8("REM z\0w", 7)});
    document.ReplaceLines(3, 0, {QStringLiteral("END")});
    EXPECT_EQ(document.LineText(1), QString::fromUtf8("REM z\0w", 7));
    ASSERT_EQ(document.Save(), ScriptDocument::SaveResult::Saved);
    EXPECT_EQ(ReadFile(path), "INFO a\0b\nREM z\0w\nSTOP\0\nEND\n"s);
}

}  // namespace
