// SPDX-License-Identifier: MIT
// The text cursor stops blinking after a while without input, as the desktop's toolkits do.
#pragma once

#include <QObject>
#include <QTimer>

class QApplication;

namespace platform {

// A blinking cursor wakes the program twice a second for as long as a text field has the
// focus, even when nobody is at the machine. After kIdleMilliseconds without a key press,
// click or focus change the cursor stays shown without blinking (the flash time is set to
// 0, which every text widget follows at once), so an idle window costs nothing; the next
// input brings the blinking back. When the desktop asks for no blinking at all there is
// nothing to do.
class CursorBlinkTimeout : public QObject {
  public:
    static constexpr int kIdleMilliseconds = 10000;

    // Watches the input of application, which owns the watcher; the blinking stops after
    // idleMilliseconds without input.
    explicit CursorBlinkTimeout(QApplication& application,
                                int idleMilliseconds = kIdleMilliseconds);
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void Stop();
    void Resume();

    QTimer idle_;
    int flashTime_;
    bool stopped_ = false;
};

}  // namespace platform
