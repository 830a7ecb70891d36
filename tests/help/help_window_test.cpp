// SPDX-License-Identifier: MIT
// Guards help/help_window and WINHELP: opening by identifier, by keyword, the partial-key
// search, the links and history of the page, full-text search, and a script's own collection.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHelpEngine>
#include <QLineEdit>
#include <QScreen>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/engine_library.h"
#include "functions/function_evaluator.h"
#include "functions/functions_library.h"
#include "help/help_browser.h"
#include "help/help_window.h"
#include "runtime/desktop_host.h"

namespace {

// Drives the help window through its public calls and checks which page, tab or keyword list it
// ends up with. The calls share one window, which ExistingHelpWindow returns, so steps within a
// test build on each other and TearDown closes it afterwards. The WinHelpTest cases start further
// out: a script line runs in the engine, reaches HelpHost::ShowHelp and from there opens the same
// window. PagePath leaves out the collection, so tests that must tell collections apart compare
// the host as well.
QString PagePath(const HelpWindow* window) {
    return window->CurrentUrl().path();
}

class HelpWindowTest : public ::testing::Test {
  protected:
    // Also runs after a failed assertion and for WinHelpTest, so a page or filter left in the
    // window does not leak into the next test.
    void TearDown() override { CloseHelpWindow(); }
};

TEST_F(HelpWindowTest, OpensTopicsByIdentifierInAnyCaseOfTheWord) {
    struct Case {
        const char* id;
        const char* page;
    } cases[] = {
        {"fn_SUBSTR", "/doc/functions/SUBSTR.html"},     {"key_INFO", "/doc/commands/INFO.html"},
        {"key_info", "/doc/commands/INFO.html"},  // the word as the editor found it
        {"fn_SubStr", "/doc/functions/SUBSTR.html"},     {"de_button", "/doc/elements/BUTTON.html"},
        {"Error_Messages", "/doc/language/errors.html"}, {"cmdref", "/doc/commands/README.html"},
        {"funcref", "/doc/functions/README.html"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_TRUE(ShowHelpTopic(c.id));
        HelpWindow* window = ExistingHelpWindow();
        ASSERT_NE(window, nullptr);
        EXPECT_TRUE(window->isVisible());
        EXPECT_EQ(PagePath(window), c.page);
    }
    // Belongs to the last case of the table, funcref. A case added after it would change the
    // expected title.
    EXPECT_EQ(ExistingHelpWindow()->CurrentTitle(), "Function reference");
}

// A home the help cannot keep its index in: the window works all the same, from a
// temporary cache that goes with it, and stderr gets one line for all of it.
TEST_F(HelpWindowTest, WorksFromATemporaryCacheWhenTheCacheFolderCannotBeWritten) {
    const QByteArray savedHome = qgetenv("HOME");
    const QByteArray savedCache = qgetenv("XDG_CACHE_HOME");
    QTemporaryDir scratch;
    ASSERT_TRUE(scratch.isValid());
    // A file where the cache folder would be: no one, root included, can make it.
    QFile(scratch.filePath(QStringLiteral("file"))).open(QIODevice::WriteOnly);
    const QString readOnlyHome = scratch.filePath(QStringLiteral("home"));
    QDir().mkpath(readOnlyHome);
    QFile::setPermissions(readOnlyHome, QFile::ReadOwner | QFile::ExeOwner);
    struct Case {
        const char* name;
        QByteArray home;   // empty: unset
        QByteArray cache;  // empty: unset
    };
    std::vector<Case> cases = {
        {"cache folder below a file", savedHome, scratch.filePath("file/cache").toUtf8()},
        {"HOME unset", {}, {}},
    };
    // Permission bits stop no one running as root.
    if (geteuid() != 0)
        cases.push_back({"read-only HOME", readOnlyHome.toUtf8(), {}});
    else
        std::printf("read-only HOME skipped: running as root, permission bits stop nothing\n");
    testing::internal::CaptureStderr();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.home.isEmpty() ? qunsetenv("HOME") : qputenv("HOME", c.home);
        c.cache.isEmpty() ? qunsetenv("XDG_CACHE_HOME") : qputenv("XDG_CACHE_HOME", c.cache);
        EXPECT_TRUE(ShowHelpTopic(QStringLiteral("fn_SUBSTR")));
        HelpWindow* window = ExistingHelpWindow();
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(PagePath(window), "/doc/functions/SUBSTR.html");
        EXPECT_TRUE(window->OpenKeyword(QStringLiteral("INFO")));
        const QString engineFile = window->Engine().collectionFile();
        EXPECT_TRUE(engineFile.startsWith(QDir::tempPath())) << engineFile.toStdString();
        EXPECT_TRUE(QFileInfo::exists(engineFile));
        CloseHelpWindow();
        EXPECT_FALSE(QFileInfo::exists(QFileInfo(engineFile).absolutePath()))
            << "the temporary cache goes with the window";
    }
    const std::string err = testing::internal::GetCapturedStderr();
    qputenv("HOME", savedHome);
    qputenv("XDG_CACHE_HOME", savedCache);
    QFile::setPermissions(readOnlyHome, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // Lines of our own: the offscreen platform's notices are not the help's.
    int lines = 0;
    std::istringstream stream(err);
    for (std::string line; std::getline(stream, line);)
        if (line.rfind("This plugin does not support", 0) != 0) ++lines;
    EXPECT_EQ(lines, 1) << err;
    EXPECT_NE(err.find("help cache"), std::string::npos) << err;
}

// The window fits the screen, frame included, whatever its size (Qt's offscreen screen is
// 800 x 600).
TEST_F(HelpWindowTest, FitsTheScreen) {
    ASSERT_TRUE(ShowHelpTopic("cmdref"));
    HelpWindow* window = ExistingHelpWindow();
    ASSERT_NE(window, nullptr);
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_LE(window->height() + 48, area.height());
    EXPECT_LE(window->width() + 16, area.width());
}

// The topic of one error opens the errors page at that error's section, scrolled to it.
TEST_F(HelpWindowTest, AnErrorsTopicShowsItsSection) {
    EXPECT_TRUE(ShowHelpTopic("Error_12"));
    HelpWindow* window = ExistingHelpWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(PagePath(window), "/doc/language/errors.html");
    EXPECT_EQ(window->CurrentUrl().fragment(), "12-label-not-found");
    auto* page = window->findChild<HelpBrowser*>(QStringLiteral("helpPage"));
    ASSERT_NE(page, nullptr);
    QCoreApplication::processEvents();
    const int scrolled = page->verticalScrollBar()->value();
    EXPECT_GT(scrolled, 0);
    EXPECT_TRUE(ShowHelpTopic("Error_26"));
    QCoreApplication::processEvents();
    EXPECT_GT(page->verticalScrollBar()->value(), scrolled) << "error 26 lies further down";
}

TEST_F(HelpWindowTest, AnUnknownWordOpensTheIndexFilteredByIt) {
    // "IN" is the shortest form of INFO but no page's identifier: the index helps on.
    EXPECT_FALSE(ShowHelpTopic("key_IN"));
    HelpWindow* window = ExistingHelpWindow();
    EXPECT_EQ(window->CurrentTab(), HelpWindow::Tab::Index);
    EXPECT_EQ(window->IndexFilter(), "IN");
    const QStringList keywords = window->VisibleIndexKeywords();
    EXPECT_TRUE(keywords.contains("INFO"));
    EXPECT_TRUE(keywords.contains("INIFILE"));
    for (const QString& k : keywords)
        EXPECT_TRUE(k.contains("IN", Qt::CaseInsensitive)) << k.toStdString();

    EXPECT_FALSE(ShowHelpTopic("fn_NOSUCHFUNCTION"));
    EXPECT_EQ(window->IndexFilter(), "@NOSUCHFUNCTION");
    EXPECT_TRUE(window->VisibleIndexKeywords().isEmpty());
}

// The index tells an element from a command of the same name: "LIST ELEMENT" and "LIST" lead to
// two different pages.
TEST_F(HelpWindowTest, OpensKeywordsUpperCased) {
    EXPECT_TRUE(ShowHelpKeyword("@substr"));
    EXPECT_EQ(PagePath(ExistingHelpWindow()), "/doc/functions/SUBSTR.html");
    EXPECT_TRUE(ShowHelpKeyword("list element"));
    EXPECT_EQ(PagePath(ExistingHelpWindow()), "/doc/elements/LIST.html");
    EXPECT_TRUE(ShowHelpKeyword("LIST"));
    EXPECT_EQ(PagePath(ExistingHelpWindow()), "/doc/commands/LIST.html");
    EXPECT_FALSE(ShowHelpKeyword("NO SUCH KEYWORD"));
}

TEST_F(HelpWindowTest, SearchForHelpOnListsTheKeywordsHoldingTheKey) {
    ShowHelpSearch("SUB");
    HelpWindow* window = ExistingHelpWindow();
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->CurrentTab(), HelpWindow::Tab::Index);
    const QStringList keywords = window->VisibleIndexKeywords();
    EXPECT_TRUE(keywords.contains("@SUBSTR"));
    EXPECT_FALSE(keywords.contains("INFO"));
    for (const QString& k : keywords)
        EXPECT_TRUE(k.contains("SUB", Qt::CaseInsensitive));

    // Typing on in the field narrows the list; Enter shows the best match.
    auto* filter = window->findChild<QLineEdit*>("indexFilter");
    ASSERT_NE(filter, nullptr);
    // The keys are added to the SUB already in the field. The filter becomes SUBSTR, which leaves
    // a single keyword for Enter to open.
    QTest::keyClicks(filter, "STR");
    EXPECT_EQ(window->VisibleIndexKeywords(), QStringList{"@SUBSTR"});
    QTest::keyClick(filter, Qt::Key_Return);
    EXPECT_EQ(PagePath(window), "/doc/functions/SUBSTR.html");

    // Without a key the old filter must go, or the list would still hold one entry.
    ShowHelpSearch();
    EXPECT_GT(window->VisibleIndexKeywords().size(), 150);
}

TEST_F(HelpWindowTest, LinksBackAndForward) {
    ASSERT_TRUE(ShowHelpTopic("cmdref"));
    HelpWindow* window = ExistingHelpWindow();
    auto* page = window->findChild<HelpBrowser*>("helpPage");
    ASSERT_NE(page, nullptr);
    // A relative link, resolved against the page being shown: first within the commands folder,
    // then from there across to the functions.
    page->FollowLink(QUrl("INFO.html"));
    EXPECT_EQ(PagePath(window), "/doc/commands/INFO.html");
    page->FollowLink(QUrl("../functions/CR.html"));
    EXPECT_EQ(PagePath(window), "/doc/functions/CR.html");
    // The history is now README, INFO, CR. Two steps back reach README and one step forward
    // returns to INFO.
    page->backward();
    EXPECT_EQ(PagePath(window), "/doc/commands/INFO.html");
    page->backward();
    EXPECT_EQ(PagePath(window), "/doc/commands/README.html");
    page->forward();
    EXPECT_EQ(PagePath(window), "/doc/commands/INFO.html");
    // The tutorial's links into the reference cross collections.
    ShowTutorial();
    EXPECT_EQ(window->CurrentUrl().host(), "org.grovane.tutorial");
    page->FollowLink(QUrl("01_first_script.html"));
    // The other collection is another host, so a link across needs the full address.
    page->FollowLink(QUrl("qthelp://org.grovane.reference/doc/commands/INFO.html"));
    EXPECT_EQ(window->CurrentUrl().host(), "org.grovane.reference");
    ShowHowToUseHelp();
    EXPECT_EQ(window->CurrentTitle(), "How to Use Help");
    ShowHelpContents();
    EXPECT_EQ(PagePath(window), "/doc/README.html");
}

TEST_F(HelpWindowTest, FullTextSearchFindsPagesByTheirWords) {
    HelpWindow* window = OpenHelpWindow();
    QStringList paths;
    for (const QUrl& url : window->SearchText("substr"))
        paths << url.path();
    EXPECT_TRUE(paths.contains("/doc/functions/SUBSTR.html")) << paths.join(' ').toStdString();
    // A word found nowhere must give no results, which shows that the hits above come from the
    // word itself.
    EXPECT_TRUE(window->SearchText("zzqqxx").isEmpty());
    // Words of the tutorial are found too: both collections are searched.
    paths.clear();
    // Whole addresses this time, since the path alone would not say which collection the page came
    // from.
    for (const QUrl& url : window->SearchText("cherry"))
        paths << url.toString();
    EXPECT_TRUE(paths.contains("qthelp://org.grovane.tutorial/doc/04_lists_files.html"))
        << paths.join(' ').toStdString();
}

// WINHELP through the desktop host that gvrun and the environment run scripts in;
// calls counts the requests that reached it.
class HelpHost : public DesktopHost {
  public:
    HelpHost() {
        SetScriptCaption(FromUtf8(HELP_FIXTURE_DIR "/tool.gvc"));
        SetMessageBox([](const QString&, const QString&, int) { return 1; });
        SetMessagePause(0);
    }
    bool ShowHelp(TextView file, TextView key, bool byIdentifier) override {
        ++calls;
        return DesktopHost::ShowHelp(file, key, byIdentifier);
    }
    int calls = 0;
};

class WinHelpTest : public HelpWindowTest {
  protected:
    WinHelpTest() {
        OpenEngineCommands(engine);
        OpenFunctions(engine, evaluator);
    }
    // Runs one script line; the status flag afterwards.
    bool Run(const std::string& line) {
        engine.PrepareRun(U"");
        engine.RunScript({FromUtf8(line)});
        return engine.State().Status();
    }
    HelpHost host;
    ScriptEngine engine{host};
    FunctionEvaluator evaluator{engine};
};

TEST_F(WinHelpTest, KeywordAndIdentifierFormsOpenTheScriptsCollection) {
    struct Case {
        const char* line;
        bool shown;
        const char* page;
    } cases[] = {
        // JK: keywords are looked up upper-cased; the ".hlp" name means the ".qch" file.
        {"WINHELP sampletool.hlp,Printer", true, "/doc/printing.html"},
        {"WINHELP sampletool.qch,FILES", true, "/doc/saving.html"},
        {"WINHELP " HELP_FIXTURE_DIR "/sampletool.qch,saving files", true, "/doc/saving.html"},
        // JI: "=" and an identifier, compared exactly.
        {"WINHELP sampletool.hlp,=IDH_PRINT", true, "/doc/printing.html"},
        {"WINHELP sampletool.qch,=IDH_CONTENTS", true, "/doc/README.html"},
        {"WINHELP sampletool.qch,=idh_print", false, nullptr},
        // The script's collection only: the reference's keywords and identifiers are not it.
        {"WINHELP sampletool.qch,INFO", false, nullptr},
        {"WINHELP sampletool.qch,=key_INFO", false, nullptr},
        {"WINHELP sampletool.qch,no such keyword", false, nullptr},
        {"WINHELP sampletool.qch,=", false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(Run(c.line), c.shown);
        EXPECT_EQ(engine.LastError().code, 0);
        if (c.page == nullptr) continue;
        HelpWindow* window = ExistingHelpWindow();
        ASSERT_NE(window, nullptr);
        EXPECT_TRUE(window->isVisible());
        EXPECT_EQ(window->CurrentUrl().host(), "org.example.sampletool");
        EXPECT_EQ(PagePath(window), c.page);
    }
    // The same window holds the reference too.
    EXPECT_TRUE(ShowHelpTopic("key_WINHELP"));
    EXPECT_EQ(PagePath(ExistingHelpWindow()), "/doc/commands/WINHELP.html");
}

TEST_F(WinHelpTest, MissingFilesAndParameters) {
    EXPECT_FALSE(Run("WINHELP nosuch.hlp,Printer"));
    EXPECT_EQ(engine.LastError().code, 0);
    // A file that is no help collection.
    EXPECT_FALSE(Run("WINHELP " HELP_FIXTURE_DIR "/../CTestTestfile.cmake,Printer"));
    EXPECT_EQ(engine.LastError().code, 0);
    const int callsBefore = host.calls;
    Run("WINHELP sampletool.qch");
    EXPECT_EQ(engine.LastError().code, int(ScriptError::MissingParameter));
    Run("WINHELP ,Printer");
    EXPECT_EQ(engine.LastError().code, int(ScriptError::MissingParameter));
    EXPECT_EQ(host.calls, callsBefore);
}

}  // namespace
