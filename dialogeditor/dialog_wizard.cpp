// SPDX-License-Identifier: MIT
// TDlgWizForm: the wizard's pages, the title and design checks, and the closing question.
#include "dialogeditor/dialog_wizard.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QStackedWidget>

#include "platform/gui/message_box.h"

namespace {

// Walks the user through four stacked pages and leaves a dialog description in a line buffer
// shared with the caller. The 1-based page_ is the state that counts: ShowPage derives the visible
// page and the buttons from it, and Turn changes it after checking the page being left. Leaving
// the title page resets the buffer to one header line, and the design page is passed only once the
// editor callback has left more than that. Closing runs through done, which asks for confirmation
// unless the user finishes on page 4.
const QString kCaption = QStringLiteral("Dialog Wizard");
constexpr int kExclamation = 48;
// The two flags are combined by or, so Message receives 36; the answer is compared with kYes
// alone, and anything else counts as no.
constexpr int kYesNoQuestion = 4 | 32;
constexpr int kYes = 6;

// The picture on the wizard's left: a small dialog window being designed.
QPixmap WizardPicture() {
    QPixmap picture(112, 164);
    picture.fill(QColor(0, 0, 128));
    QPainter p(&picture);
    p.fillRect(14, 40, 84, 64, QColor(192, 192, 192));
    p.fillRect(14, 40, 84, 10, QColor(0, 0, 255));
    p.fillRect(22, 60, 30, 10, Qt::white);
    p.fillRect(58, 60, 32, 12, QColor(160, 160, 160));
    p.fillRect(58, 80, 32, 12, QColor(160, 160, 160));
    p.setPen(Qt::black);
    for (int i = 0; i < 4; ++i)
        p.drawRect(QRect(20 + i * 20, 118, 8, 8));
    return picture;
}

QLabel* PageText(QWidget* page, const char* text) {
    auto* label = new QLabel(QString::fromLatin1(text), page);
    label->setWordWrap(true);
    label->setGeometry(8, 8, 272, 96);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return label;
}

}  // namespace

// The form keeps a reference to dialogLineBuffer, not a copy, so the buffer must outlive it. The
// pages are created first because the labels and fields below take them as parents, and ShowPage
// comes last because it uses the buttons.
TDlgWizForm::TDlgWizForm(QWidget* parent, std::vector<Text>& dialogLineBuffer,
                         std::function<bool()> runEditor, MessageFunction showMessage)
    : QDialog(parent),
      buffer_(dialogLineBuffer),
      runEditor_(std::move(runEditor)),
      showMessage_(std::move(showMessage)) {
    setObjectName(QStringLiteral("TDlgWizForm"));
    setWindowTitle(kCaption);
    setFixedSize(424, 213);
    auto* picture = new QLabel(this);
    picture->setPixmap(WizardPicture());
    picture->setGeometry(8, 8, 112, 164);
    pages = new QStackedWidget(this);
    pages->setGeometry(128, 8, 288, 164);
    for (int n = 1; n <= 4; ++n) {
        // Created without a parent; addWidget hands the page to the stack, which then owns it.
        auto* page = new QWidget;
        page->setObjectName(QStringLiteral("Page%1").arg(n));
        pages->addWidget(page);
    }
    PageText(pages->widget(0),
             "This Wizard will help you to create a Grovane program.  You will answer some "
             "simple questions about the program, design the dialog using the Dialog Editor, "
             "and the Wizard will then write the Grovane code needed to run it.");
    // PageText makes labels 96 pixels high; this one is cut to 20 so that it ends above the edit
    // field at y = 32.
    PageText(pages->widget(1), "Enter a title for your Grovane application:")
        ->setGeometry(8, 8, 272, 20);
    edAppName = new QLineEdit(pages->widget(1));
    edAppName->setObjectName(QStringLiteral("edAppName"));
    edAppName->setGeometry(8, 32, 272, 22);
    PageText(pages->widget(2),
             "Now use the Dialog Editor to design the dialog for your application.")
        ->setGeometry(8, 8, 272, 36);
    btnRunEditor = new QPushButton(QStringLiteral("Run Dialog Editor"), pages->widget(2));
    btnRunEditor->setObjectName(QStringLiteral("btnRunEditor"));
    btnRunEditor->setGeometry(72, 60, 144, 26);
    PageText(pages->widget(3),
             "You have now completed the design of your application.  When you press Finish, "
             "the Wizard will generate the code and write it to the Visual Grovane editor "
             "window.  You should save the code to a file before testing the generated "
             "application.");
    auto* rule = new QFrame(this);
    rule->setFrameShape(QFrame::HLine);
    rule->setFrameShadow(QFrame::Sunken);
    rule->setGeometry(8, 176, 408, 2);
    btnBack = new QPushButton(QStringLiteral("< Back"), this);
    btnBack->setObjectName(QStringLiteral("btnBack"));
    btnBack->setGeometry(176, 184, 76, 24);
    btnNext = new QPushButton(QStringLiteral("Next >"), this);
    btnNext->setObjectName(QStringLiteral("btnNext"));
    btnNext->setGeometry(256, 184, 76, 24);
    // As the default button, Next is also pressed by Enter in the title field.
    btnNext->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setGeometry(340, 184, 76, 24);
    connect(btnBack, &QPushButton::clicked, this, [this] { Turn(false); });
    connect(btnNext, &QPushButton::clicked, this, [this] { Turn(true); });
    // One button serves as Cancel and Finish, so the page decides its meaning at the moment of the
    // click. Both calls end in done.
    connect(btnCancel, &QPushButton::clicked, this, [this] {
        if (page_ == 4)
            accept();
        else
            reject();
    });
    connect(btnRunEditor, &QPushButton::clicked, this, &TDlgWizForm::RunDialogEditor);
    page_ = 1;
    ShowPage();
}

Text TDlgWizForm::Title() const {
    return FromQString(edAppName->text());
}

int TDlgWizForm::Message(const QString& text, int flags) {
    // An injected function replaces the message box completely, and its return value is taken as
    // the user's answer.
    if (showMessage_) return showMessage_(kCaption, text, flags);
    return platform::ShowMessageBox(kCaption, text, flags);
}

void TDlgWizForm::ShowPage() {
    btnBack->setEnabled(page_ > 1);
    btnNext->setEnabled(page_ < 4);
    // Pages count from 1 and the stack's indexes from 0, so page 4 is index 3.
    pages->setCurrentIndex(page_ - 1);
    btnCancel->setText(page_ == 4 ? QStringLiteral("Finish") : QStringLiteral("Cancel"));
}

void TDlgWizForm::Turn(bool forward) {
    if (page_ == 2) {
        if (edAppName->text().isEmpty()) {
            Message(QStringLiteral("You have not entered a title"), kExclamation);
            return;
        }
        // Leaving the title page starts the description afresh, dropping lines of an earlier
        // design. The title "Demo" gives the single line "DIALOG CREATE,Demo,-1,0,240,160".
        buffer_.clear();
        buffer_.push_back(U"DIALOG CREATE," + Title() + U",-1,0,240,160");
    }
    // One line is just the header written on leaving page 2; a second line shows that something
    // was designed.
    if (page_ == 3 && buffer_.size() < 2) {
        Message(QStringLiteral("You have not designed a dialog"), kExclamation);
        return;
    }
    // The clamp keeps page_ between 1 and 4 even if Turn is called at either end, where the button
    // is disabled.
    page_ = std::clamp(page_ + (forward ? 1 : -1), 1, 4);
    ShowPage();
    if (page_ == 2) edAppName->setFocus();
}

void TDlgWizForm::RunDialogEditor() {
    // Goes through Turn rather than setting page_, so an editor closed with OK but without added
    // lines still meets the check for an empty design.
    if (runEditor_ && runEditor_()) Turn(true);
}

// QDialog's accept and reject, and with them Escape and the close box, arrive here. Returning
// without calling the base version keeps the dialog open. An Accepted result on an earlier page is
// confirmed like a cancel and reported as Rejected.
void TDlgWizForm::done(int result) {
    const bool finishing = result == QDialog::Accepted && page_ == 4;
    if (!finishing &&
        Message(QStringLiteral("Are you sure you want to quit?"), kYesNoQuestion) != kYes)
        return;
    QDialog::done(finishing ? QDialog::Accepted : QDialog::Rejected);
}
