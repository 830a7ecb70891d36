// SPDX-License-Identifier: MIT
// IdeApplication: the environment's QApplication with the application-wide exception
// handler.
#pragma once

#include <QApplication>

#include <functional>

// An exception that escapes an event handler reaches the handler instead of ending the
// program (Qt itself does not let exceptions cross its event loop).
class IdeApplication : public QApplication {
    Q_OBJECT

  public:
    IdeApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;

    std::function<void(const QString& message)> exceptionHandler;
};
