// SPDX-License-Identifier: MIT
// Guards the collections built from docs/: a page and a topic for every keyword of the
// engine's tables, the fixed topics, the error messages, upper-case index keywords and links.
#include <gtest/gtest.h>

#include <QEventLoop>
#include <QHelpEngine>
#include <QHelpIndexModel>
#include <QHelpLink>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTimer>

#include <memory>
#include <string>

#include "dialogs/element_spec.h"
#include "dialogs/error_dialog.h"
#include "engine/commands.h"
#include "engine/script_error.h"
#include "functions/function_evaluator.h"
#include "help/help_collection.h"
#include "help/help_topics.h"

namespace {

// One engine over both built collections, shared by the tests of this file.
class Collection : public ::testing::Test {
  protected:
    // Runs once for the suite, because setting up and registering the collections for each test
    // would be repeated work. The tests only read from the engine, so they can share it.
    static void SetUpTestSuite() {
        folder = new QTemporaryDir();
        engine = new QHelpEngine(folder->path() + "/test.qhc");
        // Must come before setupData: the collection file is new and registering writes to it.
        engine->setReadOnly(false);
        engine->setUsesFilterEngine(true);
        ASSERT_TRUE(engine->setupData());
        // Register gives back an empty value when it fails, so a collection that was not built
        // stops the suite here.
        ASSERT_FALSE(
            help_collection::Register(*engine, GROVANE_HELP_BUILD_DIR "/grovane.qch").isEmpty());
        ASSERT_FALSE(
            help_collection::Register(*engine, GROVANE_HELP_BUILD_DIR "/tutorial.qch").isEmpty());
    }
    static void TearDownTestSuite() {
        // The engine goes first, because its collection file lies in the folder that the second
        // delete removes.
        delete engine;
        delete folder;
    }

    // The page of a topic identifier, or an empty URL.
    static QUrl Topic(const QString& id) {
        const QList<QHelpLink> links = engine->documentsForIdentifier(id);
        return links.isEmpty() ? QUrl() : links.first().url;
    }
    static QString Page(const QUrl& url) { return QString::fromUtf8(engine->fileData(url)); }
    static QString Title(const QUrl& url) {
        // The lazy group stops at the first closing tag. A page without a title gives an empty
        // string, which then fails the comparison in the caller.
        static const QRegularExpression title("<title>(.*?)</title>");
        return title.match(Page(url)).captured(1);
    }

    // Every keyword of a packed table must have a page with the topic prefix + keyword,
    // titled titlePrefix + keyword. The keyword of an entry is not stored in the table, only
    // where it starts; it is the longest text from there that the table still resolves to
    // the entry, and a page for it must exist under one of those leading parts.
    template <typename Table>
    static void ExpectPagesFor(const Table& table, const QString& prefix,
                               const QString& titlePrefix) {
        for (const auto& entry : table.entries) {
            const std::string_view packed = table.packed;
            QString found;
            // Positions count from 1. In a packed text of 20 characters an entry at position 5
            // starts at index 4, and the lengths tried run from 16 down to 1. The loop ends at the
            // first length that has a page.
            for (size_t length = packed.size() - size_t(entry.position - 1);
                 length > 0 && found.isEmpty(); --length) {
                const std::string word(packed.substr(size_t(entry.position - 1), length));
                // A short leading part may also occur earlier in the packed text. It then belongs
                // to another entry, and a page found for it would prove nothing about this one.
                if (PackedPosition(packed, Ascii(word)) != entry.position) continue;
                if (Topic(prefix + QString::fromStdString(word)).isValid())
                    found = QString::fromStdString(word);
            }
            SCOPED_TRACE(std::string(packed) + " at " + std::to_string(entry.position));
            // Leaves this function only, so the remaining entries of this table go unchecked while
            // the caller carries on with its next table.
            ASSERT_FALSE(found.isEmpty()) << "no page with a " << prefix.toStdString() << " topic";
            EXPECT_EQ(Title(Topic(prefix + found)), titlePrefix + found);
        }
    }

    // Pointers rather than objects, because Qt's objects here should be made after main has
    // created the QApplication and be gone before it ends.
    static QTemporaryDir* folder;
    static QHelpEngine* engine;
};

QTemporaryDir* Collection::folder = nullptr;
QHelpEngine* Collection::engine = nullptr;

TEST_F(Collection, EveryCommandWordHasItsPageAndTopic) {
    ExpectPagesFor(kCommandGroup1, "key_", "");
    ExpectPagesFor(kCommandGroup2, "key_", "");
    ExpectPagesFor(kCommandGroup3, "key_", "");
    ExpectPagesFor(kCommandGroup4, "key_", "");
    ExpectPagesFor(kCommandGroup5, "key_", "");
}

// The "@" belongs to the title but not to the identifier: SUBSTR has the topic fn_SUBSTR and the
// title @SUBSTR.
TEST_F(Collection, EveryFunctionNameHasItsPageAndTopic) {
    ExpectPagesFor(kFunctionsAtoC, "fn_", "@");
    ExpectPagesFor(kFunctionsD, "fn_", "@");
    ExpectPagesFor(kFunctionsEtoG, "fn_", "@");
    ExpectPagesFor(kFunctionsHtoM, "fn_", "@");
    ExpectPagesFor(kFunctionsNtoO, "fn_", "@");
    ExpectPagesFor(kFunctionsPtoR, "fn_", "@");
    ExpectPagesFor(kFunctionsStoT, "fn_", "@");
    ExpectPagesFor(kFunctionsUandAbove, "fn_", "@");
}

TEST_F(Collection, EveryElementTypeHasItsPageAndTopic) {
    ExpectPagesFor(kPackedTypeString, "de_", "");
}

TEST_F(Collection, EveryFixedTopicOpensAPage) {
    for (const QString& id : help_topic::FixedTopics()) {
        SCOPED_TRACE(id.toStdString());
        const QUrl url = Topic(id);
        ASSERT_TRUE(url.isValid());
        // A valid URL shows only that the identifier is known. Looking for a heading proves that
        // the page has content too.
        EXPECT_TRUE(Page(url).contains("<h1")) << url.toString().toStdString();
    }
    EXPECT_TRUE(Topic("tutorial").isValid());
    // The counter-check: if Topic gave a URL for unknown identifiers, the tests above would pass
    // for nothing.
    EXPECT_FALSE(Topic("no_such_topic").isValid());
}

TEST_F(Collection, ErrorMessagesNameEveryCodeWithItsExactMessage) {
    const QString page = Page(Topic(help_topic::kErrorMessages));
    ASSERT_FALSE(page.isEmpty());
    for (int code = 1; code <= 31; ++code) {
        // The message is escaped because the page holds HTML. The search below puts the end of the
        // opening tag before the number, so code 1 cannot match inside the heading of 11 or 21,
        // and the closing tag rules out a message with extra words at its end.
        const QString heading = QString::number(code) + " " +
                                QString::fromStdString(ErrorMessage(code)).toHtmlEscaped() +
                                "</h3>";
        EXPECT_TRUE(page.contains("\">" + heading)) << heading.toStdString();
    }
    EXPECT_TRUE(page.contains("External command/function error "));
}

// Each error has its own topic: the section of the errors page that explains it, which
// the Script Error window's Help opens.
TEST_F(Collection, EveryErrorCodeHasTheTopicOfItsSection) {
    for (int code = 1; code <= 31; ++code) {
        SCOPED_TRACE(code);
        const QUrl url = Topic(ErrorHelpTopic(code));
        ASSERT_TRUE(url.isValid());
        EXPECT_EQ(url.path(), "/doc/language/errors.html");
        const QString heading = "id=\"" + url.fragment() + "\">" + QString::number(code) + " " +
                                QString::fromStdString(ErrorMessage(code)).toHtmlEscaped() +
                                "</h3>";
        EXPECT_TRUE(Page(url).contains(heading)) << url.toString().toStdString();
    }
    for (const char* id : {"Error_External", "Error_Fault"}) {
        const QUrl url = Topic(id);
        ASSERT_TRUE(url.isValid()) << id;
        EXPECT_TRUE(Page(url).contains("id=\"" + url.fragment() + "\"")) << id;
    }
    EXPECT_EQ(Topic(ErrorHelpTopic(42)).fragment(), "codes-above-31");
}

TEST_F(Collection, IndexKeywordsAreUpperCase) {
    QHelpIndexModel* model = engine->indexModel();
    QEventLoop loop;
    // The index is built in the background, so the signal is connected before the build starts and
    // the loop waits for it. The timer ends the wait after a minute, so a build that never
    // finishes cannot hang the test.
    QObject::connect(model, &QHelpIndexModel::indexCreated, &loop, &QEventLoop::quit);
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    model->createIndex(QString());
    loop.exec();
    // Guards the loop below, which would pass without a single check on an empty index.
    ASSERT_GT(model->rowCount(), 150);
    for (int row = 0; row < model->rowCount(); ++row) {
        const QString keyword = model->data(model->index(row, 0), Qt::DisplayRole).toString();
        EXPECT_EQ(keyword, keyword.toUpper());
    }
    EXPECT_FALSE(engine->documentsForKeyword("@SUBSTR").isEmpty());
    EXPECT_FALSE(engine->documentsForKeyword("BUTTON ELEMENT").isEmpty());
    EXPECT_FALSE(engine->documentsForKeyword("ERROR MESSAGES").isEmpty());
}

// Every link and every picture of every page resolves to a file of the collections: a
// heading of a page, a page of the same collection, a page of the other one (the tutorial
// points into the reference), or a picture the page shows, which must be in the
// collection that holds the page.
TEST_F(Collection, NoLinkOrPictureOfAPageIsDead) {
    static const QRegularExpression target("(href|src)=\"([^\"]*)\"");
    int checked = 0, pictures = 0;
    QSet<QString> crossings;
    for (const char* name :
         {help_collection::kReferenceNamespace, help_collection::kTutorialNamespace}) {
        const QList<QUrl> pages = engine->files(name, QString(), "html");
        ASSERT_GT(pages.size(), 5) << name;
        for (const QUrl& page : pages) {
            auto it = target.globalMatch(Page(page));
            while (it.hasNext()) {
                const QRegularExpressionMatch m = it.next();
                const bool picture = m.captured(1) == "src";
                const QString link = m.captured(2).replace("&amp;", "&");
                if (link.startsWith("http:") || link.startsWith("https:") ||
                    link.startsWith("mailto:"))
                    continue;
                const QUrl resolved = page.resolved(QUrl(link));
                SCOPED_TRACE(page.toString().toStdString() + " -> " + link.toStdString());
                ASSERT_EQ(resolved.scheme(), "qthelp");
                QUrl file = resolved;
                file.setFragment(QString());
                ASSERT_FALSE(engine->fileData(file).isEmpty()) << "dead link";
                if (picture) {
                    EXPECT_EQ(resolved.host(), page.host()) << "a picture of another collection";
                    ++pictures;
                }
                if (resolved.host() != page.host()) crossings.insert(page.host());
                if (resolved.hasFragment()) {
                    EXPECT_TRUE(Page(file).contains("id=\"" + resolved.fragment() + "\""))
                        << "no such heading";
                }
                ++checked;
            }
        }
    }
    EXPECT_GT(checked, 500);
    // The pages show pictures (the dialog editor's and the icon editor's), and the check
    // went through links from the tutorial into the reference.
    EXPECT_GE(pictures, 2);
    EXPECT_TRUE(crossings.contains(help_collection::kTutorialNamespace));
}

}  // namespace
