// SPDX-License-Identifier: MIT
// TPrefsFrm: the controls of the Preferences dialog and its two font samples.
#include "ide/preferences_dialog.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>

namespace {

// Builds a fixed-size settings dialog from hand-placed controls, filled from the Preferences
// passed in. Its state is split in two: the check boxes and the tab interval live in their
// controls until Values() reads them, while fonts and colours live in values_, where a Set button
// changes the font together with its sample label. OK and Cancel only close the dialog with a
// result, so a caller that wants Cancel to discard the edits must check that result before using
// Values().
const QString kSample = QStringLiteral("AaBbCcDdEeFf12345");

// The label paints the palette's Window colour itself only because auto-fill is switched on;
// without it the white background would not show. The caller still has to place the panel.
QLabel* SamplePanel(QWidget* parent, const QFont& font, const QColor& color) {
    auto* panel = new QLabel(kSample, parent);
    panel->setFrameShape(QFrame::Panel);
    panel->setFrameShadow(QFrame::Sunken);
    panel->setAlignment(Qt::AlignCenter);
    panel->setAutoFillBackground(true);
    QPalette palette = panel->palette();
    palette.setColor(QPalette::Window, Qt::white);
    palette.setColor(QPalette::WindowText, color);
    panel->setPalette(palette);
    panel->setFont(font);
    return panel;
}

// Captions are 90 wide, so one at x 16 ends before the controls that start at x 110. The text is
// read as Latin-1.
QLabel* Caption(QWidget* parent, const char* text, int left, int top) {
    auto* label = new QLabel(QString::fromLatin1(text), parent);
    label->setGeometry(left, top, 90, 20);
    return label;
}

}  // namespace

TPrefsFrm::TPrefsFrm(const Preferences& current, std::function<bool(QFont&)> chooseFont,
                     std::function<void(const QString&)> help, QWidget* parent)
    : QDialog(parent), chooseFont_(std::move(chooseFont)), values_(current) {
    setObjectName(QStringLiteral("TPrefsFrm"));
    setWindowTitle(QStringLiteral("Preferences"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    setFixedSize(336, 354);

    auto* environment = new QGroupBox(QStringLiteral("Environment"), this);
    environment->setGeometry(8, 8, 320, 52);
    cbMinOnRun = new QCheckBox(QStringLiteral("Minimize IDE on Run"), environment);
    cbMinOnRun->setGeometry(16, 22, 280, 20);
    cbMinOnRun->setChecked(current.minOnRun);

    auto* editor = new QGroupBox(QStringLiteral("Editor"), this);
    editor->setGeometry(8, 68, 320, 124);
    Caption(editor, "Font:", 16, 24);
    pEditorFont = SamplePanel(editor, current.editorFont, current.editorColor);
    pEditorFont->setGeometry(80, 20, 160, 28);
    btnEditorFont = new QPushButton(QStringLiteral("Set"), editor);
    btnEditorFont->setGeometry(248, 22, 60, 24);
    Caption(editor, "Tab Interval:", 16, 60);
    seTabSet = new QSpinBox(editor);
    seTabSet->setGeometry(110, 58, 50, 24);
    // The range comes first, so that a stored interval outside it is clamped: 8 shows as 5 and 0
    // as 1, and Values() then returns the clamped number.
    seTabSet->setRange(1, 5);
    seTabSet->setValue(current.tabInterval);
    Caption(editor, "Smart Enter:", 16, 92);
    cbIE = new QCheckBox(editor);
    cbIE->setGeometry(110, 92, 20, 20);
    cbIE->setChecked(current.smartEnter);

    auto* debug = new QGroupBox(QStringLiteral("Debug Window"), this);
    debug->setGeometry(8, 200, 320, 112);
    Caption(debug, "Font:", 16, 24);
    // Without a stored font the debug sample keeps the dialog's own font.
    values_.debugFont = current.hasDebugFont ? current.debugFont : font();
    // Font and colour fall back together and go into values_, not just into the sample, so that
    // Values() returns what the panel shows even if Set is never clicked.
    values_.debugColor = current.hasDebugFont ? current.debugColor : QColor(Qt::black);
    pDebugFont = SamplePanel(debug, values_.debugFont, values_.debugColor);
    pDebugFont->setGeometry(80, 20, 160, 28);
    btnDebugFont = new QPushButton(QStringLiteral("Set"), debug);
    btnDebugFont->setGeometry(248, 22, 60, 24);
    Caption(debug, "Show Lists:", 16, 58);
    cbShowLists = new QCheckBox(debug);
    cbShowLists->setGeometry(110, 58, 20, 20);
    cbShowLists->setChecked(current.showLists);
    Caption(debug, "Make Topmost:", 16, 82);
    cbDebugOnTop = new QCheckBox(debug);
    cbDebugOnTop->setGeometry(110, 82, 20, 20);
    cbDebugOnTop->setChecked(current.debugOnTop);

    btnOK = new QPushButton(QStringLiteral("OK"), this);
    btnOK->setGeometry(40, 320, 80, 25);
    btnOK->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnCancel->setGeometry(128, 320, 80, 25);
    btnHelp = new QPushButton(QStringLiteral("Help"), this);
    btnHelp->setGeometry(216, 320, 80, 25);
    // Without a help function the button is greyed out; the check inside the click handler guards
    // the same case.
    btnHelp->setEnabled(static_cast<bool>(help));
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnHelp, &QPushButton::clicked, this, [help] {
        if (help) help(QStringLiteral("preferences"));
    });
    // The chooser works on a copy, so a cancelled font dialog changes neither the stored font nor
    // the sample. On success both change together and must stay in step, because Values() returns
    // the stored font and never asks the panel.
    auto setFont = [this](QLabel* panel, QFont& font) {
        QFont chosen = font;
        if (!chooseFont_ || !chooseFont_(chosen)) return;
        font = chosen;
        panel->setFont(chosen);
    };
    connect(btnEditorFont, &QPushButton::clicked, this,
            [this, setFont] { setFont(pEditorFont, values_.editorFont); });
    connect(btnDebugFont, &QPushButton::clicked, this,
            [this, setFont] { setFont(pDebugFont, values_.debugFont); });

    // Centres on the area left free by panels and docks. With 1920 x 1040 free at the origin the
    // centre is (959, 519), and taking off half of 336 x 354 puts the corner at (791, 342).
    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - QPoint(width() / 2, height() / 2));
}

// Starts from values_ for the fonts and colours and overwrites the rest from the controls.
// hasDebugFont is set in every case, since the constructor has filled in a debug font even when
// none was stored.
Preferences TPrefsFrm::Values() const {
    Preferences values = values_;
    values.minOnRun = cbMinOnRun->isChecked();
    values.tabInterval = seTabSet->value();
    values.smartEnter = cbIE->isChecked();
    values.showLists = cbShowLists->isChecked();
    values.debugOnTop = cbDebugOnTop->isChecked();
    values.hasDebugFont = true;
    return values;
}
