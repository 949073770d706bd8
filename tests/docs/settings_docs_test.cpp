// What the player and the operator read about kestrava.ini agrees with the rows the program reads
// it by: docs/settings.md's table is the rows' own, and docs/settings.md's example, the packaged
// kestrava.ini and the README's table name every key once, with its default, and no other.
#include <gtest/gtest.h>

#include <fstream>  // Required for: std::ifstream
#include <map>      // Required for: std::map
#include <sstream>  // Required for: std::istringstream, std::ostringstream
#include <string>   // Required for: std::string
#include <vector>   // Required for: std::vector

#include "config/sSettings.h"

namespace settings_docs_test {

const std::string kSourceDir = KESTRAVA_SOURCE_DIR;

std::string ReadSource(const std::string& name) {
    std::ifstream file(kSourceDir + "/" + name, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

std::string Trim(const std::string& text) {
    const auto first = text.find_first_not_of(" \t`");
    if (first == std::string::npos) return "";
    return text.substr(first, text.find_last_not_of(" \t`") - first + 1);
}

// Each "key = value" line of a kestrava.ini text, comments and blank lines skipped; a key seen
// twice keeps a marker so the test names it.
std::map<std::string, std::string> IniValues(const std::vector<std::string>& lines) {
    std::map<std::string, std::string> values;
    for (const std::string& line : lines) {
        const std::string bare = line.substr(0, line.find('#'));
        const auto eq = bare.find('=');
        if (eq == std::string::npos) continue;
        const std::string key = Trim(bare.substr(0, eq));
        values[key] = values.count(key) ? "(given twice)" : Trim(bare.substr(eq + 1));
    }
    return values;
}

std::map<std::string, std::string> Defaults() {
    std::map<std::string, std::string> defaults;
    for (const sSettingRow& row : SettingRows()) defaults[row.Key] = row.Read(sAppSettings{});
    return defaults;
}

TEST(SettingsDocs, TheDocsTableIsTheRowsTable) {
    const std::vector<std::string> lines = Lines(ReadSource("docs/settings.md"));
    std::string table;
    bool inTable = false;
    for (const std::string& line : lines) {
        if (line.rfind("| Key | Form |", 0) == 0) inTable = true;
        if (!inTable) continue;
        if (line.empty() || line[0] != '|') break;
        table += line + "\n";
    }
    ASSERT_FALSE(table.empty()) << "docs/settings.md has no table headed \"| Key | Form |\"";
    EXPECT_EQ(table, SettingsDocTable()) << "docs/settings.md's table should read, from config/sSettingRows.h:\n"
                                         << SettingsDocTable();
}

TEST(SettingsDocs, EveryIniTextGivesEachKeyItsDefault) {
    // docs/settings.md's example is its first ```ini block.
    std::vector<std::string> example;
    bool inBlock = false;
    for (const std::string& line : Lines(ReadSource("docs/settings.md"))) {
        if (inBlock && line.rfind("```", 0) == 0) break;
        if (inBlock) example.push_back(line);
        if (line == "```ini") inBlock = true;
    }
    ASSERT_FALSE(example.empty()) << "docs/settings.md has no ```ini example";
    const std::map<std::string, std::string> texts[] = {IniValues(example),
                                                        IniValues(Lines(ReadSource("packaging/kestrava.ini")))};
    const char* names[] = {"docs/settings.md's example", "packaging/kestrava.ini"};
    for (int k = 0; k < 2; ++k) EXPECT_EQ(texts[k], Defaults()) << names[k];
}

TEST(SettingsDocs, TheReadmeTableNamesEachKeyWithItsDefault) {
    const std::vector<std::string> lines = Lines(ReadSource("README.md"));
    std::map<std::string, std::string> readme;
    bool inSection = false;
    for (const std::string& line : lines) {
        if (line.rfind("## ", 0) == 0) inSection = line == "## Settings";
        if (!inSection || line.rfind("| `", 0) != 0) continue;
        std::istringstream cells(line.substr(1));
        std::string key, value;
        std::getline(cells, key, '|');
        std::getline(cells, value, '|');
        readme[Trim(key)] = Trim(value);
    }
    ASSERT_FALSE(readme.empty()) << "README.md has no settings table under \"## Settings\"";
    // A secret's default is long and tied to the others: the README sends the reader to the docs.
    std::map<std::string, std::string> expected = Defaults();
    for (const sSettingRow& row : SettingRows())
        if (row.Kind == eSettingKind::Secret) expected[row.Key] = "see docs";
    EXPECT_EQ(readme, expected);
}

}  // namespace settings_docs_test
