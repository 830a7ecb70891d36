// SPDX-License-Identifier: MIT
// TMakeEXEDlg: the Create EXE dialog of the environment.
#pragma once

#include <QDialog>
#include <QStringList>

#include <functional>
#include <string>

#include "exebuilder/exe_builder.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QStatusBar;
class SettingsStore;

// Shows the output file, the type ("16-bit" or "32-bit"), "Integrated" and the icon of the
// program that Create builds from the script's lines; Test starts the last program built.
// The choices start from the script's project section and a successful build stores them
// there; the dialog's placement is kept in the section "ExeDialog" (without size).
class TMakeEXEDlg : public QDialog {
    Q_OBJECT

  public:
    // caption is the script window's caption (the script's path), which names the project
    // section; lines are the editor's lines. showHelp, when given, shows a help topic
    // ("makeexe"); without it the Help button is disabled.
    TMakeEXEDlg(QWidget* parent, QString caption, QStringList lines, SettingsStore& settings,
                std::function<void(const QString& topic)> showHelp = {});
    ~TMakeEXEDlg() override;

    // The choices as the dialog shows them.
    ExeChoices Choices() const;

    // What the icon Browse dialog does after a file was chosen: an acceptable icon file
    // becomes the icon and the picture shows it; any other file gives "Unsupported icon
    // type" and the icon becomes the built-in default.
    void IconFileChosen(const QString& path);
    // What the file-name Browse dialog does after a file was chosen.
    void OutputFileChosen(const QString& path);

    // The components, named as the dialog names them.
    QLabel* ExeName() const { return exeName_; }
    QComboBox* ExeType() const { return exeType_; }
    QCheckBox* CbIntegrated() const { return cbIntegrated_; }
    QLabel* IconPic() const { return iconPic_; }
    QPushButton* BtnCreate() const { return btnCreate_; }
    QPushButton* BtnTest() const { return btnTest_; }
    QPushButton* BtnExit() const { return btnExit_; }
    QPushButton* BtnHelp() const { return btnHelp_; }
    QString StatusText() const;

  protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

  private:
    void BuildLayout();
    void Preset();
    void ShowIcon();
    void btnBrowseExeClick();
    void btnBrowseIconClick();
    void btnCreateClick();
    void btnTestClick();

    QString caption_;
    QStringList lines_;
    SettingsStore& settings_;
    std::function<void(const QString&)> showHelp_;
    QString iconFile_;
    ExeChoices built_;  // the last successful build, with its output as an absolute path
    bool placed_ = false;

    QLabel* exeName_ = nullptr;
    QComboBox* exeType_ = nullptr;
    QCheckBox* cbIntegrated_ = nullptr;
    QLabel* iconPic_ = nullptr;
    QPushButton* btnBrowseExe_ = nullptr;
    QPushButton* btnBrowseIcon_ = nullptr;
    QPushButton* btnCreate_ = nullptr;
    QPushButton* btnTest_ = nullptr;
    QPushButton* btnExit_ = nullptr;
    QPushButton* btnHelp_ = nullptr;
    QStatusBar* statusBar_ = nullptr;
};

// Shows the Create EXE dialog modally for the script with the editor's lines and frees it
// when it closes.
void OpenMakeExeDialog(QWidget* parent, const QString& caption, const QStringList& lines,
                       SettingsStore& settings,
                       std::function<void(const QString& topic)> showHelp = {});

// The same for a script file as it is saved (its lines read from the file).
void OpenMakeExeDialog(QWidget* parent, const QString& scriptPath, SettingsStore& settings,
                       std::function<void(const QString& topic)> showHelp = {});
