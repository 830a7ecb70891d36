// SPDX-License-Identifier: MIT
// Message boxes sized to their caption and the screen, without a maximise button.
#include "platform/gui/message_box_fit.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFontMetrics>
#include <QGridLayout>
#include <QLabel>
#include <QMessageBox>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>

#include <algorithm>

namespace platform {

namespace {

QRect AvailableArea(const QWidget& window) {
    const QScreen* screen =
        window.screen() != nullptr ? window.screen() : QGuiApplication::primaryScreen();
    return screen != nullptr ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
}

// A fixed-size box: a caption and a close button, nothing to maximise or minimise.
void SetDialogTitleButtons(QMessageBox& box) {
    box.setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                       Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
}

// An empty cell across the bottom of the box's grid that holds it open to width; the
// box's own sizing takes the grid's minimum width as its least width.
void HoldOpenToWidth(QGridLayout& grid, int width) {
    grid.addItem(new QSpacerItem(width, 0, QSizePolicy::Fixed, QSizePolicy::Minimum),
                 grid.rowCount(), 0, 1, std::max(1, grid.columnCount()));
}

// Puts the box's text into a scroll area of the given height, in the text's place in the
// grid, wrapped at wrapWidth.
void ScrollText(QGridLayout& grid, QLabel& label, int height, int wrapWidth) {
    const int index = grid.indexOf(&label);
    if (index < 0) return;
    int row = 0, column = 0, rowSpan = 1, columnSpan = 1;
    grid.getItemPosition(index, &row, &column, &rowSpan, &columnSpan);
    grid.removeWidget(&label);
    auto* scroll = new QScrollArea(grid.parentWidget());
    scroll->setObjectName(QStringLiteral("grovane_msgbox_scroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    label.setWordWrap(true);
    scroll->setWidget(&label);
    scroll->setFixedHeight(height);
    scroll->setMinimumWidth(wrapWidth + scroll->verticalScrollBar()->sizeHint().width());
    grid.addWidget(scroll, row, column, rowSpan, columnSpan);
}

}  // namespace

int CaptionWidth(const QWidget& window, const QString& caption) {
    // Window managers draw captions in a bold face about the size of the application's
    // font; the icon and three buttons take about a title bar's height each.
    QFont font = QApplication::font("QMdiSubWindowTitleBar");
    font.setBold(true);
    const int text = QFontMetrics(font).horizontalAdvance(caption);
    const int bar =
        std::max(24, window.style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, &window));
    return text + 4 * bar + 32;
}

void FitMessageBox(QMessageBox& box) {
    SetDialogTitleButtons(box);
    auto* grid = qobject_cast<QGridLayout*>(box.layout());
    if (grid == nullptr) return;
    const QRect area = AvailableArea(box);
    HoldOpenToWidth(*grid, std::min(CaptionWidth(box, box.windowTitle()), area.width()));

    auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
    if (label == nullptr) return;
    // The box wraps its text at about half the screen's width, up to 500 pixels.
    const int wrapWidth = std::min(area.width() / 2, 500);
    const bool wrapped = label->wordWrap();
    label->setWordWrap(true);
    const int textHeight = label->heightForWidth(wrapWidth);
    label->setWordWrap(wrapped);
    // Room for the window manager's frame, the box's margins and its buttons.
    const auto* buttons = box.findChild<QDialogButtonBox*>();
    const int buttonsHeight = buttons != nullptr ? buttons->sizeHint().height() : 40;
    const int room = area.height() * 3 / 4 - buttonsHeight - 2 * grid->spacing();
    if (textHeight > room && room > 0) ScrollText(*grid, *label, room, wrapWidth);
}

}  // namespace platform
