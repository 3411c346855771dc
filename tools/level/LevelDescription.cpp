/*
 * Turns JSON text into a checked LevelDescription and gathers complaints along the way instead of
 * stopping at the first. ParseLevelDescription refuses unknown keys, merges the entries of placed
 * pieces into the root's own lists, then reads the header before the lists, because the position
 * checks need the level's length. The readers share one Reader, which appends to the caller's
 * error vector, and a parse succeeds only if that vector did not grow. A reader that meets a fault
 * still hands back a filler value, so the entries after it are checked too. The last functions
 * work on a finished description: they give its layout as a comparable text, the scenery of a skin
 * and the scene name.
 */
#include "LevelDescription.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

namespace Level {
namespace {

using Json = nlohmann::json;

// NPC type numbers the NPC table knows; police is the only type above 8.
constexpr std::array<int, 8> kBystanderTypes = {1, 2, 3, 4, 5, 6, 7, 8};
// Serves as both the default and the sole accepted type of the police list, so an entry there may
// leave out "type".
constexpr int kPoliceType = 101;
// The longest level the camera, fog and scenery are laid out for.
constexpr double kMaxLength = 2000;
// What a piece's entry carries once placed: where it came from, for messages.
constexpr const char* kFromKey = "from piece";
// The lists a description holds and a piece may hold.
constexpr std::array<std::string_view, 9> kListKeys = {"bystanders", "moneyCarriers", "police",
                                                       "pads",       "roads",         "roadBlocks",
                                                       "oilTanks",   "gearWheels",    "vehicles"};

// Descriptions and pieces are both checked against this. A key added to kListKeys is accepted in
// either and merged by PlacePiece, but its entries reach the result only through a reader called
// in ParseLevelDescription.
bool IsListKey(std::string_view key) {
    return std::find(kListKeys.begin(), kListKeys.end(), key) != kListKeys.end();
}

// Keeps a reference to the caller's error vector and so must not outlive it. Faults are recorded,
// not thrown; the value returned beside a fault is a filler that the caller has to discard.
class Reader {
public:
    explicit Reader(std::vector<std::string>& errors) : errors_(errors) {}

    void Fail(const std::string& where, const std::string& what) {
        errors_.push_back(where + ": " + what);
    }

    // An absent key and a malformed value both give nullopt, but only the malformed one leaves an
    // error. Callers can therefore put a default behind value_or without hiding a mistake.
    std::optional<double> Number(const Json& node, const char* key, const std::string& where) {
        const auto it = node.find(key);
        if (it == node.end())
            return std::nullopt;
        if (!it->is_number() || !std::isfinite(it->get<double>())) {
            Fail(where, std::string("\"") + key + "\" is not a number");
            return std::nullopt;
        }
        return it->get<double>();
    }

    // Tests for presence first, because Number stays silent about an absent key. The 0 returned
    // after a fault can trip later checks: a missing "length" also brings the message about its
    // range, and then each z above 0 is reported as outside the track.
    double RequiredNumber(const Json& node, const char* key, const std::string& where) {
        if (!node.contains(key)) {
            Fail(where, std::string("\"") + key + "\" is missing");
            return 0;
        }
        return Number(node, key, where).value_or(0);
    }

    // z along the track and x across it, from "x" or from "lane".
    Spot ReadSpot(const Json& node, const std::string& where, double length) {
        Spot spot;
        spot.z = RequiredNumber(node, "z", where);
        if (spot.z < 0 || spot.z > length)
            Fail(where, "z " + Text(spot.z) + " lies outside the track [0, " + Text(length) + "]");
        // Both are read before either is used, so a malformed one is reported even when the other
        // is fine.
        const std::optional<double> x = Number(node, "x", where);
        const std::optional<double> lane = Number(node, "lane", where);
        if (x && lane)
            Fail(where, "give \"x\" or \"lane\", not both");
        if (lane) {
            // Fractions fail here as well: lane 0.5 equals none of the three values.
            if (*lane != -1 && *lane != 0 && *lane != 1)
                Fail(where, "lane " + Text(*lane) + " is not -1, 0 or 1");
            // Lanes -1, 0 and 1 give x -3, 0 and 3, the middles of three strips 3 units wide. If
            // "x" was given too, the lane wins, which has no effect since that error is already
            // recorded.
            spot.x = *lane * kLaneSpacing;
        } else if (x) {
            spot.x = *x;
        }
        // Tests the derived x, whichever field it came from. Lane 2 gives x 6, beyond 4.5, and so
        // earns this message on top of the one about lanes.
        if (std::abs(spot.x) > kHalfTrackWidth)
            Fail(where, "x " + Text(spot.x) + " lies off the 9-unit track");
        return spot;
    }

    // A missing list is allowed and gives null without an error; a value that is no array, or an
    // array with an entry that is no object, gives null with one. Behind a non-null result each
    // element is an object. The pointer leads into `root`, so it must not be kept across changes
    // to that list.
    const Json* List(const Json& root, const char* key) {
        const auto it = root.find(key);
        if (it == root.end())
            return nullptr;
        if (!it->is_array()) {
            Fail(key, "is not a list");
            return nullptr;
        }
        for (const Json& entry : *it) {
            if (!entry.is_object()) {
                Fail(key, "holds an entry that is not an object");
                return nullptr;
            }
        }
        return &*it;
    }

    static std::string Text(double value) {
        // Whole numbers lose their fraction, 120.0 becoming "120", while 1.5 goes through the JSON
        // writer. The 1e9 bound keeps the cast within the range of long long.
        if (value == std::floor(value) && std::abs(value) < 1e9)
            return std::to_string(static_cast<long long>(value));
        return Json(value).dump();
    }

    // The entry's name in its list, and the piece it came from.
    static std::string Where(const char* list, std::size_t index, const Json& entry) {
        std::string where = std::string(list) + "[" + std::to_string(index) + "]";
        // Gives, for example, "pads[2] (piece 'gate' at z 120)". The index counts in the merged
        // list, where the description's own entries come before those of its pieces.
        if (const auto from = entry.find(kFromKey); from != entry.end() && from->is_string())
            where += " (" + from->get<std::string>() + ")";
        return where;
    }

private:
    std::vector<std::string>& errors_;
};

// The match is exact, so "City" with a capital is refused. `where` serves the messages alone,
// which lets the top-level scenery and skin B's override share this function.
std::optional<Scenery> ParseScenery(const Json& node, Reader& reader, const std::string& where) {
    if (!node.is_string()) {
        reader.Fail(where, "\"scenery\" is not a text");
        return std::nullopt;
    }
    const std::string name = node.get<std::string>();
    if (name == "city")
        return Scenery::City;
    if (name == "park")
        return Scenery::Park;
    if (name == "harbour")
        return Scenery::Harbour;
    reader.Fail(where, "scenery '" + name + "' is not city, park or harbour");
    return std::nullopt;
}

bool IsBystanderType(int type) {
    for (const int known : kBystanderTypes)
        if (known == type)
            return true;
    return false;
}

// The three NPC lists differ only in key, default type and accepted types. `typeAllowed` is a
// plain function pointer, so a lambda passed for it must capture nothing. A faulty entry is still
// added, since the recorded error makes the caller drop the whole description.
std::vector<NpcSpot> ReadNpcs(const Json& root, const char* key, Reader& reader, double length,
                              int defaultType, bool (*typeAllowed)(int), const char* allowedText) {
    std::vector<NpcSpot> npcs;
    const Json* list = reader.List(root, key);
    if (list == nullptr)
        return npcs;
    for (std::size_t i = 0; i < list->size(); ++i) {
        const Json& entry = (*list)[i];
        const std::string where = Reader::Where(key, i, entry);
        NpcSpot npc;
        npc.at = reader.ReadSpot(entry, where, length);
        const double type = reader.Number(entry, "type", where).value_or(defaultType);
        npc.type = static_cast<int>(type);
        // The cast cuts off a fraction and the comparison notices it: 2.5 becomes 2, differs from
        // 2.5 and is refused.
        if (npc.type != type || !typeAllowed(npc.type))
            reader.Fail(where, "type " + Reader::Text(type) + " is not " + allowedText);
        npcs.push_back(npc);
    }
    return npcs;
}

std::vector<Spot> ReadSpots(const Json& root, const char* key, Reader& reader, double length) {
    std::vector<Spot> spots;
    if (const Json* list = reader.List(root, key)) {
        for (std::size_t i = 0; i < list->size(); ++i)
            spots.push_back(reader.ReadSpot((*list)[i], Reader::Where(key, i, (*list)[i]), length));
    }
    return spots;
}

std::vector<RoadSpot> ReadRoads(const Json& root, Reader& reader, double length) {
    std::vector<RoadSpot> roads;
    const Json* list = reader.List(root, "roads");
    if (list == nullptr)
        return roads;
    for (std::size_t i = 0; i < list->size(); ++i) {
        const std::string where = Reader::Where("roads", i, (*list)[i]);
        RoadSpot road;
        road.at = reader.ReadSpot((*list)[i], where, length);
        // Without "length" the stretch keeps the 12 units RoadSpot starts with.
        road.length = reader.Number((*list)[i], "length", where).value_or(road.length);
        // The stretch runs forward from its z. On a level of 230, z 216 with 14 units ends exactly
        // at 230 and passes, while z 220 would end at 234 and is refused.
        if (road.length <= 0 || road.at.z + road.length > length)
            reader.Fail(where, "a stretch of " + Reader::Text(road.length) +
                                   " units must be positive and end on the track");
        roads.push_back(road);
    }
    return roads;
}

// A wheel kills a player on foot, so its swing must leave a gap the player
// can run through beside it.
bool LeavesWayPast(const GearWheelSpot& wheel) {
    // Has to agree with the radius of the sphere collider that Gearwheel in SceneBuilder.cpp puts
    // on the wheel.
    constexpr double kWheelRadius = 1.25;
    constexpr double kPassingWidth = 2;
    // minX and maxX limit the wheel's centre, so the radius widens the swing on both sides. A
    // swing from -4 to -1 leaves 4.5 - 0.25 = 4.25 on the right and passes; one from -2 to 2
    // leaves 1.25 on either side and is refused.
    const double gapLeft = (wheel.minX - kWheelRadius) + kHalfTrackWidth;
    const double gapRight = kHalfTrackWidth - (wheel.maxX + kWheelRadius);
    return gapLeft >= kPassingWidth || gapRight >= kPassingWidth;
}

std::vector<GearWheelSpot> ReadGearWheels(const Json& root, Reader& reader, double length) {
    std::vector<GearWheelSpot> wheels;
    const Json* list = reader.List(root, "gearWheels");
    if (list == nullptr)
        return wheels;
    for (std::size_t i = 0; i < list->size(); ++i) {
        const Json& entry = (*list)[i];
        const std::string where = Reader::Where("gearWheels", i, entry);
        GearWheelSpot wheel;
        // A wheel has a swing instead of one x or lane, so it cannot go through ReadSpot and has
        // its own check of z below.
        wheel.z = reader.RequiredNumber(entry, "z", where);
        wheel.minX = reader.RequiredNumber(entry, "minX", where);
        wheel.maxX = reader.RequiredNumber(entry, "maxX", where);
        if (wheel.z < 0 || wheel.z > length)
            reader.Fail(where, "z " + Reader::Text(wheel.z) + " lies outside the track");
        if (wheel.minX > wheel.maxX)
            reader.Fail(where, "minX lies right of maxX");
        // The way past is judged only when both limits lie on the track, so a limit that is off
        // the track is not reported twice.
        if (std::abs(wheel.minX) > kHalfTrackWidth || std::abs(wheel.maxX) > kHalfTrackWidth)
            reader.Fail(where, "the swing leaves the 9-unit track");
        else if (!LeavesWayPast(wheel))
            reader.Fail(where, "the swing leaves no way past on foot");
        wheels.push_back(wheel);
    }
    return wheels;
}

// A missing type, one that is not text and an unknown word all end in the same message. Vehicles
// have no default type, unlike NPCs: the Car that ReadVehicles fills in merely stands beside a
// recorded error.
std::optional<VehicleKind> ParseVehicleKind(const Json& entry, Reader& reader,
                                            const std::string& where) {
    const auto it = entry.find("type");
    const std::string name = it != entry.end() && it->is_string() ? it->get<std::string>() : "";
    if (name == "car")
        return VehicleKind::Car;
    if (name == "motorcycle")
        return VehicleKind::Motorcycle;
    if (name == "police")
        return VehicleKind::Police;
    reader.Fail(where, "\"type\" is not car, motorcycle or police");
    return std::nullopt;
}

std::vector<VehicleSpot> ReadVehicles(const Json& root, Reader& reader, double length) {
    std::vector<VehicleSpot> vehicles;
    const Json* list = reader.List(root, "vehicles");
    if (list == nullptr)
        return vehicles;
    for (std::size_t i = 0; i < list->size(); ++i) {
        const std::string where = Reader::Where("vehicles", i, (*list)[i]);
        VehicleSpot vehicle;
        vehicle.at = reader.ReadSpot((*list)[i], where, length);
        vehicle.kind = ParseVehicleKind((*list)[i], reader, where).value_or(VehicleKind::Car);
        vehicles.push_back(vehicle);
    }
    return vehicles;
}

void ReadHeader(const Json& root, Reader& reader, LevelDescription& out) {
    const double level = reader.RequiredNumber(root, "level", "level");
    out.level = static_cast<int>(level);
    // 3.5 is cast to 3 and fails the first comparison. Staying below the offset of 1000 keeps the
    // skins apart: skin A scenes use 1 to 999 and skin B scenes 1001 to 1999, so no two share a
    // name.
    if (out.level != level || out.level < 1 || out.level >= kSkinBSceneOffset)
        reader.Fail("level", "the scene number must be a whole number from 1 to 999");
    out.length = reader.RequiredNumber(root, "length", "length");
    if (out.length < 50 || out.length > kMaxLength)
        reader.Fail("length", "must lie between 50 and " + Reader::Text(kMaxLength) + " units");
    // Scenery is optional, and the City set by LevelDescription remains when the key is absent.
    if (const auto it = root.find("scenery"); it != root.end())
        out.scenery = ParseScenery(*it, reader, "scenery").value_or(out.scenery);
    if (const auto it = root.find("skinB"); it != root.end()) {
        if (!it->is_object()) {
            reader.Fail("skinB", "is not an object");
        } else if (const auto scenery = it->find("scenery"); scenery != it->end()) {
            // Stays empty when there is no override, which SceneryFor takes as a sign to use the
            // level's own scenery.
            out.skinB.scenery = ParseScenery(*scenery, reader, "skinB");
        }
    }
}

// A misspelt list would silently leave the level without its objects.
void RejectUnknownKeys(const Json& root, Reader& reader) {
    // "pieces" stands here and not among the list keys, so a piece cannot hold further pieces:
    // ParsePieceLibrary refuses the key.
    static constexpr std::array<std::string_view, 6> kKeys = {"level",  "length",  "scenery",
                                                              "pieces", "comment", "skinB"};
    for (const auto& [key, value] : root.items()) {
        const bool known =
            IsListKey(key) || std::find(kKeys.begin(), kKeys.end(), key) != kKeys.end();
        if (!known)
            reader.Fail(key, "is not a field of a level description");
    }
}

// ---------------------------------------------------------------- pieces

// A piece's entry where the piece is placed: z moved along, and x (or the
// lane, or a wheel's swing) turned over when the piece is mirrored.
Json Placed(Json entry, double z, bool mirror, const std::string& from) {
    // An entry at z 10 in a piece placed at 120 ends up at 130. A missing or mistyped z is left as
    // it is, and the list reader then reports it together with the piece's name.
    if (const auto it = entry.find("z"); it != entry.end() && it->is_number())
        *it = it->get<double>() + z;
    if (mirror) {
        // The middle of the track is x 0, so a change of sign mirrors the entry: lane 1 becomes -1
        // and x 1.5 becomes -1.5.
        for (const char* key : {"x", "lane"})
            if (const auto it = entry.find(key); it != entry.end() && it->is_number())
                *it = -it->get<double>();
        const auto minX = entry.find("minX");
        const auto maxX = entry.find("maxX");
        // Mirroring also swaps the two limits: a swing from -4 to -1 becomes 1 to 4. Negating each
        // in place would leave minX above maxX. The new minX is held in `left` because maxX is
        // overwritten first.
        if (minX != entry.end() && maxX != entry.end() && minX->is_number() && maxX->is_number()) {
            const double left = -maxX->get<double>();
            *maxX = -minX->get<double>();
            *minX = left;
        }
    }
    // Travels with the entry so that Reader::Where can name the piece; the list readers look up
    // only their own fields and pass over this one.
    entry[kFromKey] = from;
    return entry;
}

void PlacePiece(Json& root, const Json& piece, double z, bool mirror, const std::string& from) {
    for (const auto& [key, list] : piece.items()) {
        // Passes over a piece's "comment".
        if (!IsListKey(key) || !list.is_array())
            continue;
        // Creates the list as null when the description has none of its own, and the next step
        // makes it an empty array.
        Json& target = root[key];
        if (target.is_null())
            target = Json::array();
        if (!target.is_array())
            continue;  // reported as the description's own fault
        for (const Json& entry : list)
            target.push_back(Placed(entry, z, mirror, from));
    }
}

// Moves the entries of every placed piece into the description's lists.
void ExpandPieces(Json& root, const PieceLibrary& library, Reader& reader) {
    const Json* placements = reader.List(root, "pieces");
    if (placements == nullptr)
        return;
    // A copy, so that the loop holds no reference into the root that PlacePiece is changing.
    const Json list = *placements;
    for (std::size_t i = 0; i < list.size(); ++i) {
        const Json& placement = list[i];
        const std::string where = Reader::Where("pieces", i, placement);
        const auto name = placement.find("piece");
        if (name == placement.end() || !name->is_string()) {
            reader.Fail(where, "\"piece\" names no piece");
            // Goes on with the next placement, so one run reports every bad one.
            continue;
        }
        const auto piece = library.pieces.find(name->get<std::string>());
        if (piece == library.pieces.end()) {
            reader.Fail(where, "no piece is called '" + name->get<std::string>() + "'");
            continue;
        }
        // Not checked against the track here. The moved entries are, one by one, when their lists
        // are read.
        const double z = reader.RequiredNumber(placement, "z", where);
        const auto mirror = placement.find("mirror");
        if (mirror != placement.end() && !mirror->is_boolean())
            reader.Fail(where, "\"mirror\" is not true or false");
        const bool mirrored =
            mirror != placement.end() && mirror->is_boolean() && mirror->get<bool>();
        const std::string from =
            "piece '" + piece->first + "' at z " + Reader::Text(z) + (mirrored ? ", mirrored" : "");
        // Parsed afresh for each placement. This form of parse throws on malformed text, so a
        // PieceLibrary must hold valid JSON objects, as the one from ParsePieceLibrary does.
        PlacePiece(root, Json::parse(piece->second), z, mirrored, from);
    }
}

}  // namespace

// Checks only the shape of the pieces: objects whose members are known lists or a comment. The
// entries are checked once a piece is placed, since their z and the track's length are unknown
// until then. One faulty piece means no library at all.
std::optional<PieceLibrary> ParsePieceLibrary(std::string_view text,
                                              std::vector<std::string>& errors) {
    const Json root = Json::parse(text, nullptr, /*allow_exceptions=*/false);
    if (root.is_discarded() || !root.is_object()) {
        errors.push_back("the piece library is not a JSON object");
        return std::nullopt;
    }
    // The vector may already hold messages from earlier calls, so growth decides, not emptiness.
    const std::size_t errorsBefore = errors.size();
    PieceLibrary library;
    for (const auto& [name, piece] : root.items()) {
        const std::string where = "piece '" + name + "'";
        if (!piece.is_object()) {
            errors.push_back(where + ": is not an object");
            continue;
        }
        for (const auto& [key, list] : piece.items()) {
            if (key == "comment")
                continue;
            const std::string member = std::string(where).append(": ").append(key);
            if (!IsListKey(key))
                errors.push_back(member + " is not a list a piece may hold");
            else if (!list.is_array())
                errors.push_back(member + " is not a list");
        }
        library.pieces.emplace(name, piece.dump());
    }
    if (errors.size() != errorsBefore)
        return std::nullopt;
    return library;
}

std::optional<LevelDescription> ParseLevelDescription(std::string_view text,
                                                      std::vector<std::string>& errors,
                                                      const PieceLibrary& library) {
    Json root = Json::parse(text, nullptr, /*allow_exceptions=*/false);
    // With exceptions turned off, a syntax error comes back as a discarded value.
    if (root.is_discarded()) {
        errors.push_back("the description is not JSON");
        return std::nullopt;
    }
    if (!root.is_object()) {
        errors.push_back("the description is not a JSON object");
        return std::nullopt;
    }
    const std::size_t errorsBefore = errors.size();
    Reader reader(errors);
    RejectUnknownKeys(root, reader);
    // Has to come before the lists are read, so that entries from pieces pass the same checks as
    // those written out in the description.
    ExpandPieces(root, library, reader);
    LevelDescription out;
    ReadHeader(root, reader, out);
    const double length = out.length;
    out.bystanders = ReadNpcs(root, "bystanders", reader, length, 1, IsBystanderType, "1 to 8");
    out.moneyCarriers = ReadNpcs(
        root, "moneyCarriers", reader, length, 7, [](int type) { return type == 7 || type == 8; },
        "7 or 8");
    out.police = ReadNpcs(
        root, "police", reader, length, kPoliceType, [](int type) { return type == kPoliceType; },
        "101");
    out.pads = ReadSpots(root, "pads", reader, length);
    out.roads = ReadRoads(root, reader, length);
    out.roadBlocks = ReadSpots(root, "roadBlocks", reader, length);
    out.oilTanks = ReadSpots(root, "oilTanks", reader, length);
    out.gearWheels = ReadGearWheels(root, reader, length);
    out.vehicles = ReadVehicles(root, reader, length);
    if (errors.size() != errorsBefore)
        return std::nullopt;
    return out;
}

// Two descriptions whose entries differ only in order give the same text. The level number, the
// scenery and skin B are left out, so they do not tell layouts apart.
std::string LayoutOf(const LevelDescription& d) {
    const auto spots = [](const auto& list, auto fields) {
        std::vector<std::string> texts;
        texts.reserve(list.size());
        for (const auto& item : list)
            texts.push_back(fields(item).dump());
        // Sorts the texts, not the positions: an entry at z 100 comes before one at z 20. That is
        // enough, as the order only has to come out the same for the same entries.
        std::sort(texts.begin(), texts.end());
        return texts;
    };
    const auto at = [](const Spot& s) { return Json::array({s.z, s.x}); };
    const auto npc = [&](const NpcSpot& n) { return Json::array({n.at.z, n.at.x, n.type}); };
    Json layout = {
        {"length", d.length},
        {"bystanders", spots(d.bystanders, npc)},
        {"moneyCarriers", spots(d.moneyCarriers, npc)},
        {"police", spots(d.police, npc)},
        {"pads", spots(d.pads, at)},
        {"roads", spots(d.roads,
                        [&](const RoadSpot& r) {
                            return Json::array({at(r.at), r.length});
                        })},
        {"roadBlocks", spots(d.roadBlocks, at)},
        {"oilTanks", spots(d.oilTanks, at)},
        {"gearWheels", spots(d.gearWheels,
                             [](const GearWheelSpot& g) {
                                 return Json::array({g.z, g.minX, g.maxX});
                             })},
        {"vehicles", spots(d.vehicles,
                           [&](const VehicleSpot& v) {
                               // The kind goes in as its enum number, so reordering VehicleKind
                               // changes the texts.
                               return Json::array({at(v.at), static_cast<int>(v.kind)});
                           })},
    };
    return layout.dump();
}

Scenery SceneryFor(const LevelDescription& description, Skin skin) {
    if (skin == Skin::B && description.skinB.scenery)
        return *description.skinB.scenery;
    return description.scenery;
}

std::string SceneNameFor(const LevelDescription& description, Skin skin) {
    const int number = description.level + (skin == Skin::B ? kSkinBSceneOffset : 0);
    return "Level" + std::to_string(number);
}

}  // namespace Level
