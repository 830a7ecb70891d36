// SPDX-License-Identifier: MIT
// TAddEleDlg: choosing the type and the name of a new element, the name checks and the
// starting descriptions.
#include "dialogeditor/add_element_dialog.h"

#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "dialogs/dlg_form.h"
#include "platform/gui/message_box.h"

namespace {

// Offers the element types in a list, proposes a name for the one chosen and turns both into the
// new element's starting description. ChooseType fills the name field and turns OK on, or off
// again when the type is limited to one per dialog and the design copy has one already. accept()
// checks the name against the copy and sets the description only when the name passes, so a caller
// reads it after the dialog was accepted. The copy is held by reference and must outlive the
// dialog.
constexpr int kExclamation = 48;

const QString kCaption = QStringLiteral("Add Dialog Element");

}  // namespace

Text ProposedName(ElementType type, const TDlgForm& copy) {
    const Text typeName = Ascii(ElementTypeName(type));
    switch (KindOf(type).nameRule) {
        case NameRule::None:
            return Text();
        case NameRule::TypeName:
            return typeName;
        case NameRule::StyleNumber: {
            Text name = typeName;
            // This is a plain count and not a search: with two named styles on the copy the number
            // is 3, whether or not that name is free.
            AppendInteger(name, int64_t(copy.Styles().Styles().size()) + 1);
            return name;
        }
        case NameRule::FirstFree:
            break;
    }
    auto& form = const_cast<TDlgForm&>(copy);
    // Gaps are used again: with numbers 1 and 3 taken the result is 2. The loop ends because the
    // copy has a limited number of components.
    for (int n = 1;; ++n) {
        Text name = typeName;
        AppendInteger(name, n);
        if (form.FindComponent(name) == nullptr) return name;
    }
}

TAddEleDlg::TAddEleDlg(const TDlgForm& copy, QWidget* parent, MessageFunction showMessage,
                       std::function<void(const QString&)> showHelp)
    : QDialog(parent),
      copy_(copy),
      showMessage_(std::move(showMessage)),
      showHelp_(std::move(showHelp)) {
    setObjectName(QStringLiteral("TAddEleDlg"));
    setWindowTitle(kCaption);
    setFixedSize(260, 117);
    auto* label1 = new QLabel(QStringLiteral("Type:"), this);
    label1->setObjectName(QStringLiteral("Label1"));
    label1->setGeometry(8, 12, 40, 16);
    cbElemType = new QComboBox(this);
    cbElemType->setObjectName(QStringLiteral("cbElemType"));
    cbElemType->setGeometry(56, 8, 112, 22);
    for (const ElementKind* kind : KindsByName())
        cbElemType->addItem(
            QString::fromLatin1(kind->Name().data(), qsizetype(kind->Name().size())));
    // Adding the first entry to an empty combo box selects it, so the choice is cleared here.
    // accept() takes -1 as no type chosen.
    cbElemType->setCurrentIndex(-1);
    cbElemType->setToolTip(QStringLiteral("Choose the dialog element type"));
    auto* label2 = new QLabel(QStringLiteral("Name:"), this);
    label2->setObjectName(QStringLiteral("Label2"));
    label2->setGeometry(8, 44, 40, 16);
    edElemName = new QLineEdit(this);
    edElemName->setObjectName(QStringLiteral("edElemName"));
    edElemName->setGeometry(56, 40, 112, 22);
    edElemName->setToolTip(QStringLiteral("Set the name of the control"));
    btnOK = new QPushButton(QStringLiteral("OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setGeometry(180, 8, 72, 24);
    btnOK->setDefault(true);
    btnOK->setEnabled(false);
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setGeometry(180, 38, 72, 24);
    btnHelp = new QPushButton(QStringLiteral("Help"), this);
    btnHelp->setObjectName(QStringLiteral("btnHelp"));
    btnHelp->setGeometry(180, 68, 72, 24);
    sbHintPanel = new QLabel(this);
    sbHintPanel->setObjectName(QStringLiteral("sbHintPanel"));
    sbHintPanel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    sbHintPanel->setGeometry(0, 99, 260, 18);
    for (QWidget* field : {static_cast<QWidget*>(cbElemType), static_cast<QWidget*>(edElemName)})
        field->installEventFilter(this);

    connect(cbElemType, &QComboBox::activated, this, &TAddEleDlg::ChooseType);
    connect(btnOK, &QPushButton::clicked, this, &TAddEleDlg::accept);
    connect(btnCancel, &QPushButton::clicked, this, &TAddEleDlg::reject);
    connect(btnHelp, &QPushButton::clicked, this, [this] {
        if (showHelp_) showHelp_(QStringLiteral("addelement"));
    });
    if (parent != nullptr) move(parent->frameGeometry().left(), parent->frameGeometry().top() + 24);
}

int TAddEleDlg::Message(const QString& text) {
    if (showMessage_) return showMessage_(kCaption, text, kExclamation);
    return platform::ShowMessageBox(kCaption, text, kExclamation);
}

void TAddEleDlg::ChooseType(int index) {
    // The index counts in KindsByName() order, the order in which the constructor filled the list.
    if (index < 0 || index >= int(KindsByName().size())) return;
    // Needed when the call comes from code and not from the list. setCurrentIndex does not emit
    // activated, so this does not call ChooseType again.
    if (cbElemType->currentIndex() != index) cbElemType->setCurrentIndex(index);
    const ElementKind& kind = *KindsByName()[size_t(index)];
    // Turned on before the one per dialog test below, so that an allowed type chosen after a
    // refused one can be accepted.
    btnOK->setEnabled(true);
    edElemName->setEnabled(kind.layout.name);
    edElemName->setText(ToQString(ProposedName(kind.type, copy_)));
    if (kind.onePerDialog.empty()) return;
    for (const Component& component : copy_.Components()) {
        if (component.type != kind.type) continue;
        btnOK->setEnabled(false);
        Message(QString::fromLatin1(kind.onePerDialog.data(), qsizetype(kind.onePerDialog.size())) +
                QStringLiteral(" has already been defined"));
        return;
    }
}

void TAddEleDlg::accept() {
    const int index = cbElemType->currentIndex();
    // The disabled button is the only record that ChooseType refused the type, so it is tested
    // here as well, whichever way accept() was reached.
    if (index < 0 || !btnOK->isEnabled()) return;
    const ElementKind& kind = *KindsByName()[size_t(index)];
    const Text name = FromQString(edElemName->text());
    // ChooseType disables the field for kinds that take no name; their name is not checked.
    if (edElemName->isEnabled()) {
        if (!IsValidIdentifier(name)) {
            Message(QStringLiteral("Invalid character(s) in name"));
            return;
        }
        // The proposed name was free, but the user may have typed another since.
        if (const_cast<TDlgForm&>(copy_).FindComponent(name) != nullptr) {
            Message(QStringLiteral("Name is not unique"));
            return;
        }
    }
    description_ = kind.StartingDescription(name);
    QDialog::accept();
}

bool TAddEleDlg::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusIn)
        if (auto* widget = qobject_cast<QWidget*>(watched)) sbHintPanel->setText(widget->toolTip());
    return QDialog::eventFilter(watched, event);
}
