// SPDX-License-Identifier: MIT
// FindReplaceDialog: its controls and the three search buttons.
#include "ide/find_dialog.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "ide/script_window.h"

// Lays out the find-and-replace window and passes what is typed in it to the script window, which
// does the searching. Each button's handler reads the two texts and calls Options() at the moment
// of the click, so nothing is cached between searches. Find Next calls FindNext, while both
// replace buttons call Replace and differ in its last argument, true for all. Every change of the
// search text runs UpdateButtons, which enables or disables those three buttons together.
FindReplaceDialog::FindReplaceDialog(TScriptWin& window) : QDialog(&window), window_(window) {
    setWindowTitle(QStringLiteral("Find and Replace"));
    // Closing deletes the dialog, and the typed texts and options go with it; a pointer to it must
    // not be used after that.
    setAttribute(Qt::WA_DeleteOnClose);
    auto* grid = new QGridLayout;
    edFind = new QLineEdit;
    edFind->setObjectName(QStringLiteral("edFind"));
    edReplace = new QLineEdit;
    edReplace->setObjectName(QStringLiteral("edReplace"));
    auto* findLabel = new QLabel(QStringLiteral("Fi&nd what:"));
    // The buddy makes the label's marked letter move the focus to the edit field, since a label
    // cannot take it.
    findLabel->setBuddy(edFind);
    auto* replaceLabel = new QLabel(QStringLiteral("Re&place with:"));
    replaceLabel->setBuddy(edReplace);
    grid->addWidget(findLabel, 0, 0);
    grid->addWidget(edFind, 0, 1);
    grid->addWidget(replaceLabel, 1, 0);
    grid->addWidget(edReplace, 1, 1);

    cbMatchCase = new QCheckBox(QStringLiteral("Match &case"));
    cbWholeWord = new QCheckBox(QStringLiteral("Match &whole word only"));
    auto* direction = new QGroupBox(QStringLiteral("Direction"));
    rbUp = new QRadioButton(QStringLiteral("&Up"));
    rbDown = new QRadioButton(QStringLiteral("&Down"));
    rbDown->setChecked(true);
    // The layout makes both radio buttons children of the group box, and buttons with the same
    // parent exclude each other.
    auto* directionRow = new QHBoxLayout(direction);
    directionRow->addWidget(rbUp);
    directionRow->addWidget(rbDown);
    auto* options = new QVBoxLayout;
    options->addWidget(cbWholeWord);
    options->addWidget(cbMatchCase);
    auto* optionsRow = new QHBoxLayout;
    optionsRow->addLayout(options);
    optionsRow->addWidget(direction);
    grid->addLayout(optionsRow, 2, 0, 1, 2);

    btnFindNext = new QPushButton(QStringLiteral("&Find Next"));
    // Return in either edit field presses the default button.
    btnFindNext->setDefault(true);
    btnReplace = new QPushButton(QStringLiteral("&Replace"));
    btnReplaceAll = new QPushButton(QStringLiteral("Replace &All"));
    auto* btnCancel = new QPushButton(QStringLiteral("Cancel"));
    auto* buttons = new QVBoxLayout;
    for (QPushButton* b : {btnFindNext, btnReplace, btnReplaceAll, btnCancel})
        buttons->addWidget(b);
    buttons->addStretch();

    auto* layout = new QHBoxLayout(this);
    layout->addLayout(grid, 1);
    layout->addLayout(buttons);

    connect(btnFindNext, &QPushButton::clicked, this,
            [this] { window_.FindNext(edFind->text(), Options()); });
    connect(btnReplace, &QPushButton::clicked, this,
            [this] { window_.Replace(edFind->text(), edReplace->text(), Options(), false); });
    connect(btnReplaceAll, &QPushButton::clicked, this,
            [this] { window_.Replace(edFind->text(), edReplace->text(), Options(), true); });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::close);
    connect(edFind, &QLineEdit::textChanged, this, &FindReplaceDialog::UpdateButtons);
    // The field starts empty without a textChanged signal, so the buttons are set once by hand.
    UpdateButtons();
}

SearchOptions FindReplaceDialog::Options() const {
    SearchOptions options;
    // Down is read as "not Up", so the search goes down unless Up is chosen.
    options.down = !rbUp->isChecked();
    options.matchCase = cbMatchCase->isChecked();
    options.wholeWord = cbWholeWord->isChecked();
    return options;
}

// The search string must not be empty.
void FindReplaceDialog::UpdateButtons() {
    const bool any = !edFind->text().isEmpty();
    for (QPushButton* b : {btnFindNext, btnReplace, btnReplaceAll})
        b->setEnabled(any);
}
