// SPDX-License-Identifier: MIT
// The element controls, and SET, CLEAR and DLGTEXT through the control kinds.
#include "dialogs/dialog_controls.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPixmap>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionGroupBox>

#include <algorithm>

#include "dialogs/control_kinds.h"
#include "dialogs/load_picture.h"
#include "dialogs/task_icon.h"
#include "engine/script_engine.h"
#include "platform/paths.h"

// The element widgets report a choice the user makes by mouse or keyboard through UserClicked,
// while selecting through SelectRow or Select emits nothing. The functions at the end take a
// Component, find its ControlKind by type and call through that entry's function pointers, which
// in turn use helpers from here such as AddListItem, AutoSizeLabel and LoadPicture. A missing
// object or a null pointer in the entry comes back as false or no value, which DIALOG SET and
// CLEAR turn into InvalidControlName.
void TCheckBox::nextCheckState() {
    // A click takes greyed to checked, like unchecked, so clicking never produces the greyed
    // state; only setCheckState does.
    setCheckState(checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
}

TListBox::TListBox(QWidget* parent) : QListWidget(parent) {
    setSelectionMode(QAbstractItemView::SingleSelection);
    // Every row is one line of text in the box's font: with uniform sizes the view lays
    // out and scrolls hundreds of thousands of rows without measuring each one.
    setUniformItemSizes(true);
    connect(this, &QListWidget::itemClicked, this, [this] { emit UserClicked(); });
}

// Qt keeps the current row apart from the selection, so a row can be current yet deselected; that
// counts as no selection here.
int TListBox::SelectedRow() const {
    const int row = currentRow();
    return row >= 0 && item(row)->isSelected() ? row : -1;
}

// A row out of range, -1 included, leaves neither a selection nor a current row.
void TListBox::SelectRow(int row) {
    if (row < 0 || row >= count()) {
        clearSelection();
        setCurrentRow(-1);
        return;
    }
    setCurrentRow(row, QItemSelectionModel::ClearAndSelect);
}

// Comparing the selection around the base handler catches whatever key moved it, and keeps quiet
// for keys that did not, such as Down on the last row.
void TListBox::keyPressEvent(QKeyEvent* event) {
    const int before = SelectedRow();
    QListWidget::keyPressEvent(event);
    if (SelectedRow() != before) emit UserClicked();
}

// Qt makes the first item put into an empty combo box current, which would select something nobody
// chose. With a selection present Qt shifts the index itself, so only the unselected case is
// restored.
void TComboBox::InsertItemKeepingSelection(int row, const QString& text) {
    const int selected = currentIndex();
    const QString edited = currentText();
    insertItem(row, text);
    if (selected < 0) {
        setCurrentIndex(-1);
        // Setting the index to -1 empties the edit field, so the text saved before the insertion
        // has to be put back after it.
        if (isEditable()) setEditText(edited);
    }
}

TRadioGroup::TRadioGroup(const QString& caption, QWidget* parent) : QGroupBox(caption, parent) {}

// Replaces the whole set of buttons. The index each handler captures stays valid because buttons
// are only appended here and are otherwise deleted all together.
void TRadioGroup::SetValues(const std::vector<Text>& values) {
    for (QRadioButton* button : buttons_)
        delete button;
    buttons_.clear();
    lastSelected_ = -1;
    for (const Text& value : values) {
        auto* button = new TRadioButton(ToQString(value), this);
        const int index = int(buttons_.size());
        connect(button, &QRadioButton::clicked, this, [this, index] {
            // Qt also sends clicked for a button that is already checked. After Select(1), a click
            // on button 1 is silent, while a click on button 0 emits once.
            if (Selected() == index && lastSelected_ != index) {
                lastSelected_ = index;
                emit UserClicked();
            }
        });
        buttons_.push_back(button);
        // A button added to a group already on the screen is shown with it.
        button->show();
    }
    Arrange();
}

int TRadioGroup::Selected() const {
    for (size_t i = 0; i < buttons_.size(); ++i)
        if (buttons_[i]->isChecked()) return int(i);
    return -1;
}

// An index out of range, such as the -1 IndexOf gives for an unknown text, unchecks every button.
void TRadioGroup::Select(int index) {
    if (index >= 0 && index < Count()) {
        buttons_[size_t(index)]->setChecked(true);
    } else {
        // Exclusive buttons refuse to be unchecked one by one.
        for (QRadioButton* button : buttons_) {
            button->setAutoExclusive(false);
            button->setChecked(false);
            button->setAutoExclusive(true);
        }
    }
    // Recording the new state makes a later click count as a change only if it picks a different
    // button.
    lastSelected_ = Selected();
}

// The first match wins when several buttons carry the same text, ignoring ASCII case.
int TRadioGroup::IndexOf(TextView text) const {
    for (size_t i = 0; i < buttons_.size(); ++i)
        if (EqualsIgnoringAsciiCase(FromQString(buttons_[i]->text()), text)) return int(i);
    return -1;
}

Text TRadioGroup::SelectedText() const {
    const int index = Selected();
    return index < 0 ? Text() : FromQString(buttons_[size_t(index)]->text());
}

void TRadioGroup::resizeEvent(QResizeEvent* event) {
    QGroupBox::resizeEvent(event);
    Arrange();
}

void TRadioGroup::changeEvent(QEvent* event) {
    QGroupBox::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) Arrange();
}

// One column of buttons in the group's frame, the height shared out evenly and the rest
// of the division split above and below, as radio groups have always been laid out. The
// frame is the style's, so the buttons never run over the caption.
void TRadioGroup::Arrange() {
    // Also keeps the divisions by count below from dividing by zero.
    if (buttons_.empty()) return;
    QStyleOptionGroupBox option;
    initStyleOption(&option);
    const QRect contents =
        style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxContents, this);
    const int count = int(buttons_.size());
    const int space = std::max(0, contents.height());
    // With 95 pixels for 4 buttons each gets 23; of the 3 left over, 1 goes above the column and 2
    // below.
    const int buttonHeight = space / count;
    const int top = contents.top() + (space % count) / 2;
    // The buttons start 4 pixels in from the left, which leaves 2 free on the right.
    const int buttonWidth = std::max(0, contents.width() - 6);
    for (int i = 0; i < count; ++i)
        buttons_[size_t(i)]->setGeometry(contents.left() + 4, top + i * buttonHeight, buttonWidth,
                                         buttonHeight);
}

TImage::TImage(QWidget* parent) : QLabel(parent) {
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
}

void TImage::SetPicture(const QImage& picture) {
    setPixmap(QPixmap::fromImage(picture));
    setScaledContents(stretch);
    if (autoSize) resize(picture.size());
}

void TImage::mousePressEvent(QMouseEvent* event) {
    emit MouseDown(event->button(), event->position().toPoint());
    QLabel::mousePressEvent(event);
}

// Only labels whose "autoSize" property is set are resized; an absent property reads as false.
void AutoSizeLabel(QLabel& label) {
    if (!label.property("autoSize").toBool()) return;
    // A wrapping label that already has a width keeps it and only its height follows the text. One
    // still at width 0 takes the size Qt suggests.
    if (label.wordWrap() && label.width() > 0)
        label.resize(label.width(), label.heightForWidth(label.width()));
    else
        label.adjustSize();
}

bool LoadPicture(TImage& control, TextView fileName, TextView scriptFolder) {
    const std::string path =
        platform::FileSystemPath(ToUtf8(ScriptEngine::ResolveScriptFileIn(fileName, scriptFolder)));
    // A target size is passed only for a stretched picture in a control of fixed size; with
    // autoSize the control follows the picture instead.
    const QSize size = control.stretch && !control.autoSize ? control.size() : QSize();
    std::optional<QImage> picture = LoadPictureFile(path, size);
    if (!picture) {
        control.hide();
        return false;
    }
    control.SetPicture(*picture);
    // Brings back a control that an earlier failed load or DIALOG CLEAR has hidden.
    control.show();
    return true;
}

namespace {

int CompareItems(const QString& a, const QString& b) {
    return QString::localeAwareCompare(a.toCaseFolded(), b.toCaseFolded());
}

// Binary search for the place after the last item not greater than the text; the items must
// already be in CompareItems order. For "b" among a, b, b, c it looks at row 2, then row 3, and
// returns 3, behind both equal items.
template <typename Box>
int SortedPosition(const Box& box, const QString& text, int count) {
    int low = 0, high = count;
    while (low < high) {
        const int middle = (low + high) / 2;
        if (CompareItems(box.itemTextAt(middle), text) <= 0)
            low = middle + 1;
        else
            high = middle;
    }
    return low;
}

// Gives both kinds of box the same itemTextAt, so that one search serves them.
struct ListTexts {
    const QListWidget& list;
    QString itemTextAt(int row) const { return list.item(row)->text(); }
};
struct ComboTexts {
    const QComboBox& combo;
    QString itemTextAt(int row) const { return combo.itemText(row); }
};

QString TextOf(TextView text) {
    return ToQString(text);
}

}  // namespace

// A widget that is neither kind of box is left alone.
void AddListItem(QWidget& box, TextView text) {
    const QString item = TextOf(text);
    if (auto* list = qobject_cast<TListBox*>(&box)) {
        const int row =
            list->sorted ? SortedPosition(ListTexts{*list}, item, list->count()) : list->count();
        list->insertItem(row, item);
    } else if (auto* combo = qobject_cast<TComboBox*>(&box)) {
        const int row = combo->sorted ? SortedPosition(ComboTexts{*combo}, item, combo->count())
                                      : combo->count();
        combo->InsertItemKeepingSelection(row, item);
    }
}

void AddListItems(QWidget& box, std::vector<Text>&& texts) {
    auto* list = qobject_cast<TListBox*>(&box);
    auto* combo = qobject_cast<TComboBox*>(&box);
    if (list == nullptr && combo == nullptr) return;
    const bool sorted = list != nullptr ? list->sorted : combo->sorted;
    const int count = list != nullptr ? list->count() : combo->count();
    if (sorted && count > 0) {
        // Each goes into its place among the items already there, as Add puts it.
        for (const Text& text : texts)
            AddListItem(box, text);
        return;
    }
    QStringList items;
    items.reserve(qsizetype(texts.size()));
    for (const Text& text : texts)
        items.push_back(TextOf(text));
    if (sorted) {
        // Adding one by one puts an item after those that compare equal to it: a stable
        // sort gives the same order.
        std::vector<QString> keys;
        // Folding each text once spares doing it again in every comparison; the order must stay
        // that of CompareItems, or later single insertions would search a list sorted differently.
        keys.reserve(texts.size());
        for (const QString& item : items)
            keys.push_back(item.toCaseFolded());
        // Positions are sorted instead of texts, so keys and items stay aligned: "b", "A", "a"
        // gives the order 1, 2, 0 and so "A", "a", "b".
        std::vector<qsizetype> order(texts.size());
        for (size_t i = 0; i < order.size(); ++i)
            order[i] = qsizetype(i);
        std::stable_sort(order.begin(), order.end(), [&](qsizetype a, qsizetype b) {
            return QString::localeAwareCompare(keys[size_t(a)], keys[size_t(b)]) < 0;
        });
        QStringList placed;
        placed.reserve(items.size());
        for (const qsizetype i : order)
            placed.push_back(items[i]);
        items = std::move(placed);
    }
    if (list != nullptr) {
        list->insertItems(count, items);
        return;
    }
    // The same care for an unselected box as in InsertItemKeepingSelection, done once for the
    // whole batch.
    const int selected = combo->currentIndex();
    const QString edited = combo->currentText();
    combo->insertItems(count, items);
    if (selected < 0) {
        combo->setCurrentIndex(-1);
        if (combo->isEditable()) combo->setEditText(edited);
    }
}

// True means that the type takes a value, not that the value worked: a picture that fails to load
// still returns true and reports its failure through the engine's status. Without a status from
// the setter, the engine's flag stays as it was.
bool SetComponentValue(Component& component, TextView value, ScriptEngine& engine) {
    QObject* object = component.object.data();
    const ControlKind& kind = ControlKindOf(component.type);
    if (object == nullptr || kind.setValue == nullptr) return false;
    if (const std::optional<bool> status = kind.setValue(*object, value, engine.ScriptDirectory()))
        engine.SetStatus(*status);
    return true;
}

bool ClearComponent(Component& component, bool selectedOnly) {
    QObject* object = component.object.data();
    const ControlKind& kind = ControlKindOf(component.type);
    if (object == nullptr || kind.clear == nullptr) return false;
    kind.clear(*object, selectedOnly);
    return true;
}

// No value means that the control cannot be read, while an empty text is a valid reading, such as
// that of an unchecked box.
std::optional<Text> ComponentText(const Component& component) {
    const QObject* object = component.object.data();
    const ControlKind& kind = ControlKindOf(component.type);
    if (object == nullptr || kind.text == nullptr) return std::nullopt;
    return kind.text(*object);
}
