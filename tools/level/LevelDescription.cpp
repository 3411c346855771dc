#include "LevelDescription.h"

#include <nlohmann/json.hpp>

#include <array>
#include <cmath>
#include <utility>

namespace Level {
namespace {

using Json = nlohmann::json;

// NPC type numbers the NPC table knows; police is the only type above 8.
constexpr std::array<int, 8> kBystanderTypes = {1, 2, 3, 4, 5, 6, 7, 8};
constexpr int kPoliceType = 101;
// The longest level the camera, fog and scenery are laid out for.
constexpr double kMaxLength = 2000;

class Reader {
public:
    explicit Reader(std::vector<std::string>& errors) : errors_(errors) {}

    void Fail(const std::string& where, const std::string& what) {
        errors_.push_back(where + ": " + what);
    }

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
        const std::optional<double> x = Number(node, "x", where);
        const std::optional<double> lane = Number(node, "lane", where);
        if (x && lane)
            Fail(where, "give \"x\" or \"lane\", not both");
        if (lane) {
            if (*lane != -1 && *lane != 0 && *lane != 1)
                Fail(where, "lane " + Text(*lane) + " is not -1, 0 or 1");
            spot.x = *lane * kLaneSpacing;
        } else if (x) {
            spot.x = *x;
        }
        if (std::abs(spot.x) > kHalfTrackWidth)
            Fail(where, "x " + Text(spot.x) + " lies off the 9-unit track");
        return spot;
    }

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
        if (value == std::floor(value) && std::abs(value) < 1e9)
            return std::to_string(static_cast<long long>(value));
        return Json(value).dump();
    }

    static std::string Where(const char* list, std::size_t index) {
        return std::string(list) + "[" + std::to_string(index) + "]";
    }

private:
    std::vector<std::string>& errors_;
};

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

std::vector<NpcSpot> ReadNpcs(const Json& root, const char* key, Reader& reader, double length,
                              int defaultType, bool (*typeAllowed)(int), const char* allowedText) {
    std::vector<NpcSpot> npcs;
    const Json* list = reader.List(root, key);
    if (list == nullptr)
        return npcs;
    for (std::size_t i = 0; i < list->size(); ++i) {
        const Json& entry = (*list)[i];
        const std::string where = Reader::Where(key, i);
        NpcSpot npc;
        npc.at = reader.ReadSpot(entry, where, length);
        const double type = reader.Number(entry, "type", where).value_or(defaultType);
        npc.type = static_cast<int>(type);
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
            spots.push_back(reader.ReadSpot((*list)[i], Reader::Where(key, i), length));
    }
    return spots;
}

std::vector<RoadSpot> ReadRoads(const Json& root, Reader& reader, double length) {
    std::vector<RoadSpot> roads;
    const Json* list = reader.List(root, "roads");
    if (list == nullptr)
        return roads;
    for (std::size_t i = 0; i < list->size(); ++i) {
        const std::string where = Reader::Where("roads", i);
        RoadSpot road;
        road.at = reader.ReadSpot((*list)[i], where, length);
        road.length = reader.Number((*list)[i], "length", where).value_or(road.length);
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
    constexpr double kWheelRadius = 1.25;
    constexpr double kPassingWidth = 2;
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
        const std::string where = Reader::Where("gearWheels", i);
        GearWheelSpot wheel;
        wheel.z = reader.RequiredNumber(entry, "z", where);
        wheel.minX = reader.RequiredNumber(entry, "minX", where);
        wheel.maxX = reader.RequiredNumber(entry, "maxX", where);
        if (wheel.z < 0 || wheel.z > length)
            reader.Fail(where, "z " + Reader::Text(wheel.z) + " lies outside the track");
        if (wheel.minX > wheel.maxX)
            reader.Fail(where, "minX lies right of maxX");
        if (std::abs(wheel.minX) > kHalfTrackWidth || std::abs(wheel.maxX) > kHalfTrackWidth)
            reader.Fail(where, "the swing leaves the 9-unit track");
        else if (!LeavesWayPast(wheel))
            reader.Fail(where, "the swing leaves no way past on foot");
        wheels.push_back(wheel);
    }
    return wheels;
}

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
        const std::string where = Reader::Where("vehicles", i);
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
    if (out.level != level || out.level < 1 || out.level >= kSkinBSceneOffset)
        reader.Fail("level", "the scene number must be a whole number from 1 to 999");
    out.length = reader.RequiredNumber(root, "length", "length");
    if (out.length < 50 || out.length > kMaxLength)
        reader.Fail("length", "must lie between 50 and " + Reader::Text(kMaxLength) + " units");
    if (const auto it = root.find("scenery"); it != root.end())
        out.scenery = ParseScenery(*it, reader, "scenery").value_or(out.scenery);
    if (const auto it = root.find("skinB"); it != root.end()) {
        if (!it->is_object()) {
            reader.Fail("skinB", "is not an object");
        } else if (const auto scenery = it->find("scenery"); scenery != it->end()) {
            out.skinB.scenery = ParseScenery(*scenery, reader, "skinB");
        }
    }
}

// A misspelt list would silently leave the level without its objects.
void RejectUnknownKeys(const Json& root, Reader& reader) {
    static constexpr std::array<std::string_view, 14> kKeys = {
        "level", "length",     "scenery",  "bystanders", "moneyCarriers", "police", "pads",
        "roads", "roadBlocks", "oilTanks", "gearWheels", "vehicles",      "skinB",  "comment"};
    for (const auto& [key, value] : root.items()) {
        bool known = false;
        for (const std::string_view name : kKeys)
            known = known || name == key;
        if (!known)
            reader.Fail(key, "is not a field of a level description");
    }
}

}  // namespace

std::optional<LevelDescription> ParseLevelDescription(std::string_view text,
                                                      std::vector<std::string>& errors) {
    const Json root = Json::parse(text, nullptr, /*allow_exceptions=*/false);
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
