// SPDX-License-Identifier: MIT
// TPrefsFrm: the Preferences dialog of the environment.
#pragma once

#include <QColor>
#include <QDialog>
#include <QFont>

#include <functional>

class QCheckBox;
class QLabel;
class QPushButton;
class QSpinBox;

// What the dialog edits, as the environment holds it in memory.
struct Preferences {
    bool minOnRun = false;
    int tabInterval = 1;
    bool smartEnter = false;
    QFont editorFont;
    QColor editorColor = Qt::black;
    bool hasDebugFont = false;  // "DebugWin" holds a font
    QFont debugFont;
    QColor debugColor = Qt::black;
    bool showLists = false;
    bool debugOnTop = false;
};

// Fixed 336 x 354 dialog: group "Environment" (Minimize IDE on Run), group "Editor"
// (font sample and Set, Tab Interval 1..5, Smart Enter), group "Debug Window" (font
// sample and Set, Show Lists, Make Topmost), OK, Cancel and Help.
class TPrefsFrm : public QDialog {
    Q_OBJECT

  public:
    // chooseFont shows a font dialog preset with a font and returns true with the chosen
    // font; help opens a help topic (Help is disabled without it).
    TPrefsFrm(const Preferences& current, std::function<bool(QFont& font)> chooseFont,
              std::function<void(const QString& topic)> help, QWidget* parent = nullptr);

    // The values of the controls (the fonts those of the two sample panels).
    Preferences Values() const;

    QCheckBox* cbMinOnRun;
    QSpinBox* seTabSet;
    QCheckBox* cbIE;
    QLabel* pEditorFont;
    QLabel* pDebugFont;
    QCheckBox* cbShowLists;
    QCheckBox* cbDebugOnTop;
    QPushButton* btnEditorFont;
    QPushButton* btnDebugFont;
    QPushButton* btnOK;
    QPushButton* btnCancel;
    QPushButton* btnHelp;

  private:
    std::function<bool(QFont&)> chooseFont_;
    Preferences values_;
};
