// SPDX-License-Identifier: MIT
// The help window, and the calls the programs use to open it.
#pragma once

#include <QMainWindow>
#include <QString>
#include <QUrl>

class QHelpEngine;
class QHelpContentWidget;
class QHelpIndexWidget;
class QLineEdit;
class QTabWidget;
class HelpBrowser;

// What the programs call. Each opens the one help window of the program (creating it on
// first use, raising it when it is open) with grovane.qch and tutorial.qch registered.
// Identifiers and keywords are those of the collection (see help/help_topics.h);
// keywords are looked up upper-cased, as the collection's index keeps them.

// The page with the topic identifier id ("key_INFO", "fn_SUBSTR", "Error_Messages").
// For the "key_", "fn_" and "de_" topics the word after the prefix may be in any case;
// when no page has the identifier, the word after the prefix is looked up as a keyword.
// False (and the index, filtered by the word, in front) when nothing matches.
bool ShowHelpTopic(const QString& id);
// The page of the index keyword word ("INFO", "@SUBSTR"); when several pages share it,
// the first is shown and the index lists them all. False when no keyword matches.
bool ShowHelpKeyword(const QString& word);
// "Search for Help On...": the index, filtered to the keywords that begin with key (any
// keyword when key is empty), with the filter field focused for the user to go on typing.
void ShowHelpSearch(const QString& key = QString());
// The contents of the reference, at its first page.
void ShowHelpContents();
// The tutorial collection at its first page.
void ShowTutorial();
// The page that explains the help window itself.
void ShowHowToUseHelp();
// Opens the help collection file qchPath (a script's own .qch) in the same window, at the
// page with the identifier key (byIdentifier) or the index keyword key (looked up
// upper-cased, then as written), searching that collection only. True when a page was
// found and shown; false, showing nothing, when the file is no help collection or has no
// such topic.
bool ShowHelpFile(const QString& qchPath, const QString& key, bool byIdentifier);

class HelpWindow;
// The program's help window, created (hidden) when there is none yet.
HelpWindow* OpenHelpWindow();
// The program's help window; nullptr until one of the calls above created it.
HelpWindow* ExistingHelpWindow();
// Closes and destroys the help window. Programs call it before their application goes.
void CloseHelpWindow();

// A window with the contents, the index and full-text search on the left and the page on
// the right; back, forward, contents and "How to Use Help" in its tool bar.
class HelpWindow : public QMainWindow {
    Q_OBJECT

  public:
    explicit HelpWindow(QWidget* parent = nullptr);
    ~HelpWindow() override;

    // Registers a collection file; its namespace, or empty when it is none.
    QString AddCollection(const QString& qchPath);
    // The first page with the identifier id, within the collection with namespaceName when
    // that is given. False when there is none.
    bool OpenTopic(const QString& id, const QString& namespaceName = QString());
    // The first page of the index keyword; see ShowHelpKeyword.
    bool OpenKeyword(const QString& word, const QString& namespaceName = QString());
    void OpenSearch(const QString& key);
    void OpenContents(const QString& namespaceName);
    // Shows the page at url (a qthelp: address). False when the collection has no such file.
    bool OpenUrl(const QUrl& url);

    // Brings the window up: raised and active; made modal when a modal dialog is open, so
    // that a Help button of a modal dialog gives a help window the user can work in.
    void Present();

    // For the tests and the tool bar.
    QUrl CurrentUrl() const;
    QString CurrentTitle() const;
    QString IndexFilter() const;
    // The keywords the index lists now (after the filter).
    QStringList VisibleIndexKeywords();
    QHelpEngine& Engine() { return *engine_; }
    // Runs a full-text search and returns the addresses of the pages found (waits for the
    // search index to be built first).
    QList<QUrl> SearchText(const QString& words);
    enum class Tab { Contents, Index, Search };
    Tab CurrentTab() const;

  private:
    void BuildInterface();
    // Rebuilds the contents and the index after a collection was registered.
    void RefreshModels();
    QList<QUrl> Filtered(const QList<QUrl>& urls, const QString& namespaceName) const;

    QHelpEngine* engine_;
    QTabWidget* tabs_ = nullptr;
    QLineEdit* indexFilter_ = nullptr;
    HelpBrowser* browser_ = nullptr;
    QString referenceNamespace_;
    QString tutorialNamespace_;
    QWidget* indexTab_ = nullptr;
    QWidget* searchTab_ = nullptr;
    bool indexing_ = false;
    bool indexedOnce_ = false;
    bool indexReady_ = false;
};
