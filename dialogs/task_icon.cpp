// SPDX-License-Identifier: MIT
// The system-tray icon on QSystemTrayIcon.
#include "dialogs/task_icon.h"

#include <QCursor>
#include <QSystemTrayIcon>

#include "platform/gui/plain_text.h"

namespace {

// The first n characters (code points) of a text.
QString LeftCharacters(const QString& text, int n) {
    // Counting code points rather than QString's UTF-16 units keeps a surrogate pair whole: an
    // emoji takes two units but counts as one character here.
    const QList<uint> characters = text.toUcs4();
    if (characters.size() <= n) return text;
    return QString::fromUcs4(reinterpret_cast<const char32_t*>(characters.constData()), n);
}

}  // namespace

TTaskIcon::TTaskIcon(QObject* owner) : QObject(owner) {}

// A stored tooltip of 64 characters is shown without its last one, while ToolTip still returns all
// 64.
QString TTaskIcon::ShownToolTip() const {
    return LeftCharacters(toolTip_, kShownToolTipLimit);
}

TTaskIcon::~TTaskIcon() {
    SetActive(false);
}

void TTaskIcon::SetActive(bool active) {
    if (active == active_) return;
    if (!active) {
        // Deleting the tray's object takes the icon out of the tray at once.
        delete tray_;
        // With a null pointer, Update returns early, so an icon or tooltip set while inactive is
        // only stored.
        tray_ = nullptr;
        active_ = false;
        return;
    }
    // Leaves active_ false, so a later SetActive(true) tries again.
    if (!QSystemTrayIcon::isSystemTrayAvailable()) return;
    tray_ = new QSystemTrayIcon(this);
    connect(tray_, &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason reason) {
                switch (reason) {
                    case QSystemTrayIcon::Trigger:
                        emit Click();
                        break;
                    case QSystemTrayIcon::DoubleClick:
                        emit DblClick();
                        break;
                    case QSystemTrayIcon::Context:
                        emit RightClick(QCursor::pos());
                        break;
                    default:
                        break;
                }
            });
    // Hands over what was stored while inactive, so the new object has its icon and tooltip before
    // it is shown.
    Update();
    tray_->show();
    active_ = true;
}

void TTaskIcon::SetIcon(const QIcon& icon) {
    icon_ = icon;
    Update();
}

void TTaskIcon::SetToolTip(const QString& text) {
    const QString cut = LeftCharacters(text, kToolTipLimit);
    // Compares after the cut: texts that differ only past character 64 count as unchanged.
    if (cut == toolTip_) return;
    toolTip_ = cut;
    Update();
}

void TTaskIcon::Update() {
    if (tray_ == nullptr) return;
    tray_->setIcon(icon_);
    tray_->setToolTip(platform::PlainToolTip(ShownToolTip()));
}
