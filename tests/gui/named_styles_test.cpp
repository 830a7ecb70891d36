// SPDX-License-Identifier: MIT
// Guards dialogs/named_styles.cpp: STYLE elements, the colour names with their substring
// rule, and the three parts of ApplyStyle as the element types use them.
#include <QLineEdit>
#include <QPushButton>

#include "dialog_fixture.h"
#include "dialogs/dlg_form.h"
#include "dialogs/named_styles.h"

namespace {

// Tests named styles from the inside out: first the colour lookup alone, then the parsing of STYLE
// fields into a table, and finally a built form whose widgets must carry the style. In the parsing
// tests Define clears the engine's error, so each returned code belongs to that call, while the
// table keeps its styles for the whole test and later calls meet the earlier names.
QColor Rgb(int r, int g, int b) {
    return QColor(r, g, b);
}

TEST(FindColour, ExactNamesThenTheFirstOccurrenceDividedByEight) {
    // The button colour depends on the desktop's palette, so it is read at run time instead of
    // being written as a number.
    const QColor face = QGuiApplication::palette().color(QPalette::Button);
    // An exact name wins, which keeps RED apart from DKRED. Otherwise the position of the first
    // occurrence, counted from 1 and divided by 8, gives the slot: ACK starts at letter 3 of
    // BACKGRND, and 3 / 8 = 0 selects that first slot.
    const std::vector<std::pair<const char*, std::optional<QColor>>> table = {
        {"RED", Rgb(255, 0, 0)},
        {"red", Rgb(255, 0, 0)},
        {"DKRED", Rgb(128, 0, 0)},
        {"DK", Rgb(128, 0, 0)},
        {"GREEN", Rgb(0, 128, 0)},
        {"LTGREEN", Rgb(0, 255, 0)},
        {"BLUE", Rgb(0, 0, 128)},
        {"LTBLUE", Rgb(0, 0, 255)},
        {"BROWN", Rgb(128, 128, 0)},
        {"MAGENTA", Rgb(128, 0, 128)},
        {"GRAY", Rgb(128, 128, 128)},
        {"SILVER", Rgb(192, 192, 192)},
        {"YELLOW", Rgb(255, 255, 0)},
        {"CYAN", Rgb(0, 255, 255)},
        {"WHITE", Rgb(255, 255, 255)},
        {"BLACK", Rgb(0, 0, 0)},
        {"FOREGRND", Rgb(0, 0, 0)},
        {"BACKGRND", face},
        {"ACK", face},        // inside BACKGRND
        {"D", Rgb(0, 0, 0)},  // the last letter of BACKGRND: position 8, slot 1
        {"TE  ", Rgb(255, 255, 255)},
        {"XYZ", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& [name, colour] : table) {
        EXPECT_EQ(FindColour(FromUtf8(name)), colour) << name;
    }
}

class StyleTableTest : public DialogTest {
  protected:
    // Returns 0 when the fields raised no error. The parser reports through the fail callback,
    // which ends up in the engine's last error.
    int Define(const char* fields) {
        engine.ClearError();
        table.DefineStyles(FromUtf8(fields), EngineDialogContext(engine).fail);
        return engine.LastError().code;
    }
    StyleTable table;
};

TEST_F(StyleTableTest, OneElementDefinesSeveralStylesOfSixFields) {
    // The second style stops after four fields and leaves its font empty, so it shows the
    // defaults: MS Sans Serif, the button colour behind and black in front.
    EXPECT_EQ(Define("S1;Arial;10;BRC;RED;WHITE;s2;;8;IC"), 0);
    ASSERT_EQ(table.Styles().size(), 2u);
    const NamedStyle& s1 = table.Styles()[0];
    EXPECT_EQ(s1.fontName, U"Arial");
    EXPECT_EQ(s1.size, 10);
    EXPECT_TRUE(s1.bold);
    EXPECT_FALSE(s1.italic);
    EXPECT_EQ(s1.alignment, NamedStyle::Alignment::Centre);  // the later alignment letter
    EXPECT_EQ(s1.background, Rgb(255, 0, 0));
    EXPECT_EQ(s1.foreground, Rgb(255, 255, 255));
    // Defined as s2 and found as S2: names are stored in capitals.
    const NamedStyle* s2 = table.FindStyle(U"S2");
    ASSERT_NE(s2, nullptr);
    EXPECT_EQ(s2->name, U"S2");
    EXPECT_EQ(s2->fontName, U"MS Sans Serif");
    EXPECT_EQ(s2->size, 8);
    EXPECT_TRUE(s2->italic);
    EXPECT_EQ(s2->alignment, NamedStyle::Alignment::Centre);
    EXPECT_EQ(s2->background, QGuiApplication::palette().color(QPalette::Button));
    EXPECT_EQ(s2->foreground, Rgb(0, 0, 0));
}

TEST_F(StyleTableTest, FaultyStylesAreKeptAndReported) {
    // Size 6 is refused with error 14, but the style stays in the table with size 0.
    EXPECT_EQ(Define("S1;;6"), 14);
    ASSERT_NE(table.FindStyle(U"s1"), nullptr);
    EXPECT_EQ(table.FindStyle(U"s1")->size, 0);
    // S1 is already in the table from the call above, and a second definition is error 3.
    EXPECT_EQ(Define("S1"), 3);
    // After error 3 the next field is read as the next name.
    EXPECT_EQ(Define("S1;Other;9"), 3);
    EXPECT_NE(table.FindStyle(U"OTHER"), nullptr);
    EXPECT_EQ(Define("S3;Arial;10;;NOCOLOUR"), 14);
    EXPECT_NE(table.FindStyle(U"S3"), nullptr);
    EXPECT_FALSE(table.FindStyle(U"S3")->background.has_value());
}

TEST_F(StyleTableTest, NamesAndFontNamesAreCut) {
    // The 18-letter name is cut to 16, A to P. The font name loses its leading blank and is cut to
    // 31 characters, ending after "than".
    EXPECT_EQ(Define("ABCDEFGHIJKLMNOPQR; A font name that is longer than thirty-one letters ;9"),
              0);
    const NamedStyle& style = table.Styles().back();
    EXPECT_EQ(style.name, U"ABCDEFGHIJKLMNOP");
    EXPECT_EQ(style.fontName, U"A font name that is longer than");
    // The whole field is compared, so a name longer than 16 characters is never found.
    EXPECT_EQ(table.FindStyle(U"ABCDEFGHIJKLMNOPQR"), nullptr);
    EXPECT_NE(table.FindStyle(U"abcdefghijklmnop"), nullptr);
    EXPECT_EQ(Define("ABCDEFGHIJKLMNOPQR"), 0);  // not found, so defined once more
}

TEST_F(StyleTableTest, EachElementTypeAppliesItsPartOfAStyle) {
    TDlgForm form(EngineDialogContext(engine));
    // The STYLE comes first because the elements after it refer to S1 by name; CHECK uses s1 to
    // show that case does not matter there.
    for (const char* description :
         {"STYLE(S1;Courier New;14;BIR;YELLOW;DKBLUE)", "BUTTON(B1;10;10;;;Go;S1)",
          "EDIT(E1;40;10;;;x;S1)", "TEXT(T1;70;10;100;20;Right;S1)", "CHECK(C1;100;10;;;Tick;0;s1)",
          "STATUS(ST;Ready;S1)"}) {
        form.BuildElement(FromUtf8(description));
    }
    ASSERT_EQ(engine.LastError().code, 0);
    // The component found is dereferenced at once, so the name must be that of an element built
    // above.
    const auto widget = [&](const char* name) {
        return qobject_cast<QWidget*>(form.FindComponent(FromUtf8(name))->object.data());
    };
    for (const char* name : {"B1", "E1", "T1", "C1", "ST"}) {
        const QFont font = widget(name)->font();
        EXPECT_EQ(font.family(), "Courier New") << name;
        EXPECT_EQ(font.pointSize(), 14) << name;
        EXPECT_TRUE(font.bold()) << name;
        EXPECT_TRUE(font.italic()) << name;
    }
    // Font part only: the button and the status line keep the form's colours.
    EXPECT_NE(widget("B1")->palette().color(QPalette::ButtonText), Rgb(0, 0, 128));
    EXPECT_NE(widget("ST")->palette().color(QPalette::WindowText), Rgb(0, 0, 128));
    // Colours and font.
    EXPECT_EQ(widget("E1")->palette().color(QPalette::Base), Rgb(255, 255, 0));
    // A line edit paints with the Base and Text roles, whereas the check box and label below use
    // Window and WindowText.
    EXPECT_EQ(widget("E1")->palette().color(QPalette::Text), Rgb(0, 0, 128));
    EXPECT_EQ(widget("C1")->palette().color(QPalette::Window), Rgb(255, 255, 0));
    EXPECT_EQ(widget("C1")->palette().color(QPalette::WindowText), Rgb(0, 0, 128));
    // Without this flag Qt would not fill the widget's area with its Window colour, and the
    // style's background could stay unseen.
    EXPECT_TRUE(widget("C1")->autoFillBackground());
    // Colours, font and alignment: only the label takes the alignment.
    auto* label = qobject_cast<QLabel*>(widget("T1"));
    // The mask drops the vertical flags, so only left, right or centre is compared; R in BIR asks
    // for right.
    EXPECT_EQ(label->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
    EXPECT_EQ(label->palette().color(QPalette::Window), Rgb(255, 255, 0));
    EXPECT_EQ(qobject_cast<QLineEdit*>(widget("E1"))->alignment() & Qt::AlignHorizontal_Mask,
              Qt::AlignLeft);
}

TEST_F(StyleTableTest, TheClassicFontNamesHaveLinuxSubstitutes) {
    TDlgForm form(EngineDialogContext(engine));
    // What the desktop really draws with (fonts-liberation2 is one of our dependencies).
    const std::vector<std::pair<const char*, const char*>> fonts = {
        {"MS Sans Serif", "Liberation Sans"},
        {"Arial", "Liberation Sans"},
        {"Courier New", "Liberation Mono"},
        {"Times New Roman", "Liberation Serif"}};
    for (const auto& [classic, substitute] : fonts) {
        // QFontInfo tells which family was really matched, while QFont::family gives back the name
        // asked for. That is why the form below still reports MS Sans Serif.
        EXPECT_EQ(QFontInfo(QFont(classic, 10)).family(), substitute) << classic;
    }
    // value(1) is the second substitute and yields an empty string if there is none, so a short
    // list fails the comparison without stopping the program.
    EXPECT_EQ(QFont::substitutes("Times New Roman").value(1).toLower(), "dejavu serif");
    EXPECT_EQ(form.font().family(), "MS Sans Serif");
    EXPECT_EQ(form.font().pointSize(), 8);
}

}  // namespace
