// SPDX-License-Identifier: MIT
// Guards functions/list_items.cpp and its use in functions/numbered_list.cpp: edits at
// both ends and in the middle keep the items and their order, through the free room at
// the front, its growth and its release, and the compaction of the UTF-8 buffer; every
// character comes back; a sorted list's batches of additions end in the order of adding
// them one by one.
#include <gtest/gtest.h>

#include <QChar>
#include <QCollator>
#include <QLocale>
#include <QString>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "functions/list_items.h"
#include "functions/numbered_list.h"
#include "functions/text_file_lines.h"

namespace {

Text Numbered(int n) {
    return Ascii("item" + std::to_string(n));
}

void ExpectSame(const ListItems& items, const std::vector<Text>& model, int step) {
    ASSERT_EQ(items.Size(), model.size()) << "after step " << step;
    for (size_t i = 0; i < model.size(); ++i)
        ASSERT_EQ(items.Item(i), model[i]) << "item " << i << " after step " << step;
}

// Random edits, weighted towards the ends where the free room is made and used, against
// a plain vector doing the same.
TEST(ListItemsTest, RandomEditsAtBothEndsMatchAPlainVector) {
    std::mt19937 random(20240611);
    ListItems items;
    std::vector<Text> model;
    int next = 0;
    for (int step = 0; step < 20000; ++step) {
        const int kind = int(random() % 10);
        const size_t size = model.size();
        // 0..2 front, 3..5 back, 6..7 middle; deletions when the dice say so or the list
        // has grown large, so that it empties and refills several times.
        const bool erase = size > 0 && (random() % 2 == 0 || size > 600);
        size_t at = kind < 3 ? 0 : kind < 6 ? size : size_t(random() % (size + 1));
        if (erase) {
            if (at >= size) at = size - 1;
            items.Erase(at);
            model.erase(model.begin() + ptrdiff_t(at));
        } else if (kind == 9) {
            items.PushBack(Numbered(next));
            model.push_back(Numbered(next++));
        } else if (kind == 8 && size > 0) {
            // Replacing leaves the old bytes unused until the buffer is compacted.
            at = size_t(random() % size);
            items.Set(at, Numbered(next) + Numbered(next));
            model[at] = Numbered(next) + Numbered(next);
            ++next;
        } else {
            items.Insert(at, Numbered(next));
            model.insert(model.begin() + ptrdiff_t(at), Numbered(next++));
        }
        if (step % 97 == 0) ExpectSame(items, model, step);
    }
    ExpectSame(items, model, -1);
    // Taken out whole, the items are the same sequence.
    EXPECT_EQ(items.TakeAll(), model);
    EXPECT_TRUE(items.Empty());
}

// Items are kept as UTF-8, but every character a text can hold comes back: a lone
// surrogate, values beyond U+10FFFF, NUL, and the longest sequences.
TEST(ListItemsTest, EveryCharacterComesBackAsItWent) {
    const std::vector<Text> texts = {
        Text(),
        U"plain ASCII text longer than eight bytes",
        U"Gr\u00fc\u00dfe \u20ac \U0001F600",
        Text(1, char32_t(0xD800)) + U"lone surrogates" + Text(1, char32_t(0xDFFF)),
        Text{char32_t(0x110000), char32_t(0x1FFFFF), char32_t(0x200000), char32_t(0x3FFFFFF),
             char32_t(0x4000000), char32_t(0x7FFFFFFF)},
        Text(U"nul\0inside", 11),
        Text{char32_t(0x7F), char32_t(0x80), char32_t(0x7FF), char32_t(0x800), char32_t(0xFFFF),
             char32_t(0x10000), char32_t(0x10FFFF)},
    };
    ListItems items;
    for (const Text& text : texts)
        items.PushBack(text);
    items.Insert(1, texts[3]);
    items.Set(0, texts[4]);
    std::vector<Text> expected = texts;
    expected.insert(expected.begin() + 1, texts[3]);
    expected[0] = texts[4];
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(items.Item(i), expected[i]) << "item " << i;
    EXPECT_EQ(items.TakeAll(), expected);
}

TEST(ListItemsTest, EmptyingFromTheFrontAndRefillingKeepsOrder) {
    ListItems items;
    for (int i = 0; i < 1000; ++i)
        items.PushBack(Numbered(i));
    for (int i = 0; i < 999; ++i)
        items.Erase(0);
    ASSERT_EQ(items.Size(), 1u);
    EXPECT_EQ(items.Item(0), Numbered(999));
    items.Erase(0);
    EXPECT_TRUE(items.Empty());
    for (int i = 0; i < 40; ++i)
        items.Insert(0, Numbered(i));
    ASSERT_EQ(items.Size(), 40u);
    for (size_t i = 0; i < 40; ++i)
        EXPECT_EQ(items.Item(i), Numbered(39 - int(i)));
}

// The list's cursor is a plain number that a deletion leaves alone; items deleted at the
// front leave the following items under it, in order.
TEST(ListItemsTest, DeletingAtTheFrontOfANumberedListKeepsItemsAndCursor) {
    NumberedList list(false);
    std::vector<Text> items;
    for (int i = 0; i < 5000; ++i)
        items.push_back(Numbered(i));
    list.AddAll(std::move(items));
    list.SetCursor(0);
    for (int i = 0; i < 4900; ++i)
        ASSERT_TRUE(list.Remove(0));
    EXPECT_EQ(list.Cursor(), 0);
    ASSERT_EQ(list.Count(), 100);
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(list.Item(i), Numbered(4900 + i));
    list.SetCursor(3);
    ASSERT_TRUE(list.Remove(0));
    EXPECT_EQ(list.Cursor(), 3);
    EXPECT_EQ(list.Item(3), Numbered(4904));
    EXPECT_FALSE(list.Remove(99));
    ASSERT_TRUE(list.Insert(0, U"first"));
    EXPECT_EQ(list.Item(0), U"first");
    EXPECT_EQ(list.Item(1), Numbered(4901));
}

// A sorted list places pending additions into the store after front deletions.
TEST(ListItemsTest, SortedAdditionsAfterFrontDeletionsGoInTheirPlaces) {
    NumberedList list(true);
    for (const char* text : {"d", "b", "f", "a", "c", "e", "h", "g"})
        list.Add(Ascii(text));
    ASSERT_EQ(list.Count(), 8);
    ASSERT_TRUE(list.Remove(0));  // a
    ASSERT_TRUE(list.Remove(0));  // b
    for (const char* text : {"a", "C", "z", "bb"})
        list.Add(Ascii(text));
    std::vector<Text> seen;
    for (int i = 0; i < list.Count(); ++i)
        seen.push_back(list.Item(i));
    const std::vector<Text> expected = {U"a", U"bb", U"c", U"d", U"e", U"f", U"g", U"h", U"z"};
    EXPECT_EQ(seen, expected);
}

// The order of a sorted list as it is defined, one comparison at a time: outside the C
// locale the case-insensitive collator's, then the case-folded texts' UTF-16 code units.
int DefinedOrder(const Text& a, const Text& b) {
    static const QLocale locale = QLocale::system();
    if (locale.language() != QLocale::C) {
        if (a.empty() || b.empty()) {
            if (a.empty() != b.empty()) return a.empty() ? -1 : 1;
        } else {
            static const QCollator collator = [] {
                QCollator c(locale);
                c.setCaseSensitivity(Qt::CaseInsensitive);
                return c;
            }();
            const int order =
                collator.sortKey(ToQString(a)).compare(collator.sortKey(ToQString(b)));
            if (order != 0) return order;
        }
    }
    auto folded = [](const Text& text) {
        QString out;
        for (char32_t c : text) {
            const char32_t f =
                c < 0x80 ? (c >= U'A' && c <= U'Z' ? c + 32 : c) : QChar::toCaseFolded(c);
            if (f < 0x10000) {
                out.append(QChar(char16_t(f)));
            } else {
                out.append(QChar(QChar::highSurrogate(f)));
                out.append(QChar(QChar::lowSurrogate(f)));
            }
        }
        return out;
    };
    return QString::compare(folded(a), folded(b), Qt::CaseSensitive);
}

// Adding one by one: each text goes where it belongs unless an equal one is there.
void AddInOrder(std::vector<Text>& model, const Text& text) {
    const auto at = std::lower_bound(
        model.begin(), model.end(), text,
        [](const Text& held, const Text& added) { return DefinedOrder(held, added) < 0; });
    if (at == model.end() || DefinedOrder(*at, text) != 0) model.insert(at, text);
}

// Additions to a sorted list in batches of every size (into an empty list, a handful
// into a long one, many merged at once), read and edited between them, give what adding
// each text one by one in the defined order gives. The texts share long starts, differ in
// case, ASCII and not, and hold characters whose UTF-16 order is not their code point
// order, ones that fold onto ASCII, NUL, a lone surrogate and a value beyond U+10FFFF.
TEST(SortedListTest, BatchesOfAdditionsEqualAddingOneByOneInTheDefinedOrder) {
    if (std::getenv("GROVANE_EXPECT_COLLATION") != nullptr) {
        ASSERT_NE(QLocale::system().language(), QLocale::C);
    }
    const std::vector<Text> starts = {
        U"",          U"Key", U"key10000", U"KEY10000", U"abcdefghijklmnop", U"ABCDEFGHIJKLMNOP",
        U"\u00c4rger"};
    const std::vector<char32_t> pieces = {
        U'a',      U'A',      U'b',          U'Z',          U'z',          U'@',      U'[',
        U'`',      U'{',      U'0',          U'9',          U' ',          U'-',      0x7F,
        0x00,      U'\u00e4', U'\u00c4',     U'\u00df',     U'\u03a3',     U'\u03c3', U'\u03c2',
        U'\uff21', U'\uff41', U'\U0001F600', U'\U00010400', U'\U00010428', U'\u212a', U'k',
        U'K',      0xD800,    0x110000};
    std::mt19937 random(26);
    auto word = [&] {
        Text w = starts[random() % starts.size()];
        for (int n = int(random() % 5); n > 0; --n)
            w.push_back(pieces[random() % pieces.size()]);
        return w;
    };
    NumberedList list(true);
    std::vector<Text> model;
    for (int round = 0; round < 60; ++round) {
        const int kind = int(random() % 6);
        const int count = kind < 2   ? 1 + int(random() % 8)
                          : kind < 4 ? 9 + int(random() % 60)
                                     : 200 + int(random() % 1500);
        std::vector<Text> batch;
        for (int i = 0; i < count; ++i)
            batch.push_back(word());
        for (const Text& text : batch)
            AddInOrder(model, text);
        if (kind == 5) {
            list.AddAll(std::vector<Text>(batch));
        } else {
            for (const Text& text : batch)
                list.Add(text);
        }
        ASSERT_EQ(list.Count(), int(model.size())) << "round " << round;
        for (size_t i = 0; i < model.size(); ++i)
            ASSERT_EQ(list.Item(int(i)), model[i]) << "item " << i << ", round " << round;
        if (round % 7 == 3) {
            const int at = int(random() % model.size());
            ASSERT_TRUE(list.Remove(at));
            model.erase(model.begin() + at);
        }
    }
    EXPECT_GT(model.size(), 2000u);
}

// A file loaded into a sorted list is sorted as its lines added one by one would be.
TEST(SortedListTest, LoadedLinesAreSortedAndUnique) {
    const std::vector<Text> lines = {U"beta", U"Alpha", U"\u00e4", U"alpha", U"",
                                     U"Beta", U"gamma", U"\u00c4", U""};
    Utf8Lines utf8;
    for (const Text& line : lines) {
        const uint64_t at = utf8.bytes.size();
        AppendUtf8(utf8.bytes, line);
        utf8.spans.push_back({at, uint32_t(utf8.bytes.size() - at)});
        utf8.bytes.push_back('\n');
    }
    NumberedList list(true);
    list.Add(U"kept out");
    list.ReplaceAllLines(std::move(utf8));
    std::vector<Text> model;
    for (const Text& line : lines)
        AddInOrder(model, line);
    std::vector<Text> seen;
    for (int i = 0; i < list.Count(); ++i)
        seen.push_back(list.Item(i));
    EXPECT_EQ(seen, model);
    EXPECT_EQ(seen.size(), 5u);
}

}  // namespace
