// SPDX-License-Identifier: MIT
// TMakeEXEDlg (exebuilder/make_exe_dlg.cpp) offscreen: presets from the project section,
// the stored choices of a build, "Unsupported icon type", Test and Help.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>

#include "exebuilder/exe_project.h"
#include "exebuilder/icon_image.h"
#include "exebuilder/make_exe_dlg.h"
#include "platform/gui/settings_store.h"

namespace {

// Opens the real dialog against a settings store and checks three things: what it presets from the
// script's project section, what a build or a refused icon changes, and what it stores when
// closed. The fixture supplies a temporary folder with the script Tool.gvc, makes that folder the
// whole PATH and the current directory, and resets the project section before and after each test.
// The dialog is driven through its accessors, with mouse clicks where a button matters. A test
// that expects a modal message box has to arm its answer before the call that opens the box.
void WriteFile(const QString& path, const std::string& bytes) {
    std::ofstream out(path.toStdString(), std::ios::binary | std::ios::trunc);
    out << bytes;
}

// A 766-byte icon file: directory, entry and a 744-byte image of one colour.
std::string IconFileBytes(unsigned char colourIndex) {
    // 766 is 22 bytes of directory plus 744 of image: a 40-byte header, 16 palette entries of 4
    // bytes, 512 bytes of pixels and 128 bytes of mask, which stay zero so that each pixel is
    // opaque.
    std::string bytes(766, '\0');
    const unsigned char directory[22] = {0, 0, 1, 0,    1, 0, 32, 32, 16, 0, 1,
                                         0, 4, 0, 0xE8, 2, 0, 0,  22, 0,  0, 0};
    std::memcpy(bytes.data(), directory, sizeof directory);
    const auto signature = IconSignature();
    // The first 16 bytes of the image come from IconSignature instead of a second copy here, so
    // the test file follows a change of the signature.
    std::memcpy(bytes.data() + 22, signature.data(), 16);
    // Palette entry 9: pure red in blue, green, red order.
    bytes[22 + 40 + 9 * 4 + 2] = char(0xFF);
    // Two pixels share a byte, so 32 x 32 pixels need 512 bytes, starting after the header and
    // palette (40 + 64 = 104). Index 9 gives 0x99; an index above 15 would spill into the
    // neighbouring pixel.
    for (int i = 0; i < 512; ++i)
        bytes[22 + 104 + size_t(i)] = char(colourIndex << 4 | colourIndex);
    return bytes;
}

class MakeExeDialogTest : public ::testing::Test {
  protected:
    MakeExeDialogTest() {
        caption = folder.filePath("Tool.gvc");
        WriteFile(caption, "INFO hello\n");
        // No runtime on the search path of an integrated build.
        oldPath = qgetenv("PATH");
        // PATH and the current directory belong to the whole process, so each old value is saved
        // before it is replaced.
        qputenv("PATH", folder.path().toUtf8());
        oldFolder = QDir::currentPath();
        QDir::setCurrent(folder.path());
        ClearProject();
    }
    // This body runs before the members are destroyed, so the process has left the temporary
    // folder by the time QTemporaryDir removes it.
    ~MakeExeDialogTest() override {
        qputenv("PATH", oldPath);
        QDir::setCurrent(oldFolder);
        ClearProject();
    }

    // The project section as a first build would find it.
    void ClearProject() {
        store.WriteString("Project\\Tool", "EXEName", folder.filePath("Tool").toStdString());
        store.WriteInt("Project\\Tool", "ExeType", 1);
        store.WriteInt("Project\\Tool", "Integrated", 0);
        store.WriteString("Project\\Tool", "IconFile", "");
    }

    // Presses the default button of the next message box and remembers its text.
    void AnswerNextMessageBox() {
        // The timer fires only once an event loop runs, normally the one inside the modal box. If
        // no message box is active yet it arms itself again, so the fixture must outlive the wait.
        QTimer::singleShot(0, [this] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (box == nullptr) {
                AnswerNextMessageBox();
                return;
            }
            messageText = box->text();
            messageTitle = box->windowTitle();
            box->accept();
        });
    }

    QTemporaryDir folder;
    QString caption;
    QByteArray oldPath;
    QString oldFolder;
    SettingsStore store;
    QString messageText;
    QString messageTitle;
};

TEST_F(MakeExeDialogTest, StartsFromTheStoredChoices) {
    const QString icon = folder.filePath("red.ico");
    WriteFile(icon, IconFileBytes(9));
    store.WriteString("Project\\Tool", "EXEName", "/somewhere/else/tool");
    store.WriteInt("Project\\Tool", "ExeType", 0);
    store.WriteInt("Project\\Tool", "Integrated", 1);
    store.WriteString("Project\\Tool", "IconFile", icon.toStdString());
    {
        TMakeEXEDlg dialog(nullptr, caption, {"INFO x"}, store);
        EXPECT_EQ(dialog.windowTitle(), "Create EXE");
        EXPECT_EQ(dialog.size(), QSize(376, 197));
        EXPECT_EQ(dialog.ExeName()->text(), "/somewhere/else/tool");
        EXPECT_EQ(dialog.ExeType()->currentText(), "16-bit");
        EXPECT_TRUE(dialog.CbIntegrated()->isChecked());
        EXPECT_EQ(QString::fromStdString(dialog.Choices().iconFile), icon);
        // Each pixel has palette index 9, which is red, so any position would do to prove that the
        // stored icon was loaded.
        EXPECT_EQ(dialog.IconPic()->pixmap().toImage().pixelColor(5, 5), QColor(255, 0, 0));
        EXPECT_EQ(dialog.StatusText(), "Create executable file");
        EXPECT_FALSE(dialog.BtnTest()->isEnabled());
    }
    // A stored icon file of another length, or one that is gone, is dropped silently.
    WriteFile(icon, IconFileBytes(9) + "x");
    // The extra byte makes the file 767 bytes long; the length alone decides here, as the first
    // 766 bytes are still the icon accepted above.
    TMakeEXEDlg dialog(nullptr, caption, {"INFO x"}, store);
    EXPECT_EQ(dialog.Choices().iconFile, "");
    store.WriteString("Project\\Tool", "IconFile", folder.filePath("gone.ico").toStdString());
    EXPECT_EQ(TMakeEXEDlg(nullptr, caption, {}, store).Choices().iconFile, "");
}

// ClearProject writes only the section of Tool, so a script named Fresh shows the dialog's own
// defaults.
TEST_F(MakeExeDialogTest, NothingStoredGivesTheScriptPathWithoutItsExtensionAnd32Bit) {
    const QString other = folder.filePath("Fresh.gvc");
    TMakeEXEDlg dialog(nullptr, other, {}, store);
    EXPECT_EQ(dialog.ExeName()->text(), folder.filePath("Fresh"));
    EXPECT_EQ(dialog.ExeType()->currentText(), "32-bit");
    EXPECT_FALSE(dialog.CbIntegrated()->isChecked());
    EXPECT_EQ(ProjectSection(other.toStdString()), "Project\\Fresh");
}

TEST_F(MakeExeDialogTest, ASecondBuildStartsFromTheFirstBuildsChoicesAndTestWaitsForSuccess) {
    const QString icon = folder.filePath("red.ico");
    WriteFile(icon, IconFileBytes(9));
    const QString output = folder.filePath("built-tool");
    {
        TMakeEXEDlg dialog(nullptr, caption, {"INFO hello"}, store);
        dialog.OutputFileChosen(output);
        dialog.ExeType()->setCurrentIndex(0);
        dialog.IconFileChosen(icon);
        // Integrated with no runtime anywhere: the failure leaves Test disabled, no file.
        dialog.CbIntegrated()->setChecked(true);
        QTest::mouseClick(dialog.BtnCreate(), Qt::LeftButton);
        EXPECT_EQ(dialog.StatusText(), "Failed - unable to locate runtime");
        EXPECT_FALSE(dialog.BtnTest()->isEnabled());
        EXPECT_FALSE(QFile::exists(output));
        // Nothing was stored by the failed build.
        EXPECT_EQ(store.ReadInt("Project\\Tool", "Integrated", 7), 0);

        dialog.CbIntegrated()->setChecked(false);
        // The same dialog is used again after the failure, so its output name, 16-bit type and
        // icon must have survived it.
        QTest::mouseClick(dialog.BtnCreate(), Qt::LeftButton);
        EXPECT_EQ(dialog.StatusText(), "Finished");
        EXPECT_TRUE(dialog.BtnTest()->isEnabled());
        EXPECT_TRUE(QFileInfo(output).isExecutable());
    }
    TMakeEXEDlg second(nullptr, caption, {"INFO hello"}, store);
    EXPECT_EQ(second.ExeName()->text(), output);
    EXPECT_EQ(second.ExeType()->currentText(), "16-bit");
    EXPECT_FALSE(second.CbIntegrated()->isChecked());
    EXPECT_EQ(QString::fromStdString(second.Choices().iconFile), icon);
    // The output of the first build exists on disk, yet Test stays disabled until this dialog has
    // made a build of its own.
    EXPECT_FALSE(second.BtnTest()->isEnabled());
    EXPECT_EQ(store.ReadString("Project\\Tool", "EXEName", ""), output.toStdString());
    EXPECT_EQ(store.ReadInt("Project\\Tool", "ExeType", 7), 0);
}

TEST_F(MakeExeDialogTest, AnIconOfAnotherLengthIsAnUnsupportedIconType) {
    const QString good = folder.filePath("red.ico");
    WriteFile(good, IconFileBytes(9));
    const QString big = folder.filePath("256.ico");
    WriteFile(big, std::string(2238, '\1'));
    TMakeEXEDlg dialog(nullptr, caption, {}, store);
    // A good icon is chosen first so that the empty choice below proves the refusal clears an
    // earlier one.
    dialog.IconFileChosen(good);
    EXPECT_EQ(QString::fromStdString(dialog.Choices().iconFile), good);
    // Armed beforehand because the next call does not return until its message box is closed.
    AnswerNextMessageBox();
    dialog.IconFileChosen(big);
    EXPECT_EQ(messageText, "Unsupported icon type");
    EXPECT_EQ(messageTitle, "Create EXE");
    EXPECT_EQ(dialog.Choices().iconFile, "");
    // The picture is the built-in default again, not the refused file's.
    EXPECT_NE(dialog.IconPic()->pixmap().toImage().pixelColor(5, 5), QColor(255, 0, 0));
}

TEST_F(MakeExeDialogTest, HelpShowsTheMakeexeTopicAndThePlacementIsKept) {
    QString topic;
    {
        // The help function captures topic by reference, so topic is declared outside the block
        // and outlives the dialog.
        TMakeEXEDlg dialog(nullptr, caption, {}, store, [&](const QString& t) { topic = t; });
        ASSERT_TRUE(dialog.BtnHelp()->isEnabled());
        QTest::mouseClick(dialog.BtnHelp(), Qt::LeftButton);
        EXPECT_EQ(topic, "makeexe");
        dialog.show();
        dialog.move(123, 77);
        QTest::mouseClick(dialog.BtnExit(), Qt::LeftButton);
        EXPECT_FALSE(dialog.isVisible());
    }
    // The fallbacks 9, 0 and 0 differ from the expected values, so a key that was never written
    // fails the test. For Width it is the reverse: getting -5 back proves that nothing was stored.
    EXPECT_EQ(store.ReadInt("ExeDialog", "State", 9), 0);
    EXPECT_EQ(store.ReadInt("ExeDialog", "Left", 0), 123);
    EXPECT_EQ(store.ReadInt("ExeDialog", "Top", 0), 77);
    EXPECT_EQ(store.ReadInt("ExeDialog", "Width", -5), -5);  // placement without size
    TMakeEXEDlg again(nullptr, caption, {}, store);
    EXPECT_FALSE(again.BtnHelp()->isEnabled());  // no help function given
    again.show();
    EXPECT_EQ(again.pos(), QPoint(123, 77));
    again.reject();
}

}  // namespace
