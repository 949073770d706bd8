// Field splitter: cuts a text at every occurrence of one separator byte.
#include "data/sDataUnit.h"

void SplitBySeparator(const std::string& text, char separator, TSepRec& result) {
    // First pass: the separator positions, bracketed by the start and one past the end.
    std::vector<size_t> cuts;
    cuts.push_back(0);
    for (size_t p = 0; p < text.size(); ++p)
        if (text[p] == separator) cuts.push_back(p + 1);
    cuts.push_back(text.size() + 1);

    // Second pass: the bytes strictly between consecutive cuts, empty fields included.
    result.Count = static_cast<int32_t>(cuts.size() - 1);
    result.Items.assign(cuts.size(), std::string());
    result.Items[0] = std::to_string(result.Count);
    for (size_t k = 1; k < cuts.size(); ++k) result.Items[k].assign(text, cuts[k - 1], cuts[k] - cuts[k - 1] - 1);
}
