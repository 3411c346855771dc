#pragma once
// A level description with one of every kind of level object, for the tests
// of the builder and of the contract checker.

inline constexpr const char* kEveryObjectLevel = R"({
  "level": 4, "length": 120, "scenery": "city", "skinB": {"scenery": "harbour"},
  "bystanders": [{"z": 10, "lane": -1}, {"z": 12, "x": 2, "type": 2}],
  "moneyCarriers": [{"z": 20, "lane": 0, "type": 8}],
  "police": [{"z": 30, "lane": 1}],
  "pads": [{"z": 40, "lane": 0}],
  "roads": [{"z": 45, "lane": -1, "length": 10}],
  "roadBlocks": [{"z": 60, "lane": 1}],
  "oilTanks": [{"z": 62, "lane": -1}, {"z": 64, "lane": 0}, {"z": 66, "lane": 1}],
  "gearWheels": [{"z": 80, "minX": -4, "maxX": -1}],
  "vehicles": [{"type": "car", "z": 90, "lane": 0}, {"type": "motorcycle", "z": 95, "lane": 1},
               {"type": "police", "z": 100, "lane": -1}]
})";
