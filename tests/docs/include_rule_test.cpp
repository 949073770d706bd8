// The include rule: every `#include` of the product's folders against the table "Who may include
// whom" of docs/architecture.md, which is the rule itself, read here rather than copied.
#include <gtest/gtest.h>

#include <filesystem>  // Required for: walking the tree
#include <fstream>     // Required for: std::ifstream
#include <regex>       // Required for: reading an include line
#include <set>         // Required for: std::set
#include <sstream>     // Required for: std::istringstream
#include <string>      // Required for: std::string
#include <vector>      // Required for: std::vector

namespace include_rule_test {

namespace fs = std::filesystem;

// Reads the table of allowed includes from docs/architecture.md and holds the source tree against
// it, so that a change of the rule is made in the document. ReadRules turns the rows into
// sIncludeRule values, RuleFor picks the row for a file, and Forbidden answers with an empty text
// or the reason for a refusal. One test looks for folders without a row, one reads each quoted
// include of the product's sources, and one puts fixed pairs of paths to the same table. The
// tree's top folder comes from the macro KESTRAVA_SOURCE_DIR.
const fs::path kSourceDir = KESTRAVA_SOURCE_DIR;

// One row: the folders a file below the pattern may include (its own top folder always), or
// single files of other folders.
struct sIncludeRule {
    std::string pattern;  // "net/", "platform/*/main/"
    // Folder names without a slash, such as "net", or full paths such as "net/sFraming.h". Empty
    // when the row says "nothing".
    std::vector<std::string> allowed;
};

std::string Trim(const std::string& text) {
    // The backtick is trimmed together with the blanks because folders may be written as code in
    // the document: "`net/`" is read as "net/". A cell with nothing else in it gives an empty
    // text.
    const auto first = text.find_first_not_of(" \t`");
    if (first == std::string::npos) return "";
    const auto last = text.find_last_not_of(" \t`");
    return text.substr(first, last - first + 1);
}

// Expects a row that starts with '|', which ReadRules has checked. A row "| net/ | data, config |"
// gives the two cells "net/" and "data, config"; the closing '|' does not add an empty third one.
std::vector<std::string> Cells(const std::string& row) {
    std::vector<std::string> cells;
    std::string cell;
    std::istringstream in(row.substr(1));  // past the leading '|'
    while (std::getline(in, cell, '|')) cells.push_back(Trim(cell));
    return cells;
}

// Walks the document line by line, skipping to the section and then to its first table. If the
// file cannot be opened, the loop does not run and the result is empty, so the tests first require
// at least 10 rows.
std::vector<sIncludeRule> ReadRules() {
    std::ifstream doc(kSourceDir / "docs" / "architecture.md");
    std::vector<sIncludeRule> rules;
    std::string line;
    bool inSection = false, inTable = false;
    while (std::getline(doc, line)) {
        if (line.rfind("## ", 0) == 0) {
            if (inSection) break;
            inSection = line == "## Who may include whom";
            continue;
        }
        if (!inSection) continue;
        if (line.rfind("|", 0) != 0) {
            if (inTable) break;  // the first table of the section only
            continue;
        }
        inTable = true;
        const std::vector<std::string> cells = Cells(line);
        // Leaves out the heading row and the dashes below it, which would otherwise become rules
        // with the patterns "folder" and "---".
        if (cells.size() < 2 || cells[0] == "folder" || cells[0].rfind("---", 0) == 0) continue;
        sIncludeRule rule{cells[0], {}};
        if (cells[1] != "nothing") {
            std::istringstream list(cells[1]);
            std::string entry;
            while (std::getline(list, entry, ',')) rule.allowed.push_back(Trim(entry));
        }
        rules.push_back(rule);
    }
    return rules;
}

// A path without a slash is returned whole, because find then gives npos and substr takes
// everything.
std::string TopFolder(const std::string& path) { return path.substr(0, path.find('/')); }

// Whether the file lies below the pattern, whose '*' stands for one folder name.
bool InPattern(const std::string& file, const std::string& pattern) {
    size_t f = 0;
    for (size_t p = 0; p < pattern.size(); ++p) {
        if (pattern[p] == '*') {
            while (f < file.size() && file[f] != '/') ++f;
        } else if (f >= file.size() || file[f++] != pattern[p]) {
            return false;
        }
    }
    return true;
}

const sIncludeRule* RuleFor(const std::vector<sIncludeRule>& rules, const std::string& file) {
    const sIncludeRule* best = nullptr;
    for (const sIncludeRule& rule : rules) {
        if (InPattern(file, rule.pattern) && (best == nullptr || rule.pattern.size() > best->pattern.size()))
            best = &rule;
    }
    return best;
}

std::set<std::string> ProductFolders(const std::vector<sIncludeRule>& rules) {
    std::set<std::string> folders;
    for (const sIncludeRule& rule : rules) folders.insert(TopFolder(rule.pattern));
    return folders;
}

// Empty when `file` (a path from the top of the tree) may include `included`; otherwise why not.
std::string Forbidden(const std::vector<sIncludeRule>& rules, const std::string& file, const std::string& included) {
    const std::string target = TopFolder(included);
    // An include without a folder, or from a folder that the table does not name, is outside the
    // rule and passes before any row is looked up.
    if (included.find('/') == std::string::npos || ProductFolders(rules).count(target) == 0) return "";
    const sIncludeRule* rule = RuleFor(rules, file);
    if (rule == nullptr) return "no row of the table covers " + file;
    if (target == TopFolder(file)) return "";
    for (const std::string& entry : rule->allowed) {
        // Entries are compared whole, as a folder or as one file. That is how server/ can be given
        // "net/sFraming.h" while "net/sNetTread.h" is still refused.
        if (entry == target || entry == included) return "";
    }
    std::string list;
    for (const std::string& entry : rule->allowed) list += (list.empty() ? "" : ", ") + entry;
    return rule->pattern + " may include only " + (list.empty() ? "nothing" : list);
}

bool IsSource(const fs::path& path) {
    const std::string ext = path.extension().string();
    return ext == ".cpp" || ext == ".h" || ext == ".c" || ext == ".hpp";
}

// Checks the other direction: a new top folder with sources must be given a row, since the walk
// over includes starts from the table and would not visit it.
TEST(IncludeRule, TheDocumentHasARowForEveryProductFolder) {
    const std::vector<sIncludeRule> rules = ReadRules();
    ASSERT_GE(rules.size(), 10u) << "the table of docs/architecture.md was not found or not read";
    const std::set<std::string> folders = ProductFolders(rules);
    // The folders with sources that are not the product's: its tests, benchmarks and art tools.
    const std::set<std::string> notProduct = {"tests", "bench", "tools"};
    for (const fs::directory_entry& entry : fs::directory_iterator(kSourceDir)) {
        const std::string name = entry.path().filename().string();
        // Skips plain files, hidden folders and folders whose name starts with "build", besides
        // the three named above.
        if (!entry.is_directory() || name[0] == '.' || name.rfind("build", 0) == 0 || notProduct.count(name)) continue;
        bool hasSource = false;
        for (const fs::directory_entry& file : fs::recursive_directory_iterator(entry.path()))
            hasSource = hasSource || (file.is_regular_file() && IsSource(file.path()));
        if (hasSource) {
            EXPECT_TRUE(folders.count(name)) << name << "/ has sources but no row in the table";
        }
    }
}

TEST(IncludeRule, EveryIncludeOfTheProductIsAllowedByTheDocument) {
    const std::vector<sIncludeRule> rules = ReadRules();
    ASSERT_GE(rules.size(), 10u) << "the table of docs/architecture.md was not found or not read";
    // Takes only includes in quotes, so system headers in angle brackets are not checked, and only
    // where the '#' is the first thing on the line after blanks. The first group holds the path
    // between the quotes.
    const std::regex include(R"(^\s*#\s*include\s*"([^"]+)\")");
    // Faults are gathered and reported once at the end, so a single run lists every forbidden
    // include with its file and line.
    std::string faults;
    int filesRead = 0;
    for (const std::string& folder : ProductFolders(rules)) {
        ASSERT_TRUE(fs::is_directory(kSourceDir / folder)) << folder << "/ is in the table but not in the tree";
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(kSourceDir / folder)) {
            if (!entry.is_regular_file() || !IsSource(entry.path())) continue;
            ++filesRead;
            // The generic form uses forward slashes on every platform, as the patterns and the
            // include paths do.
            const std::string file = fs::relative(entry.path(), kSourceDir).generic_string();
            std::ifstream in(entry.path());
            std::string line;
            for (int number = 1; std::getline(in, line); ++number) {
                std::smatch match;
                if (!std::regex_search(line, match, include)) continue;
                const std::string why = Forbidden(rules, file, match[1]);
                if (!why.empty())
                    faults +=
                        file + ":" + std::to_string(number) + ": #include \"" + match[1].str() + "\": " + why + "\n";
            }
        }
    }
    // Without a lower limit a walk that found no sources would pass, since there would be no
    // faults either.
    EXPECT_GT(filesRead, 50) << "the product's sources were not found under " << kSourceDir;
    EXPECT_TRUE(faults.empty()) << faults;
}

// The includes that once ran back up, and a few the rule allows, read against the same table.
TEST(IncludeRule, RefusesWhatRunsBackUpAndAllowsWhatGoesDown) {
    const std::vector<sIncludeRule> rules = ReadRules();
    ASSERT_GE(rules.size(), 10u) << "the table of docs/architecture.md was not found or not read";
    struct Case {
        const char* file;
        const char* included;
        bool allowed;
    };
    // Pairs of paths passed on as text, so the files named here are not opened. The two rows with
    // "app/sKestrava.h" differ only in the including file: below platform/sdl/ it is refused and
    // below platform/sdl/main/ allowed, which shows that the more exact row is chosen.
    const Case cases[] = {
        {"net/sDispatch.cpp", "game/sProgramState.h", false},
        {"net/sDispatch.cpp", "dialogs/uMapSearchBox.h", false},
        {"net/sDispatch.cpp", "dialogs/uSendZonde.h", false},
        {"net/sDispatch.cpp", "game/sGameUnit.h", false},
        {"net/sDispatch.cpp", "game/sWorldModel.h", false},
        {"gfx/uGLDrive.cpp", "dialogs/uLoginForm.h", false},
        {"gfx/uGLDrive.cpp", "dialogs/uMapSearchBox.h", false},
        {"gfx/uGLDrive.cpp", "dialogs/uMsgBoxs.h", false},
        {"gfx/uGLDrive.cpp", "dialogs/uSendZonde.h", false},
        {"gfx/uGLDrive.cpp", "map/sMapUnit.h", false},
        {"gfx/uInputRouter.cpp", "dialogs/uLoginForm.h", false},
        {"gfx/uInputRouter.cpp", "dialogs/uMapSearchBox.h", false},
        {"gfx/uInputRouter.cpp", "dialogs/uSendZonde.h", false},
        {"gfx/uInputRouter.cpp", "map/sMapUnit.h", false},
        {"map/sMapView.cpp", "dialogs/uMapSearchBox.h", false},
        {"map/sMapView.cpp", "platform/platform.h", false},
        {"server/sServer.cpp", "net/sNetTread.h", false},
        {"platform/sdl/sdl_platform.cpp", "app/sKestrava.h", false},
        {"data/sDataUnit.cpp", "config/sSettings.h", false},
        {"gfx/uGLDrive.cpp", "game/sWorldModel.h", true},
        {"map/sMapView.cpp", "platform/gl.h", true},
        {"server/sServer.cpp", "net/sFraming.h", true},
        {"platform/sdl/main/main.cpp", "app/sKestrava.h", true},
        {"platform/sdl/main/main.cpp", "platform/platform.h", true},
        {"app/sWiring.cpp", "dialogs/uSendZonde.h", true},
        {"net/sDispatch.cpp", "net/sFraming.h", true},
    };
    for (const Case& c : cases) {
        const std::string why = Forbidden(rules, c.file, c.included);
        EXPECT_EQ(why.empty(), c.allowed) << c.file << " including " << c.included << ": " << why;
    }
}

}  // namespace include_rule_test
