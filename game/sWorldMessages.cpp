// Parsers of the world data messages other than the map: own planets (2,3), the planets of one
// star (2,7), one alliance entry (3,3), the three fleet lists (5,3), (5,5), (5,7) and the probes
// in flight (5,11).
//
// Records are separated by the byte 1 and fields by the byte 7, except (2,3), which uses ";"
// and ":". Every record, the last included, is followed by its separator: of the N pieces of a
// split, pieces 1..N-1 are records and the text after the last separator is ignored. A list is
// rebuilt with N elements, entry 0 included; an entry whose record is skipped stays all zero.
// A field that should be a number and is not one reads as 0, like an empty field.
#include "game/sGameUnit.h"

#include <string>       // Required for: std::string
#include <string_view>  // Required for: std::string_view (records and fields as views of the text)
#include <utility>      // Required for: std::swap
#include <vector>       // Required for: std::vector

#include "data/sDataUnit.h"
#include "game/sWorldModel.h"
#include "net/sMessageLog.h"

namespace {

constexpr char kRecordSep = '\x01';
constexpr char kFieldSep = '\x07';

// Field k of a split, empty when the record has fewer fields.
const std::string& Field(const TSepRec& rec, int k) {
    static const std::string empty;
    return k >= 1 && k <= rec.Count && k < static_cast<int>(rec.Items.size()) ? rec.Items[k] : empty;
}

// A decimal integer with an optional minus sign, nothing else; anything else reads as 0. A number
// wider than 32 bits keeps its low-order bits, as a narrow target field does.
int32_t Number(const std::string& text) {
    size_t i = text.size() > 1 && text[0] == '-' ? 1 : 0;
    if (i == text.size()) return 0;
    uint32_t value = 0;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c < '0' || c > '9') return 0;
        value = value * 10u + static_cast<uint32_t>(c - '0');
    }
    if (text[0] == '-') value = 0u - value;
    return static_cast<int32_t>(value);
}

int32_t NumberField(const TSepRec& rec, int k) { return Number(Field(rec, k)); }

// The current TimeStamp plus a number of seconds, rounded into a stored time.
int32_t StampIn(int32_t seconds) { return RoundEven(static_cast<double>(TimeStamp()) + seconds); }

template <class Fleet>
void FillMovingFleet(Fleet& f, const TSepRec& rec) {
    f.Id = NumberField(rec, 1);
    f.Aux2 = static_cast<uint8_t>(NumberField(rec, 2));
    f.Mission = static_cast<uint8_t>(NumberField(rec, 3));
    f.From.Number = NumberField(rec, 4);
    f.From.Sub = static_cast<uint8_t>(NumberField(rec, 5));
    f.From.Name = Field(rec, 6);
    f.From.X = NumberField(rec, 7);
    f.From.Y = NumberField(rec, 8);
    f.Dest.Number = NumberField(rec, 9);
    f.Dest.Sub = static_cast<uint8_t>(NumberField(rec, 10));
    f.Dest.Name = Field(rec, 11);
    f.Dest.X = NumberField(rec, 12);
    f.Dest.Y = NumberField(rec, 13);
    if (!Field(rec, 14).empty() && !Field(rec, 15).empty()) {
        f.Remaining = NumberField(rec, 14);
        f.Duration = NumberField(rec, 15);
        f.ArrivalStamp = StampIn(f.Remaining);
    }
    f.Text16 = Field(rec, 16);
}

void FillField17(sFlote_Own_List& f, const TSepRec& rec) { f.Text17 = Field(rec, 17); }
void FillField17(sFlote_An_List& f, const TSepRec& rec) { f.Aux17 = NumberField(rec, 17); }

// The records of a text: the pieces each followed by a separator, at most cap of them, as views
// into the text. A list past its cap is cut there and logged once, so neither the parse nor the
// frame grows with what the server sends; nothing is copied for a record not kept.
std::vector<std::string_view> Records(std::string_view text, char separator, int cap) {
    std::vector<std::string_view> records;
    size_t from = 0;
    for (;;) {
        const size_t at = text.find(separator, from);
        if (at == std::string_view::npos) break;
        if (static_cast<int>(records.size()) == cap) {
            ReportMessage("more than %d entries in %zu bytes of text; the first %d kept", cap, text.size(), cap);
            break;
        }
        records.push_back(text.substr(from, at - from));
        from = at + 1;
    }
    return records;
}

// The text before the first separator (all of it when there is none): the first record, which
// (2,7) and (3,3) read even when no separator follows it.
std::string_view FirstPiece(std::string_view text, char separator) { return text.substr(0, text.find(separator)); }

// (5,3) and (5,5): the table is built apart and swapped in under FleetLock, so a reader sees the
// old list or the new one, and a failure part way leaves the old one.
// list picks the table out of FleetTables, so the swap is an access the lock check sees.
template <class Fleet, class Pick>
void ApplyMovingFleets(const std::string& text, Pick list) {
    const std::vector<std::string_view> records = Records(text, kRecordSep, kListEntryCap);
    TSepRec fields;
    std::vector<Fleet> fresh(records.size() + 1);
    int skipped = 0;
    for (size_t r = 1; r <= records.size(); ++r) {
        SplitFirstFields(records[r - 1], kFieldSep, 17, fields);
        if (fields.Count < 17) {
            ++skipped;
            continue;
        }
        FillMovingFleet(fresh[r], fields);
        FillField17(fresh[r], fields);
    }
    {
        LockGuard guard(FleetLock);
        std::swap(list(FleetTables), fresh);
    }
    if (skipped > 0)
        ReportMessage("%d of %zu fleet records have fewer than 17 fields, left empty", skipped, records.size());
}

// The planet records of one star into its slots; the caller holds MapLock. Returns how many
// records named a slot outside 1..5 and were skipped.
int FillPlanetsLocked(sStarRec& rec, const std::vector<std::string_view>& records, TSepRec& fields) {
    rec.Known = true;
    rec.PlanetsKnown = true;
    for (sPlanetSlot& slot : rec.Slots) slot.Present = false;

    int outside = 0;
    for (const std::string_view record : records) {
        SplitFirstFields(record, kFieldSep, 15, fields);
        const int32_t b = NumberField(fields, 2);
        if (b < 1 || b > 5) {
            ++outside;
            continue;
        }
        sPlanetSlot& slot = rec.Slots[b - 1];
        slot.Aux3 = static_cast<uint8_t>(NumberField(fields, 3));
        slot.Atmosphere = static_cast<uint8_t>(NumberField(fields, 4));
        slot.Temperature = static_cast<int8_t>(NumberField(fields, 5));
        slot.Amount = NumberField(fields, 6);
        slot.Owner.Assign(Field(fields, 7));
        slot.Rating = NumberField(fields, 8);
        slot.Badge = static_cast<uint16_t>(NumberField(fields, 9));
        slot.Alliance = static_cast<uint16_t>(NumberField(fields, 10));
        slot.WarRating = static_cast<uint16_t>(NumberField(fields, 11));
        slot.Aux14 = static_cast<uint8_t>(NumberField(fields, 14));
        slot.Aux15 = static_cast<uint8_t>(NumberField(fields, 15));
        slot.Present = true;
    }
    return outside;
}

// Runs a parser body so that nothing it raises (out of memory) reaches the dispatcher; the
// lock guards inside have released their locks by then.
template <class Body>
void Guarded(Body body) {
    try {
        body();
    } catch (const std::exception& e) {
        ReportMessage("dropped: its parser failed (%s)", e.what());
    } catch (...) {
        ReportMessage("dropped: its parser failed");
    }
}

}  // namespace

void ApplyOwnPlanets(const std::string& text) {
    Guarded([&] {
        const std::vector<std::string_view> records = Records(text, ';', kListEntryCap);
        TSepRec fields;
        std::vector<sOwnPlanet> fresh(records.size() + 1);
        for (size_t r = 1; r <= records.size(); ++r) {
            SplitFirstFields(records[r - 1], ':', 3, fields);
            fresh[r].StarNumber = static_cast<uint16_t>(NumberField(fields, 1));
            fresh[r].Aux2 = static_cast<uint8_t>(NumberField(fields, 2));
            fresh[r].Name.Assign(Field(fields, 3));
            fresh[r].StarIndex = 0;
        }
        LockGuard guard(MapLock);
        std::swap(MapTables.OwnPlanets, fresh);
        LinkOwnPlanetsLocked();
    });
}

void ApplyPlanetList(const std::string& text) {
    if (text.empty()) return;
    Guarded([&] {
        const std::vector<std::string_view> records = Records(text, kRecordSep, kPlanetRecordCap);
        TSepRec fields;
        SplitFirstFields(FirstPiece(text, kRecordSep), kFieldSep, 1, fields);
        const int32_t number = NumberField(fields, 1);
        bool noTable = false;
        int star = 0;  // a star that is not found collects the list in entry 0, never shown
        int outside = 0;
        {
            LockGuard guard(MapLock);
            noTable = MapTables.Stars.empty();  // not even entry 0
            if (!noTable) {
                for (int i = 1; i <= HighIndex(MapTables.Stars); ++i)
                    if (MapTables.Stars[i].Number == number) star = i;
                outside = FillPlanetsLocked(MapTables.Stars[star], records, fields);
            }
        }
        // Reported once the lock is given back.
        if (noTable) {
            ReportMessage("dropped: no map to hold it");
        } else if (star == 0) {
            ReportMessage("star %d is not in the map, its planets are not shown", number);
        } else if (outside > 0) {
            ReportMessage("%d of %zu planet records have a slot outside 1..5, skipped", outside, records.size());
        }
    });
}

void ApplyAlliance(const std::string& text) {
    if (text.empty()) return;
    Guarded([&] {
        TSepRec fields;
        SplitFirstFields(FirstPiece(text, kRecordSep), kFieldSep, 6, fields);
        const int32_t n = NumberField(fields, 1);
        if (fields.Count < 6) {
            ReportMessage("dropped: the alliance record has %d fields, 6 needed", fields.Count);
            return;
        }
        if (n < 1 || n > kAllianceCount) {
            ReportMessage("dropped: alliance number %d outside 1..%d", n, kAllianceCount);
            return;
        }
        const int32_t stamp = StampIn(0);
        LockGuard guard(MapLock);
        sAllianceRec& entry = MapTables.Alliances[n];
        entry.Aux2.Assign(Field(fields, 2));
        entry.Aux3 = static_cast<uint8_t>(NumberField(fields, 3));
        entry.Aux4 = static_cast<uint16_t>(NumberField(fields, 4));
        entry.Name.Assign(Field(fields, 5));
        entry.Stamp = stamp;
    });
}

void ApplyOwnFleets(const std::string& text) {
    Guarded([&] {
        ApplyMovingFleets<sFlote_Own_List>(
            text, [](sFleetTables & t) -> auto& { return t.FloteOwnList; });
    });
}

void ApplyAnFleets(const std::string& text) {
    Guarded([&] {
        ApplyMovingFleets<sFlote_An_List>(
            text, [](sFleetTables & t) -> auto& { return t.FloteAnList; });
    });
}

void ApplyStandingFleets(const std::string& text) {
    Guarded([&] {
        const std::vector<std::string_view> records = Records(text, kRecordSep, kListEntryCap);
        TSepRec fields;
        std::vector<sFlote_Dr_List> fresh(records.size() + 1);
        for (size_t r = 1; r <= records.size(); ++r) {
            SplitFirstFields(records[r - 1], kFieldSep, 7, fields);
            sFlote_Dr_List& f = fresh[r];
            f.Id = NumberField(fields, 1);
            f.Aux2 = static_cast<uint8_t>(NumberField(fields, 2));
            f.X = NumberField(fields, 3);
            f.Y = NumberField(fields, 4);
            f.Name = Field(fields, 5);
            f.Aux6 = NumberField(fields, 6);
            f.Aux7 = NumberField(fields, 7);
        }
        LockGuard guard(FleetLock);
        std::swap(FleetTables.FloteDrList, fresh);
    });
}

void ApplyZondes(const std::string& text) {
    Guarded([&] {
        const std::vector<std::string_view> records = Records(text, kRecordSep, kListEntryCap);
        TSepRec fields;
        std::vector<sZondeRoute> fresh(records.size() + 1);
        for (size_t r = 1; r <= records.size(); ++r) {
            SplitFirstFields(records[r - 1], kFieldSep, 9, fields);
            sZondeRoute& z = fresh[r];
            z.FromX = NumberField(fields, 1);
            z.FromY = NumberField(fields, 2);
            z.ToX = NumberField(fields, 3);
            z.ToY = NumberField(fields, 4);
            z.ArrivalStamp = StampIn(NumberField(fields, 9));
        }
        LockGuard guard(FleetLock);
        std::swap(FleetTables.Zondes, fresh);
    });
}
