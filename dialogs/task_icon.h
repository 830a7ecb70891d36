// SPDX-License-Identifier: MIT
// TTaskIcon: one icon with a tooltip in the desktop's system tray.
#pragma once

#include <QIcon>
#include <QObject>
#include <QPoint>
#include <QString>

class QSystemTrayIcon;

// The icon of a TASKICON element. It is inactive after creation; making it active puts
// it into the system tray, which succeeds only when the desktop has one (without a tray
// the icon simply stays inactive and nothing fails). The tooltip keeps at most 64
// characters and the tray shows at most the first 63 of them, as the stored format of
// the tooltip always allowed.
class TTaskIcon : public QObject {
    Q_OBJECT

  public:
    static constexpr int kToolTipLimit = 64;
    static constexpr int kShownToolTipLimit = 63;

    explicit TTaskIcon(QObject* owner);
    ~TTaskIcon() override;

    bool Active() const { return active_; }
    // Adds the icon to the tray (true) or removes it (false); setting the current value
    // does nothing, and Active changes only when the tray accepts the change.
    void SetActive(bool active);

    const QIcon& Icon() const { return icon_; }
    void SetIcon(const QIcon& icon);

    // The stored tooltip (at most 64 characters) and the text the tray shows (63).
    const QString& ToolTip() const { return toolTip_; }
    QString ShownToolTip() const;
    void SetToolTip(const QString& text);

    // The identifier of the icon within its window; kept for the stored format, the
    // program never changes it.
    int TaskIconID() const { return id_; }
    void SetTaskIconID(int id) { id_ = id; }

    // The tray's own object while active, for tests and the desktop; null while inactive.
    QSystemTrayIcon* TrayIcon() const { return tray_; }

  signals:
    // The left mouse button was clicked, double-clicked, or the right button clicked over
    // the icon (with the pointer's position on the screen).
    void Click();
    void DblClick();
    void RightClick(QPoint screenPosition);

  private:
    void Update();

    bool active_ = false;
    QIcon icon_;
    QString toolTip_;
    int id_ = 0;
    QSystemTrayIcon* tray_ = nullptr;
};
