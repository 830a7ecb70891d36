// SPDX-License-Identifier: MIT
// The help window on QHelpEngine, and the program-wide calls that open it.
#include "help/help_window.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QHelpContentWidget>
#include <QHelpEngine>
#include <QHelpIndexWidget>
#include <QHelpLink>
#include <QHelpSearchEngine>
#include <QHelpSearchQueryWidget>
#include <QHelpSearchResultWidget>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QScreen>
#include <QSplitter>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

#include <errno.h>

#include <cstdio>
#include <mutex>

#include "help/help_browser.h"
#include "help/help_collection.h"
#include "help/help_topics.h"

namespace {

const QString kWindowTitle = QStringLiteral("Visual Grovane Help");

QPointer<HelpWindow>& Instance() {
    static QPointer<HelpWindow> window;
    return window;
}

// Waits, serving events, until signal of sender is emitted or a minute has passed.
template <typename Sender, typename Signal>
void WaitFor(const Sender* sender, Signal signal) {
    QEventLoop loop;
    QObject::connect(sender, signal, &loop, [&loop] { loop.quit(); });
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    loop.exec();
}

}  // namespace

HelpWindow::HelpWindow(QWidget* parent) : QMainWindow(parent) {
    QString file = help_collection::EngineFile();
    QString temporary;
    if (!help_collection::CanKeep(file)) {
        // A read-only or missing home: the help works from a cache of its own that goes
        // with the window, and says so once.
        QTemporaryDir folder;
        folder.setAutoRemove(false);
        if (folder.isValid()) temporary = folder.path();
    }
    if (!temporary.isEmpty()) {
        QDir folder(temporary);
        const QString unusable = file.isEmpty() ? QStringLiteral("(there is no home folder)")
                                                : QFileInfo(file).absolutePath();
        file = folder.filePath(file.isEmpty() ? QStringLiteral("help.qhc")
                                              : QFileInfo(file).fileName());
        static std::once_flag said;
        std::call_once(said, [&] {
            std::fprintf(stderr, "%s: the help cache %s cannot be written; using %s\n",
                         program_invocation_short_name, QFile::encodeName(unusable).constData(),
                         QFile::encodeName(temporary).constData());
        });
    }
    engine_ = new QHelpEngine(file, this);
    if (!temporary.isEmpty()) {
        // Children go in the order they came, so this one goes after the engine that uses
        // the folder.
        auto* remover = new QObject(this);
        connect(remover, &QObject::destroyed, [temporary] { QDir(temporary).removeRecursively(); });
    }
    engine_->setReadOnly(false);
    engine_->setUsesFilterEngine(true);
    engine_->setupData();
    referenceNamespace_ =
        AddCollection(help_collection::ShippedCollection(QStringLiteral("grovane.qch")));
    tutorialNamespace_ =
        AddCollection(help_collection::ShippedCollection(QStringLiteral("tutorial.qch")));
    BuildInterface();
    RefreshModels();

    QHelpSearchEngine* search = engine_->searchEngine();
    // Searching waits while the index is brought up to date.
    connect(search, &QHelpSearchEngine::indexingStarted, this, [this, search] {
        indexing_ = true;
        search->queryWidget()->setEnabled(false);
    });
    connect(search, &QHelpSearchEngine::indexingFinished, this, [this, search] {
        indexing_ = false;
        indexedOnce_ = true;
        search->queryWidget()->setEnabled(true);
    });
    // Indexes what changed since the last time; the engine schedules the same after
    // registering a collection, and one scheduled run serves both.
    indexing_ = true;
    search->scheduleIndexDocumentation();
}

HelpWindow::~HelpWindow() {
    // The indexer runs in a thread of its own. An index cut short is taken for complete
    // the next time, so the window lets it finish (it takes well under a second).
    if (indexing_) WaitFor(engine_->searchEngine(), &QHelpSearchEngine::indexingFinished);
    engine_->searchEngine()->cancelSearching();
}

void HelpWindow::BuildInterface() {
    setWindowTitle(kWindowTitle);
    // 960 x 680, or less on a smaller screen, with room for the window manager's frame.
    QSize size(960, 680);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        size = size.boundedTo(QSize(area.width() - 16, area.height() - 48));
    }
    resize(size);

    browser_ = new HelpBrowser(*engine_, this);
    browser_->setObjectName(QStringLiteral("helpPage"));
    connect(browser_, &QTextBrowser::sourceChanged, this, [this] {
        const QString title = CurrentTitle();
        setWindowTitle(title.isEmpty() ? kWindowTitle
                                       : title + QStringLiteral(" - ") + kWindowTitle);
    });

    tabs_ = new QTabWidget(this);
    QHelpContentWidget* contents = engine_->contentWidget();
    connect(contents, &QHelpContentWidget::linkActivated, this, &HelpWindow::OpenUrl);
    connect(engine_->contentModel(), &QHelpContentModel::contentsCreated, contents,
            [contents] { contents->expandToDepth(0); });
    tabs_->addTab(contents, QStringLiteral("&Contents"));

    indexTab_ = new QWidget(this);
    auto* indexLayout = new QVBoxLayout(indexTab_);
    auto* indexLabel = new QLabel(
        QStringLiteral("&Type the first letters of the word you are looking for:"), indexTab_);
    indexLabel->setWordWrap(true);
    indexFilter_ = new QLineEdit(indexTab_);
    indexFilter_->setObjectName(QStringLiteral("indexFilter"));
    indexLabel->setBuddy(indexFilter_);
    QHelpIndexWidget* index = engine_->indexWidget();
    indexLayout->addWidget(indexLabel);
    indexLayout->addWidget(indexFilter_);
    indexLayout->addWidget(index);
    // The list keeps the keywords that hold the text typed, the best match selected.
    connect(indexFilter_, &QLineEdit::textChanged, index,
            [index](const QString& text) { index->filterIndices(text); });
    // The engine starts builds of its own too (when its setup is done again, or the filter
    // changes), and each start empties the list. Readiness follows the model itself: a
    // start empties it, and only the end of the last build fills it. The end of a build
    // that a newer one replaced arrives too; it counts only when nothing runs any more.
    connect(engine_->indexModel(), &QHelpIndexModel::indexCreationStarted, this,
            [this] { indexReady_ = false; });
    connect(engine_->indexModel(), &QHelpIndexModel::indexCreated, this, [this, index] {
        indexReady_ = !engine_->indexModel()->isCreatingIndex();
        index->filterIndices(indexFilter_->text());
    });
    connect(indexFilter_, &QLineEdit::returnPressed, index, &QHelpIndexWidget::activateCurrentItem);
    connect(index, &QHelpIndexWidget::documentActivated, this,
            [this](const QHelpLink& link, const QString&) { OpenUrl(link.url); });
    connect(index, &QHelpIndexWidget::documentsActivated, this,
            [this](const QList<QHelpLink>& links, const QString&) {
                if (!links.isEmpty()) OpenUrl(links.first().url);
            });
    tabs_->addTab(indexTab_, QStringLiteral("&Index"));

    searchTab_ = new QWidget(this);
    auto* searchLayout = new QVBoxLayout(searchTab_);
    QHelpSearchEngine* search = engine_->searchEngine();
    searchLayout->addWidget(search->queryWidget());
    searchLayout->addWidget(search->resultWidget());
    connect(search->queryWidget(), &QHelpSearchQueryWidget::search, this,
            [search] { search->search(search->queryWidget()->searchInput()); });
    connect(search->resultWidget(), &QHelpSearchResultWidget::requestShowLink, this,
            &HelpWindow::OpenUrl);
    tabs_->addTab(searchTab_, QStringLiteral("&Search"));

    auto* splitter = new QSplitter(this);
    splitter->addWidget(tabs_);
    splitter->addWidget(browser_);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({280, 680});
    setCentralWidget(splitter);

    QToolBar* bar = addToolBar(QStringLiteral("Navigation"));
    bar->setMovable(false);
    QAction* back = bar->addAction(style()->standardIcon(QStyle::SP_ArrowBack),
                                   QStringLiteral("&Back"), browser_, &QTextBrowser::backward);
    back->setShortcut(QKeySequence::Back);
    back->setEnabled(false);
    connect(browser_, &QTextBrowser::backwardAvailable, back, &QAction::setEnabled);
    QAction* forward = bar->addAction(style()->standardIcon(QStyle::SP_ArrowForward),
                                      QStringLiteral("&Forward"), browser_, &QTextBrowser::forward);
    forward->setShortcut(QKeySequence::Forward);
    forward->setEnabled(false);
    connect(browser_, &QTextBrowser::forwardAvailable, forward, &QAction::setEnabled);
    bar->addAction(style()->standardIcon(QStyle::SP_DirHomeIcon), QStringLiteral("&Contents"), this,
                   [this] { OpenContents(referenceNamespace_); });
    bar->addAction(style()->standardIcon(QStyle::SP_DialogHelpButton),
                   QStringLiteral("&How to Use Help"), this,
                   [this] { OpenTopic(help_topic::kHowToUseHelp); });
    bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
}

QString HelpWindow::AddCollection(const QString& qchPath) {
    if (qchPath.isEmpty()) return {};
    const QString name = help_collection::Register(*engine_, qchPath);
    // A collection registered after the start changes the contents and the index.
    if (!name.isEmpty() && tabs_ != nullptr) RefreshModels();
    return name;
}

void HelpWindow::RefreshModels() {
    // Models that are being built already pick up the new collection when they restart.
    engine_->contentModel()->createContents(QString());
    indexReady_ = false;
    engine_->indexModel()->createIndex(QString());
}

QList<QUrl> HelpWindow::Filtered(const QList<QUrl>& urls, const QString& namespaceName) const {
    if (namespaceName.isEmpty()) return urls;
    QList<QUrl> kept;
    for (const QUrl& url : urls)
        if (url.host().compare(namespaceName, Qt::CaseInsensitive) == 0) kept << url;
    return kept;
}

bool HelpWindow::OpenTopic(const QString& id, const QString& namespaceName) {
    if (id.isEmpty()) return false;
    QList<QUrl> urls;
    for (const QHelpLink& link : engine_->documentsForIdentifier(id))
        urls << link.url;
    urls = Filtered(urls, namespaceName);
    return !urls.isEmpty() && OpenUrl(urls.first());
}

bool HelpWindow::OpenKeyword(const QString& word, const QString& namespaceName) {
    if (word.isEmpty()) return false;
    QString keyword = word.toUpper();
    QList<QUrl> urls;
    for (const QHelpLink& link : engine_->documentsForKeyword(keyword))
        urls << link.url;
    if (urls.isEmpty() && keyword != word) {
        keyword = word;
        for (const QHelpLink& link : engine_->documentsForKeyword(keyword))
            urls << link.url;
    }
    urls = Filtered(urls, namespaceName);
    if (urls.isEmpty()) return false;
    if (urls.size() > 1) OpenSearch(keyword);
    return OpenUrl(urls.first());
}

void HelpWindow::OpenSearch(const QString& key) {
    tabs_->setCurrentWidget(indexTab_);
    indexFilter_->setText(key);
    indexFilter_->setFocus();
    indexFilter_->end(false);
}

void HelpWindow::OpenContents(const QString& namespaceName) {
    tabs_->setCurrentIndex(0);
    const QString name = namespaceName.isEmpty() ? referenceNamespace_ : namespaceName;
    for (const char* page : {"README.html", "index.html"}) {
        if (OpenUrl(QUrl(QStringLiteral("qthelp://%1/doc/%2").arg(name, QLatin1String(page)))))
            return;
    }
    const QList<QUrl> pages = engine_->files(name, QString(), QStringLiteral("html"));
    if (!pages.isEmpty()) OpenUrl(pages.first());
}

bool HelpWindow::OpenUrl(const QUrl& url) {
    if (url.scheme() != QLatin1String("qthelp")) {
        browser_->FollowLink(url);
        return true;
    }
    const QUrl found = engine_->findFile(url);
    if (!found.isValid()) return false;
    QUrl target = found;
    target.setFragment(url.fragment());
    browser_->setSource(target);
    return true;
}

void HelpWindow::Present() {
    // A window opened while a modal dialog runs is blocked by it; it becomes modal itself
    // so that the user can read and follow links, as a help window of its own program can.
    QWidget* modal = QApplication::activeModalWidget();
    const bool needModal = modal != nullptr && modal != this;
    const bool isModal = windowModality() == Qt::ApplicationModal;
    if (needModal != isModal) {
        hide();
        setWindowModality(needModal ? Qt::ApplicationModal : Qt::NonModal);
    }
    if (isMinimized()) showNormal();
    show();
    raise();
    activateWindow();
}

QUrl HelpWindow::CurrentUrl() const {
    return browser_->source();
}

QString HelpWindow::CurrentTitle() const {
    return browser_->documentTitle();
}

QString HelpWindow::IndexFilter() const {
    return indexFilter_->text();
}

HelpWindow::Tab HelpWindow::CurrentTab() const {
    if (tabs_->currentWidget() == indexTab_) return Tab::Index;
    if (tabs_->currentWidget() == searchTab_) return Tab::Search;
    return Tab::Contents;
}

QStringList HelpWindow::VisibleIndexKeywords() {
    QHelpIndexModel* model = engine_->indexModel();
    // The index is built in a thread; it is ready when the end of the last build started
    // has been handled here. A build whose thread is done may still have its end waiting
    // in the event queue, with the list empty until then, so the wait is for that end and
    // not for the thread. The filter is applied again to the finished index, since a
    // filter applied while a build ran saw part of it.
    QElapsedTimer waited;
    waited.start();
    while ((!indexReady_ || model->isCreatingIndex()) && waited.elapsed() < 60000) {
        if (!indexReady_)
            WaitFor(model, &QHelpIndexModel::indexCreated);
        else
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    engine_->indexWidget()->filterIndices(indexFilter_->text());
    QStringList keywords;
    for (int row = 0; row < model->rowCount(); ++row)
        keywords << model->data(model->index(row, 0), Qt::DisplayRole).toString();
    return keywords;
}

QList<QUrl> HelpWindow::SearchText(const QString& words) {
    QHelpSearchEngine* search = engine_->searchEngine();
    if (!indexedOnce_ || indexing_) WaitFor(search, &QHelpSearchEngine::indexingFinished);
    search->search(words);
    WaitFor(search, &QHelpSearchEngine::searchingFinished);
    QList<QUrl> urls;
    for (const QHelpSearchResult& result : search->searchResults(0, search->searchResultCount()))
        urls << result.url();
    return urls;
}

HelpWindow* OpenHelpWindow() {
    if (Instance().isNull()) Instance() = new HelpWindow();
    return Instance().data();
}

HelpWindow* ExistingHelpWindow() {
    return Instance().data();
}

void CloseHelpWindow() {
    delete Instance().data();
}

namespace {

struct PrefixRule {
    const QString& prefix;
    const char* keywordBefore;
    const char* keywordAfter;
};

}  // namespace

bool ShowHelpTopic(const QString& id) {
    HelpWindow* window = OpenHelpWindow();
    bool shown = window->OpenTopic(id);
    const PrefixRule rules[] = {{help_topic::kCommandPrefix, "", ""},
                                {help_topic::kFunctionPrefix, "@", ""},
                                {help_topic::kElementPrefix, "", " ELEMENT"}};
    for (const PrefixRule& rule : rules) {
        if (shown || !id.startsWith(rule.prefix, Qt::CaseInsensitive)) continue;
        const QString word = id.mid(rule.prefix.size()).toUpper();
        shown = window->OpenTopic(rule.prefix + word) ||
                window->OpenKeyword(QLatin1String(rule.keywordBefore) + word +
                                    QLatin1String(rule.keywordAfter));
        if (!shown) window->OpenSearch(QLatin1String(rule.keywordBefore) + word);
    }
    window->Present();
    return shown;
}

bool ShowHelpKeyword(const QString& word) {
    HelpWindow* window = OpenHelpWindow();
    const bool shown = window->OpenKeyword(word);
    if (!shown) window->OpenSearch(word.toUpper());
    window->Present();
    return shown;
}

void ShowHelpSearch(const QString& key) {
    HelpWindow* window = OpenHelpWindow();
    window->OpenSearch(key);
    window->Present();
}

void ShowHelpContents() {
    HelpWindow* window = OpenHelpWindow();
    window->OpenContents(QString());
    window->Present();
}

void ShowTutorial() {
    HelpWindow* window = OpenHelpWindow();
    window->OpenContents(QString::fromLatin1(help_collection::kTutorialNamespace));
    window->Present();
}

void ShowHowToUseHelp() {
    HelpWindow* window = OpenHelpWindow();
    window->OpenTopic(help_topic::kHowToUseHelp);
    window->Present();
}

bool ShowHelpFile(const QString& qchPath, const QString& key, bool byIdentifier) {
    HelpWindow* window = OpenHelpWindow();
    const QString name = window->AddCollection(qchPath);
    if (name.isEmpty()) return false;
    const bool shown = byIdentifier ? window->OpenTopic(key, name) : window->OpenKeyword(key, name);
    if (shown) window->Present();
    return shown;
}
