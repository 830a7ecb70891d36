// SPDX-License-Identifier: MIT
// TSplashScreen and TAboutBox.
#include "ide/splash_screen.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include "ide/toolbar_glyphs.h"

// Builds the start-up picture and the About box, which both take their notice line from
// ProductNotice. On the splash the notice is a child QLabel at fixed coordinates, while the
// background, icon, title and version are painted afresh in paintEvent. The About box leaves
// placement to layouts. The name and version texts are written out in both classes, so a change to
// either has to be made twice.
QString ProductNotice() {
    return QStringLiteral("Scripts that build dialog-based desktop utilities");
}

// The licence of the program and of what it is built with, as the About box shows it.
QString LicenceNotices() {
    return QStringLiteral(
               "Copyright (c) 2024-2027 The Visual Grovane developers.\n\n"
               "Visual Grovane is free software under the MIT licence:\n\n"
               "Permission is hereby granted, free of charge, to any person obtaining a copy of "
               "this software and associated documentation files (the \"Software\"), to deal in "
               "the Software without restriction, including without limitation the rights to use, "
               "copy, modify, merge, publish, distribute, sublicense, and/or sell copies of the "
               "Software, and to permit persons to whom the Software is furnished to do so, "
               "subject to the following conditions:\n\n"
               "The above copyright notice and this permission notice shall be included in all "
               "copies or substantial portions of the Software.\n\n"
               "THE SOFTWARE IS PROVIDED \"AS IS\", WITHOUT WARRANTY OF ANY KIND, EXPRESS OR "
               "IMPLIED, INCLUDING BUT NOT LIMITED TO THE WARRANTIES OF MERCHANTABILITY, FITNESS "
               "FOR A PARTICULAR PURPOSE AND NONINFRINGEMENT. IN NO EVENT SHALL THE AUTHORS OR "
               "COPYRIGHT HOLDERS BE LIABLE FOR ANY CLAIM, DAMAGES OR OTHER LIABILITY, WHETHER IN "
               "AN ACTION OF CONTRACT, TORT OR OTHERWISE, ARISING FROM, OUT OF OR IN CONNECTION "
               "WITH THE SOFTWARE OR THE USE OR OTHER DEALINGS IN THE SOFTWARE.\n\n"
               "This program, the development environment, links the QScintilla editing "
               "component, which is under the GNU General Public License version 3; as a "
               "combined work with it, the program is conveyed under the GPL-3.\n\n"
               "Built with: Qt %1 (LGPL-3), QScintilla (GPL-3), SQLite (public domain), "
               "SDL 2 (zlib), Xlib and XTest (MIT/X11); the help is made with md4c (MIT).")
        .arg(QString::fromLatin1(qVersion()));
}

TSplashScreen::TSplashScreen()
    : QWidget(nullptr, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    setObjectName(QStringLiteral("TSplashScreen"));
    // The window deletes itself when it closes, so it must be created with new, and no plain
    // pointer to it may be used afterwards.
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(400, 200);
    auto* notice = new QLabel(ProductNotice(), this);
    notice->setAlignment(Qt::AlignCenter);
    notice->setGeometry(0, 168, 400, 20);
    QPalette palette = notice->palette();
    palette.setColor(QPalette::WindowText, Qt::white);
    notice->setPalette(palette);
    // primaryScreen() is null when there is no screen, and the window then keeps its default
    // position. The offset is half the fixed size: a 1920 x 1080 screen at the origin has its
    // centre at (959, 539), which puts the corner at (759, 439).
    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->geometry().center() - QPoint(200, 100));
}

// The background goes first because it covers the whole widget. The notice label is a child, so Qt
// paints it afterwards, below the divider at y 160.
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
    auto* licence = new QPlainTextEdit(LicenceNotices());
    licence->setObjectName(QStringLiteral("Licence"));
    licence->setReadOnly(true);
    licence->setAccessibleName(QStringLiteral("Licence"));
    licence->setFixedSize(420, 180);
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
    layout->addSpacing(8);
    layout->addWidget(licence);
    layout->addSpacing(12);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}
