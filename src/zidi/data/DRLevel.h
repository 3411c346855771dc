#pragma once
// A level: the row id is the logic level id; ids run from 0 without gaps.

#include "zidi/data/AssetNameRow.h"

namespace ZIDI {

// AssetName: the level scene's number as decimal text.
using DRLevel = AssetNameRow<LevelTag>;

}  // namespace ZIDI
