#pragma once
// The short description of one level that zidi-level expands into a scene:
// what stands where along the track, and the look of its skin variant.
//
//   {"level": 3, "length": 230, "scenery": "city",
//    "bystanders": [{"z": 30, "lane": -1, "type": 1}],
//    "moneyCarriers": [{"z": 60, "x": 1.5, "type": 7}],
//    "police": [{"z": 90, "lane": 0}],
//    "pads": [{"z": 40, "lane": 1}], "roads": [{"z": 70, "lane": 0, "length": 14}],
//    "roadBlocks": [...], "oilTanks": [...],
//    "gearWheels": [{"z": 120, "minX": -4, "maxX": -1}],
//    "vehicles": [{"type": "car", "z": 50, "lane": 1}],
//    "skinB": {"scenery": "harbour"}}
//
// A place names its lane (-1, 0, 1: three lanes 3 units apart on the 9-unit
// track) or its "x"; z runs along the track from the start at 0 to "length".
//
// Reusable pieces ("a gear wheel gate", "a police ambush") come from a piece
// library and are placed by name, at a z, optionally mirrored across the
// track:
//
//    "pieces": [{"piece": "gear wheel gate", "z": 120, "mirror": true}]
//
// A piece holds the same lists as a description, with z counted from where
// it is placed.

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Level {

enum class Skin { A, B };

enum class Scenery { City, Park, Harbour };

enum class VehicleKind { Car, Motorcycle, Police };

struct Spot {
    double z = 0;
    double x = 0;
};

struct NpcSpot {
    Spot at;
    int type = 1;  // a row type of the NPC table
};

struct RoadSpot {
    Spot at;
    double length = 12;
};

struct GearWheelSpot {
    double z = 0;
    double minX = -1;
    double maxX = 1;
};

struct VehicleSpot {
    Spot at;
    VehicleKind kind = VehicleKind::Car;
};

struct SkinOverrides {
    std::optional<Scenery> scenery;
};

struct LevelDescription {
    int level = 0;  // the scene number of skin A (1..)
    double length = 0;
    Scenery scenery = Scenery::City;
    std::vector<NpcSpot> bystanders;
    std::vector<NpcSpot> moneyCarriers;
    std::vector<NpcSpot> police;
    std::vector<Spot> pads;
    std::vector<RoadSpot> roads;
    std::vector<Spot> roadBlocks;
    std::vector<Spot> oilTanks;
    std::vector<GearWheelSpot> gearWheels;
    std::vector<VehicleSpot> vehicles;
    SkinOverrides skinB;
};

// Half the width of the track, and the limit of the player's centre.
inline constexpr double kHalfTrackWidth = 4.5;
inline constexpr double kLaneSpacing = 3;
// Skin B scenes carry the scene number of skin A plus this.
inline constexpr int kSkinBSceneOffset = 1000;

// Named pieces, each kept as the JSON text of its lists.
struct PieceLibrary {
    std::map<std::string, std::string, std::less<>> pieces;
};

//   {"gear wheel gate": {"comment": "...", "gearWheels": [...], "bystanders": [...]}, ...}
// On failure, none, with every problem found in `errors`.
std::optional<PieceLibrary> ParsePieceLibrary(std::string_view text,
                                              std::vector<std::string>& errors);

// Parses and checks a description, with its pieces taken from `library`. On
// failure, none, with every problem found in `errors` (one line each, naming
// the entry at fault and the piece it came from).
std::optional<LevelDescription> ParseLevelDescription(std::string_view text,
                                                      std::vector<std::string>& errors,
                                                      const PieceLibrary& library = {});

// What stands where along the track, whatever the look: two descriptions of
// the same layout are one level twice.
std::string LayoutOf(const LevelDescription& description);

// The scenery the skin shows: skin B's override when there is one.
Scenery SceneryFor(const LevelDescription& description, Skin skin);
// "Level3" or, for skin B, "Level1003".
std::string SceneNameFor(const LevelDescription& description, Skin skin);

}  // namespace Level
