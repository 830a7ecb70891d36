// SPDX-License-Identifier: MIT
// The page view of the help window: a text browser that reads pages from the help engine.
#pragma once

#include <QTextBrowser>

class QHelpEngineCore;

// Shows qthelp: pages from the registered collections. Links inside the collections are
// followed in place; links to other schemes (web addresses, mail) go to the desktop's
// own program.
class HelpBrowser : public QTextBrowser {
  public:
    HelpBrowser(QHelpEngineCore& engine, QWidget* parent = nullptr);

    QVariant loadResource(int type, const QUrl& name) override;

    // Follows a link of the page shown: relative links are resolved against it.
    void FollowLink(const QUrl& link);

  private:
    QHelpEngineCore& engine_;
};
