// Field splitter: cuts a text at every occurrence of one separator byte, or only its first fields.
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

void SplitFirstFields(std::string_view record, char separator, int keep, TSepRec& fields) {
    fields.Items.resize(1);
    size_t from = 0;
    while (static_cast<int>(fields.Items.size()) <= keep) {
        const size_t at = record.find(separator, from);
        fields.Items.emplace_back(
            record.substr(from, at == std::string_view::npos ? std::string_view::npos : at - from));
        if (at == std::string_view::npos) break;
        from = at + 1;
    }
    fields.Count = static_cast<int32_t>(fields.Items.size() - 1);
    fields.Items[0] = std::to_string(fields.Count);
}
