// SPDX-License-Identifier: MIT
// TMakeEXEDlg: presets, the two Browse dialogs, Create, Test and Help.
#include "exebuilder/make_exe_dlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QPixmap>
#include <QProcess>
#include <QPushButton>
#include <QStatusBar>

#include <optional>
#include <vector>

#include "base/text.h"
#include "exebuilder/default_icon.h"
#include "exebuilder/exe_project.h"
#include "exebuilder/icon_image.h"
#include "exebuilder/icon_picture.h"
#include "platform/gui/message_box.h"
#include "platform/gui/settings_store.h"
#include "platform/paths.h"
#include "platform/program_trust.h"
#include "platform/text_file.h"

namespace {

constexpr char kCaption[] = "Create EXE";
constexpr int kExclamation = 48;

QLabel* AddLabel(QWidget* parent, const QString& text, int left, int top) {
    auto* label = new QLabel(text, parent);
    label->move(left, top);
    return label;
}

QPushButton* AddButton(QWidget* parent, const QString& text, const QRect& geometry) {
    auto* button = new QPushButton(text, parent);
    button->setGeometry(geometry);
    return button;
}

}  // namespace

// BuildLayout must run before Preset, which writes the stored choices into the widgets that
// BuildLayout creates. The settings are kept by reference, so the store has to outlive the dialog;
// the lines are the dialog's own copy, so Create builds from the script as it was when the dialog
// opened.
TMakeEXEDlg::TMakeEXEDlg(QWidget* parent, QString caption, QStringList lines,
                         SettingsStore& settings, std::function<void(const QString&)> showHelp)
    : QDialog(parent),
      caption_(std::move(caption)),
      lines_(std::move(lines)),
      settings_(settings),
      showHelp_(std::move(showHelp)) {
    setObjectName("TMakeEXEDlg");
    setWindowTitle(kCaption);
    BuildLayout();
    Preset();
}

TMakeEXEDlg::~TMakeEXEDlg() = default;

void TMakeEXEDlg::BuildLayout() {
    setFixedSize(376, 197);

    AddLabel(this, "Filename:", 8, 14);
    exeName_ = new QLabel(this);
    exeName_->setObjectName("ExeName");
    exeName_->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    exeName_->setGeometry(70, 10, 206, 24);
    exeName_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    btnBrowseExe_ = AddButton(this, "Browse ...", QRect(284, 10, 84, 24));
    btnBrowseExe_->setObjectName("btnBrowseExe");

    AddLabel(this, "Type:", 8, 50);
    exeType_ = new QComboBox(this);
    exeType_->setObjectName("ExeType");
    exeType_->addItems({"16-bit", "32-bit"});
    exeType_->setGeometry(70, 46, 96, 24);
    cbIntegrated_ = new QCheckBox("Integrated", this);
    cbIntegrated_->setObjectName("cbIntegrated");
    cbIntegrated_->setGeometry(184, 48, 110, 20);

    AddLabel(this, "Icon:", 8, 94);
    auto* iconFrame = new QFrame(this);
    iconFrame->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    iconFrame->setGeometry(70, 80, 40, 40);
    iconPic_ = new QLabel(iconFrame);
    iconPic_->setObjectName("IconPic");
    iconPic_->setGeometry(4, 4, 32, 32);
    btnBrowseIcon_ = AddButton(this, "Browse ...", QRect(122, 88, 84, 24));
    btnBrowseIcon_->setObjectName("btnBrowseIcon");

    btnCreate_ = AddButton(this, "Create", QRect(8, 136, 84, 26));
    btnCreate_->setObjectName("btnCreate");
    btnCreate_->setDefault(true);
    btnTest_ = AddButton(this, "Test", QRect(100, 136, 84, 26));
    btnTest_->setObjectName("btnTest");
    // Test has nothing to start yet; btnCreateClick enables it after the first build that
    // finishes.
    btnTest_->setEnabled(false);
    btnExit_ = AddButton(this, "Exit", QRect(192, 136, 84, 26));
    btnExit_->setObjectName("btnExit");
    btnHelp_ = AddButton(this, "Help", QRect(284, 136, 84, 26));
    btnHelp_->setObjectName("btnHelp");
    btnHelp_->setEnabled(bool(showHelp_));

    statusBar_ = new QStatusBar(this);
    statusBar_->setSizeGripEnabled(false);
    statusBar_->setGeometry(0, 175, 376, 22);
    statusBar_->showMessage("Create executable file");

    connect(btnBrowseExe_, &QPushButton::clicked, this, &TMakeEXEDlg::btnBrowseExeClick);
    connect(btnBrowseIcon_, &QPushButton::clicked, this, &TMakeEXEDlg::btnBrowseIconClick);
    connect(btnCreate_, &QPushButton::clicked, this, &TMakeEXEDlg::btnCreateClick);
    connect(btnTest_, &QPushButton::clicked, this, &TMakeEXEDlg::btnTestClick);
    connect(btnExit_, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnHelp_, &QPushButton::clicked, this, [this] {
        if (showHelp_) showHelp_("makeexe");
    });
}

// Fills the widgets from the project section that the caption names, the same key btnCreateClick
// stores under. Any stored type other than 0 selects the second entry, so an unexpected number
// still leaves a valid selection. iconFile_ has to be set before ShowIcon, which draws from it.
void TMakeEXEDlg::Preset() {
    const ExeChoices stored = ReadProjectChoices(settings_, caption_.toStdString());
    exeName_->setText(QString::fromStdString(stored.outputPath));
    exeType_->setCurrentIndex(stored.exeType == 0 ? 0 : 1);
    cbIntegrated_->setChecked(stored.integrated);
    iconFile_ = QString::fromStdString(stored.iconFile);
    ShowIcon();
}

// Draws the icon named by iconFile_ and falls back to the built-in image when the path is empty or
// IconFilePicture gives a null image. Only the picture changes here; iconFile_ keeps its value,
// and that value is what Choices reports.
void TMakeEXEDlg::ShowIcon() {
    QImage picture = iconFile_.isEmpty() ? QImage() : IconFilePicture(iconFile_);
    if (picture.isNull()) picture = IconImagePicture(gv_default_icon_image);
    iconPic_->setPixmap(QPixmap::fromImage(picture));
}

// Reads the widgets afresh on each call, except for the icon path, which no widget holds. The type
// is reduced to 0 or 1, the same two values that Preset maps back to the list.
ExeChoices TMakeEXEDlg::Choices() const {
    ExeChoices choices;
    choices.outputPath = exeName_->text().toStdString();
    choices.exeType = exeType_->currentIndex() == 0 ? 0 : 1;
    choices.integrated = cbIntegrated_->isChecked();
    choices.iconFile = iconFile_.toStdString();
    return choices;
}

QString TMakeEXEDlg::StatusText() const {
    return statusBar_->currentMessage();
}

void TMakeEXEDlg::showEvent(QShowEvent* event) {
    if (!placed_) {
        placed_ = true;
        settings_.ReadFormPos(settings::kExeDialog, *this);
    }
    QDialog::showEvent(event);
}

void TMakeEXEDlg::done(int result) {
    settings_.WriteFormPos(settings::kExeDialog, *this);
    QDialog::done(result);
}

// The path is made absolute so that building and testing do not depend on what the working
// directory is later.
void TMakeEXEDlg::OutputFileChosen(const QString& path) {
    exeName_->setText(QFileInfo(path).absoluteFilePath());
}

void TMakeEXEDlg::IconFileChosen(const QString& path) {
    iconFile_ = QFileInfo(path).absoluteFilePath();
    // Only the file's kind and length are tested, not its contents. On refusal the path is cleared
    // and the default picture drawn before the message box opens, so the dialog already shows the
    // icon that a build would now use.
    if (!IsAcceptableIconFile(iconFile_.toStdString())) {
        iconFile_.clear();
        ShowIcon();
        platform::ShowMessageBox(windowTitle(), "Unsupported icon type", kExclamation);
        return;
    }
    ShowIcon();
}

void TMakeEXEDlg::btnBrowseExeClick() {
    // Programs on Linux carry no extension, so the dialog adds none and lists every file.
    const QString path = QFileDialog::getSaveFileName(this, "Choose Executable Filename",
                                                      exeName_->text(), "Executable files (*)");
    // An empty path means that the user cancelled; the name shown before then stays.
    if (!path.isEmpty()) OutputFileChosen(path);
}

void TMakeEXEDlg::btnBrowseIconClick() {
    QFileDialog dialog(this, "Select Icon", QFileInfo(iconFile_).absolutePath(),
                       "Icon files (*.ico)");
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setDefaultSuffix("ico");
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
        IconFileChosen(dialog.selectedFiles().front());
}

void TMakeEXEDlg::btnCreateClick() {
    statusBar_->showMessage("Creating executable file ...");
    statusBar_->repaint();
    std::vector<std::string> lines;
    lines.reserve(size_t(lines_.size()));
    for (const QString& line : lines_)
        lines.push_back(line.toStdString());
    const ExeChoices choices = Choices();
    const std::string caption = caption_.toStdString();
    const ExeBuildResult result = BuildExe(lines, choices, caption);
    statusBar_->showMessage(QString::fromStdString(result.status));
    if (!result.Finished()) return;
    StoreProjectChoices(settings_, caption, choices);
    built_ = choices;
    built_.outputPath = QFileInfo(exeName_->text()).absoluteFilePath().toStdString();
    btnTest_->setEnabled(true);
}

// Runs the program just built, by its full path (a bare name would be looked for on PATH).
// A launcher gets the environment's own runtime first on its PATH, so that Test runs it
// with the runtime this environment uses even when none is installed.
void TMakeEXEDlg::btnTestClick() {
    if (built_.outputPath.empty()) return;
    QProcess process;
    process.setProgram(QString::fromStdString(built_.outputPath));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    const QString runtime =
        QString::fromStdString(platform::SearchRuntime(built_.exeType == 0).found);
    if (!built_.integrated && !runtime.isEmpty()) {
        const QString path = environment.value(QStringLiteral("PATH"));
        const QString folder = QFileInfo(runtime).absolutePath();
        environment.insert(QStringLiteral("PATH"), path.isEmpty() ? folder : folder + ':' + path);
    }
    process.setProcessEnvironment(environment);
    process.startDetached();
}

void OpenMakeExeDialog(QWidget* parent, const QString& caption, const QStringList& lines,
                       SettingsStore& settings, std::function<void(const QString&)> showHelp) {
    // exec returns only when the dialog has closed, so the dialog can live on the stack and the
    // settings reference stays valid throughout.
    TMakeEXEDlg dialog(parent, caption, lines, settings, std::move(showHelp));
    dialog.exec();
}

// Reads and splits the script, then hands over to the overload above with the path as caption, so
// the project section is named by the path exactly as it was passed in. If the file cannot be
// read, a message box gives the reason and no dialog appears.
void OpenMakeExeDialog(QWidget* parent, const QString& scriptPath, SettingsStore& settings,
                       std::function<void(const QString&)> showHelp) {
    QStringList lines;
    std::string reason;
    const std::optional<std::string> bytes =
        platform::ReadWholeFile(platform::FileSystemPath(scriptPath.toStdString()), &reason);
    if (!bytes) {
        platform::ShowMessageBox(
            kCaption, QString("Cannot read %1: %2").arg(scriptPath, QString::fromStdString(reason)),
            kExclamation);
        return;
    }
    for (const Text& line : SplitLines(DecodeFileText(*bytes)))
        lines.push_back(ToQString(line));
    OpenMakeExeDialog(parent, scriptPath, lines, settings, std::move(showHelp));
}
