// SPDX-License-Identifier: MIT
// Guards dialogs/element_model.* and dialogs/dialog_description.*: element descriptions
// parse into their model and are written back byte for byte (golden folders under
// tests/fixtures/dialogs), the field rules the builder reads by, and the reading and
// writing of whole DIALOG CREATE descriptions in script lines.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "../fuzz/dialog_round_trip.h"
#include "dialogs/dialog_description.h"
#include "dialogs/element_keywords.h"
#include "dialogs/element_kinds.h"
#include "dialogs/element_model.h"
#include "test_files.h"

namespace {

namespace fs = std::filesystem;

// Climbs from this source file, by the path the compiler was given:
// tests/unit/element_model_test.cpp gives tests/unit, then tests, then tests/fixtures/dialogs. If
// that path is relative, the tests have to run from the directory it is relative to.
fs::path FixtureRoot() {
    return fs::path(__FILE__).parent_path().parent_path() / "fixtures/dialogs";
}

std::vector<Text> LinesOf(const fs::path& path) {
    return SplitLines(FromUtf8(ReadBytes(path)));
}

// Quotes inside the text are not escaped. The output is compared as a whole and not parsed back,
// so it just has to make blanks and empty texts visible.
std::string Quoted(const Text& text) {
    return "\"" + ToUtf8(text) + "\"";
}

// An empty list gives the bare word none, while a list holding one empty text gives "", so the
// golden files tell no fields from an empty field.
std::string Joined(const std::vector<Text>& texts) {
    if (texts.empty()) return "none";
    std::string out;
    for (size_t i = 0; i < texts.size(); ++i)
        out += (i > 0 ? "," : "") + Quoted(texts[i]);
    return out;
}

// What a model holds, one property per line, for the golden model.txt files: the texts as
// written and, after "=", the values the builder reads (at a base height of 18).
std::string Describe(const ElementModel& m) {
    const char* brackets = m.brackets == ElementModel::Brackets::None       ? "none"
                           : m.brackets == ElementModel::Brackets::Unclosed ? "unclosed"
                                                                            : "closed";
    const std::string_view typeName = ElementTypeName(m.type);
    std::string out = "type " +
                      (typeName.empty() ? std::string("invalid") : std::string(typeName)) +
                      " text " + Quoted(m.typeText) + " brackets " + brackets + " own " +
                      std::to_string(m.ownFieldsWritten) + "\n";
    const ElementLayout layout = KindOf(m.type).layout;
    if (layout.name) out += "name " + Quoted(m.name) + "\n";
    if (layout.position) {
        out += "position " + Joined({m.position.begin(), m.position.end()}) + " = " +
               std::to_string(m.Top()) + "," + std::to_string(m.Left()) + "," +
               std::to_string(m.Width(18)) + "," + std::to_string(m.Height(18)) + "\n";
    }
    if (layout.caption) out += "caption " + Quoted(m.caption) + "\n";
    if (layout.fileName) out += "file " + Quoted(m.fileName) + "\n";
    if (layout.values) out += "values " + Quoted(m.values) + " = " + Joined(m.SplitValues()) + "\n";
    if (layout.value) out += "value " + Quoted(m.value) + "\n";
    if (!m.styles.empty() || layout.styles != ElementLayout::Styles::None)
        out += "styles " + Joined(m.styles) + " = " + Joined(m.StyleFieldsRead()) + "\n";
    if (!m.tail.empty()) out += "tail " + Quoted(m.tail) + "\n";
    return out;
}

std::vector<fs::path> CaseFolders() {
    std::vector<fs::path> folders;
    for (const fs::directory_entry& entry : fs::directory_iterator(FixtureRoot()))
        if (entry.is_directory()) folders.push_back(entry.path());
    // Directory iteration has no fixed order. Sorting makes the tests visit the folders alike on
    // every machine.
    std::sort(folders.begin(), folders.end());
    return folders;
}

// Set GROVANE_UPDATE_GOLDEN=1 to rewrite model.txt from what the parser gives; review the
// difference before committing it.
bool UpdatingGolden() {
    const char* update = std::getenv("GROVANE_UPDATE_GOLDEN");
    return update != nullptr && std::string(update) == "1";
}

TEST(ElementModel, EveryGoldenDescriptionIsWrittenBackByteForByte) {
    size_t cases = 0;
    for (const fs::path& folder : CaseFolders()) {
        // A folder may hold elements.txt, script.gvc or both; this test takes those with the first
        // and the script test those with the second.
        if (!fs::exists(folder / "elements.txt")) continue;
        SCOPED_TRACE(folder.filename().string());
        ++cases;
        std::string described;
        for (const Text& description : LinesOf(folder / "elements.txt")) {
            const ElementModel model = ParseElement(description);
            EXPECT_EQ(ToUtf8(WriteElement(model)), ToUtf8(description));
            // A model that reads differently from its text would build something else.
            EXPECT_EQ(ToUtf8(WriteElement(model.AsRead())), ToUtf8(description));
            // Source line, its description, then a blank line: the layout of model.txt. A change
            // of this layout or of Describe means rewriting the golden files.
            described += "> " + ToUtf8(description) + "\n" + Describe(model) + "\n";
        }
        // Writing comes before the comparison, so an updating run passes this check by
        // construction; the byte-for-byte checks above still apply to it.
        if (UpdatingGolden()) WriteBytes(folder / "model.txt", described);
        EXPECT_EQ(described, ReadBytes(folder / "model.txt"));
    }
    // Without a lower bound the test would pass when the loop finds no folder to check.
    EXPECT_GE(cases, 5u) << "the golden folders were not found under " << FixtureRoot();
}

TEST(ElementModel, TypesAndFieldListsAreFoundAsTheBuilderHasAlwaysFoundThem) {
    // The type is the text before the first "(", upper-cased and selected by where it first
    // occurs in the packed type string; the field list lies between the first "(" and the
    // last ")".
    const struct {
        const char* description;
        ElementType type;
        const char* fields;
    } cases[] = {
        {"TEXT(a;(b);c)", ElementType::Label, "a;(b);c"},
        {"TEXT(a;b", ElementType::Label, ""},
        {"TEXT", ElementType::Label, ""},
        {"text)(a", ElementType::Invalid, ""},  // the type word is "TEXT)"
        {"POPUP(a;b|c)", ElementType::Popup, "a;b|c"},
        {"BUTTON(B1;;;;;;)", ElementType::Button, "B1;;;;;;"},
        {"STYLE(S1;Arial;10;B;WHITE;DKBLUE;S2;;8;IC)", ElementType::Style,
         "S1;Arial;10;B;WHITE;DKBLUE;S2;;8;IC"},
        {"(X)", ElementType::Invalid, "X"},
        {"DLGTYPE(;NOMIN)", ElementType::DlgType, ";NOMIN"},
        {"BUT(x)", ElementType::Button, "x"},
        {"b(x)", ElementType::Button, "x"},
        {"EDITEXT(x)", ElementType::Edit, "x"},
        {"TEX(x)", ElementType::Label, "x"},
        {"PROG(x)", ElementType::Progress, "x"},
        {"PROGRESSTATUS(x)", ElementType::Progress, "x"},
        {"POPUP(x)", ElementType::Popup, "x"},
        {"DLG(x)", ElementType::DlgType, "x"},
        {"S(x)", ElementType::Style, "x"},
        {"C(x)", ElementType::Check, "x"},
        {"STATUS(x)", ElementType::Status, "x"},
        {"combo(x)", ElementType::Combo, "x"},
        {"TASKICON(x)", ElementType::TaskIcon, "x"},
        {"BITMAPOPUP(x)", ElementType::Bitmap, "x"},
        {"T(x)", ElementType::Invalid, "x"},
        {"E(x)", ElementType::Invalid, "x"},
        {"ICON(x)", ElementType::Invalid, "x"},
        {"UTTON(x)", ElementType::Invalid, "x"},
        {"TEXT (x)", ElementType::Invalid, "x"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.description);
        const ElementModel model = ParseElement(FromUtf8(c.description));
        EXPECT_EQ(model.type, c.type);
        EXPECT_EQ(ToUtf8(model.FieldList()), c.fields);
    }
}

TEST(ElementModel, ALongFieldListIsReadCutAfterItsFirstField) {
    // After the first field the rest of the list is cut to 1024 characters.
    const Text x2000(2000, U'x');
    // 10;10;;; takes 8 of the 1024 characters, so 1016 of the 2000 x are left for the value and
    // ;S1 falls behind the cut. ParseElement itself keeps the whole text; AsRead applies the cut,
    // so writing loses nothing.
    const Text description = U"TEXT(T1;10;10;;;" + x2000 + U";S1)";
    const ElementModel model = ParseElement(description);
    EXPECT_EQ(WriteElement(model), description);
    EXPECT_EQ(model.value.size(), 2000u);
    const ElementModel read = model.AsRead();
    EXPECT_EQ(read.value.size(), 1024u - 8);
    EXPECT_TRUE(read.styles.empty());

    // The cut can land in the height, leaving no caption at all.
    const ElementModel height = ParseElement(U"TEXT(T1;10;10;;" + x2000 + U";Hello)").AsRead();
    EXPECT_EQ(height.position[3].size(), 1024u - 7);  // after "10;10;;"
    EXPECT_EQ(height.Height(18), 18);                 // not a number: the default
    EXPECT_EQ(height.value, U"");

    // The first field itself is never cut.
    const ElementModel name = ParseElement(U"STYLE(" + x2000 + U";Arial)").AsRead();
    EXPECT_EQ(name.name.size(), 2000u);
    EXPECT_EQ(name.styles, std::vector<Text>{U"Arial"});
}

TEST(ElementModel, EditedModelsWriteTheirFields) {
    struct Case {
        const char* description;
        void (*edit)(ElementModel&);
        const char* written;
    } cases[] = {
        // An own field set past the ones written adds the empty fields before it.
        {"BUTTON(B1)", [](ElementModel& m) { m.caption = U"Go"; }, "BUTTON(B1;;;;;Go)"},
        {"BUTTON", [](ElementModel& m) { m.name = U"B1"; }, "BUTTON(B1)"},
        {"TEXT(T1)", [](ElementModel& m) { m.styles = {U"S1"}; }, "TEXT(T1;;;;;;S1)"},
        {"RADIO(R1;10;10)", [](ElementModel& m) { m.values = U"a|b"; }, "RADIO(R1;10;10;;;;a|b)"},
        {"POPUP(A)", [](ElementModel& m) { m.values = U"A;x|B"; }, "POPUP(A;x|B)"},
        {"TASKICON(T1)", [](ElementModel& m) { m.value = U"tip"; }, "TASKICON(T1;;tip)"},
        // Compact writes as the dialog editor writes a changed element.
        {"TEXT(T1;10;10;;;Hi;;)", [](ElementModel& m) { m.Compact(); }, "TEXT(T1;10;10;;;Hi)"},
        {"CHECK(;;;;;;;;)", [](ElementModel& m) { m.Compact(); }, "CHECK()"},
        {"BUTTON(B1;;;;;;)x", [](ElementModel& m) { m.Compact(); }, "BUTTON(B1)"},
        {"DLGTYPE", [](ElementModel& m) { m.Compact(); }, "DLGTYPE()"},
        {"EDIT(E1;10;10;;;;PASSWORD;;)", [](ElementModel& m) { m.Compact(); },
         "EDIT(E1;10;10;;;;PASSWORD)"},
        // Clearing a field in the middle keeps the fields after it in their places.
        {"CHECK(C1;10;10;;;Tick;1)", [](ElementModel& m) { m.caption.clear(); },
         "CHECK(C1;10;10;;;;1)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.description);
        // The starting model comes from parsing, so the written result also depends on how many
        // fields the source text had. BUTTON(B1) has one, and a caption in the sixth field needs
        // five semicolons, with the four position fields between them staying empty.
        ElementModel model = ParseElement(FromUtf8(c.description));
        c.edit(model);
        const Text written = WriteElement(model);
        EXPECT_EQ(ToUtf8(written), c.written);
        // What was written parses into the same fields.
        EXPECT_EQ(ParseElement(written).FieldList(), model.FieldList());
    }
}

TEST(ElementModel, LayoutsAndKeywordsPerType) {
    EXPECT_EQ(KindOf(ElementType::Radio).layout.OwnFieldCount(), 8);
    EXPECT_EQ(KindOf(ElementType::Status).layout.OwnFieldCount(), 2);
    EXPECT_EQ(KindOf(ElementType::TaskIcon).layout.styles, ElementLayout::Styles::None);
    EXPECT_EQ(KindOf(ElementType::Button).layout.styles, ElementLayout::Styles::First);
    EXPECT_EQ(KindOf(ElementType::Invalid).layout.OwnFieldCount(), 0);
    using Words = std::vector<std::string_view>;
    const auto offered = [](ElementType type) {
        const auto words = KindOf(type).offeredStyles;
        return Words(words.begin(), words.end());
    };
    EXPECT_EQ(offered(ElementType::Combo), (Words{"SORTED", "CLICK", "EXIT", "LIST"}));
    EXPECT_EQ(offered(ElementType::Bitmap), (Words{"CLICK", "HAND", "CROSS", "STRETCH"}));
    EXPECT_EQ(offered(ElementType::DlgType),
              (Words{"DRAGDROP", "NOSYS", "NOMIN", "ONTOP", "SAVEPOS", "SMALLCAP"}));
    EXPECT_TRUE(offered(ElementType::Button).empty());

    // The computed tables select by where a word first occurs.
    const struct {
        const char* word;
        bool found;
        DialogOption option;
    } options[] = {{"DRAGDROP", true, DialogOption::DragDrop},
                   {"NOM", true, DialogOption::NoMin},
                   {"SMALLCAP", true, DialogOption::SmallCap},
                   {"SAVE", true, DialogOption::SavePos},
                   {"S", false, {}},
                   {"SYS", false, {}},
                   {"DROP", false, {}},
                   {"", false, {}}};
    for (const auto& o : options) {
        DialogOption option{};
        EXPECT_EQ(kDialogOptions.Find(Ascii(o.word), option), o.found) << o.word;
        if (o.found) {
            EXPECT_EQ(option, o.option) << o.word;
        }
    }
    BitmapStyle style{};
    EXPECT_TRUE(kBitmapStyles.Find(U"STR", style));
    EXPECT_EQ(style, BitmapStyle::Stretch);
    EXPECT_FALSE(kBitmapStyles.Find(U"S", style));  // first found inside CROSS
}

// --- Whole descriptions in script lines ---

TEST(DialogDescription, GoldenScriptsAreReadAndWrittenBackInPlace) {
    size_t cases = 0;
    for (const fs::path& folder : CaseFolders()) {
        if (!fs::exists(folder / "script.gvc")) continue;
        SCOPED_TRACE(folder.filename().string());
        ++cases;
        std::vector<Text> script = LinesOf(folder / "script.gvc");
        size_t caret = 0;
        // If no line describes a dialog, caret ends at script.size(), which ReadDialogLines
        // answers with no value; the ASSERT then stops before taken is dereferenced.
        while (caret < script.size() && !DescribesDialog(script[caret]))
            ++caret;
        const std::optional<DialogLines> taken = ReadDialogLines(script, caret);
        ASSERT_TRUE(taken.has_value());
        const DialogModel model = ParseDialog(taken->lines);
        const std::vector<Text> written = WriteDialogScriptLines(model);
        // The lines taken are removed by their old count before the new ones go in at the same
        // index, because the writer may give another number of lines. The lines around them have
        // to stay as they were, as the comparison covers the whole script.
        script.erase(script.begin() + std::ptrdiff_t(taken->firstLine),
                     script.begin() + std::ptrdiff_t(taken->firstLine + taken->lines.size()));
        script.insert(script.begin() + std::ptrdiff_t(taken->firstLine), written.begin(),
                      written.end());
        std::string out;
        for (const Text& line : script)
            out += ToUtf8(line) + "\n";
        EXPECT_EQ(out, ReadBytes(folder / "written.gvc"));
    }
    EXPECT_GE(cases, 2u);
}

std::vector<Text> Lines(std::initializer_list<const char*> lines) {
    std::vector<Text> out;
    for (const char* line : lines)
        out.push_back(FromUtf8(line));
    return out;
}

TEST(DialogDescription, ReadsTheDescriptionAtTheCaretWithoutExpandingIt) {
    const std::vector<Text> script = Lines({
        "REM DIALOG CREATE,Not,-1,0,1,1,-",     // 0: a comment, not a dialog
        "  dialog  create,One,-1,0,240,160,-",  // 1
        "    BUTTON(B1;10;10;;;%A),-",          // 2
        "REM in between, -",                    // 3: taken, as the run would read it
        "TEXT(T1)",                             // 4: the last one
        "BUTTON(B2),-",                         // 5: after the description
        "DIALOG CREATE,Two,-1,0,240,160,-",     // 6
        "BUTTON(B3),-",                         // 7
        "",                                     // 8: an empty line ends the taking
        "TEXT(T3)",                             // 9
        "DIALOG SET,T1,x",                      // 10
        "DIALOGCREATE,Three,-1,0,1,1,-",        // 11
        "  TEXT(T4),-",                         // 12: the script's last line
    });
    const struct {
        size_t caret;
        bool found;
        // Expected lines have lost their indent but keep inner blanks, as in "dialog  create", and
        // %A stays unexpanded.
        std::vector<const char*> lines;
    } cases[] = {
        {0, false, {}},
        {1,
         true,
         {"dialog  create,One,-1,0,240,160,-", "BUTTON(B1;10;10;;;%A),-", "REM in between, -",
          "TEXT(T1)"}},
        {2, false, {}},  // a continuation line describes no dialog of its own
        {6, true, {"DIALOG CREATE,Two,-1,0,240,160,-", "BUTTON(B3),-"}},
        {10, false, {}},
        {11, true, {"DIALOGCREATE,Three,-1,0,1,1,-", "TEXT(T4),-"}},
        {13, false, {}},  // past the end
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.caret);
        const std::optional<DialogLines> taken = ReadDialogLines(script, c.caret);
        ASSERT_EQ(taken.has_value(), c.found);
        if (!taken) continue;
        EXPECT_EQ(taken->firstLine, c.caret);
        std::vector<std::string> lines;
        for (const Text& line : taken->lines)
            lines.push_back(ToUtf8(line));
        EXPECT_EQ(lines, std::vector<std::string>(c.lines.begin(), c.lines.end()));
    }
}

TEST(DialogDescription, WhichLinesBeginADialog) {
    const struct {
        // The two long rows sit on either side of the limit. 25 blanks and CREATE fill characters
        // 7 to 37 exactly, 31 in all, so the word is seen whole; with 30 blanks just its C is
        // within reach.
        std::string line;
        bool dialog;
    } cases[] = {
        {"DIALOG CREATE,T", true},
        {"dialog create", true},
        {"DIALOG     CREATE,T", true},
        {"\tDIALOG CREATE,T", true},
        {"DIALOGCREATE,T", true},
        {"DIALOG CREATED", true},  // six characters compared
        {"DIALOX CREATE", true},   // only five characters of the word are compared
        {"DIALOG SET,T1,CREATE", false},
        {"DIALOG", false},
        {"DIAL CREATE", false},
        {"REM DIALOG CREATE", false},
        {"", false},
        // Characters 7 to 37 are trimmed before CREATE is looked for.
        {"DIALOG" + std::string(30, ' ') + "CREATE", false},
        {"DIALOG" + std::string(25, ' ') + "CREATE", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DescribesDialog(FromUtf8(c.line)), c.dialog) << '"' << c.line << '"';
}

TEST(DialogDescription, SplitsParametersAsTheDialogEditorDoes) {
    const DialogModel model = ParseDialog(Lines({
        "DIALOG CREATE,\"A, title\",-1,0,300,200,BUTTON(B1;10;10;;;\"x, (y\"),-",
        "TEXT(T1;40;10;;;a,b) , , EDIT(E1),-",
        "-",
        "BUTTON(B2)-",
        "LIST(L1)",
    }));
    // The title keeps its quotes, so it can be written back as it was, and the comma within them
    // does not end the parameter.
    EXPECT_EQ(model.title, U"\"A, title\"");
    EXPECT_EQ(model.Top(), -1);
    EXPECT_TRUE(model.Centred());
    EXPECT_EQ(model.Width(), 300);
    EXPECT_FALSE(model.embeddedExpression);
    std::vector<std::string> elements;
    // Commas inside quotes or brackets belong to the element, as in a,b. The blank parameter in ")
    // , ," and the line holding just a dash add no element. In BUTTON(B2)- no comma comes before
    // the dash, so it is not a continuation mark and stays as text after the bracket.
    for (const ElementModel& e : model.elements)
        elements.push_back(ToUtf8(WriteElement(e)));
    // A line that ends without the mark still leads on to the lines taken after it.
    EXPECT_EQ(elements,
              (std::vector<std::string>{"BUTTON(B1;10;10;;;\"x, (y\")", "TEXT(T1;40;10;;;a,b)",
                                        "EDIT(E1)", "BUTTON(B2)-", "LIST(L1)"}));
}

TEST(DialogDescription, ANewDialogAndOneWithoutElements) {
    // No lines at all give a usable model, with the title, centred place and size of a new dialog.
    const DialogModel fresh = ParseDialog({});
    EXPECT_EQ(WriteDialog(fresh), Lines({"DIALOG CREATE,Title,-1,0,240,160"}));
    EXPECT_EQ(fresh.Width(), 240);
    EXPECT_EQ(fresh.Height(), 160);

    const DialogModel bare = ParseDialog(Lines({"DIALOG CREATE,Test,5,6"}));
    EXPECT_EQ(bare.Top(), 5);
    EXPECT_EQ(bare.Width(), 240);  // empty: the default
    // Width reads as 240 but was never written, so writing gives two empty fields for the missing
    // width and height and not the defaults.
    EXPECT_EQ(WriteDialog(bare), Lines({"DIALOG CREATE,Test,5,6,,"}));

    DialogModel model = ParseDialog(Lines(
        {"DIALOG CREATE,Test,-1,0,200,150,-", "BUTTON(B1;10;10),-", "TEXT(T1;40;10;;;Hello)"}));
    EXPECT_EQ(WriteDialog(model), Lines({"DIALOG CREATE,Test,-1,0,200,150,-", "BUTTON(B1;10;10),-",
                                         "TEXT(T1;40;10;;;Hello)"}));
    EXPECT_EQ(WriteDialogScriptLines(model),
              Lines({"DIALOG CREATE,Test,-1,0,200,150,-", "  BUTTON(B1;10;10),-",
                     "  TEXT(T1;40;10;;;Hello)"}));
    model.elements.clear();
    // With no element following, the first line must lose its ,- mark; otherwise the next line of
    // the script would be taken into the dialog.
    EXPECT_EQ(WriteDialogScriptLines(model), Lines({"DIALOG CREATE,Test,-1,0,200,150"}));

    // The flag is set wherever the expression stands: a variable in the title, or a function call
    // within an element. The plain dialog in the splitting test keeps it false.
    EXPECT_TRUE(ParseDialog(Lines({"DIALOG CREATE,%A,-1,0,1,1"})).embeddedExpression);
    EXPECT_TRUE(
        ParseDialog(Lines({"DIALOG CREATE,T,-1,0,1,1,TEXT(T1;;;;;@upper(a))"})).embeddedExpression);
}

TEST(DialogDescription, MalformedDescriptionsReadBackAsTheyWereWritten) {
    // Each case: the lines, and what the first write gives (which the second must repeat).
    const struct {
        std::vector<const char*> lines;
        std::vector<const char*> written;
    } cases[] = {
        // An unclosed quote or bracket does not swallow the continuation mark after it.
        {{"DIALOG CREATE,T,-1,0,200,100,-", "TEXT(T1;;;;;\"a),-", "BUTTON(B1)"},
         {"DIALOG CREATE,T,-1,0,200,100,-", "TEXT(T1;;;;;\"a),-", "BUTTON(B1)"}},
        {{"DIALOG CREATE,T,-1,0,200,100,-", "TEXT(T1;;;;;(a,-", "BUTTON(B1)"},
         {"DIALOG CREATE,T,-1,0,200,100,-", "TEXT(T1;;;;;(a,-", "BUTTON(B1)"}},
        // An unpaired quote is a character; a paired one keeps its commas.
        {{"DIALOG CREATE,T,-1,0,200,100,TEXT(a\"b),BUTTON(c\"d),EDIT(e\"f)"},
         {"DIALOG CREATE,T,-1,0,200,100,-", "TEXT(a\"b),BUTTON(c\"d),-", "EDIT(e\"f)"}},
        {{"DIALOG CREATE,\"T,-1,0,200,100"},  // the title's quote is unpaired
         {"DIALOG CREATE,\"T,-1,0,200,100"}},
        // A bracket in the title: the geometry is still the geometry, as in the run.
        {{"DIALOG CREATE,Hello (world,-1,0,200,100,-", "BUTTON(B1)"},
         {"DIALOG CREATE,Hello (world,-1,0,200,100,-", "BUTTON(B1)"}},
        // A short DIALOG CREATE line: the run reads "-" as the top (centred) and the rest of
        // the geometry as empty; the next line holds elements, not geometry.
        {{"DIALOG CREATE,T,-", "BUTTON(B1)"}, {"DIALOG CREATE,T,-,,,,-", "BUTTON(B1)"}},
        {{"DIALOG CREATE,T,1,2,3,-"}, {"DIALOG CREATE,T,1,2,3,-,"}},
        // A stray "-," and marks of their own among the elements are no elements.
        {{"DIALOG CREATE,T,-1,0,200,100,-,", "BUTTON(B1),-", "-", "TEXT(T1),-,-"},
         {"DIALOG CREATE,T,-1,0,200,100,-", "BUTTON(B1),-", "TEXT(T1)"}},
        {{"DIALOG CREATE,T,-1,0,200,100,-", "A,-,B"},
         {"DIALOG CREATE,T,-1,0,200,100,-", "A,-", "B"}},
        // An element that ends with "-", last: the line after it is not taken.
        {{"DIALOG CREATE,T,-1,0,200,100,-", "BUTTON(B1;10-"},
         {"DIALOG CREATE,T,-1,0,200,100,-", "BUTTON(B1;10-,"}},
        {{"DIALOG CREATE,T,-1,0,200,100,-", "TEXT(T1;(a,"},
         {"DIALOG CREATE,T,-1,0,200,100,-", "TEXT(T1;(a"}},
    };
    for (const auto& c : cases) {
        std::vector<Text> lines;
        for (const char* line : c.lines)
            lines.push_back(FromUtf8(line));
        SCOPED_TRACE(ToUtf8(lines[0]) + (lines.size() > 1 ? " / " + ToUtf8(lines[1]) : ""));
        const std::vector<Text> written = WriteDialog(ParseDialog(lines));
        std::vector<std::string> got;
        for (const Text& line : written)
            got.push_back(ToUtf8(line));
        EXPECT_EQ(got, std::vector<std::string>(c.written.begin(), c.written.end()));
        EXPECT_EQ(DialogRoundTripFault(lines), "");
        EXPECT_EQ(WriteDialog(ParseDialog(written)), written);
    }
    // Found by the fuzz target: a carriage return inside a line.
    EXPECT_EQ(DialogRoundTripFault(SplitLines(FromUtf8(
                  "rem\nDIALOG CREATE,Crlf,10,10,200,10-,\r0\n  BUTTON(B1;10;10)\r\nexit\r\n"))),
              "");
    // The golden scripts hold too.
    for (const fs::path& folder : CaseFolders())
        for (const char* name : {"script.gvc", "elements.txt"})
            if (fs::exists(folder / name)) {
                EXPECT_EQ(DialogRoundTripFault(LinesOf(folder / name)), "") << folder / name;
            }
}

}  // namespace
