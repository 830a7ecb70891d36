// SPDX-License-Identifier: MIT
// TSplashScreen and TAboutBox.
#include "ide/splash_screen.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include "ide/toolbar_glyphs.h"

QString ProductNotice() {
    return QStringLiteral("Scripts that build dialog-based desktop utilities");
}

TSplashScreen::TSplashScreen()
    : QWidget(nullptr, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    setObjectName(QStringLiteral("TSplashScreen"));
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(400, 200);
    auto* notice = new QLabel(ProductNotice(), this);
    notice->setAlignment(Qt::AlignCenter);
    notice->setGeometry(0, 168, 400, 20);
    QPalette palette = notice->palette();
    palette.setColor(QPalette::WindowText, Qt::white);
    notice->setPalette(palette);
    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->geometry().center() - QPoint(200, 100));
}

void TSplashScreen::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, height());
    sky.setColorAt(0, QColor(0x1C, 0x3C, 0x78));
    sky.setColorAt(1, QColor(0x3A, 0x78, 0xB8));
    p.fillRect(rect(), sky);
    ToolbarGlyph(ToolbarIcon::Program).paint(&p, QRect(40, 56, 72, 72));
    QFont title(QStringLiteral("Arial"));
    title.setPixelSize(34);
    title.setBold(true);
    p.setFont(title);
    p.setPen(Qt::white);
    p.drawText(QRect(128, 56, 260, 44), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("Visual Grovane"));
    QFont version(QStringLiteral("Arial"));
    version.setPixelSize(14);
    p.setFont(version);
    p.drawText(QRect(130, 100, 260, 24), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("Version 2.10 (32-bit)"));
    p.setPen(QColor(255, 255, 255, 90));
    p.drawLine(20, 160, 380, 160);
}

void TSplashScreen::mousePressEvent(QMouseEvent*) {
    close();
}

TAboutBox::TAboutBox(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("TAboutBox"));
    setWindowTitle(QStringLiteral("About Visual Grovane"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    auto* icon = new QLabel;
    icon->setPixmap(ToolbarGlyph(ToolbarIcon::Program).pixmap(40, 40));
    icon->setAlignment(Qt::AlignTop);
    auto* name = new QLabel(QStringLiteral("Visual Grovane"));
    QFont bold = name->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.3);
    name->setFont(bold);
    auto* version = new QLabel(QStringLiteral("Version 2.10 (32-bit)"));
    auto* notice = new QLabel(ProductNotice());
    auto* ok = new QPushButton(QStringLiteral("OK"));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    auto* text = new QVBoxLayout;
    text->addWidget(name);
    text->addWidget(version);
    text->addWidget(notice);
    auto* top = new QHBoxLayout;
    top->addWidget(icon);
    top->addSpacing(12);
    top->addLayout(text, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 16, 20, 12);
    layout->addLayout(top);
    layout->addSpacing(12);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}
