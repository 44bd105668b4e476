// Tests of the built-in text table: lookups, language switching and the table's shape.
#include "core/base/text_table.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string_view>
#include <utility>
#include <vector>

namespace app {
namespace {

// Restores the language a test found, so that tests stay independent of each other.
class LanguageGuard {
public:
    LanguageGuard() : saved_(Language()) {}
    ~LanguageGuard() { SetLanguage(saved_); }
    LanguageGuard(const LanguageGuard&) = delete;
    LanguageGuard& operator=(const LanguageGuard&) = delete;

private:
    int saved_;
};

TEST(TextTable, EnglishUntilSetAndSwitchesLanguage) {
    LanguageGuard guard;
    // Runs before any other test in this file changes the language (and every test restores it).
    EXPECT_EQ(Language(), English);
    EXPECT_EQ(Text(MessageGroup, 1244), "Search aborted !");
    SetLanguage(German);
    EXPECT_EQ(Text(MessageGroup, 1244), "Suche abgebrochen !");
    SetLanguage(English);
    EXPECT_EQ(Text(MessageGroup, 1244), "Search aborted !");
}

TEST(TextTable, MissingEntryGivesEmptyText) {
    EXPECT_FALSE(HasText(MessageGroup, 1));
    EXPECT_TRUE(Text(MessageGroup, 1).empty());
    EXPECT_TRUE(Text(4711, CaptionItem).empty());
    // An item of one group is not found under another.
    EXPECT_TRUE(HasText(1162, 113));
    EXPECT_FALSE(HasText(115, 1244));
    // OK buttons have no entry.
    EXPECT_FALSE(HasText(139, 1));
    EXPECT_FALSE(HasText(1162, 1));
}

TEST(TextTable, SetLanguageClamps) {
    LanguageGuard guard;
    SetLanguage(7);
    EXPECT_EQ(Language(), English);
    SetLanguage(-3);
    EXPECT_EQ(Language(), German);
    SetLanguage(HighestLanguage + 1);
    EXPECT_EQ(Language(), HighestLanguage);
}

TEST(TextTable, NoPairTwiceAndNoEmptyText) {
    std::set<std::pair<int, int>> seen;
    for (std::size_t i = 0; i < TextEntryCount(); ++i) {
        const TextEntry& e = TextEntries()[i];
        EXPECT_TRUE(seen.insert({e.group, e.item}).second)
            << "(" << e.group << ", " << e.item << ") occurs twice";
        EXPECT_FALSE(e.german.empty()) << e.group << ", " << e.item;
        EXPECT_FALSE(e.english.empty()) << e.group << ", " << e.item;
    }
}

TEST(TextTable, GroupsAreContiguousInFixedOrderWithTheirCounts) {
    std::vector<int> order;
    std::map<int, int> counts;
    for (std::size_t i = 0; i < TextEntryCount(); ++i) {
        const int group = TextEntries()[i].group;
        if (order.empty() || order.back() != group) order.push_back(group);
        ++counts[group];
    }
    // Each group appearing exactly once in `order` also proves the groups are not split.
    EXPECT_EQ(order,
              (std::vector<int>{139, 115, MessageGroup, ColorSlotGroup, 125, 225, 1162, 3022}));
    EXPECT_EQ(counts,
              (std::map<int, int>{{139, 8},
                                  {115, 12},
                                  {MessageGroup, 49},  // with the two code page refusals,
                                  {ColorSlotGroup, 15},
                                  {125, 17},  // with the search threads and the text encoding
                                  {225, 9},
                                  {1162, 25},
                                  {3022, 11}}));
    EXPECT_EQ(TextEntryCount(), 146u);
    for (int slot = 0; slot <= 14; ++slot) EXPECT_TRUE(HasText(ColorSlotGroup, slot)) << slot;
}

TEST(TextTable, NextTextOfGroupWalksGroupInTableOrderAndEnds) {
    LanguageGuard guard;
    SetLanguage(English);
    std::size_t cursor = 0;
    std::vector<int> items;
    std::optional<GroupText> first;
    while (auto next = NextTextOfGroup(115, cursor)) {
        if (!first) first = next;
        items.push_back(next->item);
        EXPECT_EQ(next->text, Text(115, next->item));
    }
    EXPECT_EQ(items,
              (std::vector<int>{CaptionItem, 211, 212, 113, 109, 111, 110, 253, 116, 122, 151, 2}));
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(first->text, "Deltrove V2.0");
    // Once past the group's last entry the walk stays ended.
    EXPECT_FALSE(NextTextOfGroup(115, cursor).has_value());
    std::size_t beyond = TextEntryCount();
    EXPECT_FALSE(NextTextOfGroup(115, beyond).has_value());
    std::size_t none = 0;
    EXPECT_FALSE(NextTextOfGroup(4711, none).has_value());
}

TEST(TextTable, NextTextOfGroupAnswersInCurrentLanguage) {
    LanguageGuard guard;
    SetLanguage(German);
    std::size_t cursor = 0;
    const auto caption = NextTextOfGroup(139, cursor);
    ASSERT_TRUE(caption.has_value());
    EXPECT_EQ(caption->item, CaptionItem);
    EXPECT_EQ(caption->text, "Verzeichnis auswählen");
    EXPECT_EQ(cursor, 1u);  // the picker's caption is the table's first entry
}

TEST(TextTable, ExactTextsKeepBlanksAndMnemonics) {
    LanguageGuard guard;
    SetLanguage(English);
    EXPECT_EQ(Text(1162, 113), "Searchpath    : ");
    EXPECT_EQ(Text(1162, 211), "Filepattern   : ");
    EXPECT_EQ(Text(MessageGroup, 1245), "Search finished ! (");
    EXPECT_EQ(Text(MessageGroup, 1255), "Search on ' ");
    EXPECT_EQ(Text(ColorSlotGroup, 1), " '' : Directories");
    EXPECT_EQ(Text(125, 258), "   low");
    EXPECT_EQ(Text(115, 111), "Se&arch whole Computer");
    SetLanguage(German);
    EXPECT_EQ(Text(1162, 113), "Suchpfad  : ");
    EXPECT_EQ(Text(1162, 290), " Ausgabe auf ... ");
    EXPECT_EQ(Text(ColorSlotGroup, 12), " '' : Kommentare   ");
    EXPECT_EQ(Text(MessageGroup, 1217), "Größe");
}

TEST(TextTable, TextsAreSpelledAsTheyAreMeant) {
    LanguageGuard guard;
    // The mended slips of the table, in the language each was in.
    const struct {
        int language, group, item;
        const char* text;
    } mended[] = {
        {German, 125, 252, "Syntax-Highlighting verwenden"},
        {German, 125, 256, "Namen, Texte und Pfade speichern "},
        {German, MessageGroup, 1250, "Bitte geben Sie ein Dateinamensmuster an !"},
        {English, ColorSlotGroup, 14, " '' : Textmarkings"},
    };
    for (const auto& entry : mended) {
        SetLanguage(entry.language);
        EXPECT_EQ(Text(entry.group, entry.item), entry.text) << entry.group << "/" << entry.item;
    }
    // A comma inside a text is followed by a blank in both languages.
    for (std::size_t i = 0; i < TextEntryCount(); ++i) {
        const TextEntry& entry = TextEntries()[i];
        for (const std::string_view text :
             {std::string_view(entry.german), std::string_view(entry.english)}) {
            for (std::size_t at = text.find(','); at != std::string_view::npos;
                 at = text.find(',', at + 1))
                EXPECT_TRUE(at + 1 == text.size() || text[at + 1] == ' ') << text;
        }
    }
}

}  // namespace
TEST(TextTable, TabCaptionsComeFromStringResourcesByTheStoredLanguage) {
    // Whatever the table's language, the caption follows the language asked for.
    app::SetLanguage(app::English);
    EXPECT_EQ(app::ResourceString(app::CaptionResourceFor(1212, app::German)), "Allgemein");
    EXPECT_EQ(app::ResourceString(app::CaptionResourceFor(1214, app::German)), "Farben");
    app::SetLanguage(app::German);
    EXPECT_EQ(app::ResourceString(app::CaptionResourceFor(1212, app::English)), "General");
    EXPECT_EQ(app::ResourceString(app::CaptionResourceFor(1214, app::English)), "Colors");
    EXPECT_TRUE(app::ResourceString(1216).empty());
    app::SetLanguage(app::English);
}

}  // namespace app
